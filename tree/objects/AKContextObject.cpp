/*
 * Finds a node's object through the context's tree, giving null without tree or node.
 */
#include "tree/objects/AKContextObject.h"

#include "tree/nodes/AKNode.h"
#include "tree/AKTree.h"

AKObject* AKContextObject::GetObjectInTree(AKNodeID id) const
{
    AKNode const* node = fTree != nullptr ? fTree->GetNode(id) : nullptr;
    return node != nullptr ? node->GetObject() : nullptr;
}
