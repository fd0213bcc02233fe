// Moving playback heads in time: speed steps, arrow jumps, begin and end,
// relative time within the live interval, a multi-player carrying its subs
// along and the phases of those subs, and the starter key's smart play.

#include "engine/tracks/QVTrackZone.h"
#include "engine/tracks/QVTrackZoneArray.h"
#include "tests/engine/objects/SequenceTestFixtures.h"
#include "tests/engine/objects/SequenceTestEnvironmentRegistered.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A sequence holding one track of the duration given, a multi-player with
// two subs and a single player; a single player alone in the player folder.
struct TransportDoc {
    // Load fills the pointers below, and they are null until then. They are plain pointers to
    // objects reached through doc, so use them only while this struct lives.
    SeqDoc doc;
    QVObjectSequence* sequence = nullptr;
    QVObjectPlayable* cursor = nullptr;
    QVObjectPlayable* subs[2] = {nullptr, nullptr};
    QVObjectPlayable* single = nullptr;
    QVObjectPlayable* alone = nullptr;

    // Returns false when the document can't be loaded or when a player turns out to have another
    // kind than the tests count on. Call it inside ASSERT_TRUE: after an early failure the
    // pointers are still null, and the tests use them without checking.
    bool Load(double duration)
    {
        // The first list holds the sequences, the second the player folder. The order of the nodes
        // matters, because the players are fetched by index below: the multi-player comes before
        // the single player, so they are players 0 and 1. The track is not counted among them.
        AKDictionary const form =
            SeqDocument({SeqNode("sequenc", "S",
                                 {SeqNode("track", nullptr),
                                  SeqNode("cursor", nullptr, {SeqNode("atomic", nullptr), SeqNode("atomic", nullptr)}),
                                  SeqNode("atomic", "P")})},
                        {SeqNode("atomic", "Alone")});
        if (!doc.Load(form))
            return false;
        sequence = doc.Sequence(0);
        // One zone from 0 to duration gives the track its length. The sequence takes its full
        // interval from its tracks only at SynchronizeFLFullIntv, so that call has to follow
        // InitWithTrackZones; Load(10.0) then yields a sequence running 0..10.
        QVTrackZoneArray zones;
        zones.Push(QVTrackZone::Make(1, 0.0, duration));
        zones.UpdateZonesLocalTime(nullptr, nullptr);
        sequence->GetFLSubTracks()[0]->InitWithTrackZones(zones);
        sequence->SynchronizeFLFullIntv();
        cursor = sequence->GetFLSubPlayers()[0];
        subs[0] = cursor->GetFLSubPlayables()[0];
        subs[1] = cursor->GetFLSubPlayables()[1];
        single = sequence->GetFLSubPlayers()[1];
        alone = static_cast<QVObjectPlayable*>(doc.players->GetFLSubPlayers()[0]);
        // Checking the kinds here makes a change in the order of the nodes fail at loading,
        // instead of showing up as puzzling times in the tests.
        return QVPlayableKindIsCursor(cursor->GetKind()) && QVPlayableKindIsSub(subs[1]->GetKind()) &&
               QVPlayableKindIsStandalone(single->GetKind());
    }

    // The multi-player's window at time, span; its subs at the times given.
    void PlaceCursor(double time, double span, double sub0, double sub1)
    {
        // The window goes first: a stopped multi-player that moves takes its subs with it, so subs
        // placed earlier would be shifted away from the times asked for.
        cursor->LowSetUserTimeAndSpan(time, span, false);
        subs[0]->LowSetUserTimeAndSpan(sub0, 0.0, false);
        subs[1]->LowSetUserTimeAndSpan(sub1, 0.0, false);
    }
};

// Sets a preference for the length of a test.
class ScopedPrefs
{
public:
    ScopedPrefs() = default;
    // Resets the shared preferences to their defaults, not to the values they had before, and does
    // so also when an ASSERT leaves the test early. Guards therefore don't nest: the end of an
    // inner one also drops what was set under the outer one.
    ~ScopedPrefs() { QVPrefs::sShared.SetupDefaults(); }
    ScopedPrefs(ScopedPrefs const&) = delete;
    ScopedPrefs& operator=(ScopedPrefs const&) = delete;
};

TEST(QVObjectPlayableTransport, SpeedStepsWalkTheTableKeepingTheSign)
{
    ScopedPrefs const restore;
    QVPrefs::sShared.SetPlayerSpeedMax(16.0);  // so that 10 can be stored
    TransportDoc t;
    ASSERT_TRUE(t.Load(50.0));
    struct Case {
        double from;
        int step;
        double to;
        bool changed;
    };
    // The step works on the magnitude and puts the sign back, so -1 stepped up becomes -1.5.
    // Between two entries it takes the neighbour in the direction of the step: 0.15 goes down to
    // 0.125. The entries run from 1/8 to 8. From 0 a step up enters at 1/8, while 0.05 can't go
    // lower and 10, above the table, stays put in both directions.
    Case const cases[] = {
        {1.0, -1, 2.0 / 3.0, true},   {1.0, +1, 1.5, true},
        {0.9, -1, 2.0 / 3.0, true},  // between two entries: the lower one
        {0.9, +1, 1.0, true},         {0.15, -1, 1.0 / 8.0, true},
        {0.0, +1, 1.0 / 8.0, true},   {-1.0, +1, -1.5, true},
        {-1.0, -1, -2.0 / 3.0, true}, {-0.125, -1, -0.125, false},
        {8.0, +1, 8.0, false},        {1.0 / 8.0, -1, 1.0 / 8.0, false},
        {0.05, -1, 0.05, false},      {10.0, -1, 10.0, false},
        {10.0, +1, 10.0, false},      {3.0, 0, 3.0, false},
        {6.0, +1, 8.0, true},         {0.0, -1, 0.0, false},
    };
    for (Case const& c : cases) {
        // The cases have no names, so the trace shows the index of the failing one.
        SCOPED_TRACE(&c - cases);
        t.single->SetUserSpeed(c.from);
        // Guards the premise of the case: a start speed cut by the limit would have the step
        // tested from another value than the one listed.
        ASSERT_EQ(t.single->GetUserSpeed(), c.from);
        unsigned int const stamp = t.single->GetStateStamp();
        EXPECT_EQ(t.single->DoUserSpeedMoreOrLess(c.step), c.changed);
        EXPECT_DOUBLE_EQ(t.single->GetUserSpeed(), c.to);
        // The stamp has to move exactly when the method reports a change; a refused step must
        // leave no trace of a change.
        EXPECT_EQ(t.single->GetStateStamp() != stamp, c.changed);
    }
}

// The result depends on the speed after limiting. A step that finds a higher entry but is cut back
// to the speed it came from is no change.
TEST(QVObjectPlayableTransport, SpeedStepsStayWithinTheSpeedLimit)
{
    ScopedPrefs const restore;
    QVPrefs::sShared.SetPlayerSpeedMax(4.0);
    TransportDoc t;
    ASSERT_TRUE(t.Load(50.0));
    t.single->SetUserSpeed(4.0);
    EXPECT_FALSE(t.single->DoUserSpeedMoreOrLess(+1));  // 5 limited back to 4
    EXPECT_EQ(t.single->GetUserSpeed(), 4.0);
}

TEST(QVObjectPlayableTransport, JumpsStepByTheIntervalAndTheViewedDuration)
{
    struct Case {
        char const* what;
        double duration;
        double sequenceTime;
        double sequenceSpan;
        double viewed;
        int direction;
        double from;
        double to;
    };
    // The step depends first on the length of the interval: the sequence's own window when it has
    // a span, otherwise its full length. At 19 s there is no jump, at 30 to 59 s it is 5 s however
    // wide the view. Only the 600 s cases look at the view: 10 s when 200 s are viewed, 30 s when
    // 300 or 400 s are. The window sets just the size of the step: the head jumps from 100 to 105
    // although the window lies around 300.
    Case const cases[] = {
        {"19 s: too short", 19.0, 0.0, 0.0, 100.0, 1, 10.0, 10.0},
        {"50 s: 5 s on", 50.0, 0.0, 0.0, 100.0, 1, 10.0, 15.0},
        {"50 s: 5 s back", 50.0, 0.0, 0.0, 1000.0, -1, 10.0, 5.0},
        {"59 s: still 5 s", 59.0, 0.0, 0.0, 1000.0, 1, 10.0, 15.0},
        {"10 min, narrow view", 600.0, 0.0, 0.0, 200.0, 1, 100.0, 110.0},
        {"10 min, wide view", 600.0, 0.0, 0.0, 400.0, 1, 100.0, 130.0},
        {"10 min, wide view, back", 600.0, 0.0, 0.0, 300.0, -1, 100.0, 70.0},
        {"a 30 s window of the sequence", 600.0, 300.0, 30.0, 400.0, 1, 100.0, 105.0},
        {"a 19 s window of the sequence", 600.0, 300.0, 19.0, 400.0, 1, 100.0, 100.0},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        TransportDoc t;
        ASSERT_TRUE(t.Load(c.duration));
        t.sequence->LowSetUserTimeAndSpan(c.sequenceTime, c.sequenceSpan, false);
        t.single->LowSetUserTimeAndSpan(c.from, 0.0, false);
        // The expected result follows from the times: a jump reports true just when the head
        // moves.
        EXPECT_EQ(t.single->DoUserJump(c.direction, c.viewed), c.to != c.from);
        EXPECT_EQ(t.single->GetUserTime(), c.to);
    }
}

TEST(QVObjectPlayableTransport, JumpsAreRefusedWhileSeekingOrOutsideASequence)
{
    TransportDoc t;
    ASSERT_TRUE(t.Load(600.0));
    t.single->LowSetUserTimeAndSpan(100.0, 0.0, false);
    t.single->SetUserRewind(1);
    EXPECT_FALSE(t.single->DoUserJump(1, 100.0));
    t.single->SetUserForward(1);
    EXPECT_FALSE(t.single->DoUserJump(1, 100.0));
    t.single->SetUserForward(0);
    t.single->SetUserScrubMode(1);
    EXPECT_FALSE(t.single->DoUserJump(1, 100.0));
    t.single->SetUserScrubMode(0);
    // One check covers the three refusals above. Those jumps all go forward, so they could not
    // have cancelled each other out, and 100 means that none of them moved the head.
    EXPECT_EQ(t.single->GetUserTime(), 100.0);
    // Alone in the player folder, and the sequence itself.
    EXPECT_FALSE(t.alone->DoUserJump(1, 100.0));
    EXPECT_FALSE(t.sequence->DoUserJump(1, 100.0));
}

TEST(QVObjectPlayableTransport, ASubJumpsButStaysInItsWindow)
{
    TransportDoc t;
    ASSERT_TRUE(t.Load(600.0));
    // The window is 98..102. Even the smallest step of 5 s would carry the subs out of it, from
    // 101 to 106 and from 99 to 94, so both end at the edge on their side.
    t.PlaceCursor(100.0, 4.0, 101.0, 99.0);
    EXPECT_TRUE(t.subs[0]->DoUserJump(1, 100.0));
    EXPECT_EQ(t.subs[0]->GetUserTime(), 102.0);
    EXPECT_TRUE(t.subs[1]->DoUserJump(-1, 100.0));
    EXPECT_EQ(t.subs[1]->GetUserTime(), 98.0);
    // Already at the edge: nothing moves.
    EXPECT_FALSE(t.subs[0]->DoUserJump(1, 100.0));
}

TEST(QVObjectPlayableTransport, AStoppedMultiPlayerCarriesItsSubs)
{
    struct Case {
        char const* what;
        bool play;
        bool scrub;
        bool autoPlayWhenScrub;
        double toTime;
        double toSpan;
        double sub0;
        double sub1;
    };
    // From time 10, span 4 (window 8..12), subs at 9 and 11.
    Case const cases[] = {
        {"moved", false, false, true, 20.0, 4.0, 19.0, 21.0},
        {"span doubled", false, false, true, 10.0, 8.0, 8.0, 12.0},
        {"moved and narrowed", false, false, true, 20.0, 2.0, 19.5, 20.5},
        {"playing", true, false, true, 20.0, 4.0, 9.0, 11.0},
        {"scrubbing and playing by it", false, true, true, 20.0, 4.0, 9.0, 11.0},
        {"scrubbing only", false, true, false, 20.0, 4.0, 19.0, 21.0},
        {"nothing moved", false, false, true, 10.0, 4.0, 9.0, 11.0},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        ScopedPrefs const restore;
        QVPrefs::sShared.SetPlayerMultiAutoPlayWhenScrub(c.autoPlayWhenScrub);
        TransportDoc t;
        ASSERT_TRUE(t.Load(50.0));
        t.PlaceCursor(10.0, 4.0, 9.0, 11.0);
        // The flags are set after the placing and before the move under test, so every case starts
        // from the same positions and only the last move sees them.
        t.cursor->SetUserPlay(c.play ? 1 : 0);
        t.cursor->SetUserScrubMode(c.scrub ? 1 : 0);
        t.cursor->LowSetUserTimeAndSpan(c.toTime, c.toSpan, false);
        EXPECT_DOUBLE_EQ(t.subs[0]->GetUserTime(), c.sub0);
        EXPECT_DOUBLE_EQ(t.subs[1]->GetUserTime(), c.sub1);
    }
}

TEST(QVObjectPlayableTransport, PokedSubsGoToTheirPhasesEvenWhilePlaying)
{
    TransportDoc t;
    ASSERT_TRUE(t.Load(50.0));
    t.PlaceCursor(10.0, 4.0, 9.5, 10.5);
    t.cursor->SetUserPlay(1);  // the phases below leave the subs where they are
    t.subs[0]->SetUserPhase(0.0);
    t.subs[1]->SetUserPhase(1.0);
    // Setting a phase while the multi-player plays must not move the sub. Had it moved already,
    // the poke below would have nothing left to do and its result would prove nothing.
    ASSERT_EQ(t.subs[0]->GetUserTime(), 9.5);

    unsigned int const stamp = t.subs[0]->GetStateStamp();
    // The poke turns phases into times: phase 0 is the begin of the window 8..12 and phase 1 its
    // end. Unlike setting a phase, it moves the subs while the multi-player plays.
    EXPECT_TRUE(t.cursor->DoUserPokePhases());
    EXPECT_EQ(t.subs[0]->GetUserTime(), 8.0);
    EXPECT_EQ(t.subs[1]->GetUserTime(), 12.0);
    EXPECT_TRUE(t.subs[0]->IsTimeSet());
    EXPECT_NE(t.subs[0]->GetStateStamp(), stamp);
    EXPECT_FALSE(t.cursor->DoUserPokePhases());  // already there

    // Only a multi-player pokes, and not while scrubbing.
    EXPECT_FALSE(t.single->DoUserPokePhases());
    EXPECT_FALSE(t.subs[0]->DoUserPokePhases());
    t.cursor->SetUserScrubMode(1);
    // Phase 0.5 stands for time 10 while the sub is still at 8, so there would be something to
    // poke; the refusal comes from scrub mode alone.
    t.subs[0]->SetUserPhase(0.5);
    EXPECT_FALSE(t.cursor->DoUserPokePhases());
}

TEST(QVObjectPlayableTransport, PeekedPhasesAreWhereTheSubsStand)
{
    TransportDoc t;
    ASSERT_TRUE(t.Load(50.0));
    // Peeking is the reverse of poking: the phase is computed from where the sub stands, (9 - 8) /
    // 4 = 0.25 and (12 - 8) / 4 = 1. These fractions are exact in binary, which is why plain
    // equality works here.
    t.PlaceCursor(10.0, 4.0, 9.0, 12.0);
    EXPECT_TRUE(t.cursor->DoUserPeekPhases());
    EXPECT_EQ(t.subs[0]->GetUserPhase(), 0.25);
    EXPECT_EQ(t.subs[1]->GetUserPhase(), 1.0);
    EXPECT_FALSE(t.cursor->DoUserPeekPhases());

    // A playing multi-player moves without its subs; they end outside the
    // window and their phases leave 0..1.
    t.cursor->SetUserPlay(1);
    t.cursor->LowSetUserTimeAndSpan(20.0, 4.0, false);
    // Cleared first, so that the check below shows that the peek itself marks the sub as modified.
    t.subs[0]->SetModified(false);
    EXPECT_TRUE(t.cursor->DoUserPeekPhases());
    // The window is now 18..22, which gives -2.25 and -1.5. Peeked phases are not limited to 0..1.
    EXPECT_EQ(t.subs[0]->GetUserPhase(), (9.0 - 18.0) / 4.0);
    EXPECT_EQ(t.subs[1]->GetUserPhase(), (12.0 - 18.0) / 4.0);
    EXPECT_TRUE(t.subs[0]->IsModified());

    // The window becomes 4..8 with sub 1 still at 12, hence the phase (12 - 4) / 4 = 2.
    t.cursor->LowSetUserTimeAndSpan(6.0, 4.0, false);
    EXPECT_TRUE(t.sequence->DoUserPeekPhases());  // passed to its players
    EXPECT_EQ(t.subs[1]->GetUserPhase(), 2.0);

    EXPECT_FALSE(t.single->DoUserPeekPhases());
    t.cursor->SetUserScrubMode(1);
    // The move to 28..32 changes where the subs stand relative to the window, so the false below
    // is due to scrub mode and not to phases that are up to date.
    t.cursor->LowSetUserTimeAndSpan(30.0, 4.0, false);
    EXPECT_FALSE(t.cursor->DoUserPeekPhases());
}

TEST(QVObjectPlayableTransport, LiveIntervalsAndRelativeTime)
{
    struct Case {
        char const* what;
        bool confined;
        double cursorSpan;
        double beg;
        double end;
    };
    // The sequence runs 0..10.
    Case const cases[] = {
        {"whole sequence", false, 4.0, 0.0, 10.0},
        {"window kept inside", true, 4.0, 2.0, 8.0},
        {"window too wide", true, 12.0, 5.0 - 5e-7, 5.0 + 5e-7},
        {"window as wide", true, 10.0, 5.0 - 5e-7, 5.0 + 5e-7},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        ScopedPrefs const restore;
        QVPrefs::sShared.SetPlayerMultiSpanConfinedInSel(c.confined);
        TransportDoc t;
        ASSERT_TRUE(t.Load(10.0));
        t.cursor->LowSetUserTimeAndSpan(5.0, c.cursorSpan, false);
        // Starts as the opposite of the expected answer, so the check fails if the call doesn't
        // write it. The test of the subs does the same with false.
        bool bounded = true;
        AKTimeIntv const intv = t.cursor->GetRTLiveTimeIntv(&bounded);
        EXPECT_DOUBLE_EQ(intv.beg, c.beg);
        EXPECT_DOUBLE_EQ(intv.end, c.end);
        EXPECT_FALSE(bounded);
        // Setting the relative time uses the same live interval, so fraction 0 puts the head at
        // its begin: at 2 when confined, at 0 when not.
        t.cursor->SetUserRelaTime(0.0);
        EXPECT_DOUBLE_EQ(t.cursor->GetUserTime(), c.beg);
        // The confinement is the multi-player's only: a single player has the
        // whole sequence.
        EXPECT_EQ(t.single->GetRTLiveTimeIntv(nullptr), (AKTimeIntv{0.0, 10.0}));
    }
}

TEST(QVObjectPlayableTransport, RelativeTimeOfASubIsWithinItsWindow)
{
    TransportDoc t;
    ASSERT_TRUE(t.Load(50.0));
    t.PlaceCursor(10.0, 4.0, 9.0, 11.0);
    bool bounded = false;
    EXPECT_EQ(t.subs[0]->GetRTLiveTimeIntv(&bounded), (AKTimeIntv{8.0, 12.0}));
    EXPECT_TRUE(bounded);
    struct Case {
        double fraction;
        double time;
    };
    // The fraction is limited to 0..1 when it is set: 1.5 ends at 12 and -1 at 8. The last case
    // leaves the sub at 10, which the check after the loop relies on to see no change.
    Case const cases[] = {{1.5, 12.0}, {-1.0, 8.0}, {0.25, 9.0}, {0.5, 10.0}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.fraction);
        t.subs[0]->SetUserRelaTime(c.fraction);
        EXPECT_EQ(t.subs[0]->GetUserTime(), c.time);
        EXPECT_EQ(t.subs[0]->GetUserRelaTime(), (c.time - 8.0) / 4.0);
    }
    EXPECT_FALSE(t.subs[0]->SetUserRelaTime(0.5));  // already there
    // A sub left behind by a playing multi-player reads beyond 0..1.
    t.cursor->SetUserPlay(1);
    t.cursor->LowSetUserTimeAndSpan(6.0, 4.0, false);
    // The window is 4..8 and the sub still at 10, so it reads (10 - 4) / 4. Only setting limits
    // the fraction, reading does not.
    EXPECT_EQ(t.subs[0]->GetUserRelaTime(), 1.5);
    // Without a parent there is no interval to move in.
    t.alone->LowSetUserTimeAndSpan(3.0, 0.0, false);
    EXPECT_FALSE(t.alone->SetUserRelaTime(0.5));
    EXPECT_EQ(t.alone->GetUserRelaTime(), 0.0);
    EXPECT_EQ(t.alone->GetUserTime(), 3.0);
}

TEST(QVObjectPlayableTransport, ASubRestingAtItsPhaseFollowsIt)
{
    struct Case {
        char const* what;
        bool cursorPlays;
        bool subPlays;
        double phase;
        double time;
        bool changed;
    };
    // The window is 8..12, the sub at 9 with phase 0.5.
    Case const cases[] = {
        {"at rest", false, false, 0.75, 11.0, true},          {"same phase, elsewhere", false, false, 0.5, 10.0, true},
        {"multi-player plays", true, false, 0.75, 9.0, true}, {"sub plays", false, true, 0.75, 9.0, true},
        {"limited phase", false, false, 2.0, 12.0, true},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        TransportDoc t;
        ASSERT_TRUE(t.Load(50.0));
        t.PlaceCursor(10.0, 4.0, 9.0, 11.0);
        // Placing a sub by time leaves its phase alone: it stands a quarter into the window while
        // its phase is still 0.5. The cases need this difference.
        ASSERT_EQ(t.subs[0]->GetUserPhase(), 0.5);
        t.cursor->SetUserPlay(c.cursorPlays ? 1 : 0);
        t.subs[0]->SetUserPlay(c.subPlays ? 1 : 0);
        EXPECT_EQ(t.subs[0]->SetUserPhase(c.phase), c.changed);
        EXPECT_EQ(t.subs[0]->GetUserTime(), c.time);
    }
    // Outside a multi-player the phase is only stored.
    TransportDoc t;
    ASSERT_TRUE(t.Load(50.0));
    t.single->LowSetUserTimeAndSpan(7.0, 0.0, false);
    EXPECT_TRUE(t.single->SetUserPhase(0.1));
    EXPECT_EQ(t.single->GetUserTime(), 7.0);
    EXPECT_FALSE(t.single->SetUserPhase(0.1));
}

TEST(QVObjectPlayableTransport, BeginAndEndOfTheLiveInterval)
{
    TransportDoc t;
    ASSERT_TRUE(t.Load(50.0));
    t.single->LowSetUserTimeAndSpan(20.0, 0.0, false);
    t.single->SetUserRewind(1);
    // Going to the end also ends the rewind; left running, it would take the head away from there
    // again.
    EXPECT_TRUE(t.single->DoUserToEnd());
    EXPECT_EQ(t.single->GetUserTime(), 50.0);
    EXPECT_FALSE(t.single->IsUserRewind());
    EXPECT_TRUE(t.single->DoUserToBegin());
    EXPECT_EQ(t.single->GetUserTime(), 0.0);
    EXPECT_FALSE(t.single->DoUserToBegin());
    // Ending a forward at the begin already is still a change.
    t.single->SetUserForward(1);
    EXPECT_TRUE(t.single->DoUserToBegin());
    EXPECT_FALSE(t.single->IsUserForward());

    // Refused for a sub and in scrub mode.
    t.PlaceCursor(10.0, 4.0, 9.0, 11.0);
    EXPECT_FALSE(t.subs[0]->DoUserToEnd());
    EXPECT_EQ(t.subs[0]->GetUserTime(), 9.0);
    t.single->SetUserScrubMode(1);
    EXPECT_FALSE(t.single->DoUserToEnd());
    EXPECT_EQ(t.single->GetUserTime(), 0.0);
    t.single->SetUserScrubMode(0);

    // The sequence sends every player there; a multi-player places its subs
    // at their phases in its new window.
    t.subs[0]->SetUserPhase(0.0);
    t.subs[1]->SetUserPhase(1.0);
    EXPECT_TRUE(t.sequence->DoUserToEnd());
    EXPECT_EQ(t.single->GetUserTime(), 50.0);
    // The head itself goes to the end of the sequence, so half of the window, 48..52, lies beyond
    // it and sub 1 lands at 52.
    EXPECT_EQ(t.cursor->GetUserTime(), 50.0);
    EXPECT_EQ(t.subs[0]->GetUserTime(), 48.0);
    EXPECT_EQ(t.subs[1]->GetUserTime(), 52.0);
    EXPECT_EQ(t.sequence->GetUserTime(), 0.0);  // no head of its own moved
    EXPECT_FALSE(t.sequence->DoUserToEnd());
}

TEST(QVObjectPlayableTransport, SmartPlayFollowsTheStarterBehaviour)
{
    struct Step {
        double timeBefore;  // where play has taken the time meanwhile
        bool pressed;
        bool result;
        bool playing;
        double time;
    };
    struct Case {
        char const* what;
        unsigned int behaviour;
        std::vector<Step> steps;
    };
    // The result doesn't tell whether anything moved: releasing the key returns true for
    // BackAndRepeat, where play just goes on, and false for the toggles. The "back" behaviours
    // return to 3, the time at the press that started play. A BackAndRepeat press during play
    // keeps that start, so the press at 8 goes back to 3 again.
    Case const cases[] = {
        {"Push", kQVStarterBehaviorPush, {{3.0, true, true, true, 3.0}, {7.0, false, true, false, 7.0}}},
        {"Toggle",
         kQVStarterBehaviorToggle,
         {{3.0, true, true, true, 3.0}, {5.0, false, false, true, 5.0}, {7.0, true, true, false, 7.0}}},
        {"PushAndBack", kQVStarterBehaviorPushAndBack, {{3.0, true, true, true, 3.0}, {7.0, false, true, false, 3.0}}},
        {"ToggleAndBack",
         kQVStarterBehaviorToggleAndBack,
         {{3.0, true, true, true, 3.0}, {5.0, false, false, true, 5.0}, {7.0, true, true, false, 3.0}}},
        {"BackAndRepeat",
         kQVStarterBehaviorBackAndRepeat,
         {{3.0, true, true, true, 3.0},
          {5.0, false, true, true, 5.0},
          {7.0, true, true, true, 3.0},
          {8.0, true, true, true, 3.0}}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        TransportDoc t;
        ASSERT_TRUE(t.Load(50.0));
        for (Step const& step : c.steps) {
            SCOPED_TRACE(step.timeBefore);
            // Stands in for the time that passes during play. It leaves the remembered start
            // alone, otherwise going back would end at 7 instead of 3.
            t.single->LowSetUserTimeAndSpan(step.timeBefore, 0.0, false);
            EXPECT_EQ(t.single->DoUserSmartPlay(step.pressed, c.behaviour), step.result);
            EXPECT_EQ(t.single->IsUserPlay(), step.playing);
            EXPECT_EQ(t.single->GetUserTime(), step.time);
        }
    }
}

// A sequence's starter acts on its players: it plays while one of them
// plays, and going back puts every player back where the starter started
// it, the single player and the multi-player alike; the sequence's own time
// (its time selection) stays.
TEST(QVObjectPlayableTransport, SequenceSmartPlayActsOnItsPlayers)
{
    struct Step {
        double timeBefore;  // where play has taken the single player meanwhile
        bool pressed;
        bool result;
        bool playing;
        double time;
    };
    struct Case {
        char const* what;
        unsigned int behaviour;
        std::vector<Step> steps;
    };
    // The extra press at 9 in the two "back" cases shows that a start from standstill remembers a
    // new time instead of returning to the old 3.
    Case const cases[] = {
        {"Push", kQVStarterBehaviorPush, {{3.0, true, true, true, 3.0}, {7.0, false, true, false, 7.0}}},
        {"Toggle",
         kQVStarterBehaviorToggle,
         {{3.0, true, true, true, 3.0}, {5.0, false, false, true, 5.0}, {7.0, true, true, false, 7.0}}},
        {"PushAndBack",
         kQVStarterBehaviorPushAndBack,
         {{3.0, true, true, true, 3.0}, {7.0, false, true, false, 3.0}, {9.0, true, true, true, 9.0}}},
        {"ToggleAndBack",
         kQVStarterBehaviorToggleAndBack,
         {{3.0, true, true, true, 3.0},
          {5.0, false, false, true, 5.0},
          {7.0, true, true, false, 3.0},
          {9.0, true, true, true, 9.0}}},
        {"BackAndRepeat",
         kQVStarterBehaviorBackAndRepeat,
         {{3.0, true, true, true, 3.0},
          {5.0, false, true, true, 5.0},
          {7.0, true, true, true, 3.0},
          {8.0, true, true, true, 3.0}}},
    };
    // The multi-player stands this far after the single player.
    double const apart = 20.0;
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        TransportDoc t;
        ASSERT_TRUE(t.Load(50.0));
        // Time 40 is one that no player reaches in these steps, so a mix-up of the sequence's time
        // with a player's would show.
        t.sequence->LowSetUserTimeAndSpan(40.0, 0.0, false);
        for (Step const& step : c.steps) {
            SCOPED_TRACE(step.timeBefore);
            t.single->LowSetUserTimeAndSpan(step.timeBefore, 0.0, false);
            // The current span is passed on, so that only the time changes.
            t.cursor->LowSetUserTimeAndSpan(step.timeBefore + apart, t.cursor->GetUserSpan(), false);
            EXPECT_EQ(t.sequence->DoUserSmartPlay(step.pressed, c.behaviour), step.result);
            EXPECT_EQ(t.single->IsUserPlay(), step.playing);
            EXPECT_EQ(t.cursor->IsUserPlay(), step.playing);
            EXPECT_EQ(t.single->GetUserTime(), step.time);
            EXPECT_EQ(t.cursor->GetUserTime(), step.time + apart);
            EXPECT_EQ(t.sequence->GetUserTime(), 40.0);
            EXPECT_EQ(t.sequence->GetUserSpan(), 0.0);
        }
    }
}

// One player of the sequence playing is enough for the sequence to play: a
// Toggle & Back press stops them all, each back at its own start.
TEST(QVObjectPlayableTransport, SequenceSmartPlayStopsWhenOnePlayerPlays)
{
    TransportDoc t;
    ASSERT_TRUE(t.Load(50.0));
    t.single->LowSetUserTimeAndSpan(2.0, 0.0, false);
    t.cursor->LowSetUserTimeAndSpan(12.0, t.cursor->GetUserSpan(), false);
    EXPECT_TRUE(t.sequence->DoUserSmartPlay(true, kQVStarterBehaviorToggleAndBack));
    // The multi-player stopped by hand, the single player plays on.
    t.cursor->SetUserPlay(0);
    t.single->LowSetUserTimeAndSpan(6.0, 0.0, false);
    t.cursor->LowSetUserTimeAndSpan(15.0, t.cursor->GetUserSpan(), false);
    // The single player still plays, so this press stops and goes back. The multi-player, already
    // stopped by hand, is also taken from 15 to its start at 12.
    EXPECT_TRUE(t.sequence->DoUserSmartPlay(true, kQVStarterBehaviorToggleAndBack));
    EXPECT_FALSE(t.single->IsUserPlay());
    EXPECT_FALSE(t.cursor->IsUserPlay());
    EXPECT_EQ(t.single->GetUserTime(), 2.0);
    EXPECT_EQ(t.cursor->GetUserTime(), 12.0);
    // Rewinding is not playing: the next press starts from there.
    t.single->SetUserRewind(1);
    EXPECT_TRUE(t.sequence->DoUserSmartPlay(true, kQVStarterBehaviorToggleAndBack));
    EXPECT_TRUE(t.single->IsUserPlay());
    EXPECT_FALSE(t.single->IsUserRewind());
    EXPECT_TRUE(t.cursor->IsUserPlay());
}

TEST(QVObjectPlayableTransport, SmartPlayCountsRewindingAsNotPlaying)
{
    TransportDoc t;
    ASSERT_TRUE(t.Load(50.0));
    t.single->LowSetUserTimeAndSpan(4.0, 0.0, false);
    t.single->SetUserPlay(1);
    t.single->SetUserRewind(1);
    // Rewinding: a BackAndRepeat press starts normal play from here.
    EXPECT_TRUE(t.single->DoUserSmartPlay(true, kQVStarterBehaviorBackAndRepeat));
    EXPECT_TRUE(t.single->IsUserPlay());
    EXPECT_FALSE(t.single->IsUserRewind());
    // The press has recorded the current time as a new start. Had rewinding counted as playing,
    // BackAndRepeat would have gone back to an earlier start instead.
    EXPECT_EQ(t.single->GetSmartPlayStartTime(), 4.0);
}

}  // namespace
