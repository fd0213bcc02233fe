// In-slate parameters on a real document: the tabs of a sequence's slate
// switch every strip's group with a 0.1 s cross-fade on a fake clock, each
// group shows only for the kinds it suits, the boxes act on the engine
// (automatic sub speed, the live fade display) and follow it, and a track's
// volume and routing.

#include "docview/players/CPanelInspext.h"
#include "docview/sequence/CPanelSeqMain.h"
#include "engine/objects/QVObjectAtomic.h"
#include "engine/tracks/QVObjectTrack.h"
#include "widgets/controls/LButton.h"
#include "widgets/controls/LNumericBox.h"
#include "widgets/controls/LPopupMenu.h"
#include "widgets/controls/LSlider.h"
#include "widgets/controls/LStaticText.h"
#include "widgets/controls/LTabbedControl.h"

#include "tests/docview/players/PlayerStripFixtures.h"
#include "tests/docview/players/StripEnvironmentRegistered.h"

#include <string>
#include <vector>

namespace {

void Send(LDelegate* to, LNotifier* from, unsigned int code)
{
    LMessage const message(code);
    to->ListenToNotifier(from, &message);
}

// Which controls of an extension are visible, by name.
std::vector<std::string> Visible(CPanelInspextPlayable const* x)
{
    CPanelInspextPlayable::Widgets const& w = x->GetWidgets();
    std::vector<std::string> names;
    std::vector<std::pair<char const*, LPanel const*>> const all = {
        {"span", w.span},  {"subx", w.speedSubx}, {"auto", w.autoSubx},   {"fade", w.fadio},
        {"pan", w.panora}, {"phase", w.phase},    {"rephase", w.rephase}, {"wow", w.speedWow}};
    for (auto const& [name, panel] : all)
        if (panel->IsVisible())
            names.push_back(name);
    return names;
}

class CPanelInspextTest : public StripTest
{
protected:
    CPanelInspextTest()
    {
        slate = SlateOf(doc.intro);
        stack = dynamic_cast<CPanelSeqMain*>(slate->GetChildren()[0]);
        tabs = new CPanelInspextControl(stack);
        tabs->SetBounds(AGRect{0, 0, 100, 50});
        sub = new CPanelCrsPlayable(stack, doc.Sub(doc.deck, 0));
        cluster = new CPanelCrsPlayable(stack, doc.intro);
    }
    CPanelInspextPlayable* Ext(CPanelCrsPlayable const* strip) const { return strip->GetWidgets().inspext; }
    CPanelInspextPlayable* Flute() const { return Ext(stack->GetPlayerPanels()[0]->GetMainStrip()); }
    CPanelInspextPlayable* Deck() const { return Ext(stack->GetPlayerPanels()[1]->GetMainStrip()); }

    CSlateObject* slate = nullptr;
    CPanelSeqMain* stack = nullptr;
    CPanelInspextControl* tabs = nullptr;
    CPanelCrsPlayable* sub = nullptr;
    CPanelCrsPlayable* cluster = nullptr;
};

}  // namespace

TEST(CInspextRoundGroup, RoundsAndKeepsWithinTheTabs)
{
    EXPECT_EQ(CInspextRoundGroup(2.49), 2u);
    EXPECT_EQ(CInspextRoundGroup(2.5), 3u);
    EXPECT_EQ(CInspextRoundGroup(-3.0), 0u);
    EXPECT_EQ(CInspextRoundGroup(9.0), 4u);
    EXPECT_EQ(CInspextRoundGroup(std::nan("")), 0u);
}

TEST_F(CPanelInspextTest, TabsSwitchTheSlatesGroupAndMarkTheDocument)
{
    LTabbedControl* const control = tabs->GetTabControl();
    ASSERT_EQ(control->GetTabCount(), 5u);
    EXPECT_EQ(control->GetTab(3)->GetButtonText().StdString(), "Span");
    EXPECT_TRUE(tabs->DoWheelCatchSelf(AGPoint{1, 1}));

    doc.document.SetModified(0);
    EXPECT_TRUE(tabs->IncrementInspextRubricTab(-1));
    EXPECT_EQ(slate->GetCurrentInspextRubric(), 4u) << "0 - 1 wraps to the last tab";
    EXPECT_TRUE(doc.document.IsModifiedWeak() || doc.document.IsModified());
    EXPECT_EQ(Flute()->GetCurrentGroup(), 4u);

    // The slate's own change (a stored tab, the tab key) moves the tabs
    // without a new announcement.
    slate->SetCurrentInspextRubric(1);
    EXPECT_EQ(control->GetState(), 1u);
    // A new strip starts on the slate's group, without a cross-fade.
    CPanelCrsPlayable* const late = new CPanelCrsPlayable(stack, doc.flute);
    EXPECT_EQ(Ext(late)->GetCurrentGroup(), 1u);
    EXPECT_EQ(Ext(late)->GetShownGroup(), 1u);
    EXPECT_EQ(Visible(Ext(late)), std::vector<std::string>{"pan"});
}

TEST_F(CPanelInspextTest, EachGroupShowsForTheKindsItSuits)
{
    struct Case {
        unsigned int group;
        std::vector<std::string> flute, deck, sub, cluster;
    };
    std::vector<Case> const cases = {
        {kCInspextGroupFade, {}, {"fade"}, {"fade"}, {}},
        {kCInspextGroupPan, {"pan"}, {"pan"}, {"pan"}, {"pan"}},
        {kCInspextGroupWow, {"wow"}, {"wow"}, {"wow"}, {}},
        {kCInspextGroupSpan, {}, {"span", "subx", "auto"}, {}, {}},
        {kCInspextGroupPhase, {}, {"rephase"}, {"phase"}, {"rephase"}},
    };
    for (Case const& c : cases) {
        slate->SetCurrentInspextRubric(c.group);
        Frames(0.2);
        EXPECT_EQ(Visible(Flute()), c.flute) << c.group;
        EXPECT_EQ(Visible(Deck()), c.deck) << c.group;
        EXPECT_EQ(Visible(Ext(sub)), c.sub) << c.group;
        EXPECT_EQ(Visible(Ext(cluster)), c.cluster) << c.group;
    }
}

TEST_F(CPanelInspextTest, SwitchingCrossFadesInATenthOfASecond)
{
    slate->SetCurrentInspextRubric(kCInspextGroupPan);
    Frames(0.2);
    CPanelInspextPlayable::Widgets const& w = Flute()->GetWidgets();
    slate->SetCurrentInspextRubric(kCInspextGroupWow);
    EXPECT_EQ(Flute()->GetShownGroup(), kCInspextGroupPan);
    EXPECT_EQ(Flute()->GetCurrentGroup(), kCInspextGroupWow);
    Frames(0.05);
    EXPECT_TRUE(w.panora->IsVisible() && w.speedWow->IsVisible()) << "half way: both";
    EXPECT_GT(w.panora->GetOpacity(), 0.2);
    EXPECT_LT(w.panora->GetOpacity(), 0.8);
    EXPECT_NEAR(w.speedWow->GetOpacity(), 1.0 - w.panora->GetOpacity() + 0.2, 1e-9);
    Frames(0.1);
    EXPECT_FALSE(w.panora->IsVisible());
    EXPECT_TRUE(w.speedWow->IsVisible());
    EXPECT_EQ(w.speedWow->GetOpacity(), 1.0);
    EXPECT_EQ(Flute()->GetShownGroup(), kCInspextGroupWow);

    // Switched again half way: the group fading out goes at once, and the
    // end leaves only the last one.
    slate->SetCurrentInspextRubric(kCInspextGroupPan);
    Frames(0.05);
    slate->SetCurrentInspextRubric(kCInspextGroupFade);
    Frames(0.02);
    EXPECT_FALSE(w.speedWow->IsVisible() && w.panora->IsVisible());
    Frames(0.2);
    EXPECT_EQ(Visible(Deck()), std::vector<std::string>{"fade"});
    EXPECT_EQ(Visible(Flute()), std::vector<std::string>{});
}

TEST_F(CPanelInspextTest, BoxesSetTheEngineAndFollowIt)
{
    slate->SetCurrentInspextRubric(kCInspextGroupSpan);
    Frames(0.2);
    CPanelInspextPlayable* const deck = Deck();
    CPanelInspextPlayable::Widgets const& w = deck->GetWidgets();
    QVObjectPlayable* const p = doc.deck;
    p->LowSetUserTimeAndSpan(p->GetUserTime(), 2.0, false);
    p->SetUserSpeedSubx(1.5);
    Frames(0.02);
    EXPECT_EQ(w.span->GetValue(), 2.0);
    EXPECT_EQ(w.speedSubx->GetValue(), 1.5);

    // With automatic sub speed, a span dragged from 2 s to 4 s doubles it.
    w.autoSubx->SetState(1);
    Send(deck, w.span, kLNumericBoxMsgTouch);
    w.span->SetValue(4.0);
    Send(deck, w.span, kLNumericBoxMsgDrag);
    EXPECT_EQ(p->GetUserSpan(), 4.0);
    EXPECT_DOUBLE_EQ(p->GetUserSpeedSubx(), 3.0);
    // Without it the sub speed stays.
    w.autoSubx->SetState(0);
    Send(deck, w.span, kLNumericBoxMsgTouch);
    w.span->SetValue(3.0);
    Send(deck, w.span, kLNumericBoxMsgDrag);
    EXPECT_EQ(p->GetUserSpan(), 3.0);
    EXPECT_DOUBLE_EQ(p->GetUserSpeedSubx(), 3.0);

    // The fade box: the value, and the sequence's live fade display while
    // it is held.
    w.fadio->SetValue(0.25);
    Send(deck, w.fadio, kLNumericBoxMsgTouch);
    Send(deck, w.fadio, kLNumericBoxMsgDrag);
    EXPECT_EQ(p->GetUserFadio(), 0.25);
    auto const* sequenceSlate = dynamic_cast<CSlateSequence*>(slate);
    EXPECT_EQ(sequenceSlate->GetChangelingID(), p->GetID());
    EXPECT_EQ(sequenceSlate->GetChangelingParam(), kCInspextFadioParamID);
    Send(deck, w.fadio, kLNumericBoxMsgRelease);
    EXPECT_EQ(sequenceSlate->GetChangelingID(), kAKNullNodeID);

    // Pan, wow and phase; re-phase sets the subs afresh.
    w.panora->SetValue(-0.5);
    Send(deck, w.panora, kLNumericBoxMsgDrag);
    w.speedWow->SetValue(0.3);
    Send(deck, w.speedWow, kLNumericBoxMsgDrag);
    EXPECT_EQ(p->GetUserPanora(), -0.5);
    EXPECT_EQ(p->GetUserSpeedWow(), 0.3);
    CPanelInspextPlayable::Widgets const& s = Ext(sub)->GetWidgets();
    s.phase->SetValue(0.75);
    Send(Ext(sub), s.phase, kLNumericBoxMsgDrag);
    EXPECT_EQ(doc.Sub(doc.deck, 0)->GetUserPhase(), 0.75);

    // Set elsewhere (OSC, the inspector): shown on the next frame.
    p->SetUserPanora(0.5);
    p->SetUserFadio(1.0);
    Frames(0.02);
    EXPECT_EQ(w.panora->GetValue(), 0.5);
    EXPECT_EQ(w.fadio->GetValue(), 1.0);
}

TEST_F(CPanelInspextTest, ATracksVolumeAndRouting)
{
    auto* const x = new CPanelInspextTrack(stack, doc.track);
    x->SetBounds(AGRect{0, 0, 140, 80});
    CPanelInspextTrack::Widgets const& w = x->GetWidgets();
    ASSERT_EQ(w.routeOffset->GetItems().Count(), 16u);
    EXPECT_EQ(w.routeOffset->GetItems()[2].StdString(), "To Output 3-Etc");
    EXPECT_EQ(w.mixIn->GetButtonText().StdString(), "Mix In");
    EXPECT_TRUE(w.volumeSlider->IsVertical());

    // The third item routes to output 3 onwards: offset 2.
    w.routeOffset->SetCurrentIndex(2);
    Send(x, w.routeOffset, kLPopupMenuMsgRelease);
    EXPECT_EQ(doc.track->GetUserRouteOffset(), 2u);
    w.mixIn->SetState(1);
    Send(x, w.mixIn, kLButtonMsgRelease);
    EXPECT_TRUE(doc.track->GetUserRouteMixIn());
    w.volumeSlider->SetValue(-6.0);
    Send(x, w.volumeSlider, kLSliderMsgDrag);
    EXPECT_EQ(doc.track->GetUserTrackVolume(), -6.0);

    // Set elsewhere: the next frame shows it.
    doc.track->SetUserRouteOffset(5);
    doc.track->SetUserRouteFillOut(true);
    doc.track->SetUserTrackVolume(-12.0);
    Frames(0.02);
    EXPECT_EQ(w.routeOffset->GetCurrentIndex(), 5);
    EXPECT_EQ(w.fillOut->GetState(), 1u);
    EXPECT_EQ(w.volumeSlider->GetValue(), -12.0);
    EXPECT_FALSE(w.duration->GetText().IsEmpty());
}
