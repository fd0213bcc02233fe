// Revision actions of the history.

#include "tree/history/AKTreeHistoryActionOnRevise.h"

#include "foundation/files/AKFileChunk.h"
#include "tree/nodes/AKNode.h"
#include "foundation/system/AKStatus.h"
#include "tree/AKTree.h"
#include "tree/selection/AKTreeActionParam.h"
#include "tree/history/internal/AKTreeHistoryActionIO.h"
#include "tree/history/AKHistoryFile.h"
#include "tree/history/AKTreeHistory.h"
#include "tree/selection/AKTreeSelWithNode.h"

// Records a revision as node snapshots and replays it by re-reading the nodes in place, so they
// keep their identity in the tree. Stack writes the state after the revision; the state before it
// comes from each node's previous snapshot. Each replay first appends the nodes as it finds them
// to the second file, and on success notes that position for the opposite direction. Undo and Redo
// thus hand states to each other through fRedoFormPos and fUndoFormPos, and changes made between
// them are kept.
AKTreeHistoryActionOnRevise::AKTreeHistoryActionOnRevise(int commandID, AKString const& name,
                                                         AKTreeSel const& selection, AKDictionary const& moreInfo,
                                                         bool withChildren)
    : AKTreeHistoryAction(kAKTreeHistoryActionRevise, commandID, name, selection), fMoreInfo(moreInfo),
      fWithChildren(withChildren)
{
    // A revision replaces the previous one only when both cover the same nodes.
    SetMergeVariant(withChildren ? 1 : 0);
}

void AKTreeHistoryActionOnRevise::Setup(AKTreeHistory const* history, unsigned int actionID, unsigned int groupNumber,
                                        unsigned long long chunkPosition)
{
    AKTreeHistoryAction::Setup(history, actionID, groupNumber, chunkPosition);
    // May be null; AppendToSecondFile then fails, which stops both replays before a node changes.
    fSecondFile = history != nullptr ? history->GetSecondFile() : nullptr;
}

int AKTreeHistoryActionOnRevise::Stack(AKHistoryFile& file)
{
    int status = AKTreeHistoryCheckTreeSel(fTreeSel, fTree);
    // These are the selected nodes alone. Descendants are not listed, because ReadRevisedNodes
    // gathers them again from the tree.
    AKNodeIDArray nodeIDs;
    fTreeSel.GetNodes().GrabNodeIDs(&nodeIDs);
    AKNodeArray written(fTreeSel.GetNodes());
    if (fWithChildren)
        fTreeSel.GetNodes().GrabNodesWithRChildren(&written);
    if (status == 0)
        status = AKFileWriteSignat32(file, fSignature);
    if (status == 0)
        status = AKTreeHistoryWriteNodeIDs(file, nodeIDs);
    // Passed as false because descendants, where wanted, are already in written.
    if (status == 0)
        status = AKTreeHistoryWriteSnapshots(file, written, false);
    ForgetTreeSel();
    return status;
}

unsigned int AKTreeHistoryActionOnRevise::ActionKindOnUndone() const
{
    return kAKTreeActionRevised | kAKTreeActionUndone;
}

unsigned int AKTreeHistoryActionOnRevise::ActionKindOnRedone() const
{
    return kAKTreeActionRevised | kAKTreeActionRedone;
}

// Leaves the file just past the ID list, at the node snapshots; Redo relies on this to read them
// directly. The first output is the selection to report, the second the nodes to re-read.
int AKTreeHistoryActionOnRevise::ReadRevisedNodes(AKFile const& file, AKNodeArray* revised, AKNodeArray* reread) const
{
    if (fTree == nullptr)
        return kAKErrorMiscellaneous;
    AKNodeIDArray nodeIDs;
    int status = AKFileCheckSignat32(file, fSignature);
    if (status == 0)
        status = AKTreeHistoryReadNodeIDs(file, &nodeIDs);
    if (status == 0)
        status = revised->FillWithNodesOfID(nodeIDs, fTree->GetNodes());
    if (status != 0)
        return status;
    // The descendants are those in the tree now, gathered by the same call Stack used for its
    // snapshots.
    if (fWithChildren)
        revised->GrabNodesWithRChildren(reread);
    else
        *reread = *revised;
    return 0;
}

int AKTreeHistoryActionOnRevise::Complete(AKNodeArray const& revised, bool inGroup, AKTreeSel* resultSel,
                                          AKDictionary* moreInfo)
{
    // Covers the revised nodes but not descendants re-read along with them.
    AKTreeSelWithRawSelNodes const selection(fTree, revised);
    int status = AKTreeHistoryPrepareStamps(fNotifier, selection, kAKTreeActionRevised);
    // Called even if the preparation failed, and the failure is still returned.
    AKTreeHistoryUpdateStamps(fNotifier, inGroup);
    *resultSel = selection;
    *moreInfo = fMoreInfo;
    return status;
}

int AKTreeHistoryActionOnRevise::AppendToSecondFile(AKNodeArray const& nodes, unsigned long long* position)
{
    if (fSecondFile == nullptr)
        return kAKErrorMiscellaneous;
    AKFile& file = *fSecondFile;
    // Earlier records may still be referred to by a stored position, so new ones go to the end of
    // the file.
    int status = file.Seek(0, kAKFileWhenceEnd);
    if (status == 0)
        status = file.GetPos(position);
    if (status == 0)
        status = nodes.WriteNodesToFile(file, true);
    // The nodes change only once their record is on the file.
    if (status == 0)
        status = file.Flush();
    return status;
}

int AKTreeHistoryActionOnRevise::ReinitFromSecondFile(AKNodeArray& nodes, unsigned long long position)
{
    // The seek is needed each time because appending has moved the file to its end. fSecondFile is
    // not null here, since both callers have appended to it first.
    int const status = fSecondFile->SetPos(position);
    return status != 0 ? status : nodes.ReinitNodesFromFile(*fSecondFile);
}

int AKTreeHistoryActionOnRevise::Undo(AKHistoryFile const& file, bool inGroup, AKTreeSel* resultSel,
                                      AKDictionary* moreInfo)
{
    *resultSel = kAKNullTreeSel;
    *moreInfo = kAKNullDictionary;
    AKNodeArray revised;
    AKNodeArray reread;
    int status = ReadRevisedNodes(file, &revised, &reread);
    if (status != 0)
        return status;

    // The state before this revision: what the last redo found, else each
    // node's previous snapshot. All are found before any node changes.
    AKHistoryFile::AKChunkList const& snapshots = file.GetChunkList();
    ATArray<unsigned long long> positions;
    // Needed just for an undo with no earlier redo behind it. A position of 0 means the node has
    // no previous snapshot, and the undo fails with nothing changed.
    if (fUndoFormPos == kAKTreeHistoryNoSecondFilePos) {
        positions.Reserve(reread.Count());
        for (AKNode const* node : reread) {
            unsigned long long const position = snapshots.GetPreviousChunkPosForNode(node->GetID());
            if (position == 0)
                return kAKErrorMiscellaneous;
            positions.Push(position);
        }
    }
    // The nodes as this undo finds them, for the redo.
    unsigned long long found = 0;
    // Must come before the re-read, which overwrites the state that a redo has to bring back.
    status = AppendToSecondFile(reread, &found);
    if (status != 0)
        return status;
    if (fUndoFormPos != kAKTreeHistoryNoSecondFilePos) {
        // Example: the first undo reads the old snapshots and saves the nodes at 1000. The redo
        // saves what it finds at 1400 and reads 1000; the next undo reads 1400.
        status = ReinitFromSecondFile(reread, fUndoFormPos);
    } else {
        // Previous snapshots may come from different actions and lie apart in the file, so each
        // node gets its own seek. The index pairs node i with position i.
        for (unsigned int i = 0; i < reread.Count() && status == 0; ++i) {
            status = file.SetPos(positions[i]);
            if (status == 0)
                status = reread[i]->ReinitNodeFromFile(file);
        }
    }
    if (status != 0)
        return status;
    // Stored after the re-read succeeded; a failed undo leaves the former redo position in place.
    fRedoFormPos = found;
    return Complete(revised, inGroup, resultSel, moreInfo);
}

int AKTreeHistoryActionOnRevise::Redo(AKHistoryFile const& file, bool inGroup, AKTreeSel* resultSel,
                                      AKDictionary* moreInfo)
{
    *resultSel = kAKNullTreeSel;
    *moreInfo = kAKNullDictionary;
    AKNodeArray revised;
    AKNodeArray reread;
    int status = ReadRevisedNodes(file, &revised, &reread);
    // The nodes as this redo finds them, for the undo.
    unsigned long long found = 0;
    // Appending uses the second file, so the history file stays at the payload's snapshots for the
    // read below.
    if (status == 0)
        status = AppendToSecondFile(reread, &found);
    // The state after this revision: what the last undo found, else the
    // payload's own chunks.
    if (status == 0)
        status = fRedoFormPos != kAKTreeHistoryNoSecondFilePos ? ReinitFromSecondFile(reread, fRedoFormPos)
                                                               : reread.ReinitNodesFromFile(file);
    if (status != 0)
        return status;
    // From now on an undo restores this record instead of looking for previous snapshots.
    fUndoFormPos = found;
    return Complete(revised, inGroup, resultSel, moreInfo);
}
