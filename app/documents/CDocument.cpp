#include "app/documents/CDocument.h"

#include "app/dialogs/JCAlertWindow.h"
#include "app/dialogs/JCFileChoosers.h"
#include "app/dialogs/JCWorkProgressWindow.h"
#include "app/documents/CDocViewBridge.h"
#include "app/documents/CDocWindow.h"
#include "app/documents/CDocWindowView.h"
#include "app/menus/CMenuBarHelpers.h"
#include "app/shell/CApplication.h"
#include "app/toolkit/JCStrings.h"
#include "app/toolkit/JCTextEditor.h"
#include "control/commands/QVCommands.h"
#include "engine/documents/QVDocumentMgr.h"
#include "foundation/files/AKFileKinds.h"
#include "foundation/files/AKFileReplacement.h"
#include "foundation/files/AKFileSystemText.h"
#include "foundation/files/AKFileUtils.h"
#include "foundation/system/AKLog.h"
#include "foundation/system/AKStatus.h"
#include "foundation/values/AKDictionary.h"
#include "tree/selection/AKTreeActionParam.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char kDocumentExtension[] = "qvd";

void RequestMenuRefresh()
{
    if (CApplication::sShared != nullptr)
        CApplication::sShared->UpdateMenuBarCommands();
}

}  // namespace

CDocument::CDocument(unsigned int documentType, unsigned int flags) : QVDocument(documentType, flags)
{
    mWindow = new CDocWindow(this);
    mBridge = mWindow->GetRendererBridge();
    setIdlingPeriod(kIdlingPeriodMilliSec);
    giveMeIdling(true);
}

CDocument::~CDocument()
{
    giveMeIdling(false);
    // Unregistered (waiting for other threads' holds) before the window
    // goes: a MIDI message held on the document tells the window's views.
    if (!IsPrivate())
        QVDocumentMgr::sShared.RemoveDocument(this);
    mBridge = nullptr;
    delete mWindow;
    mWindow = nullptr;
    // A window brought to the front as it went may have made it active again.
    if (!IsPrivate() && QVDocumentMgr::sShared.GetActiveDocumentID() == GetDocumentID())
        QVDocumentMgr::sShared.SetActiveDocument(nullptr);
}

// --- Making and opening ---

int CDocument::OnDocumentNew(AKString const& name, unsigned int flags, bool option)
{
    int const status = QVDocument::OnDocumentNew(name, 0, option);
    if (status == 0)
        ShowWindow(kQVCmdID_DocumentNew);
    else if ((flags & kCDocFlagInteractive) != 0)
        ShowFailure("Failed to create the document", status);
    return status;
}

int CDocument::OnDocumentOpen(AKFilePath const& path, unsigned int flags, bool asTemplate)
{
    // Every open (menu, recent files, drop, command line, script, OSC)
    // passes here: one that runs long shows its progress and can be
    // cancelled, and then fails as a whole (the engine undoes what it read).
    int status = 0;
    {
        JCWorkProgressWindow progress(JCLocalised("Opening the document") + " \"" + AK2JCString(path.ShortFileName()) +
                                      "\"...");
        AKWorkProgressScope const scope(&progress);
        status = QVDocument::OnDocumentOpen(path, 0, asTemplate);
    }
    if (status == kAKErrorCancelled) {
        // Told once what called the open has done: at start a new document's
        // window comes next and would cover an alert shown now.
        juce::String const told = JCLocalised("The document") + " \"" + AK2JCString(path.ShortFileName()) + "\" " +
                                  JCLocalised("was not opened: its open was cancelled") + ".";
        juce::MessageManager::callAsync([told] { JCAlertMessageWithoutWaiting(told); });
        AKLog("# DOCUMENT: The open of the document \"%s\" was cancelled.\n", path.ShortFileName().c_str());
    } else if (status == 0) {
        ShowWindow(asTemplate ? 0 : kQVCmdID_DocumentOpen);
        if (!asTemplate)
            CMenuBarHelpers::sShared.AddToMenuRecentFiles(this);
    } else if ((flags & kCDocFlagInteractive) != 0) {
        // A named pipe or a device is refused unopened: say what it is.
        juce::String reason;
        if (char const* const kind = AKFileSpecialKindAt(path))
            reason = JCLocalised("It is") + " " + kind + ", " + JCLocalised("not a document file") + ".";
        ShowFailure("Failed to open the document", status, reason);
    }
    return status;
}

void CDocument::ShowWindow(int focusCommand)
{
    mWindow->setVisible(true);
    mWindow->toFront(true);
    LowUpdateWindowTitle();
    mPendingFocus = focusCommand;
}

int CDocument::OnDocumentImport(AKFilePath const&, unsigned int, AKDictionary const*) { return -1; }

int CDocument::DoDocumentExport(AKFilePath const&, unsigned int, bool* cancelled) const
{
    if (cancelled != nullptr)
        *cancelled = false;
    return -1;
}

// --- Saving ---

int CDocument::DoDocumentSave(unsigned int flags, bool* cancelled)
{
    if (cancelled != nullptr)
        *cancelled = false;
    // Every save (keys, menu, close, quit, script, OSC) passes here or in
    // Save As: a value still being typed is the document's before it is
    // judged modified.
    JCTextEditor::commitFieldHoldingTheKeys();
    if (!IsModified() && !IsModifiedWeak())
        return 0;
    if ((flags & kCDocFlagInteractive) != 0 && !IsFileExists())
        return DoDocumentSaveAs(GetDocumentFilePath(), flags, cancelled);
    AKFileForgetLastSaveFailure();
    return LowFinishSave(QVDocument::DoDocumentSave(flags, nullptr), flags, GetDocumentFilePath());
}

AKFilePath CDocument::SaveChooserStart(AKFilePath const& path) const
{
    if (path.IsAbsolute())
        return path;
    // Save As without a path (the menu, its shortcut, a script) starts at
    // the document's own file: its folder, its name.
    if (path.IsEmpty() && GetDocumentFilePath().IsAbsolute() && GetDocumentFilePath().HasFileSyntax())
        return GetDocumentFilePath();
    // A document without a file has only a name: the chooser starts in the
    // documents' folder with it, that folder taken by its own bytes.
    AKFilePath start = QVDocumentMgr::sShared.GetDocumentsBasePath();
    if (start.IsEmpty() || !AKFileUtils::DirExists(start))
        start = JC2AKFilePath(juce::File::getSpecialLocation(juce::File::userDocumentsDirectory), true);
    if (!AKFileUtils::DirExists(start))
        start = JC2AKFilePath(juce::File::getSpecialLocation(juce::File::userHomeDirectory), true);
    start.ForceDirectorySyntax();
    start.SetFileName(path.IsEmpty() ? GetDocumentName() : path.FileName());
    if (!start.HasExtension(AKString(kDocumentExtension)))
        start.AddExtension(AKString(kDocumentExtension));
    return start;
}

int CDocument::DoDocumentSaveAs(AKFilePath const& path, unsigned int flags, bool* cancelled)
{
    if (cancelled != nullptr)
        *cancelled = false;
    JCTextEditor::commitFieldHoldingTheKeys();
    AKFilePath chosen = path;
    if ((flags & kCDocFlagInteractive) != 0) {
        chosen = SaveChooserStart(path);
        if (!JCDialogSaveFile(&chosen, JCLocalised("Save Document"), kDocumentExtension, mWindow)) {
            if (cancelled != nullptr)
                *cancelled = true;
            return 0;
        }
        // The chooser asked before replacing a file.
        flags |= kCDocFlagOverwrite;
    }
    QVDocument const* const owner = QVDocumentMgr::sShared.GetDocumentByFilePath(chosen);
    AKFileForgetLastSaveFailure();
    int const status = QVDocument::DoDocumentSaveAs(chosen, flags, nullptr);
    if (status != 0 && owner != nullptr && owner != this && (flags & kCDocFlagInteractive) != 0) {
        // The engine refuses to put two documents on one file: say which.
        JCAlertWarning(JCLocalised("Failed to save the document") + " \"" + AK2JCString(GetDocumentName()) +
                           "\": " + JCLocalised("its file is that of the open document") + " \"" +
                           AK2JCString(owner->GetDocumentName()) + "\".",
                       status, mWindow);
        return status;
    }
    return LowFinishSave(status, flags, chosen);
}

namespace {

// Why a file cannot be written there, as a person can mend it: a folder in
// its place or no folder for it, as seen now; else why the save failed, in
// the file layer's words (what else stands at the path, or the system's
// reason as the log names it); else what is seen of the place. Seen through
// the path's own bytes, which the toolkit's files may not hold.
juce::String SaveFailureReason(AKFilePath const& path)
{
    std::string const file = AKSystemTextFromEnginePathText(path.String());
    std::size_t const slash = file.find_last_of('/');
    std::string const folder = slash == std::string::npos ? "." : slash == 0 ? "/" : file.substr(0, slash);
    struct stat seen = {};
    if (::stat(file.c_str(), &seen) == 0 && S_ISDIR(seen.st_mode))
        return JCLocalised("a folder has that name");
    if (::stat(folder.c_str(), &seen) != 0 || !S_ISDIR(seen.st_mode))
        return JCLocalised("its folder does not exist");
    int const reason = AKFileGetLastSaveFailureReason();
    // The system may refuse to open any more file (too many are open):
    // then that is why, and closing other programs or sounds mends it.
    if (reason == EMFILE || reason == ENFILE)
        return JCLocalised("the system refuses to open more files") + " (" + AKGetErrnoWords(reason) + ")";
    // A named pipe or a device at the path, a reader's lease not given back
    // within the file layer's wait, or the system's reason.
    if (std::string const words = AKFileLastSaveFailureWords(); !words.empty())
        return juce::String::fromUTF8(words.c_str());
    if (::access(folder.c_str(), W_OK) != 0 || (::access(file.c_str(), F_OK) == 0 && ::access(file.c_str(), W_OK) != 0))
        return JCLocalised("it cannot be written there");
    errno = 0;
    int const fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd == -1 && (errno == EMFILE || errno == ENFILE))
        return JCLocalised("the system refuses to open more files") + " (" + AKGetErrnoWords(errno) + ")";
    if (fd != -1)
        ::close(fd);
    return JCLocalised("the file could not be written");
}

}  // namespace

int CDocument::LowFinishSave(int status, unsigned int flags, AKFilePath const& path)
{
    if (status != 0) {
        if ((flags & kCDocFlagInteractive) != 0) {
            JCAlertWarning(JCLocalised("Failed to save the document") + " \"" + AK2JCString(GetDocumentName()) + "\" " +
                               JCLocalised("to") + " \"" + AK2JCString(path.String()) +
                               "\": " + SaveFailureReason(path) + ".",
                           status, mWindow);
        }
        return status;
    }
    LowUpdateWindowTitle();
    CMenuBarHelpers::sShared.AddToMenuRecentFiles(this);
    return 0;
}

// --- Closing ---

bool CDocument::AskToSaveBeforeClosing(unsigned int flags)
{
    bool const interactive = (flags & (kCDocFlagInteractive | kCDocFlagCloseSilently)) == kCDocFlagInteractive;
    // Closing (the window, its keys, Quit) asks about a value still being
    // typed, as about any other change.
    if (interactive)
        JCTextEditor::commitFieldHoldingTheKeys();
    if (!interactive)
        return true;
    // A change that OSC or MIDI made while the save wrote is not in the file
    // and leaves the document modified: the question comes again.
    while (IsModified()) {
        mWindow->setVisible(true);
        mWindow->toFront(true);
        juce::String const question = JCLocalised("Do you want to save the changes to") + " \"" +
                                      AK2JCString(GetDocumentName()) + "\" " + JCLocalised("before closing ?");
        int const answer = JCAlertCustom(question, JCLocalised("Save"), JCLocalised("Cancel"),
                                         JCLocalised("Don't Save"), {}, false, mWindow);
        // The second button ("Cancel") and an alert closed without a button
        // keep the document.
        if (answer != kJCAlertFirstButton)
            return answer == kJCAlertThirdButton;
        // A save that was cancelled or failed keeps the document, so the
        // changes are never lost behind the user's back.
        bool saveCancelled = false;
        int const status = DoDocumentSave(flags, &saveCancelled);
        if (saveCancelled || status != 0)
            return false;
    }
    return true;
}

void CDocument::DoDocumentClose(unsigned int flags, bool* cancelled)
{
    if (cancelled != nullptr)
        *cancelled = false;
    if (!AskToSaveBeforeClosing(flags)) {
        if (cancelled != nullptr)
            *cancelled = true;
        return;
    }
    if (mWindow->IsFullScreen())
        mWindow->SetFullScreen(false);
    QVDocument::DoDocumentClose(flags, cancelled);
}

// --- Window and view ---

void CDocument::DoDocumentActivate()
{
    mWindow->setVisible(true);
    mWindow->toFront(true);
}

bool CDocument::IsDocumentMasterModeLocked() const { return mBridge != nullptr && mBridge->IsMasterModeLocked(); }

void* CDocument::GetUIFrameworkWindowPtr() const { return static_cast<juce::Component*>(mWindow); }

int CDocument::MakeViewsOfLoadedTree() { return mBridge != nullptr ? mBridge->MakeViewsOfLoadedTree() : 0; }

void CDocument::NotifyGandlerListeners(AKTreeActionParam const& action)
{
    mWindow->NotifyGandlerListeners(action);
    if ((action.GetResultFlags() & 0xFF) != 0)
        RequestMenuRefresh();
}

void CDocument::NotifyMidiViewNeedsUpdate(QVMidiResult const& result)
{
    if (mWindow != nullptr)
        mWindow->NotifyMidiViewNeedsUpdate(result);
}

void CDocument::ForwardMidiViewNotice(void*, QVDocument* document, QVMidiResult const& result)
{
    if (auto* const own = dynamic_cast<CDocument*>(document))
        own->NotifyMidiViewNeedsUpdate(result);
}

void CDocument::ForceRefreshDocument()
{
    QVDocument::ForceRefreshDocument();
    if (mBridge != nullptr)
        mBridge->UpdateRendererGeoConstraintsFromQVPrefs();
}

bool CDocument::DoCmd_DocumentShowDialogOrView(int viewID, unsigned int mode)
{
    CDocWindowView* view = mWindow->GetDocWindowView();
    switch (viewID) {
    case kCDocumentViewNone:
        return true;
    case kCDocumentViewInspector:
        view->DoInspectorViewVisible(mode);
        return true;
    case kCDocumentViewInspectorMidi:
        view->DoInspectorMidiViewVisible(mode);
        return true;
    case kCDocumentViewInstantHelp:
        view->DoInstantHelpViewVisible(mode);
        return true;
    default:
        return false;
    }
}

bool CDocument::RevealPanelInRenderer(AKNodeID id)
{
    if (mBridge == nullptr || !mBridge->RevealPanelInRenderer(id))
        return false;
    if (QVDocumentMgr::sShared.CountDocuments() > 1)
        mWindow->toFront(true);
    return true;
}

bool CDocument::RevealCurrentSelectionInRenderer()
{
    if (mBridge == nullptr || !mBridge->RevealCurrentSelectionInRenderer())
        return false;
    if (QVDocumentMgr::sShared.CountDocuments() > 1)
        mWindow->toFront(true);
    return true;
}

bool CDocument::ApplyUserSettingsToDocument(AKDictionary const& settings)
{
    mWindow->ApplyUserSettingsToDocWindow(settings);
    return true;
}

bool CDocument::GrabUserSettingsFromDocument(AKDictionary* settings) const
{
    if (settings == nullptr)
        return false;
    settings->Clear();
    mWindow->GrabUserSettingsFromDocWindow(settings);
    return true;
}

// --- Idling ---

void CDocument::idlingCallback()
{
    if (mPendingFocus != 0) {
        mPendingFocus = 0;
        CDocWindowView* view = mWindow->GetDocWindowView();
        if (juce::Component* renderer = view != nullptr ? view->GetRendererComponent() : nullptr) {
            if (renderer->isShowing())
                renderer->grabKeyboardFocus();
        }
    }
    bool const modified = IsModified();
    if (modified != mModifiedShown) {
        mModifiedShown = modified;
        mWindow->SetEditedMark(modified);
        RequestMenuRefresh();
    }
}

void CDocument::LowUpdateWindowTitle() { mWindow->SetDocumentTitle(AK2JCString(GetDocumentName())); }

void CDocument::ShowFailure(char const* text, int status, juce::String const& reason) const
{
    juce::String message = JCLocalised(text) + " \"" + AK2JCString(GetDocumentName()) + "\".";
    if (reason.isNotEmpty())
        message += " " + reason;
    JCAlertWarning(message, status, mWindow);
}
