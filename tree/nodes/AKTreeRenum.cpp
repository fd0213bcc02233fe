// The old-to-new node ID map.

#include "tree/nodes/AKTreeRenum.h"

#include "tree/nodes/AKNode.h"
#include "tree/nodes/AKNodeArray.h"

AKTreeRenum::AKTreeRenum(AKNodeArray const& nodes, bool sorted, AKNodeID firstNewID)
{
    Setup(nodes, sorted, firstNewID);
}

void AKTreeRenum::Clear()
{
    fOldIDs.Clear();
    fFirstNewID = 1;
    fIdentity = false;
}

void AKTreeRenum::Setup(AKNodeArray const& nodes, bool sorted, AKNodeID firstNewID)
{
    AKNodeIDArray oldIDs;
    nodes.GrabNodeIDs(&oldIDs);
    fOldIDs = std::move(oldIDs);
    Complete(sorted, firstNewID);
}

void AKTreeRenum::Setup(AKNodeIDArray const& oldIDs, bool sorted, AKNodeID firstNewID)
{
    fOldIDs = oldIDs;
    Complete(sorted, firstNewID);
}

void AKTreeRenum::Complete(bool sorted, AKNodeID firstNewID)
{
    // The order is essential: MatchID finds old IDs by binary search and derives the new ID from
    // the position. `sorted` is taken at its word, so pass true only for ascending IDs.
    if (!sorted)
        fOldIDs.SortByID();
    fFirstNewID = firstNewID > 0 ? firstNewID : 1;
    fIdentity = !fOldIDs.IsEmpty();
    // Stops at the first mismatch. With first ID 3, the old IDs 3, 4, 5 are an identity and 3, 5,
    // 6 are not. The sum is made in long long so that it cannot overflow.
    for (unsigned int i = 0, n = fOldIDs.Count(); fIdentity && i < n; ++i)
        fIdentity = static_cast<long long>(fOldIDs[i]) == static_cast<long long>(fFirstNewID) + i;
}

bool AKTreeRenum::MatchID(AKNodeID* nodeID, bool keepNegative) const
{
    AKNodeID id = *nodeID;
    if (id == kAKNullNodeID)
        return true;
    if (id < 0) {
        if (keepNegative)
            return true;
        *nodeID = kAKNullNodeID;
        return false;
    }
    long long first = fFirstNewID;
    // Only a range test: with first 3 and three IDs, 5 answers true and 6 false. Unlike the other
    // failures, the refused ID is not set to null.
    if (fIdentity)
        return id >= first && id < first + fOldIDs.Count();
    // With old IDs 4, 7, 9 and first new ID 10, the ID 7 is at position 1 and becomes 11, while 8
    // fails.
    unsigned int index = 0;
    // A new ID past the largest valid one (a first ID near the top of the
    // range) cannot be given: it fails like an unknown ID.
    if (!fOldIDs.BSearchID(id, &index) || first + index > kAKNodeIDMax) {
        *nodeID = kAKNullNodeID;
        return false;
    }
    *nodeID = static_cast<AKNodeID>(first + index);
    return true;
}
