// Real-time state of playables: time runs to the edges or wraps inside the
// live interval, a stopped head enters the interval when it starts, the
// transport ends at an edge, the rewind ramp and the speed wander, the
// multi-player window carrying its subs, and the silent previous state of
// a fresh start.

#include "engine/objects/QVPlayableRTStateCompute.h"
#include "tests/engine/objects/PlayableRTStateFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

namespace {

using PlayableRTStateFixtures::FakeHead;
using PlayableRTStateFixtures::kRefBlock;
using PlayableRTStateFixtures::SequenceParent;

// Tolerance for times that come out of a wrap: 9.9 + 0.2 - 10 is not exactly 0.1 in floating
// point.
constexpr double kNear = 1e-9;

// --- Time of a single player's block ---

struct TimeCase {
    char const* name;
    bool loop;
    double speed;
    double time;
    // Decides between going on from the given time and starting, where a time at or past the edge
    // ahead is replaced by the opposite edge.
    bool wasPlaying;
    double dt;
    double liveBeg, liveEnd;
    double timeBeg;  // expected
    double timeEnd;
    bool reachedEnd;
};

TEST(QVPlayableRTStateTests, SinglePlayerTimeRunsToTheEdgeOrWraps)
{
    // Wrapping takes off whole lengths of the interval. In the row with several lengths, 1 + 2 *
    // 21 = 43, and 43 - 4 * 10 = 3. In the offset interval, 19.9 + 0.2 = 20.1 becomes 10.1, not
    // 0.1, because the length is 10 and not 20.
    TimeCase const cases[] = {
        {"forward to the end", false, 1.0, 9.9, true, 0.2, 0, 10, 9.9, 10.0, true},
        {"forward inside", false, 1.0, 5.0, true, 0.2, 0, 10, 5.0, 5.2, false},
        {"backward to the begin", false, -1.0, 0.1, true, 0.2, 0, 10, 0.1, 0.0, true},
        {"forward wraps", true, 1.0, 9.9, true, 0.2, 0, 10, 9.9, 0.1, false},
        {"backward wraps", true, -1.0, 0.1, true, 0.2, 0, 10, 0.1, 9.9, false},
        {"wraps several lengths", true, 2.0, 1.0, true, 21.0, 0, 10, 1.0, 3.0, false},
        {"wraps in an offset interval", true, 1.0, 19.9, true, 0.2, 10, 20, 19.9, 10.1, false},
        {"dt 0 keeps the time", false, 1.0, 4.0, true, 0.0, 0, 10, 4.0, 4.0, false},
        {"dt 0 at the end reaches it", false, 1.0, 10.0, true, 0.0, 0, 10, 10.0, 10.0, true},
        {"looping with dt 0 keeps the time", true, 1.0, 10.0, true, 0.0, 0, 10, 10.0, 10.0, false},
        {"starting beyond the end enters at the begin", false, 1.0, 12.0, false, 0.1, 0, 10, 0.0, 0.1, false},
        {"starting at the end enters at the begin", false, 1.0, 10.0, false, 0.1, 0, 10, 0.0, 0.1, false},
        {"starting backward before the begin enters at the end", false, -1.0, -3.0, false, 0.1, 0, 10, 10.0, 9.9,
         false},
        {"starting backward at the begin enters at the end", false, -1.0, 0.0, false, 0.1, 0, 10, 10.0, 9.9, false},
        {"an empty interval does not wrap", true, 1.0, 3.0, true, 0.5, 0, 0, 3.0, 3.5, false},
    };
    for (TimeCase const& c : cases) {
        QVPlayableRTInputs in;
        in.play = true;
        in.loop = c.loop;
        in.speed = c.speed;
        in.time = c.time;
        QVPlayableRTState parent = SequenceParent(c.liveBeg, c.liveEnd);
        // A parent that forbids looping overrides the player's own loop, and the looping rows
        // would then run to the edge.
        parent.subsNoLoop = false;
        QVPlayableRTState previous = kQVNullPlayableRTState;
        previous.playing = c.wasPlaying;
        // The step is called directly, without a head or driver, so the result depends on these
        // arguments alone and nothing carries over between rows.
        QVPlayableRTState const s = QVComputeAtomicRTState(in, QVPlayableRTPrefs(), parent, previous, c.dt);
        EXPECT_NEAR(s.timeBeg, c.timeBeg, kNear) << c.name;
        EXPECT_NEAR(s.timeEnd, c.timeEnd, kNear) << c.name;
        // A looping player does not report the end, even when it sits exactly on it with dt 0. A
        // player that does not loop reports it there without having moved.
        EXPECT_EQ(s.reachedEnd, c.reachedEnd) << c.name;
        EXPECT_EQ(s.looping, c.loop) << c.name;
        // Wrapping by a length of zero could yield a value that is not a number, which is what the
        // row with the empty interval watches for.
        EXPECT_TRUE(std::isfinite(s.timeEnd)) << c.name;
    }
}

TEST(QVPlayableRTStateTests, SinglePlayerLoopingFollowsItsParentFlags)
{
    struct Case {
        char const* name;
        bool loop, subsNoLoop, subsLoop, rewind, scrub;
        // The rows give the order of precedence: rewinding or scrubbing rules out looping first,
        // then subsNoLoop does, and only then does either the own loop or subsLoop turn it on.
        // With both parent flags set, forbidding wins.
        bool looping;
    } const cases[] = {
        {"own loop", true, false, false, false, false, true},
        {"parent forbids", true, true, true, false, false, false},
        {"parent forces", false, false, true, false, false, true},
        {"rewinding never loops", true, false, true, true, false, false},
        {"scrubbing never loops", true, false, true, false, true, false},
        {"no loop", false, false, false, false, false, false},
    };
    for (Case const& c : cases) {
        QVPlayableRTInputs in;
        in.loop = c.loop;
        in.rewind = c.rewind;
        in.scrub = c.scrub;
        // Starting from the null state leaves the two flags as the only parent values that differ
        // between rows.
        QVPlayableRTState parent = kQVNullPlayableRTState;
        parent.subsNoLoop = c.subsNoLoop;
        parent.subsLoop = c.subsLoop;
        QVPlayableRTState const s =
            QVComputeAtomicRTState(in, QVPlayableRTPrefs(), parent, kQVNullPlayableRTState, 0.01);
        EXPECT_EQ(s.looping, c.looping) << c.name;
    }
}

TEST(QVPlayableRTStateTests, ScrubbingPlayerMovesOnlyWhenItFollows)
{
    for (bool const follow : {false, true}) {
        QVPlayableRTInputs in;
        in.scrub = true;
        in.scrubFollow = follow;
        // Following for half a second at -2 moves the time from 4 to 3. Without following the time
        // holds at 4, yet the state still reports the speed of -2.
        in.scrubSpeed = -2.0;
        in.speed = 5.0;  // ignored while scrubbing
        in.time = 4.0;
        QVPlayableRTState parent = SequenceParent(0, 10);
        // Were this factor applied, the speed would come out as -6 and not -2.
        parent.subSpeedFactor = 3.0;  // not applied while scrubbing
        QVPlayableRTState previous = kQVNullPlayableRTState;
        previous.playing = true;
        previous.scrubbing = true;
        QVPlayableRTState const s = QVComputeAtomicRTState(in, QVPlayableRTPrefs(), parent, previous, 0.5);
        EXPECT_TRUE(s.playing && s.scrubbing && !s.looping) << follow;
        EXPECT_DOUBLE_EQ(s.speed, -2.0) << follow;
        EXPECT_DOUBLE_EQ(s.timeEnd, follow ? 3.0 : 4.0) << follow;
        EXPECT_FALSE(s.reachedEnd) << follow;
    }
}

TEST(QVPlayableRTStateTests, SpeedBelowTheEpsilonIsSilentButTimeAdvances)
{
    QVPlayableRTInputs in;
    in.play = true;
    // Too slow to be heard, so the state is not active, but the time still gains 0.0005 * 0.1 =
    // 0.00005 seconds. Dropping such small moves would make a very slow player stand still.
    in.speed = 0.0005;
    in.time = 2.0;
    QVPlayableRTState previous = kQVNullPlayableRTState;
    previous.playing = true;
    QVPlayableRTState const s = QVComputeAtomicRTState(in, QVPlayableRTPrefs(), SequenceParent(0, 10), previous, 0.1);
    EXPECT_FALSE(s.active);
    EXPECT_NEAR(s.timeEnd, 2.0 + 0.0005 * 0.1, 1e-12);
}

TEST(QVPlayableRTStateTests, LevelsPanAndFadeCombineWithTheParent)
{
    QVPlayableRTInputs in;
    in.forward = true;
    in.rwdFwdSpeed = 3.0;
    in.gain = 2.0;
    in.panora = 0.25;
    in.fadio = 0.5;
    QVPlayableRTPrefs prefs;
    // The attenuation applies to the player's own gain while it winds: 2.0 * 0.5 = 1.0. The
    // parent's gain then brings the total to 1.0 * 0.5 = 0.5.
    prefs.rwdFwdGainAttenuation = 0.5;
    QVPlayableRTState parent = kQVNullPlayableRTState;
    parent.totalGain = 0.5;
    parent.pan = -0.5;
    parent.fade = 0.8;
    // Applied here, this factor would give a speed of 12 in place of 3.
    parent.subSpeedFactor = 4.0;  // not applied while forwarding
    QVPlayableRTState const s = QVComputeAtomicRTState(in, prefs, parent, kQVNullPlayableRTState, 0.01);
    EXPECT_DOUBLE_EQ(s.speed, 3.0);
    EXPECT_DOUBLE_EQ(s.gain, 1.0);
    EXPECT_DOUBLE_EQ(s.totalGain, 0.5);
    // Pans add (0.25 - 0.5 = -0.25), whereas fades multiply (0.5 * 0.8 = 0.4).
    EXPECT_DOUBLE_EQ(s.pan, -0.25);
    EXPECT_DOUBLE_EQ(s.fade, 0.4);
}

// --- The block driver ---

TEST(QVPlayableRTStateTests, ReachingTheEdgeEndsTheTransport)
{
    struct Case {
        char const* name;
        bool play, forward;
        bool playAfter;
    } const cases[] = {
        {"normal play stops", true, false, false},
        {"forward while playing resumes play", true, true, true},
        {"forward while stopped stays stopped", false, true, false},
    };
    for (Case const& c : cases) {
        FakeHead head;
        head.in.play = c.play;
        head.in.forward = c.forward;
        head.in.rwdFwdSpeed = 1.0;
        // The target equals the current winding speed, so the ramp leaves it at 1 and the block
        // covers exactly 0.2, from 9.9 past the end at 10.
        head.rwdFwdTarget = 1.0;
        head.in.time = 9.9;
        // Without reset the driver takes the current state as the previous one, so this is how a
        // test marks the head as already running.
        head.current.playing = true;
        QVPlayableRTState const s = QVComputeRTCurrState(head, SequenceParent(0, 10), 0.2, false);
        EXPECT_TRUE(s.reachedEnd) << c.name;
        // The time is held at the edge and not at 10.1, and the driver writes it back to the head.
        EXPECT_DOUBLE_EQ(head.in.time, 10.0) << c.name;
        // Only the transport that reached the edge is ended. Forwarding clears its own flag and
        // leaves play as it was, so a player that was playing before goes on playing.
        EXPECT_EQ(head.in.play, c.playAfter) << c.name;
        EXPECT_FALSE(head.in.forward) << c.name;
        EXPECT_GT(head.stamps, 0u) << c.name;
    }
}

TEST(QVPlayableRTStateTests, TimeGivenByAUserDuringTheBlockSurvivesIt)
{
    FakeHead head;
    head.in.time = 3.0;
    head.current.playing = true;
    QVComputeRTCurrState(head, SequenceParent(0, 10), 0.5, false);
    EXPECT_DOUBLE_EQ(head.in.time, 3.5);

    // The hook runs in the middle of a block, after the inputs were read and before the time is
    // written back, which is the moment when a user's new time could be lost.
    head.duringStep = [&head] {
        head.in.time = 7.0;
        head.timeSet = true;
    };
    QVPlayableRTState const s = QVComputeRTCurrState(head, SequenceParent(0, 10), 0.5, false);
    // The state still describes the block as it was computed, 3.5 + 0.5 = 4.0, but the head keeps
    // the user's 7.0. The flag is consumed, so the next block writes its time again.
    EXPECT_DOUBLE_EQ(s.timeEnd, 4.0);
    EXPECT_DOUBLE_EQ(head.in.time, 7.0);
    EXPECT_FALSE(head.timeSet);

    // A time given before the block is where the block starts: the time
    // moves on from it.
    head.duringStep = nullptr;
    // The flag is taken down when the block begins, so it does not hold back the write at the end:
    // the head moves from 2.0 to 2.5.
    head.timeSet = true;
    head.in.time = 2.0;
    QVPlayableRTState const next = QVComputeRTCurrState(head, SequenceParent(0, 10), 0.5, false);
    EXPECT_DOUBLE_EQ(next.timeBeg, 2.0);
    EXPECT_DOUBLE_EQ(head.in.time, 2.5);
    EXPECT_FALSE(head.timeSet);
}

TEST(QVPlayableRTStateTests, ResetLeavesASilentCopyAsThePreviousState)
{
    FakeHead head;
    head.in.time = 4.0;
    head.previous.playing = true;  // stale values that a reset forgets
    head.previous.timeBeg = 99.0;
    head.current.timeBeg = 42.0;
    // With reset the stale states play no part: the time comes from the inputs as 4.0, and neither
    // 99 nor 42 shows up in the result.
    QVPlayableRTState const s = QVComputeRTCurrState(head, SequenceParent(0, 10), 0.0, true);
    EXPECT_TRUE(s.active);
    EXPECT_DOUBLE_EQ(s.timeBeg, 4.0);
    QVPlayableRTState expected = s;
    // The one difference allowed between the previous and the current state after a reset is that
    // the previous one is not active.
    expected.active = false;
    // Comparing bytes covers the whole state, so a field added later is checked here without
    // changing the test.
    EXPECT_EQ(0, std::memcmp(&head.previous, &expected, sizeof expected));
    EXPECT_EQ(0, std::memcmp(&head.current, &s, sizeof s));

    // Without reset the previous state is the last current one.
    QVComputeRTCurrState(head, SequenceParent(0, 10), 0.1, false);
    EXPECT_EQ(0, std::memcmp(&head.previous, &s, sizeof s));
}

TEST(QVPlayableRTStateTests, AScrubberThatStopsSilencesTheBlock)
{
    FakeHead head;
    head.in.scrub = true;
    // The head's scrubber gives up inside the block, so the block that began as a scrub must end
    // silent, and the stop must count as exactly one change.
    head.scrubberStops = true;
    QVPlayableRTState const s = QVComputeRTCurrState(head, SequenceParent(0, 10), 0.1, false);
    EXPECT_FALSE(s.active);
    EXPECT_EQ(head.stamps, 1u);
}

TEST(QVPlayableRTStateTests, RewindRampReachesItsTargetAndNeverPassesIt)
{
    FakeHead head;
    head.in.play = false;
    head.in.rewind = true;
    head.in.rwdFwdSpeed = 1.0;
    // A time this far from both edges of the parent's interval keeps the rewind from reaching the
    // begin, which would end the transport before the ramp is done.
    head.in.time = 1e6;
    head.current.playing = true;
    QVPlayableRTState const parent = SequenceParent(-1e9, 1e9);
    int blocks = 0;
    // The limit on blocks ends the loop if the ramp ever gets stuck below its target.
    while (head.in.rwdFwdSpeed < 10.0 && blocks < 1000) {
        QVPlayableRTState const s = QVComputeRTCurrState(head, parent, kRefBlock, false);
        ++blocks;
        EXPECT_LE(head.in.rwdFwdSpeed, 10.0);
        // rwdFwdSpeed stays a positive magnitude as it grows; rewinding shows only in the sign of
        // the resulting speed.
        EXPECT_LT(s.speed, 0.0);
    }
    // 1.02^116 is about 9.9, 1.02^117 about 10.1 (then held at 10).
    EXPECT_EQ(blocks, 117);
    EXPECT_DOUBLE_EQ(head.in.rwdFwdSpeed, 10.0);
    // Kept to show that a block at the target leaves no change stamp, though the time itself goes
    // on moving.
    unsigned int const stamps = head.stamps;
    QVComputeRTCurrState(head, parent, kRefBlock, false);
    EXPECT_DOUBLE_EQ(head.in.rwdFwdSpeed, 10.0);
    EXPECT_EQ(head.stamps, stamps);  // at the target nothing moves

    // The ramp does not depend on the block size: one block of 116 reference
    // blocks lands where 116 small ones do.
    double speed = 1.0;
    // The factor is 1.02 to the power of dt / kRefBlock. The target of 100 is far above the
    // roughly 9.9 reached here, so the clamp does not hide a wrong exponent.
    EXPECT_TRUE(QVPlayableRTRampRwdFwdSpeed(&speed, 100.0, 116 * kRefBlock));
    EXPECT_NEAR(speed, std::pow(1.02, 116), 1e-9);
    // From above there is no ramp: 50 drops to the target of 10 within a single reference block.
    speed = 50.0;
    EXPECT_TRUE(QVPlayableRTRampRwdFwdSpeed(&speed, 10.0, kRefBlock));
    EXPECT_DOUBLE_EQ(speed, 10.0);
}

TEST(QVPlayableRTStateTests, WowStaysWithinItsBoundsAndClosesOnItsTarget)
{
    for (double const speed : {1.0, -2.0}) {
        FakeHead head;
        head.speedWow = 1.0;
        head.in.speed = speed;
        head.random.Reseed(1234);
        head.current.playing = true;
        // The interval is wide enough that 20000 blocks in either direction meet no edge, so the
        // transport keeps running.
        QVPlayableRTState const parent = SequenceParent(-1e9, 1e9);
        // The wander may take up to a twentieth of the speed's magnitude: 0.05 at speed 1 and 0.1
        // at speed -2. Without the absolute value the bound would be negative for backward play.
        double const reach = 0.05 * std::fabs(speed);
        int draws = 0;
        double lastTarget = head.wowTarget;
        for (int i = 0; i < 20000; ++i) {
            // Offset and target are both read before the block, because the offset closes on the
            // target that was set then, and a new target may be drawn in the same block. For
            // example, offset 0 and target 0.05 give 0.05 - 0.05 * 0.8 = 0.01.
            double const before = head.in.wowOffset;
            double const target = head.wowTarget;
            QVPlayableRTState const s = QVComputeRTCurrState(head, parent, kRefBlock, false);
            // 0.99 - 0.19 = 0.8: a fifth of the distance closed per reference block.
            double const expected = target + (before - target) * 0.8;
            ASSERT_NEAR(head.in.wowOffset, expected, 1e-12);
            ASSERT_LE(std::fabs(head.wowTarget), reach);
            ASSERT_LE(std::fabs(head.in.wowOffset), reach);
            // The block already plays with the offset it has just moved, not with the one from the
            // block before.
            ASSERT_NEAR(s.speed, speed + head.in.wowOffset, 1e-12);
            if (head.wowTarget != lastTarget) {
                ++draws;
                lastTarget = head.wowTarget;
            }
        }
        // The bounds would also hold for a target that stays at zero, so the test asks for
        // frequent changes as well.
        EXPECT_GT(draws, 100) << speed;
    }
}

TEST(QVPlayableRTStateTests, WowIsRepeatableForAFixedSeedAndOffWithoutWow)
{
    auto run = [](uint64_t seed) {
        FakeHead head;
        head.speedWow = 0.5;
        head.random.Reseed(seed);
        head.current.playing = true;
        double sum = 0.0;
        for (int i = 0; i < 2000; ++i) {
            QVComputeRTCurrState(head, SequenceParent(-1e9, 1e9), kRefBlock, false);
            // The sum stands for the whole series of targets. Equal seeds add the same values in
            // the same order, so exact comparison is right here.
            sum += head.wowTarget;
        }
        return sum;
    };
    EXPECT_EQ(run(7), run(7));
    EXPECT_NE(run(7), run(8));

    // The engine seed is shared by all generators, so it is put back below to leave other tests
    // with the value they started from.
    uint64_t const saved = QVPlayableRTRandom::GetEngineSeed();
    QVPlayableRTRandom::SetEngineSeed(99);
    QVPlayableRTRandom a(5), b(5), c(6);
    EXPECT_EQ(a.Next(), b.Next());
    EXPECT_NE(a.Next(), c.Next());
    QVPlayableRTRandom::SetEngineSeed(saved);

    FakeHead head;
    // Left over from an earlier wow. Without wow both values go to exactly zero in one block and
    // do not fade out by fifths.
    head.in.wowOffset = 0.03;
    head.wowTarget = 0.04;
    QVComputeRTCurrState(head, SequenceParent(0, 10), kRefBlock, false);
    EXPECT_EQ(head.in.wowOffset, 0.0);
    EXPECT_EQ(head.wowTarget, 0.0);
}

// --- Multi-player window ---

TEST(QVPlayableRTStateTests, ReducedLiveIntervalNarrowsOrCollapses)
{
    // Half the span is taken off each side, which leaves the range that the window's centre may
    // travel: span 2 in [0, 10] gives [1, 9]. A span as long as the interval or longer leaves a
    // sliver of 1e-6 around the middle. An empty or reversed interval comes back unchanged and
    // does not count as collapsed.
    struct Case {
        double beg, end, span;
        double outBeg, outEnd;
        bool collapsed;
    } const cases[] = {
        {0, 10, 2, 1, 9, false},
        {0, 10, 10, 5 - 5e-7, 5 + 5e-7, true},
        {0, 10, 12, 5 - 5e-7, 5 + 5e-7, true},
        {3, 3, 1, 3, 3, false},
        {5, 4, 1, 5, 4, false},
    };
    for (Case const& c : cases) {
        // Starts as true, so the function has to write false itself in the rows that do not
        // collapse.
        bool collapsed = true;
        AKTimeIntv const out =
            LowComputeReducedLiveIntv(kQVPlayableKindCursor, AKTimeIntv{c.beg, c.end}, c.span, &collapsed);
        EXPECT_NEAR(out.beg, c.outBeg, 1e-12) << c.beg << " " << c.end << " " << c.span;
        EXPECT_NEAR(out.end, c.outEnd, 1e-12) << c.beg << " " << c.end << " " << c.span;
        EXPECT_EQ(collapsed, c.collapsed);
    }
}

TEST(QVPlayableRTStateTests, MultiPlayerWindowCarriesItsSubs)
{
    struct Case {
        char const* name;
        double subx;
        // The window moves at speed 1 and the sub at speedSubx, so the difference is what carries
        // the sub through the window.
        double relativeSpeed;  // of the sub through the window
    } const cases[] = {
        {"same speed stays in place", 1.0, 0.0},
        {"double speed moves through the window", 2.0, 1.0},
    };
    for (Case const& c : cases) {
        FakeHead cursor(FakeHead::kCursor);
        cursor.in.loop = true;
        cursor.in.time = 9.0;
        cursor.in.span = 2.0;
        cursor.in.speedSubx = c.subx;
        cursor.current.playing = true;
        FakeHead sub;
        sub.in.kind = kQVPlayableKindAtomicSub;
        sub.in.play = false;  // plays because its multi-player does
        sub.in.time = 9.25;
        sub.current.playing = true;
        QVPlayableRTState const sequence = SequenceParent(0, 10);

        double const dt = 0.1;
        // 9.25 - 9.0. The window reaches 1 to either side of its centre.
        double offset = 0.25;  // of the sub from the window's centre
        bool wrapped = false;
        for (int i = 0; i < 12; ++i) {  // crosses the end of the sequence once
            // The multi-player goes first, since its new state is the parent that the sub needs
            // for the same block.
            QVPlayableRTState const w = QVComputeRTCurrState(cursor, sequence, dt, false);
            QVPlayableRTState const s = QVComputeRTCurrState(sub, w, dt, false);
            ASSERT_TRUE(w.looping && s.looping && s.playing) << c.name;
            ASSERT_DOUBLE_EQ(w.subsEnd - w.subsBeg, 2.0);
            // The shift is not zero only in a block where the window wraps. Twelve steps of 0.1
            // from 9.0 pass 10 once.
            wrapped = wrapped || w.subsTimeShift != 0.0;
            // Holds in the wrapping block too, because the sub's start and the window are both
            // moved by the same shift. A sub that missed the shift would be off by 10.
            ASSERT_NEAR(s.timeBeg - 0.5 * (w.subsBeg + w.subsEnd), offset, 1e-9) << c.name << " block " << i;
            offset += c.relativeSpeed * dt;
            // The sub loops inside the window. At double speed the offset grows from 0.25 by 0.1 a
            // block, reaches 1.05 after eight, and comes back in at -0.95.
            if (offset > 1.0)
                offset -= 2.0;
            ASSERT_DOUBLE_EQ(sub.in.time, s.timeEnd);
        }
        EXPECT_TRUE(wrapped) << c.name;
    }
}

TEST(QVPlayableRTStateTests, MultiPlayerWrapGivesItsSubsTheShift)
{
    QVPlayableRTInputs in;
    in.kind = kQVPlayableKindCursor;
    in.play = true;
    in.loop = true;
    in.speed = 1.0;
    in.time = 9.95;
    in.span = 2.0;
    QVPlayableRTState previous = kQVNullPlayableRTState;
    previous.playing = true;
    // 9.95 + 0.1 = 10.05 wraps to 0.05, a shift of -10. The window is laid around the shifted
    // start, 9.95 - 10 = -0.05, and so begins at -1.05. It stays in one piece rather than being
    // split across the edge.
    QVPlayableRTState const w = QVComputeCursorRTState(in, QVPlayableRTPrefs(), SequenceParent(0, 10), previous, 0.1);
    EXPECT_NEAR(w.timeEnd, 0.05, 1e-12);
    EXPECT_NEAR(w.subsTimeShift, -10.0, 1e-12);
    EXPECT_NEAR(w.subsBeg, 9.95 - 10.0 - 1.0, 1e-12);
    EXPECT_TRUE(w.subsLoop);
    EXPECT_TRUE(w.subsPlaying);

    // Backward through the begin.
    in.speed = -1.0;
    in.time = 0.05;
    // 0.05 - 0.1 = -0.05 wraps to 9.95, so the shift is now +10.
    QVPlayableRTState const b = QVComputeCursorRTState(in, QVPlayableRTPrefs(), SequenceParent(0, 10), previous, 0.1);
    EXPECT_NEAR(b.timeEnd, 9.95, 1e-12);
    EXPECT_NEAR(b.subsTimeShift, 10.0, 1e-12);

    // A window confined to a too short selection collapses and stops.
    QVPlayableRTPrefs confined;
    confined.multiSpanConfinedInSel = true;
    // Twice the length of the interval, so the centre has no room to move. The live interval
    // shrinks to 1e-6 and the speed goes to zero.
    in.span = 20.0;
    QVPlayableRTState const c = QVComputeCursorRTState(in, confined, SequenceParent(0, 10), previous, 0.1);
    EXPECT_EQ(c.speed, 0.0);
    EXPECT_NEAR(c.liveEnd - c.liveBeg, 1e-6, 1e-12);

    // A scrubbing multi-player holds its time; its subs play only when the
    // preference says so.
    in.play = false;
    in.scrub = true;
    in.scrubSpeed = 3.0;
    QVPlayableRTState const d = QVComputeCursorRTState(in, QVPlayableRTPrefs(), SequenceParent(0, 10), previous, 0.1);
    EXPECT_EQ(d.timeEnd, d.timeBeg);
    EXPECT_TRUE(d.playing);
    EXPECT_FALSE(d.subsPlaying);
    QVPlayableRTPrefs autoPlay;
    autoPlay.multiAutoPlayWhenScrub = true;
    // Same inputs as the call before, so the preference alone makes the subs play.
    EXPECT_TRUE(QVComputeCursorRTState(in, autoPlay, SequenceParent(0, 10), previous, 0.1).subsPlaying);
}

TEST(QVPlayableRTStateTests, SequenceOffersItsSpanOrItsFullInterval)
{
    QVPlayableRTInputs in;
    in.kind = kQVPlayableKindSequence;
    in.time = 5.0;
    // The span is centred on the time: 5 - 1 = 4 and 5 + 1 = 6.
    in.span = 2.0;
    in.gain = 0.5;
    QVPlayableRTState const spanned = QVComputeSequenceRTState(in, QVPlayableRTPrefs(), AKTimeIntv{0, 10});
    EXPECT_DOUBLE_EQ(spanned.subsBeg, 4.0);
    EXPECT_DOUBLE_EQ(spanned.subsEnd, 6.0);
    EXPECT_FALSE(spanned.subsNoLoop);
    EXPECT_DOUBLE_EQ(spanned.totalGain, 0.5);
    EXPECT_FALSE(spanned.playing);

    // A span of zero means no window: the players get the full interval passed in, and with these
    // preferences they are forbidden to loop over it.
    in.span = 0.0;
    QVPlayableRTState const full = QVComputeSequenceRTState(in, QVPlayableRTPrefs(), AKTimeIntv{1, 9});
    EXPECT_DOUBLE_EQ(full.subsBeg, 1.0);
    EXPECT_DOUBLE_EQ(full.subsEnd, 9.0);
    EXPECT_TRUE(full.subsNoLoop);

    // Looping over a sequence without tracks: nothing to wrap, the time stays finite.
    FakeHead head;
    head.in.loop = true;
    head.in.time = 0.0;
    head.current.playing = true;
    for (int i = 0; i < 10; ++i)
        QVComputeRTCurrState(head, SequenceParent(0, 0), 0.1, false);
    EXPECT_TRUE(std::isfinite(head.in.time));
    // Ten blocks of 0.1 add up to 1, as if there were no loop. The tolerance covers the rounding
    // of the repeated sum.
    EXPECT_NEAR(head.in.time, 1.0, 1e-9);
}

// Playing on from the farthest time a user may give, or from farther (a time
// read from elsewhere), forwards and backwards, in a parent without interval
// and at either end of a far one: the time the block leaves is a number
// within that far bound.
TEST(QVPlayableRTStateTests, TheTransportKeepsTimesWithinTheFarBound)
{
    for (FakeHead::Step step : {FakeHead::kAtomic, FakeHead::kCursor}) {
        for (double time : {1e10, -1e10, 1e300, -1e300}) {
            // A block of 0.5 moves the time by 4. That is well above the spacing of doubles near
            // 1e10, so a step past the bound would show, while at 1e300 it vanishes and the time
            // itself has to be brought in.
            for (double speed : {8.0, -8.0}) {
                // The empty interval offers nothing to wrap in, so there the bound has to hold
                // without the help of looping.
                for (AKTimeIntv live : {AKTimeIntv{0, 0}, AKTimeIntv{-1e10, 1e10}}) {
                    FakeHead head(step);
                    head.in.time = time;
                    head.in.speed = speed;
                    // Looping keeps the transport from ending at an edge, so all four blocks run.
                    head.in.loop = true;
                    head.current.playing = true;
                    for (int i = 0; i < 4; ++i)
                        QVComputeRTCurrState(head, SequenceParent(live.beg, live.end), 0.5, false);
                    // This comparison is also false for a value that is not a number, so such a
                    // time fails the test without a separate check.
                    EXPECT_LE(std::fabs(head.in.time), kQVPlayableTimeFar)
                        << step << " from " << time << " at " << speed << " in [" << live.beg << ", " << live.end
                        << "]";
                }
            }
        }
    }
}

}  // namespace
