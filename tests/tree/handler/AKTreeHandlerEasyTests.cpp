// Commands on the tree handler: one undo step per command named by its menu
// label, the steps under the current command with their list and pointer
// rules, nested groups, and the history's switches.

#include "tests/tree/fixtures/TreeTestClasses.h"

#include "foundation/system/AKIdlingCenter.h"
#include "foundation/system/AKStatus.h"
#include "tree/handler/AKTreeHandler.h"
#include "tree/history/AKTreeHistoryAction.h"
#include "tests/tree/fixtures/HandlerTestFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

// Runs the handler's DoEasy calls on small documents and checks the tree's shape, the undo steps
// and the status they leave. Steps between DoEasyStart and DoEasyEnd gather into one history step
// that carries the command's ID and label, while a step made alone becomes a history step of its
// own. Documents start as F[1,2,3],4,G[5],6: folders by name with their children in brackets,
// items by value. Each test makes its own handler, but the list of deleted TestItem values is
// static, so tests that read it clear it first.
class AKTreeHandlerEasyTest : public HandlerTreeTest
{
protected:
    // The leading :: is needed: inside the class the plain name finds this member, which takes a
    // handler and not a tree.
    static std::string Shape(AKTreeHandler const& h) { return ::Shape(*h.GetTree()); }
    // A null node gives a null object, which the deletion steps take as nothing to do and answer
    // with 0. A lookup that found nothing would then show in the shape or the step count, not in
    // the status.
    static AKObject* Obj(AKNode* node) { return node != nullptr ? node->GetObject() : nullptr; }
    // Keeps the order given. The move and copy tests rely on that when they pass objects against
    // tree order.
    static ATObjectArray<AKObject> List(std::initializer_list<AKObject*> objects)
    {
        ATObjectArray<AKObject> list;
        for (AKObject* object : objects)
            list.Push(object);
        return list;
    }
    // Matches by value, since a deleted object can no longer be asked. Tests therefore give the
    // objects they follow values that the document does not hold, such as 71.
    static bool WasDeleted(unsigned int value)
    {
        auto const& values = TestItem::DeletedValues();
        return std::find(values.begin(), values.end(), value) != values.end();
    }
    // Drops CanUndo's own answer, so a test that needs to know whether a step exists has to call
    // CanUndo itself.
    static AKString UndoName(AKTreeHandler const& h, int* commandID = nullptr)
    {
        AKString name;
        h.CanUndo(commandID, &name);
        return name;
    }
};

// --- One command, one step ---

TEST_F(AKTreeHandlerEasyTest, ACommandOfThreeCreationsIsOneUndoStepNamedByItsMenuLabel)
{
    TestTreeHandler& h = NewDocumentHandler();
    TreeSnapshot const before = SnapshotOf(*h.GetTree());

    ASSERT_EQ(h.DoEasyStart(TestCommand(77, "New Set"), nullptr), 0);
    EXPECT_EQ(h.GetCurrentCommand().GetCommandID(), 77);
    AKObject* folder = NewFolder("S");
    AKObject* inside = NewItem(8);
    AKObject* beside = NewItem(9);
    // The folder goes in first because the next two calls use it as their target; its pointer
    // still holds, as the tree took the object. Item 9 is linked before the folder and so lands
    // between 6 and S.
    ASSERT_EQ(h.DoEasyAddNewObject(&folder, Obj(h.GetTree()->GetRootNode()), kAKLinkModeLastChildren), 0);
    ASSERT_EQ(h.DoEasyAddNewObject(&inside, folder, kAKLinkModeFirstChildren), 0);
    ASSERT_EQ(h.DoEasyAddNewObject(&beside, folder, kAKLinkModeBefore), 0);
    // In the results checked here the low byte is 1 for a command done, 2 for an undo and 4 for a
    // redo, and the rest follows the kind of change. The creation ends with 0x101, its undo, which
    // deletes, gives 0x202, and its redo gives 0x104.
    EXPECT_EQ(h.DoEasyEnd(), 0x101u);
    EXPECT_EQ(Shape(h), "F[1,2,3],4,G[5],6,9,S[8]");
    // The end puts the current command back to ID 0 and an empty label, so a later step does not
    // take this command's name.
    EXPECT_EQ(h.GetCurrentCommand().GetCommandID(), 0);
    EXPECT_TRUE(h.GetCurrentCommand().GetMenuLabel().IsEmpty());

    int commandID = 0;
    EXPECT_EQ(UndoName(h, &commandID), AKString("New Set")) << "the menu label, not another of the entry's strings";
    EXPECT_EQ(commandID, 77);
    AKTreeActionParam undo(h.GetTree());
    ASSERT_EQ(h.DoUndo(undo), 0);
    EXPECT_EQ(undo.GetActionName(), AKString("New Set"));
    EXPECT_EQ(undo.GetResultFlags(), 0x202u);
    EXPECT_EQ(SnapshotOf(*h.GetTree()).chunk, before.chunk) << "all three gone at once";
    // Had the three creations been steps of their own, two would still be left to undo here.
    EXPECT_FALSE(h.CanUndo(nullptr, nullptr));

    AKTreeActionParam redo(h.GetTree());
    ASSERT_EQ(h.DoRedo(redo), 0);
    EXPECT_EQ(redo.GetResultFlags(), 0x104u);
    EXPECT_EQ(Shape(h), "F[1,2,3],4,G[5],6,9,S[8]");
}

TEST_F(AKTreeHandlerEasyTest, AStepOutsideACommandIsAnUnnamedStepOfItsOwn)
{
    TestTreeHandler& h = NewDocumentHandler();
    AKObject* item = Obj(Item(h, 4));
    ASSERT_EQ(h.DoEasyMoveObject(nullptr, &item, Obj(Item(h, 6)), kAKLinkModeAfter), 0);
    AKObject* other = Obj(Item(h, 1));
    ASSERT_EQ(h.DoEasyDeleteObject(&other), 0);
    EXPECT_EQ(h.GetHistory().CountActions(), 2u);
    // Starts at -1, so the 0 expected below must have been written by CanUndo.
    int commandID = -1;
    EXPECT_EQ(UndoName(h, &commandID), AKString("Unnamed Action"));
    EXPECT_EQ(commandID, 0);
    AKTreeActionParam undo(h.GetTree());
    ASSERT_EQ(h.DoUndo(undo), 0);
    EXPECT_EQ(Shape(h), "F[1,2,3],G[5],6,4") << "one step undone, the move stays";
}

TEST_F(AKTreeHandlerEasyTest, TheResultOfACommandFollowsWhatWasRecordedOrPerformed)
{
    struct Row {
        char const* what;
        bool open;
        bool disabled;
        bool deleteSomething;
        unsigned int expected;
    };
    // A deletion gives 0x201 in every row that has one, recorded or not. Without a change the
    // answer depends on the history: 0x0 when it is open, 0x1 when it is closed.
    Row const rows[] = {
        {"recorded, a deletion", true, false, true, 0x201},
        {"recorded, nothing", true, false, false, 0x0},
        {"history closed, a deletion", false, false, true, 0x201},
        {"history closed, nothing", false, false, false, 0x1},
        {"history disabled, a deletion", true, true, true, 0x201},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.what);
        TestTreeHandler& h = NewDocumentHandler(kAKTreeOptionDeferredDelete, row.open);
        // Switched off before the command starts, so that the whole command runs unrecorded.
        if (row.disabled)
            h.SetHistoryTemporarilyDisabled();
        ASSERT_EQ(h.DoEasyStart(TestCommand(5, "Clear"), nullptr), 0);
        if (row.deleteSomething) {
            AKObject* item = Obj(Item(h, 4));
            ASSERT_EQ(h.DoEasyDeleteObject(&item), 0);
        }
        EXPECT_EQ(h.DoEasyEnd(), row.expected);
        // Only the first row expects a step. The empty command in an open history leaves none
        // behind.
        EXPECT_EQ(h.GetHistory().CountActions(), row.open && !row.disabled && row.deleteSomething ? 1u : 0u);
    }
}

TEST_F(AKTreeHandlerEasyTest, NestedGroupsStayOneStepUnderTheCurrentCommand)
{
    TestTreeHandler& h = NewDocumentHandler();
    ASSERT_EQ(h.DoEasyStart(TestCommand(12, "Tidy"), nullptr), 0);
    ASSERT_EQ(h.DoEasyActionGroupBegin(), 0);
    AKObject* six = Obj(Item(h, 6));
    ASSERT_EQ(h.DoEasyDeleteObject(&six), 0);
    // Preset to a value no end reports here, so the 0 below has to be written by the call.
    unsigned int inner = 0xFFFF;
    ASSERT_EQ(h.DoEasyActionGroupEnd(&inner), 0);
    EXPECT_EQ(inner, 0u) << "only the outermost end reports";
    EXPECT_EQ(h.GetCurrentCommand().GetCommandID(), 12) << "the command stays";
    AKObject* four = Obj(Item(h, 4));
    ASSERT_EQ(h.DoEasyMoveObject(nullptr, &four, Obj(Folder(h, "G")), kAKLinkModeLastChildren), 0);
    // The deletion in the inner group and the move after it both count: 0x601 is the 0x201 of a
    // deletion with the 0x400 of a move added.
    EXPECT_EQ(h.DoEasyEnd(), 0x601u);

    EXPECT_EQ(UndoName(h), AKString("Tidy"));
    AKTreeActionParam undo(h.GetTree());
    // One undo brings 6 back and takes 4 out of G again, so the inner group did not become a step
    // of its own.
    ASSERT_EQ(h.DoUndo(undo), 0);
    EXPECT_EQ(Shape(h), "F[1,2,3],4,G[5],6");
    EXPECT_FALSE(h.CanUndo(nullptr, nullptr));
}

// A refused step leaves the command open; its end closes it with what the
// earlier steps recorded.
TEST_F(AKTreeHandlerEasyTest, AFailedStepInsideACommandLeavesItForTheEnd)
{
    TestTreeHandler& h = NewDocumentHandler();
    ASSERT_EQ(h.DoEasyStart(TestCommand(3, "Mixed"), nullptr), 0);
    AKObject* one = Obj(Item(h, 1));
    ASSERT_EQ(h.DoEasyDeleteObject(&one), 0);
    AKObject* four = Obj(Item(h, 4));
    // Items take no children, so the move under 6 is refused. The refusal neither takes back the
    // deletion before it nor closes the group, whose depth stays 1.
    EXPECT_EQ(h.DoEasyMoveObject(nullptr, &four, Obj(Item(h, 6)), kAKLinkModeLastChildren),
              kAKErrorTreeHandlerIncompatibleLink);
    EXPECT_EQ(h.GetHistory().GetGroupDepth(), 1u);
    // 0x201 and not 0x601: the refused move adds nothing to the result.
    EXPECT_EQ(h.DoEasyEnd(), 0x201u);
    EXPECT_EQ(h.GetHistory().GetGroupDepth(), 0u);
    EXPECT_EQ(UndoName(h), AKString("Mixed"));
}

// --- Lists and pointers ---

TEST_F(AKTreeHandlerEasyTest, DeletionsEmptyTheListAndClearThePointerWhateverHappens)
{
    TestTreeHandler& h = NewDocumentHandler();
    ATObjectArray<AKObject> list = List({Obj(Item(h, 1)), Obj(Item(h, 2))});
    EXPECT_EQ(h.DoEasyDeleteObjects(&list), 0);
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(Shape(h), "F[3],4,G[5],6");

    // Refused: the root.
    list = List({Obj(h.GetTree()->GetRootNode())});
    // The list is emptied even though the root was not deleted, so a caller that still needs the
    // objects after a refusal must keep its own pointers.
    EXPECT_EQ(h.DoEasyDeleteObjects(&list), kAKErrorTreeHandlerBadTreeSelType);
    EXPECT_TRUE(list.IsEmpty());
    AKObject* root = Obj(h.GetTree()->GetRootNode());
    EXPECT_EQ(h.DoEasyDeleteObject(&root), kAKErrorTreeHandlerBadTreeSelType);
    EXPECT_EQ(root, nullptr);

    // Nothing to do.
    EXPECT_EQ(h.DoEasyDeleteObjects(nullptr), 0);
    AKObject* none = nullptr;
    EXPECT_EQ(h.DoEasyDeleteObject(&none), 0);
    EXPECT_EQ(h.DoEasyDeleteObject(nullptr), 0);
    EXPECT_EQ(Shape(h), "F[3],4,G[5],6");
    // Only the first deletion is recorded; the refusals and the calls with nothing to do add no
    // step.
    EXPECT_EQ(h.GetHistory().CountActions(), 1u);
}

TEST_F(AKTreeHandlerEasyTest, AdditionsDeleteTheObjectsTheTreeDidNotTake)
{
    TestTreeHandler& h = NewDocumentHandler();
    TestItem::DeletedValues().clear();
    // Items take no children.
    ATObjectArray<AKObject> list = List({NewItem(71), NewItem(72)});
    // The caller gives up new objects with the call: refused ones are deleted and the list is
    // emptied, so they must not be used or deleted again afterwards.
    EXPECT_EQ(h.DoEasyAddNewObjects(&list, Obj(Item(h, 4)), kAKLinkModeLastChildren),
              kAKErrorTreeHandlerIncompatibleLink);
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_TRUE(WasDeleted(71) && WasDeleted(72));

    AKObject* single = NewItem(73);
    EXPECT_EQ(h.DoEasyAddNewObject(&single, Obj(Item(h, 4)), kAKLinkModeLastChildren),
              kAKErrorTreeHandlerIncompatibleLink);
    EXPECT_EQ(single, nullptr);
    EXPECT_TRUE(WasDeleted(73));

    // Added: the list keeps the objects, now the tree's.
    list = List({NewItem(74)});
    EXPECT_EQ(h.DoEasyAddNewObjects(&list, Obj(Item(h, 4)), kAKLinkModeAfter), 0);
    ASSERT_EQ(list.Count(), 1u);
    EXPECT_TRUE(h.GetTree()->IsOwnerOfObject(list[0]));
    EXPECT_EQ(Shape(h), "F[1,2,3],4,74,G[5],6");
}

// An addition that reached the tree but could not be recorded used to have
// its objects deleted from under their nodes.
TEST_F(AKTreeHandlerEasyTest, AnAdditionThatCouldNotBeRecordedKeepsTheObjectsTheTreeTook)
{
    TestTreeHandler& h = NewDocumentHandler();
    TestItem::DeletedValues().clear();
    AKObject* single = NewItem(81);
    // Lets the tree take the object and then makes the history's write fail. It is set again
    // before the second addition, which is to fail in the same way.
    AKTreeHistory::SetNextWriteFailureForTesting(kAKErrorChunkBadItemCount);
    EXPECT_EQ(h.DoEasyAddNewObject(&single, Obj(Folder(h, "G")), kAKLinkModeLastChildren), kAKErrorChunkBadItemCount);
    // The status alone does not tell who owns the object. A pointer left non-null means the tree
    // has it, while an addition refused by the tree clears it.
    EXPECT_NE(single, nullptr);
    EXPECT_TRUE(h.GetTree()->IsOwnerOfObject(single));

    ATObjectArray<AKObject> list = List({NewItem(82)});
    AKTreeHistory::SetNextWriteFailureForTesting(kAKErrorChunkBadItemCount);
    EXPECT_EQ(h.DoEasyAddNewObjects(&list, Obj(Folder(h, "G")), kAKLinkModeLastChildren), kAKErrorChunkBadItemCount);
    // The list gives no such sign: it is emptied although the tree owns 82, which then has to be
    // looked up in the tree.
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(Shape(h), "F[1,2,3],4,G[5,81,82],6");
    EXPECT_FALSE(WasDeleted(81) || WasDeleted(82));
    // Neither addition can be undone: 81 and 82 stay in G without a step.
    EXPECT_EQ(h.GetHistory().CountActions(), 0u);
}

TEST_F(AKTreeHandlerEasyTest, MovesTellWhetherLinksChanged)
{
    TestTreeHandler& h = NewDocumentHandler();
    // Starts true, to prove that false is written even when there is nothing to move.
    bool moved = true;
    ATObjectArray<AKObject> empty;
    EXPECT_EQ(h.DoEasyMoveObjects(&moved, &empty, Obj(Folder(h, "F")), kAKLinkModeLastChildren), 0);
    EXPECT_FALSE(moved);
    EXPECT_EQ(h.GetHistory().CountActions(), 0u);
    moved = true;
    // Without a list the target is not needed either: a null target and no link mode still give 0.
    EXPECT_EQ(h.DoEasyMoveObjects(&moved, nullptr, nullptr, kAKLinkModeNone), 0);
    EXPECT_FALSE(moved);

    ATObjectArray<AKObject> list = List({Obj(Item(h, 6)), Obj(Item(h, 4))});
    // Passed as 6, 4 but placed as 4, 6: the nodes go in tree order, not in the order of the list.
    EXPECT_EQ(h.DoEasyMoveObjects(&moved, &list, Obj(Folder(h, "F")), kAKLinkModeFirstChildren), 0);
    EXPECT_TRUE(moved);
    EXPECT_EQ(list.Count(), 2u) << "the list is left as it was";
    EXPECT_EQ(Shape(h), "F[4,6,1,2,3],G[5]");

    AKObject* five = Obj(Item(h, 5));
    // Item 5 is already the last child of G, so no link changes. That is a success without a step,
    // and only the flag tells it from a real move.
    EXPECT_EQ(h.DoEasyMoveObject(&moved, &five, Obj(Folder(h, "G")), kAKLinkModeLastChildren), 0);
    EXPECT_FALSE(moved) << "already there";
    EXPECT_EQ(five, Obj(Item(h, 5)));
    EXPECT_EQ(h.DoEasyMoveObject(&moved, &five, Obj(Item(h, 1)), kAKLinkModeLastChildren),
              kAKErrorTreeHandlerIncompatibleLink);
    EXPECT_FALSE(moved);
    EXPECT_EQ(h.GetHistory().CountActions(), 1u);
}

TEST_F(AKTreeHandlerEasyTest, CopiesHandBackTheCopiesObjects)
{
    TestTreeHandler& h = NewDocumentHandler();
    TestTreeHandler& other = NewDocumentHandler();
    // Holds an object beforehand, so the count of 2 below shows that the call replaces the content
    // and does not add to it.
    ATObjectArray<AKObject> copies = List({Obj(Item(h, 1))});

    // From another document (several objects, normalised there).
    ATObjectArray<AKObject> source = List({Obj(Item(other, 6)), Obj(Item(other, 5))});
    // Passed as 6, 5 and copied as 5, 6 in front of G's own 5, which gives G[5,6,5].
    ASSERT_EQ(h.DoEasyCopyObjects(&copies, &source, Obj(Folder(h, "G")), kAKLinkModeFirstChildren), 0);
    ASSERT_EQ(copies.Count(), 2u);
    EXPECT_TRUE(h.GetTree()->IsOwnerOfObjects(copies));
    EXPECT_EQ(Shape(h), "F[1,2,3],4,G[5,6,5],6") << "in the source's tree order";
    EXPECT_EQ(::Shape(*other.GetTree()), "F[1,2,3],4,G[5],6");

    // Refused, or nothing to copy: emptied.
    AKObject* four = Obj(Item(h, 4));
    EXPECT_EQ(h.DoEasyCopyObject(&copies, &four, Obj(Item(h, 6)), kAKLinkModeLastChildren),
              kAKErrorTreeHandlerIncompatibleLink);
    EXPECT_TRUE(copies.IsEmpty());
    // Filled again, so that the empty list below is the work of this call and not of the refusal
    // before it.
    copies = List({four});
    EXPECT_EQ(h.DoEasyCopyObject(&copies, nullptr, Obj(Item(h, 6)), kAKLinkModeAfter), 0);
    EXPECT_TRUE(copies.IsEmpty());

    // Two items of this document now hold 6, so the target here and the check below rely on the
    // lookup giving the same node both times.
    EXPECT_EQ(h.DoEasyCopyObject(&copies, &four, Obj(Item(h, 6)), kAKLinkModeAfter), 0);
    EXPECT_EQ(four, Obj(Item(h, 4))) << "the pointer is left as it was";
    ASSERT_EQ(copies.Count(), 1u);
    EXPECT_EQ(copies[0]->GetNodeOwner()->GetPrev(), Item(h, 6));
}

TEST_F(AKTreeHandlerEasyTest, RevisionsUnderACommandNeverMerge)
{
    TestTreeHandler& h = NewDocumentHandler();
    AKDictionary const info;
    AKObject* four = Obj(Item(h, 4));
    // The object is changed first and the call then records its state, so the two calls record 40
    // and 400.
    static_cast<TestItem*>(four)->SetValue(40);
    ASSERT_EQ(h.DoEasyReviseObject(&four, info, false), 0);
    static_cast<TestItem*>(four)->SetValue(400);
    ASSERT_EQ(h.DoEasyReviseObject(&four, info, false), 0);
    EXPECT_EQ(four, Obj(Item(h, 400)));
    // Two revisions of one object in a row stay two steps, so one undo goes back to 40 and not to
    // 4.
    EXPECT_EQ(h.GetHistory().CountActions(), 2u);
    ATObjectArray<AKObject> none;
    EXPECT_EQ(h.DoEasyReviseObjects(&none, info, false), 0);
    EXPECT_EQ(h.GetHistory().CountActions(), 2u);

    AKTreeActionParam undo(h.GetTree());
    ASSERT_EQ(h.DoUndo(undo), 0);
    // Read through the pointer taken before the undo: the test needs the undo to rewrite the
    // object in place, not to replace it.
    EXPECT_EQ(static_cast<TestItem*>(four)->GetValue(), 40u);
}

TEST_F(AKTreeHandlerEasyTest, TheCommandsClientReachesMovesCopiesAndAdditionsOnly)
{
    TestTreeHandler& h = NewDocumentHandler();
    TestPostTreatmentClient client;
    ASSERT_EQ(h.DoEasyStart(TestCommand(21, "Arrange"), &client), 0);
    EXPECT_EQ(h.GetCurrentPostTreatmentClient(), &client);
    // Each kind of step runs once under the command. The deletion comes last because the move, the
    // copy and the revision need item 4.
    AKObject* four = Obj(Item(h, 4));
    ASSERT_EQ(h.DoEasyMoveObject(nullptr, &four, Obj(Item(h, 6)), kAKLinkModeAfter), 0);
    ATObjectArray<AKObject> copies;
    ASSERT_EQ(h.DoEasyCopyObject(&copies, &four, Obj(Folder(h, "G")), kAKLinkModeLastChildren), 0);
    AKObject* added = NewItem(9);
    ASSERT_EQ(h.DoEasyAddNewObject(&added, Obj(Folder(h, "G")), kAKLinkModeLastChildren), 0);
    AKDictionary const info;
    ASSERT_EQ(h.DoEasyReviseObject(&four, info, false), 0);
    ASSERT_EQ(h.DoEasyDeleteObject(&four), 0);
    h.DoEasyEnd();
    EXPECT_EQ(h.GetCurrentPostTreatmentClient(), nullptr);

    // The move and the copy; the addition carries the client but does not call it.
    ASSERT_EQ(client.fCalls.size(), 2u);
    EXPECT_EQ(client.fCalls[0].commandID, 21);
    // The client is given the node of the copy, not the one it was copied from.
    EXPECT_EQ(client.fCalls[1].nodeIDs, std::vector<AKNodeID>{copies[0]->GetID()});
}

// Objects of another document are never edited through this one: the
// builders select nothing of them, and a raw selection naming them is
// refused.
TEST_F(AKTreeHandlerEasyTest, ObjectsOfAnotherDocumentAreLeftAlone)
{
    TestTreeHandler& h = NewDocumentHandler();
    TestTreeHandler& other = NewDocumentHandler();
    TreeSnapshot const mine = SnapshotOf(*h.GetTree());
    TreeSnapshot const theirs = SnapshotOf(*other.GetTree());

    AKObject* foreign = Obj(Item(other, 4));
    // Nothing gets selected, hence the error for an empty selection. The pointer is cleared all
    // the same, though the object lives on in its own document, so it is fetched again for the
    // move.
    EXPECT_EQ(h.DoEasyDeleteObject(&foreign), kAKErrorTreeHandlerEmptyTreeSel);
    EXPECT_EQ(foreign, nullptr);
    foreign = Obj(Item(other, 4));
    bool moved = true;
    EXPECT_EQ(h.DoEasyMoveObject(&moved, &foreign, Obj(Folder(h, "F")), kAKLinkModeLastChildren),
              kAKErrorTreeHandlerEmptyTreeSel);
    EXPECT_FALSE(moved);

    struct Row {
        char const* what;
        // Takes the param by reference, so that the move row can add its target to the one the
        // loop prepared.
        std::function<int(AKTreeActionParam&)> run;
    };
    AKDictionary const info;
    Row const rows[] = {
        {"delete", [&](AKTreeActionParam& p) { return h.DoDelete(p); }},
        {"cut", [&](AKTreeActionParam& p) { return h.DoCutToPasteboard(p, nullptr); }},
        {"duplicate", [&](AKTreeActionParam& p) { return h.DoDuplicate(p); }},
        {"move",
         [&](AKTreeActionParam& p) { return h.DoMoveTo(p.WithTargetNode(Folder(h, "F"), kAKLinkModeLastChildren)); }},
        {"revise", [&](AKTreeActionParam& p) { return h.DoReviseObjects(p, info, false); }},
        {"copy out", [&](AKTreeActionParam& p) { return h.DoCopyToPasteboard(p, nullptr); }},
    };
    for (Row const& row : rows) {
        AKTreeActionParam param(h.GetTree());
        // One node from each document: a node that belongs here must not be enough to let the
        // selection through. Unlike the builders, the raw selection keeps both, as the count
        // shows.
        param.WithTreeRawSelNodes(NodesOf({Item(h, 6), Item(other, 4)}));
        ASSERT_EQ(param.GetTreeSel().CountNodes(), 2u);
        EXPECT_EQ(row.run(param), kAKErrorTreeHandlerBadTreeOwner) << row.what;
    }

    EXPECT_EQ(SnapshotOf(*h.GetTree()), mine);
    EXPECT_EQ(SnapshotOf(*other.GetTree()), theirs);
    EXPECT_EQ(h.GetHistory().CountActions(), 0u);
    // The refused cut and copy left nothing on the shared pasteboard.
    EXPECT_TRUE(AKTreePasteboard::sShared.IsEmpty());
}

// --- The history's switches ---

TEST_F(AKTreeHandlerEasyTest, TheDisableCountNeverDropsBelowZeroAndCloseResetsIt)
{
    TestTreeHandler& h = NewDocumentHandler();
    EXPECT_TRUE(h.IsHistoryOpened());
    EXPECT_TRUE(h.IsHistoryEnabled());
    // Expects 0 in every state of the history, because switching recording off does not stop the
    // edits themselves.
    auto deleteItem = [&](unsigned int value) {
        AKObject* object = Obj(Item(h, value));
        EXPECT_EQ(h.DoEasyDeleteObject(&object), 0);
    };

    // The count runs 1, 2, 1 over these three calls, so the history is still off after them.
    EXPECT_EQ(h.SetHistoryTemporarilyDisabled(), 0);
    EXPECT_EQ(h.SetHistoryTemporarilyDisabled(), 0);
    EXPECT_EQ(h.SetHistoryTemporarilyDisabledOff(), 0);
    EXPECT_FALSE(h.IsHistoryEnabled());
    deleteItem(1);
    EXPECT_EQ(h.GetHistory().CountActions(), 0u) << "disabled twice, enabled once";
    EXPECT_EQ(h.SetHistoryTemporarilyDisabledOff(), 0);
    // The count is already 0 here and has to stay there.
    EXPECT_EQ(h.SetHistoryTemporarilyDisabledOff(), 0);
    EXPECT_EQ(h.GetHistory().GetTemporaryDisableCount(), 0u);
    EXPECT_TRUE(h.IsHistoryEnabled());
    deleteItem(2);
    EXPECT_EQ(h.GetHistory().CountActions(), 1u);
    // One more disable would have cancelled a count that went below zero.
    h.SetHistoryTemporarilyDisabled();
    EXPECT_FALSE(h.IsHistoryEnabled());

    // Called while the count is 1, so the 0 read below comes from closing.
    h.CloseHistory();
    EXPECT_FALSE(h.IsHistoryOpened());
    // A count of 0 is not enough: the history must also be open to be enabled.
    EXPECT_FALSE(h.IsHistoryEnabled());
    EXPECT_EQ(h.GetHistory().GetTemporaryDisableCount(), 0u);
    EXPECT_FALSE(h.CanUndo(nullptr, nullptr));
    AKTreeActionParam undo(h.GetTree());
    EXPECT_EQ(h.DoUndo(undo), kAKErrorTreeHistoryClosed);

    // Enabled at once, since the count was reset. The step for item 2 is gone, so deleting 3
    // brings the number of steps to 1 and not 2.
    ASSERT_EQ(h.ReopenHistory(), 0);
    EXPECT_TRUE(h.IsHistoryEnabled());
    deleteItem(3);
    EXPECT_EQ(h.GetHistory().CountActions(), 1u);
    // Only run, on a history that holds a step; what it prints is not checked.
    h.DebugPrintHistory();
}

TEST_F(AKTreeHandlerEasyTest, StartingTheIdlingObjectsRegistersTheNotifier)
{
    TestTreeHandler& h = NewDocumentHandler();
    EXPECT_FALSE(h.GetNotifier().IsIdlingRegistered());
    // Making the handler does not register its notifier; this call does.
    h.StartIdlingObjects();
    EXPECT_TRUE(h.GetNotifier().IsIdlingRegistered());
}

}  // namespace
