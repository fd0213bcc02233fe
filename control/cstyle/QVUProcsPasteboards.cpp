// Pasteboards through the C-style interface: the shared pasteboard of the
// edit commands and the named selection models.

#include "foundation/files/AKFilePath.h"
#include "foundation/system/AKLog.h"
#include "foundation/system/AKStatus.h"
#include "tree/selection/AKTreeActionParam.h"
#include "tree/selection/AKTreePasteboard.h"
#include "tree/selection/AKTreeSel.h"
#include "tree/nodes/AKNode.h"
#include "tree/selection/AKTreeSelModel.h"
#include "tree/selection/AKTreeSelModelMgr.h"
#include "engine/documents/QVDocument.h"
#include "control/commands/QVCommands.h"
#include "control/handler/QVGandler.h"
#include "control/handler/QVGandlerParam.h"
#include "control/cstyle/internal/QVUProcCall.h"
#include "control/cstyle/QVUniversalProcs.h"

#include <vector>

namespace {

// Gives a C host access to the shared pasteboard and to selection models, which it names by
// integer ID. Each exported function holds a QVUProcCall for its whole body, checks its arguments
// in order and returns 0 or the first failing status. Emptying, naming, loading and saving go
// straight to the shared pasteboard, the model or AKTreeSelModelMgr. Copying and pasting instead
// run edit commands through QVGandler, which get the pasteboard as the "ModelID" option. Lists for
// the host are kept in static vectors, so they outlive the call.
int CheckPath(char const* path)
{
    return QVUProcCheckString(path, kQVUProcStringRequired | kQVUProcStringLimited, kQVUProcPathMax);
}

}  // namespace

extern "C" {

int _QX_globalPasteboardIsEmpty(int* empty)
{
    QVUProcCall const call;
    QVUProcPut(empty, AKTreePasteboard::sShared.IsEmpty() ? 1 : 0);
    return 0;
}

int _QX_globalPasteboardClear(void)
{
    QVUProcCall const call;
    AKTreePasteboard::sShared.Clear();
    return 0;
}

int _QX_newPasteboard(int* pasteboard)
{
    QVUProcCall const call;
    // This check must come before CreateModel: a refused pointer then leaves no model behind whose
    // ID the host never received, and the plain write through the pointer below relies on it.
    int const status = QVUProcCheckPointer(pasteboard);
    if (status != 0)
        return status;
    AKTreeSelModel const* const model = AKTreeSelModelMgr::sShared.CreateModel(AKString());
    *pasteboard = model != nullptr ? static_cast<int>(model->GetModelID()) : 0;
    // The status is 0 even when CreateModel gave null, so the host has to test the ID, which is 0
    // in that case.
    return 0;
}

int _QX_removePasteboard(int pasteboard)
{
    QVUProcCall const call;
    AKTreeSelModel* model = nullptr;
    int const status = QVUProcCheckModel(pasteboard, &model);
    if (status != 0)
        return status;
    AKTreeSelModelMgr::sShared.RemoveModel(model);
    return 0;
}

int _QX_removeAllPasteboards(void)
{
    QVUProcCall const call;
    AKTreeSelModelMgr::sShared.RemoveAllModels();
    return 0;
}

int _QX_getPasteboards(int** ids, int* count)
{
    QVUProcCall const call;
    // Static because the host reads the list after the call has returned. The next call clears and
    // refills it, so the host must copy whatever it wants to keep.
    static std::vector<int> sIDs;
    sIDs.clear();
    QVUProcPutIDs(AKTreeSelModelMgr::sShared.GetModelIDs(), &sIDs, ids, count);
    return 0;
}

int _QX_isEmptyPasteboard(int pasteboard, int* empty)
{
    QVUProcCall const call;
    AKTreeSelModel* model = nullptr;
    // An unknown ID is an ordinary question here, so the check's error is kept out of the log. No
    // return may be put between this and the unmute, or logging would stay muted.
    AKLogErrorMute();
    // The status is not returned but becomes part of the answer. It is tested before IsEmpty(), so
    // a model pointer left null is never followed.
    int const status = QVUProcCheckModel(pasteboard, &model);
    AKLogErrorUnmute();
    // An unknown pasteboard holds nothing.
    QVUProcPut(empty, status != 0 || model->IsEmpty() ? 1 : 0);
    return 0;
}

int _QX_clearPasteboard(int pasteboard)
{
    QVUProcCall const call;
    AKTreeSelModel* model = nullptr;
    int const status = QVUProcCheckModel(pasteboard, &model);
    if (status != 0)
        return status;
    // Only the contents go; the model is not taken out of the manager, unlike in
    // _QX_removePasteboard.
    model->Clear();
    return 0;
}

int _QX_setPasteboardName(int pasteboard, char const* name)
{
    QVUProcCall const call;
    AKTreeSelModel* model = nullptr;
    int status = QVUProcCheckModel(pasteboard, &model);
    if (status == 0)
        status = QVUProcCheckString(name, kQVUProcStringLimited, kQVUProcNameMax);
    if (status != 0)
        return status;
    AKTreeSelModelMgr::sShared.RenameModel(model, QVUProcText(name));
    return 0;
}

int _QX_getPasteboardName(int pasteboard, char const** name)
{
    QVUProcCall const call;
    // Put before the check, so that a failing call still leaves the host a readable, empty string.
    QVUProcPut(name, QVUProcEmptyText());
    AKTreeSelModel* model = nullptr;
    int const status = QVUProcCheckModel(pasteboard, &model);
    if (status != 0)
        return status;
    QVUProcPutText(name, model->GetModelName());
    return 0;
}

int _QX_writeObjectsToPasteboard(int pasteboard, int document, int const* objects, int count)
{
    QVUProcCall const call;
    AKTreeSelModel* model = nullptr;
    QVDocument* found = nullptr;
    ATObjectArray<AKObject> listed;
    // The order matters: the objects are looked up in the document found by the check before, so a
    // failed check skips the later ones.
    int status = QVUProcCheckModel(pasteboard, &model);
    if (status == 0)
        status = QVUProcCheckDocument(document, &found);
    if (status == 0)
        status = QVUProcCheckObjectList(found, objects, count, &listed);
    if (status != 0)
        return status;
    QVGandlerParam param(found);
    param.GetTreeActionParam().WithTreeObjects(listed);
    param.WithOptionAsUInt("ModelID", static_cast<unsigned long long>(pasteboard));
    return QVGandler::sShared.DoCommand(kQVCmdID_EditCopy, param, QVGandlerDoor::kGivenNoDialogs);
}

int _QX_createObjectsFromPasteboard(int pasteboard, int document, int targetDocument, int targetNode, int linkMode,
                                    int** results, int* resultCount)
{
    QVUProcCall const call;
    static std::vector<int> sResults;
    sResults.clear();
    // Puts a null pointer and a count of 0 first, so every early return below leaves an empty list
    // and not the one from the previous call.
    QVUProcPutList(sResults, results, resultCount);
    AKTreeSelModel* model = nullptr;
    QVDocument* found = nullptr;
    AKObject* target = nullptr;
    int status = QVUProcCheckModel(pasteboard, &model);
    if (status == 0)
        status = QVUProcCheckDocument2(document, targetDocument, true, &found);
    if (status == 0)
        status = QVUProcCheckObject(found, targetNode, true, &target);
    // Accepts 0 to 4: -1 and 5 both fail. This guards the cast to AKLinkMode below, and it applies
    // even when there is no target, so the host must always pass a mode in range.
    if (status == 0 && (linkMode < 0 || linkMode >= 5))
        status = AKLogError(kQVErrorUProcLinkModeUnknown, "Unknown link-mode [%d]", linkMode);
    if (status != 0)
        return status;
    QVGandlerParam param(found);
    param.WithOptionAsUInt("ModelID", static_cast<unsigned long long>(pasteboard));
    // Without a target the link mode is not used at all, and the command gets only the model ID.
    if (target != nullptr)
        param.GetTreeActionParam().WithTargetObject(target, static_cast<AKLinkMode>(linkMode));
    status = QVGandler::sShared.DoCommand(kQVCmdID_EditPasteModel, param, QVGandlerDoor::kGivenNoDialogs);
    if (status != 0)
        return status;
    // The command reports the pasted nodes through the same param it was given, so this is read
    // only after DoCommand gave 0.
    AKTreeSel const& result = param.GetTreeActionParam().GetResultTreeSel();
    for (unsigned int i = 0; i < result.CountNodes(); ++i)
        sResults.push_back(result.GetNode(i)->GetID());
    // Put again because push_back can move the vector's storage and changes its size: after three
    // pasted nodes the count goes from 0 to 3 and the null pointer becomes the list's address.
    QVUProcPutList(sResults, results, resultCount);
    return 0;
}

int _QX_loadPasteboards(char const* path)
{
    QVUProcCall const call;
    int const status = CheckPath(path);
    if (status != 0)
        return status;
    return AKTreeSelModelMgr::sShared.LoadFromXmlFile(AKFilePath(QVUProcText(path)));
}

int _QX_savePasteboards(char const* path)
{
    QVUProcCall const call;
    int const status = CheckPath(path);
    if (status != 0)
        return status;
    return AKTreeSelModelMgr::sShared.SaveToXmlFile(AKFilePath(QVUProcText(path)));
}

int _QX_logPasteboards(void)
{
    QVUProcCall const call;
    AKTreeSelModelMgr::sShared.LogInfo();
    return 0;
}

}  // extern "C"
