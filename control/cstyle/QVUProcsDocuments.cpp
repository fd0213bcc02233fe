// Documents through the C-style interface: each edit runs as the command of
// the command handler, without dialogs.

#include "foundation/files/AKFilePath.h"
#include "foundation/system/AKLog.h"
#include "tree/nodes/AKNode.h"
#include "foundation/system/AKStatus.h"
#include "tree/selection/AKTreeActionParam.h"
#include "tree/selection/AKTreeSel.h"
#include "engine/documents/QVDocument.h"
#include "engine/documents/QVDocumentMgr.h"
#include "engine/documents/QVDocumentTreeHandler.h"
#include "control/handler/QVGandler.h"
#include "control/handler/QVGandlerParam.h"
#include "control/cstyle/internal/QVUProcCall.h"
#include "control/cstyle/QVUniversalProcs.h"

#include <vector>

namespace {

// Runs document commands for C callers by packing their arguments into a QVGandlerParam and
// passing it to the shared QVGandler. The usual path checks the document ID first, then the other
// arguments, returns the first nonzero status, and otherwise returns what the command gives.
// Functions that can fail and have an out parameter give it a neutral value before they check
// anything. ID lists are built in function-static vectors, which the next call of the same
// function clears and refills.
AKKeyC15 const kKeyName("name");
AKKeyC15 const kKeyPath("path");

// Edit words and their command IDs.
struct EditWord {
    AKKeyC15 word;
    int commandID;
};
// The search in _QX_commandOnDocument takes ID 0 as "no match", so no row may use 0.
EditWord const kEditWords[] = {
    {AKKeyC15("undo"), 8232},  {AKKeyC15("redo"), 8233},      {AKKeyC15("cut"), 8236},    {AKKeyC15("copy"), 8237},
    {AKKeyC15("paste"), 8238}, {AKKeyC15("duplicate"), 8240}, {AKKeyC15("delete"), 8241},
};
// Must stay equal to the "paste" row above, since the choice of a paste target compares against
// it.
constexpr int kPasteCommandID = 8238;

int ActiveDocumentID() { return static_cast<int>(QVDocumentMgr::sShared.GetActiveDocumentID()); }

// The QVUProcCall object lives only as long as the lookup. Callers run their command after it is
// destroyed, whereas _QX_newDocument keeps one alive through the whole command.
int CheckDocumentOnly(int document, QVDocument** found)
{
    QVUProcCall const call;
    return QVUProcCheckDocument(document, found);
}

}  // namespace

extern "C" {

int _QX_newDocument(char const* name, int* document)
{
    QVUProcCall const call;
    QVUProcPut(document, 0);
    QVGandlerParam param(nullptr);
    param.WithOptionAsAKString("DocName", QVUProcText(name));
    int const status = QVGandler::sShared.DoCmd_DocumentNew(param, false);
    // The ID is taken from the active document, so this relies on the command leaving the new
    // document active. After a failure the caller keeps the 0 put above.
    if (status == 0)
        QVUProcPut(document, ActiveDocumentID());
    return status;
}

int _QX_openDocument(char const* path, int* document)
{
    QVUProcCall const call;
    QVUProcPut(document, 0);
    int status = QVUProcCheckString(path, kQVUProcStringRequired | kQVUProcStringLimited, kQVUProcPathMax);
    if (status != 0)
        return status;
    QVGandlerParam param(nullptr);
    param.WithOptionAsAKFilePath("DocPath", AKFilePath(QVUProcText(path)));
    status = QVGandler::sShared.DoCmd_DocumentOpen(param, false);
    // As in _QX_newDocument, the opened document is reported through the active document's ID.
    if (status == 0)
        QVUProcPut(document, ActiveDocumentID());
    return status;
}

int _QX_getActiveDocument(int* document)
{
    QVUProcCall const call;
    QVUProcPut(document, ActiveDocumentID());
    return 0;
}

int _QX_getDocuments(int** ids, int* count)
{
    QVUProcCall const call;
    // Static, so the elements outlive the call. They stay valid only until the next call clears
    // them.
    static std::vector<int> sIDs;
    sIDs.clear();
    QVUProcPutIDs(QVDocumentMgr::sShared.GetDocumentIDs(), &sIDs, ids, count);
    return 0;
}

int _QX_existsDocument(int document, int* exists)
{
    QVUProcCall const call;
    QVDocument* found = nullptr;
    // An unknown document is a normal answer here, so its error must not be logged. There must be
    // no return between mute and unmute, or errors would stay muted.
    AKLogErrorMute();
    int const status = QVUProcCheckDocument(document, &found);
    AKLogErrorUnmute();
    QVUProcPut(exists, status == 0 ? 1 : 0);
    // The status is 0 for an unknown document too: the answer is in exists alone.
    return 0;
}

int _QX_activateDocument(int document)
{
    QVDocument* found = nullptr;
    int const status = CheckDocumentOnly(document, &found);
    if (status != 0)
        return status;
    QVGandlerParam param(found);
    return QVGandler::sShared.DoCmd_DocumentActivate(param);
}

int _QX_saveDocument(int document)
{
    QVDocument* found = nullptr;
    int const status = CheckDocumentOnly(document, &found);
    if (status != 0)
        return status;
    QVGandlerParam param(found);
    return QVGandler::sShared.DoCmd_DocumentSave(param, false);
}

int _QX_saveAsDocument(int document, char const* path, unsigned int overwrite)
{
    QVDocument* found = nullptr;
    int status = CheckDocumentOnly(document, &found);
    // The arguments are checked in order, so with a bad path and an overwrite of 2 the caller gets
    // the path error.
    if (status == 0)
        status = QVUProcCheckString(path, kQVUProcStringRequired | kQVUProcStringLimited, kQVUProcPathMax);
    if (status == 0)
        status = QVUProcCheckBoolean(overwrite);
    if (status != 0)
        return status;
    QVGandlerParam param(found);
    // This text in place of a path runs the command with its dialog. Neither DocPath nor Overwrite
    // is set then, though overwrite must still have passed its check.
    if (QVUProcText(path) == AKString("#DIALOG#"))
        return QVGandler::sShared.DoCmd_DocumentSaveAs(param, true);
    param.WithOptionAsAKFilePath("DocPath", AKFilePath(QVUProcText(path)));
    param.WithOptionAsBool("Overwrite", overwrite != 0);
    return QVGandler::sShared.DoCmd_DocumentSaveAs(param, false);
}

int _QX_closeDocument(int document)
{
    QVDocument* found = nullptr;
    int const status = CheckDocumentOnly(document, &found);
    if (status != 0)
        return status;
    QVGandlerParam param(found);
    // A pull on another thread holds the document: the close waits for it.
    return QVGandler::sShared.DoCmd_DocumentClose(param, false);
}

int _QX_quitApplication(void)
{
    QVUProcCall const call;
    QVGandlerParam param(nullptr);
    return QVGandler::sShared.DoCmd_ApplicationQuit(param, false);
}

// The query words write 0 or 1 to result. The words that change the history leave result at 0 and
// report through the status, where "close" gives 0.
int _QX_historyOnDocument(int document, char const* command, int* result)
{
    QVUProcPut(result, 0);
    QVDocument* found = nullptr;
    int status = CheckDocumentOnly(document, &found);
    AKKeyC15 word;
    // The key is only parsed once the document is known, so an unknown document hides an unknown
    // command word.
    if (status == 0)
        status = QVUProcCheckKey(command, &word, true);
    if (status != 0)
        return status;
    QVDocumentTreeHandler* const handler = found->GetTreeHandler();
    if (word == AKKeyC15("canUndo"))
        QVUProcPut(result, handler->CanUndo(nullptr, nullptr) ? 1 : 0);
    else if (word == AKKeyC15("canRedo"))
        QVUProcPut(result, handler->CanRedo(nullptr, nullptr) ? 1 : 0);
    else if (word == AKKeyC15("opened"))
        QVUProcPut(result, handler->IsHistoryOpened() ? 1 : 0);
    else if (word == AKKeyC15("enabled"))
        QVUProcPut(result, handler->IsHistoryEnabled() ? 1 : 0);
    else if (word == AKKeyC15("reopen"))
        return handler->ReopenHistory();
    else if (word == AKKeyC15("close"))
        handler->CloseHistory();
    else if (word == AKKeyC15("disabon"))
        return handler->SetHistoryTemporarilyDisabled();
    else if (word == AKKeyC15("disaboff"))
        return handler->SetHistoryTemporarilyDisabledOff();
    else
        return AKLogError(kQVErrorUProcCommandUnknown, "Unknown command \"%s\"", word.c_str());
    return 0;
}

int _QX_commandOnDocument(int document, char const* command, int const* objects, int count, int** results,
                          int* resultCount)
{
    static std::vector<int> sResults;
    sResults.clear();
    // Puts the empty list first, so that an early return doesn't leave the caller with the results
    // of a previous call.
    QVUProcPutList(sResults, results, resultCount);
    QVDocument* found = nullptr;
    ATObjectArray<AKObject> listed;
    int status = CheckDocumentOnly(document, &found);
    // Needs the document found above. The list has the pair format of QVUProcCheckObjectList, and
    // one bad entry stops the command before it starts.
    if (status == 0)
        status = QVUProcCheckObjectList(found, objects, count, &listed);
    AKKeyC15 word;
    if (status == 0)
        status = QVUProcCheckKey(command, &word, true);
    if (status != 0)
        return status;
    int commandID = 0;
    for (EditWord const& each : kEditWords) {
        if (each.word == word)
            commandID = each.commandID;
    }
    // No row matched, so nothing has been run yet.
    if (commandID == 0)
        return AKLogError(kQVErrorUProcCommandUnknown, "Unknown command \"%s\"", word.c_str());

    QVGandlerParam param(found);
    param.GetTreeActionParam().WithTreeObjects(listed);
    // A paste on one object pastes into it, as its last children.
    if (commandID == kPasteCommandID && listed.Count() == 1)
        param.GetTreeActionParam().WithTargetObject(listed[0], kAKLinkModeLastChildren);
    status = QVGandler::sShared.DoCommand(commandID, param, QVGandlerDoor::kSelectionNoDialogs);
    if (status != 0)
        return status;
    // The command leaves its result selection in the same param it was given, so param must
    // outlive this loop.
    AKTreeSel const& result = param.GetTreeActionParam().GetResultTreeSel();
    // Results are plain node IDs without document IDs, so they have to be paired with the document
    // ID again before they can serve as an objects list.
    for (unsigned int i = 0; i < result.CountNodes(); ++i)
        sResults.push_back(result.GetNode(i)->GetID());
    // The list is put a second time because push_back has changed the count and may have moved the
    // storage.
    QVUProcPutList(sResults, results, resultCount);
    return 0;
}

int _QX_getDocumentParamString(int document, char const* key, char const** value)
{
    // Any failure below leaves the caller with the empty text.
    QVUProcPut(value, QVUProcEmptyText());
    QVDocument* found = nullptr;
    int status = CheckDocumentOnly(document, &found);
    AKKeyC15 word;
    if (status == 0)
        status = QVUProcCheckKey(key, &word, true);
    if (status != 0)
        return status;
    if (word == kKeyName)
        QVUProcPutText(value, found->GetDocumentName());
    else if (word == kKeyPath)
        QVUProcPutText(value, found->GetDocumentFilePath().String());
    else
        return AKLogError(kQVErrorUProcParamKeyUnknown, "Unknown parameter \"%s\" for object of type <%s>",
                          word.c_str(), "document");
    return 0;
}

int _QX_setDocumentNextObjectID(int document, int nextID)
{
    QVDocument* found = nullptr;
    int const status = CheckDocumentOnly(document, &found);
    if (status != 0)
        return status;
    QVGandlerParam param(found);
    // The number goes on as given, so a refusal can only come from the status of the command.
    param.WithOptionAsSInt("NextID", nextID);
    return QVGandler::sShared.DoCmd_DocumentSetNextObjectID(param);
}

int _QX_logInfoDocument(int document)
{
    QVDocument* found = nullptr;
    int const status = CheckDocumentOnly(document, &found);
    if (status != 0)
        return status;
    QVGandlerParam param(found);
    return QVGandler::sShared.DoCmd_DocumentLogInfo(param);
}

}  // extern "C"
