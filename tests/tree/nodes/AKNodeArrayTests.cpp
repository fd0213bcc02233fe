// Node arrays: lists and links, relinking from IDs, searches, the classes
// of their objects, renumbering and deletion.

#include "tree/objects/AKClassArray.h"
#include "tree/nodes/AKNodeArray.h"
#include "tree/objects/AKObject.h"
#include "foundation/system/AKStatus.h"
#include "tree/nodes/AKTreeRenum.h"
#include "tests/support/LogCapture.h"
#include "tests/tree/fixtures/NodeTestFixtures.h"

#include <gtest/gtest.h>

namespace {

// Gives the IDs in array order with repeats kept, so a comparison on the result checks order and
// duplicates as well as membership, as with {4, 5, 1, 2, 3, 4, 5} further down.
AKNodeIDArray IDsOf(AKNodeArray const& nodes)
{
    AKNodeIDArray ids;
    nodes.GrabNodeIDs(&ids);
    return ids;
}

}  // namespace

TEST(AKNodeArray, ListsAndChains)
{
    BareNodes bare;
    // The run holds nodes 5, 6 and 7. Link IDs are listed as parent, first child, previous, next,
    // so {0, 0, 5, 7} for node 6 means that it sits between 5 and 7 with no parent or child.
    AKNodeArray run = bare.MakeRun(5, 3);
    AKNode* head = run.LinkAsList();
    EXPECT_EQ(head, run[0]);
    EXPECT_EQ(LinkIDsOf(run[0]), (LinkIDs{0, 0, 0, 6}));
    EXPECT_EQ(LinkIDsOf(run[1]), (LinkIDs{0, 0, 5, 7}));
    EXPECT_EQ(LinkIDsOf(run[2]), (LinkIDs{0, 0, 6, 0}));
    EXPECT_EQ(AKNodeArray().LinkAsList(), nullptr);

    AKNodeArray list;
    list.FillWithList(run[1]);
    EXPECT_EQ(IDsOf(list), (AKNodeIDArray{6, 7}));
    // Filling replaces what the array held, so a null head leaves it empty rather than keeping 6
    // and 7.
    list.FillWithList(nullptr);
    EXPECT_TRUE(list.IsEmpty());

    // Linked under a parent, then unlinked node by node.
    AKNode* parent = bare.Make(1);
    // Only node 5 is passed, but its whole chain moves under the parent: node 6 is still a child
    // of 1 after 5 has been taken out.
    parent->Link(head, kAKLinkModeFirstChildren);
    // Takes out both ends of the chain. Node 6 must then become first and only child, with parent
    // ID 1 in its own links and no siblings.
    AKNodeArray{run[0], run[2]}.UnlinkNodes();
    EXPECT_EQ(ChildIDs(parent), (std::vector<AKNodeID>{6}));
    EXPECT_EQ(LinkIDsOf(run[1]), (LinkIDs{1, 0, 0, 0}));
    EXPECT_TRUE(AllLinksHold({parent, run[0], run[1], run[2]}));
}

TEST(AKNodeArray, RelinkFromLinkIDsAndNegativeLinkIDs)
{
    BareNodes bare;
    AKNodeArray all = bare.MakeRun(1, 5);  // 1 { 2, 3 { 5 }, 4 }, from IDs alone
    // Only the first child stores its parent's ID. Node 2 has 1 there, while 3 and 4 have 0 and
    // reach the parent through the chain of siblings.
    all[0]->SetLinkIDs(0, 2, 0, 0);
    all[1]->SetLinkIDs(1, 0, 0, 3);
    all[2]->SetLinkIDs(0, 5, 2, 4);
    all[3]->SetLinkIDs(0, 0, 3, 0);
    all[4]->SetLinkIDs(3, 0, 0, -9);  // a negative ID and no pointer
    // Turns the stored IDs into pointers between nodes of this array. The -9 in node 5 is passed
    // over: its next pointer stays null and the link check still succeeds.
    all.RelinkNodesFromLinkIDs();
    EXPECT_TRUE(all.CheckNodesLinks());
    EXPECT_EQ(ChildIDs(all[0]), (std::vector<AKNodeID>{2, 3, 4}));
    EXPECT_EQ(all[4]->Parent(), all[2]);
    EXPECT_EQ(all[4]->GetNext(), nullptr);

    // A node taken out keeps its places as negated IDs and goes back there.
    for (int which : {2, 1}) {  // a middle child, then the first child
        SCOPED_TRACE(which);
        AKNodeArray taken{all[which]};
        AKNodeIDArray places;
        // The places must be grabbed before Unlink, which takes the node out of the chain they
        // describe. For node 3 they are 0, 2, 4.
        taken.GrabNodeLinkIDs(&places);
        all[which]->Unlink();
        ASSERT_EQ(taken.ApplyNodeLinkIDs(places), 0);
        // Runs on the whole array and not on the taken node alone, because the neighbours named by
        // the negated IDs have to be found and their links changed too.
        all.RelinkNodesWithNegativeLinkIDs();
        EXPECT_EQ(ChildIDs(all[0]), (std::vector<AKNodeID>{2, 3, 4}));
        EXPECT_TRUE(all.CheckNodesLinks());
    }

    // A list of the wrong length changes nothing.
    LinkIDs before = LinkIDsOf(all[1]);
    // Two nodes need six IDs, three for each, so a list of three is refused.
    EXPECT_EQ((AKNodeArray{all[1], all[2]}.ApplyNodeLinkIDs(AKNodeIDArray{1, 2, 3})), -1);
    EXPECT_EQ(LinkIDsOf(all[1]), before);
    AKNodeIDArray places;
    // Each node gives its parent, previous and next ID. The first child is left out: node 3 has
    // child 5, yet its part is just 0, 2, 4.
    AKNodeArray{all[2], all[3]}.GrabNodeLinkIDs(&places);
    EXPECT_EQ(places, (AKNodeIDArray{0, 2, 4, 0, 3, 0}));
}

TEST(AKNodeArray, SearchesAndIDs)
{
    BareNodes bare;
    AKNode* n3 = bare.Make(3);
    AKNode* n8 = bare.Make(8);
    AKNode* n40 = bare.Make(40);
    AKNodeArray unsorted{n40, n3, n8};
    EXPECT_EQ(unsorted.FindNodeByID(8), n8);
    EXPECT_EQ(unsorted.FindNodeByID(0), nullptr);
    EXPECT_EQ(unsorted.FindMaxNodeID(), 40);
    EXPECT_FALSE(unsorted.IsStrictlySortedByID());
    // A binary search relies on ID order, so BSearchNodeByID is asked after the sort, while
    // FindNodeByID above already works on 40, 3, 8.
    unsorted.SortByID();
    EXPECT_EQ(unsorted, (AKNodeArray{n3, n8, n40}));
    EXPECT_TRUE(unsorted.IsStrictlySortedByID());
    EXPECT_EQ(unsorted.BSearchNodeByID(40), n40);
    EXPECT_EQ(unsorted.BSearchNodeByID(9), nullptr);
    EXPECT_EQ(unsorted.GetNextAvailableNodeID(), 41);
    // An empty array starts at 2, not at its maximum of 0 plus one; otherwise the next ID is the
    // maximum plus one, as 41 after 40.
    EXPECT_EQ(AKNodeArray().GetNextAvailableNodeID(), 2);
    EXPECT_EQ(AKNodeArray().FindMaxNodeID(), 0);

    AKRawNodeIDArray raw;
    unsorted.GrabRawNodeIDs(&raw);
    EXPECT_EQ(raw, (AKRawNodeIDArray{3, 8, 40}));

    AKNodeArray found{n3};
    // The result follows the order of the IDs asked for, not that of the source, and replaces the
    // earlier content.
    EXPECT_EQ(found.FillWithNodesOfID(AKNodeIDArray{40, 3}, unsorted), 0);
    EXPECT_EQ(found, (AKNodeArray{n40, n3}));
    LogCapture log;
    // One missing ID fails the whole request: node 40 exists, but the array comes back empty
    // instead of partly filled.
    EXPECT_EQ(found.FillWithNodesOfID(AKNodeIDArray{40, 5}, unsorted), kAKErrorTreeNodeBadID);
    EXPECT_TRUE(found.IsEmpty());
    EXPECT_TRUE(log.Lines().empty());

    // Node 40 is now a child of 8, so the search finds it by going down from 8 although the array
    // itself doesn't list it.
    n8->Link(n40, kAKLinkModeFirstChildren);
    EXPECT_TRUE((AKNodeArray{n3, n8}).FindNodeWithRChildren(n40));
    EXPECT_FALSE((AKNodeArray{n3}).FindNodeWithRChildren(n40));
    EXPECT_FALSE((AKNodeArray{n3}).FindNodeWithRChildren(nullptr));
}

TEST(AKNodeArray, ChildrenParentsAndClasses)
{
    ObjectNodes nodes;
    AKNode* folder = nodes.Folder(1);
    AKNode* a = nodes.Item(2, 0);
    AKNode* sub = nodes.Adopt(3, _AKClassConstruct<TestSubItem>(TestSubItem::_Class()));
    AKNode* inner = nodes.Folder(4);
    AKNode* deep = nodes.Item(5, 0);
    folder->Link(a, kAKLinkModeLastChildren);
    folder->Link(sub, kAKLinkModeLastChildren);
    folder->Link(inner, kAKLinkModeLastChildren);
    inner->Link(deep, kAKLinkModeFirstChildren);

    AKNodeArray out{a};
    // Goes one level down for each listed node. Node 5 is there because its parent, 4, is listed
    // too; the earlier content of the output is dropped.
    AKNodeArray{folder, inner}.GrabChildren(&out);
    EXPECT_EQ(IDsOf(out), (AKNodeIDArray{2, 3, 4, 5}));
    // Overlapping subtrees aren't merged. Node 4 gives 4, 5 and folder 1 gives 1 to 5, so 4 and 5
    // come twice and the count is 7.
    AKNodeArray{inner, folder}.GrabNodesWithRChildren(&out);
    EXPECT_EQ(IDsOf(out), (AKNodeIDArray{4, 5, 1, 2, 3, 4, 5}));
    EXPECT_EQ(AKNodeArray({folder, inner}).CountNodesWithRChildren(), 7u);

    EXPECT_EQ(AKNodeArray({a, sub, inner}).GetUniqueCommonParent(), folder);
    EXPECT_EQ(AKNodeArray({a, deep}).GetUniqueCommonParent(), nullptr);
    EXPECT_EQ(AKNodeArray({folder}).GetUniqueCommonParent(), nullptr);
    EXPECT_EQ(AKNodeArray().GetUniqueCommonParent(), nullptr);

    AKClass const* itemClass = TestItem::_Class();
    AKClass const* top = AKClass::GetTopClass();
    AKNodeArray mixed{a, sub, inner};
    EXPECT_EQ(AKNodeArray({a, sub}).GetCommonBaseClass(), itemClass);
    // The folder isn't a TestItem, so adding it moves the common class up to the base that items
    // and folders share.
    EXPECT_EQ(mixed.GetCommonBaseClass(), TestBaseObject::_Class());
    EXPECT_EQ(AKNodeArray().GetCommonBaseClass(), top);
    EXPECT_EQ(mixed.NodeCountOfClass(itemClass), 2u);
    EXPECT_EQ(mixed.NodeCountOfClass(nullptr), 0u);
    EXPECT_TRUE(mixed.HasOneNodeAtLeastOfClass(TestSubItem::_Class()));
    EXPECT_FALSE(mixed.HasAllNodesOfClass(itemClass));
    EXPECT_TRUE(AKNodeArray({a, sub}).HasAllNodesOfClass(itemClass));
    EXPECT_TRUE(mixed.HasAllNodesOfClass(top));
    EXPECT_FALSE(AKNodeArray().HasOneNodeAtLeastOfClass(top));
    EXPECT_FALSE(mixed.HasOneNodeAtLeastOfClass(nullptr));

    AKClassArray classes;
    // Each class is listed once, at its first appearance: the second TestItem, in node 5, adds
    // nothing. Class tests elsewhere count a derived object as its base, but here TestSubItem
    // stays separate.
    AKNodeArray{a, inner, deep, sub}.GrabClasses(&classes);
    EXPECT_EQ(classes, (AKClassArray{itemClass, TestFolder::_Class(), TestSubItem::_Class()}));
    mixed.GrabNodesOfClass(&out, itemClass);
    EXPECT_EQ(out, (AKNodeArray{a, sub}));
    mixed.GrabNodesOfClass(&out, nullptr);
    EXPECT_TRUE(out.IsEmpty());
    ATObjectArray<AKObject> objects;
    mixed.GrabObjects(&objects);
    EXPECT_EQ(objects, (ATObjectArray<AKObject>{a->GetObject(), sub->GetObject(), inner->GetObject()}));
    mixed.GrabObjectsOfClass(&objects, TestFolder::_Class());
    EXPECT_EQ(objects, (ATObjectArray<AKObject>{inner->GetObject()}));

    TestItem* loose = NewItem(0);
    // An object without an owner node gets a null entry, which keeps result and input at matching
    // positions.
    out.FillWithOwnerNodesOfObjects(ATObjectArray<AKObject>{deep->GetObject(), loose});
    EXPECT_EQ(out, (AKNodeArray{deep, nullptr}));
    AKClass::DeleteObject(loose);

    // A node without object fails "every", and is skipped by the grabs.
    AKNode* bare = new (&nodes.Allocator()) AKNode(&nodes.Allocator(), nullptr, 9, nullptr);
    EXPECT_FALSE(AKNodeArray({a, bare}).HasAllNodesOfClass(itemClass));
    AKNodeArray{a, bare}.GrabObjects(&objects);
    EXPECT_EQ(objects.Count(), 1u);
    delete bare;
}

TEST(AKNodeArray, RenumberStopsAtTheFirstFailure)
{
    BareNodes bare;
    AKNodeArray nodes = bare.MakeRun(10, 3);
    nodes.LinkAsList();
    nodes[2]->SetID(99);
    AKTreeRenum renum;
    // New IDs count up from 1 in list order: 10 becomes 1, 11 becomes 2. Node 99 isn't listed, so
    // it ends with ID 0, and the nodes before it keep their new IDs.
    renum.Setup(AKNodeIDArray{10, 11, 12}, true, 1);
    EXPECT_EQ(nodes.RenumberIDs(renum, false), kAKErrorTreeNodeBadID);
    EXPECT_EQ(nodes[0]->GetID(), 1);
    EXPECT_EQ(LinkIDsOf(nodes[0]), (LinkIDs{0, 0, 0, 2}));
    EXPECT_EQ(nodes[1]->GetID(), 2);
    EXPECT_EQ(nodes[2]->GetID(), 0);

    nodes[2]->SetID(12);
    nodes[2]->SetPrevID(11);
    // The node's own ID, 12, is listed and could become 3, but its previous ID, 11, is not, and
    // that is enough to fail.
    renum.Setup(AKNodeIDArray{12}, true, 3);
    EXPECT_EQ((AKNodeArray{nodes[2]}.RenumberIDs(renum, true)), kAKErrorTreeNodeBadID);
}

TEST(AKNodeArray, DeleteAllNodesWithOrWithoutTheirObjects)
{
    int const liveBefore = TestItem::LiveCount();
    AKNodeAllocator allocator;
    AKContextObject context(nullptr);
    TestItem* kept = NewItem(1);
    // The null entry must be passed over by both GrabObjects and DeleteAllNodes; the loop below
    // calls through each grabbed object.
    AKNodeArray nodes{AKNode::NewNodeWithObject(allocator, &context, 1, kept), nullptr,
                      AKNode::NewNodeWithObject(allocator, &context, 2, NewItem(2))};
    nodes[0]->Link(nodes[2], kAKLinkModeFirstChildren);
    ATObjectArray<AKObject> objects;
    // Grabbed first, because the deletion empties the array and the second item would then be out
    // of reach.
    nodes.GrabObjects(&objects);

    LogCapture log;
    nodes.DeleteAllNodes(false);
    EXPECT_TRUE(nodes.IsEmpty());
    EXPECT_EQ(allocator.CountAllocatedNodes(), 0u);
    EXPECT_EQ(TestItem::LiveCount(), liveBefore + 2);
    for (AKObject* object : objects) {
        EXPECT_EQ(object->GetNodeOwner(), nullptr);
        EXPECT_EQ(object->GetContext(), nullptr);
    }
    EXPECT_TRUE(log.Lines().empty());

    AKNodeArray again{AKNode::NewNodeWithObject(allocator, &context, 1, kept)};
    // Ownership is split here: the new node deletes the kept item, AKDeletes the other one.
    // Leaving the kept item in the list would delete it twice.
    objects.RemoveItems(kept);
    AKDeletes(objects);
    again.DeleteAllNodes(true);
    EXPECT_EQ(TestItem::LiveCount(), liveBefore);
    EXPECT_EQ(allocator.CountAllocatedNodes(), 0u);
    EXPECT_TRUE(log.Lines().empty());
}
