// Level meter states: the segments and peak markers of the levels a meter
// is known by, the fall after the sound stops, the one-second peak hold,
// a change of channel count, and a watch that rests on a silent source.

#include "engine/audio/QVLevelMeterStates.h"

#include "tests/engine/audio/AudioSourceFixtures.h"
#include "tests/engine/audio/AudioEngineEnvironmentRegistered.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Frames of a meter fed the same levels, one every 1/60 s from t.
struct Meter {
    QVLevelMeterStates states;
    double t = 10.0;
    // The clock moves before the update, so after a call t is the time that frame was given. A
    // test that sets t by hand gets its next frame 1/60 s later than the value it set.
    bool Frame(std::vector<double> const& levels)
    {
        t += 1.0 / 60.0;
        return states.Update(levels.data(), unsigned(levels.size()), t);
    }
};

}  // namespace

TEST(QVLevelMeterStates, SegmentsAndPeakMarkerOfAFirstLevel)
{
    struct Case {
        double level;
        int lit;
        int peak;
    };
    // The peak column agrees with the level times 19, rounded and capped at 19: 0.97 gives 18.43
    // and segment 18, 0.974 gives 18.51 and segment 19. A marker needs a level above 0.2, hence
    // the pair 0.2 and 0.21. The bar differs near the top: it still shows 18 at 1.0, where the
    // marker is at 19.
    for (Case const c : {Case{1.0, 18, 19}, Case{1.2, 19, 19}, Case{0.5, 10, 10}, Case{0.15, 3, kQVLevelMeterNoPeak},
                         Case{0.2, 4, kQVLevelMeterNoPeak}, Case{0.21, 4, 4}, Case{0.0, 0, kQVLevelMeterNoPeak},
                         Case{0.974, 18, 19}, Case{0.97, 18, 18}, Case{0.001, 1, kQVLevelMeterNoPeak}}) {
        // A fresh meter for each case, since a held peak or a falling bar would carry over into
        // the next level.
        Meter m;
        bool const changed = m.Frame({c.level});
        SCOPED_TRACE(::testing::Message() << "level " << c.level);
        EXPECT_TRUE(changed) << "a first frame sizes the meter";
        EXPECT_EQ(m.states.GetChannel(0).litSegments, c.lit);
        EXPECT_EQ(m.states.GetChannel(0).peakSegment, c.peak);
    }
}

TEST(QVLevelMeterStates, TheBarFallsThirtyPercentAFrameToZeroThenRests)
{
    Meter m;
    m.Frame({0.9});
    double expected = 0.9;
    int frames = 0;
    // From 0.9 the twelfth frame leaves about 0.0125 and the thirteenth about 0.0087, which counts
    // as zero. The bound on frames ends the loop if the level stops falling.
    while (m.states.GetChannel(0).level > 0.0 && frames < 100) {
        m.Frame({0.0});
        ++frames;
        expected *= 0.7;
        if (expected < 0.01)
            expected = 0.0;
        ASSERT_DOUBLE_EQ(m.states.GetChannel(0).level, expected) << "frame " << frames;
    }
    EXPECT_EQ(m.states.GetChannel(0).litSegments, 0);
    // The peak is still held: the meter stays active until it goes.
    EXPECT_TRUE(m.states.IsActive());
    while (m.states.IsActive() && frames < 200) {
        m.Frame({0.0});
        ++frames;
    }
    EXPECT_FALSE(m.states.IsActive());
    EXPECT_EQ(m.states.GetChannel(0).peakSegment, kQVLevelMeterNoPeak);
    EXPECT_FALSE(m.Frame({0.0})) << "a settled meter reports nothing";
}

TEST(QVLevelMeterStates, AQuietSignalKeepsOneSegmentLit)
{
    Meter m;
    m.Frame({0.5});
    // Eleven frames would take 0.5 below 0.01; the rest show that an input above zero holds the
    // bar at that floor, where silence lets it drop to zero.
    for (int i = 0; i < 40; ++i)
        m.Frame({0.002});
    EXPECT_DOUBLE_EQ(m.states.GetChannel(0).level, 0.01);
    EXPECT_EQ(m.states.GetChannel(0).litSegments, 1);
}

TEST(QVLevelMeterStates, APeakGoesOneSecondAfterTheLastHigherOne)
{
    Meter m;
    m.Frame({0.5});
    double const firstEnd = m.t + 1.0;
    m.Frame({0.3});
    m.t = firstEnd - 0.5;
    m.Frame({0.6});  // a higher peak restarts the hold
    // Taken after the call, which moved t: the hold runs from the time the 0.6 frame was given.
    double const end = m.t + 1.0;
    EXPECT_EQ(m.states.GetChannel(0).peakSegment, 11);
    m.t = firstEnd + 0.01;
    m.Frame({0.4});
    EXPECT_EQ(m.states.GetChannel(0).peakSegment, 11) << "held past the first peak's end";
    // The frame lands at end - 0.02 + 1/60, about 3 ms before the hold runs out.
    m.t = end - 0.02;
    m.Frame({0.4});
    EXPECT_EQ(m.states.GetChannel(0).peakSegment, 11);
    m.t = end;
    m.Frame({0.4});
    EXPECT_EQ(m.states.GetChannel(0).peakSegment, kQVLevelMeterNoPeak) << "dropped at once";
    EXPECT_DOUBLE_EQ(m.states.GetChannel(0).peak, 0.0);
    // The next frame's level is a new peak.
    m.Frame({0.4});
    EXPECT_EQ(m.states.GetChannel(0).peakSegment, 8);
}

TEST(QVLevelMeterStates, OnlyASegmentChangeIsAChangeAndNewChannelsStartAtZero)
{
    Meter m;
    EXPECT_TRUE(m.Frame({0.5, 0.3}));
    // Both rise within their segments (10 and 6), bars and peaks alike;
    // 0.58 reaches segment 11.
    EXPECT_FALSE(m.Frame({0.52, 0.31}));
    EXPECT_TRUE(m.Frame({0.58, 0.32}));
    // The count goes from two to four, which is a change in itself even though the added channels
    // are silent.
    EXPECT_TRUE(m.Frame({0.6, 0.33, 0.0, 0.0}));
    ASSERT_EQ(m.states.GetChannelCount(), 4u);
    EXPECT_EQ(m.states.GetChannel(3).litSegments, 0);
    EXPECT_EQ(m.states.GetChannel(3).peakSegment, kQVLevelMeterNoPeak);
    EXPECT_TRUE(m.Frame({}));
    EXPECT_EQ(m.states.GetChannelCount(), 0u);
}

TEST(QVLevelMeterStates, AWatchFollowsTheSourceAndRestsWhenItIsSilent)
{
    MixDocument mix;
    QVLevelMeterStates states;
    EXPECT_EQ(states.Watch(*mix.source, 1.0), QVLevelMeterWatch::kUnchanged) << "no prepared format: no channels";
    EXPECT_EQ(states.GetChannelCount(), 0u);

    mix.Prepare(256, 2);
    EXPECT_EQ(states.Watch(*mix.source, 1.1), QVLevelMeterWatch::kChannelsChanged);
    EXPECT_EQ(states.GetChannelCount(), 2u);

    QVObjectAtomic* player = nullptr;
    mix.AddSequence(mix.Sound(TrackReaderFixtures::Sine(440.0, kMixRate, 0.5), 1.0), 1.0, &player);
    player->SetUserPlay(1);
    // The new sequence reaches the mix at this pass; without it the pulled blocks stay silent and
    // no segment lights.
    AKIdlingCenter::sShared.DoGlobalIdling();
    double t = 2.0;
    bool lit = false;
    for (int i = 0; i < 20 && !lit; ++i) {
        mix.Pull();
        states.Watch(*mix.source, t += 0.02);
        lit = states.GetChannel(0).litSegments > 0;
    }
    ASSERT_TRUE(lit);
    player->SetUserPlay(0);
    // The stop takes effect in a pulled block, so pulling must go on while the meter falls. The
    // 200 steps of 0.02 s cover 4 s of meter time, well past the one-second peak hold.
    for (int i = 0; i < 200 && (states.IsActive() || mix.source->HadSoundInLastBlock()); ++i) {
        mix.Pull();
        states.Watch(*mix.source, t += 0.02);
    }
    EXPECT_FALSE(states.IsActive());
    EXPECT_FALSE(mix.source->HadSoundInLastBlock());
    EXPECT_EQ(states.GetChannel(0).litSegments, 0);
    EXPECT_EQ(states.Watch(*mix.source, t + 0.02), QVLevelMeterWatch::kUnchanged);
}
