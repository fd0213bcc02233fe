// The tree's raw edits on selections: stores written and inserted, copy,
// duplicate, multi-copy, move with its target adjustment, delete, adding
// objects, and the refusals that must leave the tree exactly as it was.
//
// The usual document: root[F[1,2,3],4,G[5],6] with IDs F 2, items 1-3 3-5,
// item 4 6, G 7, item 5 8, item 6 9, next ID 10.

#include "foundation/system/AKStatus.h"
#include "tree/selection/AKTreePasteboard.h"
#include "tree/selection/AKTreeSelCache.h"
#include "tests/tree/fixtures/SelTestFixtures.h"

#include <functional>
#include <string>

namespace {

// A non-empty selection to preset outputs with, so that emptying shows.
AKTreeSel SomeSelection(AKTree& tree) { return AKTreeSelWithNode(&tree, tree.GetRootNode()); }

// All three conditions are needed. A selection made empty for a given tree still knows that tree,
// so it fails here and is not taken for the null selection that refused edits hand back.
bool IsNullSel(AKTreeSel const& selection)
{
    return selection.GetTree() == nullptr && selection.IsEmpty() && selection.GetTreeSelID() == 0;
}

// The link IDs and ID of every 'NODE' chunk of an 'ARND' chunk at `offset`.
struct NodeRecord {
    // The links are held in the order parent, first child, previous, next, with 0 for none, which
    // is also their order in the written bytes.
    AKNodeID id;
    LinkIDs links;
    // Needed so that whole vectors of records can be compared with one EXPECT_EQ.
    bool operator==(NodeRecord const& o) const { return id == o.id && links == o.links; }
};
// Lets the test library print a record as its ID and links. It sits in the same namespace as the
// record so that argument-dependent lookup finds it.
std::ostream& operator<<(std::ostream& out, NodeRecord const& record)
{
    return out << record.id << " " << record.links;
}

// Reads the 16-byte chunk head at `offset`, whose count is 8 bytes in, then walks the node chunks
// behind it. The caller must make sure that the head lies inside the bytes, as it is read without
// a check. `end` receives the position just after the last chunk read, so the caller can tell
// whether anything follows.
std::vector<NodeRecord> NodeRecordsOfArnd(Bytes const& bytes, size_t offset, size_t* end)
{
    std::vector<NodeRecord> records;
    EXPECT_EQ(std::string(bytes.begin() + offset, bytes.begin() + offset + 4), "ARND");
    unsigned int count = GetU32(bytes, offset + 8);
    size_t at = offset + 16;
    // The ID and four links end 28 bytes into a chunk, so the second condition stops a count that
    // is too large from reading those fields past the end. The records are then too few and the
    // caller's comparison fails.
    for (unsigned int i = 0; i < count && at + 28 <= bytes.size(); ++i) {
        EXPECT_EQ(std::string(bytes.begin() + at, bytes.begin() + at + 4), "NODE");
        records.push_back(
            {GetS32(bytes, at + 8),
             {GetS32(bytes, at + 12), GetS32(bytes, at + 16), GetS32(bytes, at + 20), GetS32(bytes, at + 24)}});
        // The stored size leaves out the 8 bytes of tag and size, hence the addition. Stepping by
        // it skips the object's own data without knowing its class.
        at += 8 + GetU32(bytes, at + 4);
    }
    *end = at;
    return records;
}

// The same key is used at each level: in the store's dictionary it holds the top nodes, in a
// folder's dictionary its children.
AKValueArray SubsOf(AKDictionary const& dictionary) { return AKValueGetasAKValueArray(dictionary.GetValue("Subs")); }

}  // namespace

class TreeEditsTest : public SelTreeTest
{};

// --- Writing stores ---

TEST_F(TreeEditsTest, BinaryStoreHoldsTopIDsThenOneArndChunkWithOnlyTopLinksNegated)
{
    AKTree& tree = NewDocument();
    AKNode* folder = FolderNode(tree, "F");
    AKTreeSelCache store(0);
    // The nodes are given as item 4, then F, against tree order, so that the order in the written
    // bytes shows the sorting.
    ASSERT_EQ(tree.WriteTreeSelToCache(&store, AKTreeSelWithNodes(&tree, NodesOf({ItemNode(tree, 4), folder}))), 0);

    Bytes bytes = StreamBytes(store.GetMemoryStream());
    // 28 is the smallest size that the reads below rely on: 4 bytes for the count, 2 * 4 for the
    // top IDs and 16 for the chunk head, which therefore starts at 12.
    ASSERT_GE(bytes.size(), 28u);
    EXPECT_EQ(GetU32(bytes, 0), 2u);
    EXPECT_EQ(GetS32(bytes, 4), 2);  // F, then item 4: tree order
    EXPECT_EQ(GetS32(bytes, 8), 6);
    EXPECT_EQ(GetU32(bytes, 12 + 8), 5u);  // 'ARND' count: top nodes and descendants
    EXPECT_EQ(GetU32(bytes, 12 + 12), 0u);
    size_t end = 0;
    // Only the first of several brothers records its parent: item 1 has 2, items 2 and 3 have 0.
    // The sign depends on being a top node and not on where the link leads. F's next is -6
    // although item 4, ID 6, is in the store too, while links between F's children stay positive.
    std::vector<NodeRecord> expected = {
        {2, {-1, 3, 0, -6}},                                          // F: parent, next negated
        {3, {2, 0, 0, 4}},                                            // its children as they are
        {4, {0, 0, 3, 5}},   {5, {0, 0, 4, 0}}, {6, {0, 0, -2, -7}},  // item 4: previous, next negated
    };
    EXPECT_EQ(NodeRecordsOfArnd(bytes, 12, &end), expected);
    EXPECT_EQ(end, bytes.size());

    // The summary counts the two top nodes and not the five nodes written. Its classes likewise
    // follow the top nodes in order, and the common base is the nearest class that folder and item
    // share.
    EXPECT_EQ(store.GetObjectCount(), 2u);
    ASSERT_EQ(store.GetClasses().Count(), 2u);
    EXPECT_EQ(store.GetClasses()[0], TestFolder::_Class());
    EXPECT_EQ(store.GetClasses()[1], TestItem::_Class());
    EXPECT_EQ(store.GetCommonBaseClass(), TestBaseObject::_Class());
    // A store is filled in one form only, so the binary one leaves its dictionary empty.
    EXPECT_TRUE(store.GetDictionary().IsEmpty());
}

TEST_F(TreeEditsTest, DictionaryStoreNestsTopNodesUnderSubsWithIDsAsTheWritingTreeSays)
{
    AKTree& plain = NewDocument();
    AKTree& withIDs = NewTree(kAKTreeOptionDictionaryIDs);
    ASSERT_EQ(withIDs.InitDefault(TreeTestDocumentType()), 0);
    // The selection belongs to `plain`, yet both trees write it in the loop. That separates the
    // options of the writing tree, which decide about the IDs, from those of the tree that owns
    // the nodes.
    AKTreeSelWithNodes selection(&plain, NodesOf({FolderNode(plain, "F"), ItemNode(plain, 6)}));

    for (AKTree* writer : {&plain, &withIDs}) {
        SCOPED_TRACE(writer == &plain ? "plain" : "with IDs");
        bool ids = writer == &withIDs;
        AKTreeSelCache store(kAKTreeSelCacheDictionaryForm);
        ASSERT_EQ(writer->WriteTreeSelToCache(&store, selection), 0);
        AKDictionary const& dictionary = store.GetDictionary();
        // The one key at this level is the list of top nodes. Everything else lies inside their
        // own dictionaries.
        EXPECT_EQ(dictionary.Count(), 1u);
        AKValueArray tops = SubsOf(dictionary);
        ASSERT_EQ(tops.Count(), 2u);
        AKDictionary folder = AKValueGetasAKDictionary(tops[0]);
        EXPECT_EQ(AKValueGetasAKString(folder.GetValue("Class")), AKString("tstFold"));
        EXPECT_EQ(AKValueGetasAKString(folder.GetValue("Name")), AKString("F"));
        EXPECT_EQ(SubsOf(folder).Count(), 3u);
        AKDictionary item = AKValueGetasAKDictionary(tops[1]);
        EXPECT_EQ(AKValueGetasAKString(item.GetValue("Class")), AKString("tstItem"));
        EXPECT_EQ(folder.ContainsKey("ID"), ids);
        EXPECT_EQ(item.ContainsKey("ID"), ids);
        if (ids) {
            EXPECT_EQ(AKValueGetasAKNodeID(item.GetValue("ID")), 9);
        }
        EXPECT_EQ(store.GetObjectCount(), 2u);
        // The counterpart of the binary case: in dictionary form the stream is never opened, so
        // code must ask for the form before reading it.
        EXPECT_FALSE(store.GetMemoryStream().IsOpened());
    }
}

// --- Inserting stores ---

class TreeStoreFormTest : public SelTreeTest, public ::testing::WithParamInterface<unsigned int>
{};

// Runs once for each store form. Inserting must treat the store as read-only input, so that one
// copy can be pasted any number of times, each paste getting nodes and objects of its own.
TEST_P(TreeStoreFormTest, InsertingTheSameStoreTwiceGivesTwoIndependentSetsAndLeavesTheStoreAlone)
{
    // With this option the dictionary form carries the old IDs as well, so both forms have IDs
    // that are already in use in the tree and must be replaced.
    AKTree& tree = NewDocument(kAKTreeOptionDeferredDelete | kAKTreeOptionDictionaryIDs);
    AKTreeSelCache store(GetParam());
    ASSERT_EQ(tree.WriteTreeSelToCache(&store, AKTreeSelWithNode(&tree, FolderNode(tree, "F"))), 0);
    // The stream exists only in the binary form, so its bytes are read only there.
    Bytes bytesBefore = store.IsDictionaryForm() ? Bytes() : StreamBytes(store.GetMemoryStream());
    AKDictionary dictionaryBefore = store.GetDictionary();

    AKTreeSel first, second;
    ASSERT_EQ(tree.ReadAndLinkTreeSelFromCache(&first, store, tree.GetRootNode(), kAKLinkModeLastChildren), 0);
    // The second insertion starts where the first left the counter. F and its three children took
    // 10 to 13, so this copy takes 14 to 17 and the next ID becomes 18. The 9 nodes of the
    // document plus 2 * 4 give the 17 counted below.
    ASSERT_EQ(tree.ReadAndLinkTreeSelFromCache(&second, store, tree.GetRootNode(), kAKLinkModeLastChildren), 0);

    EXPECT_EQ(Shape(tree), "F[1,2,3],4,G[5],6,F[1,2,3],F[1,2,3]");
    EXPECT_EQ(IDsOf(first), std::vector<AKNodeID>({10}));
    EXPECT_EQ(IDsOf(second), std::vector<AKNodeID>({14}));
    EXPECT_EQ(first.GetTree(), &tree);
    EXPECT_EQ(first.GetCommonParent(), tree.GetRootNode());
    EXPECT_EQ(tree.GetNextNodeID(), 18);
    EXPECT_EQ(tree.CountNodes(), 17u);
    // Independent: editing one copy leaves the other and the original alone.
    static_cast<TestItem*>(tree.GetNode(11)->GetObject())->SetValue(77);
    // Node 11 is the first child of the first copy, so the 77 may appear in that copy alone. A
    // shared object would show it in several places.
    EXPECT_EQ(Shape(tree), "F[1,2,3],4,G[5],6,F[77,2,3],F[1,2,3]");

    EXPECT_EQ(store.GetObjectCount(), 1u);
    EXPECT_EQ(store.GetDictionary(), dictionaryBefore);
    // The new IDs must be given to the nodes read and not written back into the store, or a second
    // insertion would start from changed bytes.
    if (!store.IsDictionaryForm()) {
        EXPECT_EQ(StreamBytes(store.GetMemoryStream()), bytesBefore);
        EXPECT_EQ(GetS32(bytesBefore, 4), 2);  // still the copied node's ID
    }
}

// Renumbering and linking follow different orders. New IDs go out by rising old ID, while the
// nodes are linked and returned in the order of the stored selection.
TEST_P(TreeStoreFormTest, InsertedNodesTakeIDsFromTheNextIDInOldIDOrder)
{
    AKTree& tree = NewDocument(kAKTreeOptionDeferredDelete | kAKTreeOptionDictionaryIDs);
    // Moves the counter from 10 to 40, so that the new IDs clearly come from the counter and not
    // from the old IDs or the number of nodes.
    ASSERT_EQ(tree.SetupPreferedNextNodeID(40), 0);
    AKTreeSelCache store(GetParam());
    // Raw: item 4 (ID 6) before F (ID 2) in the selection.
    ASSERT_EQ(tree.WriteTreeSelToCache(
                  &store, AKTreeSelWithRawSelNodes(&tree, NodesOf({ItemNode(tree, 4), FolderNode(tree, "F")}))),
              0);

    AKTreeSel out;
    ASSERT_EQ(tree.ReadAndLinkTreeSelFromCache(&out, store, tree.GetRootNode(), kAKLinkModeLastChildren), 0);

    // The old IDs 2, 3, 4, 5, 6 become 40, 41, 42, 43, 44. Item 4 had the highest old ID and so
    // gets 44, yet it stays first in the result and in the tree because the raw selection named it
    // first.
    EXPECT_EQ(IDsOf(out), std::vector<AKNodeID>({44, 40}));  // old 6 and 2
    EXPECT_EQ(ChildIDs(tree.GetNode(40)), std::vector<AKNodeID>({41, 42, 43}));
    EXPECT_EQ(tree.GetNextNodeID(), 45);
    EXPECT_EQ(Shape(tree), "F[1,2,3],4,G[5],6,4,F[1,2,3]");
}

// The value 0 means the binary form. Any other value would be named as a dictionary by the
// function below.
INSTANTIATE_TEST_SUITE_P(Forms, TreeStoreFormTest, ::testing::Values(0u, kAKTreeSelCacheDictionaryForm),
                         [](::testing::TestParamInfo<unsigned int> const& info) {
                             // Test names may hold only letters, digits and underscores, so the
                             // form is given as a plain word.
                             return std::string(info.param ? "Dictionary" : "Binary");
                         });

TEST_F(TreeEditsTest, DictionaryStoreWithNoNodeDictionaryInsertsNothing)
{
    AKTree& tree = NewDocument();
    AKTreeSelCache store(kAKTreeSelCacheDictionaryForm);
    ASSERT_EQ(tree.WriteTreeSelToCache(&store, AKTreeSelWithNode(&tree, ItemNode(tree, 4))), 0);
    // Only the content goes. The summary written with it still speaks of one item, so the
    // insertion gets past any check of the summary and finds nothing to read.
    store.GetDictionary().Clear();
    TreeSnapshot before = SnapshotOf(tree);
    AKTreeSel out = SomeSelection(tree);

    // Having nothing to insert is a success here, unlike a store that was never written, which the
    // refusal table expects to fail. The output is still emptied, so the preset selection does not
    // survive.
    EXPECT_EQ(tree.ReadAndLinkTreeSelFromCache(&out, store, tree.GetRootNode(), kAKLinkModeLastChildren), 0);
    EXPECT_TRUE(IsNullSel(out));
    EXPECT_EQ(SnapshotOf(tree), before);
}

// A store's summary is written with its content, but a dictionary may come
// from a file: the insertion checks what it actually reads.
TEST_F(TreeEditsTest, DictionaryStoreContentIsCheckedAsReadAndRefusedWithoutChangingTheTree)
{
    AKTree& tree = NewDocument();
    AKTreeSelCache store(kAKTreeSelCacheDictionaryForm);
    ASSERT_EQ(tree.WriteTreeSelToCache(&store, AKTreeSelWithNode(&tree, ItemNode(tree, 4))), 0);
    AKNode* folder = FolderNode(tree, "F");
    // This passes on the summary of item 4. The summary stays as it is while the loop swaps the
    // content, so the refusals into this folder must come from the nodes actually read.
    ASSERT_TRUE(store.CanLink(folder, kAKLinkModeLastChildren));  // the summary says: one item

    // The status -1 is a marker meaning that some error is expected without saying which. The ID
    // clashes cover both two brothers with ID 50 and a parent and child with ID 60, so IDs must be
    // compared across the whole content and not just among the top nodes.
    struct Case {
        char const* name;
        AKDictionary content;
        AKNode* target;
        AKLinkMode mode;
        int status;
    } cases[] = {
        {"two nodes with one explicit ID", DicoTree({DicoItem(7, 50), DicoItem(8, 50)}), folder,
         kAKLinkModeLastChildren, kAKErrorTreeNodeBadID},
        {"nested explicit IDs clash", DicoTree({DicoNamedFolder("H", {DicoItem(7, 60)}, 60)}), tree.GetRootNode(),
         kAKLinkModeLastChildren, kAKErrorTreeNodeBadID},
        {"a folder where only items go", DicoTree({DicoNamedFolder("H", {})}), folder, kAKLinkModeLastChildren,
         kAKErrorTreeHandlerIncompatibleLink},
        {"a folder inside a folder", DicoTree({DicoNamedFolder("H", {DicoNamedFolder("I", {})})}), tree.GetRootNode(),
         kAKLinkModeLastChildren, kAKErrorTreeHandlerIncompatibleLink},
        {"a class that cannot be read", DicoTree({DicoNode("nosuch", 0, 0, {})}), folder, kAKLinkModeLastChildren, -1},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        // Replaces the dictionary in place and leaves the recorded object count and classes
        // untouched.
        store.GetDictionary() = c.content;
        TreeSnapshot before = SnapshotOf(tree);
        // Taken before the insertion because some objects are already built when a fault is found,
        // for instance the first item of the two that share an ID. They have to be deleted again.
        int liveItems = TestItem::LiveCount();
        AKTreeSel out = SomeSelection(tree);

        int status = tree.ReadAndLinkTreeSelFromCache(&out, store, c.target, c.mode);
        if (c.status == -1)
            EXPECT_NE(status, 0);
        else
            EXPECT_EQ(status, c.status);
        EXPECT_TRUE(IsNullSel(out));
        EXPECT_EQ(SnapshotOf(tree), before);
        EXPECT_EQ(TestItem::LiveCount(), liveItems);  // what was read is deleted
    }
}

// --- Copy, duplicate, multi-copy ---

TEST_F(TreeEditsTest, CopyToAnotherTreeInsertsAFreshCopyThere)
{
    AKTree& source = NewDocument();
    // A bare tree is needed here, with nothing in it but its root once it is set up, so that the
    // IDs given below can be foreseen.
    AKTree& target = NewTree();
    ASSERT_EQ(target.InitDefault(TreeTestDocumentType()), 0);
    TreeSnapshot sourceBefore = SnapshotOf(source);

    AKTreeSel out;
    ASSERT_EQ(target.DoTreeSelCopyTo(&out, AKTreeSelWithNode(&source, FolderNode(source, "F")), target.GetRootNode(),
                                     kAKLinkModeFirstChildren),
              0);
    EXPECT_EQ(Shape(target), "F[1,2,3]");
    // The target's own counter decides. With only the root present, the four copied nodes take 2
    // to 5 and the next ID is 6. That F gets 2 again, its ID in the source, is a coincidence.
    EXPECT_EQ(IDsOf(out), std::vector<AKNodeID>({2}));
    EXPECT_EQ(out.GetTree(), &target);
    EXPECT_EQ(target.GetNextNodeID(), 6);
    EXPECT_EQ(SnapshotOf(source), sourceBefore);
}

// The copies are not kept together as one block: each goes next to its own original, which also
// makes it possible to duplicate nodes that have different parents.
TEST_F(TreeEditsTest, DuplicatingBrothersPutsEachCopyRightAfterItsOriginal)
{
    AKTree& tree = NewDocument();
    AKTreeSel out;
    ASSERT_EQ(tree.DoTreeSelDuplicate(&out, AKTreeSelWithNodes(&tree, NodesOf({ItemNode(tree, 4), ItemNode(tree, 6)}))),
              0);
    EXPECT_EQ(Shape(tree), "F[1,2,3],4,4,G[5],6,6");
    EXPECT_EQ(IDsOf(out), std::vector<AKNodeID>({10, 11}));
    // Checks the neighbours directly, since the shape alone cannot tell an original from a copy
    // with the same value.
    EXPECT_EQ(out.GetNode(0)->GetPrev(), ItemNode(tree, 4));
    EXPECT_EQ(out.GetNode(1)->GetPrev(), tree.GetNode(9));

    // F and item 5 have different parents, so one copy lands under the root and the other inside
    // G. F's copy with its three children uses 12 to 15, which leaves 16 for item 5.
    ASSERT_EQ(
        tree.DoTreeSelDuplicate(&out, AKTreeSelWithNodes(&tree, NodesOf({FolderNode(tree, "F"), ItemNode(tree, 5)}))),
        0);
    EXPECT_EQ(Shape(tree), "F[1,2,3],F[1,2,3],4,4,G[5,5],6,6");
    EXPECT_EQ(IDsOf(out), std::vector<AKNodeID>({12, 16}));
}

TEST_F(TreeEditsTest, MultiCopyInsertsAfterEveryTargetThatTakesTheStoreAndSkipsTheOthers)
{
    AKTree& tree = NewDocument();
    AKTreeSelCache store(0);
    ASSERT_EQ(tree.WriteTreeSelToCache(&store, AKTreeSelWithNode(&tree, ItemNode(tree, 4))), 0);
    // The root takes nothing after it; item 2 and item 6 do.
    AKTreeSelWithRawSelNodes targets(&tree, NodesOf({tree.GetRootNode(), ItemNode(tree, 2), ItemNode(tree, 6)}));

    AKTreeSel out;
    // Skipping a target is not an error, so the status is still 0 although the root could take
    // nothing. Item 4 is copied once after item 2 and once after item 6, under IDs 10 and 11.
    ASSERT_EQ(tree.DoTreeSelMultiCopy(&out, targets, store), 0);
    EXPECT_EQ(Shape(tree), "F[1,2,4,3],4,G[5],6,4");
    EXPECT_EQ(IDsOf(out), std::vector<AKNodeID>({10, 11}));
    // One copy lies in F and the other under the root, so there is no single parent to report.
    EXPECT_EQ(out.GetCommonParent(), nullptr);
}

// --- Move ---

TEST_F(TreeEditsTest, CanTreeSelMoveAdjustsATargetThatIsSelected)
{
    // Target and mode are both input and output. A target that is itself selected would move away
    // with the selection, so it is replaced by an unselected place nearby. On refusal both come
    // back cleared, as null and 0.
    AKTree& tree = NewDocument();
    AKTree& other = NewDocument();
    AKTree& readOnly = NewDocument(kAKTreeOptionReadOnly);
    AKNode* f = FolderNode(tree, "F");
    AKNode *i1 = ItemNode(tree, 1), *i2 = ItemNode(tree, 2), *i3 = ItemNode(tree, 3);
    AKNode *i4 = ItemNode(tree, 4), *i6 = ItemNode(tree, 6), *g = FolderNode(tree, "G");

    // The modes are plain numbers to keep the table narrow: 1 first children, 2 last children, 3
    // before, 4 after, 0 none. With items 1 and 2 selected and "after 1" asked for, the next
    // unselected brother is 3, giving "before 3". With 2 and 3 selected there is none, so it
    // becomes "after 1". With all three selected, the first place in F is left.
    struct Case {
        char const* name;
        AKTree* tree;
        AKTreeSel selection;
        AKNode* target;
        AKLinkMode mode;
        bool can;
        AKNode* newTarget;
        AKLinkMode newMode;
    } cases[] = {
        {"target not selected: kept", &tree, AKTreeSelWithNode(&tree, i4), i6, 4, true, i6, 4},
        {"first unselected next brother", &tree, AKTreeSelWithNodes(&tree, NodesOf({i1, i2})), i1, 4, true, i3, 3},
        {"else first unselected previous brother", &tree, AKTreeSelWithNodes(&tree, NodesOf({i2, i3})), i3, 3, true, i1,
         4},
        {"else first child of the parent", &tree, AKTreeSelWithNodes(&tree, NodesOf({i1, i2, i3})), i2, 3, true, f, 1},
        {"before a selected node, next unselected", &tree, AKTreeSelWithNodes(&tree, NodesOf({i4, i6})), i4, 3, true, g,
         3},
        {"selected target, first children", &tree, AKTreeSelWithNode(&tree, i4), i4, 1, false, nullptr, 0},
        {"selected target, last children", &tree, AKTreeSelWithNode(&tree, i4), i4, 2, false, nullptr, 0},
        {"target below a selected node", &tree, AKTreeSelWithNode(&tree, f), i2, 4, false, nullptr, 0},
        {"selected root", &tree, AKTreeSelWithNode(&tree, tree.GetRootNode()), tree.GetRootNode(), 4, false, nullptr,
         0},
        {"mode 0", &tree, AKTreeSelWithNode(&tree, i4), i6, 0, false, nullptr, 0},
        {"no target", &tree, AKTreeSelWithNode(&tree, i4), nullptr, 4, false, nullptr, 0},
        {"empty selection", &tree, AKTreeSel(&tree), i6, 4, false, nullptr, 0},
        {"selection of another tree", &tree, AKTreeSelWithNode(&other, ItemNode(other, 4)), i6, 4, false, nullptr, 0},
        {"read-only tree", &readOnly, AKTreeSelWithNode(&readOnly, ItemNode(readOnly, 4)), ItemNode(readOnly, 6), 4,
         false, nullptr, 0},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        // Local copies, because the call overwrites both and the table entries are const.
        AKNode* target = c.target;
        AKLinkMode mode = c.mode;
        EXPECT_EQ(c.tree->CanTreeSelMove(c.selection, &target, &mode), c.can);
        EXPECT_EQ(target, c.newTarget);
        EXPECT_EQ(mode, c.newMode);
    }
}

// Shows the two calls as a pair: the first turns the wanted place into a usable one, the second
// carries out the move.
TEST_F(TreeEditsTest, MoveWithTheAdjustedTargetRelinksTheSelectionInOrder)
{
    AKTree& tree = NewDocument();
    AKTreeSelWithNodes selection(&tree, NodesOf({ItemNode(tree, 6), ItemNode(tree, 4)}));
    AKNode* target = ItemNode(tree, 4);
    AKLinkMode mode = kAKLinkModeBefore;
    // This step cannot be left out. The move itself does not adjust anything and refuses a target
    // that is part of the selection, as the refusal table shows for "after itself". Here "before
    // 4" becomes "before G", since G is the next brother not selected.
    ASSERT_TRUE(tree.CanTreeSelMove(selection, &target, &mode));

    AKTreeSel out;
    ASSERT_EQ(tree.DoTreeSelMove(&out, selection, target, mode), 0);
    EXPECT_EQ(Shape(tree), "F[1,2,3],4,6,G[5]");
    // Moving relinks the existing nodes, so their IDs stay as they were. Only the selection
    // returned is new and has an ID of its own.
    EXPECT_EQ(IDsOf(out), IDsOf(selection));
    EXPECT_NE(out.GetTreeSelID(), selection.GetTreeSelID());

    // The selected nodes have different parents. They arrive in tree order, item 1 from F before
    // item 4 from the root, and end up sharing the parent G.
    ASSERT_EQ(tree.DoTreeSelMove(&out, AKTreeSelWithNodes(&tree, NodesOf({ItemNode(tree, 1), ItemNode(tree, 4)})),
                                 FolderNode(tree, "G"), kAKLinkModeLastChildren),
              0);
    EXPECT_EQ(Shape(tree), "F[2,3],6,G[5,1,4]");
    EXPECT_EQ(out.GetCommonParent(), FolderNode(tree, "G"));
}

// Each edit empties its output on refusal, so an edit that cleared it before reading the input
// would find nothing selected when both are the same object. The three calls cover duplicating,
// moving and copying in that situation.
TEST_F(TreeEditsTest, AnOutputThatIsTheInputSelectionIsReadBeforeBeingReplaced)
{
    AKTree& tree = NewDocument();
    AKTreeSel selection = AKTreeSelWithNodes(&tree, NodesOf({ItemNode(tree, 4), ItemNode(tree, 6)}));
    // From here on the variable names the copies 10 and 11 and not the originals. The move below
    // therefore takes the copies into F and leaves items 4 and 6 at the top level.
    ASSERT_EQ(tree.DoTreeSelDuplicate(&selection, selection), 0);
    EXPECT_EQ(IDsOf(selection), std::vector<AKNodeID>({10, 11}));
    ASSERT_EQ(tree.DoTreeSelMove(&selection, selection, FolderNode(tree, "F"), kAKLinkModeFirstChildren), 0);
    EXPECT_EQ(Shape(tree), "F[4,6,1,2,3],4,G[5],6");
    ASSERT_EQ(tree.DoTreeSelCopyTo(&selection, selection, FolderNode(tree, "G"), kAKLinkModeLastChildren), 0);
    EXPECT_EQ(Shape(tree), "F[4,6,1,2,3],4,G[5,4,6],6");
}

// --- Delete ---

TEST_F(TreeEditsTest, DeleteRemovesTheSubtreesAndKeepsTheNextID)
{
    for (bool deferred : {true, false}) {
        SCOPED_TRACE(deferred ? "deferred" : "at once");
        AKTree& tree = NewDocument(deferred ? kAKTreeOptionDeferredDelete : 0);
        // Counted after the document is made, so that only the deletion can change the number.
        int liveItems = TestItem::LiveCount();
        // Kept as a number because the node is gone by the time the lookup is made.
        AKNodeID folderID = FolderNode(tree, "F")->GetID();

        ASSERT_EQ(tree.DoTreeSelDelete(AKTreeSelWithNodes(&tree, NodesOf({FolderNode(tree, "F"), ItemNode(tree, 6)}))),
                  0);
        EXPECT_EQ(Shape(tree), "4,G[5]");
        EXPECT_EQ(tree.CountNodes(), 4u);
        EXPECT_EQ(tree.GetNode(folderID), nullptr);
        // Deleted IDs are not handed out again: the counter stays at 10 even though five lower IDs
        // are now free.
        EXPECT_EQ(tree.GetNextNodeID(), 10);
        // Five objects are affected: F, its three items and item 6. Deferred, they wait in the
        // queue and all items stay alive. At once, the queue stays empty and the item count falls
        // by 4, because F is a folder and not an item.
        EXPECT_EQ(tree.CountQueuedObjects(), deferred ? 5u : 0u);
        EXPECT_EQ(TestItem::LiveCount(), deferred ? liveItems : liveItems - 4);
    }
}

// Removing a node and destroying its object are separate steps. The object loses its node at once
// but stays valid as long as someone holds it, and for a while after that.
TEST_F(TreeEditsTest, AnObjectStillHeldOutlivesItsNodeUntilEightIdlePassesAfterRelease)
{
    AKTree& tree = NewDocument();
    TestItem* held = static_cast<TestItem*>(ItemNode(tree, 4)->GetObject());
    held->HoldRetain();
    ASSERT_EQ(tree.DoTreeSelDelete(AKTreeSelWithNode(&tree, ItemNode(tree, 4))), 0);
    EXPECT_EQ(held->GetNodeOwner(), nullptr);
    int liveItems = TestItem::LiveCount();

    // Twenty passes are well beyond eight, so it is the hold that keeps the object alive. The
    // passes spent while it was held do not count either, as seven more after the release are
    // still not enough.
    for (int pass = 0; pass < 20; ++pass)
        tree.DoIdling();
    EXPECT_EQ(TestItem::LiveCount(), liveItems);
    held->HoldRelease();
    for (int pass = 0; pass < 7; ++pass)
        tree.DoIdling();
    EXPECT_EQ(TestItem::LiveCount(), liveItems);
    tree.DoIdling();
    EXPECT_EQ(TestItem::LiveCount(), liveItems - 1);
}

// --- Adding objects ---

TEST_F(TreeEditsTest, AddedObjectsGetConsecutiveIDsInListOrder)
{
    // On success the objects belong to the tree, so this test deletes none of them. The caller
    // gets back both the new selection and the first node.
    AKTree& tree = NewDocument();
    ATObjectArray<AKObject> objects;
    objects.Push(NewItem(7));
    objects.Push(NewItem(8));
    AKTreeSel out;
    AKNode* first = nullptr;

    ASSERT_EQ(tree.DoTreeSelAddNewObjects(&out, &first, FolderNode(tree, "F"), kAKLinkModeLastChildren, objects), 0);
    EXPECT_EQ(Shape(tree), "F[1,2,3,7,8],4,G[5],6");
    EXPECT_EQ(IDsOf(out), std::vector<AKNodeID>({10, 11}));
    EXPECT_EQ(first, tree.GetNode(10));
    EXPECT_EQ(tree.GetNextNodeID(), 12);
    // The link is checked from the object's side too: the object given first is the one owned by
    // the first new node.
    EXPECT_EQ(objects[0]->GetNodeOwner(), first);
}

// Ownership passes to the tree only when the whole addition succeeds. The cases share one item, so
// each relies on the refusal before it having left the item without a node.
TEST_F(TreeEditsTest, RefusedNewObjectsStayDetachedWithTheCaller)
{
    AKTree& tree = NewDocument();
    TestItem* item = NewItem(7);
    AKObjectFolderRoot* root = AKNew<AKObjectFolderRoot>("%s", "");
    // The doubled item shows that the list is checked as a whole: the first entry alone would be
    // acceptable, yet it must not stay linked once the second is refused.
    struct Case {
        char const* name;
        ATObjectArray<AKObject> objects;
        AKNode* target;
        int status;
    } cases[] = {
        {"the same object twice", ATObjectArray<AKObject>({item, item}), tree.GetRootNode(),
         kAKErrorTreeNodeYetOwnedObject},
        {"a class the root does not take", ATObjectArray<AKObject>({root}), tree.GetRootNode(),
         kAKErrorTreeHandlerIncompatibleLink},
        {"nothing to add", ATObjectArray<AKObject>(), tree.GetRootNode(), kAKErrorTreeHandlerNoObjectToAdd},
        {"no target", ATObjectArray<AKObject>({item}), nullptr, kAKErrorTreeHandlerNoTargetNode},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        TreeSnapshot before = SnapshotOf(tree);
        AKTreeSel out = SomeSelection(tree);
        // Preset to a real node so that the null expected after a refusal must have been written
        // by the call.
        AKNode* first = tree.GetRootNode();
        EXPECT_EQ(tree.DoTreeSelAddNewObjects(&out, &first, c.target, kAKLinkModeLastChildren, c.objects), c.status);
        EXPECT_TRUE(IsNullSel(out));
        EXPECT_EQ(first, nullptr);
        EXPECT_EQ(SnapshotOf(tree), before);
        EXPECT_EQ(item->GetNodeOwner(), nullptr);
        EXPECT_EQ(root->GetNodeOwner(), nullptr);
    }
    // No refusal took the objects over, so they are still the caller's to delete.
    AKClass::DeleteObject(item);
    AKClass::DeleteObject(root);
}

// --- Refusals ---

// Every refused edit hands back the empty selection and leaves the tree
// exactly as it was.
TEST_F(TreeEditsTest, EveryRefusalLeavesTheOutputEmptyAndTheTreeUnchanged)
{
    // Three separate trees, so that a wrong owner and a read-only tree can each be tried with
    // arguments that are otherwise in order.
    AKTree& tree = NewDocument();
    AKTree& other = NewDocument();
    AKTree& readOnly = NewDocument(kAKTreeOptionReadOnly);
    AKNode* root = tree.GetRootNode();
    AKNode* f = FolderNode(tree, "F");
    AKNode* i2 = ItemNode(tree, 2);
    AKNode* i4 = ItemNode(tree, 4);
    AKTreeSel item4 = AKTreeSelWithNode(&tree, i4);
    AKTreeSel folder = AKTreeSelWithNode(&tree, f);
    AKTreeSel rootSel = AKTreeSelWithNode(&tree, root);
    // Made for this tree on purpose: it has the right owner and no nodes, so the refusal expected
    // is for being empty and not for a foreign tree.
    AKTreeSel empty(&tree);
    AKTreeSel foreign = AKTreeSelWithNode(&other, ItemNode(other, 4));
    AKTreeSel roItem = AKTreeSelWithNode(&readOnly, ItemNode(readOnly, 4));
    // Holds item 4, which the root can take. An insertion that fails therefore does so for the
    // reason its case names and not because of the content.
    AKTreeSelCache store(0);
    ASSERT_EQ(tree.WriteTreeSelToCache(&store, item4), 0);
    // Never written to, so unlike the dictionary emptied afterwards in an earlier test its summary
    // also reports nothing.
    AKTreeSelCache emptyStore(0);

    // Puts edits with different parameters behind one signature, so that a single loop can run
    // them. The deletions ignore the argument, as they have no selection to return.
    typedef std::function<int(AKTreeSel*)> Edit;
    // `tree` names the tree whose state is compared, which for the read-only cases is not the main
    // one. The modes are numbers as in the move table. A move into the selection's own subtree or
    // beside itself is refused here, since only the separate check beforehand adjusts such a
    // target.
    struct Case {
        char const* name;
        AKTree* tree;
        Edit edit;
        int status;
    } cases[] = {
        {"delete, read-only", &readOnly, [&](AKTreeSel*) { return readOnly.DoTreeSelDelete(roItem); },
         kAKErrorTreeHandlerReadOnly},
        {"delete, empty", &tree, [&](AKTreeSel*) { return tree.DoTreeSelDelete(empty); },
         kAKErrorTreeHandlerEmptyTreeSel},
        {"delete, another tree", &tree, [&](AKTreeSel*) { return tree.DoTreeSelDelete(foreign); },
         kAKErrorTreeHandlerBadTreeOwner},
        {"delete, the root", &tree, [&](AKTreeSel*) { return tree.DoTreeSelDelete(rootSel); },
         kAKErrorTreeHandlerBadTreeSelType},
        {"copy, read-only", &readOnly,
         [&](AKTreeSel* out) { return readOnly.DoTreeSelCopyTo(out, roItem, readOnly.GetRootNode(), 2); },
         kAKErrorTreeHandlerReadOnly},
        {"copy, no target", &tree, [&](AKTreeSel* out) { return tree.DoTreeSelCopyTo(out, item4, nullptr, 2); },
         kAKErrorTreeHandlerNoTargetNode},
        {"copy, mode 0", &tree, [&](AKTreeSel* out) { return tree.DoTreeSelCopyTo(out, item4, root, 0); },
         kAKErrorTreeHandlerNoLinkMode},
        {"copy, empty", &tree, [&](AKTreeSel* out) { return tree.DoTreeSelCopyTo(out, empty, root, 2); },
         kAKErrorTreeHandlerEmptyTreeSel},
        {"copy, a folder into a folder", &tree, [&](AKTreeSel* out) { return tree.DoTreeSelCopyTo(out, folder, f, 2); },
         kAKErrorTreeHandlerIncompatibleLink},
        {"duplicate, read-only", &readOnly, [&](AKTreeSel* out) { return readOnly.DoTreeSelDuplicate(out, roItem); },
         kAKErrorTreeHandlerReadOnly},
        {"duplicate, empty", &tree, [&](AKTreeSel* out) { return tree.DoTreeSelDuplicate(out, empty); },
         kAKErrorTreeHandlerEmptyTreeSel},
        {"duplicate, another tree", &tree, [&](AKTreeSel* out) { return tree.DoTreeSelDuplicate(out, foreign); },
         kAKErrorTreeHandlerBadTreeOwner},
        {"duplicate, the root", &tree, [&](AKTreeSel* out) { return tree.DoTreeSelDuplicate(out, rootSel); },
         kAKErrorTreeHandlerBadTreeSelType},
        {"multi-copy, read-only", &readOnly,
         [&](AKTreeSel* out) { return readOnly.DoTreeSelMultiCopy(out, roItem, store); }, kAKErrorTreeHandlerReadOnly},
        {"multi-copy, empty", &tree, [&](AKTreeSel* out) { return tree.DoTreeSelMultiCopy(out, empty, store); },
         kAKErrorTreeHandlerEmptyTreeSel},
        {"multi-copy, another tree", &tree,
         [&](AKTreeSel* out) { return tree.DoTreeSelMultiCopy(out, foreign, store); }, kAKErrorTreeHandlerBadTreeOwner},
        {"insert, read-only", &readOnly,
         [&](AKTreeSel* out) { return readOnly.ReadAndLinkTreeSelFromCache(out, store, readOnly.GetRootNode(), 2); },
         kAKErrorTreeHandlerReadOnly},
        {"insert, empty store", &tree,
         [&](AKTreeSel* out) { return tree.ReadAndLinkTreeSelFromCache(out, emptyStore, root, 2); },
         kAKErrorTreeHandlerEmptyTreeSel},
        {"insert, no target", &tree,
         [&](AKTreeSel* out) { return tree.ReadAndLinkTreeSelFromCache(out, store, nullptr, 2); },
         kAKErrorTreeHandlerNoTargetNode},
        {"insert, mode 0", &tree, [&](AKTreeSel* out) { return tree.ReadAndLinkTreeSelFromCache(out, store, root, 0); },
         kAKErrorTreeHandlerNoLinkMode},
        {"insert, beside the root", &tree,
         [&](AKTreeSel* out) { return tree.ReadAndLinkTreeSelFromCache(out, store, root, 4); },
         kAKErrorTreeHandlerIncompatibleLink},
        {"insert, at a node of another tree", &tree,
         [&](AKTreeSel* out) { return tree.ReadAndLinkTreeSelFromCache(out, store, other.GetRootNode(), 2); },
         kAKErrorTreeHandlerBadTreeOwner},
        {"move, read-only", &readOnly,
         [&](AKTreeSel* out) { return readOnly.DoTreeSelMove(out, roItem, readOnly.GetRootNode(), 1); },
         kAKErrorTreeHandlerReadOnly},
        {"move, no target", &tree, [&](AKTreeSel* out) { return tree.DoTreeSelMove(out, item4, nullptr, 1); },
         kAKErrorTreeHandlerNoTargetNode},
        {"move, mode 0", &tree, [&](AKTreeSel* out) { return tree.DoTreeSelMove(out, item4, root, 0); },
         kAKErrorTreeHandlerNoLinkMode},
        {"move, empty", &tree, [&](AKTreeSel* out) { return tree.DoTreeSelMove(out, empty, root, 1); },
         kAKErrorTreeHandlerEmptyTreeSel},
        {"move, another tree", &tree, [&](AKTreeSel* out) { return tree.DoTreeSelMove(out, foreign, root, 1); },
         kAKErrorTreeHandlerBadTreeOwner},
        {"move, the root", &tree, [&](AKTreeSel* out) { return tree.DoTreeSelMove(out, rootSel, f, 2); },
         kAKErrorTreeHandlerBadTreeSelType},
        {"move, after itself", &tree, [&](AKTreeSel* out) { return tree.DoTreeSelMove(out, item4, i4, 4); },
         kAKErrorTreeHandlerCantMoveTreeSel},
        {"move, into its own subtree", &tree, [&](AKTreeSel* out) { return tree.DoTreeSelMove(out, folder, i2, 4); },
         kAKErrorTreeHandlerCantMoveTreeSel},
        {"move, a folder into a folder", &tree,
         [&](AKTreeSel* out) { return tree.DoTreeSelMove(out, folder, FolderNode(tree, "G"), 2); },
         kAKErrorTreeHandlerIncompatibleLink},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        // Taken anew for each case. The cases share their trees, so an edit that did change
        // something is reported under its own name and does not blur the comparisons after it.
        TreeSnapshot before = SnapshotOf(*c.tree);
        AKTreeSel out = SomeSelection(*c.tree);
        EXPECT_EQ(c.edit(&out), c.status);
        // The deletion gives no selection back.
        if (std::string(c.name).rfind("delete", 0) != 0) {
            // The output held the root before the call, so an edit that returned its error without
            // touching the output would fail here.
            EXPECT_TRUE(IsNullSel(out));
        }
        EXPECT_EQ(SnapshotOf(*c.tree), before);
    }
}
