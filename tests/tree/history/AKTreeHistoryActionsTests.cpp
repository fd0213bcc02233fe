// The four action kinds: each is done, undone and redone back to exactly the
// same tree, in both cache kinds of the history's files; and a replay whose
// places are gone is refused before anything changes.

#include "tree/history/AKTreeHistoryActionOnCreate.h"
#include "tree/history/AKTreeHistoryActionOnLink.h"
#include "tree/history/AKTreeHistoryActionOnRevise.h"

#include "foundation/values/AKValueTyped.h"
#include "tests/tree/fixtures/HistoryTestFixtures.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Records edits in a history, replays them and compares the tree's written bytes, so that a wrong
// ID or link shows up as well as a wrong shape. The parametrised tests take the edits through Undo
// and Redo, or switch recording off, change the tree behind the history and expect the replay to
// be refused with tree and position unchanged. A second fixture then runs a table of edits and
// checks parents and last children after the edit, its undo, its redo and a reload. Undo and Redo
// work from the history's current position, so the order of the calls decides which step is
// replayed.
class AKTreeHistoryActionsTest : public HistoryCacheTest
{
protected:
    // Undoes and redoes the last step twice, checking the tree against the
    // states before and after it, byte for byte.
    void ExpectRoundTrips(Bytes const& before, Bytes const& after, unsigned int undone, unsigned int redone)
    {
        // The second pass matters because a replay may read from another place than the first: a
        // deletion is first undone from its own payload and later from the second file.
        for (int pass = 0; pass < 2; ++pass) {
            SCOPED_TRACE(pass == 0 ? "first undo and redo" : "second undo and redo");
            Step const u = Undo();
            // A failed ASSERT leaves only this helper; the calling test goes on.
            ASSERT_EQ(u.status, 0);
            EXPECT_EQ(u.result, undone);
            EXPECT_EQ(TreeBytes(Tree()), before);
            Step const r = Redo();
            ASSERT_EQ(r.status, 0);
            EXPECT_EQ(r.result, redone);
            EXPECT_EQ(TreeBytes(Tree()), after);
        }
    }
};

// --- Round trips ---

TEST_P(AKTreeHistoryActionsTest, ACreationRoundTrips)
{
    AKTree& tree = OpenDocument(GetParam());
    Bytes const before = TreeBytes(tree);
    AKTreeSel const added = AddItems(FolderNode(tree, "F"), kAKLinkModeAfter, {20, 21});
    Bytes const after = TreeBytes(tree);
    // A creation reports 0x202 when undone and 0x104 when redone. A deletion is the mirror image,
    // with 0x102 and 0x204.
    ExpectRoundTrips(before, after, 0x202, 0x104);

    // Redone from the second file: the payload in the history file is no
    // longer read.
    ASSERT_EQ(Undo().status, 0);
    // The undone step is still in the list at index 0, waiting to be redone.
    AKTreeHistoryAction const& action = *History().GetAction(0);
    AKHistoryFile& file = WritableHistoryFile();
    ASSERT_EQ(file.SetPos(action.GetChunkPosition() + 28), 0);  // its ARND header
    // Spoils the payload, so that a redo which still read it could not bring back the same tree.
    ASSERT_EQ(AKFileWriteZeros(file, 16), 0);
    Step const redone = Redo();
    ASSERT_EQ(redone.status, 0);
    // The nodes come back with the IDs they had at first, so steps that name them by ID would
    // still find them.
    EXPECT_EQ(IDsOf(redone.selection), IDsOf(added));
    EXPECT_EQ(TreeBytes(tree), after);
}

TEST_P(AKTreeHistoryActionsTest, ADeletionRoundTripsFromItsPayloadThenFromTheSecondFile)
{
    AKTree& tree = OpenDocument(GetParam());
    Bytes const before = TreeBytes(tree);
    AKNodeID const two = ItemNode(tree, 2)->GetID();
    AKNodeID const g = FolderNode(tree, "G")->GetID();
    ASSERT_EQ(DeleteNodes({ItemNode(tree, 2), FolderNode(tree, "G")}), 0);
    Bytes const after = TreeBytes(tree);
    // The reference stays good through the replays below, because Undo and Redo move the position
    // and leave the step in the list.
    auto const& deletion = static_cast<AKTreeHistoryActionOnDelete const&>(*History().GetAction(0));

    Step const first = Undo();
    ASSERT_EQ(first.status, 0);
    EXPECT_EQ(first.result, 0x102u);
    EXPECT_EQ(deletion.GetSecondFilePos(), kAKTreeHistoryNoSecondFilePos) << "re-created from its own payload";
    // Only the two deleted nodes are selected. Item 5 came back inside G and is not listed.
    EXPECT_EQ(IDsOf(first.selection), (std::vector<AKNodeID>{two, g}));
    EXPECT_EQ(TreeBytes(tree), before);

    Step const again = Redo();
    ASSERT_EQ(again.status, 0);
    EXPECT_EQ(again.result, 0x204u);
    // Position 0, because this is the first thing put into the second file.
    EXPECT_EQ(deletion.GetSecondFilePos(), 0u) << "removed into the second file";
    EXPECT_EQ(TreeBytes(tree), after);
    // From here the undos take the nodes from the second file, the path that the first undo did
    // not use.
    ExpectRoundTrips(before, after, 0x102, 0x204);
}

TEST_P(AKTreeHistoryActionsTest, AMoveRoundTripsBetweenTheOldAndTheNewPlaces)
{
    AKTree& tree = OpenDocument(GetParam());
    Bytes const before = TreeBytes(tree);
    std::vector<AKNodeID> const ids = {ItemNode(tree, 1)->GetID(), ItemNode(tree, 3)->GetID(),
                                       ItemNode(tree, 4)->GetID()};
    // Items 1 and 3 are not neighbours and 4 has another parent, yet they arrive behind 5 as one
    // chain in tree order.
    AKTreeSel const moved = MoveNodes({ItemNode(tree, 1), ItemNode(tree, 3), ItemNode(tree, 4)}, FolderNode(tree, "G"),
                                      kAKLinkModeLastChildren);
    EXPECT_EQ(Shape(tree), "F[2],G[5,1,3,4],6");
    Bytes const after = TreeBytes(tree);

    // Three IDs, then nine old and nine new links.
    Bytes const bytes = FileBytes(History().GetHistoryFile());
    size_t const payload = History().GetAction(0)->GetChunkPosition() + 12;
    EXPECT_EQ(SignatureAt(bytes, payload), "HLIK");
    // The offsets follow from the counts at four bytes an entry. Three IDs fill bytes 8 to 19,
    // which puts the count of old links at 20; nine links fill 24 to 59, which puts the count of
    // new links at 60. That makes three links a node on each side.
    EXPECT_EQ(GetU32(bytes, payload + 4), 3u);
    EXPECT_EQ(GetU32(bytes, payload + 20), 9u);
    EXPECT_EQ(GetU32(bytes, payload + 60), 9u);

    Step const undone = Undo();
    ASSERT_EQ(undone.status, 0);
    EXPECT_EQ(undone.result, 0x402u);
    EXPECT_EQ(Shape(tree), "F[1,2,3],4,G[5],6");
    EXPECT_EQ(IDsOf(undone.selection), ids);
    EXPECT_NE(undone.selection.GetTreeSelID(), moved.GetTreeSelID()) << "a new selection ID";
    EXPECT_EQ(TreeBytes(tree), before);
    ASSERT_EQ(Redo().status, 0);
    EXPECT_EQ(TreeBytes(tree), after);
    ExpectRoundTrips(before, after, 0x402, 0x404);
}

TEST_P(AKTreeHistoryActionsTest, ARevisionRoundTripsThroughTheSnapshots)
{
    AKTree& tree = OpenDocument(GetParam());
    Bytes const opened = TreeBytes(tree);
    AKNode* two = ItemNode(tree, 2);
    // Set before the revisions so that it is recorded with them; the undo below has to hand it
    // back.
    fMoreInfo.SetValue("Key", AKValueSetasSInt(12));
    ASSERT_EQ(ReviseItem(two, 200), 0);
    Bytes const first = TreeBytes(tree);
    ASSERT_EQ(ReviseItem(two, 300), 0);
    Bytes const second = TreeBytes(tree);
    // Covers only the step between the two revised states. The way back to the opened state is
    // checked separately below.
    ExpectRoundTrips(first, second, 0x802, 0x804);

    Step const undone = Undo();
    ASSERT_EQ(undone.status, 0);
    EXPECT_EQ(IDsOf(undone.selection), (std::vector<AKNodeID>{two->GetID()}));
    EXPECT_EQ(undone.moreInfo, fMoreInfo);
    // Never revised before: back to the state written when the history opened.
    ASSERT_EQ(Undo().status, 0);
    EXPECT_EQ(TreeBytes(tree), opened);
    ASSERT_EQ(Redo().status, 0);
    EXPECT_EQ(TreeBytes(tree), first);
    ASSERT_EQ(Redo().status, 0);
    EXPECT_EQ(TreeBytes(tree), second);
}

TEST_P(AKTreeHistoryActionsTest, ARevisionWithChildrenCoversTheWholeSubtree)
{
    AKTree& tree = OpenDocument(GetParam());
    Bytes const before = TreeBytes(tree);
    AKNode* f = FolderNode(tree, "F");
    // The children get their values first and the folder alone is selected, so their new state is
    // recorded only if the step covers the subtree.
    for (AKNode* child = f->GetSub(); child != nullptr; child = child->GetNext())
        static_cast<TestItem*>(child->GetObject())->SetValue(ValueOf(child) + 100);
    ASSERT_EQ(ReviseItems(AKTreeSelWithNode(&tree, f), 0, false, true), 0);
    EXPECT_EQ(Shape(tree), "F[101,102,103],4,G[5],6");
    Bytes const after = TreeBytes(tree);
    ExpectRoundTrips(before, after, 0x802, 0x804);

    // Redone onto a subtree that no longer has the recorded number of nodes.
    ASSERT_EQ(Undo().status, 0);
    // Recorded, this addition would take the place of the undone step and leave nothing to redo.
    History().SetTemporarilyDisabled();
    AddItems(f, kAKLinkModeLastChildren, {9});
    History().SetTemporarilyDisabledOff();
    Bytes const grown = TreeBytes(tree);
    // The step holds four nodes, F and its three children, but F now has a fourth child, which
    // makes five.
    EXPECT_EQ(Redo().status, kAKErrorChunkBadItemCount);
    EXPECT_EQ(TreeBytes(tree), grown);
    // The refused redo leaves the step undone, so the position stays in front of it.
    EXPECT_EQ(History().GetCurrentPosition(), 0u);
}

// --- Writing ---

TEST_P(AKTreeHistoryActionsTest, AnEmptySelectionOrOneOfAnotherTreeIsNotRecorded)
{
    AKTree& tree = OpenDocument(GetParam());
    AKTree& other = NewDocument();
    AKTreeSel const foreign = AKTreeSelWithNode(&other, ItemNode(other, 1));
    // Paired below with an empty array, so that the link action has links on one side only.
    AKNodeIDArray links;
    links.Push(0);
    struct Case {
        char const* what;
        AKTreeHistoryAction* action;
        int status;
    } const cases[] = {
        {"empty creation", new AKTreeHistoryActionOnCreate(1, AKString("A"), AKTreeSel(&tree)),
         kAKErrorTreeHandlerEmptyTreeSel},
        {"foreign revision", new AKTreeHistoryActionOnRevise(1, AKString("A"), foreign, kAKNullDictionary, false),
         kAKErrorTreeHandlerBadTreeOwner},
        {"link without links",
         new AKTreeHistoryActionOnLink(1, AKString("A"), AKTreeSelWithNode(&tree, ItemNode(tree, 1)), links,
                                       AKNodeIDArray()),
         kAKErrorTreeHandlerEmptyTreeSel},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared for each case, so that the flag found set below comes from this refusal.
        History().ResetHistoryModifiedFlag();
        unsigned long long const end = History().GetEndPosition();
        EXPECT_EQ(History().RegisterAction(c.action, false), c.status);
        EXPECT_EQ(History().CountActions(), 0u);
        // The refused action leaves no bytes behind in the history's file.
        EXPECT_EQ(History().GetEndPosition(), end);
        EXPECT_TRUE(History().IsHistoryModified()) << "the tree may hold an unrecorded change";
    }
}

TEST_P(AKTreeHistoryActionsTest, AWrittenActionKeepsNoNodePointer)
{
    AKTree& tree = OpenDocument(GetParam());
    AKTreeSel const added = AddItems(tree.GetRootNode(), kAKLinkModeLastChildren, {20});
    AKTreeHistoryAction const& action = *History().GetAction(0);
    // Nodes can be deleted while their step stays in the history, so a written step drops its
    // pointers and a replay finds its places by ID.
    EXPECT_TRUE(action.GetTreeSel().IsEmpty());
    EXPECT_EQ(action.GetTreeSel().GetTree(), nullptr);
    EXPECT_EQ(action.GetTreeSelID(), static_cast<unsigned int>(added.GetTreeSelID())) << "the ID is kept";
    EXPECT_EQ(action.GetSignature(), kAKTreeHistoryActionCreate);
}

// --- Replays whose places are gone ---

TEST_P(AKTreeHistoryActionsTest, ReCreatingUnderAMissingParentOrBesideAMissingBrotherIsRefused)
{
    struct Case {
        char const* what;
        unsigned int deleted;   // the item whose deletion is undone
        unsigned int vanished;  // then removed behind the history's back: an item, or 0 for folder G
    } const cases[] = {{"parent", 5, 0}, {"next brother", 2, 3}, {"previous brother", 2, 1}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        AKTree& tree = OpenDocument(GetParam());
        // In the first case 5 leaves G and then G goes too. In the others 2 leaves F, which stays,
        // and then 3 or 1 goes: one missing brother is enough for a refusal, even with the parent
        // in place.
        ASSERT_EQ(DeleteNodes({ItemNode(tree, c.deleted)}), 0);
        // Keeps the second deletion out of the history, so that Undo meets the first one.
        History().SetTemporarilyDisabled();
        ASSERT_EQ(DeleteNodes({c.vanished == 0 ? FolderNode(tree, "G") : ItemNode(tree, c.vanished)}), 0);
        History().SetTemporarilyDisabledOff();
        Bytes const before = TreeBytes(tree);
        unsigned int const nodes = tree.CountNodes();

        EXPECT_EQ(Undo().status, kAKErrorTreeNodeBadID);
        EXPECT_EQ(TreeBytes(tree), before);
        EXPECT_EQ(tree.CountNodes(), nodes);
        // The step still counts as done, as the position after it shows.
        EXPECT_EQ(History().GetCurrentPosition(), 1u);
        EXPECT_EQ(tree.CheckTreeCoherency(), 0);
    }
}

TEST_P(AKTreeHistoryActionsTest, MovingBackOrAgainToAPlaceThatIsGoneIsRefused)
{
    // Undo: item 5 back into folder G, which is gone.
    AKTree& tree = OpenDocument(GetParam());
    // Item 5 leaves G first, so deleting G does not take it along and only its old place is lost.
    MoveNodes({ItemNode(tree, 5)}, ItemNode(tree, 6), kAKLinkModeAfter);
    History().SetTemporarilyDisabled();
    ASSERT_EQ(DeleteNodes({FolderNode(tree, "G")}), 0);
    History().SetTemporarilyDisabledOff();
    Bytes before = TreeBytes(tree);
    EXPECT_EQ(Undo().status, kAKErrorTreeNodeBadID);
    EXPECT_EQ(TreeBytes(tree), before);
    EXPECT_EQ(tree.CheckTreeCoherency(), 0);

    // Redo: item 1 again after item 6, which is gone.
    AKTree& again = OpenDocument(GetParam());
    MoveNodes({ItemNode(again, 1)}, ItemNode(again, 6), kAKLinkModeAfter);
    // Puts 1 back into F before 6 is deleted, so that only the redo needs the missing item.
    ASSERT_EQ(Undo().status, 0);
    History().SetTemporarilyDisabled();
    ASSERT_EQ(DeleteNodes({ItemNode(again, 6)}), 0);
    History().SetTemporarilyDisabledOff();
    before = TreeBytes(again);
    EXPECT_EQ(Redo().status, kAKErrorTreeNodeBadID);
    EXPECT_EQ(TreeBytes(again), before);
    EXPECT_EQ(History().GetCurrentPosition(), 0u);
    EXPECT_EQ(again.CheckTreeCoherency(), 0);
}

// --- Parents ---

class AKTreeHistoryParentsTest : public HistoryTest
{
public:
    // For the table's edits.
    using HistoryTest::AddItems;
    using HistoryTest::DeleteNodes;
    using HistoryTest::MoveNodes;

protected:
    // Every node's parent and last child are the ones its links name, and
    // the tree holds.
    void ExpectParentsHold(AKTree const& tree)
    {
        // Compares lists of IDs and not counts, so that a failure prints which nodes are wrong.
        EXPECT_EQ(IDsWithWrongParent(tree.GetNodes()), std::vector<AKNodeID>{});
        EXPECT_EQ(IDsWithWrongLastChild(tree.GetNodes()), std::vector<AKNodeID>{});
        EXPECT_EQ(tree.CheckTreeCoherency(), 0);
    }
};

TEST_F(AKTreeHistoryParentsTest, EveryNodeKeepsItsParentAndLastChildThroughEditsUndoRedoAndARead)
{
    // The usual document: F[1,2,3],4,G[5],6.
    struct Case {
        char const* edit;
        // Takes the fixture as an argument because the lambdas capture nothing and call its
        // helpers.
        std::function<void(AKTreeHistoryParentsTest&, AKTree&)> run;
        // Expected after the edit, after its redo and in the reloaded tree.
        char const* shape;
    };
    using T = AKTreeHistoryParentsTest;
    Case const cases[] = {
        {"create first",
         [](T& t, AKTree& tree) {
             // F's first child becomes 20 while its last child stays 3.
             t.AddItems(FolderNode(tree, "F"), kAKLinkModeFirstChildren, {20, 21});
         },
         "F[20,21,1,2,3],4,G[5],6"},
        {"create last",
         [](T& t, AKTree& tree) {
             // The last child of F changes from 3 to 21, the second of the two added.
             t.AddItems(FolderNode(tree, "F"), kAKLinkModeLastChildren, {20, 21});
         },
         "F[1,2,3,20,21],4,G[5],6"},
        {"create in the middle",
         [](T& t, AKTree& tree) {
             // Both go behind 1 in the order given, so neither the first nor the last child of F
             // changes.
             t.AddItems(ItemNode(tree, 1), kAKLinkModeAfter, {20, 21});
         },
         "F[1,20,21,2,3],4,G[5],6"},
        {"delete the first", [](T& t, AKTree& tree) { EXPECT_EQ(t.DeleteNodes({ItemNode(tree, 1)}), 0); },
         "F[2,3],4,G[5],6"},
        {"delete a middle", [](T& t, AKTree& tree) { EXPECT_EQ(t.DeleteNodes({ItemNode(tree, 2)}), 0); },
         "F[1,3],4,G[5],6"},
        {"delete the last", [](T& t, AKTree& tree) { EXPECT_EQ(t.DeleteNodes({ItemNode(tree, 3)}), 0); },
         "F[1,2],4,G[5],6"},
        {"delete an only child", [](T& t, AKTree& tree) { EXPECT_EQ(t.DeleteNodes({ItemNode(tree, 5)}), 0); },
         "F[1,2,3],4,G,6"},
        {"delete the first and the last",
         [](T& t, AKTree& tree) {
             // Both ends go in one step, which leaves 2 as first and last child at once.
             EXPECT_EQ(t.DeleteNodes({ItemNode(tree, 1), ItemNode(tree, 3)}), 0);
         },
         "F[2],4,G[5],6"},
        {"delete a folder", [](T& t, AKTree& tree) { EXPECT_EQ(t.DeleteNodes({FolderNode(tree, "F")}), 0); },
         "4,G[5],6"},
        {"move a chain between folders",
         [](T& t, AKTree& tree) {
             // Item 2 stays behind as F's only child, while G's last child changes from 5 to 3.
             t.MoveNodes({ItemNode(tree, 1), ItemNode(tree, 3)}, FolderNode(tree, "G"), kAKLinkModeLastChildren);
         },
         "F[2],4,G[5,1,3],6"},
        {"move the last before the first",
         [](T& t, AKTree& tree) { t.MoveNodes({ItemNode(tree, 3)}, ItemNode(tree, 1), kAKLinkModeBefore); },
         "F[3,1,2],4,G[5],6"},
        {"move a subtree",
         [](T& t, AKTree& tree) { t.MoveNodes({FolderNode(tree, "F")}, ItemNode(tree, 6), kAKLinkModeAfter); },
         "4,G[5],6,F[1,2,3]"},
    };
    for (Case const& test : cases) {
        SCOPED_TRACE(test.edit);
        AKTree& tree = OpenDocument();
        std::string const before = Shape(tree);
        test.run(*this, tree);
        EXPECT_EQ(Shape(tree), test.shape);
        ExpectParentsHold(tree);
        // Each edit in the table is recorded as one step, so a single undo has to give the
        // starting shape.
        ASSERT_EQ(Undo().status, 0);
        EXPECT_EQ(Shape(tree), before);
        ExpectParentsHold(tree);
        ASSERT_EQ(Redo().status, 0);
        EXPECT_EQ(Shape(tree), test.shape);
        ExpectParentsHold(tree);

        AKTree& read = NewTree();
        // The new tree shares no nodes with the edited one, so its parents and last children have
        // to come from reading the bytes.
        ASSERT_EQ(LoadTree(read, TreeBytes(tree)), 0);
        EXPECT_EQ(Shape(read), test.shape);
        ExpectParentsHold(read);
    }
}

// Only the first fixture is parametrised. The parents test runs once, with the cache kind
// OpenDocument takes by default.
INSTANTIATE_TEST_SUITE_P(CacheModes, AKTreeHistoryActionsTest,
                         ::testing::Values(kAKFileModeMemoryStream, kAKFileModeTemporary), CacheModeName);

}  // namespace
