// The tree handler's actions: what each reports, records and stamps, the
// order of recording against changing (a cut writes its store first), the
// post-treatment client, moves that change nothing, undo and redo.

#include "tests/tree/fixtures/TreeTestClasses.h"

#include "foundation/system/AKStatus.h"
#include "tree/handler/AKTreeHandler.h"
#include "tree/history/AKTreeHistoryActionOnCreate.h"
#include "tree/history/AKHistoryFile.h"
#include "tree/selection/AKTreePasteboard.h"
#include "foundation/values/AKValueTyped.h"
#include "tests/tree/fixtures/HandlerTestFixtures.h"
#include "tests/tree/fixtures/NotifierTestFixtures.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

// An item that, while the switch is on, cannot be written into a store (a
// dictionary or a plain file) but still into the history file: the store
// fails where the step to record would succeed.
class TestUnwritableItem : public TestItem
{
public:
    // The ID "tstUnwr" is what a dictionary form names to get this class, as the failed-cut test
    // does with DicoNode("tstUnwr", 9, 0, {}). The environment below has to register the class
    // before such a form can be loaded.
    AKCLASS_DECLARE_CONCRETE_HOOKS(TestUnwritableItem, "tstUnwr")

    TestUnwritableItem() : TestItem(0) {}

    // One switch shared by the objects of this class, off at the start. It outlives a test, so the
    // fixture's TearDown puts it back to false even when an ASSERT leaves a test early.
    static bool& FailWrites()
    {
        static bool sFail = false;
        return sFail;
    }
    int akmWriteToFile(AKFile& file) const override
    {
        // The file's marker tells the two destinations apart: a file with the history marker takes
        // the normal path through TestItem, and one with another marker counts as a store. The
        // refusal comes before a byte of the item is written.
        bool const store = file.GetMarker() != kAKHistoryFileMarker;
        return FailWrites() && store ? -1 : TestItem::akmWriteToFile(file);
    }
    // A dictionary has no marker to test, so the switch alone decides here.
    int akmWriteToDictionary(AKDictionary& dictionary) const override
    {
        return FailWrites() ? -1 : TestItem::akmWriteToDictionary(dictionary);
    }
};

namespace {

// The classes of the notifier tests and the unwritable item, in one pass.
class HandlerActionsEnvironment : public ::testing::Environment
{
public:
    // TreeTestEnvironment, declared earlier through the header, has already registered its own
    // classes and the document type. This set-up closes that registry and builds a larger one,
    // leaving the document type in place. It needs no TearDown of its own, because the other
    // environment terminates the registry.
    void SetUp() override
    {
        AKClassMgr& registry = AKClassMgr::sShared;
        registry.Terminate();
        int status = registry.RegisterBegin();
        // A base stands before the classes derived from it: TestItem comes before TestSubItem,
        // TestProbeItem and TestUnwritableItem, and TestFolder before TestNest. Keep that order
        // when adding a class.
        AKClassInfo const classes[] = {
            AKClassInfoOfAbstract<AKObject>(AKObject::_ClassID(), "AKObject"),
            AKClassInfoOfConcrete<AKObjectFolderRoot>(AKObject::_ClassID(), "AKObjectFolderRoot"),
            AKClassInfoOfAbstract<TestBaseObject>(AKObject::_ClassID(), "TestBaseObject"),
            AKClassInfoOfConcrete<TestItem>(TestBaseObject::_ClassID(), "TestItem"),
            AKClassInfoOfConcrete<TestSubItem>(TestItem::_ClassID(), "TestSubItem"),
            AKClassInfoOfConcrete<TestFolder>(TestBaseObject::_ClassID(), "TestFolder"),
            AKClassInfoOfConcrete<TestNest>(TestFolder::_ClassID(), "TestNest"),
            AKClassInfoOfConcrete<TestProbeItem>(TestItem::_ClassID(), "TestProbeItem"),
            AKClassInfoOfConcrete<TestUnwritableItem>(TestItem::_ClassID(), "TestUnwritableItem"),
        };
        // The first failure stops further registrations and its status is kept, so the assertion
        // after the loop shows the original error. A fatal failure in a global set-up makes
        // GoogleTest skip the tests.
        for (AKClassInfo const& info : classes) {
            if (status == 0)
                status = registry.RegisterClass(info, false, nullptr);
        }
        if (status == 0)
            status = registry.RegisterComplete(nullptr);
        ASSERT_EQ(status, 0);
    }
};

::testing::Environment* const kHandlerActionsEnvironment =
    ::testing::AddGlobalTestEnvironment(new HandlerActionsEnvironment());

class AKTreeHandlerActionsTest : public HandlerTreeTest
{
protected:
    // Both failure switches are global state, so they are cleared before the base class runs its
    // own end-of-test work, and a test that stopped halfway cannot make the next one fail.
    void TearDown() override
    {
        TestUnwritableItem::FailWrites() = false;
        AKTreeHistory::SetNextWriteFailureForTesting(0);
        HandlerTreeTest::TearDown();
    }

    // With no target given, the record gets a null target and kAKLinkModeNone, and the action has
    // to work out the destination from the selected nodes, as the paste and duplicate rows do.
    // Moves and copies in these tests name a target and a mode.
    static AKTreeActionParam P(AKTreeHandler& h, std::initializer_list<AKNode*> nodes, AKNode* target = nullptr,
                               AKLinkMode mode = kAKLinkModeNone)
    {
        AKTreeActionParam param = ParamOf(h, nodes);
        param.WithTargetNode(target, mode);
        return param;
    }
    // This member hides the free function of the same name inside the fixture, hence the `::` here
    // and in the last test, which draws a bare tree.
    static std::string Shape(AKTreeHandler const& h) { return ::Shape(*h.GetTree()); }
    // The signatures of the recorded steps, as text ("HDEL HCRE").
    static std::string Steps(AKTreeHandler const& h)
    {
        std::string text;
        for (unsigned int i = 0; i < h.GetHistory().CountActions(); ++i) {
            unsigned int const s = h.GetHistory().GetAction(i)->GetSignature();
            if (!text.empty())
                text += " ";
            // The signature is four characters packed in one integer, highest byte first:
            // 0x4844454C gives 0x48, 0x44, 0x45, 0x4C, which reads "HDEL". Steps come out in index
            // order, oldest first.
            for (int shift = 24; shift >= 0; shift -= 8)
                text += static_cast<char>((s >> shift) & 0xFF);
        }
        return text;
    }
    // No stamp of the tree moved since the table was taken.
    static bool NoStampMoved(std::map<AKNodeID, StampRow> const& before, AKTree const& tree)
    {
        // StampMoves gives a string of five digits for a node, where "00000" means that none of
        // its stamps moved. One node with another string is enough to answer false.
        for (auto const& [nodeID, digits] : StampMoves(before, tree)) {
            if (digits != "00000")
                return false;
        }
        return true;
    }
    // The item numbers and folder names of a selection, in order.
    static std::string Names(AKTreeSel const& selection)
    {
        std::string text;
        for (AKNode const* node : selection.GetNodes()) {
            if (!text.empty())
                text += ",";
            // The cast also accepts subclasses of TestItem, so an unwritable item is shown by its
            // number too. Neither the node nor its object is tested for null: the selection must
            // hold live nodes that carry objects.
            TestItem const* item = dynamic_cast<TestItem const*>(node->GetObject());
            text += item ? std::to_string(item->GetValue()) : node->GetObject()->akmGetName().c_str();
        }
        return text;
    }
};

// --- Results ---

TEST_F(AKTreeHandlerActionsTest, EachActionReportsItsFlagsSelectionAndStep)
{
    AKDictionary info;
    // The interval under this key is the one a revision puts on its result selection when it is
    // done or redone; the undo test below shows "TrackPartU" playing the same part for undo.
    info.SetValue("TrackPartR", AKValueSetasAKTimeIntv(AKTimeIntv{2, 5}));
    struct Row {
        char const* what;
        // Runs the action on a fresh document and leaves its outcome in the record passed by
        // reference, which the loop then inspects.
        std::function<int(TestTreeHandler&, AKTreeActionParam&)> run;
        unsigned int flags;
        char const* result;  // the result selection, "-" for the input one, "" for empty
        char const* shape;
        char const* steps;
    };
    Row const rows[] = {
        {"delete",
         [](TestTreeHandler& h, AKTreeActionParam& p) {
             // The assignment yields `p` itself, so DoDelete writes its results into the caller's
             // record. Passing P(...) directly would lose them.
             return h.DoDelete(p = P(h, {Item(h, 2), Item(h, 4)}));
         },
         0x201, "", "F[1,3],G[5],6", "HDEL"},
        {"cut",
         [](TestTreeHandler& h, AKTreeActionParam& p) {
             // Folder G takes its child 5 along, so the expected shape loses both. A null store
             // stands for the shared pasteboard.
             return h.DoCutToPasteboard(p = P(h, {Folder(h, "G")}), nullptr);
         },
         0x1201, "", "F[1,2,3],4,6", "HDEL"},
        {"copy out",
         [](TestTreeHandler& h, AKTreeActionParam& p) {
             return h.DoCopyToPasteboard(p = P(h, {Item(h, 1), Item(h, 6)}), nullptr);
         },
         0x1001, "-", "F[1,2,3],4,G[5],6", ""},
        {"paste",
         [](TestTreeHandler& h, AKTreeActionParam& p) {
             // Puts item 4 on the shared pasteboard first, so the row does not depend on what an
             // earlier row left there. EXPECT is used because a fatal assertion cannot stand in a
             // lambda that returns a value.
             EXPECT_EQ(h.GetTree()->WriteTreeSelToCache(nullptr, AKTreeSelWithNode(h.GetTree(), Item(h, 4))), 0);
             return h.DoPasteFromPasteboard(p = P(h, {Item(h, 5)}), nullptr, AKString());
         },
         0x101, "4", "F[1,2,3],4,G[5,4],6", "HCRE"},
        {"duplicate",
         [](TestTreeHandler& h, AKTreeActionParam& p) {
             // The copies stand next to their originals instead of being grouped: 1,2,3 becomes
             // 1,1,2,3,3.
             return h.DoDuplicate(p = P(h, {Item(h, 1), Item(h, 3)}));
         },
         0x101, "1,3", "F[1,1,2,3,3],4,G[5],6", "HCRE"},
        {"move",
         [](TestTreeHandler& h, AKTreeActionParam& p) {
             // The moved nodes keep their order at the new place: 4 and 6 go in front of 1 as 4,6
             // and not as 6,4.
             return h.DoMoveTo(p = P(h, {Item(h, 4), Item(h, 6)}, Folder(h, "F"), kAKLinkModeFirstChildren));
         },
         0x401, "4,6", "F[4,6,1,2,3],G[5]", "HLIK"},
        {"copy to",
         [](TestTreeHandler& h, AKTreeActionParam& p) {
             return h.DoCopyTo(p = P(h, {Item(h, 5)}, Item(h, 1), kAKLinkModeAfter));
         },
         0x101, "5", "F[1,5,2,3],4,G[5],6", "HCRE"},
        {"add",
         [](TestTreeHandler& h, AKTreeActionParam& p) {
             ATObjectArray<AKObject> objects;
             objects.Push(NewItem(7));
             objects.Push(NewItem(8));
             // The record starts with an empty selection: what is added comes from the object
             // array, and the new nodes follow 5 in the order in which they were pushed.
             return h.DoAddNewObjects(p = P(h, {}, Folder(h, "G"), kAKLinkModeLastChildren).WithNewObjects(objects));
         },
         0x101, "7,8", "F[1,2,3],4,G[5,7,8],6", "HCRE"},
        {"revise",
         [&info](TestTreeHandler& h, AKTreeActionParam& p) {
             // The item's data is not altered beforehand, yet the call still records an HREV step.
             // `info` is captured by reference, which holds because the rows run inside this test.
             return h.DoReviseObjects(p = P(h, {Item(h, 4)}), info, false);
         },
         0x801, "-", "F[1,2,3],4,G[5],6", "HREV"},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.what);
        // A new document for each row lets every expected shape start from F[1,2,3],4,G[5],6. The
        // pasteboard, in contrast, is shared by all rows.
        TestTreeHandler& h = NewDocumentHandler();
        AKTreeActionParam param(h.GetTree());
        ASSERT_EQ(row.run(h, param), 0);
        EXPECT_EQ(param.GetResultFlags(), row.flags);
        // For "-", equal selection IDs show that the result is the input selection itself, and not
        // merely another one listing the same nodes.
        if (std::string(row.result) == "-") {
            EXPECT_EQ(param.GetResultTreeSel().GetTreeSelID(), param.GetTreeSel().GetTreeSelID());
            EXPECT_EQ(IDsOf(param.GetResultTreeSel()), IDsOf(param.GetTreeSel()));
        } else {
            EXPECT_EQ(Names(param.GetResultTreeSel()), row.result);
        }
        EXPECT_EQ(Shape(h), row.shape);
        EXPECT_EQ(Steps(h), row.steps);
        // The copy to the pasteboard records nothing, so there is no action 0 to look at in that
        // row.
        if (h.GetHistory().CountActions() != 0) {
            EXPECT_EQ(h.GetHistory().GetAction(0)->GetCommandID(), kTestCommandID);
            EXPECT_EQ(h.GetHistory().GetAction(0)->GetName(), AKString(kTestCommandName));
        }
    }

    // The revision's results carry the more info and its time range.
    TestTreeHandler& h = NewDocumentHandler();
    AKTreeActionParam param = P(h, {Item(h, 4)});
    ASSERT_EQ(h.DoReviseObjects(param, info, false), 0);
    EXPECT_EQ(param.GetMoreInfo(), info);
    EXPECT_TRUE(param.GetResultTreeSel().HasTimeSel());
    EXPECT_EQ(param.GetResultTreeSel().GetTimeRange(), (AKTimeIntv{2, 5}));
}

TEST_F(AKTreeHandlerActionsTest, UndoAndRedoReportTheStep)
{
    TestTreeHandler& h = NewDocumentHandler();
    AKDictionary info;
    info.SetValue("TrackPartU", AKValueSetasAKTimeIntv(AKTimeIntv{1, 3}));
    info.SetValue("TrackPartR", AKValueSetasAKTimeIntv(AKTimeIntv{4, 6}));
    AKTreeActionParam revise = P(h, {Item(h, 4)});
    // The object is changed first and the revision is declared afterwards. The step must still
    // know both sides: the undo below brings back 4 and the redo 40.
    static_cast<TestItem*>(Item(h, 4)->GetObject())->SetValue(40);
    ASSERT_EQ(h.DoReviseObjects(revise, info, false), 0);

    int commandID = 0;
    AKString name;
    EXPECT_TRUE(h.CanUndo(&commandID, &name));
    EXPECT_EQ(commandID, kTestCommandID);
    EXPECT_EQ(name, AKString(kTestCommandName));
    EXPECT_FALSE(h.CanRedo(&commandID, &name));

    // The record starts with nothing but the tree. Command number, name, selection, more info and
    // flags all have to come from the recorded step.
    AKTreeActionParam undo(h.GetTree());
    ASSERT_EQ(h.DoUndo(undo), 0);
    EXPECT_EQ(Shape(h), "F[1,2,3],4,G[5],6");
    // The same revision reports 0x801 when done, 0x802 when undone and 0x804 when redone: only the
    // last digit tells the direction.
    EXPECT_EQ(undo.GetResultFlags(), 0x802u);
    EXPECT_EQ(undo.GetCommandID(), kTestCommandID);
    EXPECT_EQ(undo.GetActionName(), AKString(kTestCommandName));
    EXPECT_EQ(Names(undo.GetResultTreeSel()), "4");
    EXPECT_EQ(undo.GetMoreInfo(), info);
    // The range depends on the direction: undo takes {1,3} from "TrackPartU", and the redo further
    // down takes {4,6} from "TrackPartR".
    EXPECT_EQ(undo.GetResultTreeSel().GetTimeRange(), (AKTimeIntv{1, 3}));

    AKTreeActionParam redo(h.GetTree());
    ASSERT_EQ(h.DoRedo(redo), 0);
    EXPECT_EQ(Shape(h), "F[1,2,3],40,G[5],6");
    EXPECT_EQ(redo.GetResultFlags(), 0x804u);
    EXPECT_EQ(redo.GetResultTreeSel().GetTimeRange(), (AKTimeIntv{4, 6}));

    // Nothing more to redo: the record is left as it was.
    AKTreeActionParam again = redo;
    // `again` starts as a copy of the successful redo's record, so any field the refused call
    // touched would differ from `redo`.
    EXPECT_EQ(h.DoRedo(again), kAKErrorTreeHistoryCantRedo);
    EXPECT_EQ(again.GetResultFlags(), 0x804u);
    EXPECT_EQ(again.GetResultTreeSel().GetTreeSelID(), redo.GetResultTreeSel().GetTreeSelID());
}

// A delete, a paste, a duplicate, a move and a copy undone one by one bring
// the document back, and redone bring it forward again.
TEST_F(AKTreeHandlerActionsTest, EveryRecordedActionUndoesAndRedoes)
{
    TestTreeHandler& h = NewDocumentHandler();
    // states[0] is the untouched document and states[i] the document after the i-th action, six in
    // all for five actions.
    std::vector<TreeSnapshot> states{SnapshotOf(*h.GetTree())};
    AKTreeActionParam p = P(h, {Item(h, 2)});
    // The cut also supplies the next action: item 2 goes to the shared pasteboard, from which the
    // paste reads it.
    ASSERT_EQ(h.DoCutToPasteboard(p, nullptr), 0);
    states.push_back(SnapshotOf(*h.GetTree()));
    p = P(h, {}, Folder(h, "G"), kAKLinkModeFirstChildren);
    ASSERT_EQ(h.DoPasteFromPasteboard(p, nullptr, AKString("pasted")), 0);
    states.push_back(SnapshotOf(*h.GetTree()));
    p = P(h, {Folder(h, "G")});
    // The folder is duplicated with its contents, so 5 and 2 now occur twice. The later look-ups
    // use 4, 6, 1 and 3, which are still unique when they are looked up.
    ASSERT_EQ(h.DoDuplicate(p), 0);
    states.push_back(SnapshotOf(*h.GetTree()));
    p = P(h, {Item(h, 4)}, Item(h, 6), kAKLinkModeAfter);
    ASSERT_EQ(h.DoMoveTo(p), 0);
    states.push_back(SnapshotOf(*h.GetTree()));
    p = P(h, {Item(h, 1)}, Item(h, 3), kAKLinkModeAfter);
    ASSERT_EQ(h.DoCopyTo(p), 0);
    states.push_back(SnapshotOf(*h.GetTree()));
    // Confirms the forward run before anything is undone, so that a failure below points to undo
    // or redo and not to an action.
    ASSERT_EQ(Shape(h), "F[1,3,1],G[5,2],G[5,2],6,4");
    ASSERT_EQ(Steps(h), "HDEL HCRE HCRE HLIK HCRE");

    // The undo at index i must lead from states[i] to states[i - 1], so the loop runs from 5 down
    // to 1 and ends at the original document.
    for (size_t i = states.size() - 1; i > 0; --i) {
        AKTreeActionParam undo(h.GetTree());
        ASSERT_EQ(h.DoUndo(undo), 0) << i;
        // IDs, links and data; the next ID never goes back.
        EXPECT_EQ(SnapshotOf(*h.GetTree()).chunk, states[i - 1].chunk) << "undo to state " << i - 1;
    }
    for (size_t i = 1; i < states.size(); ++i) {
        AKTreeActionParam redo(h.GetTree());
        ASSERT_EQ(h.DoRedo(redo), 0) << i;
        EXPECT_EQ(SnapshotOf(*h.GetTree()).chunk, states[i].chunk) << "redo to state " << i;
    }
}

// --- Order of recording and changing ---

// The cut used to record its deletion before writing the store: a store
// that could not be written left a deletion step for nodes still in the
// tree, and undoing it re-created them a second time.
TEST_F(AKTreeHandlerActionsTest, ACutWhoseStoreCannotBeWrittenRecordsNothingAndChangesNothing)
{
    // Item 9 is the unwritable one; 1 and 4 are ordinary items.
    TestTreeHandler& h = NewHandler(
        NewTreeFromDico(DicoTree({DicoNamedFolder("F", {DicoItem(1), DicoNode("tstUnwr", 9, 0, {})}), DicoItem(4)})));
    // One earlier step, so that an undo has something to undo.
    AKTreeActionParam earlier = P(h, {Item(h, 4)}, Folder(h, "F"), kAKLinkModeFirstChildren);
    ASSERT_EQ(h.DoMoveTo(earlier), 0);
    // Fills the shared pasteboard beforehand. Without this, finding it empty after the failed cut
    // would prove nothing.
    ASSERT_EQ(h.GetTree()->WriteTreeSelToCache(nullptr, AKTreeSelWithNode(h.GetTree(), Item(h, 1))), 0);
    TreeSnapshot const before = SnapshotOf(*h.GetTree());
    auto const stamps = StampsOfTree(*h.GetTree());

    // The null entry tests the shared pasteboard, the other a store owned by this loop and deleted
    // at the end of its pass. The checks in between are EXPECTs, so that deletion is reached even
    // when one fails.
    for (AKTreeSelCache* store : {static_cast<AKTreeSelCache*>(nullptr), new AKTreeSelCache(1)}) {
        AKTreeActionParam cut = P(h, {Item(h, 1), Item(h, 9)});
        TestUnwritableItem::FailWrites() = true;
        // The -1 is the item's own status, passed up unchanged. Item 1 could be written, but one
        // failing item is enough to refuse the whole cut.
        EXPECT_EQ(h.DoCutToPasteboard(cut, store), -1);
        // The switch must be off before the snapshot is taken: SnapshotOf writes the tree to a
        // plain file through the same akmWriteToFile.
        TestUnwritableItem::FailWrites() = false;
        EXPECT_EQ(cut.GetResultFlags(), 0u);
        EXPECT_EQ(SnapshotOf(*h.GetTree()), before);
        EXPECT_EQ(Steps(h), "HLIK");
        EXPECT_TRUE(NoStampMoved(stamps, *h.GetTree()));
        EXPECT_TRUE((store != nullptr ? *store : AKTreePasteboard::sShared).IsEmpty()) << "a failed write empties";
        delete store;
    }

    // The one step on record is the earlier move.
    AKTreeActionParam undo(h.GetTree());
    ASSERT_EQ(h.DoUndo(undo), 0);
    EXPECT_EQ(undo.GetResultFlags(), 0x402u);
    EXPECT_EQ(Shape(h), "F[1,9],4");
}

TEST_F(AKTreeHandlerActionsTest, RemovalsWhoseStepCannotBeWrittenLeaveTheTreeUntouched)
{
    for (bool cut : {false, true}) {
        SCOPED_TRACE(cut ? "cut" : "delete");
        TestTreeHandler& h = NewDocumentHandler();
        TreeSnapshot const before = SnapshotOf(*h.GetTree());
        AKTreeActionParam param = P(h, {Folder(h, "G"), Item(h, 6)});
        // Armed anew in each pass, after the reference snapshot. The code itself is arbitrary;
        // what counts is that the action returns exactly this one.
        AKTreeHistory::SetNextWriteFailureForTesting(kAKErrorChunkBadItemCount);
        EXPECT_EQ(cut ? h.DoCutToPasteboard(param, nullptr) : h.DoDelete(param), kAKErrorChunkBadItemCount);
        // A removal is recorded before the nodes are taken out, so a step that cannot be written
        // leaves the tree whole. Creations work the other way round, as the next test shows.
        EXPECT_EQ(SnapshotOf(*h.GetTree()), before);
        EXPECT_EQ(h.GetHistory().CountActions(), 0u);
        EXPECT_EQ(param.GetResultFlags(), 0u);
    }
}

TEST_F(AKTreeHandlerActionsTest, CreationsWhoseStepCannotBeWrittenStayUnrecorded)
{
    TestTreeHandler& h = NewDocumentHandler();
    AKTreeActionParam param = P(h, {Item(h, 4)});
    AKTreeHistory::SetNextWriteFailureForTesting(kAKErrorChunkBadItemCount);
    EXPECT_EQ(h.DoDuplicate(param), kAKErrorChunkBadItemCount);
    EXPECT_EQ(Shape(h), "F[1,2,3],4,4,G[5],6") << "the change is made";
    EXPECT_EQ(h.GetHistory().CountActions(), 0u);
    // The second 4 is in the tree, but the record reports neither flags nor nodes. A caller cannot
    // find the copy through the result of a failed call.
    EXPECT_EQ(param.GetResultFlags(), 0u);
    EXPECT_TRUE(param.GetResultTreeSel().IsEmpty());
}

// --- The post-treatment client ---

TEST_F(AKTreeHandlerActionsTest, ThePostTreatmentClientSeesEachCreationAndMoveBeforeItIsRecorded)
{
    struct Row {
        char const* what;
        // Unlike the rows of the first test, these extend the record they are given. Replacing it
        // with P(...) would drop the client and the command number 5 set by the loop.
        std::function<int(TestTreeHandler&, AKTreeActionParam&)> run;
        char const* shapeAfter;
        bool calls;
    };
    Row const rows[] = {
        {"paste",
         [](TestTreeHandler& h, AKTreeActionParam& p) {
             EXPECT_EQ(h.GetTree()->WriteTreeSelToCache(nullptr, AKTreeSelWithNode(h.GetTree(), Item(h, 6))), 0);
             return h.DoPasteFromPasteboard(p.WithTargetNode(Folder(h, "G"), kAKLinkModeLastChildren), nullptr,
                                            AKString());
         },
         "F[1,2,3],4,G[5,6],6", true},
        {"duplicate",
         [](TestTreeHandler& h, AKTreeActionParam& p) {
             return h.DoDuplicate(p.WithTreeObject(Item(h, 6)->GetObject()));
         },
         "F[1,2,3],4,G[5],6,6", true},
        {"move",
         [](TestTreeHandler& h, AKTreeActionParam& p) {
             return h.DoMoveTo(p.WithTreeObject(Item(h, 6)->GetObject()).WithTargetNode(Item(h, 4), kAKLinkModeBefore));
         },
         "F[1,2,3],6,4,G[5]", true},
        {"copy to",
         [](TestTreeHandler& h, AKTreeActionParam& p) {
             return h.DoCopyTo(p.WithTreeObject(Item(h, 6)->GetObject()).WithTargetNode(Item(h, 1), kAKLinkModeBefore));
         },
         "F[6,1,2,3],4,G[5],6", true},
        {"add",
         [](TestTreeHandler& h, AKTreeActionParam& p) {
             // Adding new objects is the exception among these rows: it does not consult the
             // client, so a refusing client changes nothing.
             return h.DoAddNewObjects(p.WithNewObject(NewItem(7)).WithTargetNode(Item(h, 6), kAKLinkModeAfter));
         },
         "F[1,2,3],4,G[5],6,7", false},
    };
    for (Row const& row : rows) {
        for (int answer : {0, -1}) {
            SCOPED_TRACE(std::string(row.what) + (answer ? ", refusing" : ", accepting"));
            TestTreeHandler& h = NewDocumentHandler();
            TestPostTreatmentClient client;
            client.fAnswer = answer;
            AKTreeActionParam param(h.GetTree());
            param.SetActionName(5, AKString("Five"));
            param.WithPostTreatmentClient(&client);
            int const status = row.run(h, param);
            // The client is asked after the change and before the recording. A refusal therefore
            // prevents the step but does not take the change back: a refused duplicate of 6 still
            // leaves 6,6.
            EXPECT_EQ(Shape(h), row.shapeAfter) << "made, whatever the client says";
            if (!row.calls) {
                EXPECT_EQ(status, 0);
                EXPECT_TRUE(client.fCalls.empty());
                continue;
            }
            // Fatal on purpose, since the next lines read the first call and would index an empty
            // list.
            ASSERT_EQ(client.fCalls.size(), 1u);
            EXPECT_EQ(client.fCalls[0].commandID, 5);
            EXPECT_EQ(status, answer);
            if (answer == 0) {
                // The client is shown the nodes the action made or moved, the same ones that end
                // up in the result selection.
                EXPECT_EQ(client.fCalls[0].nodeIDs, IDsOf(param.GetResultTreeSel()));
                EXPECT_EQ(h.GetHistory().CountActions(), 1u);
            } else {
                EXPECT_EQ(h.GetHistory().CountActions(), 0u) << "not recorded";
                EXPECT_EQ(param.GetResultFlags(), 0u);
            }
        }
    }
}

// --- Pastes ---

TEST_F(AKTreeHandlerActionsTest, APasteNamesItsOnlyObjectAndCanBeRepeated)
{
    TestTreeHandler& h = NewDocumentHandler();
    AKTree& tree = *h.GetTree();
    // A store local to the test, so the first two pastes do not involve the shared pasteboard.
    AKTreeSelCache store(kAKTreeSelCacheDictionaryForm);
    ASSERT_EQ(tree.WriteTreeSelToCache(&store, AKTreeSelWithNode(&tree, Folder(h, "G"))), 0);

    AKTreeActionParam first = P(h, {Item(h, 6)});
    ASSERT_EQ(h.DoPasteFromPasteboard(first, &store, AKString("H")), 0);
    AKTreeActionParam second = P(h, {Item(h, 6)});
    ASSERT_EQ(h.DoPasteFromPasteboard(second, &store, AKString()), 0);
    EXPECT_EQ(Shape(h), "F[1,2,3],4,G[5],6,H[5],G[5]");
    // Pasting does not use up the store: the second paste makes nodes of its own. The first folder
    // takes the name H given to it, while the second keeps the stored G.
    EXPECT_NE(first.GetResultTreeSel().FirstNode(), second.GetResultTreeSel().FirstNode());
    EXPECT_EQ(Steps(h), "HCRE HCRE");

    // Two objects pasted keep their names.
    ASSERT_EQ(tree.WriteTreeSelToCache(nullptr, AKTreeSelWithNodes(&tree, NodesOf({Folder(h, "G"), Folder(h, "H")}))),
              0);
    AKTreeActionParam third = P(h, {}, tree.GetRootNode(), kAKLinkModeFirstChildren);
    ASSERT_EQ(h.DoPasteFromPasteboard(third, nullptr, AKString("X")), 0);
    // With two objects pasted, the given "X" is applied to neither.
    EXPECT_EQ(Names(third.GetResultTreeSel()), "G,H");
}

// --- Moves ---

TEST_F(AKTreeHandlerActionsTest, AMoveBackToItsPlaceChangesNothingRecordsNothingAndStampsNothing)
{
    TestTreeHandler& h = NewDocumentHandler();
    auto const stamps = StampsOfTree(*h.GetTree());
    TreeSnapshot const before = SnapshotOf(*h.GetTree());

    // 2 and 3 after 1: where they are.
    AKTreeActionParam param = P(h, {Item(h, 2), Item(h, 3)}, Item(h, 1), kAKLinkModeAfter);
    // A move without effect counts as a success, not an error. Its result selection still names 2
    // and 3, so zero flags are what tell the caller that nothing happened.
    ASSERT_EQ(h.DoMoveTo(param), 0);
    EXPECT_EQ(param.GetResultFlags(), 0u);
    EXPECT_EQ(Names(param.GetResultTreeSel()), "2,3");
    EXPECT_EQ(SnapshotOf(*h.GetTree()), before);
    EXPECT_EQ(h.GetHistory().CountActions(), 0u);
    EXPECT_TRUE(NoStampMoved(stamps, *h.GetTree()));
    EXPECT_FALSE(h.GetNotifier().HasPendingMarks());
}

// Inside a command, a move that changes nothing must not withdraw the marks
// of the command's earlier steps: their stamps still move at its end.
TEST_F(AKTreeHandlerActionsTest, AVainMoveInsideACommandKeepsTheEarlierStepsMarks)
{
    TestTreeHandler& h = NewDocumentHandler();
    auto const stamps = StampsOfTree(*h.GetTree());
    AKNodeID const g = Folder(h, "G")->GetID();
    AKNodeID const root = h.GetTree()->GetRootNode()->GetID();

    ASSERT_EQ(h.DoEasyStart(TestCommand(3, "Shuffle"), nullptr), 0);
    AKTreeActionParam del = P(h, {Item(h, 5)});
    // Gives the deletion the identity of the command just opened, in place of the one the helper
    // puts in the record.
    del.SetActionName(h.GetCurrentCommand());
    ASSERT_EQ(h.DoDelete(del), 0);
    EXPECT_EQ(StampMoves(stamps, *h.GetTree())[g], "00000") << "deferred to the command's end";
    AKTreeActionParam vain = P(h, {Item(h, 2)}, Item(h, 1), kAKLinkModeAfter);
    ASSERT_EQ(h.DoMoveTo(vain), 0);
    EXPECT_EQ(vain.GetResultFlags(), 0u);
    // Ending the command reports 0x201, the same flags as a lone delete, so the vain move adds
    // nothing to the total.
    EXPECT_EQ(h.DoEasyEnd(), 0x201u);

    std::map<AKNodeID, std::string> moves = StampMoves(stamps, *h.GetTree());
    EXPECT_EQ(moves[g], "00011") << "G lost a child";
    EXPECT_EQ(moves[root], "00001");
    EXPECT_EQ(moves[Folder(h, "F")->GetID()], "00000") << "the vain move marked nothing";
}

// --- Revisions ---

TEST_F(AKTreeHandlerActionsTest, ARevisionMergesIntoThePreviousOnlyWhenTheRecordAsks)
{
    TestTreeHandler& h = NewDocumentHandler();
    AKDictionary const info;
    AKTreeActionParam param = P(h, {Item(h, 4)});
    // The pointer stays usable throughout: undoing a revision writes the old data back into this
    // same object, which the checks at the end read.
    TestItem* item = static_cast<TestItem*>(Item(h, 4)->GetObject());
    item->SetValue(10);
    ASSERT_EQ(h.DoReviseObjects(param, info, false), 0);
    item->SetValue(11);
    // With the override on, the change from 10 to 11 joins the existing step, which then covers 4
    // to 11. The next call turns it off, and 11 to 12 becomes a second step.
    ASSERT_EQ(h.DoReviseObjects(param.WithOverrideHistory(true), info, false), 0);
    EXPECT_EQ(h.GetHistory().CountActions(), 1u);
    item->SetValue(12);
    ASSERT_EQ(h.DoReviseObjects(param.WithOverrideHistory(false), info, false), 0);
    EXPECT_EQ(h.GetHistory().CountActions(), 2u);

    AKTreeActionParam undo(h.GetTree());
    ASSERT_EQ(h.DoUndo(undo), 0);
    EXPECT_EQ(item->GetValue(), 11u);
    // Goes from 11 straight to 4; the value 10 has no step of its own to stop at.
    ASSERT_EQ(h.DoUndo(undo), 0);
    EXPECT_EQ(item->GetValue(), 4u) << "one undo for the merged pair";
}

// --- Subclasses ---

class StrictHandler : public TestTreeHandler
{
public:
    using TestTreeHandler::TestTreeHandler;
    int CheckDelete(AKTreeActionParam const& param) const override
    {
        // The inherited check runs first and its error wins. The extra rule applies only to a
        // deletion the base class would accept: one node passes, two are refused.
        int status = TestTreeHandler::CheckDelete(param);
        return status == 0 && param.GetTreeSel().CountNodes() > 1 ? kAKErrorTreeHandlerBadTreeSelType : status;
    }
};

TEST_F(AKTreeHandlerActionsTest, ASubclassThatTightensACheckTightensTheAction)
{
    AKTree& tree = NewDocument();
    StrictHandler h(&tree);
    AKTreeActionParam two = P(h, {Item(h, 1), Item(h, 4)});
    EXPECT_FALSE(h.CanDelete(two));
    // DoDelete and CanDelete must both go through the virtual CheckDelete; an action with its own
    // inline test would let this deletion through.
    EXPECT_EQ(h.DoDelete(two), kAKErrorTreeHandlerBadTreeSelType);
    AKTreeActionParam one = P(h, {Item(h, 4)});
    EXPECT_EQ(h.DoDelete(one), 0);
    // Item 4 alone is gone. Item 1 is still there, so the refused deletion of 1 and 4 did not take
    // effect even in part.
    EXPECT_EQ(::Shape(tree), "F[1,2,3],G[5],6");
}

}  // namespace
