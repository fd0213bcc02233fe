/*
 * Looks up engine objects by name or by index for callers that hold a document or a plain object
 * pointer. Each lookup checks the class before casting and answers a wrong class, an unknown name
 * or an index past the end with null. The results lead on from one another: a sequence found by
 * name gives its tracks and players, and a player that is a cursor gives its sub-atomics.
 */
#include "engine/objects/QVEngineObjectPaths.h"

#include "tree/nodes/AKNode.h"
#include "tree/AKTree.h"
#include "engine/documents/QVDocument.h"
#include "engine/objects/QVObjectCursor.h"
#include "engine/objects/QVObjectFolderSequence.h"
#include "engine/objects/QVObjectSequence.h"
#include "engine/tracks/QVObjectTrack.h"

QVEngineObjectPaths const QVEngineObjectPaths::sShared;

namespace {

// Scans only the direct children of the root and takes the first sequence folder; a document
// without a tree or root gives null.
QVObjectFolderSequence* SequenceFolderOf(QVDocument const& document)
{
    AKNode const* const root = document.GetTree() != nullptr ? document.GetTree()->GetRootNode() : nullptr;
    for (AKNode* node = root != nullptr ? root->GetSub() : nullptr; node != nullptr; node = node->GetNext()) {
        AKObject* const object = node->GetObject();
        if (object != nullptr && object->IsKindOfT<QVObjectFolderSequence>())
            return static_cast<QVObjectFolderSequence*>(object);
    }
    return nullptr;
}

// One template serves the track, player and atomic arrays; an index equal to Count() is already
// outside.
template <class Array>
AKObject* EntryOrNull(Array const& array, unsigned int index)
{
    return index < array.Count() ? static_cast<AKObject*>(array[index]) : nullptr;
}

QVObjectSequence const* AsSequence(AKObject* object)
{
    return object != nullptr && object->IsKindOfT<QVObjectSequence>() ? static_cast<QVObjectSequence*>(object)
                                                                      : nullptr;
}

}  // namespace

AKObject* QVEngineObjectPaths::FindSequenceByName(QVDocument const& document, AKString const& name) const
{
    QVObjectFolderSequence* const folder = SequenceFolderOf(document);
    if (folder == nullptr)
        return nullptr;
    // Only the thread inside an edit may write the links; it would otherwise
    // read what an action of its own left stale.
    if (document.GetTreeGuard().IsEditingThread())
        folder->SynchronizeFLFastLinks();
    QVObjectPoolable* const sequence = folder->FindSequenceByName(name);
    // The folder's search returns a poolable, so the class is tested before the object is handed
    // on as a sequence.
    return sequence != nullptr && sequence->IsKindOfT<QVObjectSequence>() ? sequence : nullptr;
}

AKObject* QVEngineObjectPaths::GetTrackOfSequence(AKObject* sequence, unsigned int index) const
{
    QVObjectSequence const* const owner = AsSequence(sequence);
    return owner != nullptr ? EntryOrNull(owner->GetFLSubTracks(), index) : nullptr;
}

AKObject* QVEngineObjectPaths::GetPlayerOfSequence(AKObject* sequence, unsigned int index) const
{
    QVObjectSequence const* const owner = AsSequence(sequence);
    return owner != nullptr ? EntryOrNull(owner->GetFLSubPlayers(), index) : nullptr;
}

AKObject* QVEngineObjectPaths::GetSubOfPlayer(AKObject* player, unsigned int index) const
{
    if (player == nullptr || !player->IsKindOfT<QVObjectCursor>())
        return nullptr;
    return EntryOrNull(static_cast<QVObjectCursor*>(player)->GetFLSubAtomics(), index);
}
