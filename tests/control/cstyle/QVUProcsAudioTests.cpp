// Audio of a document through the C-style interface, without real time: a
// host that renders offline and then goes on pulling blocks hears what the
// offline render wrote; a render that fails leaves the file it was to
// replace as it was.

#include "control/cstyle/QVUniversalProcs.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/SoundFixtures.h"

#include <gtest/gtest.h>

#include <sndfile.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr double kRate = 44100.0;
constexpr unsigned int kBlock = 512;

void IgnoreLog(char const*) {}

class Engine : public ::testing::Environment
{
public:
    void SetUp() override { ASSERT_EQ(_QX_initialize("RealTime=0;HostIdle=0;", &IgnoreLog), 0); }
    void TearDown() override { EXPECT_EQ(_QX_terminate(), 0); }
};

::testing::Environment* const kEnvironment = ::testing::AddGlobalTestEnvironment(new Engine());

// A document of one sequence playing a one-second sine through the player
// that comes with it.
class PulledDocument : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SoundFixtures::SoundRecipe recipe;
        recipe.frames = static_cast<unsigned long long>(kRate);
        recipe.signal = SoundFixtures::Signal::Sine;
        ASSERT_TRUE(SoundFixtures::WriteSoundFile(mFolder.File("tone.wav"), recipe));
        ASSERT_EQ(_QX_newDocument("pulled", &mDocument), 0);
        int sequence = 0;
        ASSERT_EQ(_QX_createSequenceWithSound(mDocument, "take", mFolder.File("tone.wav").c_str(), &sequence), 0);
        int* ids = nullptr;
        int count = 0;
        ASSERT_EQ(_QX_getAttachedPlayers(mDocument, sequence, &ids, &count), 0);
        ASSERT_EQ(count, 1);
        mPlayer = ids[0];
        ASSERT_EQ(_QX_setObjectParameter(mDocument, mPlayer, "playable", "loop", 0, 0.0, 0.0), 0);
    }
    void TearDown() override { EXPECT_EQ(_QX_closeDocument(mDocument), 0); }

    void PlayFromStart()
    {
        ASSERT_EQ(_QX_setObjectParameter(mDocument, mPlayer, "playable", "time", 0, 0.0, 0.0), 0);
        ASSERT_EQ(_QX_setObjectParameter(mDocument, mPlayer, "playable", "play", 0, 1.0, 0.0), 0);
    }

    // The first channel of `blocks` blocks pulled from a freshly prepared
    // source.
    std::vector<double> Pull(unsigned int blocks)
    {
        std::vector<double> samples;
        EXPECT_EQ(_QX_audioPrepareResources(mDocument, 2, kBlock, kRate), 0);
        PlayFromStart();
        std::vector<double> left(kBlock);
        std::vector<double> right(kBlock);
        double* channels[2] = {left.data(), right.data()};
        for (unsigned int b = 0; b < blocks; ++b) {
            EXPECT_EQ(_QX_audioCopyNextBuffer64(mDocument, channels, nullptr, 2, 0), 0);
            samples.insert(samples.end(), left.begin(), left.end());
        }
        EXPECT_EQ(_QX_audioReleaseResources(mDocument), 0);
        return samples;
    }

    // The first channel of an offline render of the duration, in doubles.
    std::vector<double> Render(double seconds)
    {
        std::string const path = mFolder.File("render.wav");
        PlayFromStart();
        EXPECT_EQ(_QX_audioBounce(mDocument, path.c_str(), 2, -64, 1, kBlock, seconds, kRate, nullptr, 0), 0);
        SF_INFO info = {};
        SNDFILE* const file = sf_open(path.c_str(), SFM_READ, &info);
        EXPECT_NE(file, nullptr);
        std::vector<double> frames(static_cast<size_t>(info.frames) * 2);
        std::vector<double> left;
        if (file != nullptr) {
            EXPECT_EQ(sf_readf_double(file, frames.data(), info.frames), info.frames);
            sf_close(file);
            for (size_t f = 0; f < frames.size(); f += 2)
                left.push_back(frames[f]);
        }
        return left;
    }

    SoundFixtures::TempFolder mFolder;
    int mDocument = 0;
    int mPlayer = 0;
};

// After an offline render the host prepares the source again, puts the
// player back to the start and pulls: the stream starts where the render
// started, not one block late.
TEST_F(PulledDocument, PullAfterAnOfflineRenderMatchesTheRender)
{
    unsigned int const blocks = 8;
    std::vector<double> const rendered = Render(blocks * kBlock / kRate);
    ASSERT_EQ(rendered.size(), blocks * kBlock);
    std::vector<double> const pulled = Pull(blocks);
    ASSERT_EQ(pulled.size(), rendered.size());
    for (size_t f = 0; f < pulled.size(); ++f)
        ASSERT_EQ(pulled[f], rendered[f]) << "frame " << f;

    // And the same once more: nothing carries over from one pass to the next.
    EXPECT_EQ(Render(blocks * kBlock / kRate), rendered);
    EXPECT_EQ(Pull(blocks), rendered);
}

// An offline render whose writes fail, as on a full disk, leaves the file it
// was to replace byte for byte as it was, and nothing of its own.
TEST_F(PulledDocument, AFailedRenderKeepsThePreviousFileAndLeavesNothing)
{
    std::string const take = mFolder.File("take.wav");
    PlayFromStart();
    ASSERT_EQ(_QX_audioBounce(mDocument, take.c_str(), 2, 16, 1, kBlock, 0.1, kRate, nullptr, 0), 0);
    std::vector<unsigned char> const before = SoundFixtures::ReadBytes(take);
    ASSERT_GT(before.size(), 1000u);
    struct Case {
        char const* name;
        rlim_t limit;
    };
    // Over the previous file, the disk fills midway; a new file finds it full.
    Case const cases[] = {{"take.wav", before.size() + 4096}, {"new.wav", 0}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        PlayFromStart();
        int status = 0;
        {
            FileSizeLimit limit;
            ASSERT_NO_FATAL_FAILURE(limit.Set(c.limit));
            status = _QX_audioBounce(mDocument, mFolder.File(c.name).c_str(), 2, 16, 1, kBlock, 1.0, kRate, nullptr, 0);
        }
        EXPECT_NE(status, 0);
        EXPECT_EQ(SoundFixtures::ReadBytes(take), before);
        std::vector<std::string> names;
        for (auto const& entry : std::filesystem::directory_iterator(mFolder.Path()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{"take.wav", "tone.wav"}));
    }
}

}  // namespace
