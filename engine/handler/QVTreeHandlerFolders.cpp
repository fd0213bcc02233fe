// QVTreeHandler: the default folders, their fast links, the queries and the
// document-wide actions.

#include "engine/handler/QVTreeHandler.h"

#include "tree/objects/AKClass.h"
#include "tree/nodes/AKNode.h"
#include "foundation/values/AKStamps.h"
#include "tree/AKTree.h"
#include "engine/documents/QVDocument.h"
#include "engine/objects/QVObjectCursor.h"
#include "engine/objects/QVObjectFolderSequence.h"
#include "engine/objects/QVObjectSequence.h"
#include "engine/tracks/QVObjectTrack.h"

namespace {

AKObject* ObjectOf(AKNode const* node) { return node != nullptr ? node->GetObject() : nullptr; }

AKNode* NodeOf(AKObject const* object) { return object != nullptr ? object->GetNodeOwner() : nullptr; }

// A missing folder has a stamp value of its own, kAKUndefStampVers, so callers need no null test.
unsigned int SubLinksStampOf(AKObject const* folder)
{
    return folder != nullptr ? folder->GetSubLinksStamp() : kAKUndefStampVers;
}

template <class T>
bool IsKindOfClassT(AKObject const* object)
{
    return object != nullptr && object->IsKindOfT<T>();
}

// Makes a folder of class T, or null when it cannot be made.
template <class T>
AKObject* NewFolder()
{
    return AKNew<T>("%s", "");
}

}  // namespace

// Starts with the stamp that RetrieveDefaultFolders also stores when the tree has no root object,
// that is, with no folder cached.
QVTreeHandler::QVTreeHandler(AKTree* tree, QVDocumentTreeGuard* guard)
    : QVDocumentTreeHandler(tree, guard), mFoldersStamp(kAKNullStampSync)
{}

// Gives null for a null document and also for a document whose tree handler is of another class,
// so callers must test the result.
QVTreeHandler* QVTreeHandlerOfDocument(QVDocument const* document)
{
    return document != nullptr ? dynamic_cast<QVTreeHandler*>(document->GetTreeHandler()) : nullptr;
}

// --- Folders ---

void QVTreeHandler::RetrieveDefaultFolders(bool force) const
{
    // Caches the default folders found under the root. The root's sub-links stamp tells whether
    // the cache still holds, which lets the const getters call this each time at little cost.
    AKTree const* const tree = GetTree();
    AKNode const* const root = tree != nullptr ? tree->GetRootNode() : nullptr;
    AKObject const* const rootObject = ObjectOf(root);
    // Without a root object the cached pointers are dropped, so that no getter hands out a folder
    // of a tree that is gone.
    if (rootObject == nullptr) {
        mFoldersStamp = kAKNullStampSync;
        mFolderSequence = nullptr;
        mFolderCursor = nullptr;
        mFolderTemp = nullptr;
        return;
    }
    unsigned int const stamp = rootObject->GetSubLinksStamp();
    // An unchanged stamp means that the cached pointers, null ones included, are still right.
    // force scans again whatever the stamp says.
    if (stamp == mFoldersStamp && !force)
        return;
    mFoldersStamp = stamp;
    // Cleared before the scan, or a folder that has left the root would stay cached.
    mFolderSequence = nullptr;
    mFolderCursor = nullptr;
    mFolderTemp = nullptr;
    // Looks at the direct children of the root only, and the first folder of each class wins. A
    // later one of the same class is passed over.
    for (AKNode* node = root->GetSub(); node != nullptr; node = node->GetNext()) {
        AKObject* const object = node->GetObject();
        if (mFolderSequence == nullptr && IsKindOfClassT<QVObjectFolderSequence>(object))
            mFolderSequence = static_cast<QVObjectFolderSequence*>(object);
        else if (mFolderCursor == nullptr && IsKindOfClassT<QVObjectFolderCursor>(object))
            mFolderCursor = static_cast<QVObjectFolderCursor*>(object);
        else if (mFolderTemp == nullptr && IsKindOfClassT<QVObjectFolderTemp>(object))
            mFolderTemp = static_cast<QVObjectFolderTemp*>(object);
    }
}

// Looks up the folders afresh, makes those that are missing, and adds them as the last children of
// the root in a single action. Returns -1 when there is no root, and 0 when nothing was missing.
int QVTreeHandler::RebuildDefaultFoldersIfNeeded()
{
    RetrieveDefaultFolders(true);
    AKTree* const tree = GetTree();
    AKNode* const root = tree != nullptr ? tree->GetRootNode() : nullptr;
    if (root == nullptr)
        return -1;

    // Only the folders the document type takes under its root are required.
    ATObjectArray<AKObject> folders;
    // A folder that cannot be made is left out of the list, and the others are still added.
    auto addMissing = [&](bool missing, AKClass const* folderClass, AKObject* (*make)()) {
        if (missing && folderClass != nullptr && root->CanAcceptChildrenOfClass(folderClass)) {
            if (AKObject* const folder = make())
                folders.Push(folder);
        }
    };
    addMissing(mFolderSequence == nullptr, QVObjectFolderSequence::_Class(), &NewFolder<QVObjectFolderSequence>);
    addMissing(mFolderCursor == nullptr, QVObjectFolderCursor::_Class(), &NewFolder<QVObjectFolderCursor>);
    addMissing(mFolderTemp == nullptr, QVObjectFolderTemp::_Class(), &NewFolder<QVObjectFolderTemp>);

    int status = 0;
    if (!folders.IsEmpty()) {
        AKTreeActionParam param(tree);
        param.WithNewObjects(folders).WithTargetNode(root, kAKLinkModeLastChildren);
        status = DoAddNewObjects(param);
        // After a failed add, folders without a node belong to nobody and are deleted. Those that
        // did get a node are left to the tree.
        if (status != 0) {
            for (AKObject* folder : folders) {
                if (folder->GetNodeOwner() == nullptr)
                    AKClass::DeleteObject(folder);
            }
        }
    }
    // Done after a failure too, because the cache must match whatever is now under the root.
    RetrieveDefaultFolders(true);
    return status;
}

// Refreshes the cache before answering, so the result follows changes under the root. It is null
// when the document has no such folder, and callers must allow for that.
QVObjectFolderSequence* QVTreeHandler::GetFolderSequence() const
{
    RetrieveDefaultFolders(false);
    return mFolderSequence;
}

QVObjectFolderCursor* QVTreeHandler::GetFolderCursor() const
{
    RetrieveDefaultFolders(false);
    return mFolderCursor;
}

AKNode* QVTreeHandler::GetFolderSequenceNode() const { return NodeOf(GetFolderSequence()); }

AKNode* QVTreeHandler::GetFolderCursorNode() const { return NodeOf(GetFolderCursor()); }

// Refreshes the cache itself, since mFolderTemp is read directly here and not through a getter
// that would do so.
AKNode* QVTreeHandler::GetFolderTempNode() const
{
    RetrieveDefaultFolders(false);
    return NodeOf(mFolderTemp);
}

unsigned int QVTreeHandler::GetFolderSequenceStamp() const { return SubLinksStampOf(GetFolderSequence()); }

unsigned int QVTreeHandler::GetFolderCursorStamp() const { return SubLinksStampOf(GetFolderCursor()); }

// Chooses the folder by class: sequences go to the sequence folder, kinds of QVObjectZlayer to the
// player folder, and the rest, a null class included, to the temporary folder if allowTemp
// permits. A sequence class whose folder is missing yields null and does not fall back to the
// temporary folder.
AKNode* QVTreeHandler::GetDefaultFolderTargetNode(AKClass const* objectClass, bool allowTemp) const
{
    if (objectClass != nullptr) {
        if (objectClass->IsKindOfClass(QVObjectSequence::_Class()))
            return GetFolderSequenceNode();
        if (objectClass->IsKindOfClass(QVObjectZlayer::_Class()))
            return GetFolderCursorNode();
    }
    return allowTemp ? GetFolderTempNode() : nullptr;
}

// --- Fast links ---

void QVTreeHandler::SynchronizeFLFastLinks()
{
    // The two folders are handled independently, so a document that has just one of them still
    // gets its links brought up to date.
    if (QVObjectFolderSequence* const sequences = GetFolderSequence())
        sequences->SynchronizeFLFastLinks();
    if (QVObjectFolderCursor* const players = GetFolderCursor())
        players->SynchronizeFLFastLinks();
}

void QVTreeHandler::SynchronizeFLSequencesFullIntv()
{
    // Walks the fast-link list, not the tree, so SynchronizeFLFastLinks has to run first if
    // sequences were added or removed. The cast relies on that list holding sequences only.
    for (QVObjectPoolable* sequence : GetFLSequences())
        static_cast<QVObjectSequence*>(sequence)->SynchronizeFLFullIntv();
}

// Without a folder the shared empty array is returned, so callers can loop over the result without
// testing for null.
QVObjectPoolableArray const& QVTreeHandler::GetFLSequences() const
{
    QVObjectFolderSequence const* const folder = GetFolderSequence();
    return folder != nullptr ? folder->GetFLSubSequences() : kQVNullObjectPoolableArray;
}

QVObjectPoolableArray const& QVTreeHandler::GetFLPlayers() const
{
    QVObjectFolderCursor const* const folder = GetFolderCursor();
    return folder != nullptr ? folder->GetFLSubPlayers() : kQVNullObjectPoolableArray;
}

// --- Queries ---

QVObjectPoolable* QVTreeHandler::FindSequenceByName(AKString const& name) const
{
    // A document without a sequence folder answers null, just as for a name that is not found.
    QVObjectFolderSequence const* const folder = GetFolderSequence();
    return folder != nullptr ? folder->FindSequenceByName(name) : nullptr;
}

QVObjectPoolable* QVTreeHandler::FindSequenceByName(AKString const& name, bool caseSensitive) const
{
    QVObjectFolderSequence const* const folder = GetFolderSequence();
    return folder != nullptr ? folder->FindSequenceByName(name, caseSensitive) : nullptr;
}

QVObjectPoolable* QVTreeHandler::FindCursorByName(AKString const& name) const
{
    QVObjectFolderCursor const* const folder = GetFolderCursor();
    return folder != nullptr ? folder->FindCursorByName(name) : nullptr;
}

QVObjectPoolable* QVTreeHandler::FindCursorByName(AKString const& name, bool caseSensitive) const
{
    QVObjectFolderCursor const* const folder = GetFolderCursor();
    return folder != nullptr ? folder->FindCursorByName(name, caseSensitive) : nullptr;
}

// Adds up over the tracks of all the sequences in the folder. The flags are not cleared here, so
// the caller must start with them in the state it wants.
void QVTreeHandler::GrabActiveProviders(ATNumberArray<unsigned char, unsigned char, 0>* flags) const
{
    AKNode const* const folder = GetFolderSequenceNode();
    if (folder == nullptr || flags == nullptr)
        return;
    // Reads the nodes themselves, so the answer does not depend on the fast links. Each walk ends
    // at the first node without an object.
    for (AKNode const* node = folder->GetSub(); node != nullptr && node->GetObject() != nullptr;
         node = node->GetNext()) {
        if (!node->GetObject()->IsKindOfT<QVObjectSequence>())
            continue;
        for (AKNode const* sub = node->GetSub(); sub != nullptr && sub->GetObject() != nullptr; sub = sub->GetNext()) {
            if (sub->GetObject()->IsKindOfT<QVObjectTrack>())
                static_cast<QVObjectTrack const*>(sub->GetObject())->GrabActiveProviders(flags);
        }
    }
}

void QVTreeHandler::GrabPlayablesWithStarterKey(QVObjectPlayableArray* out, unsigned int key) const
{
    if (out == nullptr)
        return;
    // Emptied before the key is tested, so a key outside 1 to kQVStarterKeyMax gives an empty list
    // and not old content.
    out->Clear();
    if (key < 1 || key > kQVStarterKeyMax)
        return;
    for (QVObjectPoolable* poolable : GetFLSequences()) {
        auto* const sequence = static_cast<QVObjectSequence*>(poolable);
        unsigned int const sequenceKey = sequence->GetUIStarterKey();
        if (sequenceKey == key)
            out->Push(sequence);
        AKNode const* const node = sequence->GetNodeOwner();
        for (AKNode* sub = node != nullptr ? node->GetSub() : nullptr; sub != nullptr; sub = sub->GetNext()) {
            AKObject* const object = sub->GetObject();
            if (object == nullptr || !object->IsKindOfT<QVObjectZlayer>())
                continue;
            auto* const player = static_cast<QVObjectPlayable*>(object);
            // A player with the same key as its sequence is not listed, as the sequence already
            // stands for it. For a sequence on key 5 with players on 5 and 7, key 5 gives the
            // sequence alone and key 7 gives the second player.
            if (player->GetUIStarterKey() == key && key != sequenceKey)
                out->Push(player);
        }
    }
}

// --- Document-wide actions ---

void QVTreeHandler::GrabStarterKeyOwners(ATObjectArray<AKObject>* out) const
{
    // Lists every object that can hold a starter key: the sequences with their playables first,
    // then the players of the folder, each multi-player followed by its subs. out must not be
    // null.
    out->Clear();
    // A sequence's playables begin with the sequence itself.
    for (QVObjectPoolable* sequence : GetFLSequences()) {
        for (QVObjectPlayable* playable : static_cast<QVObjectSequence*>(sequence)->GetFLAllPlayables())
            out->Push(playable);
    }
    for (QVObjectPoolable* player : GetFLPlayers()) {
        out->Push(player);
        if (player->IsKindOfT<QVObjectCursor>()) {
            for (QVObjectPlayable* sub : static_cast<QVObjectCursor*>(player)->GetFLSubAtomics())
                out->Push(sub);
        }
    }
}

void QVTreeHandler::DoResetAllStartKeys()
{
    // The owners are gathered in a list of their own before the first reset, so the fast links are
    // not being walked while keys change. The cast below holds because only playables and pool
    // objects are pushed.
    ATObjectArray<AKObject> owners;
    GrabStarterKeyOwners(&owners);
    for (AKObject* owner : owners)
        static_cast<QVObjectPoolable*>(owner)->ResetUserUIStarterKey();
}

void QVTreeHandler::DoResetAllMutesAndSolos()
{
    if (QVObjectFolderSequence* const sequences = GetFolderSequence())
        sequences->ResetAllMutesAndSolos();
    if (QVObjectFolderCursor* const players = GetFolderCursor())
        players->ResetAllMutesAndSolos();
}

void QVTreeHandler::DoStopAllPlayers()
{
    // Works on the sequences only, setting the play state of each to 0. The players in the player
    // folder are not visited.
    for (QVObjectPoolable* sequence : GetFLSequences())
        static_cast<QVObjectSequence*>(sequence)->SetUserPlay(0);
}
