// The tree: construction, the default initialisation, refusing a second
// initialisation, the preferred next ID, look-ups and object queries.

#include "tree/objects/AKContextObject.h"
#include "foundation/system/AKStatus.h"
#include "tests/support/LogCapture.h"
#include "tests/tree/fixtures/TreeTestFixtures.h"

#include <gtest/gtest.h>

namespace {

// A context that counts its deletions.
class CountedContext : public AKContextObject
{
public:
    // The counter is borrowed, not owned, and the destructor writes through it, so it has to
    // outlive every context that was given it.
    CountedContext(AKTree const* tree, int* deletions) : AKContextObject(tree), fDeletions(deletions) {}
    ~CountedContext() override { ++*fDeletions; }

private:
    int* fDeletions;
};

// root { item 10 (ID 2) { }, folder (ID 3) { item 20 (ID 4), sub item 30 (ID 5) } }
AKDictionary SmallTreeDico()
{
    // The dictionary carries no IDs here. They are handed out in document order, a parent before
    // its children: root 1, item 2, folder 3, then the folder's children 4 and 5. The tests below
    // use these numbers as literals, so reordering or inserting an entry here breaks them.
    return DicoTree({DicoItem(10), DicoFolder(0, {DicoItem(20), DicoNode("tstSub", 30, 0, {})})});
}

using AKTreeBasics = TreeTest;

}  // namespace

TEST_F(AKTreeBasics, NewTreeIsEmptyAndCoherent)
{
    AKTree& tree = NewTree();
    EXPECT_EQ(tree.CountNodes(), 0u);
    // Before initialisation the next ID is 0, not 1; once a default root has taken ID 1 it is 2.
    EXPECT_EQ(tree.GetNextNodeID(), 0);
    EXPECT_EQ(tree.GetRootNode(), nullptr);
    EXPECT_EQ(tree.GetNode(1), nullptr);
    EXPECT_FALSE(tree.IsDirectAccessOn());
    // The context object exists before any initialisation and already points back to its tree.
    EXPECT_EQ(tree.GetContextObject()->GetTree(), &tree);
    EXPECT_EQ(tree.CheckTreeCoherency(), 0);
}

TEST_F(AKTreeBasics, OptionBits)
{
    AKTree& none = NewTree(0);
    EXPECT_FALSE(none.IsReadOnly() || none.IsDeferredDeletion() || none.HasIDsInDictionaries() ||
                 none.KeepsLoadedIDs());
    AKTree& readOnly = NewTree(kAKTreeOptionReadOnly | kAKTreeOptionDeferredDelete);
    EXPECT_TRUE(readOnly.IsReadOnly() && readOnly.IsDeferredDeletion());
    AKTree& withIDs = NewTree(kAKTreeOptionDictionaryIDs);
    EXPECT_TRUE(withIDs.HasIDsInDictionaries());
    // The implication runs one way: writing IDs to dictionaries does not turn on keeping the
    // loaded ones.
    EXPECT_FALSE(withIDs.KeepsLoadedIDs());
    // Keeping loaded IDs writes them as well.
    AKTree& keep = NewTree(kAKTreeOptionKeepLoadedIDs);
    EXPECT_TRUE(keep.HasIDsInDictionaries() && keep.KeepsLoadedIDs());
}

TEST_F(AKTreeBasics, DefaultTreeHoldsOnlyItsRoot)
{
    AKTree& tree = NewDefaultTree();
    // Asserted rather than expected, because the root pointer is dereferenced just below.
    ASSERT_EQ(tree.CountNodes(), 1u);
    AKNode* root = tree.GetRootNode();
    EXPECT_EQ(root->GetID(), 1);
    EXPECT_EQ(tree.GetNextNodeID(), 2);
    EXPECT_TRUE(tree.IsDirectAccessOn());
    EXPECT_EQ(tree.GetNode(1), root);
    ASSERT_NE(tree.GetObjectT<AKObjectFolderRoot>(1), nullptr);
    EXPECT_EQ(root->GetObject()->GetContext(), tree.GetContextObject());
    // The root takes the document type's root classes: folders and items.
    EXPECT_TRUE(root->CanAcceptChildrenOfClass(TestFolder::_Class()));
    EXPECT_TRUE(root->CanAcceptChildrenOfClass(TestSubItem::_Class()));
    EXPECT_FALSE(root->CanAcceptChildrenOfClass(AKObjectFolderRoot::_Class()));
}

TEST_F(AKTreeBasics, SecondInitialisationIsRefusedAndChangesNothing)
{
    AKTree& tree = NewTreeFromDico(SmallTreeDico());
    Bytes file = TreeChunkOf(HandNodes().RootWithItems({2}));
    AKTreeRenum map;
    // The map is filled beforehand so that finding it empty after a refused call proves that the
    // call emptied it.
    map.Setup(AKNodeIDArray{4, 7}, true, 1);

    LogCapture log;
    EXPECT_EQ(tree.InitDefault(TreeTestDocumentType()), kAKErrorTreeAlreadyInitialized);
    EXPECT_EQ(tree.InitTopRoot(TreeTestDocumentType()), kAKErrorTreeAlreadyInitialized);
    EXPECT_EQ(tree.InitFromDictionary(SmallTreeDico(), TreeTestDocumentType(), &map), kAKErrorTreeAlreadyInitialized);
    EXPECT_TRUE(map.GetOldIDs().IsEmpty());
    // Filled again, since the refused dictionary initialisation has just emptied it; otherwise the
    // check after LoadTree would pass whatever LoadTree did.
    map.Setup(AKNodeIDArray{4, 7}, true, 1);
    EXPECT_EQ(LoadTree(tree, file, &map), kAKErrorTreeAlreadyInitialized);
    EXPECT_TRUE(map.GetOldIDs().IsEmpty());
    // These refusals are told by the status alone, with nothing logged.
    EXPECT_TRUE(log.Lines().empty());

    EXPECT_EQ(NodeIDsOf(tree), (std::vector<AKNodeID>{1, 2, 3, 4, 5}));
    EXPECT_EQ(tree.GetNextNodeID(), 6);
}

TEST_F(AKTreeBasics, PreferedNextNodeIDRange)
{
    AKTree& tree = NewDefaultTree();
    LogCapture log;
    // One above the upper limit. The lower limit in the message, 2, is the tree's current next ID.
    EXPECT_EQ(tree.SetupPreferedNextNodeID(90001), kAKErrorTreeNodeBadID);
    EXPECT_EQ(LineWith(log.Lines(), "Can't setup the next object-ID to 90001, it must be in range [2;90000]").empty(),
              false);
    EXPECT_EQ(tree.GetNextNodeID(), 2);

    // Both ends of the range are accepted, the current next ID included.
    EXPECT_EQ(tree.SetupPreferedNextNodeID(2), 0);
    EXPECT_EQ(tree.SetupPreferedNextNodeID(90000), 0);
    EXPECT_EQ(tree.GetNextNodeID(), 90000);
    // Never lowered.
    EXPECT_EQ(tree.SetupPreferedNextNodeID(500), kAKErrorTreeNodeBadID);
    // 500 lies below 90000 but also below the current next ID, so it is refused and the earlier
    // value stays.
    EXPECT_EQ(tree.GetNextNodeID(), 90000);
    // The jump from 2 to 90000 leaves direct access on, and look-ups still work.
    EXPECT_TRUE(tree.IsDirectAccessOn());
    EXPECT_EQ(tree.GetNode(1), tree.GetRootNode());
    // An ID below the next ID need not belong to a node: 2 to 89999 were skipped, and a look-up in
    // that gap answers null.
    EXPECT_EQ(tree.GetNode(89999), nullptr);
}

TEST_F(AKTreeBasics, LookUpsByID)
{
    AKTree& tree = NewTreeFromDico(SmallTreeDico());
    ASSERT_EQ(tree.CountNodes(), 5u);
    for (AKNode* node : tree.GetNodes())
        EXPECT_EQ(tree.GetNode(node->GetID()), node);
    // IDs outside the used range answer null instead of failing: zero, negative, the first unused
    // one (6) and one far beyond.
    EXPECT_EQ(tree.GetNode(0), nullptr);
    EXPECT_EQ(tree.GetNode(-1), nullptr);
    EXPECT_EQ(tree.GetNode(6), nullptr);
    EXPECT_EQ(tree.GetNode(1000000), nullptr);

    EXPECT_EQ(ValueOf(tree.GetNode(2)), 10u);
    EXPECT_NE(tree.GetObjectT<TestItem>(5), nullptr);  // a sub-item is an item
    EXPECT_NE(tree.GetObjectT<TestSubItem>(5), nullptr);
    EXPECT_EQ(tree.GetObjectT<TestSubItem>(4), nullptr);  // a plain item is not a sub-item
    EXPECT_EQ(tree.GetObjectT<TestItem>(3), nullptr);     // a folder
    // An unknown ID gives the same null as an object of the wrong class, so a caller can't tell
    // the two apart.
    EXPECT_EQ(tree.GetObjectT<TestItem>(9), nullptr);

    AKContextObject const* context = tree.GetContextObject();
    EXPECT_EQ(context->GetObjectInTree(4), tree.GetNode(4)->GetObject());
    EXPECT_EQ(context->GetObjectInTree(9), nullptr);
    EXPECT_NE(context->GetObjectInTreeT<TestFolder>(3), nullptr);
    EXPECT_EQ(context->GetObjectInTreeT<TestFolder>(2), nullptr);
}

TEST_F(AKTreeBasics, GetNodesAndObjectsOfIDLists)
{
    AKTree& tree = NewTreeFromDico(SmallTreeDico());
    AKNodeArray nodes;
    EXPECT_TRUE(tree.GetNodes(AKNodeIDArray{4, 2}, &nodes));
    // The result follows the order of the request (4, then 2), not document order.
    ASSERT_EQ(nodes.Count(), 2u);
    EXPECT_EQ(nodes[0]->GetID(), 4);
    EXPECT_EQ(nodes[1]->GetID(), 2);
    // Unknown IDs are skipped and make the answer false.
    EXPECT_FALSE(tree.GetNodes(AKNodeIDArray{4, 99, 2}, &nodes));
    // The array is refilled, not appended to: it held two nodes before the call and holds two
    // after it, not four.
    EXPECT_EQ(nodes.Count(), 2u);
    // An empty list answers false, although no ID in it is unknown, and empties the array.
    EXPECT_FALSE(tree.GetNodes(AKNodeIDArray{}, &nodes));
    EXPECT_TRUE(nodes.IsEmpty());

    ATObjectArray<AKObject> objects;
    EXPECT_TRUE(tree.GetObjects(AKNodeIDArray{2, 4, 5}, &objects, kAKNullClassQCast));
    EXPECT_EQ(objects.Count(), 3u);
    // A mask keeps the kinds of the class; fewer objects than IDs answer false.
    EXPECT_FALSE(tree.GetObjects(AKNodeIDArray{2, 3, 5}, &objects, TestItem::_Class()->GetQCastMask()));
    // Folder 3 is filtered out. Items 2 and 5 stay, as a sub-item counts as a kind of item.
    ASSERT_EQ(objects.Count(), 2u);
    EXPECT_EQ(objects[0]->GetID(), 2);
    EXPECT_EQ(objects[1]->GetID(), 5);
    EXPECT_TRUE(tree.GetObjects(AKNodeIDArray{5}, &objects, TestSubItem::_Class()->GetQCastMask()));
}

TEST_F(AKTreeBasics, OwnershipOfNodesAndObjects)
{
    // Both trees come from the same dictionary, so their nodes share IDs and a check by ID alone
    // would be fooled.
    AKTree& tree = NewTreeFromDico(SmallTreeDico());
    AKTree& other = NewTreeFromDico(SmallTreeDico());
    AKNode* mine = tree.GetNode(4);
    AKNode* theirs = other.GetNode(4);

    EXPECT_TRUE(tree.IsOwnerOfNode(mine));
    EXPECT_FALSE(tree.IsOwnerOfNode(theirs));  // same ID, other tree
    EXPECT_FALSE(tree.IsOwnerOfNode(nullptr));
    EXPECT_TRUE(tree.IsOwnerOfObject(mine->GetObject()));
    EXPECT_FALSE(tree.IsOwnerOfObject(theirs->GetObject()));
    EXPECT_FALSE(tree.IsOwnerOfObject(nullptr));

    // A list is owned only if each entry is: one foreign or null entry is enough for false, and so
    // is an empty list.
    EXPECT_TRUE(tree.IsOwnerOfNodes(AKNodeArray{mine, tree.GetNode(2)}));
    EXPECT_FALSE(tree.IsOwnerOfNodes(AKNodeArray{mine, theirs}));
    EXPECT_FALSE(tree.IsOwnerOfNodes(AKNodeArray{mine, nullptr}));
    EXPECT_FALSE(tree.IsOwnerOfNodes(AKNodeArray{}));

    TestItem* detached = NewItem(1);
    EXPECT_TRUE(tree.IsOwnerOfObjects(ATObjectArray<AKObject>{mine->GetObject()}));
    EXPECT_FALSE(tree.IsOwnerOfObjects(ATObjectArray<AKObject>{mine->GetObject(), detached}));
    EXPECT_FALSE(tree.IsOwnerOfObjects(ATObjectArray<AKObject>{}));
    // The detached item belongs to no tree, so the test has to delete it itself.
    AKClass::DeleteObject(detached);
}

TEST_F(AKTreeBasics, ModifiedObjectIsRememberedUntilReset)
{
    AKTree& tree = NewTreeFromDico(SmallTreeDico());
    tree.ResetAllObjectsModifiedFlag(true);
    EXPECT_FALSE(tree.IsSomeObjectModified());

    AKObject* item = tree.GetNode(4)->GetObject();
    item->akmSetName(AKString("renamed"), false);
    EXPECT_TRUE(tree.IsSomeObjectModified());
    // Remembered even once no object says so any more.
    item->SetModified(false);
    EXPECT_TRUE(tree.IsSomeObjectModified());

    // A remembered modification makes a plain reset clear every flag.
    tree.GetNode(2)->GetObject()->SetModified(true);
    // The flag on node 2 was set directly on its object, yet it goes too, because the reset covers
    // all objects and not just the renamed one.
    tree.ResetAllObjectsModifiedFlag(false);
    EXPECT_FALSE(tree.GetNode(2)->GetObject()->IsModified());
    EXPECT_FALSE(tree.IsSomeObjectModified());
}

TEST_F(AKTreeBasics, PlainResetWithNothingRememberedChangesNothing)
{
    AKTree& tree = NewTreeFromDico(SmallTreeDico());
    tree.ResetAllObjectsModifiedFlag(true);
    // Set behind the tree's back and never asked about.
    tree.GetNode(2)->GetObject()->SetModified(true);
    // Don't query IsSomeObjectModified before this call: the case depends on the tree having no
    // modification remembered, which makes the plain reset leave the flag alone.
    tree.ResetAllObjectsModifiedFlag(false);
    EXPECT_TRUE(tree.GetNode(2)->GetObject()->IsModified());
    // Passing true clears the flags whether or not anything is remembered.
    tree.ResetAllObjectsModifiedFlag(true);
    EXPECT_FALSE(tree.GetNode(2)->GetObject()->IsModified());
}

TEST_F(AKTreeBasics, UIPeerDataIsReportedAndCleared)
{
    AKDictionary peerState;
    peerState.SetValue("Width", AKValueSetasUInt(120));
    AKDictionary withPeer = DicoItem(1);
    withPeer.SetValue("UIPeer", AKValueSetasAKDictionary(peerState));
    // The same dictionary is used twice, so two of the three items carry peer data, the count
    // expected in the log.
    AKTree& tree = NewTreeFromDico(DicoTree({withPeer, DicoItem(2), withPeer}));

    LogCapture log;
    // Leftover peer data is only logged; the status remains 0.
    EXPECT_EQ(tree.CheckObjectsUIPeerDataCoherency(), 0);
    EXPECT_FALSE(LineWith(log.Lines(), "Tree \"Test\" contains 2 objects that still have UI-peer data").empty());

    tree.ClearAllObjectsUIPeerData();
    // Drops the line logged by the first check, so that an empty log speaks for the second check
    // alone.
    log.Clear();
    EXPECT_EQ(tree.CheckObjectsUIPeerDataCoherency(), 0);
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_EQ(tree.CheckObjectsUIPeerDataCoherencyDebug(), 0);
}

TEST_F(AKTreeBasics, CustomContextIsOwnedByTheTree)
{
    int deletions = 0;
    {
        // A local tree, so that its destruction happens inside the test, while the counter outside
        // the block is still alive.
        AKTree tree(kAKTreeOptionDeferredDelete);
        auto* first = new CountedContext(&tree, &deletions);
        tree.SetupCustomContextObject(first);
        // Treating this as a replacement would delete the context that the tree goes on using.
        tree.SetupCustomContextObject(first);  // the same again: kept
        EXPECT_EQ(deletions, 0);
        tree.SetupCustomContextObject(new CountedContext(&tree, &deletions));
        EXPECT_EQ(deletions, 1);
        ASSERT_EQ(tree.InitDefault(TreeTestDocumentType()), 0);
        // The custom context was set before initialisation, and the root object created afterwards
        // uses it.
        EXPECT_EQ(tree.GetRootNode()->GetObject()->GetContext(), tree.GetContextObject());
    }
    // One deletion came from the replacement and the second from the tree's destructor.
    EXPECT_EQ(deletions, 2);
}
