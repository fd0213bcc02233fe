// The tree's coherency check: every reason, the order in which conditions
// are tested, and crafted links that would make a walk from the root cycle.

#include "foundation/system/AKStatus.h"
#include "tests/support/LogCapture.h"
#include "tests/tree/fixtures/TreeTestFixtures.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using AKTreeCoherency = TreeTest;

// Each reason is compared whole with the logged text, so its wording stays exactly as the tree
// logs it. The leading space matters: Expected() appends the reason straight after "bad
// coherency".
char const kNotSorted[] = " (Nodes are not sorted by ID or contains duplicates)";
char const kTopRoot[] = " (Top-root ID is not equal to 1)";
char const kLinks[] = " (Can't link correctly nodes)";
char const kCount[] = " (Bad nodes count)";
char const kOwner[] = " (Some objects don't have the well tree-owner)";
char const kNextID[] = " (Bad current nodeID)";
char const kDASynchro[] = " (Bad synchro with direct-access nodes)";
char const kDACount[] = " (Bad count of direct-access nodes)";
char const kAutho[] = " (Some objects are not authorized by their parent)";

// The message of the only kAKErrorTreeBadCoherency line logged (without the
// line's prefix and final period), "" when there is none or several.
std::string CoherencyLine(LogCapture const& log)
{
    std::string found;
    int count = 0;
    for (std::string const& line : log.Lines()) {
        // Other log lines are passed over, so a test may log anything else without disturbing the
        // count.
        if (line.find("Error -698") == std::string::npos)
            continue;
        ++count;
        // The message lies between the first "): " and the last ".\n", so a period inside it does
        // no harm. A line that ends in "): Tree "Test" bad coherency (Bad nodes count).\n" gives
        // everything from "Tree" to the closing parenthesis.
        size_t begin = line.find("): ");
        size_t end = line.rfind(".\n");
        if (begin != std::string::npos && end != std::string::npos && end > begin)
            found = line.substr(begin + 3, end - begin - 3);
    }
    // A check that logs its refusal twice fails the comparison just as a silent one does, since no
    // expected message is empty.
    return count == 1 ? found : std::string();
}

std::string Expected(char const* reason) { return std::string("Tree \"Test\" bad coherency") + reason; }

// Crafted node lists, loaded with their IDs kept.
struct FileCase {
    // Printed when an expectation fails, to tell which row of the table it was.
    char const* what;
    // Builds the list from the HandNodes of the loop's current turn, which stays in scope until
    // the load and its checks are over.
    std::function<AKNodeArray(HandNodes&)> make;
    char const* reason;
};

}  // namespace

TEST_F(AKTreeCoherency, EachLoadedFaultGivesItsReason)
{
    std::vector<FileCase> cases = {
        {"duplicate IDs",
         [](HandNodes& h) {
             return h.RootWithItems({5, 5});
         },
         kNotSorted},
        {"root not at 1",
         [](HandNodes& h) {
             AKNodeArray nodes = h.RootWithItems({5});
             // The child's parent ID follows the root's new ID, so the link still agrees on both
             // sides and the IDs 2, 5 stay sorted: only the root's ID is at fault.
             nodes[0]->SetID(2);
             nodes[1]->SetSupID(2);
             return nodes;
         },
         kTopRoot},
        {"link to a missing node",
         [](HandNodes& h) {
             AKNodeArray nodes = h.RootWithItems({2, 3});
             nodes[2]->SetNextID(7);
             return nodes;
         },
         kLinks},
        {"root with a parent",
         [](HandNodes& h) {
             AKNodeArray nodes = h.RootWithItems({});
             AKNode* item = h.Item(2, 2);
             nodes.Push(item);
             // Both ends name each other, root to parent 2 and item 2 to child 1, so the refusal
             // comes from the root having a parent at all, not from a one-sided link.
             nodes[0]->SetSupID(2);
             item->SetSubID(1);
             return nodes;
         },
         kLinks},
        {"orphan node",
         [](HandNodes& h) {
             AKNodeArray nodes = h.RootWithItems({2});
             // Node 3 is in the list but no other node names it: the list holds three nodes while
             // the root's links lead to two.
             nodes.Push(h.Item(3, 3));
             return nodes;
         },
         kCount},
    };
    for (FileCase const& c : cases) {
        HandNodes hand;
        AKTree& tree = NewTree(kAKTreeOptionKeepLoadedIDs);
        // A new capture for each case, as CoherencyLine() accepts one coherency line only.
        LogCapture log;
        EXPECT_EQ(LoadTree(tree, TreeChunkOf(c.make(hand))), kAKErrorTreeBadCoherency) << c.what;
        EXPECT_EQ(CoherencyLine(log), Expected(c.reason)) << c.what;
        // A refused load must leave no nodes behind, not even the ones that were sound.
        EXPECT_EQ(tree.CountNodes(), 0u) << c.what;
    }
}

TEST_F(AKTreeCoherency, RootWithBrothersClosingACycleIsRefused)
{
    // root { 2, 3 } with 3's next being the root again and the root's prev
    // being 3: every pointer agrees with its partner, yet a walk from the
    // root through its children would come back to it for ever.
    auto make = [](HandNodes& hand) {
        AKNodeArray nodes = hand.RootWithItems({2, 3});
        nodes[0]->SetPrevID(3);
        nodes[2]->SetNextID(1);
        return nodes;
    };
    // Run with and without the loaded IDs kept, as the cycle has to be refused either way.
    for (unsigned int options : {0u, kAKTreeOptionKeepLoadedIDs}) {
        HandNodes hand;
        AKTree& tree = NewTree(options);
        LogCapture log;
        EXPECT_EQ(LoadTree(tree, TreeChunkOf(make(hand))), kAKErrorTreeBadCoherency);
        EXPECT_EQ(CoherencyLine(log), Expected(kLinks));
        EXPECT_EQ(tree.CountNodes(), 0u);
    }
    // A root with a next brother only.
    HandNodes hand;
    AKNodeArray nodes = hand.RootWithItems({2});
    AKNode* brother = hand.Item(3, 3);
    // Linked on both sides and closing no cycle: a brother of the root is refused for itself.
    nodes[0]->SetNextID(3);
    brother->SetPrevID(1);
    nodes.Push(brother);
    AKTree& tree = NewTree(kAKTreeOptionKeepLoadedIDs);
    LogCapture log;
    EXPECT_EQ(LoadTree(tree, TreeChunkOf(nodes)), kAKErrorTreeBadCoherency);
    EXPECT_EQ(CoherencyLine(log), Expected(kLinks));
}

TEST_F(AKTreeCoherency, EarlierConditionsAreReportedFirst)
{
    // Each list carries two faults, and the expected reason is that of the condition tested first.
    // Together the rows fix the order: sorting, root ID, links, count, then the parent's
    // authorization.
    std::vector<FileCase> cases = {
        {"duplicates and root at 2",
         [](HandNodes& h) {
             AKNodeArray nodes = h.RootWithItems({5, 5});
             nodes[0]->SetID(2);
             return nodes;
         },
         kNotSorted},
        {"root at 2 and a bad link",
         [](HandNodes& h) {
             AKNodeArray nodes = h.RootWithItems({5});
             // Unlike the "root not at 1" case above, the child keeps 1 as its parent ID, which
             // leaves the second fault, a link to a node that no longer exists.
             nodes[0]->SetID(2);
             return nodes;
         },
         kTopRoot},
        {"bad link and an orphan",
         [](HandNodes& h) {
             AKNodeArray nodes = h.RootWithItems({2});
             nodes[1]->SetNextID(9);
             nodes.Push(h.Item(3, 3));
             return nodes;
         },
         kLinks},
        {"orphan and a child refused by its parent",
         [](HandNodes& h) {
             AKNodeArray nodes = h.RootWithItems({2});
             nodes[1]->Link(h.Item(3, 3), kAKLinkModeFirstChildren);
             // The nodes are pushed in the order of their IDs, 1, 2, 3, 4; otherwise the sorting
             // condition would answer before the count.
             nodes.Push(nodes[1]->GetSub());
             nodes.Push(h.Item(4, 4));
             return nodes;
         },
         kCount},
    };
    for (FileCase const& c : cases) {
        HandNodes hand;
        AKTree& tree = NewTree(kAKTreeOptionKeepLoadedIDs);
        LogCapture log;
        EXPECT_EQ(LoadTree(tree, TreeChunkOf(c.make(hand))), kAKErrorTreeBadCoherency) << c.what;
        EXPECT_EQ(CoherencyLine(log), Expected(c.reason)) << c.what;
    }
}

TEST_F(AKTreeCoherency, ObjectOfAnotherContext)
{
    AKTree& tree = NewTreeFromDico(DicoTree({DicoItem(1), DicoItem(2)}));
    // The root has ID 1 and the items 2 and 3, so this is the second item's object.
    AKObject* object = tree.GetNode(3)->GetObject();
    AKContextObject other(nullptr);
    object->_SetContext(&other);
    LogCapture log;
    EXPECT_EQ(tree.CheckTreeCoherency(), kAKErrorTreeBadCoherency);
    EXPECT_EQ(CoherencyLine(log), Expected(kOwner));
    // Put back while `other` still exists, so that the object is not left with the context of a
    // destroyed local.
    object->_SetContext(tree.GetContextObject());
}

TEST_F(AKTreeCoherency, NodeIDNotBelowTheNextID)
{
    AKTree& tree = NewTreeFromDico(DicoTree({DicoItem(1)}));
    AKNode* item = tree.GetNode(2);
    // Renamed consistently on both sides of its link: only the next ID is wrong.
    item->SetID(7);
    tree.GetRootNode()->SetSubID(7);
    LogCapture log;
    EXPECT_EQ(tree.CheckTreeCoherency(), kAKErrorTreeBadCoherency);
    EXPECT_EQ(CoherencyLine(log), Expected(kNextID));
    // Both sides of the link get their old ID back, so the tree is coherent again when the test
    // ends.
    item->SetID(2);
    tree.GetRootNode()->SetSubID(2);
}

TEST_F(AKTreeCoherency, DirectAccessTableOutOfStep)
{
    AKTree& tree = NewTreeFromDico(DicoTree({DicoItem(1), DicoItem(2)}));
    AKNode* item = tree.GetNode(2);
    {
        // Only the table forgets the item; the node stays linked in the tree, so a node has no
        // entry.
        tree.UpdateDANodesWithRemovedNodes(AKNodeArray{item});
        LogCapture log;
        EXPECT_EQ(tree.CheckTreeCoherency(), kAKErrorTreeBadCoherency);
        EXPECT_EQ(CoherencyLine(log), Expected(kDASynchro));
        // Called once the logged line has been read: a second coherency line in the same capture
        // would make CoherencyLine() return an empty string.
        EXPECT_EQ(tree.CheckDANodesCoherency(), kAKErrorTreeBadCoherency);
        // The table is made whole again so that the next block starts with no fault but its own.
        tree.UpdateDANodesWithAddedNodes(AKNodeArray{item});
    }
    {
        // An entry for a node the tree does not hold, at a free ID.
        AKTree& other = NewTreeFromDico(DicoTree({DicoItem(1), DicoItem(2), DicoItem(3)}));
        // The tree holds IDs 1 to 3 and the stranger has ID 4. With the next ID raised to 5, that
        // entry lies below it, and each of the tree's own nodes still has its entry: what remains
        // wrong is the count, four entries for three nodes.
        ASSERT_EQ(tree.SetupPreferedNextNodeID(5), 0);
        AKNode* stranger = other.GetNode(4);
        tree.UpdateDANodesWithAddedNodes(AKNodeArray{stranger});
        LogCapture log;
        EXPECT_EQ(tree.CheckTreeCoherency(), kAKErrorTreeBadCoherency);
        EXPECT_EQ(CoherencyLine(log), Expected(kDACount));
        // The stranger belongs to `other`, so its entry is taken out before the table is checked
        // for the last time.
        tree.UpdateDANodesWithRemovedNodes(AKNodeArray{stranger});
    }
    EXPECT_EQ(tree.CheckDANodesCoherencyDebug(), 0);
}

TEST_F(AKTreeCoherency, ChildRefusedByItsParent)
{
    // Folders take items, items take nothing.
    AKTree& good = NewTreeFromDico(DicoTree({DicoFolder(0, {DicoItem(1)})}));
    EXPECT_EQ(good.CheckAuthoChildClasses(), 0);
    // Two refusals: an item inside an item, and a folder inside a folder. The links of both forms
    // are built from the dictionary, so the parent's refusal is the one fault.
    for (AKDictionary const& form :
         {DicoTree({DicoItem(1, 0, {DicoItem(2)})}), DicoTree({DicoFolder(0, {DicoFolder(0, {})})})}) {
        AKTree& tree = NewTree();
        LogCapture log;
        EXPECT_EQ(tree.InitFromDictionary(form, TreeTestDocumentType(), nullptr), kAKErrorTreeBadCoherency);
        EXPECT_EQ(CoherencyLine(log), Expected(kAutho));
    }
    // The accepted tree is checked again after the refusals, this time through the Debug forms,
    // which also return 0 for a coherent tree.
    EXPECT_EQ(good.CheckAuthoChildClassesDebug(), 0);
    EXPECT_EQ(good.CheckTreeCoherencyDebug(), 0);
}
