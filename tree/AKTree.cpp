// The tree: construction, set-up, look-ups, object queries, the disposal of
// removed subtrees and the deletion queue.

#include "tree/AKTree.h"

#include "tree/objects/AKClass.h"
#include "tree/objects/AKContextObject.h"
#include "foundation/system/AKLog.h"
#include "tree/nodes/AKNode.h"
#include "foundation/system/AKStatus.h"
#include "tree/AKTreeWalk.h"

namespace {

// Room reserved in the node array of a new tree.
constexpr unsigned int kReservedNodes = 254;

}  // namespace

// --- Construction ---

AKTree::AKTree(unsigned int options)
    : AKIdlingClient("AKTree", false), fReadOnly((options & kAKTreeOptionReadOnly) != 0),
      fDeferredDeletion((options & kAKTreeOptionDeferredDelete) != 0),
      fIDsInDictionaries((options & (kAKTreeOptionDictionaryIDs | kAKTreeOptionKeepLoadedIDs)) != 0),
      fKeepLoadedIDs((options & kAKTreeOptionKeepLoadedIDs) != 0), fTreeNState(this),
      fContext(new AKContextObject(this))
{
    // Only capacity is reserved. The tree still has no node, and look-ups use the binary search
    // until UpdateDANodesAfterInit turns the table on.
    fNodes.Reserve(kReservedNodes);
}

AKTree::~AKTree()
{
    GiveMeIdling(false);
    // Nodes and objects go before the context deleted at the end, because objects keep the context
    // they were given.
    fNodes.DeleteAllNodes(true);
    fDANodes.Clear();
    // The owner has stopped the audio use of the document: whatever still
    // waits in the queue goes now, held or not.
    fDeletionQueue.ForcePurge();
    delete fContext;
    fContext = nullptr;
}

void AKTree::SetupCustomContextObject(AKContextObject* context)
{
    // Setting the current context again must do nothing: going on would delete it and then store
    // the dead pointer.
    if (context == fContext)
        return;
    delete fContext;
    fContext = context;
}

int AKTree::SetupPreferedNextNodeID(int nextNodeID)
{
    // The lower bound keeps IDs already handed out from being used twice. With a next ID of 50, 50
    // and 90000 are accepted, while 49 and 90001 are refused.
    if (nextNodeID < fNextNodeID || nextNodeID > kAKTreeMaxPreferedNextNodeID)
        return AKLogError(kAKErrorTreeNodeBadID, "Can't setup the next object-ID to %d, it must be in range [%d;%d]",
                          nextNodeID, fNextNodeID, kAKTreeMaxPreferedNextNodeID);
    fNextNodeID = nextNodeID;
    // The table stays next ID + 1 long, so a next ID of 300 gives 301 slots, indexed 0 to 300.
    if (fDirectAccess)
        fDANodes.SetCount(static_cast<unsigned int>(fNextNodeID) + 1);
    return 0;
}

// --- Look-up ---

AKNode* AKTree::GetNode(AKNodeID nodeID) const
{
    if (fDirectAccess) {
        // The sign is tested before the cast, which would turn a negative ID into a huge index.
        if (nodeID < 0 || static_cast<unsigned int>(nodeID) >= fDANodes.Count())
            return nullptr;
        return fDANodes[static_cast<unsigned int>(nodeID)];
    }
    // This search relies on fNodes being sorted by ID, so whatever adds nodes must restore the
    // order before the next look-up.
    return fNodes.BSearchNodeByID(nodeID);
}

bool AKTree::GetNodes(AKNodeIDArray const& nodeIDs, AKNodeArray* nodes) const
{
    nodes->Clear();
    bool allFound = true;
    for (AKNodeID nodeID : nodeIDs) {
        if (AKNode* node = GetNode(nodeID))
            nodes->Push(node);
        else
            allFound = false;
    }
    // An empty list gives false although nothing was missing. When some IDs are unknown, the
    // result is false but the nodes found stay in the output.
    return allFound && !nodes->IsEmpty();
}

bool AKTree::GetObjects(AKNodeIDArray const& nodeIDs, ATObjectArray<AKObject>* objects, AKClassQCast mask) const
{
    objects->Clear();
    for (AKNodeID nodeID : nodeIDs) {
        AKNode const* node = GetNode(nodeID);
        AKObject* object = node != nullptr ? node->GetObject() : nullptr;
        if (object == nullptr)
            continue;
        if (mask == kAKNullClassQCast || (object->GetQCastMask() & mask) == mask)
            objects->Push(object);
    }
    // The counts differ as soon as one ID is unknown, has no object or fails the mask. Three IDs
    // with one filtered out leave two objects and return false.
    return !objects->IsEmpty() && objects->Count() == nodeIDs.Count();
}

// The pointers are compared, not just the IDs, so a node of another tree that has the same ID is
// not taken for this tree's own.
bool AKTree::IsOwnerOfNode(AKNode const* node) const { return node != nullptr && GetNode(node->GetID()) == node; }

bool AKTree::IsOwnerOfObject(AKObject const* object) const
{
    return object != nullptr && IsOwnerOfNode(object->GetNodeOwner());
}

bool AKTree::IsOwnerOfNodes(AKNodeArray const& nodes) const
{
    if (nodes.IsEmpty())
        return false;
    for (AKNode const* node : nodes) {
        if (!IsOwnerOfNode(node))
            return false;
    }
    return true;
}

bool AKTree::IsOwnerOfObjects(ATObjectArray<AKObject> const& objects) const
{
    if (objects.IsEmpty())
        return false;
    for (AKObject const* object : objects) {
        if (!IsOwnerOfObject(object))
            return false;
    }
    return true;
}

// --- Object queries ---

bool AKTree::IsSomeObjectModified() const
{
    // Only a positive answer is remembered. A negative one costs a full scan at each call, since
    // an object may be marked at any time without the tree being told.
    if (fSomeObjectModified)
        return true;
    for (AKNode const* node : fNodes) {
        AKObject const* object = node->GetObject();
        if (object != nullptr && object->IsModified()) {
            fSomeObjectModified = true;
            return true;
        }
    }
    return false;
}

void AKTree::ResetAllObjectsModifiedFlag(bool force)
{
    // Without force, nothing is cleared while fSomeObjectModified is false, even if objects carry
    // marks that no query has found yet.
    if (!fSomeObjectModified && !force)
        return;
    fSomeObjectModified = false;
    for (AKNode const* node : fNodes) {
        if (AKObject* object = node->GetObject())
            object->SetModified(false);
    }
}

AKTreeSavedMarks AKTree::LookAtModifiedMarks() const
{
    std::vector<AKTreeSavedMarks::Seen> seen;
    seen.reserve(fNodes.Count());
    for (AKNode const* node : fNodes) {
        if (AKObject* object = node->GetObject())
            seen.push_back({object, object->LookAtModifiedMark()});
    }
    return AKTreeSavedMarks(std::move(seen));
}

bool AKTree::ClearModifiedMarksSeen(AKTreeSavedMarks const& seen)
{
    bool all = true;
    // The call stands left of "&& all" so that it runs for every entry. The other way round, the
    // first mark left in place would stop the later ones from being cleared.
    for (AKTreeSavedMarks::Seen const& entry : seen.GetSeen())
        all = entry.object->ClearModifiedMarkIfUnchanged(entry.mark) && all;
    // The next question looks at the marks again.
    fSomeObjectModified = false;
    return all;
}

void AKTree::ClearAllObjectsUIPeerData()
{
    for (AKNode const* node : fNodes) {
        if (AKObject* object = node->GetObject())
            object->ClearUIPeerData();
    }
}

// --- Deletion ---

void AKTree::InsertNodesKeepingIDs(AKNodeArray const& nodes)
{
    fNodes.Append(nodes);
    // Returning IDs can fall between existing ones: 1, 2, 5 with 3 appended must become 1, 2, 3,
    // 5. GetNode's binary search and GetRootNode, which takes the first entry, depend on this
    // order.
    fNodes.SortByID();
    UpdateDANodesWithAddedNodes(nodes);
}

void AKTree::rDoTreeSelDelete(AKNode* node)
{
    // Bounded by the node count: a subtree never holds more nodes than the
    // tree, whatever its links say.
    unsigned int limit = fNodes.Count() > 0 ? fNodes.Count() : 1;
    unsigned int visited = AKTreeWalkBounded(node, limit, [this](AKNode* each) {
        AKObject* object = each->DetachOwnedObject();
        if (object == nullptr)
            return;
        // Either the tree's option or the object's own is enough to defer the deletion.
        if (fDeferredDeletion || object->HasOption(kAKObjectOptionDeferDelete)) {
            object->SetFlags(kAKObjectFlagDeleted);
            fDeletionQueue.Push(object);
            // Idle passes are requested with each queued object, because DoIdling gives them up
            // once the queue is empty.
            GiveMeIdling(true);
        } else {
            AKClass::DeleteObject(object);
        }
    });
    // A count above the limit means the walk was cut short by bad links. This is only logged:
    // objects already visited stay detached and are deleted or queued.
    if (visited > limit)
        FailCoherency(" (Can't link correctly nodes)");
}

void AKTree::DoIdling()
{
    fDeletionQueue.DoIdling();
    // While objects remain, held or still counting down, the tree stays an idling client and a
    // later pass tries again.
    if (fDeletionQueue.IsEmpty())
        GiveMeIdling(false);
}
