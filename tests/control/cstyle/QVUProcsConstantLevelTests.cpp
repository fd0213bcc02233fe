// A constant sound must come out constant: whatever the loop window, the
// speed, the fade or the length of the zones, the cross-fades at loop
// points and zone joins add up to unity gain. Rendered through the C-style
// interface, pulled block by block as a host does.
//
// Every time, length and speed here puts the sound's reads on whole frames,
// where the resampler passes a constant through unchanged: what is measured
// is the fades alone.

#include "control/cstyle/QVUniversalProcs.h"
#include "tests/control/cstyle/ConstantSoundPull.h"
#include "tests/support/SoundFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace constantsound;

void IgnoreLog(char const*) {}

class Engine : public ::testing::Environment
{
public:
    void SetUp() override { ASSERT_EQ(_QX_initialize("RealTime=0;HostIdle=0;", &IgnoreLog), 0); }
    void TearDown() override { EXPECT_EQ(_QX_terminate(), 0); }
};

::testing::Environment* const kEnvironment = ::testing::AddGlobalTestEnvironment(new Engine());

// The largest distance from the level over the frames after the start's
// fade-in, and the first frame where it lies.
struct Deviation {
    double worst = 0.0;
    size_t frame = 0;
};

Deviation DeviationFromLevel(std::vector<double> const& samples, size_t from)
{
    Deviation found;
    for (size_t f = from; f < samples.size(); ++f) {
        double const distance = std::fabs(samples[f] - kLevel);
        if (!(distance <= found.worst)) {
            found.worst = distance;
            found.frame = f;
        }
    }
    return found;
}

class ConstantLevel : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mSound = mFolder.File("constant.wav");
        ASSERT_TRUE(SoundFixtures::WriteConstantSound(mSound, kLevel, kSoundSeconds, kRate));
        ASSERT_EQ(_QX_newDocument("level", &mDocument), 0);
        ASSERT_EQ(_QX_createSequenceWithSound(mDocument, "take", mSound.c_str(), &mSequence), 0);
        int* ids = nullptr;
        int count2 = 0;
        ASSERT_EQ(_QX_getAttachedPlayers(mDocument, mSequence, &ids, &count2), 0);
        ASSERT_EQ(count2, 1);
        mPlayer = ids[0];
    }
    void TearDown() override { EXPECT_EQ(_QX_closeDocument(mDocument), 0); }

    void Set(int node, char const* key, double value)
    {
        ASSERT_EQ(_QX_setObjectParameter(mDocument, node, "playable", key, 0, value, 0.0), 0) << key;
    }

    // The first channel of the blocks covering `seconds`, from a freshly
    // prepared source, after `start` has been played.
    std::vector<double> Pull(double seconds, int start)
    {
        std::vector<double> samples;
        EXPECT_EQ(_QX_audioPrepareResources(mDocument, 2, kBlock, kRate), 0);
        Set(start, "play", 1.0);
        std::vector<double> left(kBlock);
        std::vector<double> right(kBlock);
        double* channels[2] = {left.data(), right.data()};
        unsigned int const blocks = static_cast<unsigned int>(std::ceil(seconds * kRate / kBlock));
        for (unsigned int b = 0; b < blocks; ++b) {
            EXPECT_EQ(_QX_audioCopyNextBuffer64(mDocument, channels, nullptr, 2, 0), 0);
            samples.insert(samples.end(), left.begin(), left.end());
        }
        // The stop fades out in one more block, which the next pull must not hear.
        Set(start, "play", 0.0);
        EXPECT_EQ(_QX_audioCopyNextBuffer64(mDocument, channels, nullptr, 2, 0), 0);
        EXPECT_EQ(_QX_audioReleaseResources(mDocument), 0);
        return samples;
    }

    SoundFixtures::TempFolder mFolder;
    std::string mSound;
    int mDocument = 0;
    int mSequence = 0;
    int mPlayer = 0;
};

// A looping head in windows from a few passes per block to one pass in
// many blocks, forwards and backwards: the single player of the sequence
// looping its time selection (the engine's span fade), and the sub of a
// multi-player that fades over its whole window (Fade In/Out 1 on both).
TEST_F(ConstantLevel, LoopsKeepUnityGainAtEveryWindowSpeedAndFade)
{
    int multi = 0;
    ASSERT_EQ(_QX_createAndAttachPlayer(mDocument, mSequence, "grains", 1, &multi), 0);
    int* ids = nullptr;
    int count = 0;
    ASSERT_EQ(_QX_getSubPlayers(mDocument, multi, &ids, &count), 0);
    ASSERT_EQ(count, 1);
    int const sub = ids[0];
    Set(mPlayer, "loop", 1.0);
    Set(multi, "fadio", 1.0);
    Set(sub, "fadio", 1.0);
    Set(multi, "speed", 0.0);  // its window stands still

    // The multi-player's cases come first, while the sequence has no time
    // selection: the window is then the multi-player's span.

    double const windows[] = {0.002, 0.01, 1.0};
    double const speeds[] = {1.0, 2.0, 4.0, 8.0, -2.0};
    double const centre = 2.0;
    for (bool const fadio : {true, false}) {
        for (double const window : windows) {
            for (double const speed : speeds) {
                SCOPED_TRACE(testing::Message() << (fadio ? "sub with Fade In/Out 1" : "single player") << ", window "
                                                << window << " s, speed " << speed);
                int start = mPlayer;
                if (fadio) {
                    Set(multi, "time", centre);
                    Set(multi, "span", window);
                    Set(sub, "speed", speed);
                    Set(sub, "relaTime", 0.5);
                    start = multi;
                } else {
                    // The sequence's time selection is the player's loop window.
                    Set(mSequence, "time", centre);
                    Set(mSequence, "span", window);
                    Set(mPlayer, "speed", speed);
                    Set(mPlayer, "time", centre);
                }
                // At least one loop point of the longest window.
                std::vector<double> const samples = Pull(0.6, start);
                ASSERT_FALSE(samples.empty());
                Deviation const found = DeviationFromLevel(samples, static_cast<size_t>(kBornFade * kRate));
                EXPECT_LE(found.worst, kTolerance) << "at frame " << found.frame << ": " << samples[found.frame];
            }
        }
    }
}

// Runs of zones shorter and longer than the zone fade (5 ms), each a stretch
// of its own of the constant sound, played through at several speeds.
TEST_F(ConstantLevel, RunsOfShortZonesKeepUnityGain)
{
    int* ids = nullptr;
    int count = 0;
    ASSERT_EQ(_QX_getSubTracks(mDocument, mSequence, &ids, &count), 0);
    ASSERT_EQ(count, 1);
    int const track = ids[0];
    Set(mPlayer, "loop", 0.0);
    // The run starts after 0.2 s of the sound's own zone; every run is
    // inserted after the previous one, with 0.1 s of that zone between them.
    double const lengths[] = {0.05, 0.005, 0.002, 0.001};
    double const runLength = 0.1;
    double at = 0.2;
    double source = 1.0;
    struct Run {
        double length;
        double begin;
    };
    std::vector<Run> runs;
    for (double const length : lengths) {
        runs.push_back({length, at});
        unsigned int const zones = static_cast<unsigned int>(std::lround(runLength / length));
        for (unsigned int z = 0; z < zones; ++z) {
            ASSERT_EQ(_QX_insertTrackWithSound(mDocument, track, mSound.c_str(), source, source + length, at), 0);
            at += length;
            // Stretches apart in the sound, so that no two zones continue each other.
            source += length + 0.0005;
        }
        at += 0.1;
    }
    ASSERT_LT(source, kSoundSeconds);

    for (Run const& run : runs) {
        for (double const speed : {1.0, 2.0, -2.0}) {
            SCOPED_TRACE(testing::Message() << "zones of " << run.length << " s, speed " << speed);
            // From 0.05 s before the run to 0.05 s after it.
            double const duration = (runLength + 0.1) / std::fabs(speed);
            Set(mPlayer, "speed", speed);
            Set(mPlayer, "time", speed > 0.0 ? run.begin - 0.05 : run.begin + runLength + 0.05);
            std::vector<double> const samples = Pull(duration, mPlayer);
            ASSERT_FALSE(samples.empty());
            std::vector<double> const heard(samples.begin(),
                                            samples.begin() + static_cast<long>(std::floor(duration * kRate)));
            Deviation const found = DeviationFromLevel(heard, static_cast<size_t>(kBornFade * kRate));
            EXPECT_LE(found.worst, kTolerance) << "at frame " << found.frame << ": " << heard[found.frame];
        }
    }
}

}  // namespace
