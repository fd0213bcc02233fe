// Commands on whole documents: new, open, save, save as, close, activate,
// the document-wide resets, the next node ID and the log. None of them
// leaves an undo step. New and opened documents are made by the host, so an
// application gets its own document class.

#include "foundation/files/AKFilePath.h"
#include "foundation/system/AKLog.h"
#include "foundation/system/AKStatus.h"
#include "foundation/system/AKUserNotices.h"
#include "audio/providers/QVProvider.h"
#include "audio/providers/QVProviderMgr.h"
#include "tree/AKTree.h"
#include "engine/documents/QVDocument.h"
#include "engine/documents/QVDocumentMgr.h"
#include "control/handler/QVGandler.h"
#include "engine/environment/QVLibBasicOptions.h"
#include "engine/handler/QVTreeHandler.h"
#include "control/commands/QVCommands.h"
#include "foundation/values/AKDictionary.h"

#include <string>
#include <vector>

namespace {

// The flags of a document the handler creates, from the engine's options.
unsigned int CreationFlags()
{
    // Each option that is on adds its bit: with realTime and undoRedo on and persistIDs off, the
    // result is kQVDocumentFlagRealTimeAudio | kQVDocumentFlagUndoRedo. The options are read at
    // the call, so a later change to gQVLib does not alter flags already handed out.
    unsigned int flags = 0;
    if (gQVLib.realTime)
        flags |= kQVDocumentFlagRealTimeAudio;
    if (gQVLib.undoRedo)
        flags |= kQVDocumentFlagUndoRedo;
    if (gQVLib.persistIDs)
        flags |= kQVDocumentFlagPersistentIDs;
    return flags;
}

// Zero adds no bit, so the result can be ORed with other flags, as the save-as command does.
unsigned int InteractiveFlag(bool withDialog) { return withDialog ? kQVGandlerFlagInteractive : 0; }

// Takes null so that a command can echo its target before CheckDocument has judged it.
char const* NameOf(QVDocument const* document)
{
    return document != nullptr ? document->GetDocumentName().c_str() : "???";
}

// The host's new document object, initialised by `init`; deleted when that
// fails, made the active document when it succeeds.
template <class Init>
int MakeDocument(QVGandlerLibext& host, Init init)
{
    // A host that returns no document ends the command here, so `init` can rely on a non-null
    // pointer.
    QVDocument* const document = host.DoDocumentNew(kQVGandlerDocumentType, CreationFlags());
    if (document == nullptr)
        return AKLogError(kQVErrorGandlerUndefDocument, "Undefined current document");
    // Runs before the document is made active, so one that fails to initialise does not replace
    // the current active document. After a non-zero status the pointer must not be used any more,
    // not even a copy `init` kept.
    int const status = init(document);
    if (status != 0)
        document->Delete();
    else
        QVDocumentMgr::sShared.SetActiveDocument(document);
    return status;
}

// The document's sounds that cannot be read, told once to the person who
// opened it, once the loader has read them all: the sounds drawer marks them
// too, but only when it is open.
void NoticeUnreadableSounds(QVDocument const* document)
{
    // Filled with the active providers of this one document; the message below is then limited to
    // them.
    ATArray<QVProvider*> providers;
    QVProviderMgr::sShared.LowGrabActiveProvidersInDocument(&providers, document);
    QVProviderMgr::sShared.TellUnreadableWhenDescribed("Sounds of the document \"" +
                                                           document->GetDocumentName().StdString() +
                                                           "\" cannot be read, and play as silence:",
                                                       providers);
}

}  // namespace

// An empty name is no error: it is echoed as <Default> and passed on empty to OnDocumentNew.
int QVGandler::DoCmd_DocumentNew(QVGandlerParam& param, bool withDialog)
{
    AKString name;
    param.GetOptionAsAKString("DocName", &name);
    VerboseCommand("Document New WithName:\"%s\"", name.IsEmpty() ? "<Default>" : name.c_str());
    int const status = MakeDocument(GetLibext(), [&](QVDocument* document) {
        return document->OnDocumentNew(name, InteractiveFlag(withDialog), true);
    });
    VerboseResult(status, false, nullptr);
    return status;
}

// Ends in one of three ways: an error for an empty path, a document already known for that path,
// or a new document made from the file. The path is required with a dialog too, unlike in the
// save-as command.
int QVGandler::DoCmd_DocumentOpen(QVGandlerParam& param, bool withDialog)
{
    AKFilePath path;
    bool asTemplate = false;
    param.GetOptionAsAKFilePath("DocPath", &path);
    param.GetOptionAsBool("Zemplate", &asTemplate);
    // The echo shows the file name alone; the lookup and the open below use the full path.
    VerboseCommand(asTemplate ? "Document Template Open:\"%s\"" : "Document Open:\"%s\"", path.FileName().c_str());
    int status = 0;
    if (path.IsEmpty()) {
        status = AKLogError(kQVErrorGandlerUndefOption, "Undefined parameter <%s>", "DocPath");
    } else if (QVDocument* const open = QVDocumentMgr::sShared.GetDocumentByFilePath(path)) {
        // A file is never open twice. A document still opening from it is no
        // open document yet: neither brought forward nor answered for.
        if (QVDocumentMgr::sShared.IsListed(open)) {
            // The same two calls as in DoCmd_DocumentActivate. The status stays 0, so opening a
            // file that is already open counts as a success and makes no new document.
            open->DoDocumentActivate();
            QVDocumentMgr::sShared.SetActiveDocument(open);
        } else {
            status =
                AKLogError(kQVErrorDocumentAlreadyInitialized, "The document \"%s\" is still opening", NameOf(open));
        }
    } else {
        // MakeDocument returns a status and not the document, so the lambda copies the pointer out
        // for the notice below.
        QVDocument* opened = nullptr;
        status = MakeDocument(GetLibext(), [&](QVDocument* document) {
            opened = document;
            return document->OnDocumentOpen(path, InteractiveFlag(withDialog), asTemplate);
        });
        // The status is tested first because MakeDocument has called Delete on the document when
        // it is not 0. Without a dialog nobody is told.
        if (status == 0 && withDialog)
            NoticeUnreadableSounds(opened);
    }
    VerboseResult(status, false, nullptr);
    return status;
}

int QVGandler::DoCmd_DocumentSave(QVGandlerParam& param, bool withDialog)
{
    QVDocument* const document = GetTargetOrDefaultDocument(param);
    VerboseCommand("Document:\"%s\" Save", NameOf(document));
    // Kept apart from the status: it goes to the result line, while the caller gets the status
    // alone.
    bool cancelled = false;
    // Comes after the echo, so a command refused for want of a document still shows its command
    // line and its result. CheckDocument takes null and turns it into the error status.
    int status = CheckDocument(document);
    if (status == 0)
        status = document->DoDocumentSave(InteractiveFlag(withDialog), &cancelled);
    VerboseResult(status, cancelled, nullptr);
    return status;
}

int QVGandler::DoCmd_DocumentSaveAs(QVGandlerParam& param, bool withDialog)
{
    QVDocument* const document = GetTargetOrDefaultDocument(param);
    AKFilePath path;
    bool overwrite = false;
    param.GetOptionAsAKFilePath("DocPath", &path);
    bool const foundOverwrite = param.GetOptionAsBool("Overwrite", &overwrite);
    // Overwrite counts only without a dialog. Overwrite=true without a dialog stays true; the same
    // option with a dialog becomes false, and then neither the echo nor the flags mention it.
    overwrite = foundOverwrite && overwrite && !withDialog;
    // With a dialog the echo shows a placeholder, since DocPath may be empty then.
    AKString const fileName = withDialog ? AKString("#DIALOG#") : path.FileName();
    VerboseCommand("Document:\"%s\" SaveAs:\"%s\"%s", NameOf(document), fileName.c_str(),
                   overwrite ? " Overwrite" : "");
    bool cancelled = false;
    int status = CheckDocument(document);
    // An empty path is refused only when no dialog can supply one; with a dialog it goes on to
    // DoDocumentSaveAs as it is.
    if (status == 0 && !withDialog && path.IsEmpty())
        status = AKLogError(kQVErrorGandlerUndefOption, "Undefined parameter <%s>", "DocPath");
    if (status == 0) {
        // The two bits are never set together, because `overwrite` was cleared above for a dialog:
        // a dialog gives the interactive bit, a plain Overwrite the overwrite bit, neither gives
        // 0.
        unsigned int const flags = InteractiveFlag(withDialog) | (overwrite ? kQVGandlerFlagOverwrite : 0);
        status = document->DoDocumentSaveAs(path, flags, &cancelled);
    }
    VerboseResult(status, cancelled, nullptr);
    return status;
}

int QVGandler::DoCmd_DocumentClose(QVGandlerParam& param, bool withDialog)
{
    QVDocument* const document = GetTargetOrDefaultDocument(param);
    // The name has to be read here, before the close, as the document may not exist afterwards.
    VerboseCommand("Document:\"%s\" Close", NameOf(document));
    // This check alone decides the status. A close that is cancelled therefore still returns 0,
    // and shows as cancelled only in the result line.
    int const status = CheckDocument(document);
    bool cancelled = false;
    if (status == 0)
        document->DoDocumentClose(InteractiveFlag(withDialog), &cancelled);
    // The document may be gone now.
    VerboseResult(status, cancelled, nullptr);
    return status;
}

int QVGandler::DoCmd_DocumentActivate(QVGandlerParam& param)
{
    // Takes the document from the parameter itself and not through GetTargetOrDefaultDocument, as
    // the other commands here do. Null ends in the error of CheckDocument.
    QVDocument* const document = param.GetDocument();
    VerboseCommand("Document:\"%s\" Activate", NameOf(document));
    int const status = CheckDocument(document);
    if (status == 0) {
        document->DoDocumentActivate();
        QVDocumentMgr::sShared.SetActiveDocument(document);
    }
    VerboseResult(status, false, nullptr);
    return status;
}

namespace {

// The shape of the three resets: echo, document, the tree handler's reset
// (outside the history), result line.
template <class Reset>
int RunReset(QVGandlerParam& param, char const* word, Reset reset)
{
    QVDocument* const document = QVGandler::GetTargetOrDefaultDocument(param);
    QVGandler::VerboseCommand("Document:\"%s\" %s", NameOf(document), word);
    int const status = QVGandler::CheckDocument(document);
    if (status == 0) {
        // A document without a tree handler has nothing to reset: the reset is skipped and the
        // status stays 0.
        if (QVTreeHandler* const handler = QVGandler::TreeHandlerOf(document))
            reset(*handler);
    }
    QVGandler::VerboseResult(status, false, nullptr);
    return status;
}

}  // namespace

// The keys cleared are recorded: the undo gives them back.
int QVGandler::DoCmd_DocumentResetAllStartKeys(QVGandlerParam& param)
{
    // RunReset returns the document check alone, so the lambda leaves its own result here. If the
    // check fails, the lambda does not run, this stays 0 and the check's error is returned; if it
    // passes, the result of the recording is returned.
    int status = 0;
    int const checked = RunReset(param, "ResetAllStartKeys", [&param, &status](QVTreeHandler& handler) {
        ATObjectArray<AKObject> owners;
        // The owners and their values must be gathered before DoResetAllStartKeys, since
        // afterwards the old keys could no longer be read for the undo.
        handler.GrabStarterKeyOwners(&owners);
        std::vector<AKDictionary> before;
        AKTreeHandler::GrabKeptValues(owners, &before);
        // Opens the group that EndGroupAndNotify closes below. Nothing between the two returns
        // early, so a failed recording still reaches the end of the group, with its status.
        handler.DoEasyStart(kQVCmd_DocumentResetAllStartKeys, nullptr);
        handler.DoResetAllStartKeys();
        status = handler.DoEasyRecordKeptValues(owners, before);
        status = EndGroupAndNotify(GetTargetOrDefaultDocument(param), &handler, param.GetTreeActionParam(),
                                   kQVCmd_DocumentResetAllStartKeys, ATObjectArray<AKObject>(), status);
    });
    return checked != 0 ? checked : status;
}

int QVGandler::DoCmd_DocumentResetAllMutesAndSolos(QVGandlerParam& param)
{
    // Opens no group and notifies nobody, unlike the start key reset above; the same holds for
    // DoCmd_DocumentStopAllPlayers.
    return RunReset(param, "ResetAllMutesAndSolos", [](QVTreeHandler& handler) { handler.DoResetAllMutesAndSolos(); });
}

int QVGandler::DoCmd_DocumentStopAllPlayers(QVGandlerParam& param)
{
    return RunReset(param, "StopAllPlayers", [](QVTreeHandler& handler) { handler.DoStopAllPlayers(); });
}

int QVGandler::DoCmd_DocumentSetNextObjectID(QVGandlerParam& param)
{
    QVDocument* const document = GetTargetOrDefaultDocument(param);
    int nextID = 0;
    // Whether the option was found is kept, because the 0 that stands for a missing ID would
    // otherwise be reported as a wrong value.
    bool const found = param.GetOptionAsSInt("NextID", &nextID);
    VerboseCommand("Document:\"%s\" SetNextObjectID:%d", NameOf(document), nextID);
    // The first failure wins, in the order document, missing option, range. Without NextID the
    // error is kQVErrorGandlerUndefOption, with 0 or -3 it is kQVErrorGandlerWrongOption, and 1 is
    // the smallest ID that reaches the tree.
    int status = CheckDocument(document);
    if (status == 0 && !found)
        status = AKLogError(kQVErrorGandlerUndefOption, "Undefined parameter <%s>", "NextID");
    if (status == 0 && nextID <= 0)
        status = AKLogError(kQVErrorGandlerWrongOption, "Wrong parameter <%s>", "NextID");
    // The tree has the last word: its status is what the command returns.
    if (status == 0)
        status = document->GetTree()->SetupPreferedNextNodeID(nextID);
    VerboseResult(status, false, nullptr);
    return status;
}

int QVGandler::DoCmd_DocumentLogInfo(QVGandlerParam& param)
{
    QVDocument* const document = GetTargetOrDefaultDocument(param);
    VerboseCommand("Document:\"%s\" LogInfo", NameOf(document));
    int const status = CheckDocument(document);
    // This command writes no result line, on failure or on success; the returned status tells them
    // apart.
    if (status != 0)
        return status;
    document->LogInfo(3);
    return 0;
}
