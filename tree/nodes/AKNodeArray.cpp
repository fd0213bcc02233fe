// Node arrays: lists, links, searches, IDs, renumbering and deletion.

#include "tree/nodes/AKNodeArray.h"

#include "tree/objects/AKClass.h"
#include "tree/nodes/AKNode.h"
#include "tree/nodes/AKNodeWalk.h"
#include "foundation/system/AKStatus.h"
#include "tree/nodes/AKTreeRenum.h"

#include <algorithm>

// --- Lists and links ---

void AKNodeArray::FillWithList(AKNode const* first)
{
    // The array is emptied first and then follows next links from the given node on; brothers
    // before it are not included, and a null node leaves the array empty.
    Clear();
    for (AKNode const* node = first; node; node = node->GetNext())
        Push(const_cast<AKNode*>(node));
}

AKNode* AKNodeArray::LinkAsList() const
{
    if (IsEmpty())
        return nullptr;
    for (unsigned int i = 1, n = Count(); i < n; ++i)
        (*this)[i - 1]->SetNext((*this)[i]);
    // Cuts the chain after the last node, which may still have had a next brother from its former
    // place.
    Last()->SetNext(nullptr);
    return First();
}

void AKNodeArray::UnlinkNodes() const
{
    for (AKNode* node : *this)
        node->Unlink();
}

// The array must be sorted by ID and hold no null, as the lookups are binary searches. An ID that
// is negative, zero or not found gives a null pointer while the ID itself stays, because
// SetLinkPointers changes pointers only.
void AKNodeArray::RelinkNodesFromLinkIDs() const
{
    // Only positive IDs can name nodes of this array.
    auto find = [this](AKNodeID nodeID) { return nodeID > 0 ? BSearchNodeByID(nodeID) : nullptr; };
    for (AKNode* node : *this)
        node->SetLinkPointers(find(node->GetSupID()), find(node->GetSubID()), find(node->GetPrevID()),
                              find(node->GetNextID()));
    // Has to wait until all pointers are set, since a parent is found through the first brother's
    // sup.
    RelinkParents();
}

// Second half of a restore started by ApplyNodeLinkIDs: a stored sup ID of -7 looks up node 7 and
// links both sides through the setter. Links with zero or positive IDs are left alone. The array
// must be sorted by ID.
void AKNodeArray::RelinkNodesWithNegativeLinkIDs() const
{
    for (AKNode* node : *this) {
        // Each ID is read before the previous step may have changed it.
        AKNodeID supID = node->GetSupID();
        AKNodeID prevID = node->GetPrevID();
        AKNodeID nextID = node->GetNextID();
        // The negation of the most negative ID does not fit: no such node.
        auto find = [this](AKNodeID nodeID) { return nodeID > -0x7FFFFFFF ? BSearchNodeByID(-nodeID) : nullptr; };
        if (supID < 0)
            node->SetSup(find(supID));
        if (prevID < 0)
            node->SetPrev(find(prevID));
        if (nextID < 0)
            node->SetNext(find(nextID));
    }
    // The steps above see brothers not yet relinked: their parents are set
    // again once every link is in place.
    RelinkParents();
}

void AKNodeArray::RelinkParents() const
{
    // Each chain of brothers is walked once, from its first brother.
    for (AKNode* node : *this) {
        // Brothers with a prev are skipped because the call on their first brother covers them.
        if (node->GetPrev() == nullptr)
            node->RelinkParentOfBrothers();
    }
}

// Stores three IDs per node in the order sup, prev, next, so node i starts at index 3 * i.
// ApplyNodeLinkIDs relies on this layout and on the same node order. Sub IDs are not stored.
void AKNodeArray::GrabNodeLinkIDs(AKNodeIDArray* linkIDs) const
{
    linkIDs->Clear();
    linkIDs->Reserve(Count() * 3);
    for (AKNode const* node : *this) {
        linkIDs->Push(node->GetSupID());
        linkIDs->Push(node->GetPrevID());
        linkIDs->Push(node->GetNextID());
    }
}

int AKNodeArray::ApplyNodeLinkIDs(AKNodeIDArray const& linkIDs) const
{
    // Counted in 64 bits so that the product cannot wrap. A mismatch is refused before any node is
    // changed.
    if (static_cast<unsigned long long>(linkIDs.Count()) != static_cast<unsigned long long>(Count()) * 3)
        return -1;
    // Negated as unsigned numbers, so that no stored value can overflow.
    auto negate = [](AKNodeID nodeID) { return static_cast<AKNodeID>(0u - static_cast<unsigned int>(nodeID)); };
    for (unsigned int i = 0, n = Count(); i < n; ++i) {
        AKNode* node = (*this)[i];
        // A stored 7 becomes -7, the sign that RelinkNodesWithNegativeLinkIDs looks for; 0 stays 0
        // and means no link. Only IDs change here, so the pointers are out of step until that
        // relinking runs.
        node->SetSupID(negate(linkIDs[i * 3]));
        node->SetPrevID(negate(linkIDs[i * 3 + 1]));
        node->SetNextID(negate(linkIDs[i * 3 + 2]));
    }
    return 0;
}

// --- Searches and IDs ---

AKNode* AKNodeArray::FindNodeByID(AKNodeID nodeID) const
{
    // The null ID names no node, so it finds nothing even if an entry has that ID.
    if (nodeID == kAKNullNodeID)
        return nullptr;
    // Linear, and so usable on an unsorted array or one with null entries, unlike BSearchNodeByID.
    for (AKNode* node : *this) {
        if (node && node->GetID() == nodeID)
            return node;
    }
    return nullptr;
}

AKNode* AKNodeArray::BSearchNodeByID(AKNodeID nodeID) const
{
    if (nodeID == kAKNullNodeID)
        return nullptr;
    auto it =
        std::lower_bound(begin(), end(), nodeID, [](AKNode const* node, AKNodeID id) { return node->GetID() < id; });
    // The search stops at the first ID not below the one wanted: with IDs 2, 5 and 9, looking for
    // 6 stops at 9, which differs, so the result is null.
    return it != end() && (*it)->GetID() == nodeID ? *it : nullptr;
}

AKNodeID AKNodeArray::FindMaxNodeID() const
{
    AKNodeID maxID = kAKNullNodeID;
    for (unsigned int i = 0, n = Count(); i < n; ++i) {
        AKNodeID nodeID = (*this)[i]->GetID();
        // The first ID is taken whatever its value, so IDs -5 and -3 give -3 and not the null ID.
        if (i == 0 || nodeID > maxID)
            maxID = nodeID;
    }
    return maxID;
}

// Takes the last node's ID as the highest, which holds only when the array is sorted: IDs 2, 5 and
// 9 give 10. An empty array starts at 2.
AKNodeID AKNodeArray::GetNextAvailableNodeID() const
{
    // Unsigned, so that a corrupt last ID cannot overflow.
    return IsEmpty() ? 2 : static_cast<AKNodeID>(static_cast<unsigned int>(Last()->GetID()) + 1u);
}

bool AKNodeArray::IsStrictlySortedByID() const
{
    for (unsigned int i = 1, n = Count(); i < n; ++i) {
        // Equal neighbours fail too, so 2, 5, 5 is not strictly sorted. Arrays of no node or one
        // node pass.
        if (!((*this)[i - 1]->GetID() < (*this)[i]->GetID()))
            return false;
    }
    return true;
}

void AKNodeArray::SortByID()
{
    // Stable, so nodes with equal IDs keep their relative order.
    std::stable_sort(begin(), end(), [](AKNode const* a, AKNode const* b) { return a->GetID() < b->GetID(); });
}

bool AKNodeArray::FindNodeWithRChildren(AKNode const* node) const
{
    if (node == nullptr)
        return false;
    for (AKNode const* top : *this) {
        if (top && top->FindNodeWithRChildren(node))
            return true;
    }
    return false;
}

void AKNodeArray::GrabNodeIDs(AKNodeIDArray* nodeIDs) const
{
    nodeIDs->Clear();
    nodeIDs->Reserve(Count());
    for (AKNode const* node : *this)
        nodeIDs->Push(node->GetID());
}

void AKNodeArray::GrabRawNodeIDs(AKRawNodeIDArray* nodeIDs) const
{
    nodeIDs->Clear();
    nodeIDs->Reserve(Count());
    for (AKNode const* node : *this)
        nodeIDs->Push(node->GetID());
}

// The result follows the order of the IDs asked for, and an ID given twice gives its node twice.
// The source must be sorted by ID and must not be this array, which is emptied first.
int AKNodeArray::FillWithNodesOfID(AKNodeIDArray const& nodeIDs, AKNodeArray const& nodes)
{
    Clear();
    Reserve(nodeIDs.Count());
    for (AKNodeID nodeID : nodeIDs) {
        AKNode* node = nodes.BSearchNodeByID(nodeID);
        if (node == nullptr) {
            // No partial result: one unknown ID empties the array again.
            Clear();
            return kAKErrorTreeNodeBadID;
        }
        Push(node);
    }
    return 0;
}

// --- Children ---

void AKNodeArray::GrabChildren(AKNodeArray* children) const
{
    children->Clear();
    for (AKNode const* node : *this) {
        for (AKNode* child = node->GetSub(); child; child = child->GetNext())
            children->Push(child);
    }
}

// Each entry brings its own subtree, so a node listed along with one of its ancestors appears
// twice; CountNodesWithRChildren counts it twice in the same way.
void AKNodeArray::GrabNodesWithRChildren(AKNodeArray* nodes) const
{
    nodes->Clear();
    for (AKNode const* top : *this) {
        AKNodeWalkWithRChildren(top, [nodes](AKNode const* node) {
            nodes->Push(const_cast<AKNode*>(node));
            return true;
        });
    }
}

unsigned int AKNodeArray::CountNodesWithRChildren() const
{
    unsigned int count = 0;
    for (AKNode const* top : *this)
        count += top ? top->CountNodesWithRChildren() : 0;
    return count;
}

AKNode* AKNodeArray::GetUniqueCommonParent() const
{
    if (IsEmpty())
        return nullptr;
    AKNode* parent = First()->Parent();
    // Nodes at the top of a tree have no parent to share, so null here does not tell them apart
    // from nodes with different parents.
    if (parent == nullptr)
        return nullptr;
    for (AKNode const* node : *this) {
        if (node->Parent() != parent)
            return nullptr;
    }
    return parent;
}

// --- Renumbering, deleting, checking ---

int AKNodeArray::RenumberIDs(AKTreeRenum const& renum, bool keepNegative) const
{
    for (AKNode* node : *this) {
        if (node->RenumberIDs(renum, keepNegative) != 0)
            return kAKErrorTreeNodeBadID;
    }
    return 0;
}

void AKNodeArray::DeleteAllNodes(bool deleteObjects)
{
    while (!IsEmpty()) {
        AKNode* node = Last();
        Pop();
        if (node == nullptr)
            continue;
        // Detaching first leaves the node's destructor nothing to own, so it neither logs nor
        // deletes. Without deleteObjects the objects stay alive with no owner node, and the caller
        // must already hold them.
        AKObject* object = node->DetachOwnedObject();
        if (deleteObjects)
            AKClass::DeleteObject(object);
        delete node;
    }
}

bool AKNodeArray::CheckNodesLinks() const
{
    for (AKNode const* node : *this) {
        // A null entry counts as a failure, while an empty array passes.
        if (node == nullptr || !node->CheckNodeLinks())
            return false;
    }
    return true;
}

bool AKNodeArray::CheckNodesObject(AKContextObject const* context) const
{
    for (AKNode const* node : *this) {
        if (node == nullptr || !node->CheckNodeObject(context))
            return false;
    }
    return true;
}
