// The control layer on a real document: its buttons at their places, one
// right-hand drawer at a time, Escape's order, the lock step, the zoom
// buttons under the layer constraint, the warnings, select-mode bit 1
// following the commands drawer, the drag openers, panic on a double click
// only, and the supplies drawer kept in the document.

#include "docview/drawers/CLayerControls.h"

#include "docview/drawers/CPanelDrawerCommands.h"
#include "docview/drawers/CPanelDrawerHelpers.h"
#include "docview/drawers/CPanelDrawerSupplies.h"
#include "engine/preferences/QVPrefs.h"
#include "foundation/values/AKValueTyped.h"
#include "widgets/controls/LSimpleBlink.h"
#include "widgets/controls/LStaticPicture.h"

#include "tests/docview/drawers/CLayerControlsFixtures.h"
#include "tests/control/handler/GandlerEnvironmentRegistered.h"

#include <gtest/gtest.h>

namespace {

// Adds two helpers to the shared drawers fixture: a ready-made Escape press and a list of the
// lockables now showing. The tests read state from the layer through Controls() and drive it by
// clicks, menu commands or direct calls, using Run() to let animations pass.
class CLayerControlsTest : public DrawersViewTest
{
protected:
    // Sets just the pressed flag and the key code, so every other field keeps its default. No
    // release is sent after it: the tests expect the press alone to do the work.
    static LKeyEvent Escape()
    {
        LKeyEvent event;
        event.pressed = true;
        event.keyCode = kLKeyEscape;
        return event;
    }
    // Keeps the order of GetLockables(), which the exact vector comparisons below rely on: the
    // panic button must come before the supplies opener in that list. It reads the visibility flag
    // and not the opacity, so a button still fading out counts as visible.
    std::vector<LPanel*> VisibleLockables() const
    {
        std::vector<LPanel*> visible;
        for (CLayerControls::CLockable const& lockable : Controls()->GetLockables())
            if (lockable.panel->IsVisible())
                visible.push_back(lockable.panel);
        return visible;
    }
};

// A drag opener that the test drives by hand.
class FakeDragOpener : public LTestPanel
{
public:
    // The 1 by 1 bounds are a placeholder. The layer gives the opener its real place, as the
    // makers test checks for the players one.
    FakeDragOpener(LPanel* parent, AKString const& type) : LTestPanel(parent, AGRect{0, 0, 1, 1}), type(type) {}
    AKString type;
};

// Has the signature the makers table expects. Of the three strings the second alone is kept, so a
// test can tell which type the layer asked for.
LPanel* MakeFakeOpener(LPanel* parent, AKString const&, AKString const& type1, AKString const&)
{
    return new FakeDragOpener(parent, type1);
}

}  // namespace

TEST_F(CLayerControlsTest, ButtonsSitAtTheirPlacesAndTheRendererAsksTheLayer)
{
    CLayerControls* const controls = Controls();
    // The expected numbers are for a layer of 800 by 800 with y going up: the panic button is 56
    // units square and stands 8 units from the right edge and from the top.
    EXPECT_EQ(controls->GetPanicButton()->GetBounds(), (AGRect{736, 736, 792, 792}));
    EXPECT_EQ(controls->GetClipWarning()->GetBounds(), controls->GetPanicButton()->GetBounds());
    EXPECT_EQ(controls->GetOpener(kCDrawerSupplies)->GetBounds(), (AGRect{8, 8, 64, 36}));
    EXPECT_EQ(controls->GetOpener(kCDrawerSounds)->GetBounds(), (AGRect{736, 538, 792, 594}));
    EXPECT_EQ(controls->GetRotateRightButton()->GetBounds(), (AGRect{606, 8, 662, 64}));
    EXPECT_EQ(Drawer(kCDrawerCommands)->GetBounds(), (AGRect{558, 76, 808, 810}));
    // The drawer pokes 8 units out on the right and 10 at the top: its
    // content stays within the layer.
    LPanel const* const content = Drawer(kCDrawerCommands)->GetChildren()[0];
    EXPECT_EQ(content->GetBounds(), (AGRect{0, 0, 242, 724}));
    EXPECT_EQ(controls->GetRecorderBlink()->GetBounds(), (AGRect{44, 16, 52, 24}));
    EXPECT_EQ(controls->GetPanicButton()->GetTooltipID(AGPoint{1, 1}), 2u);
    for (CLayerControls::CLockable const& lockable : controls->GetLockables())
        EXPECT_DOUBLE_EQ(lockable.panel->GetOpacity(), 0.9);
    EXPECT_FALSE(controls->GetClipWarning()->IsVisible());
    EXPECT_FALSE(controls->GetOverloadWarning()->IsVisible());
    EXPECT_FALSE(controls->IsSomeDrawerOpened());

    // Anchored on the top right: a wider window keeps the panic button in
    // its corner, the supplies opener in the bottom left one.
    renderer.ResizeRenderer(AGRect{0, 0, 1000, 600});
    // The 8 unit margins hold at the new size: 1000 - 8 = 992 on the right and 600 - 8 = 592 at
    // the top.
    EXPECT_EQ(controls->GetPanicButton()->GetBounds(), (AGRect{936, 536, 992, 592}));
    EXPECT_EQ(controls->GetOpener(kCDrawerSupplies)->GetBounds(), (AGRect{8, 8, 64, 36}));
    EXPECT_EQ(controls->GetZoomDefaultButton()->GetBounds(), (AGRect{938, 8, 994, 64}));
    // The drawer stays 734 high with its top 10 above the layer, so at height 600 it runs from
    // -124 to 610. The content therefore starts at 124 within the drawer, which is the layer's y =
    // 0, and ends at 724, which is 600.
    EXPECT_EQ(content->GetBounds(), (AGRect{0, 124, 242, 724})) << "placed again though the drawer kept its size";

    // The renderer's questions reach the control layer, and those about
    // the layer of slates still reach that layer.
    EXPECT_TRUE(renderer.DoMenuCommand(kQVCmdID_ViewShowHideCommands));
    EXPECT_TRUE(controls->IsDrawerCommandsOpened());
    bool active = false;
    bool ticked = false;
    // Asks through the menu's own query, so the tick has to follow the drawer's state, not just
    // the command's success.
    ASSERT_TRUE(renderer.GetMenuCommandInfo(kQVCmdID_ViewShowHideCommands, &active, &ticked));
    EXPECT_TRUE(ticked);
    ASSERT_EQ(Layer()->GetSequenceSlates().Count(), 1u);
    EXPECT_EQ(renderer.Layers().FindSequenceSlate(doc.intro->GetID()),
              static_cast<LSlate*>(Layer()->GetSequenceSlates()[0]));
}

TEST_F(CLayerControlsTest, OneRightHandDrawerAtATimeAndEscapeClosesThemInOrder)
{
    CLayerControls* const controls = Controls();
    Click(controls->GetOpener(kCDrawerSounds));
    // The flags are in a fixed order: the steps below show commands at index 0, sounds at index 2
    // and players at index 3. Opened is the state asked for, so it changes on the click, before
    // the slide has run.
    EXPECT_EQ(RightHandOpened(), (std::vector<bool>{false, false, true, false, false}));
    Run(0.3);
    EXPECT_DOUBLE_EQ(Drawer(kCDrawerSounds)->GetOpenness(), 1.0);
    Click(controls->GetOpener(kCDrawerPlayers));
    EXPECT_EQ(RightHandOpened(), (std::vector<bool>{false, false, false, true, false}))
        << "the second closes the first";
    // Clicked while the players drawer is still opening, to show that the supplies drawer neither
    // waits for nor disturbs the right-hand group.
    Click(controls->GetOpener(kCDrawerSupplies));
    Run(0.3);
    EXPECT_TRUE(controls->IsDrawerSuppliesOpened()) << "the supplies drawer is not a right-hand one";
    EXPECT_FALSE(Drawer(kCDrawerSounds)->IsVisible()) << "closed at the end of its slide";

    // The commands toggle opens it alone, and a second toggle closes every
    // right-hand drawer.
    controls->DoAnimatedToggleShowHideCommands();
    EXPECT_EQ(RightHandOpened(), (std::vector<bool>{true, false, false, false, false}));
    controls->DoAnimatedToggleShowHideCommands();
    EXPECT_EQ(RightHandOpened(), (std::vector<bool>(5, false)));
    EXPECT_TRUE(Drawer(kCDrawerCommands)->IsVisible()) << "until its slide ends, over the openers";
    // Lets the closing drawer leave the screen first. While it slides it still covers the openers,
    // and the next click would not reach the players opener.
    Run(0.3);
    Click(controls->GetOpener(kCDrawerPlayers));

    // Escape: the players drawer, then the supplies drawer, then the lock.
    EXPECT_TRUE(renderer.DoKeyPressedOrReleased(Escape()));
    EXPECT_EQ(RightHandOpened(), (std::vector<bool>(5, false)));
    EXPECT_TRUE(controls->IsDrawerSuppliesOpened());
    EXPECT_TRUE(renderer.DoKeyPressedOrReleased(Escape()));
    EXPECT_FALSE(controls->IsDrawerSuppliesOpened());
    EXPECT_FALSE(controls->DoAnimatedCloseNextDrawer()) << "nothing left to close";
    // With both drawers closed, the next Escape has no drawer to close and must release the lock
    // instead, bringing the master mode back to 0.
    ASSERT_TRUE(renderer.SetMasterModeLocked(1));
    EXPECT_TRUE(renderer.DoKeyPressedOrReleased(Escape()));
    EXPECT_EQ(renderer.GetMasterMode(), 0);
}

// The fade is checked at its middle and its end, then cut short by an unlock. The visibility flag,
// not the opacity, tells whether a button is hidden: a hidden one already has its full 0.9 back.
TEST_F(CLayerControlsTest, LockingFadesTheButtonsOutAndClosesTheDrawers)
{
    CLayerControls* const controls = Controls();
    LPanel* const panic = controls->GetPanicButton();
    LPanel* const supplies = controls->GetOpener(kCDrawerSupplies);
    // Opens one drawer of each kind, so that the lock has both a right-hand drawer and the
    // supplies drawer to close.
    Click(controls->GetOpener(kCDrawerHelp));
    Click(supplies);
    Run(0.3);

    ASSERT_TRUE(renderer.DoMenuCommand(kQVCmdID_ViewLockUnlockLayer));
    EXPECT_FALSE(controls->IsSomeDrawerOpened());
    // Stops partway through the fade, so the opacity must lie strictly between 0 and 0.9. A much
    // shorter fade would fail here, and a much longer one after the next 0.3 s.
    Run(0.1);
    double const fading = controls->GetZoomInButton()->GetOpacity();
    EXPECT_GT(fading, 0.0);
    EXPECT_LT(fading, 0.9) << "fading";
    EXPECT_DOUBLE_EQ(panic->GetOpacity(), 0.9);
    Run(0.3);
    EXPECT_EQ(VisibleLockables(), (std::vector<LPanel*>{panic, supplies}));
    EXPECT_DOUBLE_EQ(controls->GetZoomInButton()->GetOpacity(), 0.9) << "given back for the next showing";

    // No frames are run before the checks that follow: unlocking must show the buttons at once,
    // with no fade in.
    ASSERT_TRUE(renderer.SetMasterModeLocked(0));
    EXPECT_EQ(VisibleLockables().size(), controls->GetLockables().Count());
    for (CLayerControls::CLockable const& lockable : controls->GetLockables())
        EXPECT_DOUBLE_EQ(lockable.panel->GetOpacity(), 0.9);

    // Unlocking halfway through the fade shows everything at once.
    ASSERT_TRUE(renderer.SetMasterModeLocked(1));
    Run(0.1);
    ASSERT_TRUE(renderer.SetMasterModeLocked(0));
    // Runs past the moment the interrupted fade would have ended. A fade left pending would hide
    // the buttons now, although the layer is unlocked.
    Run(0.3);
    EXPECT_EQ(VisibleLockables().size(), controls->GetLockables().Count());
    EXPECT_DOUBLE_EQ(controls->GetRotateLeftButton()->GetOpacity(), 0.9);

    // A sequence held exclusively hides the panic button too.
    ASSERT_EQ(Layer()->GetSequenceSlates().Count(), 1u);
    ASSERT_TRUE(renderer.DoMasterModeExclusiveWithSequence(doc.intro));
    Run(0.4);
    EXPECT_EQ(VisibleLockables(), (std::vector<LPanel*>{supplies}));
}

TEST_F(CLayerControlsTest, ZoomButtonsFollowTheLayerConstraint)
{
    // One row of the table: the zoom and rotation constraints and the buttons expected to show
    // under them. The constraint's first value stays 0 throughout.
    struct Case {
        uint8_t zoom;
        uint8_t rotation;
        bool zoomVisible;
        bool rotateVisible;
        bool defaultVisible;
    };
    // In these rows 0 and 1 leave a pair of buttons showing and 2 hides it. The default button
    // goes when both pairs are hidden: {0, 2} keeps it, since zooming is still free, while {2, 2}
    // hides all five buttons.
    Case const cases[] = {
        {0, 0, true, true, true},  {1, 1, true, true, true},    {0, 2, true, false, true},
        {2, 0, false, true, true}, {2, 2, false, false, false},
    };
    CLayerControls* const controls = Controls();
    for (Case const& c : cases) {
        renderer.GetConstraints().SetLayerGeoConstraint(LGeoConstraint{0, c.zoom, c.rotation});
        // The casts to int matter: a uint8_t would be streamed as a character, not as a number.
        SCOPED_TRACE(testing::Message() << "zoom " << int(c.zoom) << " rotation " << int(c.rotation));
        EXPECT_EQ(controls->GetZoomInButton()->IsVisible(), c.zoomVisible);
        EXPECT_EQ(controls->GetZoomOutButton()->IsVisible(), c.zoomVisible);
        EXPECT_EQ(controls->GetRotateLeftButton()->IsVisible(), c.rotateVisible);
        EXPECT_EQ(controls->GetRotateRightButton()->IsVisible(), c.rotateVisible);
        EXPECT_EQ(controls->GetZoomDefaultButton()->IsVisible(), c.defaultVisible);
    }
    // Unlocking shows every lockable, then the constraint hides again.
    renderer.GetConstraints().SetLayerGeoConstraint(LGeoConstraint{0, 0, 2});
    ASSERT_TRUE(renderer.SetMasterModeLocked(1));
    ASSERT_TRUE(renderer.SetMasterModeLocked(0));
    EXPECT_FALSE(controls->GetRotateLeftButton()->IsVisible());
    EXPECT_TRUE(controls->GetZoomDefaultButton()->IsVisible());
}

// Sends the press and the release separately, as Click would leave no time between them for the
// zoom to run.
TEST_F(CLayerControlsTest, HoldingAZoomButtonZoomsUntilItIsReleased)
{
    CLayerControls* const controls = Controls();
    double const zoom = Layer()->GetLayerPlace().zoom;
    AGPoint const p = Centre(controls->GetZoomInButton());
    renderer.DoTouchEvent(kLTouchDown, 1, 0, p, services.now);
    Run(0.3);
    double const zoomed = Layer()->GetLayerPlace().zoom;
    EXPECT_GT(zoomed, zoom) << "zooms while held";
    renderer.DoTouchEvent(kLTouchUp, 1, 0, p, services.now);
    Run(0.3);
    // Compared with the zoom read just before the release, not with the starting one. The 0.05
    // leaves room for a last small step, but not for another 0.3 s of zooming.
    EXPECT_NEAR(Layer()->GetLayerPlace().zoom, zoomed, 0.05) << "stops once released";
}

// The time is passed in by hand, so no frames are run. The load of 0.5 keeps the overload warning
// dark while the clip warning is tested, and the two are timed apart.
TEST_F(CLayerControlsTest, WarningsStayLitForATenthOfASecond)
{
    CLayerControls* const controls = Controls();
    LPanel* const clip = controls->GetClipWarning();
    LPanel* const overload = controls->GetOverloadWarning();
    // Lit at 10.0, so the warning is still on at 10.1 and off at 10.11, even though clipping has
    // stopped by the second call.
    controls->UpdateWarnings(true, 0.5, 10.0);
    EXPECT_TRUE(clip->IsVisible());
    EXPECT_FALSE(overload->IsVisible());
    controls->UpdateWarnings(false, 0.5, 10.1);
    EXPECT_TRUE(clip->IsVisible()) << "still lit at 0.1 s";
    controls->UpdateWarnings(false, 0.5, 10.11);
    EXPECT_FALSE(clip->IsVisible());

    controls->UpdateWarnings(false, 0.99, 11.0);
    EXPECT_FALSE(overload->IsVisible()) << "only above 0.99";
    // Same time as the call before, with a load just over the limit: it is the load that lights
    // the warning, not the passing of time.
    controls->UpdateWarnings(false, 0.995, 11.0);
    EXPECT_TRUE(overload->IsVisible());
    // 0.2 s after the last overload, which is past the tenth of a second, and with a low load: the
    // warning goes out.
    controls->UpdateWarnings(false, 0.2, 11.2);
    EXPECT_FALSE(overload->IsVisible());
}

// The first argument says whether recording is on and the second whether it is paused: steady
// light when recording, blinking when paused, dark when off.
TEST_F(CLayerControlsTest, BlinksFollowTheRecorderAndTheLoads)
{
    CLayerControls* const controls = Controls();
    LSimpleBlink const* const recorder = controls->GetRecorderBlink();
    controls->UpdateRecorderBlink(true, false);
    EXPECT_TRUE(recorder->IsPermanent());
    controls->UpdateRecorderBlink(true, true);
    EXPECT_TRUE(recorder->IsBlinking()) << "paused";
    controls->UpdateRecorderBlink(false, false);
    EXPECT_FALSE(recorder->IsBlinking() || recorder->IsPermanent());
    controls->UpdateLoadingBlink(true);
    EXPECT_TRUE(controls->GetLoadingBlink()->IsBlinking());
    controls->UpdateLoadingBlink(false);
    EXPECT_FALSE(controls->GetLoadingBlink()->IsBlinking());
}

TEST_F(CLayerControlsTest, TheCommandsDrawerHoldsSelectModeBitOne)
{
    CTreeSelector& selector = renderer.GetTreeSelector();
    ASSERT_EQ(selector.GetTreeSelectMode(), 0u);
    // The same call is made again with the drawer open, where it succeeds, so the mode alone
    // accounts for the refusal here.
    EXPECT_FALSE(selector.LowDoObjectSelect(doc.intro, false, 1)) << "nothing is selectable yet";

    Click(Controls()->GetOpener(kCDrawerCommands));
    // The mode is read after a short run and not right after the click, so the bit may follow the
    // drawer on a later frame.
    Run(0.05);
    EXPECT_EQ(selector.GetTreeSelectMode(), 1u);
    EXPECT_TRUE(selector.LowDoObjectSelect(doc.intro, false, 1));
    EXPECT_FALSE(selector.GetCurrentTreeSel().IsEmpty());

    // Closing clears the bit and, with no other bit, the selection.
    Controls()->DoAnimatedToggleShowHideCommands();
    Run(0.05);
    EXPECT_EQ(selector.GetTreeSelectMode(), 0u);
    EXPECT_TRUE(selector.GetCurrentTreeSel().IsEmpty());

    // Another bit keeps the selection when the drawer closes.
    selector.SetTreeSelectMode(2, true);
    Controls()->DoAnimatedToggleShowHideCommands();
    Run(0.05);
    EXPECT_TRUE(selector.LowDoObjectSelect(doc.intro, false, 1));
    Controls()->DoAnimatedToggleShowHideCommands();
    Run(0.05);
    EXPECT_EQ(selector.GetTreeSelectMode(), 2u);
    EXPECT_FALSE(selector.GetCurrentTreeSel().IsEmpty());
}

TEST_F(CLayerControlsTest, PanicStopsThePlayersOnADoubleClickOnly)
{
    QVGandlerParam add(&doc.document);
    // The new cursor goes in as the last child of the intro sequence, giving it something to play.
    add.GetTreeActionParam().WithTargetObject(doc.intro, kAKLinkModeLastChildren);
    ASSERT_EQ(QVGandler::sShared.DoCommand(kQVCmdID_SequenceAddNewCursor, add, QVGandlerDoor::kSelectionNoDialogs), 0);
    ASSERT_TRUE(doc.intro->SetUserPlay(1));
    // Makes sure something is playing. Without this the final check would pass even if the panic
    // button did nothing.
    ASSERT_TRUE(doc.intro->IsFLSomeSubPlaying());
    Click(Controls()->GetPanicButton());
    EXPECT_TRUE(doc.intro->IsFLSomeSubPlaying()) << "a single click does nothing";
    DoubleClick(Controls()->GetPanicButton());
    EXPECT_FALSE(doc.intro->IsFLSomeSubPlaying());
}

TEST_F(CLayerControlsTest, TheSuppliesDrawerIsKeptInTheDocument)
{
    AKDictionary settings;
    renderer.GrabUserSettingsFromRenderer(&settings);
    AKDictionary controls;
    ASSERT_TRUE(AKValueGetasAKDictionary(settings.GetValue(AKString("Controls")), &controls));
    EXPECT_FALSE(AKValueGetasBool(controls.GetValue(AKString("SuppliesOpened")), false));

    // The settings are grabbed right after the toggle, with no frames run, so what is stored is
    // the state asked for and not how far the drawer has slid.
    Controls()->DoAnimatedToggleShowHideSupplies();
    renderer.GrabUserSettingsFromRenderer(&settings);
    ASSERT_TRUE(AKValueGetasAKDictionary(settings.GetValue(AKString("Controls")), &controls));
    EXPECT_TRUE(AKValueGetasBool(controls.GetValue(AKString("SuppliesOpened")), false));

    // Another window of the document opens with the drawer open, at once.
    CRenderer other(&doc.document);
    other.ResizeRenderer(AGRect{0, 0, 800, 800});
    other.ApplyUserSettingsToRenderer(settings);
    CLayerControls* const reopened = other.GetDocMainPanel()->GetControlLayer();
    EXPECT_TRUE(reopened->IsDrawerSuppliesOpened());
    // No frames have been run for this window, so a full openness shows that restoring the
    // settings skips the slide.
    EXPECT_DOUBLE_EQ(reopened->GetDrawer(kCDrawerSupplies)->GetOpenness(), 1.0);

    // Absent or empty: closed.
    AKDictionary empty;
    // The "Controls" entry is present but holds nothing, so "SuppliesOpened" is missing. Applied
    // to a window whose drawer is open, it must close the drawer and not leave it as it was.
    empty.SetValue(AKString("Controls"), AKValueSetasAKDictionary(AKDictionary()));
    other.ApplyUserSettingsToRenderer(empty);
    EXPECT_FALSE(reopened->IsDrawerSuppliesOpened());
}

// Written without the fixture because the makers must be in place before the renderer builds its
// control layer, and the fixture's renderer already exists when a test body starts.
TEST(CLayerControlsMakersTest, DragOpenersOpenTheirDrawerForTheDrag)
{
    LFakeServices services;
    // Keeps the default content makers and replaces just the maker of drag openers, so the drawers
    // get their real content.
    CLayerControlsMakers const makers{CLayerControlsDefaultMakers().content, &MakeFakeOpener};
    CLayerControls::SetMakers(&makers);
    DrawersDocFixture doc;
    CRenderer renderer(&doc.document);
    // The makers are shared by every control layer, so they are put back as soon as this one is
    // built. Otherwise later tests would get fake openers, from a table that is a local of this
    // test.
    CLayerControls::SetMakers(nullptr);
    renderer.ResizeRenderer(AGRect{0, 0, 800, 800});
    CLayerControls* const controls = renderer.GetDocMainPanel()->GetControlLayer();

    // The cast succeeds only if the layer used the fake maker. The null checks below stop the test
    // before either pointer is used.
    auto* const sounds = dynamic_cast<FakeDragOpener*>(controls->GetSoundsDragOpener());
    auto* const players = dynamic_cast<FakeDragOpener*>(controls->GetPlayersDragOpener());
    ASSERT_NE(sounds, nullptr);
    ASSERT_NE(players, nullptr);
    EXPECT_EQ(sounds->type, AKString("SystemFiles"));
    EXPECT_EQ(players->type, AKString("Cluster"));
    EXPECT_EQ(players->GetBounds(), (AGRect{732, 600, 796, 664}));
    EXPECT_DOUBLE_EQ(sounds->GetOpacity(), 0.9) << "a lockable";

    // Opens another right-hand drawer first, so the drag opener has one to close.
    controls->DoAnimatedToggleShowHideCommands();
    // Stands in for a drag resting on the opener: the layer reacts to this message alone, with no
    // touch or real drag needed.
    sounds->NotifyDelegate(LMessage(kCLayerControlsDragOpenerReady));
    LDrawerForLayer* const drawer = controls->GetDrawer(kCDrawerSounds);
    EXPECT_TRUE(drawer->IsDrawerOpened());
    EXPECT_TRUE(drawer->IsReCloseAfterDrag()) << "closes again when the drag leaves";
    EXPECT_FALSE(controls->IsDrawerCommandsOpened());
    // A drawer opened for a drag still belongs to the right-hand group, so opening the players
    // drawer closes the sounds one.
    players->NotifyDelegate(LMessage(kCLayerControlsDragOpenerReady));
    EXPECT_TRUE(controls->GetDrawer(kCDrawerPlayers)->IsDrawerOpened());
    EXPECT_FALSE(drawer->IsDrawerOpened());

    // Leaving without a drop closes the drawer opened for the drag.
    controls->GetDrawer(kCDrawerPlayers)->DoAnimateDrawerWhileDraggingSource(kLDragLeave);
    EXPECT_FALSE(controls->GetDrawer(kCDrawerPlayers)->IsDrawerOpened());

    // The content makers given along are the default ones.
    EXPECT_NE(dynamic_cast<CPanelDrawerCommands*>(controls->GetDrawer(kCDrawerCommands)->GetChildren()[0]), nullptr);
    EXPECT_NE(dynamic_cast<CPanelDrawerHelpers*>(controls->GetDrawer(kCDrawerHelp)->GetChildren()[0]), nullptr);
    EXPECT_NE(dynamic_cast<CPanelDrawerSupplies*>(controls->GetDrawer(kCDrawerSupplies)->GetChildren()[0]), nullptr);
}
