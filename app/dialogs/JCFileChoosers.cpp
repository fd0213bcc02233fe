/*
 * Asks the user for files and folders to open, save or choose, through the desktop's chooser or
 * the program's own browser. The forms on toolkit types convert to engine paths and end in the
 * forms on engine types, which pick a start, call RunDesktopChooser, and run the own browser when
 * it answers kOwnBrowser. A confirmed choice updates sLastFolder, which later calls use as a
 * start. That folder and the sUseSystemChoosers switch are unguarded statics, so calls belong on
 * the message thread.
 */
#include "app/dialogs/JCFileChoosers.h"

#include "app/dialogs/JCAlertWindow.h"
#include "app/dialogs/JCDesktopChooser.h"
#include "app/dialogs/JCModalReturn.h"
#include "app/dialogs/JCOwnBrowserPref.h"
#include "app/dialogs/JCRawFileBrowser.h"
#include "app/shell/CAppLookAndFeel.h"
#include "app/toolkit/JCStrings.h"
#include "audio/soundfiles/QVSoundFileReader.h"
#include "engine/documents/QVDocument.h"
#include "engine/documents/QVDocumentMgr.h"
#include "foundation/files/AKFileUtils.h"

#include <cstdint>

namespace {

// False forces the program's own browser; true still leaves UsesOwnBrowser free to choose it for
// its other reasons.
bool sUseSystemChoosers = true;
// The folder of the last choice made in a chooser, in directory syntax.
AKFilePath sLastFolder;

// Where a chooser without a start of its own opens: the folder given when
// it is there, else the last folder chosen in, else the active document's,
// else the user's home folder.
AKFilePath StartFolder(AKFilePath const& given = AKFilePath())
{
    // The folders given and remembered are tested again at every call, so one deleted or unmounted
    // since falls through to the next candidate. An empty given path fails the first test, which
    // is how callers without a start skip it.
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
    // From "/a/b/take.wav" this keeps "/a/b/"; a folder already in directory syntax is kept whole.
    // A folder passed in file syntax would lose its last name, so folders must come in directory
    // syntax.
    AKFilePath folder(chosen);
    if (folder.HasFileSyntax())
        folder.RemoveFileName();
    folder.ForceDirectorySyntax();
    sLastFolder = folder;
}

// Whether the choosers are the application's own browser, not the desktop's:
// every door passes here, so the preference holds at each.
bool UsesOwnBrowser()
{
    // The PATH search comes last because it touches the disk and the other tests can settle the
    // answer without it. Its result is not kept, so a zenity installed meanwhile counts at the
    // next dialog.
    return !kJCAppUseNativeWindows || !sUseSystemChoosers || JCGetAlwaysOwnBrowser() ||
           JCDesktopChooser::FindProgram().empty();
}

bool HasOneOfTheTypes(AKFilePath const& path, juce::StringArray const& types)
{
    // An empty list gives false, so a caller for which no types means any type must test for that
    // first, as JCDialogSaveFile does.
    for (juce::String const& type : types) {
        if (path.HasExtension(JC2AKPathText(type)))
            return true;
    }
    return false;
}

// The X window the desktop's chooser is attached to: the front modal
// window's, else the active window's.
unsigned long ParentWindow()
{
    juce::Component* window = juce::TopLevelWindow::getActiveTopLevelWindow();
    if (juce::Component* const modal = juce::Component::getCurrentlyModalComponent(0); modal && modal->isShowing())
        window = modal->getTopLevelComponent();
    juce::ComponentPeer* const peer = window != nullptr ? window->getPeer() : nullptr;
    // On X11 the native handle is the window's id held in a pointer, so it is cast back to a
    // number. 0 stands for no window and makes Arguments leave out --attach.
    return peer != nullptr ? static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(peer->getNativeHandle())) : 0;
}

// kOwnBrowser is a request, not a result: nothing has been chosen yet, and the caller must run the
// JCRawBrowse function for its mode.
enum class Desktop { kChosen, kCancelled, kOwnBrowser };

// Which chooser a door runs: the desktop's, when there is one, with what it
// chose in *chosen; the program's own browser instead when there is none,
// when it could not run, or when it chose a name it cannot hand over and
// the person takes the browser offered then (Return).
Desktop RunDesktopChooser(JCRawBrowseMode mode, juce::String const& title, AKFilePath const& start,
                          juce::StringArray const& types, bool multiple, AKFilePathArray* chosen)
{
    chosen->Clear();
    if (UsesOwnBrowser())
        return Desktop::kOwnBrowser;
    JCDesktopChooser::Request request;
    request.mode = mode;
    request.title = title;
    request.start = start;
    request.types = types;
    request.multiple = multiple;
    request.parent = ParentWindow();
    JCDesktopChooser::Outcome outcome = JCDesktopChooser::Outcome::kFailed;
    {
        // The block ends back's life before the question below, which makes a JCModalReturn of its
        // own in JCAlertCustom.
        JCModalReturn const back;
        outcome = JCDesktopChooser::Run(request, chosen);
    }
    switch (outcome) {
    case JCDesktopChooser::Outcome::kChosen:
        return Desktop::kChosen;
    case JCDesktopChooser::Outcome::kCancelled:
        return Desktop::kCancelled;
    case JCDesktopChooser::Outcome::kFailed:
        return Desktop::kOwnBrowser;
    case JCDesktopChooser::Outcome::kNameNotText:
        break;
    }
    juce::String const message =
        JCLocalised("The desktop's file chooser cannot hand over that name: it is not UTF-8 text.") + "\n\n" +
        JCLocalised("The program's own browser lists, opens and saves names of any bytes.");
    // An alert that could not be shown gives kJCAlertNotShown and so counts as Cancel here.
    return JCAlertCustom(message, JCLocalised("Use the Program's Browser"), JCLocalised("Cancel"), {}, {}, false,
                         nullptr) == kJCAlertFirstButton
               ? Desktop::kOwnBrowser
               : Desktop::kCancelled;
}

// Folders to choose, in directory syntax, from the folder start (when it is
// there).
bool ChooseFolders(AKFilePathArray* paths, juce::String const& title, bool multiple, AKFilePath const& start)
{
    AKFilePath const from = StartFolder(start);
    AKFilePathArray taken;
    Desktop const desktop = RunDesktopChooser(JCRawBrowseMode::kChooseFolders, title, from, {}, multiple, &taken);
    bool chosen = desktop == Desktop::kChosen;
    if (desktop == Desktop::kOwnBrowser)
        chosen = JCRawBrowseForFolders(&taken, title, multiple, from);
    if (chosen && !taken.IsEmpty())
        RememberFolderOf(taken[0]);
    // Written after a cancel too, so the array the caller passed does not keep its earlier
    // contents.
    if (paths != nullptr)
        *paths = taken;
    return chosen;
}

}  // namespace

void JCDialogSetUseSystemChoosers(bool use) { sUseSystemChoosers = use; }

// The next start then comes from the active document's folder or, without one, the home folder.
void JCDialogForgetLastFolder() { sLastFolder.Clear(); }

juce::StringArray JCGetAuthTypesList(juce::String const& authTypes)
{
    juce::StringArray pieces;
    // Empty pieces are dropped after trimming: "wav; aif,,mp3" gives "wav", "aif" and "mp3".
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
    // "wav;aif" becomes "*.wav;*.aif"; no types at all become "*.*".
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
    // Built on the first call and kept, so the returned reference stays valid; while the list
    // comes out empty, it is asked for again at the next call.
    static juce::String sSoundAuthTypes;
    if (sSoundAuthTypes.isEmpty())
        sSoundAuthTypes = AK2JCString(QVSoundFileReader::GetRecognizedFileExtensions().ConcatToString(";"));
    return sSoundAuthTypes;
}

// --- On toolkit types ---

bool JCDialogOpenFile(juce::File* file, juce::String const& title, juce::String const& authTypes,
                      juce::Component const*)
{
    // The array form does the work with multiple off; the single file is its first entry, or
    // kJCNullFile after a cancel.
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
    // *file is both the proposed name and the answer. After a cancel it holds kJCNullFile, so a
    // caller that still needs the old value must keep a copy.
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
    // An empty juce::File is passed on as an empty path, so StartFolder goes to its next candidate
    // instead of testing a path made from nothing.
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
    // The proposal is copied before *path is cleared, so a cancel in either chooser leaves the
    // caller's path empty.
    AKFilePath chosen = path != nullptr ? *path : AKFilePath();
    if (path != nullptr)
        path->Clear();
    if (!chosen.IsAbsolute()) {
        // A name alone goes where the open choosers start.
        AKFilePath const name(chosen);
        // Proposing "take.wav" with "/music/" as the last folder starts the chooser at
        // "/music/take.wav"; an empty proposal starts in the folder with no name.
        chosen = StartFolder();
        if (!name.FileName().IsEmpty())
            chosen.SetFileName(name.FileName());
    }
    juce::StringArray const types = JCGetAuthTypesList(authTypes);
    // Runs again only when JCAgreesToReplace returns false. chosen then holds the refused name, so
    // the chooser reopens there with that name to edit.
    for (;;) {
        AKFilePathArray taken;
        Desktop const desktop = RunDesktopChooser(JCRawBrowseMode::kSaveFile, title, chosen, types, false, &taken);
        if (desktop == Desktop::kCancelled)
            return false;
        // The program's own browser asks its own question, as below.
        if (desktop == Desktop::kOwnBrowser) {
            // The browser reads chosen as its start and writes the answer back to it. Leaving the
            // loop here keeps the user from being asked twice about one file.
            if (!JCRawBrowseForSave(&chosen, title, types, false))
                return false;
            break;
        }
        // The desktop's chooser asks nothing: the one question is about the
        // file written, extension included, and its Cancel goes back to the
        // chooser at that name.
        chosen = taken[0];
        // With types "wav" and "aif", "take" becomes "take.wav" while "take.aif" stays as it is.
        // The extension goes on before the question because it can turn a new name into that of an
        // existing file.
        if (!types.isEmpty() && !HasOneOfTheTypes(chosen, types))
            chosen.AddExtension(JC2AKPathText(types[0]));
        if (JCAgreesToReplace(chosen, nullptr))
            break;
    }
    RememberFolderOf(chosen);
    if (path != nullptr)
        *path = chosen;
    return true;
}

bool JCDialogOpenFile(AKFilePath* path, juce::String const& title, juce::String const& authTypes,
                      juce::Component const* component)
{
    // *path is written but not read: an open chooser starts at StartFolder, not at the path passed
    // in.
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
    juce::StringArray const types = JCGetAuthTypesList(authTypes);
    AKFilePath const from = StartFolder();
    Desktop const desktop = RunDesktopChooser(JCRawBrowseMode::kOpenFiles, title, from, types, multiple, &taken);
    bool chosen = desktop == Desktop::kChosen;
    // The application's own browser lists and opens names by their bytes.
    if (desktop == Desktop::kOwnBrowser)
        chosen = JCRawBrowseForFilesToOpen(&taken, title, types, multiple, from);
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
    // Unlike in JCDialogSaveFile, a relative proposal is replaced whole, its name included.
    if (!chosen.IsAbsolute())
        chosen = StartFolder();
    AKFilePathArray taken;
    Desktop const desktop = RunDesktopChooser(JCRawBrowseMode::kSaveFolder, title, chosen, {}, false, &taken);
    if (desktop == Desktop::kCancelled)
        return false;
    if (desktop == Desktop::kOwnBrowser) {
        if (!JCRawBrowseForSave(&chosen, title, {}, true))
            return false;
    } else {
        chosen = taken[0];
    }
    RememberFolderOf(chosen);
    if (path != nullptr)
        *path = chosen;
    return true;
}

bool JCDialogChooseDirectory(AKFilePath* path, juce::String const& title, juce::Component const*)
{
    AKFilePathArray paths;
    // *path is the preferred start when it names an existing folder, and is read before it is
    // overwritten with the answer.
    bool const chosen = ChooseFolders(&paths, title, false, path != nullptr ? *path : AKFilePath());
    if (path != nullptr)
        *path = chosen ? paths[0] : AKFilePath();
    return chosen;
}

bool JCDialogChooseDirectories(AKFilePathArray* paths, juce::String const& title, juce::Component const*)
{
    // With no start of its own, this opens at the last folder chosen in, as the open choosers do.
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
