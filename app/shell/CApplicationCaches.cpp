// CApplication: the toolkit property file (recent documents, known plug-ins)
// and the user folders with their first-run copies.

#include "app/shell/CApplication.h"

#include "app/menus/CMenuBarHelpers.h"
#include "app/shell/JCAppUserSettings.h"
#include "app/toolkit/JCStrings.h"
#include "engine/environment/QVStandardFolders.h"
#include "foundation/files/AKDamagedFiles.h"
#include "audio/plugins/QVPluginPresetMgr.h"
#include "engine/preferences/QVPrefs.h"
#include "foundation/files/AKFileReplacement.h"
#include "foundation/files/AKFileUtils.h"
#include "foundation/files/AKSettingsSaves.h"
#include "foundation/system/AKLog.h"
#include "foundation/system/AKStatus.h"
#include "tree/selection/AKTreeSelModelMgr.h"

namespace {

// The documentation refreshed from the archive at every start: the user's
// guide, built with the program.
char const* const kDocumentationFiles[] = {kCAppGuideFileName};
char const kExampleScript[] = "My Customised Multi-Player.js";

// Settings files of older versions, from the user's preferences folder,
// and the names they take in the settings folder.
struct OlderSettingsFile {
    char const* oldName;
    char const* newName;
};
OlderSettingsFile const kOlderSettingsFiles[] = {
    {"Orvel-Player-Prefs.plist", "Orvel-Player-Prefs.plist"},
    {"Orvel-Player-Settings.xml", "Orvel-Player-Caches.xml"},
    {"Orvel-Player-Presets", "Orvel-Player-PluginPresets"},
};

juce::File FolderFile(AKFilePath const& folder) { return folder.IsEmpty() ? juce::File() : AK2JCFilePath(folder); }

bool FolderExists(AKFilePath const& folder) { return !folder.IsEmpty() && AKFileUtils::DirExists(folder); }

AKFilePath FileIn(AKFilePath const& folder, char const* name)
{
    AKFilePath path = folder;
    path.SetFileName(AKString(name));
    return path;
}

// Copies srcDir/name over dstDir/name when the copy is missing or differs in
// size; nothing without a source.
void LowReplaceFileIfDifferent(AKFilePath const& srcDir, AKFilePath const& dstDir, char const* name)
{
    AKFilePath const source = FileIn(srcDir, name);
    AKFilePath const destination = FileIn(dstDir, name);
    unsigned long long sourceSize = 0;
    if (AKFileUtils::GetFileInfo(source, &sourceSize, nullptr, nullptr) != 0)
        return;
    unsigned long long destinationSize = 0;
    if (AKFileUtils::GetFileInfo(destination, &destinationSize, nullptr, nullptr) == 0 && destinationSize == sourceSize)
        return;
    AK2JCFilePath(source).copyFileTo(AK2JCFilePath(destination));
}

// Copies srcDir/name to dstDir/newName (the same name when empty) only when
// the source exists and the destination does not.
void LowCopyFileIfNotExists(AKFilePath const& srcDir, AKFilePath const& dstDir, char const* name, char const* newName)
{
    AKFilePath const source = FileIn(srcDir, name);
    AKFilePath const destination = FileIn(dstDir, newName != nullptr && newName[0] != '\0' ? newName : name);
    if (!AKFileUtils::FileExists(source) || AKFileUtils::FileExists(destination) || AKFileUtils::DirExists(destination))
        return;
    AK2JCFilePath(source).copyFileTo(AK2JCFilePath(destination));
}

}  // namespace

void CApplication::LoadJuceApplicationCaches()
{
    juce::PropertiesFile::Options options;
    options.applicationName = kCAppCachesFileName;
    options.filenameSuffix = "xml";
    options.folderName = {};
    options.osxLibrarySubFolder = {};
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    options.millisecondsBeforeSaving = 3000;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.processLock = nullptr;
    // The file lies in the settings folder, at a path given explicitly;
    // without that folder nothing is written.
    AKFilePath const path = QVGetStandardFilePath(kQVStandardFolderSettings, AKString(kCAppCachesFileName));
    juce::File const file = path.IsEmpty() ? juce::File() : AK2JCFilePath(path);
    // The toolkit takes a file it cannot read for an empty one and saves
    // over it: such a file is set aside first, as the other settings files.
    // One that cannot even be set aside is never written.
    bool keptUnread = false;
    // Regular files only: the toolkit's existsAsFile takes a named pipe too.
    if (AKFileUtils::FileExists(path) && file.getSize() > 0 &&
        juce::parseXMLIfTagMatches(file, "PROPERTIES") == nullptr)
        keptUnread = AKSetDamagedFileAside(path, "recent documents file", kAKErrorDictionaryXmlCantRead,
                                           "The list of recent documents starts empty") != 0;
    mProperties = std::make_unique<JCSettingsFile>(path, options, keptUnread);
    CMenuBarHelpers::sShared.SetMenuRecentFilesFromString(mProperties->getValue(kRecentFilesSettings));
}

void CApplication::SaveJuceApplicationCaches()
{
    if (mProperties == nullptr)
        return;
    SaveRecentDocuments();
    JCSetAppUserSettings(nullptr);
    mProperties.reset();
}

void CApplication::SaveRecentDocuments()
{
    if (mProperties == nullptr)
        return;
    mProperties->setValue(kRecentFilesSettings, CMenuBarHelpers::sShared.GetMenuRecentFilesAsString());
    // A failure is logged and noted by the safe save.
    mProperties->SaveIfNeeded();
}

void CApplication::CheckSettingsCanBeSaved()
{
    // The settings are saved at quit, when an alert is no longer shown and
    // nobody may be there: a settings folder that cannot be written is told
    // now, before anything is changed in vain. Once told, the other files
    // need no trial.
    AKFilePath const files[] = {
        QVPrefs::GetDefaultXmlFilePath(),
        QVPluginPresetMgr::GetDefaultBinFilePath(),
        AKTreeSelModelMgr::GetDefaultXmlFilePath(),
        QVGetStandardFilePath(kQVStandardFolderSettings, AKString(kCAppCachesFileName)),
    };
    for (AKFilePath const& path : files) {
        if (!path.IsEmpty() && !AKSettingsSaves::sShared.WasTold())
            AKFileCheckCanReplace(path);
    }
}

void CApplication::CopyArchiveFilesToAppSupport()
{
    AKFilePath const user = QVGetStandardPath(kQVStandardFolderUser);
    AKFilePath const settings = QVGetStandardPath(kQVStandardFolderSettings);
    AKFilePath const scripts = QVGetStandardPath(kQVStandardFolderScripts);
    AKFilePath const documentation = QVGetStandardPath(kQVStandardFolderDocumentation);
    bool const userExisted = FolderExists(user);
    bool const scriptsExisted = FolderExists(scripts);

    for (AKFilePath const* folder : {&user, &documentation, &settings, &scripts}) {
        if (!folder->IsEmpty())
            FolderFile(*folder).createDirectory();
    }

    AKFilePath archive = AKFileUtilsMacOS::GetApplicationBundleResourcesDirPath();
    if (!archive.IsEmpty())
        archive.AppendComponent(AKString("Archives"));
    bool const archiveExists = FolderExists(archive);
    if (archiveExists && FolderExists(documentation)) {
        for (char const* name : kDocumentationFiles)
            LowReplaceFileIfDifferent(archive, documentation, name);
    }
    if (!scriptsExisted && archiveExists && FolderExists(scripts))
        LowCopyFileIfNotExists(archive, scripts, kExampleScript, nullptr);
    if (!userExisted && FolderExists(settings)) {
        AKFilePath const older = AKFileUtils::GetStandardUserFolderPath(AKString("Preferences"));
        if (!older.IsEmpty()) {
            for (OlderSettingsFile const& file : kOlderSettingsFiles)
                LowCopyFileIfNotExists(older, settings, file.oldName, file.newName);
        }
    }
}
