// The tree handler's checks. They log nothing: each answers the first
// refusal in its order (listed in AKTreeHandler.h) and the caller reports it.

#include "tree/handler/AKTreeHandler.h"

#include "tree/objects/AKClass.h"
#include "tree/nodes/AKNode.h"
#include "tree/objects/AKObject.h"
#include "foundation/system/AKStatus.h"
#include "tree/AKTree.h"
#include "tree/selection/AKTreePasteboard.h"
#include "tree/selection/AKTreeSel.h"
#include "tree/selection/AKTreeSelCache.h"

namespace {

// Either output may be null, so a caller that only wants the verdict need not provide them.
void SetTargetOutputs(AKNode** target, AKLinkMode* mode, AKNode* node, AKLinkMode linkMode)
{
    if (target != nullptr)
        *target = node;
    if (mode != nullptr)
        *mode = linkMode;
}

}  // namespace

// --- Building blocks ---

int AKTreeHandler::CheckCanBeModified() const { return IsReadOnly() ? kAKErrorTreeHandlerReadOnly : 0; }

int AKTreeHandler::CheckOwnTreeSel(AKTreeActionParam const& param) const
{
    // A record built with a selection of another tree (WithFarTreeSel) is
    // refused like a record of another tree: the edit would reach nodes the
    // handler's history and notifier know nothing of. So is a selection
    // naming nodes of another tree (a one-object selection is built from
    // whatever object it is given).
    AKTreeSel const& selection = param.GetTreeSel();
    if (param.GetTree() != fTree || selection.GetTree() != fTree)
        return kAKErrorTreeHandlerBadTreeOwner;
    // Emptiness is not refused here: an empty selection of the right tree passes, and
    // CheckHasSomeTreeSel turns it away beforehand with its own error.
    if (!selection.IsEmpty() && !fTree->IsOwnerOfNodes(selection.GetNodes()))
        return kAKErrorTreeHandlerBadTreeOwner;
    return 0;
}

// The order decides which error is reported: read-only, then empty, then wrong owner. With
// writable false a read-only tree is accepted, which is what copying out of it needs.
int AKTreeHandler::CheckHasSomeTreeSel(AKTreeActionParam const& param, bool writable) const
{
    if (writable && IsReadOnly())
        return kAKErrorTreeHandlerReadOnly;
    if (param.GetTreeSel().IsEmpty())
        return kAKErrorTreeHandlerEmptyTreeSel;
    return CheckOwnTreeSel(param);
}

// A target of another tree is reported as a bad owner, a null one as missing. A null objectClass
// does not mean any class: it is refused as a bad type, as is a target node without an object.
int AKTreeHandler::CheckHasTargetNode(AKTreeActionParam const& param, AKClass const* objectClass, bool writable) const
{
    if (writable && IsReadOnly())
        return kAKErrorTreeHandlerReadOnly;
    if (param.GetTree() != fTree)
        return kAKErrorTreeHandlerBadTreeOwner;
    AKNode const* target = param.GetTargetNode();
    if (target != nullptr && !fTree->IsOwnerOfNode(target))
        return kAKErrorTreeHandlerBadTreeOwner;
    if (target == nullptr)
        return kAKErrorTreeHandlerNoTargetNode;
    AKObject const* object = target->GetObject();
    if (objectClass == nullptr || object == nullptr || !object->IsKindOf(objectClass))
        return kAKErrorTreeHandlerBadTargetNodeType;
    return 0;
}

int AKTreeHandler::CheckRemovableTreeSel(AKTreeActionParam const& param) const
{
    // The root test below only runs on a success, so an earlier refusal keeps its own error code.
    int status = CheckHasSomeTreeSel(param, true);
    // The root holds the whole tree: it can be neither removed nor moved,
    // nor can anything be put beside it.
    if (status == 0 && fTree != nullptr && param.GetTreeSel().GetNodes().Find(fTree->GetRootNode(), nullptr))
        status = kAKErrorTreeHandlerBadTreeSelType;
    return status;
}

// Unlike ResolveMoveOrCopyTarget this has no default folder to fall back on: the record itself
// must give both the node and the link mode. A result of 0 guarantees a non-null target of this
// tree, which both CheckAddNewObjects rely on when they call it.
int AKTreeHandler::CheckRecordTarget(AKTreeActionParam const& param) const
{
    AKNode const* target = param.GetTargetNode();
    if (target != nullptr && (fTree == nullptr || !fTree->IsOwnerOfNode(target)))
        return kAKErrorTreeHandlerBadTreeOwner;
    if (target == nullptr)
        return kAKErrorTreeHandlerNoTargetNode;
    if (param.GetLinkMode() == kAKLinkModeNone)
        return kAKErrorTreeHandlerNoLinkMode;
    return 0;
}

// Both outputs must be non-null here. They are written before the refusals, so the caller learns
// the place that was tried even when it is refused.
int AKTreeHandler::ResolveMoveOrCopyTarget(AKTreeActionParam const& param, AKNode** target, AKLinkMode* mode) const
{
    AKNode* node = param.GetTargetNode();
    AKLinkMode linkMode = param.GetLinkMode();
    // Without a target the record's link mode is dropped too. A record with a null target and
    // kAKLinkModeNone therefore still succeeds, as last child of the default folder, provided
    // there is one in this tree.
    if (node == nullptr) {
        node = GetDefaultFolderTargetNode(param.GetTreeSel().GetCommonBaseClass(), false);
        linkMode = kAKLinkModeLastChildren;
    }
    *target = node;
    *mode = linkMode;
    // Nodes are only ever linked inside the handler's own tree.
    if (node != nullptr && (fTree == nullptr || !fTree->IsOwnerOfNode(node)))
        return kAKErrorTreeHandlerBadTreeOwner;
    if (node == nullptr)
        return kAKErrorTreeHandlerNoTargetNode;
    // Only a record that names its own target can end here, as the default folder comes with its
    // mode.
    if (linkMode == kAKLinkModeNone)
        return kAKErrorTreeHandlerNoLinkMode;
    return 0;
}

// --- Checks of the actions ---

int AKTreeHandler::CheckDelete(AKTreeActionParam const& param) const { return CheckRemovableTreeSel(param); }

int AKTreeHandler::CheckRename(AKTreeActionParam const& param) const
{
    int status = CheckHasSomeTreeSel(param, true);
    // The root may be renamed, since CheckRemovableTreeSel is not used. A selection of two nodes
    // is a bad type, while an empty one was already refused as empty.
    if (status == 0 && param.GetTreeSel().CountNodes() != 1)
        status = kAKErrorTreeHandlerBadTreeSelType;
    return status;
}

// DoCutToPasteboard ends in the same deletion as DoDelete, so the same selections are refused.
int AKTreeHandler::CheckCutToPasteboard(AKTreeActionParam const& param) const { return CheckRemovableTreeSel(param); }

int AKTreeHandler::CheckCopyToPasteboard(AKTreeActionParam const& param) const
{
    // Copying leaves the tree as it is, so neither a read-only tree nor a selected root is an
    // obstacle.
    return CheckHasSomeTreeSel(param, false);
}

// Tries three places in turn: the record's target, the common parent of its selection, then the
// default folder for what the store holds. The record's link mode is ignored, as pasted nodes
// always go in as last children.
int AKTreeHandler::CheckPasteFromPasteboard(AKTreeActionParam const& param, AKTreeSelCache const* cache,
                                            AKNode** target, AKLinkMode* mode) const
{
    SetTargetOutputs(target, mode, nullptr, kAKLinkModeLastChildren);
    if (IsReadOnly())
        return kAKErrorTreeHandlerReadOnly;
    AKTreeSelCache const& store = cache != nullptr ? *cache : AKTreePasteboard::sShared;
    if (store.IsEmpty())
        return kAKErrorTreeHandlerEmptyPasteboard;

    // Only nodes of the handler's tree are candidates: a record may name a
    // target or a selection of another document.
    auto accepts = [this, &store](AKNode const* node) {
        // Null counts as not accepted, so each fallback below can be tried without a null test of
        // its own. Ownership comes before CanLink, so the store is never asked about a node of
        // another tree.
        return node != nullptr && fTree != nullptr && fTree->IsOwnerOfNode(node) &&
               store.CanLink(node, kAKLinkModeLastChildren);
    };
    AKNode* chosen = param.GetTargetNode();
    if (!accepts(chosen))
        chosen = param.GetTreeSel().GetCommonParent();
    if (!accepts(chosen))
        chosen = GetDefaultFolderTargetNode(store.GetCommonBaseClass(), true);
    if (!accepts(chosen))
        return kAKErrorTreeHandlerIncompatiblePasteboard;
    SetTargetOutputs(target, mode, chosen, kAKLinkModeLastChildren);
    return 0;
}

int AKTreeHandler::CheckDuplicate(AKTreeActionParam const& param) const { return CheckRemovableTreeSel(param); }

int AKTreeHandler::CheckMoveTo(AKTreeActionParam const& param, AKNode** target, AKLinkMode* mode) const
{
    SetTargetOutputs(target, mode, nullptr, kAKLinkModeNone);
    int status = CheckHasSomeTreeSel(param, true);
    if (status != 0)
        return status;

    AKTreeSel const& selection = param.GetTreeSel();
    AKNode* node = nullptr;
    AKLinkMode linkMode = kAKLinkModeNone;
    // The result is held back rather than returned at once, so that a selection containing the
    // root is reported as such even when the target is missing as well.
    int const resolution = ResolveMoveOrCopyTarget(param, &node, &linkMode);
    SetTargetOutputs(target, mode, node, linkMode);
    if (selection.GetNodes().Find(fTree->GetRootNode(), nullptr))
        return kAKErrorTreeHandlerBadTreeSelType;
    if (resolution != 0)
        return resolution;
    if (!selection.CanLink(node, linkMode))
        return kAKErrorTreeHandlerIncompatibleLink;
    // The tree has the last word, and may move the target off the selection.
    if (!fTree->CanTreeSelMove(selection, &node, &linkMode)) {
        // The refusals just above leave the resolved place in the outputs; this one clears them,
        // so no place the tree rejected is handed back.
        SetTargetOutputs(target, mode, nullptr, kAKLinkModeNone);
        return kAKErrorTreeHandlerCantMoveTreeSel;
    }
    // Written a second time because CanTreeSelMove may have replaced both values, and DoMoveTo
    // passes these on to the move itself.
    SetTargetOutputs(target, mode, node, linkMode);
    return 0;
}

// The selection's owner is deliberately not checked through CheckHasSomeTreeSel: DoEasyCopyObjects
// may bring objects of another document. Only the target must belong to this tree, which
// ResolveMoveOrCopyTarget ensures.
int AKTreeHandler::CheckCopyTo(AKTreeActionParam const& param, AKNode** target, AKLinkMode* mode) const
{
    SetTargetOutputs(target, mode, nullptr, kAKLinkModeNone);
    if (IsReadOnly())
        return kAKErrorTreeHandlerReadOnly;
    AKTreeSel const& selection = param.GetTreeSel();
    if (selection.IsEmpty())
        return kAKErrorTreeHandlerEmptyTreeSel;

    AKNode* node = nullptr;
    AKLinkMode linkMode = kAKLinkModeNone;
    int const resolution = ResolveMoveOrCopyTarget(param, &node, &linkMode);
    SetTargetOutputs(target, mode, node, linkMode);
    if (resolution != 0)
        return resolution;
    if (!selection.CanLink(node, linkMode))
        return kAKErrorTreeHandlerIncompatibleLink;
    return 0;
}

int AKTreeHandler::CheckAddNewObjects(AKTreeActionParam const& param) const
{
    if (IsReadOnly())
        return kAKErrorTreeHandlerReadOnly;
    if (param.GetNewObjects().IsEmpty())
        return kAKErrorTreeHandlerNoObjectToAdd;
    int status = CheckRecordTarget(param);
    // The target is dereferenced only after CheckRecordTarget has answered 0, when it cannot be
    // null.
    if (status == 0 && !param.GetTargetNode()->CanLinkWithObjects(param.GetNewObjects(), param.GetLinkMode()))
        status = kAKErrorTreeHandlerIncompatibleLink;
    return status;
}

// Answers for a class instead of actual objects, so the record's new objects are neither needed
// nor looked at.
int AKTreeHandler::CheckAddNewObjects(AKTreeActionParam const& param, AKClass const* objectClass) const
{
    if (IsReadOnly())
        return kAKErrorTreeHandlerReadOnly;
    int status = CheckRecordTarget(param);
    if (status == 0 && !param.GetTargetNode()->CanLinkWithObjectsOfClass(objectClass, param.GetLinkMode()))
        status = kAKErrorTreeHandlerIncompatibleLink;
    return status;
}

// Revised nodes stay where they are, so the root is allowed here.
int AKTreeHandler::CheckReviseObjects(AKTreeActionParam const& param) const { return CheckHasSomeTreeSel(param, true); }
