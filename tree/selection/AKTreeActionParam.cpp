/*
 * Fills, copies and resets the record that accompanies a tree action. The With setters return the
 * record itself so that calls can be chained; those for the target end in WithTargetNode, and
 * those for the input selection replace the same field, so the last call wins. Results are kept in
 * separate fields, which CopyResults carries from one record to another. The time range of the
 * result selection is derived from the flags and the more info, so these must be set before
 * LowUpdateResultTreeSelTimeSelFromMoreInfo is called.
 */
#include "tree/selection/AKTreeActionParam.h"

#include "foundation/system/AKLog.h"
#include "tree/nodes/AKNode.h"
#include "tree/nodes/AKNodeArray.h"
#include "tree/objects/AKObject.h"
#include "foundation/system/AKStatus.h"
#include "tree/AKTree.h"
#include "tree/selection/AKTreeSelWithNode.h"
#include "foundation/values/AKValueTyped.h"
#include "tree/history/QVCommandInfo.h"

AKTreeActionParam::AKTreeActionParam(AKTree* tree) : fTree(tree) {}

// Callers share this one const record; copy it to get one that can be filled in.
AKTreeActionParam const& AKNullTreeActionParamShared()
{
    static AKTreeActionParam const sNull(nullptr);
    return sNull;
}

// --- What causes the action ---

void AKTreeActionParam::SetActionName(int commandID, AKString const& name)
{
    fCommandID = commandID;
    fActionName = name;
}

void AKTreeActionParam::SetActionName(QVCommandInfo const& command)
{
    SetActionName(command.GetCommandID(), command.GetMenuLabel());
}

AKTreeActionParam& AKTreeActionParam::WithActionNameOf(AKTreeActionParam const& other)
{
    SetActionName(other.fCommandID, other.fActionName);
    return *this;
}

AKTreeActionParam& AKTreeActionParam::WithOverrideHistory(bool overrideHistory)
{
    fOverrideHistory = overrideHistory;
    return *this;
}

// --- Where nodes go ---

AKTreeActionParam& AKTreeActionParam::WithTargetNode(AKNode* node, AKLinkMode mode)
{
    fTargetNode = node;
    fLinkMode = mode;
    return *this;
}

// The ID is resolved during this call and only the pointer is kept, so a node created later under
// that ID is not picked up.
AKTreeActionParam& AKTreeActionParam::WithTargetNodeID(AKNodeID nodeID, AKLinkMode mode)
{
    return WithTargetNode(fTree != nullptr ? fTree->GetNode(nodeID) : nullptr, mode);
}

AKTreeActionParam& AKTreeActionParam::WithTargetObject(AKObject* object, AKLinkMode mode)
{
    return WithTargetNode(object != nullptr ? object->GetNodeOwner() : nullptr, mode);
}

// The pointer is taken without comparing the two records' trees.
AKTreeActionParam& AKTreeActionParam::WithTargetNodeOf(AKTreeActionParam const& other)
{
    return WithTargetNode(other.fTargetNode, other.fLinkMode);
}

// --- The input selection ---

AKTreeActionParam& AKTreeActionParam::WithTreeSel(AKTreeSel const& selection)
{
    // This test comes first so that a record with a tree accepts the shared empty selection
    // quietly; otherwise its null tree would differ from fTree and log the conflict below.
    if (selection.GetTree() == nullptr && selection.IsEmpty()) {
        fTreeSel = kAKNullTreeSel;
    } else if (selection.GetTree() == fTree) {
        fTreeSel = selection;
    } else {
        AKLogWarning(kAKWarningTreeActionParamWrongOwner,
                     "Conflict in WithTreeSel() between tree-sels that don't have the same tree-owner");
        fTreeSel = kAKNullTreeSel;
    }
    return *this;
}

// After this call the selection's tree may differ from GetTree(), so code using the nodes must ask
// the selection for its tree.
AKTreeActionParam& AKTreeActionParam::WithFarTreeSel(AKTreeSel const& selection)
{
    fTreeSel = selection;
    return *this;
}

AKTreeActionParam& AKTreeActionParam::WithTreeObject(AKObject const* object)
{
    fTreeSel = AKTreeSelWithObject(fTree, object);
    return *this;
}

AKTreeActionParam& AKTreeActionParam::WithTreeObjects(ATObjectArray<AKObject> const& objects)
{
    fTreeSel = AKTreeSelWithObjects(fTree, objects);
    return *this;
}

AKTreeActionParam& AKTreeActionParam::WithTreeNodes(AKNodeArray const& nodes)
{
    fTreeSel = AKTreeSelWithNodes(fTree, nodes);
    return *this;
}

// Unlike with WithTreeNodes, the list is not normalised: duplicates, or a node beside its own
// descendant, stay in the selection.
AKTreeActionParam& AKTreeActionParam::WithTreeRawSelNodes(AKNodeArray const& nodes)
{
    fTreeSel = AKTreeSelWithRawSelNodes(fTree, nodes);
    return *this;
}

AKTreeActionParam& AKTreeActionParam::WithTreeChildrenOfNode(AKNode const* node)
{
    fTreeSel = AKTreeSelWithChildrenOfNode(fTree, node);
    return *this;
}

// --- New objects ---

AKTreeActionParam& AKTreeActionParam::WithNewObject(AKObject* object)
{
    fNewObjects.Clear();
    if (object != nullptr)
        fNewObjects.Push(object);
    return *this;
}

AKTreeActionParam& AKTreeActionParam::WithNewObjects(ATObjectArray<AKObject> const& objects)
{
    fNewObjects = objects;
    return *this;
}

// --- Post-treatment ---

AKTreeActionParam& AKTreeActionParam::WithPostTreatmentClient(AKTreeActionPostTreatmentClient* client)
{
    fPostTreatmentClient = client;
    return *this;
}

// A missing client answers 0, the status that lets the action go on to its recording.
int AKTreeActionParam::CallPostTreatmentClient(int commandID, AKTreeSel const& result) const
{
    return fPostTreatmentClient != nullptr ? fPostTreatmentClient->PostTreatment(commandID, result) : 0;
}

// --- Results ---

void AKTreeActionParam::CopyResults(AKTreeActionParam const& other)
{
    if (&other == this)
        return;
    // The new objects are not copied, although ClearResults empties them along with the results.
    fResultFlags = other.fResultFlags;
    fResultTreeSel = other.fResultTreeSel;
    fMoreInfo = other.fMoreInfo;
}

// This also empties an input, the new objects, so call it before WithNewObject or WithNewObjects,
// not after.
void AKTreeActionParam::ClearResults()
{
    fNewObjects.Clear();
    fResultFlags = 0;
    fResultTreeSel = kAKNullTreeSel;
    fMoreInfo.Clear();
}

void AKTreeActionParam::LowUpdateResultTreeSelTimeSelFromMoreInfo()
{
    static AKString const sKeyRedo(kAKTreeActionKeyTrackPartRedo);
    static AKString const sKeyUndo(kAKTreeActionKeyTrackPartUndo);

    if (fMoreInfo.IsEmpty())
        return;
    AKTimeIntv range = kAKNullTimeIntv;
    // Done or redone is tried before undone. Flags 0x104 (redone, created) masked with 0x5 give
    // 0x4, so "TrackPartR" is read; flags 0x802 (undone, revised) give 0 here and 0x2 in the next
    // test, so "TrackPartU" is read. If neither branch applies, the selection keeps the time range
    // it had.
    if ((fResultFlags & (kAKTreeActionDone | kAKTreeActionRedone)) != 0 &&
        AKValueGetasAKTimeIntv(fMoreInfo.GetValue(sKeyRedo), &range, true)) {
        fResultTreeSel.SetTimeSel(range);
    } else if ((fResultFlags & kAKTreeActionUndone) != 0 &&
               AKValueGetasAKTimeIntv(fMoreInfo.GetValue(sKeyUndo), &range, true)) {
        fResultTreeSel.SetTimeSel(range);
    }
}
