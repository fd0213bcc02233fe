// QVPrefs: the dictionary form of the preferences, their file, the log and
// parameters strings.

#include "foundation/files/AKDamagedFiles.h"
#include "foundation/files/AKFileUtils.h"
#include "foundation/system/AKLog.h"
#include "foundation/values/AKValueTyped.h"
#include "engine/preferences/QVPrefs.h"
#include "engine/environment/QVStandardFolders.h"

#include <string>

namespace {

// These strings are the names of entries in saved files. ReadFromDictionary and WriteToDictionary
// share them, so a changed string leaves the values stored under the old one unread.
constexpr char kVersionKey[] = "_Version";
constexpr char kRecordSoundFormatKey[] = "Record.SoundFormat";
constexpr char kRecordSoundFormatInfoKey[] = "Record.SoundFormatInfo";
constexpr char kDefaultDocPrefsKey[] = "Default.DocPrefs";
constexpr char kPluginSearchPathsKey[] = "Plugin.SearchPaths";
constexpr char kPluginSearchFlagsKey[] = "Plugin.SearchFlags";
// Files up to this version predate a few of today's defaults.
constexpr unsigned int kOverriddenVersionMax = 3;

// Creates every missing folder of a folder path, parents first; whether the
// folder exists afterwards. On a first run not even the parents of the
// settings folder exist yet.
bool CreateFolderChain(AKFilePath const& folder)
{
    std::string text = folder.String().StdString();
    if (text.empty())
        return false;
    // The loop below handles a folder only when it meets the slash that ends it. Without this
    // closing slash the last folder of the path would never be created.
    if (text.back() != '/')
        text.push_back('/');
    // The search starts at index 1 to step over a leading root slash. "/a/b", by now "/a/b/",
    // gives "/a/" and then "/a/b/", so a parent is there before its child is made.
    for (size_t slash = text.find('/', 1); slash != std::string::npos; slash = text.find('/', slash + 1)) {
        AKFilePath const part(text.substr(0, slash + 1));
        if (!AKFileUtils::DirExists(part) && !AKFileUtils::CreateDir(part))
            return false;
    }
    return true;
}

}  // namespace

// Lays the stored values over the defaults, so the result doesn't depend on what the object held
// before. An empty dictionary isn't an error: it gives the defaults with the overrides for old
// files.
int QVPrefs::ReadFromDictionary(AKDictionary const& dictionary)
{
    SetupDefaults();
    // Stays 0 for an empty dictionary, which therefore counts as an old file below.
    unsigned int version = 0;
    if (!dictionary.IsEmpty()) {
        AKValueGetasUInt(dictionary.GetValue(kVersionKey), &version, false);
        mMembers.ReadFromDictionary(dictionary, 0);
        AKValueGetasQVAudioFormat(dictionary.GetValue(kRecordSoundFormatKey), &mRecordSoundFormat);
        AKValueGetasQVAudioPCMInfo(dictionary.GetValue(kRecordSoundFormatInfoKey), &mRecordSoundFormatInfo);
        AKDictionary docPrefs;
        // When the getter refuses the value, the document preferences set up by the defaults stay
        // in place.
        if (AKValueGetasAKDictionary(dictionary.GetValue(kDefaultDocPrefsKey), &docPrefs))
            mDefaultDocPrefs.ReadFromDictionary(docPrefs);
        // The array getters empty their output on an ill-kinded value: read aside.
        AKFilePathArray paths;
        if (AKValueGetasAKFilePathArray(dictionary.GetValue(kPluginSearchPathsKey), &paths))
            mPluginSearchPaths = paths;
        QVPrefsUIntArray flags;
        if (AKValueGetasAKUIntArray(dictionary.GetValue(kPluginSearchFlagsKey), &flags, false))
            mPluginSearchFlags = flags;
    }
    // Comes after the reading, so these four values win over whatever the dictionary held. A
    // version 3 file gets them, while a version 4 file keeps its own.
    if (version <= kOverriddenVersionMax) {
        mGuiShowFPSGauges = false;
        mGuiSlateConstraint = 1;
        mPlayerMultiDefaultSpanDuration = 1.0;
        mPlayerMultiDefaultSpeed = 0.0;
    }
    // Last, so that the values read and the overrides above both pass the checks.
    return CheckSettings();
}

// The counterpart of ReadFromDictionary: a preference stored under its own key needs a line in
// both. Anything the caller's dictionary held before is dropped.
int QVPrefs::WriteToDictionary(AKDictionary* dictionary) const
{
    dictionary->Clear();
    // Writes today's version, not the one that was read, since the old-file overrides are already
    // part of the values being saved.
    dictionary->SetValue(kVersionKey, AKValueSetasUInt(kQVPrefsFileVersion));
    mMembers.WriteToDictionary(dictionary, 0);
    dictionary->SetValue(kRecordSoundFormatKey, AKValueSetasQVAudioFormat(mRecordSoundFormat));
    dictionary->SetValue(kRecordSoundFormatInfoKey, AKValueSetasQVAudioPCMInfo(mRecordSoundFormatInfo));
    AKDictionary docPrefs;
    mDefaultDocPrefs.WriteToDictionary(&docPrefs);
    dictionary->SetValue(kDefaultDocPrefsKey, AKValueSetasAKDictionary(docPrefs));
    dictionary->SetValue(kPluginSearchPathsKey, AKValueSetasAKFilePathArray(mPluginSearchPaths));
    dictionary->SetValue(kPluginSearchFlagsKey, AKValueSetasAKUIntArray(mPluginSearchFlags));
    return 0;
}

// When the file can't be loaded, its status is returned before anything is set, so the current
// preferences survive. Unlike LoadFromDefaultXmlFile, this doesn't move mSavedStamp.
int QVPrefs::LoadFromXmlFile(AKFilePath const& path)
{
    AKDictionary dictionary;
    int const status = dictionary.LoadFromXmlFile(path, true);
    if (status != 0)
        return status;
    return ReadFromDictionary(dictionary);
}

// Leaves mSavedStamp alone, so a copy written to another path doesn't mark the preferences as
// saved in their default file. A skipped save returns 0, like a successful one.
int QVPrefs::SaveToXmlFile(AKFilePath const& path, bool onlyIfModified) const
{
    if (onlyIfModified && !IsModified())
        return 0;
    AKDictionary dictionary;
    WriteToDictionary(&dictionary);
    return dictionary.SaveToXmlFile(path, true);
}

AKFilePath QVPrefs::GetDefaultXmlFilePath()
{
    return QVGetStandardFilePath(kQVStandardFolderSettings, kQVPrefsFileName);
}

// A readable file is read. A missing file, or a damaged one that was set aside, is replaced by a
// new file with the current values. A damaged file that can't be moved stays where it is, and its
// load status is returned.
int QVPrefs::LoadFromDefaultXmlFile()
{
    AKFilePath const path = GetDefaultXmlFilePath();
    mDefaultFileUnread = false;
    if (AKFileUtils::FileExists(path)) {
        AKDictionary dictionary;
        int const status = dictionary.LoadFromXmlFile(path, true);
        if (status == 0) {
            int const read = ReadFromDictionary(dictionary);
            // Taken after the reading, so that changes made while loading don't count as unsaved
            // ones.
            mSavedStamp = GetChangeStamp();
            return read;
        }
        // Never saved over: kept aside, and the current values written in
        // its place as on a first run.
        if (AKSetDamagedFileAside(path, "preferences file", status, "The default preferences are used") != 0) {
            // Makes SaveToDefaultXmlFile refuse to write until a later load clears the flag.
            mDefaultFileUnread = true;
            return status;
        }
    }
    CreateFolderChain(QVStandardFolders::GetStandardPath(kQVStandardFolderSettings));
    mSavedStamp = GetChangeStamp();
    return SaveToXmlFile(path, false);
}

int QVPrefs::SaveToDefaultXmlFile(bool onlyIfModified) const
{
    if (onlyIfModified && !IsModified())
        return 0;
    mSavedStamp = GetChangeStamp();
    AKFilePath const path = GetDefaultXmlFilePath();
    // The file on disk may still hold the user's settings, while this object never received them.
    // Writing now would replace them for good.
    if (mDefaultFileUnread)
        return AKLogError(kAKErrorFileCantWrite, "The unreadable preferences file \"%s\" is not written over",
                          path.c_str());
    CreateFolderChain(QVStandardFolders::GetStandardPath(kQVStandardFolderSettings));
    return SaveToXmlFile(path, false);
}

void QVPrefs::LogInfoPrefs() const
{
    AKLog("Quorvex Prefs:\n");
    mMembers.LogDescriptions();
    AKLog("\n");
}

// The checks run only when mMembers returns true for the text. The result is 0 in both cases, so a
// caller can't learn from it whether a setting was taken.
int QVPrefs::SetupFromParametersString(char const* text)
{
    if (mMembers.SetupFromParametersString(text))
        CheckSettings();
    return 0;
}
