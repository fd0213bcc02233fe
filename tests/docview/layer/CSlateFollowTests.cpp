// Following the followed player in a sequence slate: the follow state table,
// the target page, the eased steps, and a real sequence whose page follows
// a playing player, or stays while it is stopped with
// Player.FollowOnlyWhenPlay set.

#include "docview/layer/CSlateFollow.h"

#include "docview/host/CRenderer.h"
#include "docview/layer/CLayerSlates.h"
#include "docview/layer/CSlate.h"
#include "docview/panels/CMainPanel.h"
#include "engine/objects/QVObjectPlayable.h"

#include "tests/control/handler/GandlerFixtures.h"
#include "tests/widgets/support/LWidgetFixtures.h"
#include "tests/control/handler/GandlerEnvironmentRegistered.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {}  // namespace

// Checks the slate's page following at two levels. The first two tests call plain functions with
// literal numbers: the next follow state, the page start to aim for, and the start after one eased
// step. The fixture then builds a document with one followed player and a renderer, and its test
// drives whole follow steps on a real slate. That test refreshes the player's interval after each
// time change, before it steps the slate.
TEST(CSlateFollow, StateTableAndBlinks)
{
    struct Step {
        int state;
        bool moving, scrolled;
        int next;
        bool blink;
    };
    // State 9 lies outside the states 0 to 6 listed here and has to act as state 0 does, going to
    // 1 on the same input.
    for (Step const s : {Step{0, true, true, 1, false}, Step{0, false, true, 4, false}, Step{1, false, false, 0, true},
                         Step{2, true, false, 3, false}, Step{3, true, false, 0, false}, Step{4, false, true, 5, false},
                         Step{5, false, false, 0, true}, Step{6, false, false, 0, false}, Step{6, true, true, 6, false},
                         Step{9, true, true, 1, false}}) {
        // Starts as the opposite of the expected value, so a call that leaves the flag unwritten
        // fails, also where false is expected.
        bool blink = !s.blink;
        EXPECT_EQ(CSlateFollowNextState(s.state, s.moving, s.scrolled, &blink), s.next) << s.state;
        EXPECT_EQ(blink, s.blink) << s.state;
    }
}

TEST(CSlateFollow, TargetsAndEasedSteps)
{
    AGInterval const page{1000, 2000};
    AGInterval const full{0, 10000};
    // The player's centre alone, then the sequence's own range when it lies
    // in the page and holds the centre; clamped to the full interval.
    EXPECT_EQ(CSlateFollowTargetStart(page, full, kAGNullInterval, 5000), 4500);
    // The range holds the centre, so its middle counts: 1300 less half the page of 1000 gives 800.
    // In the next case 1500 is outside the range and is used itself, giving 1000.
    EXPECT_EQ(CSlateFollowTargetStart(page, full, AGInterval{1200, 1400}, 1250), 800);
    EXPECT_EQ(CSlateFollowTargetStart(page, full, AGInterval{1200, 1400}, 1500), 1000);
    EXPECT_EQ(CSlateFollowTargetStart(page, full, kAGNullInterval, 100), 0);
    EXPECT_EQ(CSlateFollowTargetStart(page, full, kAGNullInterval, 9900), 9000);

    // 35 % of the way while far, the target once within a tenth of a second
    // of play or one unit on screen.
    EXPECT_DOUBLE_EQ(CSlateFollowEasedStart(1000, 2000, 1.0, 1000, 500), 1350);
    // The eased step would be 2.8 units, or 1.4 on screen at 500 over 1000, so here the time limit
    // makes it snap.
    EXPECT_DOUBLE_EQ(CSlateFollowEasedStart(1000, 1008, 1.0, 1000, 500), 1008);
    EXPECT_DOUBLE_EQ(CSlateFollowEasedStart(1000, 1005, 0.0, 1000, 500), 1005) << "a step of 1.75 units snaps";
    double f = 1000;
    int frames = 0;
    // Each step leaves 65 % of the distance, and the exact comparison can end the loop early
    // because the snap returns the target itself, here after about 15 steps.
    while (f != 3000 && frames < 100) {
        f = CSlateFollowEasedStart(f, 3000, 0.0, 1000, 500);
        ++frames;
    }
    EXPECT_EQ(f, 3000);
    EXPECT_LT(frames, 30);
}

class CSlateFollowTest : public ::testing::Test
{
protected:
    CSlateFollowTest()
    {
        renderer.ResizeRenderer(AGRect{0, 0, 800, 600});
        QVTreeHandler* const h = doc.handler();
        h->DoEasyStart(kQVCmd_SequenceNewEmpty, nullptr);
        EXPECT_EQ(h->DoEasyNewCursor(&follower, AKString("F"), 0, 0.0, doc.sequences[0], kAKLinkModeLastChildren), 0);
        h->DoEasyEnd();
        h->SynchronizeFLFastLinks();
        // Sent by hand with an empty action name, after the sequence and player exist, so that the
        // renderer's listeners hear of the tree change.
        AKTreeActionParam param(doc.document.GetTree());
        param.SetActionName(-1, AKString(""));
        renderer.NotifyGandlerListeners(param);
    }
    CSlateSequence* Slate() const
    {
        return renderer.GetDocMainPanel()->GetLayerOfSlates()->FindSequenceSlate(doc.sequences[0]->GetID());
    }

    LFakeServices services;
    GandlerDoc doc;
    // Takes the document's address, so it must stay declared after doc: members are built in this
    // order and destroyed in reverse.
    CRenderer renderer{&doc.document};
    QVObjectPlayable* follower = nullptr;
};

TEST_F(CSlateFollowTest, APlayingPlayerMovesThePageAndAStoppedOneOnlyWithoutThePreference)
{
    CSlateSequence* const slate = Slate();
    ASSERT_NE(slate, nullptr);
    ASSERT_NE(follower, nullptr);
    LSharedScale& scale = slate->GetSharedScale();
    scale.SetFullInterval(AGInterval{0, 100000});
    scale.SetPageInterval(AGInterval{0, 1000});
    ASSERT_TRUE(doc.sequences[0]->SetPlayableFollow(follower->GetID()));
    EXPECT_TRUE(slate->IsPlayableFollow(follower->GetID()));
    ASSERT_TRUE(follower->LowSetUserTimeAndSpan(300.0, 1.0, false));
    doc.sequences[0]->UpdateRTPlayableIntvs();  // as each frame does first
    double centre = 0.0;
    ASSERT_EQ(doc.sequences[0]->GetPlayableFollow(&centre), follower);
    ASSERT_GT(centre, 10.0) << "a centre the page has to move to";

    // The preferences object is shared beyond this test, so the old value is kept and put back at
    // the end.
    bool const kept = QVPrefs::sShared.GetPlayerFollowOnlyWhenPlay();
    QVPrefs::sShared.SetPlayerFollowOnlyWhenPlay(true);
    slate->DoFollowStep();
    EXPECT_EQ(scale.GetPageInterval().beg, 0.0) << "stopped: the page stays";

    follower->SetUserPlay(1);
    ASSERT_TRUE(CSlateFollowIsMoving(follower));
    slate->DoFollowStep();
    double const target = centre * kCSlateSecondToMapUnit - 500.0;
    // The page began at 0, so 35 % of the distance is 0.35 times the target.
    EXPECT_NEAR(scale.GetPageInterval().beg, 0.35 * target, 1e-6) << "one eased step";
    for (int i = 0; i < 60; ++i)
        slate->DoFollowStep();
    EXPECT_NEAR(scale.GetPageInterval().beg, target, 1e-6);
    EXPECT_DOUBLE_EQ(scale.GetZoomInvariantPos(), 0.5);

    follower->SetUserPlay(0);
    QVPrefs::sShared.SetPlayerFollowOnlyWhenPlay(false);
    ASSERT_TRUE(follower->LowSetUserTimeAndSpan(100.0, 1.0, false));
    doc.sequences[0]->UpdateRTPlayableIntvs();
    for (int i = 0; i < 60; ++i)
        slate->DoFollowStep();
    // The span moved, so the centre is read again; the earlier target no longer applies.
    doc.sequences[0]->GetPlayableFollow(&centre);
    EXPECT_NEAR(scale.GetPageInterval().beg, centre * kCSlateSecondToMapUnit - 500.0, 1e-6)
        << "without the preference a moved span scrolls the page";
    QVPrefs::sShared.SetPlayerFollowOnlyWhenPlay(kept);
}
