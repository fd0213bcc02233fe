// Nodes: creation from an object, ownership of the object, node memory, the
// class rules of linking, renumbering and the object check.

#include "tree/nodes/AKNode.h"

#include "tree/objects/AKClass.h"
#include "tree/objects/AKClassArray.h"
#include "foundation/system/AKLog.h"
#include "tree/nodes/AKNodeAllocator.h"
#include "tree/nodes/AKNodeArray.h"
#include "tree/objects/AKObject.h"
#include "foundation/system/AKStatus.h"
#include "tree/nodes/AKTreeRenum.h"

// One value shared by all node creations: NewNodeWithObject overwrites it on success as well as on
// failure, so read it before the next creation.
int AKNode::sErrorNew = 0;

// --- Creating and deleting ---

AKNode* AKNode::NewNodeWithObject(AKNodeAllocator& allocator, AKContextObject const* context, AKNodeID nodeID,
                                  AKObject* object)
{
    // Both refusals come before the new expression, so a failed call takes no slot and leaves the
    // object as it was, still the caller's to delete.
    if (object == nullptr) {
        sErrorNew = -1;
        return nullptr;
    }
    if (object->GetNodeOwner() != nullptr) {
        sErrorNew = kAKErrorTreeNodeYetOwnedObject;
        return nullptr;
    }
    sErrorNew = 0;
    // The allocator is passed twice: once to operator new, which takes a slot from it, and once to
    // the constructor, which records it so that a plain delete can find it again.
    return new (&allocator) AKNode(&allocator, context, nodeID, object);
}

// A null object is accepted here, unlike in NewNodeWithObject, and gives a node that owns nothing.
AKNode::AKNode(AKNodeAllocator* allocator, AKContextObject const* context, AKNodeID nodeID, AKObject* object)
    : fAllocator(allocator), fObject(object), fID(nodeID)
{
    if (object == nullptr)
        return;
    // An object without a context gets one silently; only a different, non-null context is logged,
    // and it is replaced below either way.
    if (object->GetContext() != nullptr && object->GetContext() != context)
        AKLogWarning(kAKWarningTreeContextObjectIsWrong, "Object has wrong context (fixed)");
    object->_SetNodeOwner(this);
    object->_SetContext(context);
}

// The quiet way to delete a node is to call DetachOwnedObject first, as
// AKNodeArray::DeleteAllNodes does. Links are not undone here, so nodes that stay alive must not
// still point to this one.
AKNode::~AKNode()
{
    if (fObject == nullptr)
        return;
    // Read through fObject now, because the detach on the next line empties it.
    AKString classID = fObject->GetClassID().GetName();
    AKObject* object = DetachOwnedObject();
    AKLogWarning(kAKWarningTreeNodeDeletedStillOwner,
                 "Delete a node of class <%s> still owner of its object (force deletion)", classID.c_str());
    AKClass::DeleteObject(object);
}

// The size is ignored because a slot holds exactly sizeof(AKNode) bytes; a larger derived class
// would not fit.
void* AKNode::operator new(std::size_t, AKNodeAllocator* allocator) { return allocator->AllocateNodeMemory(); }

void AKNode::operator delete(void* memory)
{
    if (memory == nullptr)
        return;
    // The allocator field is the first of the slot and the destructor leaves
    // it alone; the read is volatile so that it is made from the slot itself.
    AKNodeAllocator* const volatile* field = static_cast<AKNodeAllocator* const volatile*>(memory);
    // Must be read before FreeNodeMemory, which zeroes the whole slot including this field.
    AKNodeAllocator* allocator = *field;
    if (allocator)
        allocator->FreeNodeMemory(memory);
}

// The language calls this form when a constructor throws after the matching operator new, so it
// uses the allocator passed in and not the field in the slot.
void AKNode::operator delete(void* memory, AKNodeAllocator* allocator)
{
    if (memory && allocator)
        allocator->FreeNodeMemory(memory);
}

// Both sides of the ownership are cleared together, so the object can be given to another node at
// once. The caller becomes responsible for the object returned.
AKObject* AKNode::DetachOwnedObject()
{
    AKObject* object = fObject;
    if (object == nullptr)
        return nullptr;
    object->_SetNodeOwner(nullptr);
    object->_SetContext(nullptr);
    fObject = nullptr;
    return object;
}

// --- Class rules ---

AKClass const** AKNode::GetObjectAuthoChildClasses() const
{
    return fObject ? fObject->akmGetAuthoChildClasses() : nullptr;
}

bool AKNode::CanAcceptChildren() const
{
    AKClass const** allowed = GetObjectAuthoChildClasses();
    // A list holding only its terminator counts the same as no list.
    return allowed != nullptr && allowed[0] != nullptr;
}

// One matching entry is enough. The list must end with a null pointer, which is what stops the
// loop.
bool AKNode::CanParentTakeClass(AKClass const* const* allowed, AKClass const* objectClass) const
{
    if (allowed == nullptr || objectClass == nullptr)
        return false;
    for (; *allowed; ++allowed) {
        if (objectClass->IsKindOfClass(*allowed))
            return true;
    }
    return false;
}

bool AKNode::CanAcceptChildrenOfClass(AKClass const* objectClass) const
{
    return CanParentTakeClass(GetObjectAuthoChildClasses(), objectClass);
}

// Nodes linked before or after this one become its brothers and so share its parent. A top node
// has no parent, so the callers below refuse those two modes on it.
AKNode* AKNode::FutureParent(AKLinkMode mode) const
{
    switch (mode) {
    case kAKLinkModeFirstChildren:
    case kAKLinkModeLastChildren:
        return const_cast<AKNode*>(this);
    case kAKLinkModeBefore:
    case kAKLinkModeAfter:
        return Parent();
    default:
        return nullptr;
    }
}

namespace {

// The allowed child classes of the node that would receive children linked
// at `target` with `mode`, null when that node takes none.
AKClass const** AllowedAt(AKNode* parent)
{
    if (parent == nullptr || !parent->CanAcceptChildren())
        return nullptr;
    return parent->GetObjectAuthoChildClasses();
}

}  // namespace

// All or nothing: one null or refused object makes the answer false, and so does an empty array.
// Only classes are compared, not positions in the tree.
bool AKNode::CanLinkWithObjects(ATObjectArray<AKObject> const& objects, AKLinkMode mode) const
{
    if (objects.IsEmpty())
        return false;
    AKClass const** allowed = AllowedAt(FutureParent(mode));
    if (allowed == nullptr)
        return false;
    for (AKObject const* object : objects) {
        if (object == nullptr || !CanParentTakeClass(allowed, object->GetClass()))
            return false;
    }
    return true;
}

bool AKNode::CanLinkWithNodes(AKNodeArray const& nodes, AKLinkMode mode) const
{
    if (nodes.IsEmpty())
        return false;
    AKClass const** allowed = AllowedAt(FutureParent(mode));
    if (allowed == nullptr)
        return false;
    for (AKNode const* node : nodes) {
        // A missing node and a node without object are both refused by the same test below.
        AKObject const* object = node ? node->GetObject() : nullptr;
        if (object == nullptr || !CanParentTakeClass(allowed, object->GetClass()))
            return false;
    }
    return true;
}

bool AKNode::CanLinkWithObjectsOfClass(AKClassArray const& classes, AKLinkMode mode) const
{
    if (classes.IsEmpty())
        return false;
    AKClass const** allowed = AllowedAt(FutureParent(mode));
    if (allowed == nullptr)
        return false;
    for (AKClass const* objectClass : classes) {
        if (!CanParentTakeClass(allowed, objectClass))
            return false;
    }
    return true;
}

bool AKNode::CanLinkWithObjectsOfClass(AKClass const* objectClass, AKLinkMode mode) const
{
    if (objectClass == nullptr)
        return false;
    // AllowedAt may give null here, which CanParentTakeClass answers with false.
    return CanParentTakeClass(AllowedAt(FutureParent(mode)), objectClass);
}

// --- Renumbering and checks ---

int AKNode::RenumberIDs(AKTreeRenum const& renum, bool keepNegative)
{
    // The IDs are mapped in place, one after the other. A failure leaves those already mapped with
    // their new values, so the caller cannot go on using the node as if nothing had changed.
    if (!renum.MatchID(&fID, false))
        return kAKErrorTreeNodeBadID;
    AKNodeID* links[] = {&fSupID, &fSubID, &fPrevID, &fNextID};
    for (AKNodeID* link : links) {
        if (!renum.MatchID(link, keepNegative))
            return kAKErrorTreeNodeBadID;
    }
    // The option is tested first, so akmRenumberExtraNodeIDs runs only for objects that declare
    // extra IDs.
    if (fObject && fObject->HasOption(kAKObjectOptionRenumberNodeIDs) && fObject->akmRenumberExtraNodeIDs(renum) != 0)
        return kAKErrorTreeNodeBadID;
    return 0;
}

// Contexts are compared by address, so a null context matches only an object that has none.
bool AKNode::CheckNodeObject(AKContextObject const* context) const
{
    return fObject != nullptr && fObject->GetNodeOwner() == this && fObject->GetContext() == context;
}
