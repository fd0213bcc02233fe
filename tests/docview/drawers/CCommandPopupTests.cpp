// The command popup of a dragged object: the commands offered for each kind
// of object and drag, its place near the view's edges, the parameters its
// commands run with, and, through real drags of the document view, drops
// on its icons and its fading when the drag goes away or ends.

#include "docview/drawers/CFloatPanelPopupCmd.h"

#include "control/handler/QVGandler.h"
#include "control/handler/QVGandlerParam.h"
#include "foundation/values/AKValueTyped.h"
#include "tree/nodes/AKNode.h"
#include "tree/selection/AKTreePasteboard.h"

#include "tests/docview/drawers/CLayerControlsFixtures.h"
#include "tests/control/handler/GandlerEnvironmentRegistered.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks the popup at two levels. Static functions are called directly for the command list, the
// placement and the command parameters; the rest goes through the renderer, where a touch down
// starts a drag, the view's controls create the popup, moves hover its slots and a release runs a
// command. State changes caused by distance or by the drag's end, as well as fading, need
// scheduled frames, so Run must follow before they are checked. The pasteboard is shared by the
// whole process and affects which commands are offered.
std::vector<int> IDs(std::vector<QVCommandInfo const*> const& commands)
{
    std::vector<int> ids;
    for (QVCommandInfo const* command : commands)
        ids.push_back(command->GetCommandID());
    return ids;
}

class CCommandPopupTest : public DrawersViewTest
{
protected:
    // Cleared before and after each test, because a track left on the shared pasteboard would add
    // a paste command and shift the slots of a sequence's popup.
    CCommandPopupTest() { AKTreePasteboard::sShared.Clear(); }
    ~CCommandPopupTest() override { AKTreePasteboard::sShared.Clear(); }

    static AKNodeID NodeID(QVObjectPoolable const* object) { return object->GetNodeOwner()->GetID(); }
    // Writes the parameter keys as literal words and the ID as a signed integer, so this drag is
    // built without the drag vocabulary's own constants.
    static LDragSource Drag(char const* type, QVObjectPoolable const* object)
    {
        AKDictionary parameters;
        parameters.SetValue(AKString("Type"), AKValueSetasAKString(AKString(type)));
        parameters.SetValue(AKString("ID"), AKValueSetasSInt(static_cast<long long>(NodeID(object))));
        return LDragSource(AKString("Label"), parameters);
    }
    // A drag of the object that starts at p, as a panel of the view starts
    // one: the touch goes down, then the drag takes over.
    CFloatPanelPopupCmd* StartDrag(char const* type, QVObjectPoolable const* object, AGPoint const& p)
    {
        // The touch must be down at p before the drag starts, as the drag takes over a touch in
        // progress; the later moves and the release then belong to it.
        renderer.DoTouchEvent(kLTouchDown, 1, 0, p, services.now);
        // A fatal assertion cannot be used in a function that returns a value, so callers check
        // the returned popup for null themselves.
        EXPECT_TRUE(renderer.StartDragAndDrop(Layer(), p, Drag(type, object), kLDragCopyNever));
        return Controls()->GetPopup();
    }
    // Moves and releases do not advance the clock; what needs a frame happens only in the next
    // Run.
    void DragTo(AGPoint const& p) { renderer.DoTouchEvent(kLTouchDrag, 1, 0, p, services.now); }
    void Release(AGPoint const& p) { renderer.DoTouchEvent(kLTouchUp, 1, 0, p, services.now); }
    // The window point over a slot of the popup.
    static AGPoint OverSlot(CFloatPanelPopupCmd const* popup, int slot)
    {
        // The centre of a slot: 16 of margin plus half of 60 gives 46, and 34 is half the height
        // of 68. Slot 1 is therefore hit at x = 106.
        return popup->ConvertCoordinatesForWindow(AGPoint{46.0 + 60.0 * slot, 34.0});
    }
};

}  // namespace

TEST_F(CCommandPopupTest, CommandsOfferedForEachObjectAndDrag)
{
    QVObjectPoolable* const track = doc.intro->GetFLSubTracks()[0];
    // The order counts as well as the content, since a command's index is also its slot in the
    // popup.
    std::vector<int> const edit = {kQVCmdID_EditDelete, kQVCmdID_EditCut, kQVCmdID_EditCopy, kQVCmdID_EditDuplicate};
    EXPECT_EQ(IDs(CFloatPanelPopupCmd::ComputeCommandList(track, AKString("Track"))), edit);
    EXPECT_EQ(IDs(CFloatPanelPopupCmd::ComputeCommandList(doc.intro, AKString("Sequence"))),
              (std::vector<int>{kQVCmdID_EditDelete, kQVCmdID_EditCut, kQVCmdID_EditCopy, kQVCmdID_EditDuplicate,
                                kQVCmdID_SequenceAddNewCursor, kQVCmdID_SequenceBounce, kQVCmdID_ViewSequenceToFit}));
    // Same object, different type word: the list depends on both the object and the way it is
    // dragged.
    EXPECT_EQ(IDs(CFloatPanelPopupCmd::ComputeCommandList(doc.intro, AKString("Cluster"))),
              (std::vector<int>{kQVCmdID_EditDelete, kQVCmdID_EditCut, kQVCmdID_EditCopy, kQVCmdID_EditDuplicate,
                                kQVCmdID_SequenceAddNewCursor}))
        << "no bounce nor to fit for the sequence's players";
    EXPECT_EQ(IDs(CFloatPanelPopupCmd::ComputeCommandList(doc.deck, AKString("Cursor"))),
              (std::vector<int>{kQVCmdID_EditDelete, kQVCmdID_EditCut, kQVCmdID_EditCopy, kQVCmdID_EditDuplicate,
                                kQVCmdID_CursorAddNewAtomic}));
    // A null object yields an empty list, not an error.
    EXPECT_TRUE(CFloatPanelPopupCmd::ComputeCommandList(nullptr, AKString("Track")).empty());

    // A track on the pasteboard can be pasted into a sequence: 8 slots.
    QVGandlerParam copy(&doc.document);
    // Copying through the real command handler fills the pasteboard that the command list
    // consults; a result of 0 means it succeeded.
    copy.GetTreeActionParam().WithTreeObject(track);
    ASSERT_EQ(QVGandler::sShared.DoCommand(kQVCmdID_EditCopy, copy, QVGandlerDoor::kSelectionNoDialogs), 0);
    std::vector<int> const sequence = IDs(CFloatPanelPopupCmd::ComputeCommandList(doc.intro, AKString("Sequence")));
    // The seven commands from before plus paste, which goes in after copy and moves duplicate and
    // those behind it one slot on.
    ASSERT_EQ(sequence.size(), 8u);
    EXPECT_EQ(sequence[3], kQVCmdID_EditPaste);
    EXPECT_EQ(IDs(CFloatPanelPopupCmd::ComputeCommandList(track, AKString("Track"))), edit)
        << "a track does not take a track";

    // Sizes: 60 per slot and 16 on each side, 68 high.
    CFloatPanelPopupCmd* const popup = StartDrag("Track", track, AGPoint{400, 300});
    ASSERT_NE(popup, nullptr);
    // A track has four commands: 4 * 60 + 2 * 16 = 272.
    EXPECT_EQ(popup->GetPanelExpectedSize(), (AGSize{272, 68}));
    // Half of 272 on each side of x = 400 gives 264 to 536; 34 above y = 300 gives 334, and the
    // height of 68 leads to 402. Larger y is higher up.
    EXPECT_EQ(popup->GetBounds(), (AGRect{264, 334, 536, 402})) << "centred 34 above the point";
}

TEST_F(CCommandPopupTest, PlaceStaysInsideTheView)
{
    struct Case {
        AGPoint p;
        AGSize view;
        AGRect expected;
    };
    AGSize const view{800, 600};
    // Near the top, 580 + 34 + 68 = 682 would pass 600 - 16, so the popup goes below, its upper
    // edge at 580 - 34 = 546. At y = -40 it would start at -6 and is raised to 16. A view 30 wide
    // cannot hold 272 plus margins, so x stays centred at 10 - 136 = -126.
    Case const cases[] = {
        {{400, 300}, view, {264, 334, 536, 402}},
        {{10, 300}, view, {16, 334, 288, 402}},               // shifted right to 16
        {{790, 300}, view, {512, 334, 784, 402}},             // shifted left to 800 - 16
        {{400, 580}, view, {264, 478, 536, 546}},             // below the point near the top
        {{400, -40}, view, {264, 16, 536, 84}},               // up to 16 from the bottom
        {{10, 300}, AGSize{30, 600}, {-126, 334, 146, 402}},  // a view too small: left alone
    };
    for (Case const& c : cases)
        EXPECT_EQ(CFloatPanelPopupCmd::ComputePlace(c.p, 272, c.view), c.expected) << c.p.x << ", " << c.p.y;
}

TEST_F(CCommandPopupTest, CommandParametersTargetTheDraggedObject)
{
    QVGandlerParam param;
    // Commands on existing objects get them as the selection; the document is found from the
    // dragged object, as the parameter starts without one.
    CFloatPanelPopupCmd::BuildCommandParam(kQVCmdID_EditDelete, &renderer, doc.deck, AKString("Cursor"), &param);
    EXPECT_EQ(param.GetDocument(), &doc.document);
    ASSERT_EQ(param.GetTreeActionParam().GetTreeSel().CountNodes(), 1u);
    EXPECT_EQ(param.GetTreeActionParam().GetTreeSel().FirstNode()->GetID(), NodeID(doc.deck));

    // The same parameter object is filled again. A command that adds something names a target node
    // and a link mode, so the new atomic becomes the cursor's last child.
    CFloatPanelPopupCmd::BuildCommandParam(kQVCmdID_CursorAddNewAtomic, &renderer, doc.deck, AKString("Cursor"),
                                           &param);
    EXPECT_EQ(param.GetTreeActionParam().GetTargetNode(), doc.deck->GetNodeOwner());
    EXPECT_EQ(param.GetTreeActionParam().GetLinkMode(), kAKLinkModeLastChildren);

    // Bounce: the sequence's time selection, else its whole interval, into
    // an automatic file.
    doc.intro->LowSetUserTimeAndSpan(10.0, 4.0, false);
    CFloatPanelPopupCmd::BuildCommandParam(kQVCmdID_SequenceBounce, &renderer, doc.intro, AKString("Sequence"), &param);
    AKTreeSel const& selection = param.GetTreeActionParam().GetTreeSel();
    ASSERT_TRUE(selection.HasTimeSel());
    EXPECT_DOUBLE_EQ(selection.GetTimeRange().beg, 8.0);
    EXPECT_DOUBLE_EQ(selection.GetTimeRange().end, 12.0);
    EXPECT_EQ(selection.FirstNode()->GetID(), NodeID(doc.intro));
    AKFilePath path;
    ASSERT_TRUE(param.GetOptionAsAKFilePath(AKString("ExportPath"), &path));
    // A fixed word in place of a path, so the bounce can run from a drop without asking for a
    // file.
    EXPECT_EQ(path.String(), AKString("#AUTO#"));
    // A span of zero counts as no time selection, so the bounce falls back to the full interval.
    doc.intro->LowSetUserTimeAndSpan(10.0, 0.0, false);
    CFloatPanelPopupCmd::BuildCommandParam(kQVCmdID_SequenceBounce, &renderer, doc.intro, AKString("Sequence"), &param);
    AKTimeIntv const full = doc.intro->GetFLFullIntv();
    EXPECT_DOUBLE_EQ(param.GetTreeActionParam().GetTreeSel().GetTimeRange().beg, full.beg);
    EXPECT_DOUBLE_EQ(param.GetTreeActionParam().GetTreeSel().GetTimeRange().end, full.end);

    // A sequence dragged as its players: every player of it.
    for (int k = 0; k < 2; ++k) {
        // Two players are added through the real command, so the selection has more than one node
        // to collect.
        QVGandlerParam add(&doc.document);
        add.GetTreeActionParam().WithTargetObject(doc.intro, kAKLinkModeLastChildren);
        ASSERT_EQ(QVGandler::sShared.DoCommand(kQVCmdID_SequenceAddNewCursor, add, QVGandlerDoor::kSelectionNoDialogs),
                  0);
    }
    ASSERT_EQ(doc.intro->GetFLSubPlayers().Count(), 2u);
    // With the type "Cluster" the selection holds the two players and not the sequence, so
    // deleting it would leave the sequence itself in place.
    CFloatPanelPopupCmd::BuildCommandParam(kQVCmdID_EditDelete, &renderer, doc.intro, AKString("Cluster"), &param);
    ASSERT_EQ(param.GetTreeActionParam().GetTreeSel().CountNodes(), 2u);
    EXPECT_EQ(param.GetTreeActionParam().GetTreeSel().GetNode(0)->GetID(), NodeID(doc.intro->GetFLSubPlayers()[0]));
}

TEST_F(CCommandPopupTest, DroppingOnAnIconRunsItsCommand)
{
    CFloatPanelPopupCmd* const popup = StartDrag("Cursor", doc.deck, AGPoint{400, 300});
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->GetState(), kCPopupStateShown);
    // Fading in advances with the frames; 0.3 s is enough to complete it.
    Run(0.3);
    EXPECT_DOUBLE_EQ(popup->GetOpacity(), 1.0) << "faded in";

    DragTo(OverSlot(popup, 1));
    EXPECT_EQ(popup->GetState(), kCPopupStateHovered);
    EXPECT_EQ(popup->GetHoveredSlot(), 1);
    EXPECT_EQ(popup->GetTip().GetLabel(), AKString("Cut"));
    DragTo(OverSlot(popup, 0));
    EXPECT_EQ(popup->GetHoveredSlot(), 0);
    EXPECT_EQ(popup->GetTip().GetLabel(), AKString("Delete")) << "the tip names the hovered command";
    // x = 8 lies inside the margin of 16, so no slot is hovered and the tip loses its label.
    DragTo(popup->ConvertCoordinatesForWindow(AGPoint{8, 34}));
    EXPECT_EQ(popup->GetHoveredSlot(), -1) << "the margin is no slot";
    EXPECT_TRUE(popup->GetTip().GetLabel().IsEmpty());
    DragTo(OverSlot(popup, 0));
    // The ID has to be read before the release: the drop deletes the cursor, and its pointer must
    // not be followed afterwards.
    AKNodeID const deckID = NodeID(doc.deck);
    Release(OverSlot(popup, 0));
    EXPECT_EQ(doc.document.GetTree()->GetNode(deckID), nullptr) << "deleted";
    EXPECT_EQ(doc.document.mLastNotifiedCommandID, kQVCmdID_EditDelete);
    EXPECT_EQ(popup->GetState(), kCPopupStateShown) << "kept until the drag has ended";
    Run(0.02);
    EXPECT_EQ(popup->GetState(), kCPopupStateHiding);
    // After a drop the chosen slot stays hovered while the popup fades, unlike a drag that goes
    // away, which resets it to -1.
    EXPECT_EQ(popup->GetHoveredSlot(), 0);
    Run(0.3);
    // From here on the popup pointer is dangling, so the controls are asked instead.
    EXPECT_EQ(Controls()->GetPopup(), nullptr) << "deleted once faded";
}

TEST_F(CCommandPopupTest, ToFitLocksTheViewInsteadOfRunningTheCommand)
{
    CFloatPanelPopupCmd* const popup = StartDrag("Sequence", doc.intro, AGPoint{400, 300});
    ASSERT_NE(popup, nullptr);
    ASSERT_EQ(popup->GetCommands().back()->GetCommandID(), kQVCmdID_ViewSequenceToFit);
    // To fit is the last command of a sequence, so its slot is the list's size less one; this
    // holds with or without a paste command.
    int const toFit = static_cast<int>(popup->GetCommands().size()) - 1;
    DragTo(OverSlot(popup, toFit));
    // Counted just before the release, so that anything the drop sends to the document would show
    // as a difference.
    int const notifications = doc.document.mNotifications;
    Release(OverSlot(popup, toFit));
    EXPECT_EQ(renderer.GetMasterMode(), kLMasterModeExclusive);
    EXPECT_EQ(doc.document.mNotifications, notifications) << "no command ran";
}

TEST_F(CCommandPopupTest, TheDragGoingFarOrEndingElsewhereFadesIt)
{
    CFloatPanelPopupCmd* popup = StartDrag("Cursor", doc.deck, AGPoint{400, 300});
    ASSERT_NE(popup, nullptr);
    // Kept as a copy, so the later points do not depend on the popup, which may be gone by then.
    AGRect const b = popup->GetBounds();  // {264, 334, 536, 402}

    // Leaving the popup and going 300 away from one corner only keeps it.
    DragTo(OverSlot(popup, 1));
    // 299 from the lower left corner but some 575 from the upper right one: being near either
    // corner is enough to keep the popup.
    DragTo(AGPoint{b.x1 - 299, b.y1});
    Run(0.02);
    EXPECT_EQ(popup->GetState(), kCPopupStateShown);
    // More than 300 from both corners: it fades.
    DragTo(AGPoint{b.x1 - 301, b.y1 - 100});
    Run(0.02);
    EXPECT_EQ(popup->GetState(), kCPopupStateHiding);
    EXPECT_EQ(popup->GetHoveredSlot(), -1);
    Run(0.3);
    EXPECT_EQ(Controls()->GetPopup(), nullptr);
    // The popup is gone but the drag is still running; it has to be released before the next one
    // can start.
    Release(AGPoint{10, 10});

    // A release elsewhere fades it at the next frame; a new drag replaces
    // a popup still shown.
    popup = StartDrag("Cursor", doc.deck, AGPoint{400, 300});
    ASSERT_NE(popup, nullptr);
    // About 139 from the popup's lower left corner, well within 300, so the fading that follows
    // can come only from the release.
    DragTo(AGPoint{300, 200});
    Release(AGPoint{300, 200});
    EXPECT_EQ(popup->GetState(), kCPopupStateShown);
    Run(0.02);
    EXPECT_EQ(popup->GetState(), kCPopupStateHiding);
    Run(0.3);
    EXPECT_EQ(Controls()->GetPopup(), nullptr);

    // A drag of another object is not the popup's business.
    popup = StartDrag("Sequence", doc.intro, AGPoint{400, 300});
    ASSERT_NE(popup, nullptr);
    AKString hint;
    // Called directly, with the point in the popup's own coordinates over slot 0. The drag's type
    // and ID do not match the popup's object, so it is refused and nothing gets hovered.
    EXPECT_FALSE(
        popup->ListenToDragSource(nullptr, kLDragEnter, false, AGPoint{46, 34}, Drag("Cursor", doc.deck), hint));
    EXPECT_EQ(popup->GetState(), kCPopupStateShown);
    // The matching drag also returns false on entering, so the return value alone does not tell
    // the two apart; the filled hint does.
    EXPECT_FALSE(
        popup->ListenToDragSource(nullptr, kLDragEnter, false, AGPoint{46, 34}, Drag("Sequence", doc.intro), hint))
        << "entering runs nothing";
    EXPECT_EQ(hint, AKString("Delete")) << "the hovered command names the drop";
    // Ends the drag still in progress before the fixture is torn down.
    Release(AGPoint{300, 200});
}
