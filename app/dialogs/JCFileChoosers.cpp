#include "app/dialogs/JCFileChoosers.h"

#include "app/dialogs/JCAlertWindow.h"
#include "app/dialogs/JCModalReturn.h"
#include "app/dialogs/JCRawFileBrowser.h"
#include "app/shell/CAppLookAndFeel.h"
#include "app/toolkit/JCStrings.h"
#include "audio/soundfiles/QVSoundFileReader.h"
#include "foundation/files/AKFileUtils.h"

#include <memory>

namespace {

using Flags = juce::FileBrowserComponent::FileChooserFlags;

bool sUseSystemChoosers = true;

// Whether the choosers are the application's own browser, not the system's.
bool UsesOwnBrowser()
{
    return !kJCAppUseNativeWindows || !sUseSystemChoosers || !juce::FileChooser::isPlatformDialogAvailable();
}

bool HasOneOfTheTypes(AKFilePath const& path, juce::StringArray const& types)
{
    for (juce::String const& type : types) {
        if (path.HasExtension(JC2AKPathText(type)))
            return true;
    }
    return false;
}

// The system's chooser (zenity or kdialog), which hands back text, read as
// the toolkit reads it. Without a start it opens in the user's home folder.
bool SystemChooser(juce::Array<juce::File>* results, juce::String const& title, juce::File const& start,
                   juce::String const& wildcard, int flags)
{
    juce::File const from =
        start != juce::File() ? start : juce::File::getSpecialLocation(juce::File::userHomeDirectory);
    auto const chooser = std::make_unique<juce::FileChooser>(title, from, wildcard, true, false);
    bool chosen = false;
    {
        JCModalReturn const back;
        chosen = chooser->showDialog(flags, nullptr);
    }
    *results = chosen ? chooser->getResults() : juce::Array<juce::File>();
    results->removeAllInstancesOf(juce::File());
    return !results->isEmpty();
}

// Folders to choose, in directory syntax.
bool ChooseFolders(AKFilePathArray* paths, juce::String const& title, bool multiple)
{
    if (UsesOwnBrowser())
        return JCRawBrowseForFolders(paths, title, multiple);
    juce::Array<juce::File> folders;
    int const flags = Flags::openMode | Flags::canSelectDirectories | (multiple ? Flags::canSelectMultipleItems : 0);
    bool const chosen = SystemChooser(&folders, title, kJCNullFile, {}, flags);
    JC2AKFilePathArray(paths, folders, true);
    return chosen;
}

}  // namespace

void JCDialogSetUseSystemChoosers(bool use) { sUseSystemChoosers = use; }

juce::StringArray JCGetAuthTypesList(juce::String const& authTypes)
{
    juce::StringArray pieces;
    pieces.addTokens(authTypes.trim(), ",;", "");
    juce::StringArray types;
    for (juce::String const& piece : pieces) {
        juce::String const type = piece.trim();
        if (type.isNotEmpty())
            types.add(type);
    }
    return types;
}

juce::String JCGetWildcardFromAuthTypes(juce::String const& authTypes)
{
    juce::StringArray const types = JCGetAuthTypesList(authTypes);
    if (types.isEmpty())
        return "*.*";
    juce::StringArray patterns;
    for (juce::String const& type : types)
        patterns.add("*." + type);
    return patterns.joinIntoString(";");
}

juce::String const& JCGetSoundAuthTypes()
{
    static juce::String sSoundAuthTypes;
    if (sSoundAuthTypes.isEmpty())
        sSoundAuthTypes = AK2JCString(QVSoundFileReader::GetRecognizedFileExtensions().ConcatToString(";"));
    return sSoundAuthTypes;
}

// --- On toolkit types ---

bool JCDialogOpenFile(juce::File* file, juce::String const& title, juce::String const& authTypes,
                      juce::Component const*)
{
    juce::Array<juce::File> files;
    bool const chosen = JCDialogOpenFiles(&files, title, authTypes, false, nullptr) && !files.isEmpty();
    if (file != nullptr)
        *file = chosen ? files.getFirst() : kJCNullFile;
    return chosen;
}

bool JCDialogOpenFiles(juce::Array<juce::File>* files, juce::String const& title, juce::String const& authTypes,
                       bool multiple, juce::Component const* component)
{
    AKFilePathArray paths;
    bool const chosen = JCDialogOpenFiles(&paths, title, authTypes, multiple, component);
    if (files != nullptr)
        AK2JCFilePathArray(files, paths);
    return chosen;
}

bool JCDialogSaveFile(juce::File* file, juce::String const& title, juce::String const& authTypes,
                      juce::Component const* component)
{
    AKFilePath path = file != nullptr ? JC2AKFilePath(*file, false) : AKFilePath();
    bool const chosen = JCDialogSaveFile(&path, title, authTypes, component);
    if (file != nullptr)
        *file = chosen ? AK2JCFilePath(path) : kJCNullFile;
    return chosen;
}

bool JCDialogSaveDirectory(juce::File* folder, juce::String const& title, juce::Component const* component)
{
    AKFilePath path = folder != nullptr ? JC2AKFilePath(*folder, true) : AKFilePath();
    bool const chosen = JCDialogSaveDirectory(&path, title, component);
    if (folder != nullptr)
        *folder = chosen ? AK2JCFilePath(path) : kJCNullFile;
    return chosen;
}

bool JCDialogChooseDirectory(juce::File* folder, juce::String const& title, juce::Component const* component)
{
    AKFilePath path;
    bool const chosen = JCDialogChooseDirectory(&path, title, component);
    if (folder != nullptr)
        *folder = chosen ? AK2JCFilePath(path) : kJCNullFile;
    return chosen;
}

bool JCDialogChooseDirectories(juce::Array<juce::File>* folders, juce::String const& title,
                               juce::Component const* component)
{
    AKFilePathArray paths;
    bool const chosen = JCDialogChooseDirectories(&paths, title, component);
    if (folders != nullptr)
        AK2JCFilePathArray(folders, paths);
    return chosen;
}

bool JCDialogOpenSoundFile(juce::File* file, juce::String const& title, juce::Component const* component)
{
    return JCDialogOpenFile(file, title, JCGetSoundAuthTypes(), component);
}

bool JCDialogOpenSoundFiles(juce::Array<juce::File>* files, juce::String const& title, bool multiple,
                            juce::Component const* component)
{
    return JCDialogOpenFiles(files, title, JCGetSoundAuthTypes(), multiple, component);
}

// --- On engine types ---

bool JCDialogSaveFile(AKFilePath* path, juce::String const& title, juce::String const& authTypes,
                      juce::Component const*)
{
    AKFilePath chosen = path != nullptr ? *path : AKFilePath();
    if (path != nullptr)
        path->Clear();
    juce::StringArray const types = JCGetAuthTypesList(authTypes);
    if (UsesOwnBrowser()) {
        if (!JCRawBrowseForSave(&chosen, title, types, false))
            return false;
    } else {
        juce::Array<juce::File> files;
        if (!SystemChooser(&files, title, AK2JCFilePath(chosen), JCGetWildcardFromAuthTypes(authTypes),
                           Flags::saveMode | Flags::canSelectFiles | Flags::warnAboutOverwriting))
            return false;
        chosen = JC2AKFilePath(files.getFirst(), false);
    }
    if (!types.isEmpty() && !HasOneOfTheTypes(chosen, types)) {
        // The chooser warned about the name typed; the name saved has the
        // extension added and may be another file.
        chosen.AddExtension(JC2AKPathText(types[0]));
        if (AKFileUtils::FileExists(chosen) &&
            JCAlertCustom("\"" + AK2JCString(chosen.FileName()) + "\" " +
                              JCLocalised("already exists. Do you want to replace it?"),
                          JCLocalised("Replace"), JCLocalised("Cancel"), {}, {}, true, nullptr) != kJCAlertFirstButton)
            return false;
    }
    if (path != nullptr)
        *path = chosen;
    return true;
}

bool JCDialogOpenFile(AKFilePath* path, juce::String const& title, juce::String const& authTypes,
                      juce::Component const* component)
{
    AKFilePathArray paths;
    bool const chosen = JCDialogOpenFiles(&paths, title, authTypes, false, component) && !paths.IsEmpty();
    if (path != nullptr)
        *path = chosen ? paths[0] : AKFilePath();
    return chosen;
}

bool JCDialogOpenFiles(AKFilePathArray* paths, juce::String const& title, juce::String const& authTypes, bool multiple,
                       juce::Component const*)
{
    // The application's own browser lists and opens names by their bytes.
    if (UsesOwnBrowser())
        return JCRawBrowseForFilesToOpen(paths, title, JCGetAuthTypesList(authTypes), multiple);
    juce::Array<juce::File> files;
    int const flags = Flags::openMode | Flags::canSelectFiles | (multiple ? Flags::canSelectMultipleItems : 0);
    bool const chosen = SystemChooser(&files, title, kJCNullFile, JCGetWildcardFromAuthTypes(authTypes), flags);
    JC2AKFilePathArray(paths, files, false);
    return chosen;
}

bool JCDialogSaveDirectory(AKFilePath* path, juce::String const& title, juce::Component const*)
{
    AKFilePath chosen = path != nullptr ? *path : AKFilePath();
    if (path != nullptr)
        path->Clear();
    if (UsesOwnBrowser()) {
        if (!JCRawBrowseForSave(&chosen, title, {}, true))
            return false;
    } else {
        juce::Array<juce::File> folders;
        if (!SystemChooser(&folders, title, AK2JCFilePath(chosen), {},
                           Flags::saveMode | Flags::canSelectDirectories | Flags::warnAboutOverwriting))
            return false;
        chosen = JC2AKFilePath(folders.getFirst(), true);
    }
    if (path != nullptr)
        *path = chosen;
    return true;
}

bool JCDialogChooseDirectory(AKFilePath* path, juce::String const& title, juce::Component const*)
{
    AKFilePathArray paths;
    bool const chosen = ChooseFolders(&paths, title, false);
    if (path != nullptr)
        *path = chosen ? paths[0] : AKFilePath();
    return chosen;
}

bool JCDialogChooseDirectories(AKFilePathArray* paths, juce::String const& title, juce::Component const*)
{
    return ChooseFolders(paths, title, true);
}

bool JCDialogOpenSoundFile(AKFilePath* path, juce::String const& title, juce::Component const* component)
{
    return JCDialogOpenFile(path, title, JCGetSoundAuthTypes(), component);
}

bool JCDialogOpenSoundFiles(AKFilePathArray* paths, juce::String const& title, bool multiple,
                            juce::Component const* component)
{
    return JCDialogOpenFiles(paths, title, JCGetSoundAuthTypes(), multiple, component);
}
