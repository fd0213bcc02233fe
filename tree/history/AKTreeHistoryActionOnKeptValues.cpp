// Kept-values actions of the history.

#include "tree/history/AKTreeHistoryActionOnKeptValues.h"

#include "foundation/files/AKFileChunk.h"
#include "foundation/files/ATNumbersLow.h"
#include "foundation/system/AKStatus.h"
#include "tree/AKTree.h"
#include "tree/history/AKHistoryFile.h"
#include "tree/history/internal/AKTreeHistoryActionIO.h"
#include "tree/nodes/AKNode.h"
#include "tree/objects/AKObject.h"
#include "tree/selection/AKTreeActionParam.h"
#include "tree/selection/AKTreeSelWithNode.h"

#include <utility>

namespace {

// The values of `to` whose keys the object still holds at their value in
// `from`, and those that move on their own (a playing head's time moved
// since the step by playing, not by anyone's hand).
AKDictionary StillAsLeft(AKObject const& object, AKDictionary const& from, AKDictionary const& to)
{
    AKDictionary now;
    // One reading of the object's current values serves the comparison of every key below.
    object.akmGrabKeptValues(now);
    AKDictionary put;
    for (auto const& entry : to.Entries()) {
        // With from 5 and to 2, an object still at 5 gets 2. If it was set to 8 in the meantime,
        // the key is left out and 8 stays. A running value skips the comparison.
        if (object.akmIsKeptValueRunning(entry.first) || now.GetValue(entry.first) == from.GetValue(entry.first))
            put.SetValue(entry.first, entry.second);
    }
    return put;
}

}  // namespace

// The dictionaries are matched to nodes by index, so both vectors must follow the selection's
// order. They are taken by value and moved into the action.
AKTreeHistoryActionOnKeptValues::AKTreeHistoryActionOnKeptValues(int commandID, AKString const& name,
                                                                 AKTreeSel const& selection,
                                                                 std::vector<AKDictionary> before,
                                                                 std::vector<AKDictionary> after)
    : AKTreeHistoryAction(kAKTreeHistoryActionKeptValues, commandID, name, selection), fBefore(std::move(before)),
      fAfter(std::move(after))
{}

int AKTreeHistoryActionOnKeptValues::Stack(AKHistoryFile& file)
{
    int status = AKTreeHistoryCheckTreeSel(fTreeSel, fTree);
    AKNodeIDArray nodeIDs;
    fTreeSel.GetNodes().GrabNodeIDs(&nodeIDs);
    // Checked before the first write, so a mismatch leaves no partial record: three nodes need
    // three dictionaries on each side.
    if (status == 0 && (nodeIDs.Count() != fBefore.size() || nodeIDs.Count() != fAfter.size()))
        status = kAKErrorMiscellaneous;
    if (status == 0)
        status = AKFileWriteSignat32(file, fSignature);
    if (status == 0)
        status = AKFileWriteUInt32(file, nodeIDs.Count());
    // Each node's ID is followed by its before and after dictionaries. Replay reads in the same
    // order, so the two loops must change together.
    for (unsigned int i = 0; status == 0 && i < nodeIDs.Count(); ++i) {
        status = AKFileWriteAKNodeID(file, nodeIDs[i]);
        if (status == 0)
            status = fBefore[i].WriteToFile(file);
        if (status == 0)
            status = fAfter[i].WriteToFile(file);
    }
    // Dropped after a failure as well, so the action cannot be stacked a second time with its
    // values.
    fBefore.clear();
    fAfter.clear();
    ForgetTreeSel();
    return status;
}

unsigned int AKTreeHistoryActionOnKeptValues::ActionKindOnUndone() const
{
    // Both directions change values on existing nodes, so undo and redo both report a revision.
    return kAKTreeActionRevised | kAKTreeActionUndone;
}

unsigned int AKTreeHistoryActionOnKeptValues::ActionKindOnRedone() const
{
    return kAKTreeActionRevised | kAKTreeActionRedone;
}

int AKTreeHistoryActionOnKeptValues::Undo(AKHistoryFile const& file, bool inGroup, AKTreeSel* resultSel,
                                          AKDictionary* moreInfo)
{
    *moreInfo = kAKNullDictionary;
    // The flag picks which side is expected on the object and which is put back.
    return Replay(file, true, inGroup, resultSel);
}

int AKTreeHistoryActionOnKeptValues::Redo(AKHistoryFile const& file, bool inGroup, AKTreeSel* resultSel,
                                          AKDictionary* moreInfo)
{
    *moreInfo = kAKNullDictionary;
    return Replay(file, false, inGroup, resultSel);
}

// Works in two passes: the first reads the payload and finds the nodes, the second sets values. A
// read error or missing node therefore returns with the objects untouched.
int AKTreeHistoryActionOnKeptValues::Replay(AKFile const& file, bool undo, bool inGroup, AKTreeSel* resultSel)
{
    *resultSel = kAKNullTreeSel;
    if (fTree == nullptr)
        return kAKErrorMiscellaneous;
    int status = AKFileCheckSignat32(file, fSignature);
    unsigned int count = 0;
    if (status == 0)
        status = AKFileReadUInt32(file, &count);
    // Everything is read and every node found before any value changes.
    AKNodeArray nodes;
    // These two stay parallel to nodes: all three grow together at the end of a successful round,
    // so index i means the same node in each.
    std::vector<AKDictionary> before;
    std::vector<AKDictionary> after;
    for (unsigned int i = 0; status == 0 && i < count; ++i) {
        AKNodeID nodeID = kAKNullNodeID;
        status = AKFileReadAKNodeID(file, &nodeID);
        AKDictionary one;
        AKDictionary other;
        if (status == 0)
            status = one.ReadFromFile(file);
        if (status == 0)
            status = other.ReadFromFile(file);
        // The ID is meaningful only if the reads succeeded, so the tree is not asked otherwise.
        AKNode* const node = status == 0 ? fTree->GetNode(nodeID) : nullptr;
        // A node without an object has nowhere to put the values and is treated like a missing
        // one.
        if (status == 0 && (node == nullptr || node->GetObject() == nullptr))
            status = kAKErrorTreeNodeBadID;
        if (status != 0)
            break;
        nodes.Push(node);
        before.push_back(std::move(one));
        after.push_back(std::move(other));
    }
    if (status != 0)
        return status;
    for (unsigned int i = 0; i < nodes.Count(); ++i) {
        AKObject* const object = nodes[i]->GetObject();
        // For a value changed from 10 to 30, undo expects 30 and puts back 10, while redo expects
        // 10 and puts back 30.
        AKDictionary const& from = undo ? after[i] : before[i];
        AKDictionary const& to = undo ? before[i] : after[i];
        object->akmSetKeptValues(StillAsLeft(*object, from, to));
    }
    AKTreeSelWithRawSelNodes const selection(fTree, nodes);
    status = AKTreeHistoryPrepareStamps(fNotifier, selection, kAKTreeActionRevised);
    // Runs whatever the preparation returned; that status is still handed to the caller.
    AKTreeHistoryUpdateStamps(fNotifier, inGroup);
    *resultSel = selection;
    return status;
}
