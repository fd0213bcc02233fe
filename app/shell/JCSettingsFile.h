#pragma once

// The toolkit's property file of the application ("Orvel-Player-Caches.xml"),
// written as every other settings file is: through the engine's safe save,
// which never leaves the file half written and saves through a symbolic
// link, keeping the link. The toolkit's own writing is always off (it
// would replace a link with a regular file): changes are saved a few
// seconds after they are made, by SaveIfNeeded and when the object ends.
// Only a regular file is ever read: a named pipe, a device or a folder at
// the path is refused unopened (logged) and the values start empty.
// Main thread only.

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

#include "foundation/files/AKFilePath.h"

class JCSettingsFile : public juce::PropertiesFile
{
public:
    // The file at path (empty: nothing is ever written); with neverSave set
    // nothing is written either. The toolkit's options are taken but for
    // its own saving.
    JCSettingsFile(AKFilePath const& path, juce::PropertiesFile::Options options, bool neverSave);
    ~JCSettingsFile() override;

    JCSettingsFile(JCSettingsFile const&) = delete;
    JCSettingsFile& operator=(JCSettingsFile const&) = delete;

    // Writes the values when they changed since the last save: 0 when
    // nothing had to be written or the file was written, else the safe
    // save's status (logged and noted there), or kAKErrorFileCantWrite when
    // this file is never written.
    int SaveIfNeeded();

private:
    class Delay;

    void propertyChanged() override;

    AKFilePath mPath;
    bool mNeverSave;
    int mDelayMs;
    std::unique_ptr<Delay> mDelay;
};
