// The links between player controls and playables: they act on the object
// found under their node ID, refresh only when its stamp moved, and stay
// idle while an undo or a deletion has taken the object out of the tree,
// in the strip and the pad map as well as on their own.

#include "control/handler/QVGandler.h"
#include "docview/controls/CSmartTitleHandle.h"
#include "docview/players/CPanelCrsMain.h"
#include "docview/players/CPanelCrsMapDrag.h"
#include "docview/players/CPanelCrsMapRange.h"
#include "docview/sequence/CPanelSeqMain.h"
#include "engine/objects/QVPlayerLink.h"
#include "widgets/controls/LButton.h"
#include "widgets/controls/LSlider.h"

#include "tests/docview/players/PlayerStripFixtures.h"
#include "tests/docview/players/StripEnvironmentRegistered.h"

#include <string>
#include <vector>

namespace {

// Drives single links, a table of links, a strip and a pad drag against the players of one small
// document. Each test takes a node ID from that document, changes the player through a link, a
// setter or a widget's message, and compares what the other side then reads. The deletion tests
// run in a fixed order: delete, let idle frames pass, check that nothing acts, and, for the link
// and the strip, undo and look the player up afresh under the same ID.
class CPlayerLinksTest : public StripTest
{
protected:
    // A widget's message as the widget sends it, with its value.
    static void Send(LDelegate* to, LNotifier* from, unsigned int code, double value)
    {
        // Calling the listener directly skips the renderer's touch path. The widget itself is not
        // told the value, so a test that wants both in step sets the widget first.
        LMessage const message(code, value);
        to->ListenToNotifier(from, &message);
    }
};

TEST(CPlayerControlsTable, EveryControlHasItsOwnEntry)
{
    // The loop counts through the enum's own range, so a control added before Count is checked
    // here without any change to the test.
    for (unsigned int i = 0; i < static_cast<unsigned int>(QVPlayerControl::Count); ++i) {
        auto const control = static_cast<QVPlayerControl>(i);
        QVPlayerControlInfo const& info = QVPlayerControlGetInfo(control);
        EXPECT_EQ(info.control, control) << "entry " << i << " out of order";
        EXPECT_NE(info.act, nullptr) << "entry " << i;
    }
}

TEST_F(CPlayerLinksTest, ALinkActsOnTheObjectUnderItsNodeIDThroughTheUserOperation)
{
    struct Case {
        QVPlayerControl control;
        double value;
        // A lambda without captures converts to this plain function pointer, and returning double
        // lets one loop compare switches (0 or 1) and levels alike.
        double (*read)(QVObjectPlayable const&);
    };
    // The target is the opposite of the present state: a player that loops gets 0.0, one that does
    // not gets 1.0. Acting with the state it already has would return false and fail the first
    // check below.
    double const loopOff = doc.solo->IsUserLoop() ? 0.0 : 1.0;
    Case const cases[] = {
        {QVPlayerControl::Volume, -6.0, [](QVObjectPlayable const& p) { return p.GetUserVolume(); }},
        {QVPlayerControl::Speed, 0.5, [](QVObjectPlayable const& p) { return p.GetUserSpeed(); }},
        {QVPlayerControl::Mute, 1.0, [](QVObjectPlayable const& p) { return p.IsUserMute() ? 1.0 : 0.0; }},
        {QVPlayerControl::Loop, loopOff, [](QVObjectPlayable const& p) { return p.IsUserLoop() ? 1.0 : 0.0; }},
        {QVPlayerControl::Panora, -0.25, [](QVObjectPlayable const& p) { return p.GetUserPanora(); }},
    };
    for (Case const& c : cases) {
        QVPlayerLink const link(Tree(), doc.solo->GetID(), c.control);
        // Read before the act, so the check on the other player does not depend on its default
        // values.
        double const other = c.read(*doc.pad);
        EXPECT_EQ(link.Find(), doc.solo);
        EXPECT_TRUE(link.Act(c.value)) << static_cast<int>(c.control);
        EXPECT_EQ(c.read(*doc.solo), c.value) << static_cast<int>(c.control);
        EXPECT_FALSE(link.Act(c.value)) << "the same value changes nothing";
        EXPECT_EQ(c.read(*doc.pad), other) << "another player is left alone";
    }

    // Toggles ignore the value: play twice is playing, then stopped.
    QVPlayerLink const play(Tree(), doc.solo->GetID(), QVPlayerControl::Play);
    EXPECT_TRUE(play.Act(0.0));
    EXPECT_TRUE(doc.solo->IsUserPlay());
    EXPECT_TRUE(QVPlayerLink(Tree(), doc.solo->GetID(), QVPlayerControl::Stop).Act(1.0));
    EXPECT_FALSE(doc.solo->IsUserPlay());

    // No playable under the ID: a track, no ID, no tree.
    EXPECT_FALSE(QVPlayerLink(Tree(), doc.track->GetID(), QVPlayerControl::Volume).Act(-3.0));
    EXPECT_FALSE(QVPlayerLink(Tree(), kAKNullNodeID, QVPlayerControl::Volume).Act(-3.0));
    EXPECT_FALSE(QVPlayerLink(nullptr, doc.solo->GetID(), QVPlayerControl::Volume).Act(-3.0));
    // The -6.0 was left by the first case of the table above. Had one of the three refused acts
    // reached this player, the volume would read -3.0.
    EXPECT_EQ(doc.solo->GetUserVolume(), -6.0);
}

TEST_F(CPlayerLinksTest, ALinkRefreshesOnlyWhenItsStampMoved)
{
    QVPlayerLink mute(Tree(), doc.solo->GetID(), QVPlayerControl::Mute);
    QVPlayerLink bypass(Tree(), doc.solo->GetID(), QVPlayerControl::PluginBypass);
    // Mute reads as 0 or 1, so a -1.0 still standing after a refresh shows that nothing was
    // written.
    double value = -1.0;
    ASSERT_TRUE(mute.Refresh(&value)) << "the first refresh always reads";
    EXPECT_EQ(value, 0.0);
    // Uses up the bypass link's unconditional first read. Without it the refresh after the mute
    // change would return true whatever the stamps did.
    ASSERT_TRUE(bypass.Refresh(&value));
    value = -1.0;
    EXPECT_FALSE(mute.Refresh(&value));
    EXPECT_EQ(value, -1.0) << "nothing written without a stamp change";

    ASSERT_TRUE(doc.solo->SetUserMute(1));
    ASSERT_TRUE(mute.Refresh(&value));
    EXPECT_EQ(value, 1.0);
    EXPECT_FALSE(bypass.Refresh(&value)) << "the bypass follows the plug-in stamp, not the state stamp";
    mute.Reset();
    EXPECT_TRUE(mute.Refresh(&value)) << "after a reset it reads again";

    // A table refreshes only the controls whose stamp moved, each once.
    int a = 0, b = 0;
    // The table hands back the control pointers it was given, so the addresses of two plain ints
    // can stand for widgets.
    QVPlayerLinks<int> links(Tree(), doc.solo->GetID());
    links.Add(&a, QVPlayerControl::Volume);
    links.Add(&b, QVPlayerControl::ToBegin);
    std::vector<int*> shown;
    links.Refresh([&](int* control, double) { shown.push_back(control); });
    EXPECT_EQ(shown, std::vector<int*>{&a}) << "a control that only acts shows nothing";
    // The same vector collects all three passes: one entry after the first, still one after this,
    // two after the volume change.
    links.Refresh([&](int* control, double) { shown.push_back(control); });
    EXPECT_EQ(shown.size(), 1u);
    EXPECT_NE(links.Find(&b), nullptr);
    ASSERT_TRUE(doc.solo->SetUserVolume(-2.0));
    links.Refresh([&](int* control, double v) {
        shown.push_back(control);
        EXPECT_EQ(v, -2.0);
    });
    EXPECT_EQ(shown.size(), 2u);
}

TEST_F(CPlayerLinksTest, ALinkToADeletedObjectDoesNothingUntilAnUndoBringsItBack)
{
    // Taken before the delete, because the player's pointer must not be used once the tree has
    // freed it.
    AKNodeID const id = doc.solo->GetID();
    QVPlayerLink volume(Tree(), id, QVPlayerControl::Volume);
    double value = 0.0;
    ASSERT_TRUE(volume.Refresh(&value));

    ASSERT_EQ(Delete(doc.solo), 0);
    Frames(0.1);  // idle passes: the tree frees what it took out
    EXPECT_EQ(volume.Find(), nullptr);
    EXPECT_FALSE(volume.Act(-9.0));
    EXPECT_FALSE(volume.Refresh(&value));
    EXPECT_FALSE(volume.Read(&value));

    ASSERT_EQ(Undo(), 0);
    // Looked up by ID, since the restored player need not sit at the address the fixture still
    // holds.
    QVObjectPlayable* const back = volume.Find();
    ASSERT_NE(back, nullptr) << "the undo brings the player back under its node ID";
    EXPECT_TRUE(volume.Act(-9.0));
    EXPECT_EQ(back->GetUserVolume(), -9.0);
    EXPECT_TRUE(volume.Refresh(&value));
    EXPECT_EQ(value, -9.0);
}

TEST_F(CPlayerLinksTest, AStripWhosePlayerWasDeletedStaysIdleAndWakesOnUndo)
{
    // A strip kept by hand, so that nothing drops it with its player.
    auto* const stack = dynamic_cast<CPanelSeqMain*>(SlateOf(doc.intro)->GetChildren()[0]);
    ASSERT_NE(stack, nullptr);
    QVObjectPlayable* const sub = doc.Sub(doc.deck, 1);
    AKNodeID const id = sub->GetID();
    CPanelCrsPlayable* const strip = new CPanelCrsPlayable(stack, sub);
    CPanelCrsPlayable::Widgets const& w = strip->GetWidgets();
    Frames(0.05);

    // Deletes the multi-player that owns the strip's sub, so the sub goes with its parent rather
    // than by a command of its own.
    ASSERT_EQ(Delete(doc.deck), 0);
    Frames(0.1);
    EXPECT_EQ(strip->GetPlayable(), nullptr);
    std::string const title = strip->GetWidgets().title->GetText().StdString();
    // Every control of the strip, as a person would use it: nothing happens.
    Send(strip, w.play, kLButtonMsgRelease, 0.0);
    // The mute is the act checked after the undo: had it been kept or applied late, the restored
    // sub would be muted.
    Send(strip, w.mute, kLButtonMsgRelease, 1.0);
    Send(strip, w.volumeSlider, kLSliderMsgDrag, -12.0);
    Send(strip, w.pluginShow, kLButtonMsgRelease, 0.0);
    Frames(0.05);
    EXPECT_EQ(strip->GetWidgets().title->GetText().StdString(), title) << "it shows what it last showed";

    ASSERT_EQ(Undo(), 0);
    Frames(0.05);
    QVObjectPlayable* const back = strip->GetPlayable();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetID(), id);
    EXPECT_FALSE(back->IsUserMute()) << "nothing acted while it was gone";
    w.volumeSlider->SetValue(-12.0);
    Send(strip, w.volumeSlider, kLSliderMsgDrag, -12.0);
    EXPECT_EQ(back->GetUserVolume(), -12.0);
    // The other direction: the engine is changed directly, and the strip has to pick it up in the
    // frames that follow.
    back->SetUserSolo(1);
    Frames(0.02);
    EXPECT_EQ(w.solo->GetState(), 1u) << "the strip follows the player again";
}

TEST_F(CPlayerLinksTest, APadDragWhoseMultiPlayerWasDeletedTouchesNothing)
{
    constexpr AGSize kPad{114.0, 114.0};
    CPanelCrsMapRange const range = CPanelCrsMapSharedRange();
    auto* const multi = static_cast<QVObjectCursor*>(doc.pad);
    // Filled in sub order, so the index of a touched handle is also the index of its sub.
    std::vector<AGRect> handles;
    for (unsigned int i = 0; i < multi->GetFLSubAtomics().Count(); ++i) {
        QVObjectPlayable const* const sub = doc.Sub(doc.pad, i);
        handles.push_back(CPanelCrsMapHandleRect(range, kPad, sub->GetUserSpeed(), sub->GetUserVolume()));
    }
    AGRect const& r = handles[0];
    AGPoint const centre{(r.x1 + r.x2) / 2.0, (r.y1 + r.y2) / 2.0};
    CPanelCrsMapDrag drag(range);
    ASSERT_TRUE(drag.Begin(multi, handles, centre, kLModifierAlt));
    EXPECT_EQ(drag.GetGrabbed(), doc.Sub(doc.pad, 0));
    // A move that works first proves the drag was live, so the refusal after the delete comes from
    // the missing multi-player.
    EXPECT_TRUE(drag.Move(AGPoint{centre.x + 10.0, centre.y + 10.0}, kPad));

    ASSERT_EQ(Delete(doc.pad), 0);
    Frames(0.1);
    EXPECT_EQ(drag.GetGrabbed(), nullptr);
    EXPECT_FALSE(drag.Move(AGPoint{centre.x + 20.0, centre.y + 20.0}, kPad)) << "the drag ends with its multi-player";
    EXPECT_FALSE(drag.IsDragging());
    EXPECT_FALSE(drag.Abort()) << "nothing left to put back";
}

}  // namespace
