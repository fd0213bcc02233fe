// QVTreeHandler: new sequences and players as undoable steps of the
// current command.

#include "engine/handler/QVTreeHandler.h"

#include "foundation/values/AKDictionary.h"
#include "tree/objects/AKClass.h"
#include "tree/nodes/AKNode.h"
#include "foundation/system/AKLog.h"
#include "foundation/system/AKStatus.h"
#include "tree/AKTree.h"
#include "tree/selection/AKTreeSelModelMgr.h"
#include "engine/environment/QVLocale.h"
#include "engine/handler/QVLongEditServices.h"
#include "engine/objects/QVObjectAtomic.h"
#include "engine/objects/QVObjectCursor.h"
#include "engine/objects/QVObjectFolderSequence.h"
#include "engine/objects/QVObjectNew.h"
#include "engine/objects/QVObjectSequence.h"
#include "engine/tracks/QVObjectTrack.h"

namespace {

// An empty name means that none was asked for: the object then keeps the name it has, so callers
// can pass AKString() for an unnamed object.
void NameIfGiven(AKObject* object, AKString const& name)
{
    if (!name.IsEmpty())
        object->akmSetName(name, false);
}

// Moves the player to the time, keeping its span.
void SetTimeKeepingSpan(QVObjectPlayable* player, double time)
{
    player->LowSetUserTimeAndSpan(time, player->GetUserSpan(), false);
}

// Gives a failed creation a status that cannot be taken for success: when the class layer reports
// 0, -1 is returned, because callers read 0 as done.
int ErrorNew()
{
    int const status = AKClass::GetErrorNew();
    return status != 0 ? status : -1;
}

// Deletes the tracks of the list that no node owns and empties the list.
void DeleteDetachedTracks(QVObjectTrackArray* tracks)
{
    // A null list is accepted because LowNewSequence hands its list on without testing it.
    if (tracks == nullptr)
        return;
    ATObjectArray<AKObject> detached;
    for (QVObjectTrack* track : *tracks) {
        // A track that a node owns belongs to the tree and must survive. Pushing uniquely keeps a
        // track listed twice from being deleted twice.
        if (track != nullptr && track->GetNodeOwner() == nullptr)
            detached.PushUniqueItem(track);
    }
    AKDeletes(detached);
    tracks->Clear();
}

}  // namespace

int QVTreeHandler::DoEasyNewSequenceEmpty(QVObjectSequence** out, AKString const& name)
{
    return LowNewSequenceEmpty(out, name, nullptr);
}

// Uses the sequence given in made, or makes one, names it, and then adds it as the last child of
// the sequence folder. The name is set before the add, so it needs no undoable step of its own.
int QVTreeHandler::LowNewSequenceEmpty(QVObjectSequence** out, AKString const& name, QVObjectSequence* made)
{
    // Cleared first, so that every failing return below leaves the caller with null.
    if (out != nullptr)
        *out = nullptr;
    QVObjectSequence* sequence = made != nullptr ? made : QVNewUnnamedObject<QVObjectSequence>();
    if (sequence == nullptr)
        return ErrorNew();
    NameIfGiven(sequence, name);
    AKObject* object = sequence;
    int const status = DoEasyAddNewObject(&object, GetFolderSequence(), kAKLinkModeLastChildren);
    if (status != 0)
        return status;
    if (out != nullptr)
        *out = sequence;
    return 0;
}

// Puts two steps in one nested group: the sequence is added empty, then the tracks go under it.
// newTracks tells whether the tracks are fresh objects to add, which are given up by the caller,
// or tracks already in the tree to move.
int QVTreeHandler::LowNewSequence(QVObjectSequence** out, AKString const& name, QVObjectTrackArray* tracks,
                                  bool newTracks, QVObjectSequence* made)
{
    if (out != nullptr)
        *out = nullptr;
    int status = DoEasyActionGroupBegin();
    // Kept apart from status, which later steps overwrite: the group may be ended only if its
    // opening succeeded.
    bool const inGroup = status == 0;
    QVObjectSequence* sequence = nullptr;
    // If the group did not open, nothing has taken the ready-made sequence, so it is deleted here.
    // Otherwise LowNewSequenceEmpty receives it.
    if (status == 0)
        status = LowNewSequenceEmpty(&sequence, name, made);
    else if (made != nullptr)
        AKClass::DeleteObject(made);
    if (status != 0) {
        // New tracks that never reached the tree belong to nobody else.
        if (newTracks)
            DeleteDetachedTracks(tracks);
    } else {
        // The add works on this copy in the base type, so the caller's list does not follow what
        // happens to the tracks. That is why it has to be cleared by hand after a failed add.
        ATObjectArray<AKObject> objects;
        if (tracks != nullptr) {
            for (QVObjectTrack* track : *tracks)
                objects.Push(track);
        }
        if (newTracks) {
            status = DoEasyAddNewObjects(&objects, sequence, kAKLinkModeLastChildren);
            // The base deleted the tracks that did not reach the tree: the
            // list would name freed objects.
            if (status != 0 && tracks != nullptr)
                tracks->Clear();
        } else {
            // Moved tracks existed before the call, so a failure here neither deletes them nor
            // empties the caller's list.
            status = DoEasyMoveObjects(nullptr, &objects, sequence, kAKLinkModeLastChildren);
        }
    }
    // The nested group closes on every path once opened, so that the
    // command's own end closes the command's group.
    int const endStatus = inGroup ? DoEasyActionGroupEnd(nullptr) : 0;
    // The first failure wins: the status of closing the group counts only when all before it went
    // well.
    if (status == 0)
        status = endStatus;
    if (status == 0 && out != nullptr)
        *out = sequence;
    return status;
}

int QVTreeHandler::DoEasyNewSequenceWithTracks(QVObjectSequence** out, AKString const& name, QVObjectTrackArray* tracks)
{
    return LowNewSequence(out, name, tracks, false);
}

int QVTreeHandler::DoEasyNewSequenceWithNewTracks(QVObjectSequence** out, AKString const& name,
                                                  QVObjectTrackArray* tracks)
{
    return LowNewSequence(out, name, tracks, true);
}

// Wraps the single track in a list of one. A null track gives an empty list, and so a sequence
// without tracks.
int QVTreeHandler::DoEasyNewSequenceWithTrack(QVObjectSequence** out, AKString const& name, QVObjectTrack** track)
{
    QVObjectTrackArray tracks;
    if (track != nullptr && *track != nullptr)
        tracks.Push(*track);
    int const status = LowNewSequence(out, name, &tracks, false);
    if (track != nullptr)
        *track = tracks.IsEmpty() ? nullptr : tracks[0];
    return status;
}

int QVTreeHandler::DoEasyNewSequenceWithNewTrack(QVObjectSequence** out, AKString const& name, QVObjectTrack** track,
                                                 QVObjectSequence* made)
{
    QVObjectTrackArray tracks;
    if (track != nullptr && *track != nullptr)
        tracks.Push(*track);
    int const status = LowNewSequence(out, name, &tracks, true, made);
    // The pointer is read back from the list because a failed creation or a failed add empties it:
    // the caller then gets null instead of the address of a deleted track.
    if (track != nullptr)
        *track = tracks.IsEmpty() ? nullptr : tracks[0];
    return status;
}

// Makes a single player when subCount is 0, otherwise a multi-player holding subCount subs. A null
// parent stands for the player folder. A time of 0 or less is not applied, so the new objects keep
// the time they were made with.
int QVTreeHandler::DoEasyNewCursor(QVObjectPlayable** out, AKString const& name, unsigned int subCount, double time,
                                   AKObject* parent, AKLinkMode mode, QVObjectAtomic* made)
{
    if (out != nullptr)
        *out = nullptr;
    if (parent == nullptr)
        parent = GetFolderCursor();
    // A ready-made object can only serve as the single player. When subs are asked for it has no
    // use, and it is deleted because the caller has given it up.
    if (made != nullptr && subCount != 0) {
        AKClass::DeleteObject(made);
        made = nullptr;
    }

    if (subCount == 0) {
        QVObjectAtomic* player = made != nullptr ? made : QVNewUnnamedObject<QVObjectAtomic>();
        if (player == nullptr)
            return ErrorNew();
        // Subs of a multi-player stay unnamed.
        if (parent == nullptr || !parent->IsKindOfT<QVObjectCursor>())
            NameIfGiven(player, name);
        if (time > 0.0)
            SetTimeKeepingSpan(player, time);
        AKObject* object = player;
        int const status = DoEasyAddNewObject(&object, parent, mode);
        if (status != 0)
            return status;
        if (out != nullptr)
            *out = player;
        return 0;
    }

    // The single player above is one add and needs no group. Here the multi-player and its subs
    // are two adds, which the group holds together as one step.
    int status = DoEasyActionGroupBegin();
    if (status != 0)
        return status;
    QVObjectCursor* cursor = nullptr;
    // The steps run in a lambda so that each early return still reaches the end of the group
    // below.
    status = [&]() -> int {
        // Every sub is made before anything reaches the tree: a caller whose
        // time is up (QVLongEditServices) stops the edit between two subs,
        // and the document stays as it was.
        ATObjectArray<AKObject> subs;
        for (unsigned int index = 0; index < subCount; ++index) {
            // Asked before each sub, the first included, so index is the number of subs already
            // made. If 8 are wanted and the stop comes at index 3, three subs are deleted and the
            // log says 3 of 8.
            int const goOn = QVLongEditServices::CheckGoOnInstalled();
            if (goOn != 0) {
                AKDeletes(subs);
                return AKLogError(goOn, "The new multi-player was stopped after %u of its %u subs", index, subCount);
            }
            QVObjectAtomic* const sub = QVNewUnnamedObject<QVObjectAtomic>();
            if (sub == nullptr) {
                AKDeletes(subs);
                return ErrorNew();
            }
            if (time > 0.0)
                SetTimeKeepingSpan(sub, time);
            subs.Push(sub);
        }
        cursor = QVNewUnnamedObject<QVObjectCursor>();
        if (cursor == nullptr) {
            AKDeletes(subs);
            return ErrorNew();
        }
        NameIfGiven(cursor, name);
        if (time > 0.0)
            SetTimeKeepingSpan(cursor, time);
        AKObject* object = cursor;
        int const added = DoEasyAddNewObject(&object, parent, mode);
        // The subs have not been offered to the tree yet, so they are deleted here. Once the next
        // call has been made, they are no longer this method's to delete.
        if (added != 0) {
            AKDeletes(subs);
            return added;
        }
        // The base deletes the subs that do not reach the tree.
        return DoEasyAddNewObjects(&subs, cursor, kAKLinkModeLastChildren);
    }();
    // The nested group closes on every path, so that the command's own end
    // closes the command's group.
    int const endStatus = DoEasyActionGroupEnd(nullptr);
    if (status == 0)
        status = endStatus;
    if (status == 0 && out != nullptr)
        *out = cursor;
    return status;
}

// Built-in models are made from scratch, custom ones are pasted from a stored selection. In both
// cases the caller gets the player only when every step succeeded.
int QVTreeHandler::DoEasyNewCursorFromModel(QVObjectPlayable** out, unsigned int modelID, double time, AKObject* parent,
                                            AKLinkMode mode)
{
    if (out != nullptr)
        *out = nullptr;
    // A built-in ID is one more than its number of subs: ID 1 gives a single player, and ID 3, if
    // within the built-in range, a multi-player with two subs.
    if (modelID >= 1 && modelID <= kQVCursorModelBuiltInLast)
        return DoEasyNewCursor(out, AKString(), modelID - 1, time, parent, mode);
    // Refuses 0 and the IDs lying between the built-in and the custom range.
    if (modelID < kQVCursorModelCustomFirst)
        return kAKErrorTreeHandlerModelUnknown;

    AKTreeSelModel const* const model = AKTreeSelModelMgr::sShared.GetModelByID(modelID);
    if (model == nullptr)
        return kAKErrorTreeHandlerModelUnknown;
    // The model must hold exactly one object, a multi-player. Testing it before the group opens
    // means that an unsuitable model changes nothing in the document.
    if (model->GetObjectCount() != 1 || !model->HasAllNodesOfClass(QVObjectCursor::_Class()))
        return kAKErrorTreeHandlerBadTreeSelType;

    int status = DoEasyActionGroupBegin();
    if (status != 0)
        return status;
    QVObjectCursor* cursor = nullptr;
    status = [&]() -> int {
        // Always pasted as last child; without a parent the player folder is
        // chosen through the default folder target.
        AKTreeActionParam param(GetTree());
        param.SetActionName(GetCurrentCommand());
        param.WithPostTreatmentClient(GetCurrentPostTreatmentClient());
        param.WithTargetObject(parent, kAKLinkModeLastChildren);
        int const pastedStatus = DoPasteFromPasteboard(param, model, model->GetModelName());
        if (pastedStatus != 0)
            return pastedStatus;
        ATObjectArray<AKObject> const& pasted = param.GetResultTreeSel().GetObjects();
        // The paste result is tested again before the cast below, which is valid only for a
        // QVObjectCursor.
        if (pasted.Count() != 1 || pasted[0] == nullptr || !pasted[0]->IsKindOfT<QVObjectCursor>())
            return kAKErrorTreeHandlerBadTreeSelType;
        cursor = static_cast<QVObjectCursor*>(pasted[0]);
        // The time is given to the copy after its creation was recorded: it
        // is recorded as a value of its own, for the redo.
        ATObjectArray<AKObject> placed;
        placed.Push(cursor);
        std::vector<AKDictionary> before;
        // The values must be grabbed before the time changes, since DoEasyRecordKeptValues is
        // given them as the state to come back to. The time is set without a test for a positive
        // value, so 0 is applied too.
        GrabKeptValues(placed, &before);
        SetTimeKeepingSpan(cursor, time);
        return DoEasyRecordKeptValues(placed, before);
    }();
    int const endStatus = DoEasyActionGroupEnd(nullptr);
    if (status == 0)
        status = endStatus;
    if (status == 0 && out != nullptr)
        *out = cursor;
    return status;
}

// Adds the localized word once only. With the word "Copy", "Bass" becomes "Bass Copy", and "Bass
// Copy" stays as it is, so copying a copy does not lengthen the name. A null object gives an empty
// name.
AKString QVObjectGetNameCopied(AKObject const* object)
{
    if (object == nullptr)
        return AKString();
    AKString name = object->akmGetName();
    AKString const word(QVLocaleGetString("Copy"));
    if (!name.EndsWith(word)) {
        name += " ";
        name += word;
    }
    return name;
}
