#include "app/dialogs/JCFileChoosers.h"

#include "app/dialogs/JCAlertWindow.h"
#include "app/dialogs/JCModalReturn.h"
#include "app/dialogs/JCRawFileBrowser.h"
#include "app/shell/CAppLookAndFeel.h"
#include "app/toolkit/JCStrings.h"
#include "audio/soundfiles/QVSoundFileReader.h"
#include "engine/documents/QVDocument.h"
#include "engine/documents/QVDocumentMgr.h"
#include "foundation/files/AKFileUtils.h"

#include <memory>

namespace {

using Flags = juce::FileBrowserComponent::FileChooserFlags;

bool sUseSystemChoosers = true;
// The folder of the last choice made in a chooser, in directory syntax.
AKFilePath sLastFolder;

// Where a chooser without a start of its own opens: the folder given when
// it is there, else the last folder chosen in, else the active document's,
// else the user's home folder.
AKFilePath StartFolder(AKFilePath const& given = AKFilePath())
{
    if (given.IsAbsolute() && AKFileUtils::DirExists(given))
        return given;
    if (!sLastFolder.IsEmpty() && AKFileUtils::DirExists(sLastFolder))
        return sLastFolder;
    if (QVDocument const* const document = QVDocumentMgr::sShared.GetActiveDocument()) {
        AKFilePath folder = document->GetDocumentFilePath();
        if (folder.IsAbsolute() && folder.HasFileSyntax()) {
            folder.RemoveFileName();
            if (AKFileUtils::DirExists(folder))
                return folder;
        }
    }
    return JC2AKFilePath(juce::File::getSpecialLocation(juce::File::userHomeDirectory), true);
}

// Keeps the folder of a file chosen, or a folder chosen itself.
void RememberFolderOf(AKFilePath const& chosen)
{
    if (!chosen.IsAbsolute())
        return;
    AKFilePath folder(chosen);
    if (folder.HasFileSyntax())
        folder.RemoveFileName();
    folder.ForceDirectorySyntax();
    sLastFolder = folder;
}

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
// the toolkit reads it. Without a start it opens where StartFolder says.
bool SystemChooser(juce::Array<juce::File>* results, juce::String const& title, juce::File const& start,
                   juce::String const& wildcard, int flags)
{
    juce::File const from = start != juce::File() ? start : AK2JCFilePath(StartFolder());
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

// Folders to choose, in directory syntax, from the folder start (when it is
// there).
bool ChooseFolders(AKFilePathArray* paths, juce::String const& title, bool multiple, AKFilePath const& start)
{
    AKFilePath const from = StartFolder(start);
    AKFilePathArray taken;
    bool chosen = false;
    if (UsesOwnBrowser()) {
        chosen = JCRawBrowseForFolders(&taken, title, multiple, from);
    } else {
        juce::Array<juce::File> folders;
        int const flags =
            Flags::openMode | Flags::canSelectDirectories | (multiple ? Flags::canSelectMultipleItems : 0);
        chosen = SystemChooser(&folders, title, AK2JCFilePath(from), {}, flags);
        JC2AKFilePathArray(&taken, folders, true);
    }
    if (chosen && !taken.IsEmpty())
        RememberFolderOf(taken[0]);
    if (paths != nullptr)
        *paths = taken;
    return chosen;
}

}  // namespace

void JCDialogSetUseSystemChoosers(bool use) { sUseSystemChoosers = use; }

void JCDialogForgetLastFolder() { sLastFolder.Clear(); }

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
    AKFilePath path = folder != nullptr && *folder != juce::File() ? JC2AKFilePath(*folder, true) : AKFilePath();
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
    if (!chosen.IsAbsolute()) {
        // A name alone goes where the open choosers start.
        AKFilePath const name(chosen);
        chosen = StartFolder();
        if (!name.FileName().IsEmpty())
            chosen.SetFileName(name.FileName());
    }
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
        // The system's chooser warned about the name typed; the name saved
        // has the extension added and may be another file (the program's
        // own browser adds it before it asks).
        chosen.AddExtension(JC2AKPathText(types[0]));
        if (AKFileUtils::FileExists(chosen) &&
            JCAlertCustom("\"" + AK2JCString(chosen.FileName()) + "\" " +
                              JCLocalised("already exists. Do you want to replace it?"),
                          JCLocalised("Replace"), JCLocalised("Cancel"), {}, {}, true, nullptr) != kJCAlertFirstButton)
            return false;
    }
    RememberFolderOf(chosen);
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
    AKFilePathArray taken;
    bool chosen = false;
    // The application's own browser lists and opens names by their bytes.
    if (UsesOwnBrowser()) {
        chosen = JCRawBrowseForFilesToOpen(&taken, title, JCGetAuthTypesList(authTypes), multiple, StartFolder());
    } else {
        juce::Array<juce::File> files;
        int const flags = Flags::openMode | Flags::canSelectFiles | (multiple ? Flags::canSelectMultipleItems : 0);
        chosen = SystemChooser(&files, title, kJCNullFile, JCGetWildcardFromAuthTypes(authTypes), flags);
        JC2AKFilePathArray(&taken, files, false);
    }
    if (chosen && !taken.IsEmpty())
        RememberFolderOf(taken[0]);
    if (paths != nullptr)
        *paths = taken;
    return chosen;
}

bool JCDialogSaveDirectory(AKFilePath* path, juce::String const& title, juce::Component const*)
{
    AKFilePath chosen = path != nullptr ? *path : AKFilePath();
    if (path != nullptr)
        path->Clear();
    if (!chosen.IsAbsolute())
        chosen = StartFolder();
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
    RememberFolderOf(chosen);
    if (path != nullptr)
        *path = chosen;
    return true;
}

bool JCDialogChooseDirectory(AKFilePath* path, juce::String const& title, juce::Component const*)
{
    AKFilePathArray paths;
    bool const chosen = ChooseFolders(&paths, title, false, path != nullptr ? *path : AKFilePath());
    if (path != nullptr)
        *path = chosen ? paths[0] : AKFilePath();
    return chosen;
}

bool JCDialogChooseDirectories(AKFilePathArray* paths, juce::String const& title, juce::Component const*)
{
    return ChooseFolders(paths, title, true, AKFilePath());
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
