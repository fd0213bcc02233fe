// QVTreeHandler: the checks of player and sequence edits, and the selection
// rules of attaching and detaching players.

#include "engine/handler/QVTreeHandler.h"

#include "tree/nodes/AKNode.h"
#include "foundation/system/AKStatus.h"
#include "tree/selection/AKTreeSel.h"
#include "engine/objects/QVObjectAtomic.h"
#include "engine/objects/QVObjectCursor.h"
#include "engine/objects/QVObjectSequence.h"
#include "engine/tracks/QVObjectTrack.h"

namespace {

// Null in, null out, so the parent look-ups below need no test of their own: a missing parent
// simply gives a null object.
AKObject* ObjectOf(AKNode const* node) { return node != nullptr ? node->GetObject() : nullptr; }

// False for null, so a node without object fails every class test below instead of being
// dereferenced.
template <class T>
bool IsKind(AKObject const* object)
{
    return object != nullptr && object->IsKindOfT<T>();
}

// The objects of the parent and the grandparent of a node.
AKObject* ParentObjectOf(AKNode const* node) { return node != nullptr ? ObjectOf(node->Parent()) : nullptr; }

AKObject* GrandParentObjectOf(AKNode const* node) { return node != nullptr ? ObjectOf(node->GrandParent()) : nullptr; }

}  // namespace

// The add checks below differ only in the class they ask of the record's target: a cursor for a
// new atomic, a sequence for a new cursor or track.
int QVTreeHandler::CheckTargetOfClass(AKTreeActionParam const& param, AKClass const* objectClass) const
{
    return CheckHasTargetNode(param, objectClass, false);
}

int QVTreeHandler::CheckCursorAddNewAtomic(AKTreeActionParam const& param) const
{
    return CheckTargetOfClass(param, QVObjectCursor::_Class());
}

int QVTreeHandler::CheckSequenceAddNewCursor(AKTreeActionParam const& param) const
{
    return CheckTargetOfClass(param, QVObjectSequence::_Class());
}

int QVTreeHandler::CheckSequenceAddNewTrack(AKTreeActionParam const& param) const
{
    return CheckTargetOfClass(param, QVObjectSequence::_Class());
}

int QVTreeHandler::CheckCursorGroup(AKTreeActionParam const& param) const
{
    int const status = CheckHasSomeTreeSel(param, true);
    if (status != 0)
        return status;
    AKTreeSel const& selection = param.GetTreeSel();
    // Two or more nodes, whereas CheckSequenceGroup takes exactly two. A count that is too low
    // gets the same status as a wrong class.
    if (selection.CountNodes() < 2)
        return kAKErrorTreeHandlerBadTreeSelType;
    for (AKNode const* node : selection.GetNodes()) {
        if (!IsKind<QVObjectZlayer>(ObjectOf(node)))
            return kAKErrorTreeHandlerBadTreeSelType;
    }
    return 0;
}

int QVTreeHandler::CheckSequenceGroup(AKTreeActionParam const& param) const
{
    int const status = CheckHasSomeTreeSel(param, true);
    if (status != 0)
        return status;
    AKTreeSel const& selection = param.GetTreeSel();
    if (selection.CountNodes() != 2)
        return kAKErrorTreeHandlerBadTreeSelType;
    for (AKNode const* node : selection.GetNodes()) {
        if (!IsKind<QVObjectSequence>(ObjectOf(node)))
            return kAKErrorTreeHandlerBadTreeSelType;
    }
    return 0;
}

int QVTreeHandler::CheckCursorAttach(AKTreeActionParam const& param, QVObjectPlayableArray* players,
                                     QVObjectSequence** sequence) const
{
    // Cleared ahead of the base check, so that on every non-zero status the caller finds an empty
    // list and a null sequence, not what an earlier call left there.
    if (players != nullptr)
        players->Clear();
    if (sequence != nullptr)
        *sequence = nullptr;
    int const status = CheckHasSomeTreeSel(param, true);
    if (status != 0)
        return status;
    return IsTreeSelValidToAttachPlayables(param.GetTreeSel(), players, sequence) ? 0
                                                                                  : kAKErrorTreeHandlerBadTreeSelType;
}

int QVTreeHandler::CheckCursorDetach(AKTreeActionParam const& param, QVObjectPlayableArray* players) const
{
    if (players != nullptr)
        players->Clear();
    int const status = CheckHasSomeTreeSel(param, true);
    if (status != 0)
        return status;
    return IsTreeSelValidToDetachPlayables(param.GetTreeSel(), players) ? 0 : kAKErrorTreeHandlerBadTreeSelType;
}

int QVTreeHandler::CheckPlayablePlug(AKTreeActionParam const& param) const
{
    int const status = CheckHasSomeTreeSel(param, true);
    if (status != 0)
        return status;
    AKTreeSel const& selection = param.GetTreeSel();
    // The count comes first, as it guards the index 0. CheckPlayablePlugNone relies on both tests
    // for its own index and cast.
    if (selection.GetObjects().Count() != 1 || !IsKind<QVObjectPlayable>(selection.GetObjects()[0]))
        return kAKErrorTreeHandlerBadTreeSelType;
    return 0;
}

int QVTreeHandler::CheckPlayablePlugNone(AKTreeActionParam const& param) const
{
    int const status = CheckPlayablePlug(param);
    if (status != 0)
        return status;
    auto const* const playable = static_cast<QVObjectPlayable const*>(param.GetTreeSel().GetObjects()[0]);
    return playable->GetPluginUID() != kQVNullPluginDescUID ? 0 : 1;
}

int QVTreeHandler::CheckSequenceBounce(AKTreeActionParam const& param) const
{
    int const status = CheckHasSomeTreeSel(param, false);
    if (status != 0)
        return status;
    AKTreeSel const& selection = param.GetTreeSel();
    QVObjectTrackArray tracks;
    // With false the tracks are read from the child nodes, not from the cached list. A sequence
    // without tracks still resolves, so the empty list has to be refused separately.
    if (QVTreeSel_ResolveSequenceAndTracks(selection, &tracks, false) == nullptr || tracks.IsEmpty())
        return kAKErrorTreeHandlerBadTreeSelType;
    // Negating the comparison also refuses a length that is not a number. A range from 2.0 to 2.0
    // gives 0.0 and fails; 2.0 to 3.5 gives 1.5 and passes.
    if (!selection.HasTimeSel() || !(selection.GetTimeRange().end - selection.GetTimeRange().beg > 0.0))
        return kAKErrorTreeHandlerEmptyTreeSel;
    return 0;
}

// --- Selection rules ---

bool QVTreeHandler::IsTreeSelValidToAttachPlayables(AKTreeSel const& selection, QVObjectPlayableArray* players,
                                                    QVObjectSequence** sequence)
{
    // Players are gathered here and handed over only once the whole selection is accepted; a
    // refusal halfway through leaves the caller's list empty.
    QVObjectPlayableArray found;
    if (players != nullptr)
        players->Clear();
    if (sequence != nullptr)
        *sequence = nullptr;
    if (selection.CountNodes() < 2)
        return false;

    // The sequence needs a pass of its own: a player may stand before it in the selection and
    // cannot be judged until the target is known. A second sequence would make the target
    // ambiguous, so it refuses the selection.
    QVObjectSequence* target = nullptr;
    for (AKNode const* node : selection.GetNodes()) {
        AKObject* const object = ObjectOf(node);
        if (IsKind<QVObjectSequence>(object)) {
            if (target != nullptr)
                return false;
            target = static_cast<QVObjectSequence*>(object);
        }
    }
    if (target == nullptr)
        return false;

    for (AKNode const* node : selection.GetNodes()) {
        AKObject* const object = ObjectOf(node);
        if (object == target)
            continue;
        // A cursor is attached only as direct child of the target. An atomic may also be a sub of
        // a cursor in the target, one level deeper, so its grandparent counts too. A player under
        // another sequence is not attached and gets collected.
        bool attached;
        if (IsKind<QVObjectCursor>(object))
            attached = ParentObjectOf(node) == target;
        else if (IsKind<QVObjectAtomic>(object))
            attached = ParentObjectOf(node) == target || GrandParentObjectOf(node) == target;
        else
            return false;
        // Players already under the target are passed over, not refused. With sequence S, player A
        // in S and player B elsewhere, found holds B alone and the result is true; with S and A
        // only, found stays empty and the result is false.
        if (!attached)
            found.Push(static_cast<QVObjectPlayable*>(object));
    }
    if (found.IsEmpty())
        return false;
    if (players != nullptr)
        *players = found;
    if (sequence != nullptr)
        *sequence = target;
    return true;
}

bool QVTreeHandler::IsTreeSelValidToDetachPlayables(AKTreeSel const& selection, QVObjectPlayableArray* players)
{
    QVObjectPlayableArray found;
    if (players != nullptr)
        players->Clear();
    if (selection.IsEmpty())
        return false;
    for (AKNode const* node : selection.GetNodes()) {
        AKObject* const object = ObjectOf(node);
        // Any sequence will do here, not one given target, so players of several sequences can be
        // detached together. A free player, or a sub of one, has no sequence at these levels: it
        // is left out but does not refuse the selection, as an object of another class does.
        bool detachable;
        if (IsKind<QVObjectCursor>(object))
            detachable = IsKind<QVObjectSequence>(ParentObjectOf(node));
        else if (IsKind<QVObjectAtomic>(object))
            detachable =
                IsKind<QVObjectSequence>(ParentObjectOf(node)) || IsKind<QVObjectSequence>(GrandParentObjectOf(node));
        else
            return false;
        if (detachable)
            found.Push(static_cast<QVObjectPlayable*>(object));
    }
    if (found.IsEmpty())
        return false;
    if (players != nullptr)
        *players = found;
    return true;
}

// --- Selection resolvers ---

QVObjectSequence* QVObject_ResolveSequenceAndTracks(AKObject* object, QVObjectTrackArray* tracks, bool useCachedList)
{
    if (tracks != nullptr)
        tracks->Clear();
    if (IsKind<QVObjectSequence>(object)) {
        auto* const sequence = static_cast<QVObjectSequence*>(object);
        if (tracks != nullptr) {
            // The cached list is taken as it stands, while the walk reads the present children.
            // Without an owner node the walk is skipped: the sequence is still returned, with an
            // empty list, so a non-null result does not promise tracks.
            if (useCachedList) {
                *tracks = sequence->GetFLSubTracks();
            } else if (AKNode const* const node = sequence->GetNodeOwner()) {
                // Direct children only, filtered by class because a sequence also holds players
                // among them.
                for (AKNode* sub = node->GetSub(); sub != nullptr; sub = sub->GetNext()) {
                    if (IsKind<QVObjectTrack>(sub->GetObject()))
                        tracks->Push(static_cast<QVObjectTrack*>(sub->GetObject()));
                }
            }
        }
        return sequence;
    }
    if (IsKind<QVObjectTrack>(object)) {
        // A track out of the tree has no owner node, so its parent comes back null and the
        // function ends with null and an empty list.
        AKObject* const parent = ParentObjectOf(object->GetNodeOwner());
        if (IsKind<QVObjectSequence>(parent)) {
            if (tracks != nullptr)
                tracks->Push(static_cast<QVObjectTrack*>(object));
            return static_cast<QVObjectSequence*>(parent);
        }
    }
    return nullptr;
}

QVObjectSequence* QVTreeSel_ResolveSequenceAndTracks(AKTreeSel const& selection, QVObjectTrackArray* tracks,
                                                     bool useCachedList)
{
    if (tracks != nullptr)
        tracks->Clear();
    ATObjectArray<AKObject> const& objects = selection.GetObjects();
    // A single object may be a sequence or a track. From two on, all must be tracks, so two
    // sequences, or a sequence selected with one of its own tracks, give null.
    if (objects.Count() == 1)
        return QVObject_ResolveSequenceAndTracks(objects[0], tracks, useCachedList);
    if (objects.Count() < 2)
        return nullptr;
    AKObject* const parent = ObjectOf(selection.GetCommonParent());
    // The class test over all objects is what makes the unchecked casts below valid. The list is
    // filled only after it, so a refused selection leaves it empty.
    if (!IsKind<QVObjectSequence>(parent) || !selection.HasAllObjectsOfClass(QVObjectTrack::_Class()))
        return nullptr;
    // The tracks come from the selection itself and in its order, so useCachedList has no effect
    // on this path.
    if (tracks != nullptr) {
        for (AKObject* object : objects)
            tracks->Push(static_cast<QVObjectTrack*>(object));
    }
    return static_cast<QVObjectSequence*>(parent);
}
