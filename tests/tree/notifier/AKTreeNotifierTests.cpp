/*
 * Checks how a tree notifier turns actions on a tree into moves of change stamps, and how it
 * brings messages and idle time to the tree's objects. The fixture's helpers replay an action in
 * two phases: UpdateObjectsStampPrepare marks the objects concerned and their ancestors, then
 * UpdateObjectsStamp turns the pending marks into stamp moves, or leaves them pending while a
 * group is open. The stamp tests take a snapshot first, run the steps and compare what moved. The
 * sample tree reads root(A(B(1, 2), C(3)), D(4), 5), and the expected values follow from that
 * shape.
 */
#include "tests/tree/fixtures/TreeTestClasses.h"

#include "foundation/system/AKIdlingCenter.h"
#include "foundation/system/AKStatus.h"
#include "tree/selection/AKTreeActionParam.h"
#include "tree/notifier/AKTreeNotifier.h"
#include "tree/selection/AKTreeSelWithNode.h"
#include "tests/support/LogCapture.h"
#include "tests/tree/fixtures/NotifierTestFixtures.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

// Node name to five digits, one per stamp. As the cases below show, they stand for: the object
// itself revised, a direct child revised, a descendant at any depth revised, a direct child's link
// changed, a link changed at any depth below. Revising item 1 gives 1 = 10000, its parent B =
// 01100, and A and the root = 00100. A node that is not in the table must not have moved.
typedef std::map<std::string, std::string> MoveTable;

class AKTreeNotifierTest : public NotifierTreeTest
{
protected:
    // The steps of the tree handler's actions, at the notifier's level; each
    // defers its update when a group is open.

    void Revise(AKTreeNotifier& notifier, AKTreeSel const& selection, bool inGroup)
    {
        // A failed ASSERT leaves only this helper, not the test that called it, so the test
        // carries on and its own checks run against the unfinished step.
        ASSERT_EQ(notifier.UpdateObjectsStampPrepare(selection, kAKTreeActionDone | kAKTreeActionRevised, false), 0);
        notifier.UpdateObjectsStamp(inGroup);
    }
    void Delete(AKTreeNotifier& notifier, AKTree& tree, AKTreeSel const& selection, bool inGroup)
    {
        // The marks go on first, while the nodes still hang under their parents; once deleted,
        // they could no longer lead to the ancestors whose link stamps have to move.
        ASSERT_EQ(notifier.UpdateObjectsStampPrepare(selection, kAKTreeActionDone | kAKTreeActionDeleted, false), 0);
        ASSERT_EQ(tree.DoTreeSelDelete(selection), 0);
        notifier.UpdateObjectsStamp(inGroup);
    }
    void Create(AKTreeNotifier& notifier, AKTree& tree, AKNode* target, AKLinkMode mode, unsigned int value,
                bool inGroup)
    {
        AKTreeSel created;
        ATObjectArray<AKObject> objects;
        objects.Push(NewItem(value));
        ASSERT_EQ(tree.DoTreeSelAddNewObjects(&created, nullptr, target, mode, objects), 0);
        // Marking comes after the insertion here, the reverse of Delete: the selection is empty
        // until DoTreeSelAddNewObjects fills it, so there is no new node to start from before
        // that.
        ASSERT_EQ(notifier.UpdateObjectsStampPrepare(created, kAKTreeActionDone | kAKTreeActionCreated, false), 0);
        notifier.UpdateObjectsStamp(inGroup);
    }
    // A move as the handler performs it: the places left are marked, the
    // nodes moved, the places reached marked; a move that changed no link
    // withdraws its own marks and moves nothing. Answers whether links changed.
    bool Move(AKTreeNotifier& notifier, AKTree& tree, AKTreeSel const& selection, AKNode* target, AKLinkMode mode,
              bool inGroup)
    {
        // Taken before the first prepare, so it holds just what earlier steps of the group left
        // pending. Taken later it would include this move's own marks, and a cancel would keep
        // them.
        AKTreeNotifierMarks before;
        notifier.GrabPendingMarks(&before);
        AKNodeIDArray linksBefore;
        selection.GetNodes().GrabNodeLinkIDs(&linksBefore);
        // EXPECT and not ASSERT, because ASSERT needs a function that returns void and this one
        // answers a bool.
        EXPECT_EQ(notifier.UpdateObjectsStampPrepare(selection, kAKTreeActionDone | kAKTreeActionLinked, false), 0);
        AKTreeSel moved;
        EXPECT_EQ(tree.DoTreeSelMove(&moved, selection, target, mode), 0);
        // The second prepare works on the moved selection, whose nodes now hang under the target,
        // so old and new parents are both marked. Moving 1 and 3 to D marks B and C in the first
        // call and D in this one.
        EXPECT_EQ(notifier.UpdateObjectsStampPrepare(moved, kAKTreeActionDone | kAKTreeActionLinked, false), 0);
        AKNodeIDArray linksAfter;
        moved.GetNodes().GrabNodeLinkIDs(&linksAfter);
        // The links decide, not the status: a move to the place a node already holds also returns
        // 0.
        bool const changed = !(linksBefore.StdVector() == linksAfter.StdVector());
        if (changed)
            notifier.UpdateObjectsStamp(inGroup);
        else
            notifier.UpdateObjectsStampCancel(before);
        return changed;
    }
};

// --- The rules, action by action and group by group ---

TEST_F(AKTreeNotifierTest, EachStampMovesOncePerActionOrGroup)
{
    // One row of the table: run gets a fresh tree and notifier, and expected is the exact set of
    // moves, so a surplus entry fails the row just as an absent one does.
    struct Case {
        char const* what;
        std::function<void(AKTreeNotifier&, AKTree&)> run;
        MoveTable expected;
    };
    Case const cases[] = {
        {"revising an object three levels below the root",
         [this](AKTreeNotifier& n, AKTree& tree) { Revise(n, AKTreeSelWithNode(&tree, N(tree, "1")), false); },
         {{"1", "10000"}, {"B", "01100"}, {"A", "00100"}, {"root", "00100"}}},
        {"revising the root",
         [this](AKTreeNotifier& n, AKTree& tree) { Revise(n, AKTreeSelWithNode(&tree, tree.GetRootNode()), false); },
         {{"root", "10000"}}},
        {"revising nodes of two branches in one action",
         [this](AKTreeNotifier& n, AKTree& tree) {
             // A is reached from B through 2 and from C through 3, and the root from A and D, yet
             // the expected stamps are those of a single revision below them.
             Revise(n, AKTreeSelWithNodes(&tree, NodesOf({N(tree, "2"), N(tree, "3"), N(tree, "4")})), false);
         },
         {{"2", "10000"},
          {"3", "10000"},
          {"4", "10000"},
          {"B", "01100"},
          {"C", "01100"},
          {"D", "01100"},
          {"A", "00100"},
          {"root", "00100"}}},
        {"deleting two siblings",
         [this](AKTreeNotifier& n, AKTree& tree) {
             // Both nodes share the parent B, so B, A and the root move once for the action, not
             // once per node.
             Delete(n, tree, AKTreeSelWithNodes(&tree, NodesOf({N(tree, "1"), N(tree, "2")})), false);
         },
         {{"B", "00011"}, {"A", "00001"}, {"root", "00001"}}},
        {"creating a node",
         [this](AKTreeNotifier& n, AKTree& tree) { Create(n, tree, N(tree, "C"), kAKLinkModeLastChildren, 7, false); },
         {{"C", "00011"}, {"A", "00001"}, {"root", "00001"}}},
        {"moving nodes taken from two parents",
         [this](AKTreeNotifier& n, AKTree& tree) {
             AKTreeSel selection = AKTreeSelWithNodes(&tree, NodesOf({N(tree, "1"), N(tree, "3")}));
             // Guards the setup: with no common parent to rely on, B and C each have to be found
             // from their own node.
             ASSERT_FALSE(selection.HasUniqueCommonParent());
             EXPECT_TRUE(Move(n, tree, selection, N(tree, "D"), kAKLinkModeLastChildren, false));
         },
         {{"B", "00011"}, {"C", "00011"}, {"A", "00001"}, {"D", "00011"}, {"root", "00001"}}},
        // A selection keeps the common parent its nodes had when it was
        // made; the tree moves them since (a step replayed after the one
        // that gave the selection), with its stamps counted apart.
        {"deleting nodes that moved since their selection was made",
         [this](AKTreeNotifier& n, AKTree& tree) {
             AKTreeSel const selection = AKTreeSelWithNodes(&tree, NodesOf({N(tree, "1"), N(tree, "2")}));
             AKTreeSel moved;
             ASSERT_EQ(tree.DoTreeSelMove(&moved, selection, N(tree, "D"), kAKLinkModeLastChildren), 0);
             // The selection still answers B although its nodes now sit under D. The expected
             // table has D and the root but neither B nor A, so the marks have to follow the
             // nodes' present parents and not the remembered one.
             ASSERT_EQ(selection.GetCommonParent(), N(tree, "B"));
             Delete(n, tree, selection, false);
         },
         {{"D", "00011"}, {"root", "00001"}}},
        {"moving a node that moved since its selection was made",
         [this](AKTreeNotifier& n, AKTree& tree) {
             AKTreeSel const selection = AKTreeSelWithNode(&tree, N(tree, "3"));
             AKTreeSel moved;
             // This first move goes straight to the tree and sets no marks, so C, which 3 leaves
             // here, is not in the expected table. The move under test then takes 3 from B.
             ASSERT_EQ(tree.DoTreeSelMove(&moved, selection, N(tree, "B"), kAKLinkModeLastChildren), 0);
             EXPECT_TRUE(Move(n, tree, selection, N(tree, "D"), kAKLinkModeLastChildren, false));
         },
         {{"B", "00011"}, {"A", "00001"}, {"D", "00011"}, {"root", "00001"}}},
        {"two revisions of one object in a group",
         [this](AKTreeNotifier& n, AKTree& tree) {
             auto before = StampsOfTree(tree);
             Revise(n, AKTreeSelWithNode(&tree, N(tree, "1")), true);
             Revise(n, AKTreeSelWithNode(&tree, N(tree, "1")), true);
             EXPECT_TRUE(Moves(before, tree).empty()) << "nothing moves before the group ends";
             // Called with false, the update ends the deferral and settles the marks of both
             // revisions together, which gives the same table as one revision.
             n.UpdateObjectsStamp(false);
         },
         {{"1", "10000"}, {"B", "01100"}, {"A", "00100"}, {"root", "00100"}}},
        {"a group of revisions, a deletion, a creation and a move",
         [this](AKTreeNotifier& n, AKTree& tree) {
             // The revisions give B and C 01100, and A and the root 00100. Deleting 5, a child of
             // the root, adds 00011 to the root; the two creations and the loss of 4 give D 00011;
             // 4 arriving in B adds 00011 there and 00001 to A. So B ends at 01111, A at 00101 and
             // the root at 00111.
             Revise(n, AKTreeSelWithNode(&tree, N(tree, "1")), true);
             Revise(n, AKTreeSelWithNode(&tree, N(tree, "2")), true);
             Revise(n, AKTreeSelWithNode(&tree, N(tree, "3")), true);
             Delete(n, tree, AKTreeSelWithNode(&tree, N(tree, "5")), true);
             Create(n, tree, N(tree, "D"), kAKLinkModeFirstChildren, 6, true);
             Create(n, tree, N(tree, "D"), kAKLinkModeLastChildren, 7, true);
             EXPECT_TRUE(
                 Move(n, tree, AKTreeSelWithNode(&tree, N(tree, "4")), N(tree, "B"), kAKLinkModeFirstChildren, true));
             n.UpdateObjectsStamp(false);
         },
         {{"1", "10000"},
          {"2", "10000"},
          {"3", "10000"},
          {"B", "01111"},
          {"C", "01100"},
          {"A", "00101"},
          {"D", "00011"},
          {"root", "00111"}}},
        {"a prepare with the done bit alone",
         [this](AKTreeNotifier& n, AKTree& tree) {
             // The done bit names no change by itself: the prepare succeeds, marks nothing and
             // leaves the update nothing to do.
             EXPECT_EQ(n.UpdateObjectsStampPrepare(AKTreeSelWithNode(&tree, N(tree, "1")), kAKTreeActionDone, false),
                       0);
             EXPECT_FALSE(n.HasPendingMarks());
             EXPECT_FALSE(AnyObjectMarked(tree));
             n.UpdateObjectsStamp(false);
         },
         {}},
        {"an update with nothing pending", [](AKTreeNotifier& n, AKTree&) { n.UpdateObjectsStamp(false); }, {}},
    };

    // Each row has its own tree, so stamps moved by one row cannot show up in the next.
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        AKTree& tree = NewFourLevelTree();
        AKTreeNotifier notifier(&tree);
        auto before = StampsOfTree(tree);
        c.run(notifier, tree);
        EXPECT_EQ(Moves(before, tree), c.expected);
        // The last update of a row must leave neither pending state nor temporary flags; leftovers
        // would mix into the stamps of the next action.
        EXPECT_FALSE(notifier.HasPendingMarks());
        EXPECT_EQ(notifier.CheckObjectsFlags(), 0);
    }
}

// Shows the shortcut in the upward walk: an ancestor that has its mark already is taken as proof
// that those above it have theirs. This holds while the notifier alone sets and clears marks; code
// that clears one by hand breaks the rule, as the test does on purpose.
TEST_F(AKTreeNotifierTest, MarksStopAtTheFirstAncestorMarkedAlready)
{
    AKTree& tree = NewFourLevelTree();
    AKTreeNotifier notifier(&tree);
    AKObject* root = tree.GetRootNode()->GetObject();
    ASSERT_EQ(notifier.UpdateObjectsStampPrepare(AKTreeSelWithNode(&tree, N(tree, "1")), kAKTreeActionRevised, false),
              0);
    // With the root's mark taken away by hand, a second revision in the same
    // branch stops at A, which has its mark already, and leaves the root alone.
    root->ClearFlags(kAKObjectFlagMarkFarSubRevised);
    ASSERT_EQ(notifier.UpdateObjectsStampPrepare(AKTreeSelWithNode(&tree, N(tree, "3")), kAKTreeActionRevised, false),
              0);
    // C had no mark yet and gets both as the parent of 3; the walk then meets A and ends there.
    EXPECT_TRUE(N(tree, "C")->GetObject()->HasFlags(kAKObjectFlagMarkSubRevised | kAKObjectFlagMarkFarSubRevised));
    EXPECT_FALSE(root->HasFlags(kAKObjectFlagMarkFarSubRevised));
    // The pending flag sits on the root apart from the marks. Clearing the far mark left it in
    // place, and the update that follows still cleans the branch below.
    EXPECT_TRUE(root->HasFlags(kAKObjectFlagStampsPending));
    notifier.UpdateObjectsStamp(false);
    EXPECT_EQ(notifier.CheckObjectsFlags(), 0);
}

// --- A move that changes nothing ---

TEST_F(AKTreeNotifierTest, MoveThatChangesNothingKeepsTheMarksOfEarlierSteps)
{
    AKTree& tree = NewFourLevelTree();
    AKTreeNotifier notifier(&tree);
    auto before = StampsOfTree(tree);

    // One group: a revision under B, a creation under C, then a move that
    // puts item 3 back where it is (first child of C).
    Revise(notifier, AKTreeSelWithNode(&tree, N(tree, "1")), true);
    // Adding 8 as the last child keeps 3 the first child of C, which is why the next move changes
    // no link. The creation's marks lie on C, A and the root, the same objects the move marks, so
    // a cancel that simply cleared those objects would lose the 00011 of C.
    Create(notifier, tree, N(tree, "C"), kAKLinkModeLastChildren, 8, true);
    EXPECT_FALSE(
        Move(notifier, tree, AKTreeSelWithNode(&tree, N(tree, "3")), N(tree, "C"), kAKLinkModeFirstChildren, true));
    EXPECT_TRUE(notifier.HasPendingMarks());
    notifier.UpdateObjectsStamp(false);

    EXPECT_EQ(Moves(before, tree),
              (MoveTable{{"1", "10000"}, {"B", "01100"}, {"C", "00011"}, {"A", "00101"}, {"root", "00101"}}));
    EXPECT_EQ(notifier.CheckObjectsFlags(), 0);
}

TEST_F(AKTreeNotifierTest, MoveThatChangesNothingMovesNoStamp)
{
    AKTree& tree = NewFourLevelTree();
    AKTreeNotifier notifier(&tree);
    auto before = StampsOfTree(tree);
    for (bool inGroup : {false, true}) {
        SCOPED_TRACE(inGroup ? "in a group" : "alone");
        // Item 2 already follows item 1, so this puts it back in place. Nothing was pending
        // before, so the cancel returns to an empty set of marks.
        EXPECT_FALSE(
            Move(notifier, tree, AKTreeSelWithNode(&tree, N(tree, "2")), N(tree, "1"), kAKLinkModeAfter, inGroup));
        EXPECT_FALSE(notifier.HasPendingMarks());
        EXPECT_FALSE(AnyObjectMarked(tree));
        // A further update outside a group would bring out marks that the grouped move had
        // deferred instead of withdrawn.
        notifier.UpdateObjectsStamp(false);
        EXPECT_TRUE(Moves(before, tree).empty());
    }
}

// Without an argument the cancel has no saved set to return to and drops the marks of the whole
// group, here the revision of 1 as well as the link marks made for 4.
TEST_F(AKTreeNotifierTest, CancelWithoutSavedMarksClearsEveryMark)
{
    AKTree& tree = NewFourLevelTree();
    AKTreeNotifier notifier(&tree);
    auto before = StampsOfTree(tree);
    Revise(notifier, AKTreeSelWithNode(&tree, N(tree, "1")), true);
    ASSERT_EQ(notifier.UpdateObjectsStampPrepare(AKTreeSelWithNode(&tree, N(tree, "4")), kAKTreeActionLinked, false),
              0);
    notifier.UpdateObjectsStampCancel();
    EXPECT_FALSE(notifier.HasPendingMarks());
    EXPECT_FALSE(AnyObjectMarked(tree));
    notifier.UpdateObjectsStamp(false);
    EXPECT_TRUE(Moves(before, tree).empty());
}

// A parent is listed before its child, and unmarked nodes such as B and D are left out. The first
// grab, with nothing pending, must give an empty list.
TEST_F(AKTreeNotifierTest, GrabbedMarksListTheMarkedNodesInTreeOrder)
{
    AKTree& tree = NewFourLevelTree();
    AKTreeNotifier notifier(&tree);
    AKTreeNotifierMarks marks;
    notifier.GrabPendingMarks(&marks);
    EXPECT_TRUE(marks.IsEmpty());

    Revise(notifier, AKTreeSelWithNode(&tree, N(tree, "3")), true);
    notifier.GrabPendingMarks(&marks);
    std::vector<std::pair<std::string, unsigned int>> listed;
    for (AKTreeNotifierMarks::Entry const& entry : marks.GetEntries())
        listed.emplace_back(NameOf(entry.fNodeID), entry.fMarks);
    EXPECT_EQ(listed, (std::vector<std::pair<std::string, unsigned int>>{
                          {"root", kAKObjectFlagMarkFarSubRevised},
                          {"A", kAKObjectFlagMarkFarSubRevised},
                          {"C", kAKObjectFlagMarkSubRevised | kAKObjectFlagMarkFarSubRevised},
                          {"3", kAKObjectFlagMarkRevised}}));
    notifier.UpdateObjectsStamp(false);
}

// --- Refusals and the coherency check ---

TEST_F(AKTreeNotifierTest, PrepareRefusesEmptyAndForeignSelectionsBeforeMarking)
{
    AKTree& tree = NewFourLevelTree();
    // A second tree of the same shape, so that a node can be sound in itself and still belong to a
    // tree this notifier does not serve.
    AKTree& other = NewFourLevelTree();
    AKTreeNotifier notifier(&tree);
    LogCapture log;

    EXPECT_EQ(notifier.UpdateObjectsStampPrepare(AKTreeSel(&tree), kAKTreeActionRevised, false),
              kAKErrorTreeHandlerEmptyTreeSel);
    EXPECT_EQ(notifier.UpdateObjectsStampPrepare(kAKNullTreeSel, kAKTreeActionRevised, false),
              kAKErrorTreeHandlerEmptyTreeSel);
    EXPECT_EQ(notifier.UpdateObjectsStampPrepare(AKTreeSelWithNode(&other, other.GetRootNode()->GetSub()),
                                                 kAKTreeActionRevised | kAKTreeActionLinked, false),
              kAKErrorTreeHandlerBadTreeOwner);
    // The owner has to be checked before the first mark is set, or a refused call would leave
    // flags behind with no update to clear them.
    EXPECT_FALSE(AnyObjectMarked(tree));
    EXPECT_FALSE(AnyObjectMarked(other));
    EXPECT_FALSE(notifier.HasPendingMarks());
    // One logged line for each of the three refusals.
    EXPECT_EQ(log.Lines().size(), 3u);
}

TEST_F(AKTreeNotifierTest, CheckObjectsFlagsReportsLeftoverMarks)
{
    AKTree& tree = NewFourLevelTree();
    AKTreeNotifier notifier(&tree);
    EXPECT_EQ(notifier.CheckObjectsFlags(), 0);

    ASSERT_EQ(notifier.UpdateObjectsStampPrepare(AKTreeSelWithNode(&tree, N(tree, "4")), kAKTreeActionRevised, false),
              0);
    {
        LogCapture log;
        EXPECT_EQ(notifier.CheckObjectsFlags(), kAKErrorTreeBadCoherency);
        // Node 4, D and the root all carry marks at this point, yet the check logs a single line.
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_NE(log.Lines()[0].find("Tree \"Test\" bad coherency (Still temporary flags in object)"),
                  std::string::npos)
            << log.Lines()[0];
    }
    notifier.UpdateObjectsStamp(false);
    EXPECT_EQ(notifier.CheckObjectsFlags(), 0);
}

TEST_F(AKTreeNotifierTest, TreesWithoutRootAndNotifiersWithoutTreeDoNothing)
{
    AKTree& empty = NewTree(kAKTreeOptionDeferredDelete, false);
    // Typed null pointer: SendMessageToObjectChildren takes a node or an object, and a bare
    // nullptr would fit both.
    AKNode* orphan = nullptr;
    // The loop body uses EXPECT alone, so a failed check still reaches the delete at its end.
    for (AKTreeNotifier* notifier : {new AKTreeNotifier(&empty), new AKTreeNotifier(nullptr)}) {
        notifier->UpdateObjectsStamp(false);
        notifier->UpdateObjectsStampCancel();
        notifier->UpdateObjectsStampCancel(AKTreeNotifierMarks());
        EXPECT_FALSE(notifier->HasPendingMarks());
        EXPECT_EQ(notifier->CheckObjectsFlags(), 0);
        notifier->SendMessageToAllObjects(AKMessage(1, 2));
        notifier->SendMessageToObjectChildren(orphan, AKMessage(1, 2));
        notifier->DoIdling();
        EXPECT_TRUE(notifier->GetIdlingList().IsEmpty());
        delete notifier;
    }
    EXPECT_TRUE(ProbeMessageLog().empty());
}

// --- Messages ---

TEST_F(AKTreeNotifierTest, MessagesWalkDepthFirstInSiblingOrder)
{
    AKTree& tree = NewFourLevelTree();
    AKTreeNotifier notifier(&tree);
    // Turns the logged node IDs into names and then empties the log, so each check sees just the
    // messages of the send before it.
    auto names = [&] {
        std::vector<std::string> heard;
        for (AKNodeID nodeID : ProbeMessageLog())
            heard.push_back(NameOf(nodeID));
        ProbeMessageLog().clear();
        return heard;
    };

    // The root's folder does not listen; every probe does.
    notifier.SendMessageToAllObjects(AKMessage(7, 0));
    EXPECT_EQ(names(), (std::vector<std::string>{"A", "B", "1", "2", "C", "3", "D", "4", "5"}));

    // The starting node hears the message too, ahead of its descendants: A comes before B.
    notifier.SendMessageToObjectChildren(N(tree, "A"), AKMessage(7, 0));
    EXPECT_EQ(names(), (std::vector<std::string>{"A", "B", "1", "2", "C", "3"}));
    notifier.SendMessageToObjectChildren(N(tree, "D")->GetObject(), AKMessage(7, 0));
    EXPECT_EQ(names(), (std::vector<std::string>{"D", "4"}));

    AKObject* nullObject = nullptr;
    AKNode* nullNode = nullptr;
    notifier.SendMessageToObjectChildren(nullObject, AKMessage(7, 0));
    notifier.SendMessageToObjectChildren(nullNode, AKMessage(7, 0));
    // This probe hangs in no tree, so the send finds no node to start from. The test owns the
    // object and has to free it itself.
    TestProbeItem* detached = AKNew<TestProbeItem>("%s", "");
    ASSERT_NE(detached, nullptr);
    notifier.SendMessageToObjectChildren(detached, AKMessage(7, 0));
    AKClass::DeleteObject(detached);
    EXPECT_TRUE(names().empty());
}

// --- Idling ---

int IdleCountOf(AKNode const* node)
{
    // Tries the two probe types in turn. The -1 at the end marks an object of another type, so it
    // cannot be confused with a probe that has had no idle time, which gives 0.
    if (auto const* nest = dynamic_cast<TestNest const*>(node->GetObject()))
        return nest->fIdleCount;
    if (auto const* item = dynamic_cast<TestProbeItem const*>(node->GetObject()))
        return item->fIdleCount;
    return -1;
}

// The notifier's list holds node IDs, not pointers, so an entry can outlive its node. A flag on
// the root asks for a rebuild; a pass that finds it set rebuilds the list first and serves it
// afterwards.
TEST_F(AKTreeNotifierTest, IdlePassesReachTheObjectsThatAskAndDropDeletedOnes)
{
    AKTree& tree = NewFourLevelTree();
    AKTreeNotifier notifier(&tree);
    AKObject* root = tree.GetRootNode()->GetObject();

    ASSERT_EQ(N(tree, "2")->GetObject()->akmSetIdling(true), 0);
    ASSERT_EQ(N(tree, "C")->GetObject()->akmSetIdling(true), 0);
    EXPECT_TRUE(root->HasFlags(kAKObjectFlagIdlingListChanged));

    notifier.DoIdling();
    EXPECT_FALSE(root->HasFlags(kAKObjectFlagIdlingListChanged));
    EXPECT_EQ(notifier.GetIdlingList().StdVector(),
              (std::vector<AKNodeID>{N(tree, "2")->GetID(), N(tree, "C")->GetID()}));
    // After this second pass the counts are 2, so the first pass both built the list and served
    // it. Item 1 did not ask and stays at 0.
    notifier.DoIdling();
    EXPECT_EQ(IdleCountOf(N(tree, "2")), 2);
    EXPECT_EQ(IdleCountOf(N(tree, "C")), 2);
    EXPECT_EQ(IdleCountOf(N(tree, "1")), 0);

    // Deleting C (with item 3) leaves its ID in the list: the next pass
    // skips it and asks for a rebuild, the one after drops it.
    AKNodeID const goneID = N(tree, "C")->GetID();
    ASSERT_EQ(tree.DoTreeSelDelete(AKTreeSelWithNode(&tree, N(tree, "C"))), 0);
    notifier.DoIdling();
    EXPECT_TRUE(root->HasFlags(kAKObjectFlagIdlingListChanged));
    EXPECT_EQ(IdleCountOf(N(tree, "2")), 3);
    notifier.DoIdling();
    EXPECT_EQ(notifier.GetIdlingList().StdVector(), (std::vector<AKNodeID>{N(tree, "2")->GetID()}));
    EXPECT_FALSE(root->HasFlags(kAKObjectFlagIdlingListChanged));
    EXPECT_EQ(IdleCountOf(N(tree, "2")), 4);
    EXPECT_EQ(tree.GetNode(goneID), nullptr);

    // Turning idling off rebuilds the list on the next pass.
    ASSERT_EQ(N(tree, "2")->GetObject()->akmSetIdling(false), 0);
    // The rebuild comes before the idle calls, so item 2 gets no last call and its count stays at
    // 4.
    notifier.DoIdling();
    EXPECT_TRUE(notifier.GetIdlingList().IsEmpty());
    EXPECT_EQ(IdleCountOf(N(tree, "2")), 4);
}

TEST_F(AKTreeNotifierTest, AnObjectOutsideATreeGetsNoIdleTime)
{
    AKTree& tree = NewFourLevelTree();
    AKTreeNotifier notifier(&tree);
    TestProbeItem* loose = AKNew<TestProbeItem>("%s", "");
    ASSERT_NE(loose, nullptr);
    // With no tree there is no root to flag, so the request fails with -1 and is not kept for
    // later.
    EXPECT_EQ(loose->akmSetIdling(true), -1);
    EXPECT_FALSE(loose->HasFlags(kAKObjectFlagIdling));
    notifier.DoIdling();
    EXPECT_TRUE(notifier.GetIdlingList().IsEmpty());
    EXPECT_EQ(loose->fIdleCount, 0);
    AKClass::DeleteObject(loose);
}

TEST_F(AKTreeNotifierTest, RegisteredNotifierIdlesWithTheCentreUntilDestroyed)
{
    AKTree& tree = NewFourLevelTree();
    // The request is made before the notifier below exists, yet that notifier serves it: the wish
    // is kept on the tree's side.
    ASSERT_EQ(N(tree, "4")->GetObject()->akmSetIdling(true), 0);
    {
        AKTreeNotifier notifier(&tree);
        EXPECT_FALSE(notifier.IsIdlingRegistered());
        AKIdlingCenter::sShared.DoGlobalIdling();
        EXPECT_EQ(IdleCountOf(N(tree, "4")), 0);
        // Construction alone does not register, hence the count of 0 after the first global pass.
        // From this call until the end of the block the centre drives the notifier.
        notifier.GiveMeIdling(true);
        AKIdlingCenter::sShared.DoGlobalIdling();
        EXPECT_EQ(IdleCountOf(N(tree, "4")), 1);
    }
    // The destroyed notifier left the centre.
    AKIdlingCenter::sShared.DoGlobalIdling();
    EXPECT_EQ(IdleCountOf(N(tree, "4")), 1);
}

}  // namespace
