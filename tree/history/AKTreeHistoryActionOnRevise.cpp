// Revision actions of the history.

#include "tree/history/AKTreeHistoryActionOnRevise.h"

#include "foundation/files/AKFileChunk.h"
#include "tree/nodes/AKNode.h"
#include "tree/objects/AKObject.h"
#include "foundation/system/AKStatus.h"
#include "tree/AKTree.h"
#include "tree/selection/AKTreeActionParam.h"
#include "tree/history/internal/AKTreeHistoryActionIO.h"
#include "tree/history/AKHistoryFile.h"
#include "tree/history/internal/AKTreeHistoryNodeStates.h"
#include "foundation/system/AKLog.h"
#include "tree/selection/AKTreeSelWithNode.h"

#include <utility>
#include <vector>

namespace {

// The chunk of the states that revised nodes had before the step, when
// they changed outside commands since their latest snapshot ('PRIO').
constexpr unsigned int kPriorStatesChunkSignature = 0x5052494F;

// Writes the prior states that the history took of these nodes, each a
// snapshot; nothing when it took none.
int WritePriorStates(AKHistoryFile& file, AKNodeArray const& nodes)
{
    std::vector<std::pair<AKNodeID, AKNodeStateBytes>> states;
    for (AKNode const* node : nodes) {
        AKNodeStateBytes state;
        if (file.TakePendingState(node->GetID(), &state))
            states.emplace_back(node->GetID(), std::move(state));
    }
    if (states.empty())
        return 0;
    AKFileChunk chunk(kPriorStatesChunkSignature);
    int status = AKFileWriteChunkHeader(file, chunk);
    if (status == 0)
        status = AKFileWriteUInt32(file, static_cast<unsigned int>(states.size()));
    AKHistoryFile::AKChunkList& snapshots = file.GetChunkList();
    snapshots.SetRecording(true);
    for (auto const& each : states) {
        unsigned long long position = 0;
        if (status == 0)
            status = file.GetPos(&position);
        if (status == 0)
            status = file.Write(each.second.data(), each.second.size());
        if (status == 0)
            snapshots.AddChunkPos(position, each.first);
    }
    snapshots.SetRecording(false);
    if (status == 0)
        status = AKFileWriteChunkComplete(file, chunk);
    return status;
}

// Steps over the prior states, when the payload has them.
int SkipPriorStates(AKFile const& file)
{
    unsigned long long position = 0;
    unsigned int signature = 0;
    int status = file.GetPos(&position);
    if (status == 0)
        status = AKFileReadSignat32(file, &signature);
    if (status == 0)
        status = file.SetPos(position);
    if (status == 0 && signature == kPriorStatesChunkSignature)
        status = AKFileSkipChunk(file, kPriorStatesChunkSignature);
    return status;
}

}  // namespace

AKTreeHistoryActionOnRevise::AKTreeHistoryActionOnRevise(int commandID, AKString const& name,
                                                         AKTreeSel const& selection, AKDictionary const& moreInfo,
                                                         bool withChildren)
    : AKTreeHistoryAction(kAKTreeHistoryActionRevise, commandID, name, selection), fMoreInfo(moreInfo),
      fWithChildren(withChildren)
{
    // A revision replaces the previous one only when both cover the same nodes.
    SetMergeVariant(withChildren ? 1 : 0);
}

int AKTreeHistoryActionOnRevise::Stack(AKHistoryFile& file)
{
    int status = AKTreeHistoryCheckTreeSel(fTreeSel, fTree);
    AKNodeIDArray nodeIDs;
    fTreeSel.GetNodes().GrabNodeIDs(&nodeIDs);
    AKNodeArray written(fTreeSel.GetNodes());
    if (fWithChildren)
        fTreeSel.GetNodes().GrabNodesWithRChildren(&written);
    written.GrabNodeIDs(&fWrittenNodeIDs);
    if (status == 0)
        status = AKFileWriteSignat32(file, fSignature);
    if (status == 0)
        status = AKTreeHistoryWriteNodeIDs(file, nodeIDs);
    if (status == 0)
        status = WritePriorStates(file, written);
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

int AKTreeHistoryActionOnRevise::ReadRevisedNodes(AKFile const& file, AKNodeArray* revised, AKNodeArray* reread) const
{
    if (fTree == nullptr)
        return kAKErrorMiscellaneous;
    AKNodeIDArray nodeIDs;
    int status = AKFileCheckSignat32(file, fSignature);
    if (status == 0)
        status = AKTreeHistoryReadNodeIDs(file, &nodeIDs);
    if (status == 0)
        status = SkipPriorStates(file);
    if (status == 0)
        status = revised->FillWithNodesOfID(nodeIDs, fTree->GetNodes());
    if (status != 0)
        return status;
    if (fWithChildren)
        revised->GrabNodesWithRChildren(reread);
    else
        *reread = *revised;
    return 0;
}

int AKTreeHistoryActionOnRevise::Complete(AKNodeArray const& revised, bool inGroup, AKTreeSel* resultSel,
                                          AKDictionary* moreInfo)
{
    AKTreeSelWithRawSelNodes const selection(fTree, revised);
    int status = AKTreeHistoryPrepareStamps(fNotifier, selection, kAKTreeActionRevised);
    AKTreeHistoryUpdateStamps(fNotifier, inGroup);
    *resultSel = selection;
    *moreInfo = fMoreInfo;
    return status;
}

int AKTreeHistoryActionOnRevise::ReplayNodes(AKHistoryFile const& file, AKNodeArray const& nodes, bool undo) const
{
    // The states the step goes from and to: the node's latest snapshot and
    // the one before it (this step's own state and the state before it).
    // All are read before any node changes.
    AKHistoryFile::AKChunkList const& snapshots = file.GetChunkList();
    std::vector<AKNodeStateBytes> merged(nodes.Count());
    for (unsigned int i = 0; i < nodes.Count(); ++i) {
        AKNodeID const nodeID = nodes[i]->GetID();
        unsigned long long const latest = snapshots.GetCurrentChunkPosForNode(nodeID);
        unsigned long long const previous = snapshots.GetPreviousChunkPosForNode(nodeID);
        if (latest == 0 || (undo && previous == 0))
            return kAKErrorMiscellaneous;
        AKNodeStateBytes target;
        int status = AKTreeHistoryReadNodeState(file, undo ? previous : latest, &target);
        if (status != 0)
            return status;
        // A node never changed outside commands takes the recorded state
        // whole, as do the first states of a node.
        AKObject const* const object = nodes[i]->GetObject();
        bool const changedOutside =
            file.WasChangedOutsideCommands(nodeID) || (object != nullptr && object->IsChangedOutsideCommands());
        if (!changedOutside || (!undo && previous == 0)) {
            merged[i] = std::move(target);
            continue;
        }
        // Only what the step changed moves: the values set outside
        // commands since stay as the node has them now.
        // A node replayed earlier in the same step is taken as that replay
        // left it: an object may keep a value of its own while it is not
        // yet back in its place.
        AKNodeStateBytes base;
        AKNodeStateBytes current;
        status = AKTreeHistoryReadNodeState(file, undo ? latest : previous, &base);
        if (status == 0 && !file.FindReplayedState(nodeID, &current))
            status = AKTreeHistoryGrabNodeState(*nodes[i], &current);
        if (status != 0)
            return status;
        AKTreeHistoryMergeNodeStates(base, current, target, &merged[i]);
    }
    int status = 0;
    for (unsigned int i = 0; i < nodes.Count() && status == 0; ++i) {
        status = AKTreeHistoryReinitNodeFromState(*nodes[i], merged[i]);
        file.NoteReplayedState(nodes[i]->GetID(), merged[i]);
    }
    return status;
}

int AKTreeHistoryActionOnRevise::Undo(AKHistoryFile const& file, bool inGroup, AKTreeSel* resultSel,
                                      AKDictionary* moreInfo)
{
    *resultSel = kAKNullTreeSel;
    *moreInfo = kAKNullDictionary;
    AKNodeArray revised;
    AKNodeArray reread;
    int status = ReadRevisedNodes(file, &revised, &reread);
    if (status == 0)
        status = ReplayNodes(file, reread, true);
    if (status != 0)
        return status;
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
    // The recorded nodes must still be the revised ones.
    AKFileChunk chunk(kAKNodeArrayChunkSignature);
    unsigned int count = 0;
    if (status == 0)
        status = AKFileReadCountedChunkHeader(file, &chunk, &count, 8);
    if (status == 0 && count != reread.Count())
        status =
            AKLogError(kAKErrorChunkBadItemCount, "In file \"%s\", bad item count in chunk", file.GetPath().c_str());
    if (status == 0)
        status = ReplayNodes(file, reread, false);
    if (status != 0)
        return status;
    return Complete(revised, inGroup, resultSel, moreInfo);
}
