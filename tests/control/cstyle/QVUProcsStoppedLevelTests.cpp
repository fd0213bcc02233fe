// What a stopped player does when it starts, whatever changed while its
// sequence rested (the blocks leave a stopped sequence out): a level changed
// meanwhile, by any level of the player, multi-player, sub or sequence or by
// a preset recalled at once, is the level of its very first block, which
// fades in from silence; a scrub ended on a stopped player leaves it silent.
// Rendered through the C-style interface, pulled block by block as a host
// does, from a constant sound so that every sample's level is known.

#include "control/cstyle/QVUniversalProcs.h"
#include "tests/support/SoundFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr double kRate = 48000.0;
constexpr unsigned int kBlock = 512;
constexpr double kLevel = 0.1;
constexpr double kSoundSeconds = 4.0;
// The document's fade-in of a player that starts (Engine.BornFadeDuration).
constexpr unsigned int kBornFadeFrames = 240;
// Blocks after a stop in which its fade-out ends and the sequence rests.
constexpr unsigned int kRestBlocks = 4;

void IgnoreLog(char const*) {}

class Engine : public ::testing::Environment
{
public:
    void SetUp() override { ASSERT_EQ(_QX_initialize("RealTime=0;HostIdle=0;", &IgnoreLog), 0); }
    void TearDown() override { EXPECT_EQ(_QX_terminate(), 0); }
};

::testing::Environment* const kEnvironment = ::testing::AddGlobalTestEnvironment(new Engine());

// The objects of the document, by their part in a case.
enum Role { kSequence, kPlayer, kMulti, kSub };

char const* RoleName(Role role)
{
    switch (role) {
    case kSequence:
        return "sequence";
    case kPlayer:
        return "player";
    case kMulti:
        return "multi-player";
    case kSub:
        return "sub";
    }
    return "";
}

// One sequence on a constant sound with its single player, and a
// multi-player of one sub whose window stands still on the sound and fades
// over its whole length, so that both play the sound's level exactly.
class StoppedLevel : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mSound = mFolder.File("constant.wav");
        ASSERT_TRUE(SoundFixtures::WriteConstantSound(mSound, kLevel, kSoundSeconds, kRate));
        ASSERT_EQ(_QX_newDocument("stopped", &mDocument), 0);
        ASSERT_EQ(_QX_createSequenceWithSound(mDocument, "take", mSound.c_str(), &mNodes[kSequence]), 0);
        int* ids = nullptr;
        int found = 0;
        ASSERT_EQ(_QX_getAttachedPlayers(mDocument, mNodes[kSequence], &ids, &found), 0);
        ASSERT_EQ(found, 1);
        mNodes[kPlayer] = ids[0];
        ASSERT_EQ(_QX_createAndAttachPlayer(mDocument, mNodes[kSequence], "grains", 1, &mNodes[kMulti]), 0);
        ASSERT_EQ(_QX_getSubPlayers(mDocument, mNodes[kMulti], &ids, &found), 0);
        ASSERT_EQ(found, 1);
        mNodes[kSub] = ids[0];

        Set(kPlayer, "loop", 0.0);
        Set(kPlayer, "speed", 1.0);
        Set(kMulti, "speed", 0.0);
        Set(kMulti, "fadio", 1.0);
        Set(kSub, "fadio", 1.0);
        Set(kMulti, "time", 2.0);
        Set(kMulti, "span", 1.0);
        Set(kSub, "speed", 1.0);
        ASSERT_EQ(_QX_audioPrepareResources(mDocument, 2, kBlock, kRate), 0);
    }
    void TearDown() override
    {
        EXPECT_EQ(_QX_audioReleaseResources(mDocument), 0);
        EXPECT_EQ(_QX_closeDocument(mDocument), 0);
    }

    void Set(Role role, char const* key, double value, char const* group = "playable", int index = 0)
    {
        ASSERT_EQ(_QX_setObjectParameter(mDocument, mNodes[role], group, key, index, value, 0.0), 0)
            << RoleName(role) << " " << key;
    }
    double Get(Role role, char const* key)
    {
        double value = 0.0;
        double value2 = 0.0;
        int type = 0;
        EXPECT_EQ(_QX_getObjectParameter(mDocument, mNodes[role], "playable", key, 0, &value, &value2, &type), 0)
            << RoleName(role) << " " << key;
        return value;
    }

    // The first channel of the next `blocks` blocks.
    std::vector<double> Pull(unsigned int blocks)
    {
        std::vector<double> samples;
        std::vector<double> left(kBlock);
        std::vector<double> right(kBlock);
        double* channels[2] = {left.data(), right.data()};
        for (unsigned int b = 0; b < blocks; ++b) {
            EXPECT_EQ(_QX_audioCopyNextBuffer64(mDocument, channels, nullptr, 2, 0), 0);
            samples.insert(samples.end(), left.begin(), left.end());
        }
        return samples;
    }

    // Where the head stands before each start: the same stretch of the sound.
    void Place(Role started)
    {
        if (started == kPlayer)
            Set(kPlayer, "time", 0.5);
        else
            Set(kSub, "relaTime", 0.5);
    }

    // The gain the started player's sound gets: its own, times its parents'.
    double TotalGain(Role started)
    {
        double gain = Get(kSequence, "gain");
        if (started == kPlayer)
            return gain * Get(kPlayer, "gain");
        return gain * Get(kMulti, "gain") * Get(kSub, "gain");
    }

    SoundFixtures::TempFolder mFolder;
    std::string mSound;
    int mDocument = 0;
    int mNodes[4] = {};
};

// Lowered and raised, by volume and by gain, at every level a player's
// sound passes, then started: the first block fades in from silence to the
// new level and never goes above it; a preset recalled at once does the
// same.
TEST_F(StoppedLevel, ALevelChangedWhileTheSequenceRestsIsTheLevelOfTheFirstBlock)
{
    struct Case {
        Role changed;
        char const* key;
        double before;
        double after;
        Role started;
        // The change is a preset recall of duration 0 (saved at `after`).
        bool recalled;
    };
    Case const cases[] = {
        {kPlayer, "volume", 0.0, -40.0, kPlayer, false}, {kPlayer, "gain", 1.0, 0.01, kPlayer, false},
        {kPlayer, "volume", -40.0, 0.0, kPlayer, false}, {kSequence, "volume", 0.0, -40.0, kPlayer, false},
        {kSequence, "gain", 1.0, 0.01, kPlayer, false},  {kSequence, "volume", -40.0, 0.0, kPlayer, false},
        {kMulti, "volume", 0.0, -40.0, kMulti, false},   {kMulti, "gain", 1.0, 0.01, kMulti, false},
        {kSub, "volume", 0.0, -40.0, kMulti, false},     {kSub, "gain", 1.0, 0.01, kMulti, false},
        {kSub, "volume", -40.0, 0.0, kMulti, false},     {kSequence, "volume", 0.0, -40.0, kMulti, false},
        {kPlayer, "volume", 0.0, -40.0, kPlayer, true},  {kSub, "volume", 0.0, -40.0, kMulti, true},
        {kSequence, "volume", 0.0, -40.0, kMulti, true},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << RoleName(c.changed) << " " << c.key << " " << c.before << " -> " << c.after
                                        << (c.recalled ? " by a preset recall" : "") << ", " << RoleName(c.started)
                                        << " started");
        if (c.recalled) {
            Set(c.changed, c.key, c.after);
            Set(kSequence, "save", 0.0, "preset", 0);
            Set(kSequence, "duration", 0.0, "preset");
        }
        // Heard at the former level, stopped, and left to rest.
        Set(c.changed, c.key, c.before);
        Place(c.started);
        Set(c.started, "play", 1.0);
        Pull(4);
        Set(c.started, "play", 0.0);
        Pull(kRestBlocks);

        if (c.recalled)
            Set(kSequence, "recall", 0.0, "preset", 0);
        else
            Set(c.changed, c.key, c.after);
        Pull(kRestBlocks);
        ASSERT_NEAR(Get(c.changed, c.key), c.after, 1e-9);
        double const steady = kLevel * TotalGain(c.started);

        Place(c.started);
        Set(c.started, "play", 1.0);
        std::vector<double> const heard = Pull(4);
        EXPECT_LE(std::fabs(heard[0]), steady * 0.01) << "no fade-in from silence";
        double peak = 0.0;
        size_t peakFrame = 0;
        for (size_t f = 0; f < heard.size(); ++f) {
            if (!(std::fabs(heard[f]) <= peak)) {
                peak = std::fabs(heard[f]);
                peakFrame = f;
            }
        }
        EXPECT_LE(peak, steady * (1.0 + 1e-9))
            << "peak " << peak << " at frame " << peakFrame << ", " << peak / steady << " times the level asked";
        double worst = 0.0;
        size_t worstFrame = 0;
        for (size_t f = kBornFadeFrames; f < heard.size(); ++f) {
            double const distance = std::fabs(heard[f] - steady);
            if (!(distance <= worst)) {
                worst = distance;
                worstFrame = f;
            }
        }
        EXPECT_LE(worst, steady * 1e-9) << "at frame " << worstFrame << ": " << heard[worstFrame] << " for " << steady;

        // Back to the first state for the next case.
        Set(c.started, "play", 0.0);
        Pull(kRestBlocks);
        Set(c.changed, "gain", 1.0);
    }
}

// A stopped player in scrub mode given one target (a jump, without sound),
// held for a while or not at all, then out of scrub mode: nothing sounds,
// neither while it scrubs nor when it leaves.
TEST_F(StoppedLevel, AStoppedPlayerLeavingScrubModeAfterAJumpStaysSilent)
{
    struct Case {
        double target;
        unsigned int heldBlocks;
    };
    Case const cases[] = {{1.5, 0}, {1.5, 1}, {1.5, 20}, {0.2, 3}, {3.5, 0}};
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << "to " << c.target << " s, held " << c.heldBlocks << " blocks");
        Set(kPlayer, "time", 0.5);
        Pull(kRestBlocks);
        Set(kPlayer, "scrub", 1.0);
        Set(kPlayer, "time", c.target);
        std::vector<double> heard = Pull(1 + c.heldBlocks);
        Set(kPlayer, "scrub", 0.0);
        std::vector<double> const after = Pull(kRestBlocks);
        heard.insert(heard.end(), after.begin(), after.end());
        size_t sounding = 0;
        double peak = 0.0;
        for (double const sample : heard) {
            if (sample != 0.0)
                ++sounding;
            peak = std::fmax(peak, std::fabs(sample));
        }
        EXPECT_EQ(sounding, 0u) << "peak " << peak;
        EXPECT_NEAR(Get(kPlayer, "time"), c.target, 1e-9);
    }
}

}  // namespace
