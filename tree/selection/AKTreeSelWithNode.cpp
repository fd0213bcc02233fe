/*
 * Builds selections from different sources: each constructor hands the tree to the AKTreeSel base,
 * then passes its source to one Init method that does the filling. The base has to come first,
 * because the Init methods work on the tree it stores. No constructor reports a failure, so a
 * caller has to look at the resulting selection.
 */
#include "tree/selection/AKTreeSelWithNode.h"

AKTreeSelWithNode::AKTreeSelWithNode(AKTree* tree, AKNode const* node) : AKTreeSel(tree) { InitWithNode(node); }

AKTreeSelWithNodes::AKTreeSelWithNodes(AKTree* tree, AKNodeArray const& nodes) : AKTreeSel(tree)
{
    InitWithNodes(nodes);
}

AKTreeSelWithNodeID::AKTreeSelWithNodeID(AKTree* tree, AKNodeID nodeID) : AKTreeSel(tree) { InitWithNodeID(nodeID); }

AKTreeSelWithNodeIDs::AKTreeSelWithNodeIDs(AKTree* tree, AKNodeIDArray const& nodeIDs) : AKTreeSel(tree)
{
    InitWithNodeIDs(nodeIDs);
}

AKTreeSelWithObject::AKTreeSelWithObject(AKTree* tree, AKObject const* object) : AKTreeSel(tree)
{
    InitWithObject(object);
}

AKTreeSelWithObjects::AKTreeSelWithObjects(AKTree* tree, ATObjectArray<AKObject> const& objects) : AKTreeSel(tree)
{
    InitWithObjects(objects);
}

// Building this changes the client's own marks: the root is unmarked, and so are the nodes below
// each selected one that is gathered.
AKTreeSelWithNState::AKTreeSelWithNState(AKTree* tree, AKNSClientID clientID) : AKTreeSel(tree)
{
    InitWithNState(clientID);
}

AKTreeSelWithChildrenOfNode::AKTreeSelWithChildrenOfNode(AKTree* tree, AKNode const* node) : AKTreeSel(tree)
{
    InitWithChildrenOfNode(node);
}

AKTreeSelWithChildrenOfNodes::AKTreeSelWithChildrenOfNodes(AKTree* tree, AKNodeArray const& nodes) : AKTreeSel(tree)
{
    InitWithChildrenOfNodes(nodes);
}

AKTreeSelWithRawSelNodes::AKTreeSelWithRawSelNodes(AKTree* tree, AKNodeArray const& nodes) : AKTreeSel(tree)
{
    InitWithRawNodes(nodes);
}

AKTreeSelWithRawSelObjects::AKTreeSelWithRawSelObjects(AKTree* tree, ATObjectArray<AKObject> const& objects)
    : AKTreeSel(tree)
{
    InitWithRawObjects(objects);
}
