// Player and plug-in commands: new players, a sub added to a multi-player,
// players grouped into one multi-player, players attached to a sequence or
// detached from it, and a playable's plug-in set or removed. Each edit is
// one undo step.

#include "tree/objects/AKClass.h"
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
#include "engine/objects/QVObjectCursor.h"
#include "engine/objects/QVObjectNew.h"
#include "engine/objects/QVObjectFolderSequence.h"
#include "engine/objects/QVObjectSequence.h"
#include "audio/plugins/QVPluginDescUID.h"
#include "engine/handler/QVTreeHandler.h"
#include "foundation/values/AKDictionary.h"

#include <vector>

namespace {

// Null both when there is no target node and when the node has no object, so callers need a single
// test.
AKObject* TargetObject(AKTreeActionParam const& action)
{
    AKNode* const node = action.GetTargetNode();
    return node != nullptr ? node->GetObject() : nullptr;
}

// The one selected object when it is a playable, else null.
QVObjectPlayable* SelectedPlayable(AKTreeSel const& selection)
{
    // An empty selection gives null just like one of several nodes, so no entry is read from an
    // empty array.
    if (selection.CountNodes() != 1)
        return nullptr;
    AKObject* const object = selection.GetObjects()[0];
    return object != nullptr && object->IsKindOfT<QVObjectPlayable>() ? static_cast<QVObjectPlayable*>(object)
                                                                      : nullptr;
}

}  // namespace

int QVGandler::DoCmd_CursorNew(QVGandlerParam& param)
{
    unsigned int subCount = 0;
    AKString name;
    // SubCount is optional and stays at 0 when not given; a missing name is shown through
    // QVGandlerExec_NameOrDefault.
    param.GetOptionAsUInt("SubCount", &subCount);
    param.GetOptionAsAKString("Name", &name);
    VerboseCommand("Cursor New WithSubCount:%u WithName:\"%s\"", subCount, QVGandlerExec_NameOrDefault(name));
    return QVGandlerExec_RunGroup(param, kQVCmd_CursorNew, 0, QVGandlerExec_CheckCanBeModified,
                                  [&](QVTreeHandler& handler, QVGandlerExecGroup& group) {
                                      // No destination is passed here, whereas
                                      // DoCmd_CursorAddNewAtomic passes its target through the
                                      // same function.
                                      return QVGandlerExec_NewPlayer(handler, group, name, subCount, 0.0, nullptr);
                                  });
}

int QVGandler::DoCmd_CursorAddNewAtomic(QVGandlerParam& param)
{
    AKTreeActionParam& action = param.GetTreeActionParam();
    AKObject* const target = TargetObject(action);
    // A target of another kind counts as none: the cursor is null, the echo shows #0, and the
    // check below receives the null.
    QVObjectCursor* const cursor =
        target != nullptr && target->IsKindOfT<QVObjectCursor>() ? static_cast<QVObjectCursor*>(target) : nullptr;
    // A non-null cursor implies a target node, since it was reached through that node, so GetID is
    // not called on null.
    VerboseCommand("Cursor AddNewAtomic To:#%d", cursor != nullptr ? action.GetTargetNode()->GetID() : 0);
    return QVGandlerExec_RunGroup(
        param, kQVCmd_CursorAddNewAtomic, 0,
        [&](QVTreeHandler& handler) {
            return QVGandlerExec_CheckObjectThen(cursor, [&] { return handler.CheckCursorAddNewAtomic(action); });
        },
        [cursor](QVTreeHandler& handler, QVGandlerExecGroup& group) {
            return QVGandlerExec_NewPlayer(handler, group, AKString(), 0, 0.0, cursor);
        });
}

int QVGandler::DoCmd_CursorGroup(QVGandlerParam& param)
{
    AKTreeActionParam& action = param.GetTreeActionParam();
    AKTreeSel const& selection = action.GetTreeSel();
    VerboseCommandWithTreeSel(selection, "Cursor Group");
    return QVGandlerExec_RunGroup(
        param, kQVCmd_CursorGroup, 0,
        [&](QVTreeHandler& handler) { return TreatAndVerboseError(handler.CheckCursorGroup(action)); },
        [&](QVTreeHandler& handler, QVGandlerExecGroup& group) {
            // A local array taken before anything moves, so that the loops below run over the
            // selection as it was when the command started.
            ATObjectArray<AKObject> const selected = selection.GetObjects();

            // The destination: the target multi-player when selected, else the
            // first selected multi-player, else a new one.
            int status = 0;
            AKObject* destination = nullptr;
            AKObject* const target = TargetObject(action);
            // A target outside the selection is passed over. With target A not selected and the
            // multi-player D among the selected objects, the destination is D.
            if (target != nullptr && target->IsKindOfT<QVObjectCursor>() && selected.Find(target, nullptr))
                destination = target;
            // The loop ends at the first match, because its condition tests the destination; it
            // does not run at all when the target was taken.
            for (unsigned int i = 0; destination == nullptr && i < selected.Count(); ++i) {
                if (selected[i] != nullptr && selected[i]->IsKindOfT<QVObjectCursor>())
                    destination = selected[i];
            }
            if (destination == nullptr) {
                auto* const cursor = QVNewUnnamedObject<QVObjectCursor>();
                // Decides where a new multi-player goes: into the sequence when that is the common
                // parent of the selection, otherwise, or with no common parent, into the cursor
                // folder.
                AKNode* const commonParent = selection.GetCommonParent();
                AKObject* parent = commonParent != nullptr ? commonParent->GetObject() : nullptr;
                if (parent != nullptr && parent->IsKindOfT<QVObjectSequence>()) {
                    auto* const sequence = static_cast<QVObjectSequence*>(parent);
                    if (cursor != nullptr) {
                        // Takes the time and span of the sequence before it is added to it below.
                        cursor->LowSetUserTimeAndSpan(sequence->GetUserTime(), sequence->GetUserSpan(), false);
                        cursor->SetUserSpeed(0.0);
                    }
                } else {
                    parent = handler.GetFolderCursor();
                }
                // Passed by address, so the call can hand back a different pointer; the
                // destination is therefore read from this variable and not from `cursor`.
                AKObject* object = cursor;
                // When no object could be created, nothing is added and the status is the creation
                // error, which also keeps the loop and the deletion below from running.
                status = cursor != nullptr ? handler.DoEasyAddNewObject(&object, parent, kAKLinkModeLastChildren)
                                           : AKClass::GetErrorNew();
                destination = object;
            }

            // Collects the multi-players that gave up their subs, to be deleted in one call after
            // the loop, which still reads the selected objects.
            ATObjectArray<AKObject> emptied;
            // With multi-player A (a1, a2), single player b and multi-player C (c1) selected and
            // no target, A is the destination. A is skipped, b moves to its end, then c1, and C is
            // noted for deletion: A ends up with a1, a2, b, c1.
            for (unsigned int i = 0; status == 0 && i < selected.Count(); ++i) {
                AKObject* object = selected[i];
                // Without the test on the destination, its subs would be moved into itself and it
                // would then be deleted as emptied.
                if (object == nullptr || object == destination)
                    continue;
                if (object->IsKindOfT<QVObjectCursor>()) {
                    ATObjectArray<AKObject> subs;
                    // The children go into an array of their own first, because the move changes
                    // the list of children they are read from.
                    object->GrabChildren(&subs);
                    status = handler.DoEasyMoveObjects(nullptr, &subs, destination, kAKLinkModeLastChildren);
                    // Noted only after its subs have moved; a failed move ends the loop and,
                    // through the status, the deletion as well.
                    if (status == 0)
                        emptied.Push(object);
                } else if (object->IsKindOfT<QVObjectZlayer>()) {
                    // A single player moves itself. Objects of other kinds are left where they
                    // are.
                    status = handler.DoEasyMoveObject(nullptr, &object, destination, kAKLinkModeLastChildren);
                }
            }
            if (status == 0 && !emptied.IsEmpty())
                status = handler.DoEasyDeleteObjects(&emptied);
            // Called on failure too, when the destination may be null.
            group.Made(destination);
            return status;
        });
}

int QVGandler::LowCursorAttachOrDetach(QVGandlerParam& param, bool attach)
{
    AKTreeActionParam& action = param.GetTreeActionParam();
    VerboseCommandWithTreeSel(action.GetTreeSel(), attach ? "Attach" : "Detach");
    // The check fills both variables and the operation reads them, so the check has to run first.
    // A detach does not fill the sequence, which stays null.
    QVObjectPlayableArray players;
    QVObjectSequence* sequence = nullptr;
    return QVGandlerExec_RunGroup(
        param, attach ? kQVCmd_CursorAttach : kQVCmd_CursorDetach, 0,
        [&](QVTreeHandler& handler) {
            return TreatAndVerboseError(attach ? handler.CheckCursorAttach(action, &players, &sequence)
                                               : handler.CheckCursorDetach(action, &players));
        },
        [&](QVTreeHandler& handler, QVGandlerExecGroup& group) {
            // A detached player goes to the cursor folder, whichever sequence it leaves.
            AKObject* const destination = attach ? static_cast<AKObject*>(sequence) : handler.GetFolderCursor();
            ATObjectArray<AKObject> moving;
            for (unsigned int i = 0; i < players.Count(); ++i)
                moving.Push(players[i]);
            // Taken before the move, which receives the address of `moving`.
            group.made = moving;
            bool moved = false;
            // A player plays on in the sequence it joins: its time, limited
            // to that sequence, is recorded even unchanged, so that the undo
            // and redo give back the time it had when it moved rather than
            // the one it ran to since (AKObject::akmIsKeptValueRunning).
            ATObjectArray<AKObject> const joining = attach ? moving : ATObjectArray<AKObject>();
            std::vector<AKDictionary> before;
            AKTreeHandler::GrabKeptValues(joining, &before);
            // Has to come before the move, like the values gathered above; a failure here leaves
            // the players where they are.
            int status = QVGandlerExec_RecordBeforeMoving(&handler, attach ? sequence : nullptr, moving);
            if (status == 0)
                status = handler.DoEasyMoveObjects(&moved, &moving, destination, kAKLinkModeLastChildren);
            // Order matters: the players must be in the sequence before their time is limited to
            // it, and the limited time must be set before it is recorded.
            if (status == 0 && attach && moved) {
                // The cast holds because the array was filled from `players`, an array of
                // playables.
                for (AKObject* player : joining)
                    sequence->LimitTimeCarriedIn(*static_cast<QVObjectPlayable*>(player));
                status = handler.DoEasyRecordKeptValues(joining, before, true);
            }
            // Players already in the sequence change nothing that needs a step.
            if (status == 0 && attach && moved)
                status = QVGandlerExec_SetupJoinedSequence(&handler, sequence);
            else if (status == 0 && attach)
                sequence->AutoSetupPlayableFollow();
            // Nothing changed: no result, nobody told.
            group.unchanged = !moved;
            return status;
        });
}

int QVGandler::DoCmd_CursorAttach(QVGandlerParam& param) { return LowCursorAttachOrDetach(param, true); }

int QVGandler::DoCmd_CursorDetach(QVGandlerParam& param) { return LowCursorAttachOrDetach(param, false); }

int QVGandler::LowPlayablePlug(QVGandlerParam& param, bool plug)
{
    AKTreeActionParam& action = param.GetTreeActionParam();
    // Null for anything but one selected playable. The error waits until the command has been
    // echoed and the document checked.
    QVObjectPlayable* const playable = SelectedPlayable(action.GetTreeSel());
    QVPluginDescUID uid = kQVNullPluginDescUID;
    // A detach does not read the option at all; `found` is then false and the uid stays null.
    bool const found = plug && param.GetOptionAsUInt("PluginDescUID", &uid);
    if (plug) {
        char text[kQVPluginDescUIDTextSize];
        VerboseCommandWithTreeSel(action.GetTreeSel(), "Plug:\"%s\"", strSetasQVPluginDescUID(text, uid));
    } else {
        VerboseCommandWithTreeSel(action.GetTreeSel(), "PlugNone");
    }
    QVDocument* const document = GetTargetOrDefaultDocument(param);
    QVTreeHandler* const handler = TreeHandlerOf(document);
    int status = CheckDocument(handler != nullptr ? document : nullptr);
    if (status == 0 && playable == nullptr)
        status = AKLogError(kQVErrorGandlerUndefObject, "Undefined object");
    if (status == 0 && plug && !found)
        status = AKLogError(kQVErrorGandlerUndefOption, "Undefined parameter <%s>", "PluginDescUID");
    if (status == 0)
        status =
            TreatAndVerboseError(plug ? handler->CheckPlayablePlug(action) : handler->CheckPlayablePlugNone(action));
    // Attaching no plug-in is a detach, and its step says so.
    bool const detach = !plug || uid == kQVNullPluginDescUID;
    QVCommandInfo const& command = detach ? kQVCmd_PlayablePlugNone : kQVCmd_PlayablePlug;
    // The plug-in's state since its attach is a value no command records: a
    // detach records the playable as it is first, so that its undo brings
    // the plug-in back with the settings it had when it went.
    QVPluginDescUID const next = detach ? kQVNullPluginDescUID : uid;
    // True for a replacement as well as for a detach: going from plug-in X to Y records X's state
    // first, while plugging X over X does not. The status is tested first because it guarantees
    // that the playable is not null.
    bool const withState = status == 0 && playable->GetPluginInstance() != nullptr && playable->GetPluginUID() != next;
    if (withState) {
        // When the state is recorded the group starts here, before the plug-in changes, and the
        // second revision below joins it: two records, one undo step.
        handler->DoEasyStart(command, nullptr);
        // A local copy, because the call takes the pointer by address while `playable` is still
        // needed below.
        AKObject* object = playable;
        status = handler->DoEasyReviseObject(&object, kAKNullDictionary, false);
    }
    // Changed first, recorded after, only when it changed.
    if (status == 0 && playable->AttachPlugin(next)) {
        // Starts the group unless recording the state has already done so; otherwise there would
        // be two starts for the single end below.
        if (!withState)
            handler->DoEasyStart(command, nullptr);
        AKObject* object = playable;
        status = handler->DoEasyReviseObject(&object, kAKNullDictionary, false);
        ATObjectArray<AKObject> made;
        made.Push(playable);
        // Ends the group whatever the second revision returned; the status is passed in and comes
        // back as the command's result.
        status = EndGroupAndNotify(document, handler, action, command, made, status);
    } else if (withState) {
        status = EndGroupAndNotify(document, handler, action, command, ATObjectArray<AKObject>(), status);
    }
    VerboseResult(status, false, nullptr);
    return status;
}

int QVGandler::DoCmd_PlayablePlug(QVGandlerParam& param) { return LowPlayablePlug(param, true); }

int QVGandler::DoCmd_PlayablePlugNone(QVGandlerParam& param) { return LowPlayablePlug(param, false); }
