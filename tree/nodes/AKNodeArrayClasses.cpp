// Node arrays: the classes and objects of their nodes.

#include "tree/nodes/AKNodeArray.h"

#include "tree/objects/AKClass.h"
#include "tree/objects/AKClassArray.h"
#include "tree/nodes/AKNode.h"
#include "tree/objects/AKObject.h"

namespace {

// The node's object when it is a kind of the class.
AKObject* ObjectOfClass(AKNode const* node, AKClass const* objectClass)
{
    // A null entry and a node without an object both give null here, so the callers that loop over
    // nodes need no test of their own.
    AKObject* object = node ? node->GetObject() : nullptr;
    return object != nullptr && object->IsKindOf(objectClass) ? object : nullptr;
}

}  // namespace

// The result keeps one entry per object in the same order, nulls included, so index i of one array
// answers to index i of the other.
void AKNodeArray::FillWithOwnerNodesOfObjects(ATObjectArray<AKObject> const& objects)
{
    Clear();
    Reserve(objects.Count());
    for (AKObject const* object : objects)
        Push(object ? object->GetNodeOwner() : nullptr);
}

// Goes through GrabObjects, so null entries and nodes without an object have no say in the result.
AKClass const* AKNodeArray::GetCommonBaseClass() const
{
    ATObjectArray<AKObject> objects;
    GrabObjects(&objects);
    return ATObjectArray_GetCommonBaseClass(objects);
}

unsigned int AKNodeArray::NodeCountOfClass(AKClass const* objectClass) const
{
    if (objectClass == nullptr)
        return 0;
    unsigned int count = 0;
    for (AKNode const* node : *this)
        count += ObjectOfClass(node, objectClass) ? 1 : 0;
    return count;
}

bool AKNodeArray::HasOneNodeAtLeastOfClass(AKClass const* objectClass) const
{
    if (objectClass == nullptr || IsEmpty())
        return false;
    // The top class is answered without visiting the nodes: entries that are null or hold no
    // object are not looked at on this path.
    if (objectClass == AKClass::GetTopClass())
        return true;
    for (AKNode const* node : *this) {
        if (ObjectOfClass(node, objectClass))
            return true;
    }
    return false;
}

bool AKNodeArray::HasAllNodesOfClass(AKClass const* objectClass) const
{
    // An empty array gives false, not the true that a plain "no node fails" loop would give.
    if (objectClass == nullptr || IsEmpty())
        return false;
    if (objectClass == AKClass::GetTopClass())
        return true;
    for (AKNode const* node : *this) {
        // A null entry or a node without an object counts as a mismatch and ends the search.
        if (ObjectOfClass(node, objectClass) == nullptr)
            return false;
    }
    return true;
}

void AKNodeArray::GrabClasses(AKClassArray* classes) const
{
    classes->Clear();
    for (AKNode const* node : *this) {
        AKObject const* object = node ? node->GetObject() : nullptr;
        if (object && object->GetClass())
            classes->PushUniqueItem(object->GetClass());
    }
}

// The output must be another array than this one, since it is emptied before the loop reads the
// nodes.
void AKNodeArray::GrabNodesOfClass(AKNodeArray* nodes, AKClass const* objectClass) const
{
    nodes->Clear();
    if (objectClass == nullptr)
        return;
    for (AKNode* node : *this) {
        if (ObjectOfClass(node, objectClass))
            nodes->Push(node);
    }
}

void AKNodeArray::GrabObjects(ATObjectArray<AKObject>* objects) const
{
    objects->Clear();
    // Count() is only an upper bound: nodes without an object are skipped, so positions in the
    // output need not match those of the nodes.
    objects->Reserve(Count());
    for (AKNode const* node : *this) {
        if (node && node->GetObject())
            objects->Push(node->GetObject());
    }
}

void AKNodeArray::GrabObjectsOfClass(ATObjectArray<AKObject>* objects, AKClass const* objectClass) const
{
    objects->Clear();
    if (objectClass == nullptr)
        return;
    for (AKNode const* node : *this) {
        if (AKObject* object = ObjectOfClass(node, objectClass))
            objects->Push(object);
    }
}
