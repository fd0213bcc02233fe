// QVDocument: the objects that OSC messages name by node ID or by name path.

#include "tree/nodes/AKNode.h"
#include "tree/AKTree.h"
#include "engine/documents/QVDocument.h"
#include "engine/documents/QVObjectPathNavigator.h"

// A positive ID wins and the path is then not looked at. The class only chooses whether a path is
// read as naming a track or a playable; the object found is not checked against it.
AKObject* QVDocument::GetObjectForOSC(AKNodeID id, AKString const& path, AKClassID classID) const
{
    QVDocumentTreeGuard::ReadScope read(mTreeGuard);
    if (id > 0)
        return LowObjectOfNode(id);
    if (path[0] != ':')
        return nullptr;
    bool const forTrack = classID == AKClassID(kQVDocumentTrackClassName);
    // The two kinds are cached apart because the same text can resolve to a different object for
    // each.
    ATFastMap<AKString, AKNodeID>& cache = forTrack ? mTrackPaths : mPlayablePaths;
    {
        std::lock_guard<std::mutex> lock(mPathCacheMutex);
        // The cache holds node IDs, not pointers, so a hit still goes through the tree and gives
        // null once the node is gone.
        if (AKNodeID const* cached = cache.LowFindPair(path))
            return LowObjectOfNode(*cached);
    }
    AKObject* const object = LowResolveNamePath(path, forTrack);
    // A failed look-up is not cached, so the next call resolves the path afresh. The mutex is free
    // during the resolving, so two threads may both store the same path, hence add or replace.
    if (object != nullptr && object->NodeOwnerID() > 0) {
        std::lock_guard<std::mutex> lock(mPathCacheMutex);
        cache.LowAddOrReplacePair(path, object->NodeOwnerID(), true);
    }
    return object;
}

unsigned int QVDocument::CountCachedObjectPaths(bool tracks) const
{
    std::lock_guard<std::mutex> lock(mPathCacheMutex);
    return tracks ? mTrackPaths.Count() : mPlayablePaths.Count();
}

AKObject* QVDocument::LowObjectOfNode(AKNodeID id) const
{
    AKNode const* const node = mTree->GetNode(id);
    return node != nullptr ? node->GetObject() : nullptr;
}

AKObject* QVDocument::LowResolveNamePath(AKString const& path, bool forTrack) const
{
    QVObjectNamePath parsed;
    QVObjectPathNavigator const* const navigator = QVObjectPathNavigator::Get();
    if (navigator == nullptr || !QVParseObjectNamePath(path, forTrack, &parsed))
        return nullptr;
    AKObject* object = navigator->FindSequenceByName(*this, parsed.sequenceName);
    if (object == nullptr || parsed.indexCount == 0)
        return object;
    // Indices in a path count from 1 and the navigator's from 0: a 3 in the path asks for item 2.
    if (forTrack)
        return navigator->GetTrackOfSequence(object, parsed.indices[0] - 1);
    object = navigator->GetPlayerOfSequence(object, parsed.indices[0] - 1);
    if (object == nullptr || parsed.indexCount == 1)
        return object;
    return navigator->GetSubOfPlayer(object, parsed.indices[1] - 1);
}

void QVDocument::LowForgetObjectPaths()
{
    std::lock_guard<std::mutex> lock(mPathCacheMutex);
    mPlayablePaths.Clear();
    mTrackPaths.Clear();
}
