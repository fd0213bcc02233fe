// Smart association: what dropping one object on another means. A player
// dropped on a sequence is attached to it, on a multi-player grouped into
// it, on nothing detached from its sequence; anything else (or a copy) is
// moved or copied to the target, or to its folder when there is none. With
// "Cluster" only the dragged object's players travel. The undo step is the
// one of the command that does the work; placing a player at "TimeAt" is a
// value no other command records: it is recorded in the same step, so that
// the undo gives the player back its time and the redo the dropped one.
// (The attach itself records the time the player had when it moved.)
// Such a step tells the document once, when it closes, with what the whole
// step did: the links it changed rebuild the document's fast links, the
// audio pools and the slates, as for any other command.

#include "tree/objects/AKClass.h"
#include "foundation/system/AKLog.h"
#include "tree/nodes/AKNode.h"
#include "tree/objects/AKObject.h"
#include "foundation/system/AKStatus.h"
#include "tree/selection/AKTreeActionParam.h"
#include "tree/selection/AKTreeSel.h"
#include "engine/documents/QVDocument.h"
#include "control/handler/QVGandler.h"
#include "engine/objects/QVObjectCursor.h"
#include "engine/objects/QVObjectFolderSequence.h"
#include "engine/objects/QVObjectPlayable.h"
#include "engine/objects/QVObjectSequence.h"
#include "engine/handler/QVTreeHandler.h"
#include "control/commands/QVCommands.h"
#include "foundation/values/AKDictionary.h"
#include "tree/history/AKTreeHistory.h"

#include <vector>

namespace {

bool IsPlayer(AKObject const* object) { return object != nullptr && object->IsKindOfT<QVObjectZlayer>(); }

// Whether the object sits somewhere below a sequence (directly, or as a sub
// of a multi-player that does).
bool IsInsideSequence(AKObject const* object)
{
    AKNode* const node = object->GetNodeOwner();
    for (AKNode* parent = node != nullptr ? node->Parent() : nullptr; parent != nullptr; parent = parent->Parent()) {
        AKObject* const above = parent->GetObject();
        if (above != nullptr && above->IsKindOfT<QVObjectSequence>())
            return true;
    }
    return false;
}

// A fresh parameter for the document selecting the objects, with an
// optional target (last children).
QVGandlerParam FreshParam(QVDocument* document, ATObjectArray<AKObject> const& selected, AKObject* target)
{
    QVGandlerParam fresh(document);
    fresh.GetTreeActionParam().WithTreeObjects(selected);
    if (target != nullptr)
        fresh.GetTreeActionParam().WithTargetObject(target, kAKLinkModeLastChildren);
    return fresh;
}

// The first step recorded since the position, if any.
AKTreeHistoryAction const* StepSince(AKTreeHistory const& history, unsigned int position)
{
    return history.GetCurrentPosition() > position ? history.GetAction(position) : nullptr;
}

// The player's time, set after the nested command, recorded under that
// command's name.
int RecordPlacing(QVTreeHandler& handler, AKTreeHistory const& history, unsigned int firstStep,
                  ATObjectArray<AKObject> const& placed, std::vector<AKDictionary> const& before)
{
    AKTreeHistoryAction const* const first = StepSince(history, firstStep);
    handler.DoEasyStart(first != nullptr ? QVCommandInfo(first->GetCommandID(), first->GetName())
                                         : kQVCmd_SmartAssociateObjects,
                        nullptr);
    int const status = handler.DoEasyRecordKeptValues(placed, before, true);
    handler.DoEasyEnd();
    return status;
}

// Whether the player already plays the sequence: its child, or a sub of a
// multi-player that is (the attach's own rule). Dropping it there again
// attaches nothing.
bool IsAttachedTo(AKObject const* player, AKObject const* sequence)
{
    AKNode* const node = player->GetNodeOwner();
    AKNode* const parent = node != nullptr ? node->Parent() : nullptr;
    if (parent == nullptr)
        return false;
    if (parent->GetObject() == sequence)
        return true;
    AKNode* const grandparent = parent->Parent();
    return !player->IsKindOfT<QVObjectCursor>() && grandparent != nullptr && grandparent->GetObject() == sequence;
}

char const* ClassNameOf(AKObject const* object)
{
    AKClass const* const objectClass = object->GetClass();
    return objectClass != nullptr ? objectClass->GetUserName().c_str() : "";
}

}  // namespace

int QVGandler::LowSmartAssociatePlayer(QVGandlerParam& param, QVDocument* document, AKObject* dragged, AKObject* target)
{
    if (target == nullptr)
        return IsInsideSequence(dragged) ? DoCmd_CursorDetach(param) : 0;
    ATObjectArray<AKObject> pair;
    pair.Push(target);
    pair.Push(dragged);
    // The nested command's result is the association's.
    auto const run = [&param](QVGandlerParam& fresh, int status) {
        param.GetTreeActionParam().WithActionNameOf(fresh.GetTreeActionParam());
        param.GetTreeActionParam().CopyResults(fresh.GetTreeActionParam());
        return status;
    };
    if (target->IsKindOfT<QVObjectSequence>()) {
        // Dropped on its own sequence: nothing to attach, and no refusal
        // either (a drop on one of its tracks still places it).
        if (IsAttachedTo(dragged, target))
            return 0;
        QVGandlerParam attach = FreshParam(document, pair, nullptr);
        return run(attach, DoCmd_CursorAttach(attach));
    }
    if (target->IsKindOfT<QVObjectCursor>()) {
        QVGandlerParam group = FreshParam(document, pair, target);
        return run(group, DoCmd_CursorGroup(group));
    }
    AKLogWarning(kQVWarningHandlerCantAssociateObjects, "Can't associate object <%s> to object <%s>",
                 ClassNameOf(dragged), ClassNameOf(target));
    return 0;
}

int QVGandler::DoCmd_SmartAssociateObjects(QVGandlerParam& param)
{
    QVDocument* const document = GetTargetOrDefaultDocument(param);
    QVTreeHandler* const handler = TreeHandlerOf(document);
    AKTreeActionParam& action = param.GetTreeActionParam();
    AKTreeSel const& selection = action.GetTreeSel();
    AKNode* const draggedNode = selection.CountNodes() == 1 ? selection.GetNode(0) : nullptr;
    AKObject* const dragged = draggedNode != nullptr ? draggedNode->GetObject() : nullptr;
    if (handler == nullptr || dragged == nullptr)
        return -1;

    bool copy = false;
    bool cluster = false;
    AKTime timeAt = -1.0;
    param.GetOptionAsBool("CopyMode", &copy);
    param.GetOptionAsBool("Cluster", &cluster);
    param.GetOptionAsAKTime("TimeAt", &timeAt);
    AKNode* const targetNode = action.GetTargetNode();
    AKObject* const target = targetNode != nullptr ? targetNode->GetObject() : nullptr;

    // The nested command and the placing make one step, named after the
    // nested command.
    AKTreeHistory& history = handler->GetHistory();
    unsigned int const firstStep = history.GetCurrentPosition();
    bool const placing = timeAt >= 0.0;
    if (placing)
        history.ActionGroupBegin();
    std::vector<AKDictionary> before;
    ATObjectArray<AKObject> placedList;
    if (placing && !copy && IsPlayer(dragged)) {
        placedList.Push(dragged);
        AKTreeHandler::GrabKeptValues(placedList, &before);
    }

    int status = 0;
    if (!copy && IsPlayer(dragged)) {
        status = LowSmartAssociatePlayer(param, document, dragged, target);
    } else if (cluster && target != nullptr) {
        ATObjectArray<AKObject> children;
        dragged->GrabChildren(&children);
        ATObjectArray<AKObject> players;
        for (unsigned int i = 0; i < children.Count(); ++i) {
            if (IsPlayer(children[i]))
                players.Push(children[i]);
        }
        QVGandlerParam fresh = FreshParam(document, players, target);
        status = copy ? DoCmd_SmartCopyTo(fresh) : DoCmd_SmartMoveTo(fresh);
    } else {
        if (target == nullptr) {
            AKNode* const folder =
                IsPlayer(dragged) ? handler->GetFolderCursorNode() : handler->GetFolderSequenceNode();
            action.WithTargetNode(folder, kAKLinkModeLastChildren);
        }
        status = copy ? DoCmd_SmartCopyTo(param) : DoCmd_SmartMoveTo(param);
    }

    // Placed whatever the nested command answered: in copy mode the one
    // copy made, otherwise the dragged object itself.
    if (placing) {
        AKObject* placed = dragged;
        if (copy) {
            ATObjectArray<AKObject> const& made = action.GetResultTreeSel().GetObjects();
            placed = made.Count() == 1 ? made[0] : nullptr;
            placedList.Clear();
            if (IsPlayer(placed)) {
                placedList.Push(placed);
                AKTreeHandler::GrabKeptValues(placedList, &before);
            }
        }
        if (IsPlayer(placed) && placedList.Count() == 1) {
            auto* const player = static_cast<QVObjectPlayable*>(placed);
            player->LowSetUserTimeAndSpan(timeAt, player->GetUserSpan(), false);
            int const recorded = RecordPlacing(*handler, history, firstStep, placedList, before);
            if (status == 0)
                status = recorded;
        }
        int commandID = 0;
        AKString name;
        if (AKTreeHistoryAction const* const first = StepSince(history, firstStep)) {
            commandID = first->GetCommandID();
            name = first->GetName();
        }
        // The stamps of the whole step move only now, and only now does
        // the document hear of it (the nested command's notice was held):
        // with the step's name and kinds, and what it moved, made or placed.
        unsigned int flags = 0;
        history.ActionGroupEnd(commandID, name, &flags);
        if ((flags & 0xff) != 0) {
            ATObjectArray<AKObject> result = action.GetResultTreeSel().GetObjects();
            if (result.IsEmpty() && IsPlayer(placed))
                result.Push(placed);
            BuildResultParam(document, action, result, QVCommandInfo(commandID, name), flags, kAKNullDictionary);
            NotifyDocument(document, action);
        }
    }
    return status;
}
