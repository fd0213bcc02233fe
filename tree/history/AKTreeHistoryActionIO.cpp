// Steps shared by the history's action kinds.

#include "tree/history/internal/AKTreeHistoryActionIO.h"

#include "foundation/files/ATNumbersLow.h"
#include "tree/nodes/AKNode.h"
#include "foundation/system/AKStatus.h"
#include "tree/AKTree.h"
#include "tree/history/AKHistoryFile.h"
#include "tree/notifier/AKTreeNotifier.h"
#include "tree/selection/AKTreeSel.h"

namespace {

// Checks, writes and applies the node records that history actions share. Writers return the first
// non-zero status. The checks compare recorded IDs with the tree without changing it, so an action
// runs them before it inserts or relinks nodes. Stamps are handled in two steps, prepare and then
// update, and both accept a null notifier.
bool IsKnownNode(AKNodeID nodeID, AKTree const& tree, AKNodeArray const& extra)
{
    return tree.GetNode(nodeID) != nullptr || extra.BSearchNodeByID(nodeID) != nullptr;
}

// Negated link IDs name nodes outside a detached copy; the others are 0 or
// inside it.
AKNodeID OuterID(AKNodeID linkID)
{
    // The subtraction is unsigned so that the lowest ID cannot overflow: -7 gives 7, while 0 and 7
    // both give the null ID and are skipped by the caller.
    return linkID < 0 ? static_cast<AKNodeID>(0u - static_cast<unsigned int>(linkID)) : kAKNullNodeID;
}

}  // namespace

int AKTreeHistoryCheckTreeSel(AKTreeSel const& selection, AKTree const* tree)
{
    if (selection.IsEmpty())
        return kAKErrorTreeHandlerEmptyTreeSel;
    if (selection.GetTree() != tree)
        return kAKErrorTreeHandlerBadTreeOwner;
    return 0;
}

int AKTreeHistoryWriteSnapshots(AKHistoryFile& file, AKNodeArray const& nodes, bool withRChildren)
{
    // The position is taken before writing because NoteNodeChunksOfArray needs the place where the
    // array starts.
    unsigned long long arrayPosition = 0;
    int status = file.GetPos(&arrayPosition);
    // Recording is on just for this write. The function has no early return, so a failed write
    // still reaches the call that turns it off.
    file.GetChunkList().SetRecording(true);
    if (status == 0)
        status = withRChildren ? nodes.WriteNodesWithRChildrenToFile(file) : nodes.WriteNodesToFile(file, true);
    if (status == 0)
        status = file.NoteNodeChunksOfArray(arrayPosition);
    file.GetChunkList().SetRecording(false);
    return status;
}

int AKTreeHistoryWriteNodeIDs(AKFile& file, AKNodeIDArray const& nodeIDs) { return AKFileWriteNumbersT(file, nodeIDs); }

int AKTreeHistoryReadNodeIDs(AKFile const& file, AKNodeIDArray* nodeIDs) { return AKFileReadNumbersT(file, nodeIDs); }

int AKTreeHistoryCheckLinkTargets(AKNodeIDArray const& linkIDs, AKTree const& tree, AKNodeArray const& extra)
{
    for (AKNodeID linkID : linkIDs) {
        // A null link is valid and means there is no such neighbour.
        if (linkID != kAKNullNodeID && !IsKnownNode(linkID, tree, extra))
            return kAKErrorTreeNodeBadID;
    }
    return 0;
}

int AKTreeHistoryCheckRecreatedNodes(AKNodeArray const& nodes, AKTree const& tree)
{
    for (AKNode const* node : nodes) {
        // A recreated ID must have been handed out before and be free now: with a next ID of 12,
        // node 12 is refused, and node 7 passes if the tree has no node 7.
        if (node->GetID() >= tree.GetNextNodeID() || tree.GetNode(node->GetID()) != nullptr)
            return kAKErrorTreeNodeBadID;
        AKNodeID const outer[] = {OuterID(node->GetSupID()), OuterID(node->GetPrevID()), OuterID(node->GetNextID())};
        for (AKNodeID nodeID : outer) {
            // A neighbour may also be among the recreated nodes themselves. That lookup is a
            // binary search, so the array must already be sorted by ID.
            if (nodeID != kAKNullNodeID && !IsKnownNode(nodeID, tree, nodes))
                return kAKErrorTreeNodeBadID;
        }
    }
    return 0;
}

void AKTreeHistoryInsertRecreatedNodes(AKTree& tree, AKNodeArray const& nodes)
{
    // Back into the tree with their own IDs, then back at their places.
    tree.InsertNodesKeepingIDs(nodes);
    tree.GetNodes().RelinkNodesWithNegativeLinkIDs();
}

int AKTreeHistoryPrepareStamps(AKTreeNotifier* notifier, AKTreeSel const& selection, unsigned int kinds)
{
    return notifier != nullptr ? notifier->UpdateObjectsStampPrepare(selection, kinds, false) : 0;
}

void AKTreeHistoryUpdateStamps(AKTreeNotifier* notifier, bool defer)
{
    if (notifier != nullptr)
        notifier->UpdateObjectsStamp(defer);
}
