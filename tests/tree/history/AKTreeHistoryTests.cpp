// The history's recording: life cycle, merging, groups and the saved state.

#include "tree/history/AKTreeHistory.h"

#include "tree/selection/AKTreeActionParam.h"
#include "tests/tree/fixtures/HistoryTestFixtures.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// These tests drive a history through the inherited fixture helpers and judge it by record counts,
// positions, names, result masks and the bytes of the whole tree. The fixture fields fName,
// fCommandID and fSelection are shared state: a test sets them before calling a helper, and they
// shape the next record. Undo and redo are checked by comparing the tree with a snapshot taken
// earlier, so a snapshot has to be taken before the change it guards. Most tests start from a
// freshly opened document, since positions are counted from its beginning.
class AKTreeHistoryTest : public HistoryTest
{
protected:
    // Collects the names in record order, so that one comparison checks the count, the order and
    // the text of all records together.
    std::vector<std::string> NamesOfRecords()
    {
        std::vector<std::string> names;
        for (unsigned int i = 0; i < History().CountActions(); ++i)
            names.push_back(History().GetAction(i)->GetName().c_str());
        return names;
    }
};

// --- Life cycle ---

TEST_F(AKTreeHistoryTest, AClosedHistoryRecordsNothingAndRefusesUndoAndRedo)
{
    AKTree& tree = NewDocument();
    AKTreeNotifier notifier(&tree);
    // A local history over the fixture's tree is used here because it is never opened. Creating it
    // alone leaves it both closed and disabled.
    AKTreeHistory history(&tree, &notifier);
    EXPECT_FALSE(history.IsOpened());
    EXPECT_FALSE(history.IsEnabled());

    ATObjectArray<AKObject> objects;
    objects.Push(NewItem(50));
    AKTreeSel added;
    AKNode* first = nullptr;
    // Groups still work on a closed history: begin and end return 0, and the end reports what was
    // performed in between. Only the record is missing, so RegisterAction also returns 0 while
    // CountActions stays at 0.
    ASSERT_EQ(history.ActionGroupBegin(), 0);
    ASSERT_EQ(tree.DoTreeSelAddNewObjects(&added, &first, tree.GetRootNode(), kAKLinkModeLastChildren, objects), 0);
    EXPECT_EQ(history.RegisterAction(new AKTreeHistoryActionOnCreate(1, AKString("Add"), added), false), 0);
    // The seed 0xFFFF shows that the group end really writes the result. The expected 0x101 is the
    // creation bit 0x100 together with the done bit 0x1.
    unsigned int result = 0xFFFF;
    EXPECT_EQ(history.ActionGroupEnd(1, AKString("Add"), &result), 0);
    EXPECT_EQ(result, 0x101u) << "the kinds performed, with the done bit";
    EXPECT_EQ(history.CountActions(), 0u);

    // The done bit for an empty group belongs to the closed history. An open history reports 0 for
    // an empty group, as OnlyTheOutermostGroupEndNamesTheSteps checks.
    ASSERT_EQ(history.ActionGroupBegin(), 0);
    EXPECT_EQ(history.ActionGroupEnd(1, AKString("Nothing"), &result), 0);
    EXPECT_EQ(result, 0x1u) << "at least done, even when nothing was done";

    EXPECT_EQ(history.CallUndo(nullptr, nullptr, nullptr, nullptr, nullptr), kAKErrorTreeHistoryClosed);
    EXPECT_EQ(history.CallRedo(nullptr, nullptr, nullptr, nullptr, nullptr), kAKErrorTreeHistoryClosed);
    // Both outputs start with a value, so the checks show that a refused query clears them instead
    // of leaving the caller with stale data.
    int commandID = 5;
    AKString name("x");
    EXPECT_FALSE(history.GetUndoState(&commandID, &name));
    EXPECT_EQ(commandID, 0);
    EXPECT_TRUE(name.IsEmpty());
}

TEST_F(AKTreeHistoryTest, CloseForgetsEverythingAndReopenStartsAfresh)
{
    AKTree& tree = OpenDocument();
    AddItems(tree.GetRootNode(), kAKLinkModeLastChildren, {10});
    // One disable is left without its counterpart on purpose. The zero count after Close then
    // proves that closing resets the counter, and without that the reopened history would stay
    // disabled.
    History().SetTemporarilyDisabled();
    History().Close();
    EXPECT_FALSE(History().IsOpened());
    EXPECT_EQ(History().CountActions(), 0u);
    EXPECT_EQ(History().GetCurrentPosition(), 0u);
    EXPECT_EQ(History().GetEndPosition(), 0u);
    EXPECT_EQ(History().GetTemporaryDisableCount(), 0u);
    EXPECT_TRUE(History().GetHistoryFile().GetChunkList().GetEntries().IsEmpty());
    EXPECT_FALSE(History().GetSecondFile()->IsOpened());

    // Reopening takes the tree as it stands for the new starting point. The history counts as
    // unmodified although item 10 was added earlier, and the chunk list again holds one entry per
    // node of the tree, the added one included.
    ASSERT_EQ(History().Reopen(), 0);
    EXPECT_TRUE(History().IsEnabled());
    EXPECT_FALSE(History().IsHistoryModified());
    EXPECT_EQ(History().GetHistoryFile().GetChunkList().GetEntries().Count(), tree.CountNodes());
}

TEST_F(AKTreeHistoryTest, ATemporarilyDisabledHistoryPerformsWithoutRecording)
{
    AKTree& tree = OpenDocument();
    fName = AKString("Recorded");
    AddItems(tree.GetRootNode(), kAKLinkModeLastChildren, {10});
    // Disabling is counted, not switched: two calls on and one off leave a count of 1, so the
    // history is still disabled for the next step.
    History().SetTemporarilyDisabled();
    History().SetTemporarilyDisabled();
    History().SetTemporarilyDisabledOff();
    EXPECT_FALSE(History().IsEnabled());
    fName = AKString("Unrecorded");
    AKTreeSel const added = AddItems(tree.GetRootNode(), kAKLinkModeLastChildren, {11});
    EXPECT_EQ(added.CountNodes(), 1u) << "performed";
    EXPECT_EQ(History().CountActions(), 1u) << "not recorded";
    // The undo state keeps naming the last recorded step, even though an unrecorded change has
    // been made to the tree since.
    int commandID = 0;
    AKString name;
    EXPECT_TRUE(History().GetUndoState(&commandID, &name));
    EXPECT_EQ(name, AKString("Recorded"));
    EXPECT_EQ(commandID, kHistTestCommand);
    // This second call balances the second disable, and the count reaching 0 is what enables
    // recording again.
    History().SetTemporarilyDisabledOff();
    EXPECT_TRUE(History().IsEnabled());
}

// --- Merging ---

TEST_F(AKTreeHistoryTest, ASecondRevisionOfTheSameSelectionReplacesTheFirst)
{
    AKTree& tree = OpenDocument();
    // Taken before the first revision, so the comparison after the undo can tell whether the
    // merged record kept the oldest state or only the one between the two revisions.
    Bytes const before = TreeBytes(tree);
    AKTreeSelWithNode const selection(&tree, ItemNode(tree, 2));
    ASSERT_EQ(ReviseItems(selection, 200), 0);
    // The ID and the chunk position are noted before the merge, because the second revision has to
    // rewrite this very record instead of dropping it and appending another.
    unsigned int const actionID = History().GetAction(0)->GetActionID();
    unsigned long long const position = History().GetAction(0)->GetChunkPosition();
    ASSERT_EQ(ReviseItems(selection, 300, true), 0);

    ASSERT_EQ(History().CountActions(), 1u);
    EXPECT_EQ(History().GetCurrentPosition(), 1u);
    EXPECT_EQ(History().GetAction(0)->GetActionID(), actionID) << "the merged step keeps the ID";
    EXPECT_EQ(History().GetAction(0)->GetChunkPosition(), position);
    EXPECT_EQ(ValueOf(ItemNode(tree, 300)), 300u);

    Step const undone = Undo();
    ASSERT_EQ(undone.status, 0);
    // The mask is 0x800 for a revision together with 0x2 for undone. The same revision reports
    // 0x801 when it is first done.
    EXPECT_EQ(undone.result, 0x802u);
    EXPECT_EQ(TreeBytes(tree), before) << "one undo goes back past both revisions";
    ASSERT_EQ(Redo().status, 0);
    EXPECT_EQ(ValueOf(ItemNode(tree, 300)), 300u);
}

TEST_F(AKTreeHistoryTest, RevisionsMergeOnlyWhenEverythingAgrees)
{
    struct Case {
        char const* what;
        // The second step is stored as a function because it may run only after the loop has
        // opened a fresh document and recorded the first step.
        std::function<void()> second;  // records the second step
    };
    auto revise = [this](AKTreeSel const& selection, bool allowMerge, bool withChildren) {
        EXPECT_EQ(ReviseItems(selection, 9, allowMerge, withChildren), 0);
    };
    Case const cases[] = {
        {"merging not allowed", [&] { revise(fSelection, false, false); }},
        {"another name",
         [&] {
             fName = AKString("Other");
             revise(fSelection, true, false);
         }},
        {"another command",
         [&] {
             fCommandID = 8;
             revise(fSelection, true, false);
         }},
        {"another selection", [&] { revise(AKTreeSelWithNode(&Tree(), fSelection.FirstNode()), true, false); }},
        {"another with-children flag", [&] { revise(fSelection, true, true); }},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        AKTree& tree = OpenDocument();
        // The command and the name are set back for each case, since earlier cases change them.
        // Without this, the name "Other" would carry over and the later cases would no longer
        // differ in one respect only.
        fCommandID = kHistTestCommand;
        fName = HistTestName();
        fSelection = AKTreeSelWithNode(&tree, ItemNode(tree, 4));
        ASSERT_EQ(ReviseItems(fSelection, 8), 0);
        c.second();
        // Two records mean the second revision was appended. A merge would have left the count at
        // 1.
        EXPECT_EQ(History().CountActions(), 2u);
    }
}

TEST_F(AKTreeHistoryTest, OnlyARevisionFollowingARevisionOfACommandMerges)
{
    // A creation, then a revision of the very same selection.
    AKTree& tree = OpenDocument();
    // Selection and merge permission both fit here, so the kind of the earlier record is the only
    // thing that keeps the revision from merging into the creation.
    AKTreeSel const added = AddItems(tree.GetRootNode(), kAKLinkModeLastChildren, {10});
    ASSERT_EQ(ReviseItems(added, 11, true), 0);
    EXPECT_EQ(History().CountActions(), 2u);

    // Revisions without command ID, as recorded outside any command; an
    // empty name is recorded as "Unnamed Action".
    fCommandID = 0;
    fName = AKString();
    AKTreeSelWithNode const selection(&tree, ItemNode(tree, 4));
    // The two revisions agree in selection, name and command, and the second allows merging. They
    // still stay apart because the command ID is 0, which brings the count from 2 to 4.
    ASSERT_EQ(ReviseItems(selection, 40), 0);
    ASSERT_EQ(ReviseItems(selection, 41, true), 0);
    EXPECT_EQ(History().CountActions(), 4u);
    EXPECT_EQ(History().GetAction(3)->GetName(), AKString("Unnamed Action"));
}

// --- Groups ---

TEST_F(AKTreeHistoryTest, AGroupOfThreeCreationsIsUndoneAndRedoneAsOneStep)
{
    AKTree& tree = OpenDocument();
    Bytes const before = TreeBytes(tree);
    ASSERT_EQ(History().ActionGroupBegin(), 0);
    AddItems(tree.GetRootNode(), kAKLinkModeLastChildren, {10});
    AddItems(FolderNode(tree, "F"), kAKLinkModeFirstChildren, {11});
    AddItems(FolderNode(tree, "G"), kAKLinkModeLastChildren, {12});
    unsigned int result = 0;
    ASSERT_EQ(History().ActionGroupEnd(31, AKString("Make Things"), &result), 0);
    // The mask collects kinds, not amounts: three creations give the same 0x101 as a single one.
    EXPECT_EQ(result, 0x101u);
    Bytes const done = TreeBytes(tree);

    ASSERT_EQ(History().CountActions(), 3u);
    EXPECT_EQ(NamesOfRecords(), (std::vector<std::string>{"Make Things", "Make Things", "Make Things"}));
    // The shared group number ties the records together for undo and redo. The group end also puts
    // its own command ID 31 and its name on each of the three records.
    unsigned int const groupNumber = History().GetAction(2)->GetGroupNumber();
    for (unsigned int i = 0; i < 3; ++i) {
        EXPECT_EQ(History().GetAction(i)->GetGroupNumber(), groupNumber);
        EXPECT_EQ(History().GetAction(i)->GetCommandID(), 31);
    }

    Step const undone = Undo();
    ASSERT_EQ(undone.status, 0);
    // Undoing creations reports 0x200 with the undone bit 0x2, while redoing them reports 0x100
    // again with the redone bit 0x4.
    EXPECT_EQ(undone.result, 0x202u);
    EXPECT_EQ(undone.commandID, 31);
    EXPECT_EQ(undone.name, AKString("Make Things"));
    EXPECT_EQ(History().GetCurrentPosition(), 0u);
    EXPECT_EQ(TreeBytes(tree), before);

    Step const redone = Redo();
    ASSERT_EQ(redone.status, 0);
    EXPECT_EQ(redone.result, 0x104u);
    EXPECT_EQ(redone.name, AKString("Make Things"));
    // The position counts records, not undo steps, so one redo of this group moves it from 0 to 3.
    EXPECT_EQ(History().GetCurrentPosition(), 3u);
    EXPECT_EQ(TreeBytes(tree), done);
    EXPECT_EQ(Redo().status, kAKErrorTreeHistoryCantRedo);
}

TEST_F(AKTreeHistoryTest, UndoAndRedoOfAGroupMoveEachStampOnce)
{
    AKTree& tree = OpenDocument();
    // The object pointers can be kept across undo and redo because the group adds items below
    // these folders and leaves the folders themselves in place.
    AKObject const* root = tree.GetRootNode()->GetObject();
    AKObject const* f = FolderNode(tree, "F")->GetObject();
    AKObject const* g = FolderNode(tree, "G")->GetObject();
    ASSERT_EQ(History().ActionGroupBegin(), 0);
    AddItems(FolderNode(tree, "F"), kAKLinkModeLastChildren, {10});
    AddItems(FolderNode(tree, "G"), kAKLinkModeLastChildren, {11});
    ASSERT_EQ(History().ActionGroupEnd(31, AKString("Fill"), nullptr), 0);

    // Undo has to come first, as there is nothing to redo before it. The stamps are read anew in
    // each round, so each direction is measured on its own.
    for (bool undo : {true, false}) {
        SCOPED_TRACE(undo ? "undo" : "redo");
        unsigned int const rootFar = root->GetFarSubLinksStamp();
        unsigned int const rootSub = root->GetSubLinksStamp();
        unsigned int const fSub = f->GetSubLinksStamp();
        unsigned int const gSub = g->GetSubLinksStamp();
        ASSERT_EQ((undo ? Undo() : Redo()).status, 0);
        // Two folders below the root change in one group, yet the root's far stamp moves by 1 and
        // not by 2. The stamps are moved once for the whole group, not once per record.
        EXPECT_EQ(root->GetFarSubLinksStamp(), rootFar + 1);
        EXPECT_EQ(root->GetSubLinksStamp(), rootSub) << "the root's own children did not change";
        EXPECT_EQ(f->GetSubLinksStamp(), fSub + 1);
        EXPECT_EQ(g->GetSubLinksStamp(), gSub + 1);
        EXPECT_EQ(Notifier().CheckObjectsFlags(), 0) << "no mark left pending";
    }

    // A single step moves its stamps at once.
    AKNode* four = ItemNode(tree, 4);
    ASSERT_EQ(ReviseItem(four, 40), 0);
    unsigned int const revised = four->GetObject()->GetRevisedStamp();
    ASSERT_EQ(Undo().status, 0);
    EXPECT_EQ(four->GetObject()->GetRevisedStamp(), revised + 1);
    EXPECT_EQ(Notifier().CheckObjectsFlags(), 0);
}

TEST_F(AKTreeHistoryTest, OnlyTheOutermostGroupEndNamesTheSteps)
{
    AKTree& tree = OpenDocument();
    ASSERT_EQ(History().ActionGroupBegin(), 0);
    ASSERT_EQ(History().ActionGroupBegin(), 0);
    AddItems(tree.GetRootNode(), kAKLinkModeLastChildren, {10});
    unsigned int result = 0xFFFF;
    // The inner end closes nothing but its own level: it reports 0 and leaves the record's name
    // alone. The kinds are kept for the outer end, which reports 0x101 for both creations.
    ASSERT_EQ(History().ActionGroupEnd(2, AKString("Inner"), &result), 0);
    EXPECT_EQ(result, 0u);
    EXPECT_EQ(NamesOfRecords(), (std::vector<std::string>{"Edit"}));
    AddItems(tree.GetRootNode(), kAKLinkModeLastChildren, {11});
    ASSERT_EQ(History().ActionGroupEnd(3, AKString("Outer"), &result), 0);
    EXPECT_EQ(result, 0x101u);
    EXPECT_EQ(NamesOfRecords(), (std::vector<std::string>{"Outer", "Outer"}));
    EXPECT_EQ(History().GetGroupDepth(), 0u);

    // An empty recorded group, and an end without a group.
    ASSERT_EQ(History().ActionGroupBegin(), 0);
    ASSERT_EQ(History().ActionGroupEnd(4, AKString("Empty"), &result), 0);
    EXPECT_EQ(result, 0u);
    // The seed shows that an end without a matching begin still writes 0. It also returns 0 and
    // must not rename the records of the group before it.
    result = 0xFFFF;
    ASSERT_EQ(History().ActionGroupEnd(4, AKString("None"), &result), 0);
    EXPECT_EQ(result, 0u);
    EXPECT_EQ(NamesOfRecords(), (std::vector<std::string>{"Outer", "Outer"}));
}

TEST_F(AKTreeHistoryTest, AGroupWhoseOnlyStepMergedStillReportsItsRevision)
{
    AKTree& tree = OpenDocument();
    Bytes const before = TreeBytes(tree);
    fSelection = AKTreeSelWithNode(&tree, ItemNode(tree, 5));
    unsigned int result = 0;
    ASSERT_EQ(History().ActionGroupBegin(), 0);
    ASSERT_EQ(ReviseItems(fSelection, 50, true), 0);
    // The group end labels the record, and a revision merges only into a record with the same
    // command and name. The group therefore has to end with the fixture's own values, or the
    // second revision would be appended.
    ASSERT_EQ(History().ActionGroupEnd(kHistTestCommand, HistTestName(), &result), 0);
    EXPECT_EQ(result, 0x801u);
    unsigned int const firstGroup = History().GetAction(0)->GetGroupNumber();

    ASSERT_EQ(History().ActionGroupBegin(), 0);
    // This group adds no record at all, since its revision goes into record 0. A result worked out
    // from newly added records would come out as 0 here, not as 0x801.
    ASSERT_EQ(ReviseItems(fSelection, 51, true), 0);
    ASSERT_EQ(History().ActionGroupEnd(kHistTestCommand, HistTestName(), &result), 0);
    EXPECT_EQ(result, 0x801u) << "the group did revise, although into the previous record";
    ASSERT_EQ(History().CountActions(), 1u);
    EXPECT_NE(History().GetAction(0)->GetGroupNumber(), firstGroup) << "the record now belongs to this group";

    Step const undone = Undo();
    ASSERT_EQ(undone.status, 0);
    EXPECT_EQ(undone.name, HistTestName());
    EXPECT_EQ(TreeBytes(tree), before);
}

TEST_F(AKTreeHistoryTest, AGroupBegunWhileDisabledNamesOnlyItsOwnSteps)
{
    AKTree& tree = OpenDocument();
    fName = AKString("First");
    AddItems(tree.GetRootNode(), kAKLinkModeLastChildren, {10});
    fName = AKString("Second");
    AddItems(tree.GetRootNode(), kAKLinkModeLastChildren, {11});
    // The group begins while recording is off and ends while it is on. The end must not take the
    // two earlier records for its own, which would rename them and make one undo take back all
    // three.
    History().SetTemporarilyDisabled();
    ASSERT_EQ(History().ActionGroupBegin(), 0);
    History().SetTemporarilyDisabledOff();
    fName = AKString("Third");
    AddItems(tree.GetRootNode(), kAKLinkModeLastChildren, {12});
    unsigned int result = 0;
    ASSERT_EQ(History().ActionGroupEnd(9, AKString("Group"), &result), 0);
    EXPECT_EQ(result, 0x101u);
    EXPECT_EQ(NamesOfRecords(), (std::vector<std::string>{"First", "Second", "Group"}));
    ASSERT_EQ(Undo().status, 0);
    EXPECT_EQ(History().GetCurrentPosition(), 2u) << "one step, not the whole history";
}

// --- The saved state ---

TEST_F(AKTreeHistoryTest, TheSavedStateIsReachedByUndoAndRedo)
{
    AKTree& tree = OpenDocument();
    EXPECT_FALSE(History().IsHistoryModified());
    AddItems(tree.GetRootNode(), kAKLinkModeLastChildren, {10});
    AddItems(tree.GetRootNode(), kAKLinkModeLastChildren, {11});
    EXPECT_TRUE(History().IsHistoryModified());
    // The saved state is kept as a position, here 2. Undo moves to 1 and the history is modified,
    // and redo returns to 2, where it is unmodified again.
    History().ResetHistoryModifiedFlag();
    EXPECT_FALSE(History().IsHistoryModified());
    ASSERT_EQ(Undo().status, 0);
    EXPECT_TRUE(History().IsHistoryModified());
    ASSERT_EQ(Redo().status, 0);
    EXPECT_FALSE(History().IsHistoryModified());
}

TEST_F(AKTreeHistoryTest, DroppingTheStepsToTheSavedStateLeavesTheDocumentModified)
{
    AKTree& tree = OpenDocument();
    AddItems(tree.GetRootNode(), kAKLinkModeLastChildren, {10});
    AddItems(tree.GetRootNode(), kAKLinkModeLastChildren, {11});
    AddItems(tree.GetRootNode(), kAKLinkModeLastChildren, {12});
    History().ResetHistoryModifiedFlag();  // saved at 3
    ASSERT_EQ(Undo().status, 0);
    // Recording at position 2 drops the undone third record and puts the new one in its place. The
    // saved position 3 belonged to the dropped record, so it has to be given up, or the equal
    // number would pass for the saved content.
    AddItems(tree.GetRootNode(), kAKLinkModeLastChildren, {13});
    EXPECT_EQ(History().GetCurrentPosition(), 3u);
    EXPECT_TRUE(History().IsHistoryModified()) << "position 3 again, but not the saved content";
    EXPECT_EQ(History().GetSavedPosition(), kAKTreeHistoryUnreachablePosition);
    // Two undos walk from 3 to 1, and the history stays modified at each end. Only a new reset,
    // here at position 1, makes a saved state reachable again.
    ASSERT_EQ(Undo().status, 0);
    ASSERT_EQ(Undo().status, 0);
    EXPECT_TRUE(History().IsHistoryModified()) << "no position leads back to it";
    History().ResetHistoryModifiedFlag();
    EXPECT_FALSE(History().IsHistoryModified());

    // A dropped tail that did not hold the saved position keeps it.
    ASSERT_EQ(Redo().status, 0);
    ASSERT_EQ(Undo().status, 0);
    // The position is 1 again, so this step drops the records 2 and 3. The saved position 1 lies
    // before them and stays valid, and the undo from 2 back to 1 finds it.
    AddItems(tree.GetRootNode(), kAKLinkModeLastChildren, {14});
    ASSERT_EQ(Undo().status, 0);
    EXPECT_FALSE(History().IsHistoryModified());
}

TEST_F(AKTreeHistoryTest, AMergeRewritingTheSavedStepLeavesTheDocumentModified)
{
    AKTree& tree = OpenDocument();
    fSelection = AKTreeSelWithNode(&tree, ItemNode(tree, 6));
    ASSERT_EQ(ReviseItems(fSelection, 60), 0);
    History().ResetHistoryModifiedFlag();
    // The merge leaves the position at 1 but changes what that position stands for, from the value
    // 60 to 61. Comparing positions alone would wrongly report the saved state.
    ASSERT_EQ(ReviseItems(fSelection, 61, true), 0);
    EXPECT_EQ(History().GetCurrentPosition(), 1u);
    EXPECT_TRUE(History().IsHistoryModified());

    // A merge after the saved step leaves the saved state where it was.
    fSelection = AKTreeSelWithNode(&tree, ItemNode(tree, 4));
    History().ResetHistoryModifiedFlag();  // saved at 1
    // Another selection keeps this revision from merging into the saved record, so it becomes
    // record 2. The next one merges into record 2, and one undo leads back to the saved position
    // 1.
    ASSERT_EQ(ReviseItems(fSelection, 40), 0);
    ASSERT_EQ(ReviseItems(fSelection, 41, true), 0);
    EXPECT_TRUE(History().IsHistoryModified());
    ASSERT_EQ(Undo().status, 0);
    EXPECT_FALSE(History().IsHistoryModified());
}

}  // namespace
