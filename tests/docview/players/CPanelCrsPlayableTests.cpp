// The player strip on a real document: kinds, titles and handle colours,
// the blocks by width, the transport driven by synthetic clicks on a fake
// clock with the keyboard focus rule, what a frame copies of the engine
// (scrubbing, negative time, values set elsewhere), drags out and drops in.

#include "docview/controls/CSmartButtonRotor.h"
#include "docview/controls/CSmartTitleHandle.h"
#include "docview/dragdrop/LDragSourceObjects.h"
#include "docview/players/CPanelCrsMain.h"
#include "docview/players/CPanelInspext.h"
#include "docview/sequence/CPanelSeqMain.h"
#include "docview/players/CPlayerStripTexts.h"
#include "engine/objects/QVObjectAtomic.h"
#include "engine/objects/QVPlayableScrubber.h"
#include "engine/preferences/QVPrefs.h"
#include "widgets/controls/LButton.h"
#include "widgets/controls/LNumericBox.h"
#include "widgets/controls/LSeparator.h"
#include "widgets/controls/LSlider.h"
#include "widgets/controls/LStaticPicture.h"
#include "widgets/controls/LStaticText.h"

#include "tests/docview/players/PlayerStripFixtures.h"
#include "tests/support/LogCapture.h"
#include "tests/docview/players/StripEnvironmentRegistered.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

namespace {

// A preference set for one test, given back at its end.
class ScopedFocusPref
{
public:
    explicit ScopedFocusPref(bool on) : mKept(QVPrefs::sShared.GetPlayerUseKeyboardFocus())
    {
        QVPrefs::sShared.SetPlayerUseKeyboardFocus(on);
    }
    ~ScopedFocusPref() { QVPrefs::sShared.SetPlayerUseKeyboardFocus(mKept); }

private:
    bool mKept;
};

double Width(LPanel const* p) { return p->GetBounds().x2 - p->GetBounds().x1; }

// A widget's message, as the widget sends it to the strip.
void Send(LDelegate* to, LNotifier* from, unsigned int code)
{
    LMessage const message(code);
    to->ListenToNotifier(from, &message);
}

}  // namespace

TEST(CPlayerStripTexts, TitlesClusterNamesAndHandleColours)
{
    EXPECT_EQ(CPlayerStripTitle(AKString("Flute"), 7, true, 2).StdString(), "007 / Flute [B]");
    EXPECT_EQ(CPlayerStripTitle(AKString("Flute"), 7, false, 0).StdString(), "Flute");
    EXPECT_EQ(CPlayerStripTitle(AKString("Flute"), 1234, true, 26).StdString(), "1234 / Flute [Z]");
    EXPECT_EQ(CPlayerStripTitle(AKString("Flute"), 7, false, 27).StdString(), "Flute") << "no letter past Z";
    EXPECT_EQ(CPlayerStripClusterName(0).StdString(), "Cluster");
    EXPECT_EQ(CPlayerStripClusterName(3).StdString(), "Cluster x 3");
    EXPECT_EQ(CPlayerStripHandleColor(AGColor::FromRGBA(255, 0, 0, 255)).value,
              AGColor::FromRGBA(249, 96, 96, 102).value);
    EXPECT_EQ(CPlayerStripHandleColor(AGColor(0u)).value, AGColor::FromRGBA(96, 96, 96, 0).value);
}

using CPanelCrsPlayableTest = StripTest;

TEST_F(CPanelCrsPlayableTest, KindsTitlesAndHandlesFollowTheObjects)
{
    CPanelCrsPlayable* const solo = Strip(doc.solo);
    CPanelCrsPlayable* const pad = Strip(doc.pad);
    ASSERT_NE(solo, nullptr);
    ASSERT_NE(pad, nullptr);
    EXPECT_TRUE(solo->IsSinglePlayer() && solo->IsStandalone() && !solo->IsSub());
    EXPECT_TRUE(pad->IsMultiPlayer());
    EXPECT_EQ(solo->GetPanelExpectedSizeSelf().height, 50.0);
    EXPECT_NE(solo->GetWidgets().title->GetOptions() & kCSmartTitleOptionDot, 0u);
    EXPECT_EQ(solo->GetWidgets().title->GetOptions() & kCSmartTitleOptionTriangle, 0u) << "no triangle, no 'THOC'";
    EXPECT_NE(pad->GetWidgets().title->GetOptions() & kCSmartTitleOptionTriangle, 0u);
    EXPECT_NE(solo->GetWidgets().title->GetOptions() & kCSmartTitleOptionBorder, 0u) << "free: a border";

    // The sequence's slate stacks its players' strips in order.
    auto* const stack = dynamic_cast<CPanelSeqMain*>(SlateOf(doc.intro)->GetChildren()[0]);
    ASSERT_NE(stack, nullptr);
    ASSERT_EQ(stack->GetPlayerPanels().size(), 2u);
    CPanelCrsPlayable* const flute = stack->GetPlayerPanels()[0]->GetMainStrip();
    EXPECT_EQ(flute->GetPlayable(), doc.flute);
    EXPECT_EQ(stack->GetPlayerPanels()[1]->GetMainStrip()->GetPlayable(), doc.deck);
    EXPECT_NE(flute->GetWidgets().title->GetOptions() & kCSmartTitleOptionFilled, 0u) << "attached: filled";

    // The ID shown, a starter key and a colour label: on the next frame.
    bool const keptID = QVPrefs::sShared.GetGuiShowObjectID();
    QVPrefs::sShared.SetGuiShowObjectID(true);
    doc.flute->SetUserUIStarterKey(2);
    doc.flute->SetUserUIColorLabel(1);
    Frames(0.02);
    char expected[64];
    snprintf(expected, sizeof expected, "%03d / Flute [B]", static_cast<int>(doc.flute->GetID()));
    EXPECT_EQ(flute->GetWidgets().title->GetText().StdString(), expected);
    AGColor const label(QVObjectGetUIColorLabel(1, nullptr));
    EXPECT_EQ(flute->GetWidgets().title->GetHandleColor().value, CPlayerStripHandleColor(label).value);
    QVPrefs::sShared.SetGuiShowObjectID(keptID);

    // A sub takes its multi-player's label; a cluster counts its players.
    doc.deck->SetUserUIColorLabel(2);
    CPanelCrsPlayable* const sub = new CPanelCrsPlayable(stack, doc.Sub(doc.deck, 0));
    EXPECT_TRUE(sub->IsSub());
    EXPECT_EQ(sub->GetPanelExpectedSizeSelf().height, 38.0);
    EXPECT_EQ(sub->GetWidgets().title->GetHandleColor().value,
              CPlayerStripHandleColor(AGColor(QVObjectGetUIColorLabel(2, nullptr))).value);
    CPanelCrsPlayable* const cluster = new CPanelCrsPlayable(stack, doc.intro);
    EXPECT_TRUE(cluster->IsCluster());
    EXPECT_EQ(cluster->GetWidgets().title->GetText().StdString(), "Cluster x 2");
    EXPECT_EQ(cluster->GetWidgets().title->GetHandleColor().value, kClusterHandleTitleColor);
}

TEST_F(CPanelCrsPlayableTest, TheSequenceSlateStacksTheStripsOfItsPlayersInOrder)
{
    auto* const stack = dynamic_cast<CPanelSeqMain*>(SlateOf(doc.intro)->GetChildren()[0]);
    ASSERT_NE(stack, nullptr);
    auto const players = [&] {
        std::vector<QVObjectPlayable*> shown;
        for (CPanelCrsMain const* panel : stack->GetPlayerPanels())
            shown.push_back(panel->GetMainStrip()->GetPlayable());
        return shown;
    };
    // The sequence opened: one under the other at the bottom of the
    // sequence's panel, each at its height; the slate grows to hold them.
    stack->DoAnimatedShowOrHideCursors(1, false);
    Frames(0.3);
    std::vector<CPanelCrsMain*> const& panels = stack->GetPlayerPanels();
    ASSERT_EQ(panels.size(), 2u);
    EXPECT_EQ(panels[0]->GetBounds().y1, panels[1]->GetBounds().y2);
    EXPECT_EQ(panels[0]->GetBounds().y2 - panels[0]->GetBounds().y1, 50.0);
    EXPECT_NEAR(panels[1]->GetBounds().y1, stack->GetLocalBounds().y1 + 1.0, 1e-9);
    EXPECT_EQ(SlateOf(doc.intro)->GetSlateSize().height, stack->GetPanelExpectedSizeSelf().height);

    // The multi-player's group opened or closed: its panel takes its new
    // height over the frames of the animation.
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(panels[1]->DoAnimatedShowOrHideAtomics(2));
        Frames(0.3);
        double const h = panels[1]->GetPanelExpectedSize().height;
        EXPECT_EQ(h, panels[1]->IsOpened() ? 50.0 + 3 * 38.0 : 50.0);
        EXPECT_EQ(panels[1]->GetBounds().y2 - panels[1]->GetBounds().y1, h);
        EXPECT_EQ(SlateOf(doc.intro)->GetSlateSize().height, stack->GetPanelExpectedSizeSelf().height);
    }

    // The free player attached by a command: its strip comes last.
    QVGandlerParam attach(&doc.document);
    attach.GetTreeActionParam().WithTreeObject(doc.solo);
    attach.GetTreeActionParam().WithTargetObject(doc.intro, kAKLinkModeLastChildren);
    ASSERT_EQ(QVGandler::sShared.DoCmd_SmartAssociateObjects(attach), 0);
    EXPECT_EQ(players(), (std::vector<QVObjectPlayable*>{doc.flute, doc.deck, doc.solo}));

    // A player deleted: its strip goes, the others follow in order.
    QVGandlerParam remove(&doc.document);
    remove.GetTreeActionParam().WithTreeObject(doc.flute);
    ASSERT_EQ(QVGandler::sShared.DoCmd_EditDelete(remove), 0);
    EXPECT_EQ(players(), (std::vector<QVObjectPlayable*>{doc.deck, doc.solo}));
    Frames(0.05);
}

TEST_F(CPanelCrsPlayableTest, BlocksFollowTheColumnTable)
{
    CPanelCrsPlayable* const pad = Strip(doc.pad);
    CPanelCrsPlayable::Widgets const& w = pad->GetWidgets();
    pad->SetBounds(AGRect{0, 0, 300, 50});
    // Title 70, play 140 with the time, speed 90: too narrow for its controls.
    EXPECT_LE(w.title->GetBounds().x2, 70.0);
    EXPECT_TRUE(w.play->IsVisible());
    EXPECT_TRUE(w.time->IsVisible());
    EXPECT_TRUE(w.rewind->IsVisible() && w.forward->IsVisible() && w.toBegin->IsVisible());
    EXPECT_GE(w.play->GetBounds().x1, 70.0);
    EXPECT_LE(w.play->GetBounds().x2, 210.0);
    EXPECT_FALSE(w.stop->IsVisible());
    for (LPanel const* hidden : {static_cast<LPanel const*>(w.speedSlider), static_cast<LPanel const*>(w.speedText),
                                 static_cast<LPanel const*>(w.reverse), static_cast<LPanel const*>(w.slower),
                                 static_cast<LPanel const*>(w.faster), static_cast<LPanel const*>(w.speedBox),
                                 static_cast<LPanel const*>(w.volumeSlider), static_cast<LPanel const*>(w.mute),
                                 static_cast<LPanel const*>(w.inspext)})
        EXPECT_FALSE(hidden->IsVisible());

    // Wide: every block; a multi-player follows, so its follow button shows.
    pad->SetBounds(AGRect{0, 0, 790, 50});
    EXPECT_TRUE(w.speedSlider->IsVisible() && w.speedText->IsVisible() && w.reverse->IsVisible());
    EXPECT_FALSE(w.speedBox->IsVisible()) << "the box is a sub's";
    EXPECT_TRUE(w.volumeSlider->IsVisible() && w.volumeText->IsVisible() && w.mute->IsVisible());
    EXPECT_TRUE(w.inspext->IsVisible());
    EXPECT_DOUBLE_EQ(Width(w.inspext), 140.0);
    EXPECT_TRUE(w.follow->IsVisible());
    EXPECT_FALSE(w.pluginShow->IsVisible()) << "no plug-in";

    // A sub: no transport, boxes in place of sliders, room for the pad map.
    CPanelCrsPlayable* const sub = new CPanelCrsPlayable(pad, doc.Sub(doc.pad, 1));
    sub->SetBounds(AGRect{0, 0, 790, 38});
    CPanelCrsPlayable::Widgets const& s = sub->GetWidgets();
    EXPECT_TRUE(s.playSeparator->IsVisible());
    for (LPanel const* hidden : {static_cast<LPanel const*>(s.play), static_cast<LPanel const*>(s.time),
                                 static_cast<LPanel const*>(s.rewind), static_cast<LPanel const*>(s.speedSlider),
                                 static_cast<LPanel const*>(s.volumeSlider), static_cast<LPanel const*>(s.follow)})
        EXPECT_FALSE(hidden->IsVisible());
    EXPECT_TRUE(s.speedBox->IsVisible() && s.volumeBox->IsVisible());

    // A cluster: play, stop and the ends; no speed controls.
    CPanelCrsPlayable* const cluster = new CPanelCrsPlayable(pad, doc.intro);
    cluster->SetBounds(AGRect{0, 0, 790, 50});
    CPanelCrsPlayable::Widgets const& c = cluster->GetWidgets();
    EXPECT_TRUE(c.play->IsVisible() && c.stop->IsVisible() && c.toEnd->IsVisible());
    EXPECT_FALSE(c.rewind->IsVisible() || c.time->IsVisible() || c.rotor->IsVisible());
    EXPECT_FALSE(c.speedSlider->IsVisible() || c.reverse->IsVisible());
    EXPECT_TRUE(c.speedSeparator->IsVisible());
    EXPECT_TRUE(c.volumeSlider->IsVisible());
}

TEST_F(CPanelCrsPlayableTest, TransportClicksActOnTheEngineAndTheFocusRule)
{
    ScopedFocusPref const focus(true);
    CSlateObject* const slate = SlateOf(doc.solo);
    slate->BringToFront();
    CPanelCrsPlayable* const strip = Strip(doc.solo);
    CPanelCrsPlayable::Widgets const& w = strip->GetWidgets();
    QVObjectPlayable* const p = doc.solo;
    Frames(0.02);
    ASSERT_TRUE(w.play->IsVisibleInChain());

    // Play on a rewinding player plays forward; play on a playing one stops.
    p->SetUserRewind(1);
    Frames(0.02);
    EXPECT_EQ(w.rewind->GetState(), 1u);
    Click(w.play);
    EXPECT_TRUE(p->IsUserPlay());
    EXPECT_FALSE(p->IsUserRewind());
    EXPECT_EQ(w.play->GetState(), 1u) << "the state follows the engine on the next frame";
    EXPECT_EQ(renderer.GetFocusedPlayerID(), p->GetID()) << "a running player takes the focus";
    Click(w.play);
    EXPECT_FALSE(p->IsUserPlay());
    EXPECT_EQ(w.play->GetState(), 0u);

    // Shift held on release: it plays, the focus stays where it was.
    renderer.SetFocusedPlayerID(kAKNullNodeID);
    Click(w.play, kLModifierShift);
    EXPECT_TRUE(p->IsUserPlay());
    EXPECT_EQ(renderer.GetFocusedPlayerID(), kAKNullNodeID);
    p->SetUserPlay(0);

    // The strip's other buttons wind, loop, mute and reverse.
    Click(w.forward);
    EXPECT_TRUE(p->IsUserForward());
    Click(w.loopLeft);
    EXPECT_EQ(p->IsUserLoop(), w.loopLeft->GetState() == 1u);
    EXPECT_EQ(w.loopRight->GetState(), w.loopLeft->GetState());
    Click(w.mute);
    EXPECT_TRUE(p->IsUserMute());
    EXPECT_FALSE(w.title->IsHandleActive()) << "muted: the handle is inactive";
    double const speed = p->GetUserSpeed();
    Click(w.reverse);
    EXPECT_EQ(p->GetUserSpeed(), -speed);
    EXPECT_EQ(w.reverse->GetState(), speed > 0.0 ? 1u : 0u);
}

TEST_F(CPanelCrsPlayableTest, ATapOnTheStripSelectsItsObjectAndGivesTheFocus)
{
    ScopedFocusPref const focus(true);
    SlateOf(doc.solo)->BringToFront();
    SlateOf(doc.solo)->SetCurrentInspextRubric(kCInspextGroupFade);
    // Wide enough for the parameters column.
    SlateOf(doc.solo)->SetSlateSize(AGSize{820, 50}, -1, +1);
    SlateOf(doc.solo)->SetSlateScale(1.0);
    renderer.ResizeRenderer(AGRect{0, 0, 2400, 900});
    CPanelCrsPlayable* const strip = Strip(doc.solo);
    Frames(0.2);
    // The parameters column of a single player shows nothing under Fade:
    // a tap there reaches the strip.
    LPanel const* const empty = strip->GetWidgets().inspext;
    ASSERT_TRUE(empty->IsVisibleInChain());
    CTreeSelector& selector = renderer.GetTreeSelector();
    Click(empty);
    EXPECT_FALSE(selector.LowIsObjectSelected(doc.solo, false)) << "nothing is selected without a select mode";
    EXPECT_EQ(renderer.GetFocusedPlayerID(), doc.solo->GetID());

    selector.SetTreeSelectMode(kCTreeSelectModeInspector, true);
    renderer.SetFocusedPlayerID(kAKNullNodeID);
    Click(empty, kLModifierShift);
    EXPECT_TRUE(selector.LowIsObjectSelected(doc.solo, false));
    EXPECT_EQ(renderer.GetFocusedPlayerID(), kAKNullNodeID) << "a tap with a modifier keeps the focus";
    Click(empty, kLModifierShift);
    EXPECT_FALSE(selector.LowIsObjectSelected(doc.solo, false)) << "a second tap toggles";
    selector.SetTreeSelectMode(kCTreeSelectModeInspector, false);
}

TEST_F(CPanelCrsPlayableTest, StopOfAClusterAlwaysStops)
{
    CPanelCrsPlayable* const cluster = new CPanelCrsPlayable(Strip(doc.solo), doc.intro);
    cluster->SetBounds(AGRect{0, 0, 790, 50});
    for (bool playing : {true, false}) {
        doc.intro->SetUserPlay(playing ? 1 : 0);
        Send(cluster, cluster->GetWidgets().stop, kLButtonMsgRelease);
        EXPECT_FALSE(doc.flute->IsUserPlay());
        EXPECT_FALSE(doc.deck->IsUserPlay());
    }
}

TEST_F(CPanelCrsPlayableTest, FramesShowScrubbingNegativeTimesAndValuesSetElsewhere)
{
    CPanelCrsPlayable* const strip = Strip(doc.solo);
    CPanelCrsPlayable::Widgets const& w = strip->GetWidgets();
    QVObjectPlayable* const p = doc.solo;

    p->LowSetUserTimeAndSpan(-1.5, 0.0, false);
    Frames(0.02);
    EXPECT_EQ(w.time->GetValue(), 1.5);
    EXPECT_EQ(w.time->GetAppearStaticText().fNormalFillColor.value, 0xffff0000u) << "before 0: blue";
    p->LowSetUserTimeAndSpan(2.0, 0.0, false);
    Frames(0.02);
    EXPECT_EQ(w.time->GetValue(), 2.0);
    EXPECT_EQ(w.time->GetAppearStaticText().fNormalFillColor.value, 0xffffffffu);

    // Scrubbing: play state 2, the rotor turning at the scrub speed.
    ASSERT_TRUE(p->SetUserScrubMode(1));
    p->LowSetUserTimeAndSpan(3.0, 0.0, false);
    bool stop = false;
    p->RTAdvanceScrubber(0.01, &stop);
    Frames(0.02);
    EXPECT_EQ(w.play->GetState(), 2u);
    EXPECT_EQ(w.rotor->GetRunningState(), CSmartButtonRotor::kRunning);
    EXPECT_DOUBLE_EQ(w.rotor->GetSpeed(), std::clamp(p->GetScrubSpeed(), -8.0, 8.0));
    p->SetUserScrubMode(0);

    // What OSC sets on its own thread, or a script, shows on the next frame.
    std::thread osc([p] {
        p->SetUserVolume(-6.0);
        p->SetUserSpeed(0.5);
        p->SetUserSolo(1);
    });
    osc.join();
    Frames(0.02);
    EXPECT_EQ(w.volumeSlider->GetValue(), -6.0);
    EXPECT_EQ(w.volumeBox->GetValue(), -6.0);
    EXPECT_EQ(w.speedSlider->GetValue(), 0.5);
    EXPECT_EQ(w.solo->GetState(), 1u);
    p->SetUserSolo(0);

    // Values set from the strip reach the engine while dragging.
    w.volumeSlider->SetValue(-12.0);
    Send(strip, w.volumeSlider, kLSliderMsgDrag);
    EXPECT_EQ(p->GetUserVolume(), -12.0);
}

TEST_F(CPanelCrsPlayableTest, TheFollowButtonOfAPlayerSlateDoesNothing)
{
    CPanelCrsPlayable* const strip = Strip(doc.pad);
    CPanelCrsPlayable::Widgets const& w = strip->GetWidgets();
    EXPECT_TRUE(w.follow->IsVisible());
    Send(strip, w.follow, kLButtonMsgRelease);
    Send(strip, w.follow, kLButtonMsgDoubleTap);
    doc.pad->SetUserPlay(1);
    doc.pad->LowSetUserTimeAndSpan(-100.0, doc.pad->GetUserSpan(), false);
    Frames(0.05);
    EXPECT_EQ(w.follow->GetState(), 0u);
    EXPECT_EQ(w.followSide->GetState(), 0u);

    // In the sequence's slate the follow button follows the sequence.
    auto* const stack = dynamic_cast<CPanelSeqMain*>(SlateOf(doc.intro)->GetChildren()[0]);
    ASSERT_NE(stack, nullptr);
    CPanelCrsPlayable* const deck = stack->GetPlayerPanels()[1]->GetMainStrip();
    Send(deck, deck->GetWidgets().follow, kLButtonMsgRelease);
    EXPECT_EQ(doc.intro->GetPlayableFollowID(nullptr), doc.deck->GetID());
    Frames(0.02);
    EXPECT_EQ(deck->GetWidgets().follow->GetState(), 1u);
}

// The player a sequence follows is chosen with the follow button (a release
// toggles it, a double tap follows and zooms), outside commands: renaming
// the sequence and undoing the rename leave the choice as made, before the
// command and between its undo and its redo.
TEST_F(CPanelCrsPlayableTest, TheFollowedPlayerChosenWithTheButtonStaysThroughUndoAndRedo)
{
    auto* const stack = dynamic_cast<CPanelSeqMain*>(SlateOf(doc.intro)->GetChildren()[0]);
    ASSERT_NE(stack, nullptr);
    auto const follow = [&](unsigned int index, unsigned int message) {
        CPanelCrsPlayable* const strip = stack->GetPlayerPanels()[index]->GetMainStrip();
        Send(strip, strip->GetWidgets().follow, message);
    };
    follow(1, kLButtonMsgRelease);
    ASSERT_EQ(doc.intro->GetPlayableFollowID(nullptr), doc.deck->GetID());

    QVGandlerParam rename(&doc.document);
    rename.GetTreeActionParam().WithTreeObject(doc.intro);
    rename.WithOptionAsAKString("Name", AKString("Verse"));
    ASSERT_EQ(QVGandler::sShared.DoCmd_EditRename(rename, false), 0);
    ASSERT_EQ(Undo(), 0);
    EXPECT_EQ(doc.intro->akmGetName(), AKString("Intro"));
    EXPECT_EQ(doc.intro->GetPlayableFollowID(nullptr), doc.deck->GetID()) << "after undo";

    Refresh();
    follow(0, kLButtonMsgDoubleTap);
    ASSERT_EQ(doc.intro->GetPlayableFollowID(nullptr), doc.flute->GetID());
    QVGandlerParam redo(&doc.document);
    ASSERT_EQ(QVGandler::sShared.DoCmd_EditRedo(redo), 0);
    EXPECT_EQ(doc.intro->akmGetName(), AKString("Verse"));
    EXPECT_EQ(doc.intro->GetPlayableFollowID(nullptr), doc.flute->GetID()) << "after redo";
}

TEST_F(CPanelCrsPlayableTest, HoldingTheTitleDragsTheObjectOut)
{
    struct Case {
        QVObjectPlayable* object;
        char const* type;
    };
    SlateOf(doc.solo)->BringToFront();
    CPanelCrsPlayable* const solo = Strip(doc.solo);
    CPanelCrsPlayable* const cluster = new CPanelCrsPlayable(solo, doc.intro);
    cluster->SetVisible(false);
    for (Case const& c : {Case{doc.solo, "Atomic"}, Case{doc.intro, "Cluster"}}) {
        CPanelCrsPlayable* const strip = c.object == doc.intro ? cluster : solo;
        cluster->SetVisible(strip == cluster);
        cluster->SetBounds(solo->GetLocalBounds());
        CSmartTitleHandle const* const title = strip->GetWidgets().title;
        AGRect const drawn = title->GetDrawnRect();
        AGPoint const at =
            title->ConvertCoordinatesForWindow(AGPoint{(drawn.x1 + drawn.x2) * 0.5, (drawn.y1 + drawn.y2) * 0.5});
        services.now += 0.01;
        renderer.DoTouchEvent(kLTouchDown, 1, 0, at, services.now);
        Frames(0.7);
        LDragSource const& drag = renderer.GetDragTracker().GetSource();
        EXPECT_EQ(drag.GetType().StdString(), c.type);
        EXPECT_EQ(LDragSourceExtractParameterNodeID(drag), c.object->GetID());
        EXPECT_EQ(drag.GetLabel().StdString(), strip->GetDisplayName().StdString()) << "no ID, no key";
        services.now += 0.01;
        renderer.DoTouchEvent(kLTouchUp, 1, 0, AGPoint{1, 1}, services.now);
        Frames(0.3);
    }
}

TEST_F(CPanelCrsPlayableTest, DropsOfPlayersAndPlugins)
{
    CPanelCrsPlayable* const solo = Strip(doc.solo);
    CPanelCrsPlayable* const pad = Strip(doc.pad);
    CPanelCrsPlayable* const cluster = new CPanelCrsPlayable(solo, doc.intro);

    // The catch test: players onto clusters and multi-players only.
    EXPECT_FALSE(solo->DoDragCatchSelf(AKString("Atomic")));
    EXPECT_FALSE(solo->DoDragCatchSelf(AKString("Cursor")));
    EXPECT_TRUE(solo->DoDragCatchSelf(AKString("AudioPlugin")));
    EXPECT_TRUE(pad->DoDragCatchSelf(AKString("Atomic")));
    EXPECT_TRUE(cluster->DoDragCatchSelf(AKString("Cursor")));
    EXPECT_FALSE(cluster->DoDragCatchSelf(AKString("Track")));

    // The free single player dropped onto the cluster: attached to it.
    AKString hint;
    EXPECT_TRUE(Drop(cluster, Drag("Atomic", AKValueSetasSInt(doc.solo->GetID())), false, &hint));
    EXPECT_EQ(hint.StdString(), "Move");
    EXPECT_EQ(doc.solo->GetFLOwningSequence(), doc.intro);
    // A dragged object that is gone does nothing.
    EXPECT_FALSE(Drop(pad, Drag("Atomic", AKValueSetasSInt(99999)), true, &hint));
    EXPECT_EQ(hint.StdString(), "Copy");
    hint = AKString("kept");
    EXPECT_FALSE(Drop(pad, Drag("Track", AKValueSetasSInt(doc.track->GetID())), false, &hint));
    EXPECT_EQ(hint.StdString(), "kept");

    // A plug-in dropped: attached, and its window shown.
    int const shown = StripEffectWindows::Shown();
    EXPECT_TRUE(Drop(pad, Drag("AudioPlugin", AKValueSetasQVPluginDescUID(kStripEffectUID)), false, &hint));
    EXPECT_EQ(hint.StdString(), "Plug");
    EXPECT_EQ(doc.pad->GetPluginUID(), kStripEffectUID);
    EXPECT_EQ(StripEffectWindows::Shown(), shown + 1);
    Frames(0.02);
    EXPECT_EQ(pad->GetWidgets().pluginName->GetText(), doc.pad->GetPluginName());
    EXPECT_FALSE(pad->GetWidgets().pluginName->GetText().IsEmpty());
    pad->SetBounds(AGRect{0, 0, 790, 50});
    EXPECT_TRUE(pad->GetWidgets().pluginShow->IsVisible());

    // A refused plug (a drag without a plug-in) opens no window, not even
    // the one of the plug-in attached before, and keeps that plug-in.
    for (AKValue const& id : {AKValue(), AKValueSetasAKString(AKString("Echo"))}) {
        EXPECT_TRUE(Drop(pad, Drag("AudioPlugin", id), false, &hint));
        EXPECT_EQ(doc.pad->GetPluginUID(), kStripEffectUID);
        EXPECT_EQ(StripEffectWindows::Shown(), shown + 1);
    }

    // The "No Plugin" row (UID 0) takes the plug-in off in one undoable
    // step; dropped again, on a player without one, it does nothing and
    // says nothing.
    AKTreeHistory const& history = QVTreeHandlerOfDocument(&doc.document)->GetHistory();
    unsigned int const steps = history.GetCurrentPosition();
    EXPECT_TRUE(Drop(pad, Drag("AudioPlugin", AKValueSetasQVPluginDescUID(0)), false, &hint));
    EXPECT_EQ(doc.pad->GetPluginUID(), kQVNullPluginDescUID);
    unsigned int const detached = history.GetCurrentPosition();
    EXPECT_GT(detached, steps);
    int command = 0;
    AKString name;
    ASSERT_TRUE(history.GetUndoState(&command, &name));
    EXPECT_EQ(name.StdString(), "Detach Plugin");
    EXPECT_EQ(StripEffectWindows::Shown(), shown + 1);
    LogCapture log;
    EXPECT_TRUE(Drop(pad, Drag("AudioPlugin", AKValueSetasQVPluginDescUID(0)), false, &hint));
    EXPECT_EQ(doc.pad->GetPluginUID(), kQVNullPluginDescUID);
    EXPECT_EQ(history.GetCurrentPosition(), detached);
    EXPECT_TRUE(log.Lines().empty()) << log.Lines().front();
}
