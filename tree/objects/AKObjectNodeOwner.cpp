// The members of objects that reach their owner node.

#include "tree/objects/AKObject.h"

#include "tree/nodes/AKNode.h"
#include "tree/nodes/AKNodeArray.h"
#include "tree/nodes/AKNodeIDArray.h"

// Answers questions about an object's place in the tree through its owner node, since the object
// itself holds no links to parent or children. A detached object gives kAKNullNodeID, null
// pointers or empty lists. The Grab methods clear the list they are given before filling it, so
// earlier contents are lost even when nothing is found.
AKNodeID AKObject::NodeOwnerID() const { return fNodeOwner ? fNodeOwner->GetID() : kAKNullNodeID; }

AKNodeID AKObject::GetID() const
{
    AKNodeID nodeID = NodeOwnerID();
    return nodeID > 0 ? nodeID : kAKNullNodeID;
}

AKNode* AKObject::ParentNode() const { return fNodeOwner ? fNodeOwner->Parent() : nullptr; }

AKNodeID AKObject::ParentNodeID() const
{
    AKNode const* parent = ParentNode();
    return parent ? parent->GetID() : kAKNullNodeID;
}

AKObject* AKObject::ParentObject() const
{
    AKNode const* parent = ParentNode();
    return parent ? parent->GetObject() : nullptr;
}

void AKObject::GrabChildren(ATObjectArray<AKObject>* objects) const
{
    objects->Clear();
    if (fNodeOwner == nullptr)
        return;
    // Follows the sibling chain from the first child, so deeper descendants are not included; a
    // child node without an object is passed over.
    for (AKNode const* child = fNodeOwner->GetSub(); child; child = child->GetNext()) {
        if (child->GetObject())
            objects->Push(child->GetObject());
    }
}

void AKObject::GrabChildrenOfClass(ATObjectArray<AKObject>* objects, AKClass const* aClass) const
{
    objects->Clear();
    if (fNodeOwner == nullptr || aClass == nullptr)
        return;
    for (AKNode const* child = fNodeOwner->GetSub(); child; child = child->GetNext()) {
        AKObject* object = child->GetObject();
        if (object && object->IsKindOf(aClass))
            objects->Push(object);
    }
}

void AKObject::GrabChildren(AKNodeArray* nodes) const
{
    nodes->Clear();
    if (fNodeOwner)
        fNodeOwner->GrabChildren(nodes);
}

void AKObject::GrabChildrenOfClass(AKNodeArray* nodes, AKClass const* aClass) const
{
    nodes->Clear();
    if (fNodeOwner == nullptr || aClass == nullptr)
        return;
    // Tests the object but collects its node, so a node without an object is left out here.
    for (AKNode* child = fNodeOwner->GetSub(); child; child = child->GetNext()) {
        AKObject const* object = child->GetObject();
        if (object && object->IsKindOf(aClass))
            nodes->Push(child);
    }
}

void AKObject::ReleaseFromNodeOwner()
{
    // The destructor calls this so that the node does not keep a pointer to the deleted object.
    if (fNodeOwner)
        fNodeOwner->DetachOwnedObject();
}

void ATObjectArray_GrabNodeIDs(ATObjectArray<AKObject> const& objects, AKNodeIDArray* ids)
{
    ids->Clear();
    ids->Reserve(objects.Count());
    // A null entry adds kAKNullNodeID instead of being skipped, so the ID at position 2 belongs to
    // the object at position 2.
    for (AKObject const* object : objects)
        ids->Push(object ? object->NodeOwnerID() : kAKNullNodeID);
}
