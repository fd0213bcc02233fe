// Node links: the four link modes, unlinking, the one-link setters,
// navigation and the link invariants.

#include "tree/nodes/AKNode.h"
#include "tree/nodes/AKNodeArray.h"
#include "tests/tree/fixtures/NodeTestFixtures.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using IDs = std::vector<AKNodeID>;

// A parent (1) with the children 2, 3, 4, and a chain of two spare nodes
// 10, 11 to link.
struct Family {
    Family()
    {
        parent = nodes.Make(1);
        AKNodeArray children = nodes.MakeRun(2, 3);
        a = children[0];
        b = children[1];
        c = children[2];
        parent->Link(children.LinkAsList(), kAKLinkModeLastChildren);
        x = nodes.Make(10);
        y = nodes.Make(11);
        x->SetNext(y);
    }

    std::vector<AKNode*> All() const { return {parent, a, b, c, x, y}; }

    BareNodes nodes;
    AKNode* parent = nullptr;
    AKNode* a = nullptr;
    AKNode* b = nullptr;
    AKNode* c = nullptr;
    AKNode* x = nullptr;
    AKNode* y = nullptr;
};

class AKNodeLinks : public ::testing::Test, public Family
{};

// A root 1 holding folder 2 (children 3, 4, 6; 4 holding 5) and folder 7
// (child 8), and a spare chain 10, 11.
struct Grove {
    Grove()
    {
        root = nodes.Make(1);
        f = nodes.Make(2);
        a = nodes.Make(3);
        b = nodes.Make(4);
        b1 = nodes.Make(5);
        c = nodes.Make(6);
        g = nodes.Make(7);
        g1 = nodes.Make(8);
        x = nodes.Make(10);
        y = nodes.Make(11);
        root->Link(f, kAKLinkModeLastChildren);
        root->Link(g, kAKLinkModeLastChildren);
        f->Link(a, kAKLinkModeLastChildren);
        f->Link(b, kAKLinkModeLastChildren);
        f->Link(c, kAKLinkModeLastChildren);
        b->Link(b1, kAKLinkModeLastChildren);
        g->Link(g1, kAKLinkModeLastChildren);
        x->SetNext(y);
    }

    // Sorted by ID, as a tree keeps its nodes.
    AKNodeArray All() const { return AKNodeArray{root, f, a, b, b1, c, g, g1, x, y}; }
    AKNode* Node(AKNodeID nodeID) const { return All().BSearchNodeByID(nodeID); }

    BareNodes nodes;
    AKNode *root, *f, *a, *b, *b1, *c, *g, *g1, *x, *y;
};

// Takes the nodes out and puts them back from their negated link IDs, as
// the history does when it undoes a move.
void PutBackFromNegativeLinks(Grove& grove, AKNodeArray const& nodes)
{
    AKNodeIDArray links;
    nodes.GrabNodeLinkIDs(&links);
    nodes.UnlinkNodes();
    ASSERT_EQ(nodes.ApplyNodeLinkIDs(links), 0);
    grove.All().RelinkNodesWithNegativeLinkIDs();
}

}  // namespace

TEST(AKNodeParent, EveryLinkOperationKeepsEachParentAndLastChildTheOnesItsLinksName)
{
    struct Case {
        char const* operation;
        std::function<void(Grove&)> run;
        AKNodeID watched;
        AKNodeID expectedParent;  // 0: none
    };
    Case const cases[] = {
        {"append", [](Grove& t) { t.f->Link(t.x, kAKLinkModeLastChildren); }, 11, 2},
        {"append to a childless node", [](Grove& t) { t.b1->Link(t.x, kAKLinkModeLastChildren); }, 11, 5},
        {"insert first", [](Grove& t) { t.f->Link(t.x, kAKLinkModeFirstChildren); }, 6, 2},
        {"insert before the first", [](Grove& t) { t.a->Link(t.x, kAKLinkModeBefore); }, 3, 2},
        {"insert in the middle", [](Grove& t) { t.a->Link(t.x, kAKLinkModeAfter); }, 11, 2},
        {"insert before a middle", [](Grove& t) { t.b->Link(t.x, kAKLinkModeBefore); }, 11, 2},
        {"insert last", [](Grove& t) { t.c->Link(t.x, kAKLinkModeAfter); }, 11, 2},
        {"unlink the first", [](Grove& t) { t.a->Unlink(); }, 3, 0},
        {"unlink a middle", [](Grove& t) { t.b->Unlink(); }, 5, 4},
        {"unlink the last", [](Grove& t) { t.c->Unlink(); }, 6, 0},
        {"unlink an only child", [](Grove& t) { t.g1->Unlink(); }, 8, 0},
        {"unlink a chain's head", [](Grove& t) { t.x->Unlink(); }, 11, 0},
        {"move a chain between folders",
         [](Grove& t) {
             AKNodeArray const moved{t.a, t.c};
             moved.UnlinkNodes();
             t.g->Link(moved.LinkAsList(), kAKLinkModeFirstChildren);
         },
         6, 7},
        {"move a subtree",
         [](Grove& t) {
             t.b->Unlink();
             t.g1->Link(t.b, kAKLinkModeBefore);
         },
         4, 7},
        {"move a folder into another",
         [](Grove& t) {
             t.f->Unlink();
             t.g->Link(t.f, kAKLinkModeLastChildren);
         },
         2, 7},
        {"chain with the next setter", [](Grove& t) { t.c->SetNext(t.x); }, 11, 2},
        {"chain with the prev setter", [](Grove& t) { t.x->SetPrev(t.g1); }, 11, 7},
        {"chain with the sup setter", [](Grove& t) { t.x->SetSup(t.b1); }, 11, 5},
        {"chain with the sub setter", [](Grove& t) { t.b1->SetSub(t.x); }, 11, 5},
        {"put back from negative links, first and middle",
         [](Grove& t) {
             PutBackFromNegativeLinks(t, AKNodeArray{t.a, t.b});
         },
         4, 2},
        {"put back from negative links, last and only",
         [](Grove& t) {
             PutBackFromNegativeLinks(t, AKNodeArray{t.c, t.g1});
         },
         8, 7},
        {"put back from negative links, a middle alone",
         [](Grove& t) { PutBackFromNegativeLinks(t, AKNodeArray{t.b}); }, 5, 4},
        {"unlink the last two, then append",
         [](Grove& t) {
             t.c->Unlink();
             t.b->Unlink();
             t.f->Link(t.x, kAKLinkModeLastChildren);
         },
         11, 2},
        {"insert before the last", [](Grove& t) { t.c->Link(t.x, kAKLinkModeBefore); }, 11, 2},
    };
    for (Case const& test : cases) {
        SCOPED_TRACE(test.operation);
        Grove grove;
        test.run(grove);
        AKNode const* expected = test.expectedParent != 0 ? grove.Node(test.expectedParent) : nullptr;
        EXPECT_EQ(grove.Node(test.watched)->Parent(), expected);
        AKNodeArray const all = grove.All();
        EXPECT_EQ(IDsWithWrongParent(all), IDs{});
        EXPECT_EQ(IDsWithWrongLastChild(all), IDs{});
        EXPECT_TRUE(all.CheckNodesLinks());
        for (AKNode const* node : all) {
            AKNode const* top = node;
            while (WalkedParent(top) != nullptr)
                top = WalkedParent(top);
            EXPECT_EQ(node->TopRoot(), top->FirstBrother()) << "node " << node->GetID();
        }
    }
}

TEST(AKNodeParent, ReadNodesTakeTheirParentsInAnyOrder)
{
    // Fresh nodes with only the link IDs of a folder of many children, in
    // reverse order of their brothers, as a file may list them.
    BareNodes nodes;
    constexpr unsigned int kChildren = 50;
    AKNodeArray read;
    read.Push(nodes.Make(1));
    read[0]->SetLinkIDs(0, 2, 0, 0);
    for (unsigned int i = kChildren; i-- > 0;) {
        AKNodeID const id = static_cast<AKNodeID>(2 + i);
        AKNode* child = nodes.Make(id);
        child->SetLinkIDs(i == 0 ? 1 : 0, 0, i == 0 ? 0 : id - 1, i + 1 == kChildren ? 0 : id + 1);
        read.Push(child);
    }
    read.SortByID();
    read.RelinkNodesFromLinkIDs();
    EXPECT_EQ(IDsWithWrongParent(read), IDs{});
    EXPECT_EQ(read.Last()->Parent(), read[0]);
    EXPECT_EQ(read[0]->LastChild(), read.Last());
    EXPECT_EQ(IDsWithWrongLastChild(read), IDs{});
    EXPECT_TRUE(read.CheckNodesLinks());
}

TEST_F(AKNodeLinks, EveryModePlacesTheChainAndKeepsTheInvariants)
{
    struct Case {
        char const* where;
        int target;  // 0 parent, 1 a, 2 b, 3 c
        AKLinkMode mode;
        IDs children;
    };
    Case const cases[] = {
        {"first children", 0, kAKLinkModeFirstChildren, {10, 11, 2, 3, 4}},
        {"last children", 0, kAKLinkModeLastChildren, {2, 3, 4, 10, 11}},
        {"before a first child", 1, kAKLinkModeBefore, {10, 11, 2, 3, 4}},
        {"before a middle child", 2, kAKLinkModeBefore, {2, 10, 11, 3, 4}},
        {"after a middle child", 2, kAKLinkModeAfter, {2, 3, 10, 11, 4}},
        {"after the last child", 3, kAKLinkModeAfter, {2, 3, 4, 10, 11}},
    };
    for (Case const& test : cases) {
        SCOPED_TRACE(test.where);
        Family f;
        AKNode* targets[] = {f.parent, f.a, f.b, f.c};
        targets[test.target]->Link(f.x, test.mode);
        EXPECT_EQ(ChildIDs(f.parent), test.children);
        EXPECT_TRUE(AllLinksHold(f.All()));
        EXPECT_EQ(f.x->Parent(), f.parent);
        EXPECT_EQ(f.y->Parent(), f.parent);
        // Only the first child holds the parent link.
        for (AKNode const* child = f.parent->GetSub(); child; child = child->GetNext())
            EXPECT_EQ(child->GetSupID(), child == f.parent->GetSub() ? 1 : 0);
    }
}

TEST_F(AKNodeLinks, BeforeAFirstChildMovesTheParentLinkToTheChainHead)
{
    a->Link(x, kAKLinkModeBefore);
    EXPECT_EQ(parent->GetSub(), x);
    EXPECT_EQ(parent->GetSubID(), 10);
    EXPECT_EQ(LinkIDsOf(x), (LinkIDs{1, 0, 0, 11}));
    EXPECT_EQ(x->GetSup(), parent);
    // The old first child lost its sup and has a prev instead.
    EXPECT_EQ(LinkIDsOf(a), (LinkIDs{0, 0, 11, 3}));
    EXPECT_EQ(a->GetSup(), nullptr);
    EXPECT_EQ(a->GetPrev(), y);
}

TEST_F(AKNodeLinks, LastChildrenOfAChildlessNodeAndUnknownModes)
{
    a->Link(x, kAKLinkModeLastChildren);
    EXPECT_EQ(ChildIDs(a), (IDs{10, 11}));
    EXPECT_EQ(LinkIDsOf(x), (LinkIDs{2, 0, 0, 11}));
    EXPECT_TRUE(AllLinksHold(All()));

    AKNode* z = nodes.Make(12);
    for (AKLinkMode mode : {kAKLinkModeNone, AKLinkMode(5)}) {
        b->Link(z, mode);
        EXPECT_EQ(LinkIDsOf(z), (LinkIDs{0, 0, 0, 0}));
        EXPECT_EQ(ChildIDs(parent), (IDs{2, 3, 4}));
    }
}

TEST_F(AKNodeLinks, UnlinkKeepsTheSubtreeAndJoinsTheBrothers)
{
    x->Unlink();
    y->Unlink();
    b->Link(x, kAKLinkModeFirstChildren);  // b has one child, 10

    // A first child with brothers: the next brother takes the parent link.
    a->Unlink();
    EXPECT_EQ(ChildIDs(parent), (IDs{3, 4}));
    EXPECT_EQ(LinkIDsOf(b), (LinkIDs{1, 10, 0, 4}));
    EXPECT_EQ(b->GetSup(), parent);
    EXPECT_EQ(LinkIDsOf(a), (LinkIDs{0, 0, 0, 0}));

    // The last child.
    c->Unlink();
    EXPECT_EQ(ChildIDs(parent), (IDs{3}));
    EXPECT_EQ(b->GetNextID(), 0);

    // An only child with its own child: the parent's sub is emptied, the
    // subtree stays under the node.
    b->Unlink();
    EXPECT_EQ(parent->GetSub(), nullptr);
    EXPECT_EQ(parent->GetSubID(), 0);
    EXPECT_EQ(LinkIDsOf(b), (LinkIDs{0, 10, 0, 0}));
    EXPECT_EQ(x->Parent(), b);
    EXPECT_TRUE(AllLinksHold(All()));

    // A middle brother of a chain without parent.
    AKNode* z = nodes.Make(12);
    a->SetNext(c);
    c->SetNext(z);
    c->Unlink();
    EXPECT_EQ(a->GetNext(), z);
    EXPECT_EQ(LinkIDsOf(z), (LinkIDs{0, 0, 2, 0}));
    EXPECT_TRUE(AllLinksHold({a, c, z}));
}

TEST_F(AKNodeLinks, OneLinkSetters)
{
    x->Unlink();
    c->SetSub(x);
    EXPECT_EQ(LinkIDsOf(c), (LinkIDs{0, 10, 3, 0}));
    EXPECT_EQ(LinkIDsOf(x), (LinkIDs{4, 0, 0, 0}));

    // SetSup empties the prev link and makes this node the parent's sub.
    AKNode* z = nodes.Make(12);
    z->SetPrev(y);
    z->SetSup(a);
    EXPECT_EQ(LinkIDsOf(z), (LinkIDs{2, 0, 0, 0}));
    EXPECT_EQ(a->GetSub(), z);
    EXPECT_EQ(a->GetSubID(), 12);

    // SetPrev empties the sup link; a null argument empties that link alone.
    z->SetPrev(y);
    EXPECT_EQ(LinkIDsOf(z), (LinkIDs{0, 0, 11, 0}));
    EXPECT_EQ(y->GetNext(), z);
    z->SetPrev(nullptr);
    EXPECT_EQ(z->GetPrev(), nullptr);
    EXPECT_EQ(LinkIDsOf(z), (LinkIDs{0, 0, 0, 0}));
}

TEST_F(AKNodeLinks, Navigation)
{
    b->Link(x, kAKLinkModeFirstChildren);  // 1 { 2, 3 { 10, 11 }, 4 }
    EXPECT_EQ(y->Parent(), b);
    EXPECT_EQ(y->GrandParent(), parent);
    EXPECT_EQ(parent->GrandParent(), nullptr);
    EXPECT_EQ(y->TopRoot(), parent);
    EXPECT_EQ(parent->TopRoot(), parent);
    EXPECT_EQ(c->FirstBrother(), a);
    EXPECT_EQ(a->LastBrother(), c);
    EXPECT_EQ(parent->FirstBrother(), parent);
    EXPECT_TRUE(c->IsOneOfPrevBrother(a));
    EXPECT_FALSE(c->IsOneOfPrevBrother(c));
    EXPECT_FALSE(c->IsOneOfPrevBrother(nullptr));
    EXPECT_TRUE(a->IsOneOfNextBrother(c));
    EXPECT_FALSE(a->IsOneOfNextBrother(x));
    EXPECT_EQ(parent->LastChild(), c);
    EXPECT_EQ(c->LastChild(), nullptr);
    EXPECT_EQ(parent->CountChildren(), 3u);
    EXPECT_EQ(parent->CountNodesWithRChildren(), 6u);
    EXPECT_EQ(b->CountNodesWithRChildren(), 3u);
    EXPECT_TRUE(parent->FindNodeWithRChildren(y));
    EXPECT_TRUE(b->FindNodeWithRChildren(b));
    EXPECT_FALSE(a->FindNodeWithRChildren(y));
    EXPECT_EQ(y->GetHierarchyLevel(), 2u);
    EXPECT_TRUE(parent->HasHierarchyLevel(0));
    EXPECT_FALSE(a->HasHierarchyLevel(0));

    AKNodeArray all;
    parent->GrabNodeWithRChildren(&all);
    AKNodeIDArray ids;
    all.GrabNodeIDs(&ids);
    EXPECT_EQ(ids, (AKNodeIDArray{1, 2, 3, 10, 11, 4}));
    a->GrabNodeWithRChildren(&all);
    ASSERT_EQ(all.Count(), 1u);
    EXPECT_EQ(all[0], a);
    parent->GrabChildren(&all);
    all.GrabNodeIDs(&ids);
    EXPECT_EQ(ids, (AKNodeIDArray{2, 3, 4}));
}

TEST_F(AKNodeLinks, LinkCheckCatchesBrokenInvariants)
{
    EXPECT_TRUE(AllLinksHold(All()));

    // A positive link ID without its pointer.
    c->SetNextID(7);
    EXPECT_FALSE(c->CheckNodeLinks());
    // A negative one needs none.
    c->SetNextID(-7);
    EXPECT_TRUE(c->CheckNodeLinks());
    c->SetNextID(0);

    // A link ID that is not the pointed node's.
    b->SetPrevID(9);
    EXPECT_FALSE(b->CheckNodeLinks());
    b->SetPrevID(2);

    // A pointer whose partner does not point back.
    b->SetLinkPointers(nullptr, nullptr, c, c);
    b->SetLinkIDs(0, 0, 4, 4);
    EXPECT_FALSE(b->CheckNodeLinks());
    b->SetLinkPointers(nullptr, nullptr, a, c);
    b->SetLinkIDs(0, 0, 2, 4);
    EXPECT_TRUE(b->CheckNodeLinks());

    // A sup ID and a prev ID both set.
    b->SetSupID(-1);
    EXPECT_FALSE(b->CheckNodeLinks());
    b->SetSupID(0);

    // Pointers set alone leave a parent its links no longer name, until
    // the brothers' parents are relinked.
    c->SetLinkPointers(nullptr, nullptr, b, x);
    c->SetLinkIDs(0, 0, 3, 10);
    x->SetLinkPointers(nullptr, nullptr, c, y);
    x->SetLinkIDs(0, 0, 4, 11);
    EXPECT_FALSE(x->CheckNodeLinks());
    c->RelinkParentOfBrothers();
    EXPECT_TRUE(AllLinksHold(All()));
    EXPECT_EQ(y->Parent(), parent);

    // Pointers set alone leave a parent without its last child, until its
    // children's parents are relinked.
    parent->SetLinkPointers(nullptr, a, nullptr, nullptr);
    EXPECT_FALSE(parent->CheckNodeLinks());
    EXPECT_FALSE(y->CheckNodeLinks());
    a->RelinkParentOfBrothers();
    EXPECT_TRUE(AllLinksHold(All()));
    EXPECT_EQ(parent->LastChild(), y);
}
