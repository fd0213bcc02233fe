// Loading and writing whole trees: the 'TREE' chunk and the dictionary form,
// renumbering or keeping loaded IDs, all-or-nothing failures and crafted
// corrupt inputs.

#include "foundation/system/AKStatus.h"
#include "tests/support/LogCapture.h"
#include "tests/tree/fixtures/TreeTestFixtures.h"

#include <gtest/gtest.h>

namespace {

using AKTreeLoad = TreeTest;

// Gives the values in the order of the node list, which is sorted by ID. Two trees with the same
// IDs can therefore be compared position by position.
std::vector<unsigned int> ValuesOf(AKTree const& tree)
{
    std::vector<unsigned int> values;
    for (AKNode const* node : tree.GetNodes())
        values.push_back(ValueOf(node));
    return values;
}

// Folders show up with this value as well as the root, so the lists below contain it once for each
// of them.
constexpr unsigned int kRootValue = 0xFFFFFFFFu;  // ValueOf a node whose object is no item

// The 'TREE' chunk of a root with items 1 { 5, 9 }.
Bytes RootFiveNine()
{
    HandNodes hand;
    return TreeChunkOf(hand.RootWithItems({5, 9}));
}

}  // namespace

// --- 'TREE' chunk ---

TEST_F(AKTreeLoad, FileIDsAreRenumberedIntoOneRun)
{
    AKTree& tree = NewTree();
    AKTreeRenum map;
    ASSERT_EQ(LoadTree(tree, RootFiveNine(), &map), 0);
    EXPECT_EQ(NodeIDsOf(tree), (std::vector<AKNodeID>{1, 2, 3}));
    EXPECT_EQ(ValuesOf(tree), (std::vector<unsigned int>{kRootValue, 5, 9}));
    EXPECT_EQ(tree.GetNextNodeID(), 4);
    EXPECT_EQ(ChildIDs(tree.GetRootNode()), (std::vector<AKNodeID>{2, 3}));
    // The last item has a single link, to its neighbour 2. The file had 5 there: links are
    // renumbered together with the IDs.
    EXPECT_EQ(LinkIDsOf(tree.GetNode(3)), (LinkIDs{0, 0, 2, 0}));
    EXPECT_TRUE(tree.IsDirectAccessOn());

    EXPECT_FALSE(map.IsIdentity());
    // MatchID() rewrites the ID in place from old to new, so 5 comes back as 2 and 9 as 3.
    for (auto [from, to] : {std::pair<AKNodeID, AKNodeID>{1, 1}, {5, 2}, {9, 3}}) {
        AKNodeID id = from;
        EXPECT_TRUE(map.MatchID(&id, false));
        EXPECT_EQ(id, to);
    }
}

TEST_F(AKTreeLoad, KeptLoadedIDsStayAndSetTheNextID)
{
    AKTree& tree = NewTree(kAKTreeOptionDeferredDelete | kAKTreeOptionKeepLoadedIDs);
    AKTreeRenum map;
    // The map is filled before the load, since an empty one could not show that the load clears
    // it.
    map.Setup(AKNodeIDArray{3, 4}, true, 1);
    ASSERT_EQ(LoadTree(tree, RootFiveNine(), &map), 0);
    EXPECT_EQ(NodeIDsOf(tree), (std::vector<AKNodeID>{1, 5, 9}));
    // The largest kept ID is 9, so new nodes start at 10; the gap from 2 to 4 is not filled.
    EXPECT_EQ(tree.GetNextNodeID(), 10);
    EXPECT_EQ(tree.GetNode(9), tree.GetRootNode()->LastChild());
    // No renumbering was applied: the caller's map is emptied.
    EXPECT_TRUE(map.GetOldIDs().IsEmpty());
}

TEST_F(AKTreeLoad, ConsecutiveIDsGiveTheIdentityMap)
{
    AKTree& tree = NewTree();
    HandNodes hand;
    AKTreeRenum map;
    // The file already has 1, 2 and 3. Renumbering maps each ID to itself, and the map reports
    // that.
    ASSERT_EQ(LoadTree(tree, TreeChunkOf(hand.RootWithItems({2, 3})), &map), 0);
    EXPECT_TRUE(map.IsIdentity());
    EXPECT_EQ(tree.GetNextNodeID(), 4);
}

TEST_F(AKTreeLoad, NodesStoredOutOfOrderAreSorted)
{
    HandNodes hand;
    AKNodeArray nodes = hand.RootWithItems({4, 3, 2});
    AKTree& tree = NewTree(kAKTreeOptionKeepLoadedIDs);
    // The file now holds the nodes in the order 1, 4, 2, 3. Sorting affects the node list only;
    // the order of the children comes from the links and stays 4, 3, 2.
    ASSERT_EQ(LoadTree(tree, TreeChunkOf(AKNodeArray{nodes[0], nodes[1], nodes[3], nodes[2]})), 0);
    EXPECT_EQ(NodeIDsOf(tree), (std::vector<AKNodeID>{1, 2, 3, 4}));
    EXPECT_EQ(ChildIDs(tree.GetRootNode()), (std::vector<AKNodeID>{4, 3, 2}));
}

TEST_F(AKTreeLoad, WrittenChunkLayoutAndRoundTrip)
{
    AKTree& source = NewTreeFromDico(DicoTree({DicoItem(7), DicoFolder(0, {DicoItem(8), DicoItem(9)})}));
    Bytes bytes = Written([&](AKFile& file) { return source.WriteToBinFile(file); });
    // The checks below read up to byte 43, so a shorter result has to stop the test here.
    ASSERT_GE(bytes.size(), 48u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "TREE");
    // The size field leaves out the 8 bytes of the signature and of the field itself.
    EXPECT_EQ(GetU32(bytes, 4), bytes.size() - 8);
    // The root, item 7, the folder and items 8 and 9. The 'ARND' chunk inside repeats this count
    // at byte 40.
    EXPECT_EQ(GetU32(bytes, 8), 5u);
    EXPECT_EQ(Bytes(bytes.begin() + 12, bytes.begin() + 32), Bytes(20, 0));
    EXPECT_EQ(std::string(bytes.begin() + 32, bytes.begin() + 36), "ARND");
    EXPECT_EQ(GetU32(bytes, 40), 5u);

    // The source already has IDs 1 to 5 in one run, so a tree that renumbers on loading ends up
    // with the same ones.
    AKTree& copy = NewTree();
    ASSERT_EQ(LoadTree(copy, bytes), 0);
    EXPECT_EQ(NodeIDsOf(copy), NodeIDsOf(source));
    EXPECT_EQ(ValuesOf(copy), ValuesOf(source));
    EXPECT_EQ(ChildIDs(copy.GetNode(3)), (std::vector<AKNodeID>{4, 5}));
    EXPECT_EQ(copy.GetNextNodeID(), source.GetNextNodeID());
}

TEST_F(AKTreeLoad, KeptIDsWithoutRootAtOneFailAndLeaveTheTreeEmpty)
{
    HandNodes hand;
    AKNodeArray nodes = hand.RootWithItems({5});
    // The root becomes node 2 and the first item's link up to it follows. The links still agree,
    // so nothing but the root's ID is wrong.
    nodes[0]->SetID(2);
    nodes[1]->SetSupID(2);
    AKTree& tree = NewTree(kAKTreeOptionKeepLoadedIDs);
    AKTreeRenum map;
    map.Setup(AKNodeIDArray{3}, true, 1);
    LogCapture log;
    EXPECT_EQ(LoadTree(tree, TreeChunkOf(nodes), &map), kAKErrorTreeBadCoherency);
    EXPECT_FALSE(LineWith(log.Lines(), "Tree \"Test\" bad coherency (Top-root ID is not equal to 1)").empty());
    EXPECT_EQ(tree.CountNodes(), 0u);
    // After the failure the tree is as empty as before: no next ID, no table, and the caller's map
    // cleared as well.
    EXPECT_EQ(tree.GetNextNodeID(), 0);
    EXPECT_FALSE(tree.IsDirectAccessOn());
    EXPECT_TRUE(map.GetOldIDs().IsEmpty());
}

TEST_F(AKTreeLoad, FailedLoadDeletesEverythingItReadAndAllowsAnotherInit)
{
    HandNodes hand;
    AKNodeArray nodes = hand.RootWithItems({2, 3, 4});
    // This value makes the reading of the item fail. It is the second of three items, so objects
    // have been read before the failure and must be given back.
    static_cast<TestItem*>(nodes[2]->GetObject())->SetValue(TestItem::kFailingValue);
    Bytes bytes = TreeChunkOf(nodes);
    // The hand-made items are alive both now and after the load, so a difference can only come
    // from objects that the load created.
    int liveBefore = TestItem::LiveCount();

    AKTree& tree = NewTree();
    LogCapture log;
    EXPECT_NE(LoadTree(tree, bytes), 0);
    EXPECT_EQ(tree.CountNodes(), 0u);
    EXPECT_EQ(TestItem::LiveCount(), liveBefore);
    EXPECT_EQ(tree.GetAllocator().CountAllocatedNodes(), 0u);

    EXPECT_EQ(tree.InitDefault(TreeTestDocumentType()), 0);
}

TEST_F(AKTreeLoad, LinkToAMissingNodeCannotBeRenumbered)
{
    HandNodes hand;
    AKNodeArray nodes = hand.RootWithItems({2, 5});
    // The last item now points to a node 77 that the file does not hold, so there is no new ID to
    // put in its place.
    nodes[2]->SetNextID(77);
    AKTree& tree = NewTree();
    LogCapture log;
    EXPECT_EQ(LoadTree(tree, TreeChunkOf(nodes)), kAKErrorTreeNodeBadID);
    EXPECT_EQ(tree.CountNodes(), 0u);
}

// --- Dictionary form ---

TEST_F(AKTreeLoad, DictionaryNodesTakeConsecutiveIDsInDocumentOrder)
{
    // A folder's children are numbered before its next sibling: the folder is 2, its items are 3
    // and 4, and item 4 gets 5.
    AKTree& tree = NewTreeFromDico(DicoTree({DicoFolder(0, {DicoItem(2), DicoItem(3)}), DicoItem(4)}));
    EXPECT_EQ(NodeIDsOf(tree), (std::vector<AKNodeID>{1, 2, 3, 4, 5}));
    EXPECT_EQ(ValuesOf(tree), (std::vector<unsigned int>{kRootValue, kRootValue, 2, 3, 4}));
    EXPECT_EQ(ChildIDs(tree.GetRootNode()), (std::vector<AKNodeID>{2, 5}));
    EXPECT_EQ(tree.GetNextNodeID(), 6);
}

TEST_F(AKTreeLoad, DictionaryIDsAreRenumberedOrKept)
{
    AKDictionary form = DicoTree({DicoItem(50, 5), DicoItem(90, 9)});
    AKTree& renumbered = NewTree();
    AKTreeRenum map;
    ASSERT_EQ(renumbered.InitFromDictionary(form, TreeTestDocumentType(), &map), 0);
    EXPECT_EQ(NodeIDsOf(renumbered), (std::vector<AKNodeID>{1, 2, 3}));
    EXPECT_EQ(renumbered.GetNextNodeID(), 4);
    // The ID 9 of the form belongs to the second item, which became node 3.
    AKNodeID id = 9;
    EXPECT_TRUE(map.MatchID(&id, false));
    EXPECT_EQ(id, 3);

    AKTree& kept = NewTree(kAKTreeOptionKeepLoadedIDs);
    // The map still holds the renumbering of the load above, and a load that keeps IDs must empty
    // it.
    ASSERT_EQ(kept.InitFromDictionary(form, TreeTestDocumentType(), &map), 0);
    EXPECT_EQ(NodeIDsOf(kept), (std::vector<AKNodeID>{1, 5, 9}));
    EXPECT_EQ(kept.GetNextNodeID(), 10);
    EXPECT_TRUE(map.GetOldIDs().IsEmpty());
}

TEST_F(AKTreeLoad, DictionaryTopOnlyGivesItsSubs)
{
    AKDictionary form = DicoTree({DicoItem(1)});
    // The top dictionary gets an ID, a name and a class of its own. None of them is taken over:
    // the root stays 1, is a root folder and does not bear the name.
    form.SetValue("ID", AKValueSetasSInt(7));
    form.SetValue("Name", AKValueSetasAKString(AKString("Top name")));
    form.SetValue("Class", AKValueSetasAKString(AKString("tstItem")));
    AKTree& tree = NewTreeFromDico(form, kAKTreeOptionKeepLoadedIDs);
    AKNode* root = tree.GetRootNode();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetID(), 1);
    EXPECT_NE(dynamic_cast<AKObjectFolderRoot*>(root->GetObject()), nullptr);
    EXPECT_NE(root->GetObject()->akmGetName(), AKString("Top name"));
    // The root is the document type's: it refuses what the type does not allow.
    EXPECT_FALSE(root->CanAcceptChildrenOfClass(AKObjectFolderRoot::_Class()));
}

TEST_F(AKTreeLoad, DictionaryWithoutSubsGivesTheRootAlone)
{
    // A missing list of children is not an error: the tree has its root and is ready for new nodes
    // from 2 on.
    AKTree& tree = NewTreeFromDico(AKDictionary());
    EXPECT_EQ(NodeIDsOf(tree), (std::vector<AKNodeID>{1}));
    EXPECT_EQ(tree.GetNextNodeID(), 2);
}

TEST_F(AKTreeLoad, FailingDictionaryNodeLeavesTheTreeEmpty)
{
    // The key "Fail" makes this item's reading fail. It comes last, inside a folder, so nodes and
    // objects have been made by then.
    AKDictionary failing = DicoItem(3);
    failing.SetValue("Fail", AKValueSetasUInt(1));
    int liveBefore = TestItem::LiveCount();
    AKTree& tree = NewTree();
    LogCapture log;
    AKTreeRenum map;
    map.Setup(AKNodeIDArray{3}, true, 1);
    EXPECT_NE(tree.InitFromDictionary(DicoTree({DicoItem(1), DicoFolder(0, {DicoItem(2), failing})}),
                                      TreeTestDocumentType(), &map),
              0);
    EXPECT_EQ(tree.CountNodes(), 0u);
    EXPECT_EQ(tree.GetRootNode(), nullptr);
    EXPECT_EQ(TestItem::LiveCount(), liveBefore);
    EXPECT_TRUE(map.GetOldIDs().IsEmpty());
}

TEST_F(AKTreeLoad, ObjectRefusedByItsParentFailsTheLoad)
{
    AKTree& tree = NewTree();
    LogCapture log;
    // Items take no children.
    EXPECT_EQ(tree.InitFromDictionary(DicoTree({DicoItem(1, 0, {DicoItem(2)})}), TreeTestDocumentType(), nullptr),
              kAKErrorTreeBadCoherency);
    EXPECT_FALSE(
        LineWith(log.Lines(), "Tree \"Test\" bad coherency (Some objects are not authorized by their parent)").empty());
    EXPECT_EQ(tree.CountNodes(), 0u);
}

TEST_F(AKTreeLoad, WritingTheDictionaryForm)
{
    AKDictionary form = DicoTree({DicoItem(5), DicoFolder(0, {DicoItem(6)})});
    AKTree& plain = NewTreeFromDico(form);
    AKDictionary written;
    // A leftover key shows that writing replaces the contents of the dictionary instead of adding
    // to them.
    written.SetValue("Stale", AKValueSetasUInt(1));
    ASSERT_EQ(plain.WriteToDictionary(&written), 0);
    EXPECT_FALSE(written.ContainsKey("Stale"));
    EXPECT_FALSE(written.ContainsKey("ID"));
    EXPECT_EQ(*written.GetValue("Class").GetasAKString(), AKString("foldRot"));

    AKTree& copy = NewTreeFromDico(written);
    EXPECT_EQ(ValuesOf(copy), ValuesOf(plain));
    // Item 5 is node 2 and the folder node 3, so item 6 returns as node 4 below the folder.
    EXPECT_EQ(ChildIDs(copy.GetNode(3)), (std::vector<AKNodeID>{4}));

    AKTree& withIDs = NewTreeFromDico(form, kAKTreeOptionDictionaryIDs);
    ASSERT_EQ(withIDs.WriteToDictionary(&written), 0);
    long long rootID = 0;
    EXPECT_TRUE(written.GetValue("ID").GetasInteger(&rootID, false));
    EXPECT_EQ(rootID, 1);

    AKTree& empty = NewTree();
    // A tree without a root has nothing to write. The dictionary still holds the form written
    // above, and it comes back empty and not stale.
    EXPECT_EQ(empty.WriteToDictionary(&written), -1);
    EXPECT_TRUE(written.IsEmpty());
}

// --- Crafted corrupt inputs ---

TEST_F(AKTreeLoad, CountBeyondTheChunkIsRefusedBeforeAllocating)
{
    HandNodes hand;
    // The chunk holds the root alone, so its bytes cannot fill any of these counts. The first two
    // would also ask for a huge allocation, while 3 is only a little too large.
    for (unsigned int count : {0xFFFFFFFFu, 0x10000000u, 3u}) {
        AKTree& tree = NewTree();
        LogCapture log;
        EXPECT_EQ(LoadTree(tree, TreeChunkOf(hand.RootWithItems({}), count)), kAKErrorChunkBadItemCount) << count;
        EXPECT_FALSE(LineWith(log.Lines(), "bad item count in chunk").empty());
        // No block was taken: the count is compared with the chunk's size before memory is asked
        // for.
        EXPECT_EQ(tree.GetAllocator().CountBlocks(), 0u);
        EXPECT_EQ(tree.CountNodes(), 0u);
    }
}

TEST_F(AKTreeLoad, TruncatedOrMislabelledChunksFail)
{
    Bytes good = RootFiveNine();
    struct Case {
        char const* what;
        Bytes bytes;
    };
    // The last 12 bytes are cut off while the size fields still count them.
    Bytes truncated(good.begin(), good.end() - 12);
    Bytes wrongSignature = good;
    wrongSignature[0] = 'X';
    Bytes sizeTooLarge = good;
    SetU32(sizeTooLarge, 4, GetU32(good, 4) + 64);
    // The 'ARND' chunk reaches past the end of the 'TREE' chunk holding it.
    Bytes arrayOverruns = good;
    // With a size of 40 the 'TREE' chunk ends at byte 48, while the 'ARND' chunk starts at byte 32
    // and its three nodes run past that.
    SetU32(arrayOverruns, 4, 40);
    // Twenty bytes end within the zero bytes of the header, before the 'ARND' chunk begins.
    Bytes headerOnly(good.begin(), good.begin() + 20);
    for (Case const& c : {Case{"truncated", truncated}, Case{"signature", wrongSignature}, Case{"size", sizeTooLarge},
                          Case{"overrun", arrayOverruns}, Case{"header", headerOnly}}) {
        AKTree& tree = NewTree();
        LogCapture log;
        EXPECT_NE(LoadTree(tree, c.bytes), 0) << c.what;
        EXPECT_EQ(tree.CountNodes(), 0u) << c.what;
    }
}

TEST_F(AKTreeLoad, EmptyNodeListIsNoTree)
{
    HandNodes hand;
    AKTree& tree = NewTree();
    LogCapture log;
    // The chunk itself is well formed; it is refused because a tree needs at least its root.
    EXPECT_EQ(LoadTree(tree, TreeChunkOf(AKNodeArray())), kAKErrorTreeBadCoherency);
    EXPECT_EQ(tree.CountNodes(), 0u);
}

TEST_F(AKTreeLoad, KeptIDLeavingNoRoomForANextIDIsRefused)
{
    HandNodes hand;
    // This is the largest value of a signed 32-bit integer, so there is no ID after it that could
    // be the next one.
    AKNodeArray nodes = hand.RootWithItems({0x7FFFFFFF});
    AKTree& tree = NewTree(kAKTreeOptionKeepLoadedIDs);
    LogCapture log;
    EXPECT_EQ(LoadTree(tree, TreeChunkOf(nodes)), kAKErrorTreeNodeBadID);
    EXPECT_EQ(tree.CountNodes(), 0u);
    EXPECT_EQ(tree.GetNextNodeID(), 0);

    // One below is the largest ID a tree can keep.
    AKTree& largest = NewTree(kAKTreeOptionKeepLoadedIDs);
    EXPECT_EQ(LoadTree(largest, TreeChunkOf(hand.RootWithItems({0x7FFFFFFE}))), 0);
    EXPECT_EQ(largest.GetNextNodeID(), 0x7FFFFFFF);
    EXPECT_NE(largest.GetNode(0x7FFFFFFE), nullptr);

    AKTree& fromDico = NewTree(kAKTreeOptionKeepLoadedIDs);
    EXPECT_EQ(fromDico.InitFromDictionary(DicoTree({DicoItem(1, 0x7FFFFFFF)}), TreeTestDocumentType(), nullptr),
              kAKErrorTreeNodeBadID);
    EXPECT_EQ(fromDico.CountNodes(), 0u);
}

TEST_F(AKTreeLoad, NoNewObjectOnceTheNextIDIsExhausted)
{
    HandNodes hand;
    AKTree& tree = NewTree(kAKTreeOptionKeepLoadedIDs);
    // The next ID is now 0x7FFFFFFF. Giving it to a node would leave no next ID, so the addition
    // is refused and the tree keeps its two nodes.
    ASSERT_EQ(LoadTree(tree, TreeChunkOf(hand.RootWithItems({0x7FFFFFFE}))), 0);
    ATObjectArray<AKObject> objects{NewItem(1)};
    LogCapture log;
    EXPECT_EQ(tree.DoTreeSelAddNewObjects(nullptr, nullptr, tree.GetRootNode(), kAKLinkModeLastChildren, objects),
              kAKErrorTreeNodeBadID);
    EXPECT_EQ(tree.CountNodes(), 2u);
    EXPECT_EQ(tree.GetNextNodeID(), 0x7FFFFFFF);
    // A refused object is not taken over by the tree: it has no owner node, and the test has to
    // delete it itself.
    EXPECT_EQ(objects[0]->GetNodeOwner(), nullptr);
    _AKObjectDeleter()(objects[0]);
}
