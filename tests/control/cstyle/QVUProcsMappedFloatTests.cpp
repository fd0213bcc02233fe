// A float sound is read straight from its file while it plays: when the
// file is rewritten in place with NaNs and infinities after it was loaded
// (finite then), the mix keeps every sample finite, the rewritten sound is
// silent and every other sound is heard exactly as it is alone.

#include "control/cstyle/QVUniversalProcs.h"
#include "tests/control/cstyle/CStyleUndoEngineRegistered.h"
#include "tests/support/SoundFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

constexpr unsigned int kBlock = 256;
constexpr unsigned int kBlocks = 16;

struct Mix {
    std::vector<double> samples[2];
    std::vector<double> levels;
};

// A document playing a sequence of each sound given, pulled block by block.
Mix Pull(std::vector<int> const& providers)
{
    Mix mix;
    int document = 0;
    EXPECT_EQ(_QX_newDocument("Mapped", &document), 0);
    for (int provider : providers) {
        int sequence = 0;
        int* ids = nullptr;
        int count = 0;
        EXPECT_EQ(_QX_createSequenceWithProvider(document, "", static_cast<unsigned int>(provider), &sequence), 0);
        EXPECT_EQ(_QX_getAttachedPlayers(document, sequence, &ids, &count), 0);
        EXPECT_EQ(count, 1);
        if (count == 1) {
            EXPECT_EQ(_QX_setObjectParameter(document, ids[0], "playable", "play", 0, 1.0, 0.0), 0);
        }
    }
    EXPECT_EQ(_QX_audioPrepareResources(document, 2, kBlock, 44100.0), 0);
    for (std::vector<double>& channel : mix.samples)
        channel.resize(kBlocks * kBlock);
    mix.levels.resize(2 * kBlocks);
    for (unsigned int block = 0; block < kBlocks; ++block) {
        double* channels[2] = {mix.samples[0].data() + block * kBlock, mix.samples[1].data() + block * kBlock};
        EXPECT_EQ(_QX_audioCopyNextBuffer64(document, channels, mix.levels.data() + 2 * block, 2, kBlock), 0);
    }
    EXPECT_EQ(_QX_audioReleaseResources(document), 0);
    EXPECT_EQ(_QX_closeDocument(document), 0);
    return mix;
}

// Overwrites the samples of a float WAV file in place (the same file, not a
// new one): NaNs, infinities and the largest finite floats in turn.
bool RewriteWithNonFinite(std::string const& path)
{
    std::FILE* const file = std::fopen(path.c_str(), "r+b");
    if (file == nullptr)
        return false;
    unsigned char header[12];
    bool done = std::fread(header, 1, 12, file) == 12 && std::memcmp(header, "RIFF", 4) == 0;
    while (done) {
        unsigned char chunk[8];
        if (std::fread(chunk, 1, 8, file) != 8) {
            done = false;
            break;
        }
        uint32_t const size = chunk[4] | chunk[5] << 8 | chunk[6] << 16 | static_cast<uint32_t>(chunk[7]) << 24;
        if (std::memcmp(chunk, "data", 4) != 0) {
            std::fseek(file, static_cast<long>(size + (size & 1)), SEEK_CUR);
            continue;
        }
        std::vector<float> samples(size / sizeof(float));
        float const values[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                                -std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::quiet_NaN()};
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = values[i % 4];
        done = std::fwrite(samples.data(), sizeof(float), samples.size(), file) == samples.size();
        break;
    }
    return std::fclose(file) == 0 && done;
}

TEST(QVUProcsMappedFloat, AFloatSoundRewrittenWithNaNsIsSilentAndTheOthersAreHeard)
{
    SoundFixtures::TempFolder folder;
    SoundFixtures::SoundRecipe recipe;
    recipe.frames = 44100;
    recipe.signal = SoundFixtures::Signal::Sine;
    std::string const goodPath = folder.File("good.wav");
    std::string const floatPath = folder.File("float.wav");
    ASSERT_TRUE(SoundFixtures::WriteSoundFile(goodPath, recipe));
    recipe.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    ASSERT_TRUE(SoundFixtures::WriteSoundFile(floatPath, recipe));
    recipe.channels = 1;
    std::string const monoPath = folder.File("mono.wav");
    ASSERT_TRUE(SoundFixtures::WriteSoundFile(monoPath, recipe));
    int good = 0;
    int stereo = 0;
    int mono = 0;
    ASSERT_EQ(_QX_newProviderWithSound(goodPath.c_str(), &good), 0);
    ASSERT_EQ(_QX_newProviderWithSound(floatPath.c_str(), &stereo), 0);
    ASSERT_EQ(_QX_newProviderWithSound(monoPath.c_str(), &mono), 0);

    Mix const alone = Pull({good});
    ASSERT_TRUE(RewriteWithNonFinite(floatPath));
    ASSERT_TRUE(RewriteWithNonFinite(monoPath));
    // Each rewritten sound with the good one, and both with it.
    for (std::vector<int> const& providers :
         {std::vector<int>{good, stereo}, std::vector<int>{mono, good}, std::vector<int>{stereo, good, mono}}) {
        SCOPED_TRACE(providers.size());
        Mix const mix = Pull(providers);
        for (unsigned int c = 0; c < 2; ++c) {
            for (size_t i = 0; i < mix.samples[c].size(); ++i)
                ASSERT_EQ(mix.samples[c][i], alone.samples[c][i]) << "channel " << c << ", frame " << i;
        }
        for (size_t i = 0; i < mix.levels.size(); ++i)
            ASSERT_EQ(mix.levels[i], alone.levels[i]) << "level " << i;
    }
    double peak = 0.0;
    for (double sample : alone.samples[0])
        peak = std::fmax(peak, std::fabs(sample));
    EXPECT_GT(peak, 0.1) << "the good sound is heard";
    EXPECT_EQ(_QX_purgeUnusedSounds(), 0);
}

}  // namespace
