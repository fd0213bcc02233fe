#pragma once

// The program's settings files (preferences, plug-in presets, custom players,
// recent documents) are saved at quit and at a few other points, often when
// nobody is there to read an alert. Every failed save is logged where it
// fails; a failed save of a file of the settings folder is also told to the
// person once per run, through AKUserNotices (which file, and why), never
// once per save: later failures are only logged.
//
// The shared save path (AKFileReplacement.h) reports its failures here, so every
// settings file saved through it is covered (the toolkit's property file
// included); a file saved another way calls NoteFailedSave itself. A notice left at
// quit is never shown: the host checks at start whether the settings can be
// saved (AKFileCheckCanReplace), so that the person learns of it before
// changing anything.
//
// Main thread, and the settings' writing thread (AKSettingsWrites.h), for
// the settings folder's files; saves of other files may report from any
// thread, and are not looked at. The folder is set while no settings file is
// being written.

#include "foundation/files/AKFilePath.h"

#include <atomic>

class AKSettingsSaves
{
public:
    static AKSettingsSaves sShared;

    AKSettingsSaves() = default;
    AKSettingsSaves(AKSettingsSaves const&) = delete;
    AKSettingsSaves& operator=(AKSettingsSaves const&) = delete;

    // The folder whose files are the settings; empty for none. Set before
    // any save, with the standard folders.
    void SetFolder(AKFilePath const& folder);
    // Whether the path names a file right in the settings folder.
    bool IsSettingsFile(AKFilePath const& path) const;

    // A save of the file failed with the status; errnoValue is the system's
    // reason (0 when unknown). Leaves the run's one notice when the file is a
    // settings file and none was left yet.
    void NoteFailedSave(AKFilePath const& path, int status, int errnoValue);
    // Whether the run's notice was left.
    bool WasTold() const { return mTold.load(); }
    // Forgets the notice given (a new run, for tests).
    void ForgetTold() { mTold.store(false); }

private:
    AKFilePath mFolder;
    std::atomic<bool> mTold{false};
};
