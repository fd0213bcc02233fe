// Selections: class queries, the children and raw builders, linking tests,
// lists with null or detached entries, and the display-state operations
// (gathering a client's selection, dirty marks, showing a selection).
//
// The usual document: root 1 [F 2 [1:3, 2:4, 3:5], 4:6, G 7 [5:8], 6:9].

#include "tree/nodes/AKNodeNState.h"
#include "tree/nodes/AKTreeNState.h"
#include "tests/tree/fixtures/SelTestFixtures.h"

#include <functional>

// Checks what a selection answers about its nodes and how it reads and changes the display marks
// that nodes keep for a client. The tests build selections on a fresh document and compare node
// IDs, common parent, base class and link answers. The display-state tests use a derived fixture
// with a client: each registers it with the document's tree first, because the fixture's helpers
// ask the nodes about that client's ID. Gathering, marking and applying a selection all work on
// the same marks in the nodes, so the order of steps inside those tests matters.
class TreeSelTest : public SelTreeTest
{};

TEST_F(TreeSelTest, TheSharedEmptySelectionHasNothing)
{
    AKTreeSel const& none = kAKNullTreeSel;
    EXPECT_EQ(none.GetTree(), nullptr);
    EXPECT_TRUE(none.IsEmpty());
    EXPECT_TRUE(none.GetObjects().IsEmpty());
    EXPECT_EQ(none.GetCommonParent(), nullptr);
    EXPECT_EQ(none.GetCommonBaseClass(), nullptr);
    EXPECT_FALSE(none.HasTimeSel());
    EXPECT_EQ(none.GetTimeRange(), kAKNullTimeIntv);
    EXPECT_EQ(none.GetTreeSelID(), 0);
    // Giving a null tree explicitly takes no ID either.
    EXPECT_EQ(AKTreeSel(nullptr).GetTreeSelID(), 0);
}

TEST_F(TreeSelTest, ClassQueriesUseTheCommonBaseClassThenCountNodeByNode)
{
    AKTree& tree = NewDocument();
    // Items 1 and 2 share both their class and their parent F.
    AKTreeSelWithNodes items(&tree, NodesOf({ItemNode(tree, 1), ItemNode(tree, 2)}));
    // F and item 4 are both children of the root but differ in class, so only a base class covers
    // the two.
    AKTreeSelWithNodes mixed(&tree, NodesOf({FolderNode(tree, "F"), ItemNode(tree, 4)}));
    AKTreeSelWithNode one(&tree, ItemNode(tree, 4));
    AKClass const* top = AKObject::_Class();
    AKClass const* base = TestBaseObject::_Class();
    AKClass const* item = TestItem::_Class();
    AKClass const* folder = TestFolder::_Class();

    EXPECT_EQ(items.GetCommonBaseClass(), item);
    EXPECT_EQ(items.NodeCountOfClass(item), 2u);
    // A query by a base class counts nodes of the classes derived from it, so both items count as
    // the top class.
    EXPECT_EQ(items.ObjectCountOfClass(top), 2u);
    EXPECT_EQ(items.NodeCountOfClass(folder), 0u);
    // This query means exactly one node: two items fail it, while the single item further down
    // passes.
    EXPECT_FALSE(items.HasOneNodeOfClass(item));
    EXPECT_TRUE(items.HasAllNodesOfClass(top));
    EXPECT_TRUE(items.HasAllObjectsOfClass(item));
    EXPECT_TRUE(items.HasUniqueCommonParentOfClass(folder));
    EXPECT_FALSE(items.HasUniqueCommonParentOfClass(item));

    // The common base class is neither the item nor the folder class, so it can't settle those
    // queries. The nodes have to be looked at singly, which gives one item, one folder and two of
    // the base class.
    EXPECT_EQ(mixed.GetCommonBaseClass(), base);
    EXPECT_EQ(mixed.NodeCountOfClass(item), 1u);
    EXPECT_EQ(mixed.NodeCountOfClass(folder), 1u);
    EXPECT_EQ(mixed.NodeCountOfClass(base), 2u);
    EXPECT_TRUE(mixed.HasOneNodeAtLeastOfClass(folder));
    EXPECT_TRUE(mixed.HasOneObjectAtLeastOfClass(item));
    EXPECT_FALSE(mixed.HasOneNodeAtLeastOfClass(TestSubItem::_Class()));
    EXPECT_FALSE(mixed.HasAllNodesOfClass(item));
    EXPECT_TRUE(mixed.HasUniqueCommonParent());
    // The parent here is the root, whose object is of the top class but not of the test base
    // class. The same question therefore succeeds for one and fails for the other.
    EXPECT_TRUE(mixed.HasUniqueCommonParentOfClass(top));
    EXPECT_FALSE(mixed.HasUniqueCommonParentOfClass(base));

    EXPECT_TRUE(one.HasOneNodeOfClass(item));
    EXPECT_TRUE(one.HasOneNodeOfClass(base));
    EXPECT_FALSE(one.HasOneNodeOfClass(folder));

    // A null class matches nothing, whether the selection has one class, several or a single node.
    for (AKTreeSel const* selection : std::initializer_list<AKTreeSel const*>{&items, &mixed, &one}) {
        EXPECT_EQ(selection->NodeCountOfClass(nullptr), 0u);
        EXPECT_FALSE(selection->HasOneNodeOfClass(nullptr));
        EXPECT_FALSE(selection->HasOneNodeAtLeastOfClass(nullptr));
        EXPECT_FALSE(selection->HasAllNodesOfClass(nullptr));
        EXPECT_FALSE(selection->HasUniqueCommonParentOfClass(nullptr));
    }
}

// The children of a leaf keep a common base class (the top class): that
// must not make an empty selection look as if it held a node.
TEST_F(TreeSelTest, AnEmptySelectionHasNoNodeOfAnyClass)
{
    AKTree& tree = NewDocument();
    AKTreeSelWithChildrenOfNode leafChildren(&tree, ItemNode(tree, 4));
    ASSERT_TRUE(leafChildren.IsEmpty());
    // The node whose children were asked for stays the common parent although it gave no nodes, so
    // a common parent is no proof that the selection holds something.
    EXPECT_EQ(leafChildren.GetCommonParent(), ItemNode(tree, 4));
    for (AKClass const* aClass : {AKObject::_Class(), TestItem::_Class()}) {
        EXPECT_FALSE(leafChildren.HasOneNodeAtLeastOfClass(aClass));
        EXPECT_FALSE(leafChildren.HasOneObjectAtLeastOfClass(aClass));
        EXPECT_FALSE(leafChildren.HasOneNodeOfClass(aClass));
        EXPECT_EQ(leafChildren.NodeCountOfClass(aClass), 0u);
    }
    EXPECT_FALSE(AKTreeSel(&tree).HasOneNodeAtLeastOfClass(AKObject::_Class()));
}

TEST_F(TreeSelTest, ChildrenBuildersListChildrenInSiblingOrder)
{
    AKTree& tree = NewDocument();
    AKNode* f = FolderNode(tree, "F");
    AKNode* g = FolderNode(tree, "G");

    AKTreeSelWithChildrenOfNode ofF(&tree, f);
    EXPECT_EQ(IDsOf(ofF), std::vector<AKNodeID>({3, 4, 5}));
    EXPECT_EQ(ofF.GetCommonParent(), f);
    EXPECT_EQ(ofF.GetCommonBaseClass(), TestItem::_Class());
    EXPECT_EQ(ofF.GetObjects().Count(), 3u);

    // The result follows the order of the given parents, not the document: G's child 8 comes
    // before F's 3, 4, 5. Children of two parents have no common parent, while G given alone is
    // one.
    AKTreeSelWithChildrenOfNodes ofBoth(&tree, NodesOf({g, f}));
    EXPECT_EQ(IDsOf(ofBoth), std::vector<AKNodeID>({8, 3, 4, 5}));
    EXPECT_EQ(ofBoth.GetCommonParent(), nullptr);
    EXPECT_EQ(AKTreeSelWithChildrenOfNodes(&tree, NodesOf({g})).GetCommonParent(), g);

    AKTreeSelWithChildrenOfNode ofNull(&tree, nullptr);
    EXPECT_TRUE(ofNull.IsEmpty());
    EXPECT_EQ(ofNull.GetCommonParent(), nullptr);
    // The selection is empty but bound to a tree, so it still has an ID.
    EXPECT_NE(ofNull.GetTreeSelID(), 0);

    // Nodes 9 and 2 keep the given order. Common parent and base class are still worked out for
    // raw selections: both nodes are children of the root, one an item and one a folder.
    AKTreeSelWithRawSelObjects raw(&tree, ATObjectArray<AKObject>({ItemNode(tree, 6)->GetObject(), f->GetObject()}));
    EXPECT_EQ(IDsOf(raw), std::vector<AKNodeID>({9, 2}));
    EXPECT_EQ(raw.GetCommonParent(), tree.GetRootNode());
    EXPECT_EQ(raw.GetCommonBaseClass(), TestBaseObject::_Class());
}

// A list holding a null entry, or an object that no node owns, selects
// nothing: a selection never holds a null node.
TEST_F(TreeSelTest, NullEntriesAndDetachedObjectsSelectNothing)
{
    AKTree& tree = NewDocument();
    AKNode* i4 = ItemNode(tree, 4);
    AKNode* f = FolderNode(tree, "F");
    TestItem* detached = NewItem(99);
    typedef ATObjectArray<AKObject> Objects;

    struct Case {
        char const* name;
        std::function<AKTreeSel()> build;
    } cases[] = {
        {"raw nodes",
         [&] {
             // Item 4 is a good entry, yet it is not kept: one bad entry empties the whole list.
             return AKTreeSelWithRawSelNodes(&tree, NodesOf({i4, nullptr}));
         }},
        {"raw objects, one detached",
         [&] {
             return AKTreeSelWithRawSelObjects(&tree, Objects({i4->GetObject(), detached}));
         }},
        {"raw objects, one null", [&] { return AKTreeSelWithRawSelObjects(&tree, Objects({nullptr})); }},
        {"children of nodes",
         [&] {
             // F alone would give its three children; the null beside it leaves none.
             return AKTreeSelWithChildrenOfNodes(&tree, NodesOf({f, nullptr}));
         }},
        {"one null node", [&] { return AKTreeSelWithNodes(&tree, NodesOf({nullptr})); }},
        {"one null object", [&] { return AKTreeSelWithObjects(&tree, Objects({nullptr})); }},
        {"one detached object", [&] { return AKTreeSelWithObject(&tree, detached); }},
        {"a null object", [&] { return AKTreeSelWithObject(&tree, nullptr); }},
        {"a null node", [&] { return AKTreeSelWithNode(&tree, nullptr); }},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        AKTreeSel selection = c.build();
        EXPECT_TRUE(selection.IsEmpty());
        EXPECT_TRUE(selection.GetObjects().IsEmpty());
        // The selection stays bound to its tree although it is empty, unlike one built without a
        // tree.
        EXPECT_EQ(selection.GetTree(), &tree);
    }
    AKClass::DeleteObject(detached);
}

TEST_F(TreeSelTest, CanLinkAsksTheTargetAboutTheSelectedNodes)
{
    AKTree& tree = NewDocument();
    AKNode* g = FolderNode(tree, "G");
    AKTreeSelWithNodes items(&tree, NodesOf({ItemNode(tree, 1), ItemNode(tree, 4)}));
    AKTreeSelWithNode folder(&tree, FolderNode(tree, "F"));
    TestItem* detached = NewItem(99);

    EXPECT_TRUE(items.CanLink(g, kAKLinkModeLastChildren));
    // The overload that takes an object must agree with the one that takes its node.
    EXPECT_TRUE(items.CanLink(g->GetObject(), kAKLinkModeFirstChildren));
    EXPECT_TRUE(items.CanLink(tree.GetRootNode(), kAKLinkModeLastChildren));
    // The root can take children but has no parent, so nothing can be placed after it.
    EXPECT_FALSE(items.CanLink(tree.GetRootNode(), kAKLinkModeAfter));
    EXPECT_FALSE(items.CanLink(g, kAKLinkModeNone));
    // The answer depends on the mode as well as the target: F is refused as a child of G but
    // accepted as G's next brother.
    EXPECT_FALSE(folder.CanLink(g, kAKLinkModeLastChildren));
    EXPECT_TRUE(folder.CanLink(g, kAKLinkModeAfter));
    // The casts choose the overload, since a bare nullptr would fit the node and the object
    // version equally well.
    EXPECT_FALSE(items.CanLink(static_cast<AKNode const*>(nullptr), kAKLinkModeAfter));
    EXPECT_FALSE(items.CanLink(static_cast<AKObject const*>(nullptr), kAKLinkModeAfter));
    // No node owns this object, so there is no place in a tree to link to.
    EXPECT_FALSE(items.CanLink(detached, kAKLinkModeAfter));
    AKClass::DeleteObject(detached);
}

// --- Display states ---

class TreeSelNStateTest : public TreeSelTest
{
protected:
    bool Selected(AKNode* node) const { return node->GetNState().IsSelected(fClient); }
    bool Dirty(AKNode* node) const { return node->GetNState().IsDirty(fClient); }

    // Null until a test registers the client; the two helpers above give meaningful answers only
    // after that.
    AKNSClientID fClient = kAKNullNSClientID;
    // Only the address is used, as the key for registering; the value is not read here.
    int fView = 0;  // the client's identity
};

TEST_F(TreeSelNStateTest, AClientsSelectionIsGatheredTopmostFirstWithoutTheRoot)
{
    AKTree& tree = NewDocument();
    fClient = tree.GetTreeNState().RegisterGUIClient(&fView);
    ASSERT_NE(fClient, kAKNullNSClientID);
    AKNode* f = FolderNode(tree, "F");
    AKNode* i2 = ItemNode(tree, 2);
    // Marks nodes 9, 4, 2 and 1, out of document order and with both F and a node inside it, so
    // that the gathering has something to sort and to drop.
    for (AKNode* node : {ItemNode(tree, 6), i2, f, tree.GetRootNode()})
        node->GetNState().SetSelected(fClient, true, false);

    // Building this selection changes marks as well as reading them, so the checks on the nodes
    // below must come after it.
    AKTreeSelWithNState selection(&tree, fClient);
    EXPECT_EQ(IDsOf(selection), std::vector<AKNodeID>({2, 9}));
    EXPECT_EQ(selection.GetCommonParent(), tree.GetRootNode());
    // Gathering a folder takes its subtree: the marks below it go.
    EXPECT_FALSE(Selected(i2));
    EXPECT_FALSE(Selected(tree.GetRootNode()));
    EXPECT_TRUE(Selected(f));

    // The values are converted before the shift because shifting a plain int by 32 places is
    // undefined where an int has 32 bits.
    for (AKNSClientID invalid : {AKNSClientID(0), AKNSClientID(33) << 32, AKNSClientID(0x1)}) {
        AKTreeSelWithNState none(&tree, invalid);
        EXPECT_TRUE(none.IsEmpty());
    }
}

TEST_F(TreeSelNStateTest, DirtyMarksGoToTheSelectedNodesOfValidClientsOnly)
{
    AKTree& tree = NewDocument();
    fClient = tree.GetTreeNState().RegisterGUIClient(&fView);
    AKNode* i4 = ItemNode(tree, 4);
    AKNode* i6 = ItemNode(tree, 6);
    AKTreeSelWithNode selection(&tree, i4);

    for (AKNSClientID invalid : {AKNSClientID(0), AKNSClientID(33) << 32}) {
        selection.SetNStateDirty(invalid);
        EXPECT_EQ(i4->GetNState().GetDirtyMask(), 0u);
    }
    selection.SetNStateDirty(fClient);
    // The whole mask is compared, so a mark set for another client would fail the test too.
    EXPECT_EQ(i4->GetNState().GetDirtyMask(), AKNSClientFlagOf(fClient));
    EXPECT_EQ(i6->GetNState().GetDirtyMask(), 0u);
    selection.SetNStateDirtyForAllClients();
    // Flags are set for clients that were never registered here as well, not just for the one in
    // use.
    EXPECT_EQ(i4->GetNState().GetDirtyMask(), kAKAllNSClientFG);
    EXPECT_EQ(i6->GetNState().GetDirtyMask(), 0u);
}

TEST_F(TreeSelNStateTest, ApplyTreeSelReplacesTheClientsSelectionOpeningParentsOnlyWhenAsked)
{
    AKTree& tree = NewDocument();
    AKTreeNState& registry = tree.GetTreeNState();
    fClient = registry.RegisterGUIClient(&fView);
    AKNode* g = FolderNode(tree, "G");
    AKNode* i1 = ItemNode(tree, 1);
    AKNode* i4 = ItemNode(tree, 4);
    AKNode* i5 = ItemNode(tree, 5);
    // Item 4 is a child of the root, while item 5 lies inside G and depends on G being open.
    AKTreeSelWithNodes selection(&tree, NodesOf({i5, i4}));

    for (bool openParents : {false, true}) {
        SCOPED_TRACE(openParents ? "opening" : "not opening");
        // Each round closes G and selects item 1 again, because the round before may have opened
        // the one and has cleared the other.
        g->GetNState().SetOpened(fClient, false);
        i1->GetNState().SetSelected(fClient, true, false);
        // Comes last in the preparation, so that a dirty mark found afterwards was made by
        // applying the selection and not by the lines above.
        registry.ResetAllDirty(fClient);

        registry.ApplyTreeSel(fClient, selection, openParents);
        EXPECT_FALSE(Selected(i1));  // the earlier selection is cleared
        EXPECT_TRUE(Selected(i4));
        EXPECT_TRUE(Dirty(i4));
        // With G closed, item 5 is left out of the client's selection. When parents may be opened,
        // G opens and item 5 is selected.
        EXPECT_EQ(Selected(i5), openParents);
        EXPECT_EQ(g->GetNState().IsOpened(fClient), openParents);
    }

    AKTree& other = NewDocument();
    i1->GetNState().SetSelected(fClient, true, false);
    // A selection from another tree selects nothing here but still clears what the client had:
    // item 1, marked just above, and item 4, left over from the last round.
    registry.ApplyTreeSel(fClient, AKTreeSelWithNode(&other, ItemNode(other, 4)), true);
    EXPECT_FALSE(Selected(i1));
    EXPECT_FALSE(Selected(i4));
}
