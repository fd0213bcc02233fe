// QVOldFileFormat: the upgrade steps of trees read from older document files.

#include "engine/documents/QVOldFileFormat.h"

#include "tree/AKTree.h"
#include "engine/documents/QVDocument.h"
#include "engine/environment/QVLocale.h"
#include "engine/objects/QVObjectAtomic.h"
#include "engine/objects/QVObjectCursor.h"
#include "engine/objects/QVObjectFolderSequence.h"
#include "engine/objects/QVObjectSequence.h"
#include "engine/tracks/QVObjectTrack.h"
#include "engine/handler/QVTreeHandler.h"

namespace {

// Brings a tree of file version 0 or 1 up to version 2 in place, through steps that UpdateTree
// picks by version. The steps for version 0 set names, move multi-players under their sequences
// and unfold those that are not deployed; the version 2 step then clears the names of folders,
// tracks and players. Moves and deletions go through the handler, and a nonzero status from it
// ends the upgrade at once, leaving the changes made so far in the tree. Each step calls
// RetrieveDefaultFolders before it asks the handler for a folder.
void Rename(AKObject* object, char const* text)
{
    // A null text clears the name; any other text is a key for the localisation look-up, so the
    // name given depends on the language in use.
    if (object != nullptr)
        object->akmSetName(AKString(text != nullptr ? QVLocaleGetString(text) : ""), false);
}

// Null in gives null out, which ATObjectIterator takes as a parent without children, so callers
// can chain the two without a test.
AKNode const* NodeOf(AKObject const* object) { return object != nullptr ? object->GetNodeOwner() : nullptr; }

// Every player (single or multi) among the node's children, and every
// player among those players' children, loses its name.
void UnnamePlayersBelow(AKNode const* parent)
{
    ATObjectIterator<QVObjectZlayer> players(parent);
    while (QVObjectZlayer* const player = players.Next()) {
        Rename(player, nullptr);
        ATObjectIterator<QVObjectZlayer> subs(NodeOf(player));
        while (QVObjectZlayer* const sub = subs.Next())
            Rename(sub, nullptr);
    }
}

// Folded multi-players among the parent's children give their first single
// player to the parent and go.
int UnfoldCursorsOf(QVTreeHandler* handler, AKObject* parent)
{
    ATObjectArray<QVObjectCursor> cursors;
    // The list is complete before the first move or deletion, so relinking nodes does not change
    // what the loop visits.
    ATObjectIterator<QVObjectCursor>::FillWithChildren(&cursors, NodeOf(parent), true);
    for (QVObjectCursor* cursor : cursors) {
        if (cursor->IsOldDeployed())
            continue;
        AKNode const* const first = NodeOf(cursor)->GetSub();
        AKObject* const sub = first != nullptr ? first->GetObject() : nullptr;
        // Only the first child counts. If there is none, or it is not a single player, the
        // multi-player is deleted without giving anything to the parent.
        if (sub != nullptr && sub->IsKindOfT<QVObjectAtomic>()) {
            AKObject* moved = sub;
            // The move comes before the deletion, so the single player no longer hangs below the
            // multi-player when that goes. It is linked as a last child of the parent and does not
            // take over the multi-player's place: a folded A followed by B leaves B, then A's
            // first player.
            int const status = handler->DoEasyMoveObject(nullptr, &moved, parent, kAKLinkModeLastChildren);
            if (status != 0)
                return status;
        }
        AKObject* doomed = cursor;
        int const status = handler->DoEasyDeleteObject(&doomed);
        if (status != 0)
            return status;
    }
    return 0;
}

}  // namespace

int QVOldFileFormat::UpdateTree(AKTree* tree, QVTreeHandler* handler, unsigned int version)
{
    if (tree == nullptr || handler == nullptr)
        return -1;
    if (version == 0) {
        UpdateTo01_ObjectsName(tree, handler);
        // Must run before the unfolding. That step replaces a folded multi-player by a single
        // player, which the walk over multi-players here would not find, so it would stay in the
        // player folder instead of reaching its sequence.
        int status = UpdateTo01_CursorsLinks(tree, handler);
        if (status != 0)
            return status;
        status = UpdateTo01_CursorsDeployed(tree, handler);
        if (status != 0)
            return status;
    }
    // Version 0 comes through here as well, so its tree gets both sets of steps. Of the names
    // given above, those of the sequences remain; "Track", "Player" and "Sub" are cleared again.
    if (version <= 1)
        UpdateTo02_ObjectsName(tree, handler);
    return 0;
}

int QVOldFileFormat::UpdateTo01_ObjectsName(AKTree*, QVTreeHandler* handler)
{
    handler->RetrieveDefaultFolders(true);
    ATObjectIterator<QVObjectSequence> sequences(handler->GetFolderSequenceNode());
    while (QVObjectSequence* const sequence = sequences.Next()) {
        AKNode const* const first = NodeOf(sequence)->GetSub();
        AKObject const* const firstObject = first != nullptr ? first->GetObject() : nullptr;
        // The track's name has to be read here, before the loop below renames every track. Only
        // the first child is looked at; if it is of another kind, the sequence gets the fallback
        // name.
        if (firstObject != nullptr && firstObject->IsKindOfT<QVObjectTrack>())
            sequence->akmSetName(firstObject->akmGetName(), false);
        else
            Rename(sequence, "Sequence");
        ATObjectIterator<QVObjectTrack> tracks(NodeOf(sequence));
        while (QVObjectTrack* const track = tracks.Next())
            Rename(track, "Track");
    }
    ATObjectIterator<QVObjectCursor> cursors(handler->GetFolderCursorNode());
    while (QVObjectCursor* const cursor = cursors.Next()) {
        Rename(cursor, "Player");
        ATObjectIterator<QVObjectAtomic> subs(NodeOf(cursor));
        while (QVObjectAtomic* const sub = subs.Next())
            Rename(sub, "Sub");
    }
    return 0;
}

int QVOldFileFormat::UpdateTo01_CursorsLinks(AKTree* tree, QVTreeHandler* handler)
{
    handler->RetrieveDefaultFolders(true);
    ATObjectArray<QVObjectCursor> cursors;
    ATObjectIterator<QVObjectCursor>::FillWithChildren(&cursors, handler->GetFolderCursorNode(), true);
    for (QVObjectCursor* cursor : cursors) {
        AKNodeID const attached = cursor->GetOldAttachedID();
        if (attached == kAKNullNodeID)
            continue;
        // The ID may match no node, or an object that is not a sequence. The multi-player then
        // stays in the folder, where UpdateTo01_CursorsDeployed still handles it.
        AKNode* const node = tree->GetNode(attached);
        AKObject* const sequence = node != nullptr ? node->GetObject() : nullptr;
        if (sequence == nullptr || !sequence->IsKindOfT<QVObjectSequence>())
            continue;
        AKObject* moved = cursor;
        int const status = handler->DoEasyMoveObject(nullptr, &moved, sequence, kAKLinkModeLastChildren);
        if (status != 0)
            return status;
    }
    return 0;
}

int QVOldFileFormat::UpdateTo01_CursorsDeployed(AKTree*, QVTreeHandler* handler)
{
    handler->RetrieveDefaultFolders(true);
    // The folder is done first for the multi-players that found no sequence; those moved by
    // UpdateTo01_CursorsLinks are reached through the sequences below.
    int status = UnfoldCursorsOf(handler, handler->GetFolderCursor());
    if (status != 0)
        return status;
    ATObjectArray<QVObjectSequence> sequences;
    ATObjectIterator<QVObjectSequence>::FillWithChildren(&sequences, handler->GetFolderSequenceNode(), true);
    for (QVObjectSequence* sequence : sequences) {
        status = UnfoldCursorsOf(handler, sequence);
        if (status != 0)
            return status;
    }
    return 0;
}

int QVOldFileFormat::UpdateTo02_ObjectsName(AKTree*, QVTreeHandler* handler)
{
    handler->RetrieveDefaultFolders(true);
    Rename(handler->GetFolderSequence(), nullptr);
    ATObjectIterator<QVObjectSequence> sequences(handler->GetFolderSequenceNode());
    while (QVObjectSequence* const sequence = sequences.Next()) {
        ATObjectIterator<QVObjectTrack> tracks(NodeOf(sequence));
        while (QVObjectTrack* const track = tracks.Next())
            Rename(track, nullptr);
        // Covers the players directly under the sequence and their subs; the sequence itself is
        // not renamed, as its name is the user's way to tell it apart in a name path.
        UnnamePlayersBelow(NodeOf(sequence));
    }
    Rename(handler->GetFolderCursor(), nullptr);
    UnnamePlayersBelow(handler->GetFolderCursorNode());
    return 0;
}

int QVOldFileFormat::UpgradeDocument(QVDocument* document, unsigned int version)
{
    if (document == nullptr)
        return -1;
    // A document without a tree or a handler is not tested for here: UpdateTree answers -1 for
    // either.
    return UpdateTree(document->GetTree(), QVTreeHandlerOfDocument(document), version);
}
