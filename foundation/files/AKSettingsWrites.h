#pragma once

// The writing of the program's settings files (the files right in the
// settings folder, AKSettingsSaves.h: preferences, plug-in presets, custom
// players, the toolkit's property file). Every save of one of them passes
// through AKFileReplaceContent, which hands its content here while the
// writing thread runs: the content, built whole by the file's owner, is
// queued and written on the writing thread through the same safe save (a
// hidden file renamed over the target, never a half file), so that a save
// confirmed by a person never holds the main thread on the disk. Without the
// thread (tools, tests, before the application starts it and after it stops
// it) the save is made at once on the calling thread.
//
// The files, and who writes each while what (the owner builds the content
// on the main thread and saves it through AKFileReplaceContent):
// - "Orvel-Player-Prefs.plist", the preferences (QVPrefs): at start when it
//   is missing, at a change confirmed in the preferences or a menu, at quit.
// - "Orvel-Player-Caches.xml", the toolkit's property file (JCSettingsFile):
//   the recent documents, the plug-ins a scan found, the choosers' choices;
//   a few seconds after a change, as a document opens, and at quit.
// - "Orvel-Player-PluginPresets", the plug-in presets (QVPluginPresetMgr):
//   at a change in the presets' dialog or a plug-in's window, and at quit.
// - "Orvel-Player-CustomModels.plist", the custom players
//   (AKTreeSelModelMgr): at a change in their dialog or drawer, and at quit.
// Only a regular file that this process may write is ever saved over
// (AKFileReplacement.h): a named pipe, a device, a folder, or a file made
// read-only or immutable at one of these paths stays as the person left it;
// the save fails, logged, and the start tells the person once.
//
// Who writes settings, and while what:
// - The owner of a file builds its content and saves it on the main thread,
//   as soon as a change is confirmed (a dialog's Ok, a menu, a script), and
//   again at the end of the program for what is pending.
// - Only the writing thread writes the queued files, one at a time and in
//   the order given; a content still queued is replaced by a newer one of the
//   same file (only the newest counts), so two saves of one file never
//   overlap in one process.
// - Stop, at the end of the program after its last saves, returns once every
//   content given is on disk. A second end request ends the process at once:
//   a write cut short leaves only its hidden file (removed by a later save),
//   and the file keeps its previous whole content.
// - Another instance of the program may save the same files at the same
//   moment (one ends while the next starts): each save goes through a hidden
//   file of its own, locked and renamed whole over the target, so a reader in
//   either sees one content or the other, whole; the last rename wins.
//
// Start, Stop and WaitUntilWritten on the main thread; Take from any thread.

#include "foundation/files/AKFilePath.h"

#include <pthread.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>

class AKSettingsWrites
{
public:
    static AKSettingsWrites sShared;

    AKSettingsWrites() = default;
    // Stops the thread, writing what is pending.
    ~AKSettingsWrites();
    AKSettingsWrites(AKSettingsWrites const&) = delete;
    AKSettingsWrites& operator=(AKSettingsWrites const&) = delete;

    // Starts the writing thread unless it runs: 0, or kAKErrorCantStartThread
    // (logged; saves are then made at once).
    int Start();
    // Writes what is queued, then ends the thread; nothing without one.
    void Stop();
    bool IsRunning() const { return mRunning.load(); }

    // Takes a copy of the content of a settings file to write it on the
    // writing thread: true when taken, false when the caller must write it
    // itself (not a settings file, no thread, or the writing thread's own
    // save). The write's failures are logged and noted there, as any save's.
    bool Take(AKFilePath const& path, void const* data, unsigned long long size);
    // Returns once every content taken so far is written.
    void WaitUntilWritten();

private:
    struct Pending {
        AKFilePath path;
        std::string content;
    };

    static void* Run(void* self);
    void WriteQueued();

    std::mutex mLock;
    // Content queued, or the end asked.
    std::condition_variable mWake;
    // The queue emptied and nothing being written.
    std::condition_variable mIdle;
    std::deque<Pending> mQueue;
    bool mWriting = false;
    bool mEnding = false;
    std::atomic<bool> mRunning{false};
    pthread_t mThread{};
};
