// Creation actions of the history; deletions replay them crosswise
// (AKTreeHistoryActionOnDelete.cpp).

#include "tree/history/AKTreeHistoryActionOnCreate.h"

#include "foundation/values/AKDictionary.h"
#include "foundation/files/AKFileChunk.h"
#include "tree/nodes/AKNode.h"
#include "foundation/system/AKStatus.h"
#include "tree/AKTree.h"
#include "tree/selection/AKTreeActionParam.h"
#include "tree/history/AKTreeHistory.h"
#include "tree/history/internal/AKTreeHistoryActionIO.h"
#include "tree/history/AKHistoryFile.h"
#include "tree/selection/AKTreeSelWithNode.h"

namespace {

// Read nodes not (yet) in the tree, deleted with their objects unless kept.
class DetachedNodes
{
public:
    // Frees nodes that were read but not inserted when a replay returns early. After Release the
    // array is empty and nothing is deleted.
    ~DetachedNodes() { fNodes.DeleteAllNodes(true); }
    AKNodeArray& Nodes() { return fNodes; }
    // The nodes now belong to the tree.
    void Release() { fNodes.Clear(); }

private:
    AKNodeArray fNodes;
};

}  // namespace

AKTreeHistoryActionOnCreate::AKTreeHistoryActionOnCreate(int commandID, AKString const& name,
                                                         AKTreeSel const& selection)
    : AKTreeHistoryActionOnCreate(kAKTreeHistoryActionCreate, commandID, name, selection)
{}

// The signature is the sole difference in the payload between a creation and a deletion. Stack
// writes it and the replay checks it, so a record of the other kind is refused.
AKTreeHistoryActionOnCreate::AKTreeHistoryActionOnCreate(unsigned int signature, int commandID, AKString const& name,
                                                         AKTreeSel const& selection)
    : AKTreeHistoryAction(signature, commandID, name, selection)
{}

void AKTreeHistoryActionOnCreate::Setup(AKTreeHistory const* history, unsigned int actionID, unsigned int groupNumber,
                                        unsigned long long chunkPosition)
{
    AKTreeHistoryAction::Setup(history, actionID, groupNumber, chunkPosition);
    // Without a history there is no second file, and both removing and re-creating then return an
    // error before reading.
    fSecondFile = history != nullptr ? history->GetSecondFile() : nullptr;
}

int AKTreeHistoryActionOnCreate::Stack(AKHistoryFile& file)
{
    int status = AKTreeHistoryCheckTreeSel(fTreeSel, fTree);
    AKNodeIDArray topIDs;
    // The IDs are gathered even if the check failed, but nothing is written unless the status is
    // 0.
    fTreeSel.GetNodes().GrabNodeIDs(&topIDs);
    if (status == 0)
        status = AKFileWriteSignat32(file, fSignature);
    if (status == 0)
        status = AKTreeHistoryWriteNodeIDs(file, topIDs);
    if (status == 0)
        status = AKTreeHistoryWriteSnapshots(file, fTreeSel.GetNodes(), true);
    // Runs on failure too. Later replays find their nodes through the recorded IDs, not through
    // this selection.
    ForgetTreeSel();
    return status;
}

unsigned int AKTreeHistoryActionOnCreate::ActionKindOnUndone() const
{
    // The kind names what the undo does to the nodes, so undoing a creation reports a deletion.
    return kAKTreeActionDeleted | kAKTreeActionUndone;
}

unsigned int AKTreeHistoryActionOnCreate::ActionKindOnRedone() const
{
    return kAKTreeActionCreated | kAKTreeActionRedone;
}

int AKTreeHistoryActionOnCreate::Undo(AKHistoryFile const& file, bool inGroup, AKTreeSel* resultSel,
                                      AKDictionary* moreInfo)
{
    *resultSel = kAKNullTreeSel;
    *moreInfo = kAKNullDictionary;
    // The result selection stays null even on success, because the nodes have left the tree.
    return RemoveRecordedNodes(file, inGroup);
}

int AKTreeHistoryActionOnCreate::Redo(AKHistoryFile const& file, bool inGroup, AKTreeSel* resultSel,
                                      AKDictionary* moreInfo)
{
    *resultSel = kAKNullTreeSel;
    *moreInfo = kAKNullDictionary;
    // On failure the result selection stays at the null value set above.
    return RecreateRecordedNodes(file, inGroup, resultSel);
}

// --- Removing ---

int AKTreeHistoryActionOnCreate::RemoveRecordedNodes(AKHistoryFile const& file, bool inGroup)
{
    if (fTree == nullptr || fSecondFile == nullptr)
        return kAKErrorMiscellaneous;
    AKNodeIDArray topIDs;
    AKNodeArray nodes;
    // The caller must have placed the file at the signature, since this method does not seek in
    // it.
    int status = AKFileCheckSignat32(file, fSignature);
    if (status == 0)
        status = AKTreeHistoryReadNodeIDs(file, &topIDs);
    // The recorded snapshots are passed over because the live nodes are the ones saved and
    // removed; they may have changed since the payload was written.
    if (status == 0)
        status = AKNodeArray::SkipNodesFromFile(file);
    if (status == 0)
        status = nodes.FillWithNodesOfID(topIDs, fTree->GetNodes());

    unsigned long long recordPosition = 0;
    // The record is written while the nodes are still in the tree, because afterwards there would
    // be nothing left to write.
    if (status == 0)
        status = AppendToSecondFile(topIDs, nodes, &recordPosition);
    AKTreeSelWithRawSelNodes const selection(fTree, nodes);
    // Prepared before the deletion, while the selection still refers to nodes in the tree. A
    // failure here returns with the tree unchanged.
    if (status == 0)
        status = AKTreeHistoryPrepareStamps(fNotifier, selection, kAKTreeActionDeleted);
    if (status != 0)
        return status;
    // If the tree refuses, fSecondFilePos keeps its former value and the record just appended is
    // not referred to.
    status = fTree->DoTreeSelDelete(selection);
    // Marks are never left pending, whatever the tree answered.
    AKTreeHistoryUpdateStamps(fNotifier, inGroup);
    // Only a complete record, of nodes actually removed, is read back by redo.
    if (status == 0)
        fSecondFilePos = recordPosition;
    return status;
}

int AKTreeHistoryActionOnCreate::AppendToSecondFile(AKNodeIDArray const& topIDs, AKNodeArray const& nodes,
                                                    unsigned long long* position)
{
    AKFile& file = *fSecondFile;
    // Appending keeps earlier records intact. If the file ends at 4096, the new record starts
    // there and 4096 is the position handed back.
    int status = file.Seek(0, kAKFileWhenceEnd);
    if (status == 0)
        status = file.GetPos(position);
    if (status == 0)
        status = AKFileWriteSignat32(file, fSignature);
    if (status == 0)
        status = AKTreeHistoryWriteNodeIDs(file, topIDs);
    if (status == 0)
        status = nodes.WriteNodesWithRChildrenToFile(file);
    // The nodes leave the tree only once their record is on the file.
    if (status == 0)
        status = file.Flush();
    return status;
}

// --- Re-creating ---

int AKTreeHistoryActionOnCreate::ReadRecordedNodes(AKFile const& file, AKNodeIDArray* topIDs, AKNodeArray* nodes) const
{
    // The read order mirrors AppendToSecondFile and Stack, so one reader serves both the second
    // file and the payload.
    int status = AKFileCheckSignat32(file, fSignature);
    if (status == 0)
        status = AKTreeHistoryReadNodeIDs(file, topIDs);
    if (status == 0)
        status =
            nodes->InitNodesFromFile(file, AKReadKind::BroughtBack, fTree->GetAllocator(), fTree->GetContextObject());
    if (status != 0)
        return status;
    // Sorting serves the later binary search by ID and puts duplicates side by side: 3, 5, 9
    // passes the check below, while 3, 5, 5 is refused.
    nodes->SortByID();
    if (!nodes->IsStrictlySortedByID())
        return kAKErrorTreeNodeBadID;
    // Joins the nodes to one another while they are still detached. Links to nodes outside the set
    // are resolved after insertion into the tree.
    nodes->RelinkNodesFromLinkIDs();
    return 0;
}

int AKTreeHistoryActionOnCreate::RecreateRecordedNodes(AKHistoryFile const& file, bool inGroup, AKTreeSel* resultSel)
{
    if (fTree == nullptr || fSecondFile == nullptr)
        return kAKErrorMiscellaneous;
    AKFile const* source = &file;
    int status = 0;
    // For a deletion, the first undo finds no position and reads the payload. A redo then removes
    // the nodes and sets the position, so the next undo reads the second file and gets the nodes
    // as that redo found them.
    if (fSecondFilePos != kAKTreeHistoryNoSecondFilePos) {
        source = fSecondFile;
        status = fSecondFile->SetPos(fSecondFilePos);
    }
    AKNodeIDArray topIDs;
    DetachedNodes read;
    if (status == 0)
        status = ReadRecordedNodes(*source, &topIDs, &read.Nodes());
    AKNodeArray tops;
    // The top nodes are looked up among the nodes just read, since the tree does not hold them
    // yet.
    if (status == 0)
        status = tops.FillWithNodesOfID(topIDs, read.Nodes());
    // Every place the nodes go back to must exist before anything changes.
    if (status == 0)
        status = AKTreeHistoryCheckRecreatedNodes(read.Nodes(), *fTree);
    if (status != 0)
        return status;

    AKTreeHistoryInsertRecreatedNodes(*fTree, read.Nodes());
    // Must follow the insertion directly: the tree now holds these nodes, and the destructor of
    // read would otherwise delete them.
    read.Release();
    AKTreeSelWithRawSelNodes const selection(fTree, tops);
    // Prepared after the insertion, unlike in a removal, because the selection needs nodes that
    // are in the tree.
    status = AKTreeHistoryPrepareStamps(fNotifier, selection, kAKTreeActionCreated);
    if (status == 0)
        AKTreeHistoryUpdateStamps(fNotifier, inGroup);
    *resultSel = selection;
    return status;
}
