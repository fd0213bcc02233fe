// Normalised and raw selections, and the process-wide selection IDs they
// take. The IDs are counted from the start of the process, so this program
// holds this one test and builds no other selection before it.
//
// The usual document: root 1 [F 2 [1:3, 2:4, 3:5], 4:6, G 7 [5:8], 6:9].

#include "tests/tree/fixtures/SelTestFixtures.h"

#include <functional>

// Runs a table of selection builders on one document and checks each result's nodes in order,
// common parent, object count and ID. Rows bound to the tree draw numbers from one shared counter,
// so the expected ID is carried from row to row and the rows depend on their order. The same
// counter is then followed through a copy and an update after a move.
class TreeSelNormaliseTest : public SelTreeTest
{};

TEST_F(TreeSelNormaliseTest, BuildersNormaliseSeveralNodesAndTakeConsecutiveIDsFrom1000001)
{
    AKTree& tree = NewDocument();
    AKNode* root = tree.GetRootNode();
    AKNode* f = FolderNode(tree, "F");
    AKNode *i1 = ItemNode(tree, 1), *i2 = ItemNode(tree, 2), *i3 = ItemNode(tree, 3);
    AKNode *i4 = ItemNode(tree, 4), *i6 = ItemNode(tree, 6);
    TestItem* detached = NewItem(99);
    auto objects = [](std::initializer_list<AKObject*> list) { return ATObjectArray<AKObject>(list); };
    auto ids = [](std::initializer_list<AKNodeID> list) {
        AKNodeIDArray array;
        for (AKNodeID id : list)
            array.Push(id);
        return array;
    };

    // The builder is kept as a function because building takes an ID: it must run inside the loop,
    // one row after the other, not while the table is set up.
    struct Row {
        char const* name;
        std::function<AKTreeSel()> build;
        std::vector<AKNodeID> nodes;
        AKNode* commonParent;
    } rows[] = {
        {"reverse document order",
         [&] {
             // Items 6 and 2 are nodes 9 and 4, so the list 9, 4 must come out as 4, 9. Their
             // parents, the root and F, differ, which leaves no common parent.
             return AKTreeSelWithNodes(&tree, NodesOf({i6, i2}));
         },
         {4, 9},
         nullptr},
        {"a node and its descendant",
         [&] {
             // Node 4 lies inside F, so F alone stands for both.
             return AKTreeSelWithNodes(&tree, NodesOf({f, i2}));
         },
         {2},
         root},
        {"a descendant and its ancestor",
         [&] {
             return AKTreeSelWithNodes(&tree, NodesOf({i2, f}));
         },
         {2},
         root},
        {"the root among others",
         [&] {
             // Here the ancestor goes and the nodes below it stay, the reverse of the rows with F.
             return AKTreeSelWithNodes(&tree, NodesOf({root, i4, i6}));
         },
         {6, 9},
         root},
        {"the same node twice",
         [&] {
             return AKTreeSelWithNodes(&tree, NodesOf({i4, i4, i6}));
         },
         {6, 9},
         root},
        {"brothers reversed",
         [&] {
             return AKTreeSelWithNodes(&tree, NodesOf({i3, i1}));
         },
         {3, 5},
         f},
        {"the root alone, as given", [&] { return AKTreeSelWithNodes(&tree, NodesOf({root})); }, {1}, nullptr},
        {"one node, as given", [&] { return AKTreeSelWithNode(&tree, i2); }, {4}, f},
        {"IDs, one unknown",
         [&] {
             // An unknown ID is skipped and the others stay, whereas one null or detached entry in
             // a list of nodes or objects empties the whole selection.
             return AKTreeSelWithNodeIDs(&tree, ids({9, 999, 3}));
         },
         {3, 9},
         nullptr},
        {"one ID", [&] { return AKTreeSelWithNodeID(&tree, 5); }, {5}, f},
        {"unknown IDs",
         [&] {
             return AKTreeSelWithNodeIDs(&tree, ids({999, 1000}));
         },
         {},
         nullptr},
        {"objects reversed",
         [&] {
             return AKTreeSelWithObjects(&tree, objects({i6->GetObject(), i3->GetObject()}));
         },
         {5, 9},
         nullptr},
        {"objects, one detached",
         [&] {
             return AKTreeSelWithObjects(&tree, objects({i4->GetObject(), detached}));
         },
         {},
         nullptr},
        {"one detached object", [&] { return AKTreeSelWithObjects(&tree, objects({detached})); }, {}, nullptr},
        {"objects, one null",
         [&] {
             return AKTreeSelWithObjects(&tree, objects({i4->GetObject(), nullptr}));
         },
         {},
         nullptr},
        {"nodes, one null",
         [&] {
             return AKTreeSelWithNodes(&tree, NodesOf({i4, nullptr, i6}));
         },
         {},
         nullptr},
        {"raw nodes kept as given",
         [&] {
             // A raw selection keeps both the order and the repeat: 6, 4, 6.
             return AKTreeSelWithRawSelNodes(&tree, NodesOf({i4, i2, i4}));
         },
         {6, 4, 6},
         nullptr},
        {"children of a leaf", [&] { return AKTreeSelWithChildrenOfNode(&tree, i4); }, {}, i4},
        {"no tree: no ID",
         [&] {
             return AKTreeSelWithNodes(nullptr, NodesOf({i4, i6}));
         },
         {},
         nullptr},
    };

    int nextID = 1000001;
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        AKTreeSel selection = row.build();
        // Only a selection with a tree moves the expected ID on; one without a tree expects 0 and
        // uses up no number.
        bool withTree = selection.GetTree() != nullptr;
        EXPECT_EQ(selection.GetTreeSelID(), withTree ? nextID++ : 0);
        EXPECT_EQ(IDsOf(selection), row.nodes);
        EXPECT_EQ(selection.GetCommonParent(), row.commonParent);
        EXPECT_EQ(selection.GetObjects().Count(), row.nodes.size());
        EXPECT_FALSE(selection.HasTimeSel());
    }

    AKTreeSelWithNode original(&tree, i4);
    // Copying takes no new number, so both selections answer with the same ID.
    AKTreeSel copy = original;
    EXPECT_EQ(original.GetTreeSelID(), nextID);
    EXPECT_EQ(copy.GetTreeSelID(), nextID);
    copy.UpdateAfterMoved();
    EXPECT_EQ(copy.GetTreeSelID(), nextID + 1);
    // The update of the copy used exactly one number, so the next one is two past the original's.
    EXPECT_EQ(AKTreeSel::NextTreeSelID(), nextID + 2);
    AKTreeSel unbound;
    unbound.UpdateAfterMoved();
    EXPECT_EQ(unbound.GetTreeSelID(), 0);

    AKClass::DeleteObject(detached);
}
