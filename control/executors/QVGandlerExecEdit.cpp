// Edit commands: undo and redo, the pasteboard, duplicate and delete,
// rename, the record of a change made directly to objects, and a player
// made from a model. Except for the model, each runs one operation of the
// tree handler that records its own undo step; the model's group also holds
// the setup of the sequence the new player joins.

#include "foundation/system/AKLog.h"
#include "tree/nodes/AKNode.h"
#include "tree/objects/AKObject.h"
#include "foundation/system/AKStatus.h"
#include "tree/selection/AKTreeActionParam.h"
#include "tree/selection/AKTreeSel.h"
#include "control/commands/QVCommands.h"
#include "engine/documents/QVDocument.h"
#include "control/handler/QVGandler.h"
#include "control/executors/internal/QVGandlerExecGroup.h"
#include "control/executors/internal/QVGandlerExecShared.h"
#include "engine/objects/QVObjectSequence.h"
#include "engine/handler/QVTreeHandler.h"

// --- Undo and redo ---

int QVGandler::LowUndoOrRedo(QVGandlerParam& param, bool redo)
{
    char const* const word = redo ? "Redo" : "Undo";
    QVDocument* const document = GetTargetOrDefaultDocument(param);
    // Without a document there is no step to name, so the word is echoed alone, followed by the
    // error that CheckDocument gives for null.
    if (document == nullptr) {
        VerboseCommand("%s", word);
        int const status = CheckDocument(document);
        VerboseResult(status, false, nullptr);
        return status;
    }
    QVTreeHandler* const handler = TreeHandlerOf(document);
    // Without a tree handler there is no history to step through: a success, with nothing echoed.
    if (handler == nullptr)
        return 0;
    AKTreeActionParam& action = param.GetTreeActionParam();
    int commandID = 0;
    AKString name;
    // Asks for the step before taking it, and gets its command ID and name. Both go into the
    // action even when no step is possible.
    bool const possible = redo ? handler->CanRedo(&commandID, &name) : handler->CanUndo(&commandID, &name);
    action.SetActionName(commandID, name);
    // Nothing to undo or redo is not an error. The return comes before the echo and the
    // notification, so such a call leaves no trace in the log.
    if (!possible)
        return 0;
    // The echo names the step concerned: undoing a step called Rename gives "Undo (Rename)".
    VerboseCommand("%s (%s)", word, name.c_str());
    int const status = redo ? handler->DoRedo(action) : handler->DoUndo(action);
    NotifyIfDone(document, status, action);
    VerboseResult(status, false, nullptr);
    return status;
}

int QVGandler::DoCmd_EditUndo(QVGandlerParam& param) { return LowUndoOrRedo(param, false); }

int QVGandler::DoCmd_EditRedo(QVGandlerParam& param) { return LowUndoOrRedo(param, true); }

// --- Pasteboard, duplicate, delete ---

namespace {

// The shape of the edits that act on the selection through one operation
// of the tree handler: echo, action name, document, check, operation,
// notification, result line.
template <class Check, class Operation>
int RunSelectionEdit(QVGandlerParam& param, QVCommandInfo const& command, char const* word, bool echoSelection,
                     Check check, Operation operation)
{
    QVDocument* const document = QVGandler::GetTargetOrDefaultDocument(param);
    AKTreeActionParam& action = param.GetTreeActionParam();
    // Paste turns this off, as what it inserts comes from a store and not from the selection.
    if (echoSelection)
        QVGandler::VerboseCommandWithTreeSel(action.GetTreeSel(), "%s", word);
    else
        QVGandler::VerboseCommand("%s", word);
    // Set before the check and the operation, which both receive this action.
    action.SetActionName(command);
    int status = QVGandler::CheckDocument(document);
    // Looked up before the status is tested, so TreeHandlerOf gets null when there is no document.
    QVTreeHandler* const handler = QVGandler::TreeHandlerOf(document);
    // A document without a tree handler is reported like a missing document. After this line a
    // status of 0 means that the handler is not null, which the two dereferences below rely on.
    if (status == 0 && handler == nullptr)
        status = QVGandler::CheckDocument(nullptr);
    // The check gets the action as const in the commands below and runs before anything changes;
    // the operation is reached only when the check's treated status is 0.
    if (status == 0)
        status = QVGandler::TreatAndVerboseError(check(*handler, action));
    if (status == 0) {
        status = operation(*handler, action);
        // Follows the operation and gets its status, so a command that the check refused notifies
        // nobody.
        QVGandler::NotifyIfDone(document, status, action);
    }
    QVGandler::VerboseResult(status, false, nullptr);
    return status;
}

}  // namespace

int QVGandler::DoCmd_EditCut(QVGandlerParam& param)
{
    return RunSelectionEdit(
        param, kQVCmd_EditCut, "Cut", true,
        [](QVTreeHandler& handler, AKTreeActionParam const& action) { return handler.CheckCutToPasteboard(action); },
        [](QVTreeHandler& handler, AKTreeActionParam& action) { return handler.DoCutToPasteboard(action, nullptr); });
}

// The store is the caller's and is captured as a pointer. That is enough, because RunSelectionEdit
// calls both lambdas before it returns.
int QVGandler::DoCmd_EditCopy(QVGandlerParam& param, AKTreeSelCache* store)
{
    return RunSelectionEdit(
        param, kQVCmd_EditCopy, "Copy", true,
        [](QVTreeHandler& handler, AKTreeActionParam const& action) { return handler.CheckCopyToPasteboard(action); },
        [store](QVTreeHandler& handler, AKTreeActionParam& action) {
            return handler.DoCopyToPasteboard(action, store);
        });
}

int QVGandler::DoCmd_EditPaste(QVGandlerParam& param, AKTreeSelCache const* store)
{
    // Checked against the store the paste reads (the shared pasteboard when
    // none is given), so a paste from a player model is not refused because
    // the shared pasteboard is empty.
    return RunSelectionEdit(
        param, kQVCmd_EditPaste, "Paste", false,
        [store](QVTreeHandler& handler, AKTreeActionParam const& action) {
            // The store goes to the check and to the operation alike, so both look at the same
            // contents.
            return handler.CheckPasteFromPasteboard(action, store, nullptr, nullptr);
        },
        [store](QVTreeHandler& handler, AKTreeActionParam& action) {
            return handler.DoPasteFromPasteboard(action, store, AKString());
        });
}

int QVGandler::DoCmd_EditDuplicate(QVGandlerParam& param)
{
    return RunSelectionEdit(
        param, kQVCmd_EditDuplicate, "Duplicate", true,
        [](QVTreeHandler& handler, AKTreeActionParam const& action) { return handler.CheckDuplicate(action); },
        [](QVTreeHandler& handler, AKTreeActionParam& action) { return handler.DoDuplicate(action); });
}

int QVGandler::DoCmd_EditDelete(QVGandlerParam& param)
{
    return RunSelectionEdit(
        param, kQVCmd_EditDelete, "Delete", true,
        [](QVTreeHandler& handler, AKTreeActionParam const& action) { return handler.CheckDelete(action); },
        [](QVTreeHandler& handler, AKTreeActionParam& action) { return handler.DoDelete(action); });
}

// --- Player model ---

int QVGandler::DoCmd_EditPasteModel(QVGandlerParam& param)
{
    // Neither option is tested for here: the ID starts at 0 and the time at 0.0, and they go to
    // DoEasyNewCursorFromModel, whose status decides.
    unsigned int modelID = 0;
    AKTime timeAt = 0.0;
    param.GetOptionAsUInt("ModelID", &modelID);
    param.GetOptionAsAKTime("TimeAt", &timeAt);
    VerboseCommand("Paste Model WithModelID:%u", modelID);
    AKTreeActionParam& action = param.GetTreeActionParam();
    action.SetActionName(kQVCmd_EditPasteModel);
    // The undo step reads like a new player's.
    return QVGandlerExec_RunGroup(
        param, kQVCmd_CursorNew, 0, QVGandlerExec_CheckCanBeModified,
        [&](QVTreeHandler& handler, QVGandlerExecGroup& group) {
            // The target is optional; without one, a null destination is passed on.
            AKNode* const target = action.GetTargetNode();
            QVObjectPlayable* player = nullptr;
            int status = handler.DoEasyNewCursorFromModel(
                &player, modelID, timeAt, target != nullptr ? target->GetObject() : nullptr, kAKLinkModeLastChildren);
            // A player made inside a sequence gets its label there, in this step.
            AKNode const* const node = player != nullptr ? player->GetNodeOwner() : nullptr;
            // The parent is read back from the new player's own node and not assumed to be the
            // target. The node and its parent may each be null, so both are tested on the way.
            AKObject* const parent =
                node != nullptr && node->Parent() != nullptr ? node->Parent()->GetObject() : nullptr;
            // Runs inside the same group as the creation, so that one undo takes back the player
            // and the setup of its sequence together. The cast relies on the IsKindOfT test.
            if (status == 0 && parent != nullptr && parent->IsKindOfT<QVObjectSequence>())
                status = QVGandlerExec_SetupJoinedSequence(&handler, static_cast<QVObjectSequence*>(parent));
            // Called whatever the status, so the player may be null here.
            group.Made(player);
            return status;
        });
}

// --- Rename and revise ---

int QVGandler::DoCmd_EditRename(QVGandlerParam& param, bool)
{
    AKTreeActionParam& action = param.GetTreeActionParam();
    AKTreeSel const& selection = action.GetTreeSel();
    // A rename needs exactly one node. With none or with two selected the object is null, which is
    // reported below as kQVErrorGandlerUndefObject.
    AKObject* const object = selection.CountNodes() == 1 ? selection.GetObjects()[0] : nullptr;
    AKString name;
    bool const found = param.GetOptionAsAKString("Name", &name);
    VerboseCommandWithTreeSel(selection, "Rename:\"%s\"", name.c_str());
    action.SetActionName(kQVCmd_EditRename);
    QVDocument* const document = GetTargetOrDefaultDocument(param);
    QVTreeHandler* const handler = TreeHandlerOf(document);
    // Passing null when the handler is missing folds both cases into one error, and makes the
    // handler usable wherever the status is 0.
    int status = CheckDocument(handler != nullptr ? document : nullptr);
    if (status == 0 && object == nullptr)
        status = AKLogError(kQVErrorGandlerUndefObject, "Undefined object");
    if (status == 0 && !found)
        status = AKLogError(kQVErrorGandlerUndefOption, "Undefined parameter <%s>", "Name");
    // Must pass before akmSetName, which changes the object directly: a refusal after it would
    // leave a new name that no step records.
    if (status == 0)
        status = TreatAndVerboseError(handler->CheckRename(action));
    if (status != 0) {
        VerboseResult(status, false, nullptr);
        return status;
    }
    // False means that the name did not change. The command then ends as a success marked
    // Unchanged, with no undo step and no notification.
    if (!object->akmSetName(name, false)) {
        VerboseResult(0, false, "Unchanged");
        return 0;
    }
    // Successive renames of one selection make one undo step.
    action.WithOverrideHistory(true);
    // The object already has its new name, so no values are passed along; the action's selection
    // says what was revised.
    status = handler->DoReviseObjects(action, kAKNullDictionary, false);
    NotifyIfDone(document, status, action);
    VerboseResult(status, false, nullptr);
    return status;
}

// Records a change that the caller has already made to the selected objects. The caller must also
// have named the action: this command sets no name and shows the one it finds, as in "Modify
// (...)".
int QVGandler::DoCmd_EditRevise(QVGandlerParam& param)
{
    AKTreeActionParam& action = param.GetTreeActionParam();
    VerboseCommandWithTreeSel(action.GetTreeSel(), "Modify (%s)", action.GetActionName().c_str());
    QVDocument* const document = GetTargetOrDefaultDocument(param);
    QVTreeHandler* const handler = TreeHandlerOf(document);
    int status = CheckDocument(handler != nullptr ? document : nullptr);
    // A refusal here leaves the objects as the caller changed them; it only keeps the change from
    // being recorded and announced.
    if (status == 0)
        status = TreatAndVerboseError(handler->CheckReviseObjects(action));
    if (status == 0) {
        status = handler->DoReviseObjects(action, kAKNullDictionary, false);
        NotifyIfDone(document, status, action);
    }
    VerboseResult(status, false, nullptr);
    return status;
}
