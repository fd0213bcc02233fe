// The commands drawer on a real document: which group of buttons shows for
// the selection and which buttons can run, clicks that run their command
// (Delete as one undoable step) or act on the view's selection (Deselect),
// panic on a double click only, and the command button itself.

#include "docview/drawers/CPanelDrawerCommands.h"

#include "control/handler/QVGandler.h"
#include "docview/drawers/CLayerControls.h"

#include "tests/docview/drawers/CLayerControlsFixtures.h"
#include "tests/control/handler/GandlerEnvironmentRegistered.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Drives the commands drawer with the simulated clock and mouse of the view fixture, then a
// command button alone with a recording listener. The fixture's constructor opens the drawer, so
// each drawer test starts with its panel already following the selection. A selection made through
// the tree selector reaches the panel only as frames run, which is why most checks of group, title
// or enabled state come after a short Run. The id lists are the button groups, whose visibility is
// compared as a whole.
constexpr int kAlways[] = {kQVCmdID_EditSelectAll, kQVCmdID_EditSelectNone, kQVCmdID_EditUndo,
                           kQVCmdID_EditRedo,      kQVCmdID_EditCut,        kQVCmdID_EditCopy,
                           kQVCmdID_EditPaste,     kQVCmdID_EditDuplicate,  kQVCmdID_EditDelete};
constexpr int kObjects[] = {kQVCmdID_CursorGroup, kQVCmdID_CursorAttach, kQVCmdID_CursorDetach, kQVCmdID_SequenceGroup};
constexpr int kTrackParts[] = {kQVCmdID_TrackPartExtract, kQVCmdID_TrackPartCrop, kQVCmdID_TrackPartErase,
                               kQVCmdID_TrackPartReverse, kQVCmdID_TrackPartZxperMingle};

class CCommandsDrawerTest : public DrawersViewTest
{
protected:
    // The click lands on the opener's centre, and the frames after it let the drawer finish
    // sliding, so that later clicks find its buttons at their final places.
    CCommandsDrawerTest()
    {
        Click(Controls()->GetOpener(kCDrawerCommands));
        Run(0.3);
    }
    CPanelDrawerCommands* Panel() const
    {
        // The panel is the drawer's first child. The cast gives null if another kind of panel sits
        // there, and Button() follows the pointer unchecked.
        return dynamic_cast<CPanelDrawerCommands*>(Drawer(kCDrawerCommands)->GetChildren()[0]);
    }
    CCommandButton* Button(int id) const { return Panel()->GetCommandButton(id); }
    // Taking the array by reference lets N be deduced. The result holds one flag per id in list
    // order, so an id added to a list also changes the length the expectations must have (9, 4 and
    // 5 now).
    template <size_t N>
    std::vector<bool> Visible(int const (&ids)[N]) const
    {
        std::vector<bool> visible;
        for (int id : ids)
            visible.push_back(Button(id)->IsVisible());
        return visible;
    }
    bool Enabled(int id) const { return Button(id)->GetButton()->IsEnabled(); }
    std::string Title() const { return Panel()->GetTitle()->GetText().StdString(); }
};

}  // namespace

TEST_F(CCommandsDrawerTest, TheGroupFollowsTheSelectionAndButtonsAskTheHandler)
{
    // Fatal on purpose: everything below goes through this pointer.
    ASSERT_NE(Panel(), nullptr);
    EXPECT_EQ(Panel()->GetMode(), kCCommandsModeObjects);
    EXPECT_EQ(Visible(kAlways), std::vector<bool>(9, true));
    EXPECT_EQ(Visible(kObjects), std::vector<bool>(4, true));
    EXPECT_EQ(Visible(kTrackParts), std::vector<bool>(5, false));
    EXPECT_EQ(Title(), "No Selection");
    EXPECT_TRUE(Enabled(kQVCmdID_EditSelectAll));
    EXPECT_TRUE(Enabled(kQVCmdID_EditSelectNone));
    // Redo and Paste are not in this list, so the test claims nothing about them.
    for (int id : {kQVCmdID_EditUndo, kQVCmdID_EditCut, kQVCmdID_EditCopy, kQVCmdID_EditDuplicate, kQVCmdID_EditDelete,
                   kQVCmdID_CursorGroup})
        EXPECT_FALSE(Enabled(id)) << id << " cannot run on nothing";
    // Group and Extract share a place; the Delete button its own.
    EXPECT_EQ(Button(kQVCmdID_CursorGroup)->GetBounds(), Button(kQVCmdID_TrackPartCrop)->GetBounds());

    // A time range on a track: the track-part group.
    CTreeSelector& selector = renderer.GetTreeSelector();
    // Time 10 and span 4 give the sequence a range from 10 to 14 before its first track is
    // selected.
    doc.intro->LowSetUserTimeAndSpan(10.0, 4.0, false);
    ASSERT_TRUE(selector.LowDoObjectSelect(doc.intro->GetFLSubTracks()[0], true, 1));
    // Run steps 0.02 s at a time until the span is reached, so 0.05 s makes three frames (0.02,
    // 0.04, 0.06).
    Run(0.05);
    EXPECT_EQ(Panel()->GetMode(), kCCommandsModeTrackParts);
    EXPECT_EQ(Visible(kObjects), std::vector<bool>(4, false));
    EXPECT_EQ(Visible(kTrackParts), std::vector<bool>(5, true));
    EXPECT_TRUE(Enabled(kQVCmdID_TrackPartErase));
    EXPECT_NE(Title(), "No Selection");

    // Deselecting keeps the group; a sequence brings the object group back.
    ASSERT_TRUE(renderer.DoMenuCommand(kQVCmdID_EditSelectNone));
    Run(0.05);
    EXPECT_EQ(Title(), "No Selection");
    // The panel also starts in the object mode with nothing selected, so only coming here from the
    // track parts shows that an empty selection keeps the last group.
    EXPECT_EQ(Panel()->GetMode(), kCCommandsModeTrackParts);
    ASSERT_TRUE(selector.LowDoObjectSelect(doc.verse, false, 1));
    Run(0.05);
    EXPECT_EQ(Panel()->GetMode(), kCCommandsModeObjects);
    EXPECT_EQ(Visible(kObjects), std::vector<bool>(4, true));
    EXPECT_TRUE(Enabled(kQVCmdID_EditDelete));
    EXPECT_TRUE(Enabled(kQVCmdID_EditCopy));

    // Closed, the drawer stops following; opening brings it up to date.
    Controls()->DoAnimatedToggleShowHideCommands();
    Run(0.3);
    selector.SetTreeSelectMode(2, true);
    // This selection calls for the other group than the sequence before it, so a panel that still
    // followed would change its mode in the frames below.
    ASSERT_TRUE(selector.LowDoObjectSelect(doc.intro->GetFLSubTracks()[1], true, 1));
    Run(0.05);
    EXPECT_EQ(Panel()->GetMode(), kCCommandsModeObjects) << "idle while closed";
    Controls()->DoAnimatedToggleShowHideCommands();
    // No frame runs between the toggle and this check: opening itself must refresh the panel.
    EXPECT_EQ(Panel()->GetMode(), kCCommandsModeTrackParts);
}

TEST_F(CCommandsDrawerTest, DeleteRunsOneUndoableCommandAndDeselectStaysInTheView)
{
    CTreeSelector& selector = renderer.GetTreeSelector();
    ASSERT_TRUE(selector.LowDoObjectSelect(doc.verse, false, 1));
    Run(0.05);
    // The id is kept because the sequence is looked up in the tree after its deletion, when its
    // pointer must not be followed.
    AKNodeID const verseID = doc.verse->GetNodeOwner()->GetID();
    AKTree* const tree = doc.document.GetTree();

    Click(Button(kQVCmdID_EditDelete));
    EXPECT_EQ(doc.document.mLastNotifiedCommandID, kQVCmdID_EditDelete);
    EXPECT_EQ(tree->GetNode(verseID), nullptr) << "the sequence is gone";
    // Button states are refreshed by frames, so Undo gets some before it is checked and clicked.
    Run(0.05);
    EXPECT_TRUE(Enabled(kQVCmdID_EditUndo));
    Click(Button(kQVCmdID_EditUndo));
    EXPECT_NE(tree->GetNode(verseID), nullptr) << "one undo brings it back";

    // Deselect acts on the view's selection without the command handler.
    ASSERT_TRUE(selector.LowDoObjectSelect(doc.intro, false, 1));
    // Counted after the selection and just before the click, so an equal count afterwards means
    // the click alone notified nothing.
    int const notifications = doc.document.mNotifications;
    // No frame is needed after the selection here: Select None is enabled even with nothing
    // selected.
    Click(Button(kQVCmdID_EditSelectNone));
    EXPECT_TRUE(selector.GetCurrentTreeSel().IsEmpty());
    EXPECT_EQ(doc.document.mNotifications, notifications);
    Click(Button(kQVCmdID_EditSelectAll));
    EXPECT_FALSE(selector.GetCurrentTreeSel().IsEmpty());
}

TEST_F(CCommandsDrawerTest, TheDrawersOwnButtons)
{
    QVGandlerParam add(&doc.document);
    add.GetTreeActionParam().WithTargetObject(doc.intro, kAKLinkModeLastChildren);
    // The sequence was built with tracks only. It gets a player as its last child so that there is
    // something for panic to stop; 0 means the command succeeded.
    ASSERT_EQ(QVGandler::sShared.DoCommand(kQVCmdID_SequenceAddNewCursor, add, QVGandlerDoor::kSelectionNoDialogs), 0);
    ASSERT_TRUE(doc.intro->SetUserPlay(1));
    Click(Panel()->GetPanicButton());
    EXPECT_TRUE(doc.intro->IsFLSomeSubPlaying()) << "a single click does nothing";
    // DoubleClick sends a whole single click first, so the check above is what shows that the
    // second press does the stopping.
    DoubleClick(Panel()->GetPanicButton());
    EXPECT_FALSE(doc.intro->IsFLSomeSubPlaying());

    Click(Panel()->GetCloseButton());
    // Checked without a frame: the drawer counts as closed once the click is handled, not when it
    // has slid away.
    EXPECT_FALSE(Controls()->IsDrawerCommandsOpened());
}

// Messages are handed straight to the inner button's delegate, so no mouse event, drawer or
// document takes part.
TEST(CCommandButtonTest, FiresItsCommandOnClickOrOnDoubleClick)
{
    LFakeServices services;
    LTestRenderer renderer;
    LRecordingDelegate listener;
    QVCommandInfo const command(kQVCmdID_EditDelete, AKString(""), AKString("Delete"), AKString(""), AKString("Del"),
                                AKString(""), AKString(""));
    CCommandButtonArray array;
    CCommandButton* const button = array.NewButton(renderer.Main(), &listener, command);
    EXPECT_EQ(button->GetButton()->GetButtonText(), AKString("Del")) << "the short label first";
    EXPECT_EQ(array.GetButton(kQVCmdID_EditDelete), button);
    // Ids just outside the command range must give null, and so must an id for which the array
    // made no button.
    EXPECT_EQ(array.GetButton(kQVCommandIDFirst - 1), nullptr);
    EXPECT_EQ(array.GetButton(kQVCommandIDLast + 1), nullptr);
    EXPECT_EQ(array.GetButton(kQVCmdID_EditCut), nullptr);

    button->GetButton()->NotifyDelegate(LMessage(kLButtonMsgDoubleTap));
    EXPECT_TRUE(listener.messages.empty()) << "fires on a click";
    button->GetButton()->NotifyDelegate(LMessage(kLButtonMsgRelease));
    ASSERT_EQ(listener.messages.size(), 1u);
    EXPECT_EQ(listener.messages[0].code, kCCommandButtonMsg);
    // The message carries the command id as a number in x, which is how one delegate can tell many
    // buttons apart.
    EXPECT_DOUBLE_EQ(listener.messages[0].x, kQVCmdID_EditDelete);

    // Disruptive commands fire on a double click only.
    CCommandButton disruptive(renderer.Main(), QVCommandInfo(kQVCmdID_EditCut, AKString("Cut")), true);
    disruptive.SetDelegate(&listener);
    EXPECT_EQ(disruptive.GetButton()->GetButtonText(), AKString("Cut")) << "the menu label without short one";
    // The listener still holds the first button's message, so a count of 1 means the release was
    // ignored, and 2 that the double tap fired once.
    disruptive.GetButton()->NotifyDelegate(LMessage(kLButtonMsgRelease));
    EXPECT_EQ(listener.messages.size(), 1u);
    disruptive.GetButton()->NotifyDelegate(LMessage(kLButtonMsgDoubleTap));
    ASSERT_EQ(listener.messages.size(), 2u);
    EXPECT_DOUBLE_EQ(listener.messages[1].x, kQVCmdID_EditCut);

    // Visible and enabled are set together but stay independent: the button can be shown while its
    // inner button refuses clicks.
    disruptive.SetVisibleEnabled(true, false);
    EXPECT_TRUE(disruptive.IsVisible());
    EXPECT_FALSE(disruptive.GetButton()->IsEnabled());
    // The inner button has to fill the whole command button, here 160 x 32.
    disruptive.SetBounds(AGRect{0, 0, 160, 32});
    EXPECT_EQ(disruptive.GetButton()->GetBounds(), (AGRect{0, 0, 160, 32}));
}
