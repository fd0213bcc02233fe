// QVPluginPresetMgr: the presets file.

#include "foundation/files/AKDamagedFiles.h"
#include "foundation/files/AKFileUtils.h"
#include "foundation/system/AKLog.h"
#include "foundation/system/AKUserNotices.h"
#include "audio/services/QVAudioServices.h"
#include "audio/plugins/QVPluginPresetMgr.h"

#include <string>

AKFilePath QVPluginPresetMgr::GetDefaultBinFilePath()
{
    return QVAudioServices::Get().GetSettingsFilePath(kQVPluginPresetsFileName);
}

int QVPluginPresetMgr::LoadFromDefaultBinFile()
{
    AKFilePath const path = GetDefaultBinFilePath();
    // Tested first because LoadFromBinFile would pass on the failure to read a missing file, which
    // is normal before the first save.
    if (path.IsEmpty() || !AKFileUtils::FileExists(path))
        return 0;
    return LoadFromBinFile(path);
}

int QVPluginPresetMgr::LoadFromBinFile(AKFilePath const& path)
{
    int const status = mPresets.LoadFromBinFile(path);
    // Only a file that exists is remembered as damaged; a missing one has no content to keep. The
    // path and status stay stored until SaveToBinFile needs them.
    if (status != 0 && AKFileUtils::FileExists(path)) {
        mDamagedFilePath = path;
        mDamagedFileStatus = status;
        // Told at once: the file stays where it is until presets are saved.
        std::string text = "The plugin presets file could not be read (Error " + std::to_string(status) + " " +
                           AKGetStatusRawName(status) + "):\n\"" + path.c_str() +
                           "\"\nIts presets are not available. It will be kept as:\n\"" +
                           AKDamagedFileAsidePath(path).c_str() + "\"\nwhen presets are saved.";
        AKUserNotices::sShared.Add(AKString(text.c_str()));
    } else if (status == 0 && path == mDamagedFilePath)
        mDamagedFilePath.Clear();
    // A successful load clears the damaged mark only when it read that same path; loading another
    // file leaves the mark in place.
    return status;
}

int QVPluginPresetMgr::SaveToDefaultBinFile(bool onlyIfModified)
{
    // Tested before the path is looked up, so having no settings folder is an error only when
    // there is something to save.
    if (onlyIfModified && !mModified)
        return 0;
    AKFilePath const path = GetDefaultBinFilePath();
    if (path.IsEmpty())
        return AKLogError(kAKErrorCantFindDirectory, "No settings folder to save the plugin presets in");
    return SaveToBinFile(path, onlyIfModified);
}

int QVPluginPresetMgr::SaveToBinFile(AKFilePath const& path, bool onlyIfModified)
{
    if (onlyIfModified && !mModified)
        return 0;
    // Only a save to the damaged path itself moves that file; saving elsewhere leaves both the
    // file and its mark alone.
    if (!mDamagedFilePath.IsEmpty() && path == mDamagedFilePath) {
        int const status = SetDamagedFileAside(path);
        // Stopping here keeps the unreadable file from being overwritten when it couldn't be moved
        // aside.
        if (status != 0)
            return status;
    }
    // The modified flag stays set after a save, so once something has changed, later calls with
    // onlyIfModified write the file again.
    return mPresets.SaveToBinFile(path);
}

int QVPluginPresetMgr::SetDamagedFileAside(AKFilePath const& path)
{
    int const status = AKSetDamagedFileAside(path, "plugin presets file", mDamagedFileStatus,
                                             "The presets saved since are in a new file");
    // The mark is cleared only after the move succeeded, so after a failure the next save tries
    // the move again.
    if (status == 0)
        mDamagedFilePath.Clear();
    return status;
}
