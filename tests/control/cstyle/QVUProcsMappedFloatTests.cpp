// A float sound is read straight from its file while it plays: when the
// file is rewritten in place after it was loaded (finite then) with NaNs,
// infinities, denormals or the largest floats, all of them or scattered
// among its samples, the mix keeps every sample finite, reads each
// non-finite sample as 0 and every other as it is, and every other sound is
// heard exactly as it is: the same mix as with a twin file, loaded while it
// held those finite values.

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

// A document playing a sequence of each sound given at `speed`, pulled
// block by block from a device at `rate`.
Mix Pull(std::vector<int> const& providers, double speed, double rate)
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
            EXPECT_EQ(_QX_setObjectParameter(document, ids[0], "playable", "speed", 0, speed, 0.0), 0);
            EXPECT_EQ(_QX_setObjectParameter(document, ids[0], "playable", "play", 0, 1.0, 0.0), 0);
        }
    }
    EXPECT_EQ(_QX_audioPrepareResources(document, 2, kBlock, rate), 0);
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
// new one) with `samples`.
bool Rewrite(std::string const& path, std::vector<float> const& samples)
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
        done = size == samples.size() * sizeof(float) &&
               std::fwrite(samples.data(), sizeof(float), samples.size(), file) == samples.size();
        break;
    }
    return std::fclose(file) == 0 && done;
}

// A new float WAV file of these interleaved samples.
bool WriteFloats(std::string const& path, std::vector<float> const& samples, unsigned int channels)
{
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = static_cast<int>(channels);
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* const file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr)
        return false;
    sf_count_t const frames = static_cast<sf_count_t>(samples.size() / channels);
    sf_count_t const written = sf_writef_float(file, samples.data(), frames);
    sf_close(file);
    return written == frames;
}

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kMax = std::numeric_limits<float>::max();
constexpr float kTiny = std::numeric_limits<float>::denorm_min();
constexpr float kSubnormal = std::numeric_limits<float>::min() / 4.0f;

float const kMixed[] = {kNaN, kInf, -kInf, -kNaN};
float const kDenormals[] = {kTiny, -kSubnormal, -kTiny, kSubnormal};
float const kScattered[] = {kNaN, kInf, -kTiny, -kInf, kMax, -kNaN, -kMax, -0.0f};

// What a rewrite writes over sample i, which held `sample`; `silent`: the
// sound then reads as silence.
struct RewriteCase {
    char const* label;
    bool silent;
    float (*value)(size_t i, float sample);
};

RewriteCase const kRewrites[] = {
    {"NaNs and infinities", true, [](size_t i, float) { return kMixed[i % 4]; }},
    {"NaNs", true, [](size_t, float) { return kNaN; }},
    {"infinities", true, [](size_t, float) { return kInf; }},
    {"negative infinities", true, [](size_t, float) { return -kInf; }},
    {"denormals", false, [](size_t i, float) { return kDenormals[i % 4]; }},
    {"scattered among the samples", false,
     [](size_t i, float sample) { return i % 7 != 3 ? sample : kScattered[i / 7 % 8]; }},
};

}  // namespace

TEST(QVUProcsMappedFloat, AFloatSoundRewrittenUnderItsMappingKeepsTheMixFiniteAndTheOthersHeard)
{
    SoundFixtures::TempFolder folder;
    SoundFixtures::SoundRecipe recipe;
    recipe.frames = 44100;
    recipe.signal = SoundFixtures::Signal::Sine;
    std::string const goodPath = folder.File("good.wav");
    ASSERT_TRUE(SoundFixtures::WriteSoundFile(goodPath, recipe));
    int good = 0;
    ASSERT_EQ(_QX_newProviderWithSound(goodPath.c_str(), &good), 0);
    // Exact copies, and reads through the resampler: another device rate, another speed.
    struct Path {
        char const* label;
        double speed;
        double rate;
    };
    Path const paths[] = {{"exact", 1.0, 44100.0}, {"another rate", 1.0, 48000.0}, {"slower", 0.9, 44100.0}};
    std::vector<Mix> alone;
    for (Path const& path : paths)
        alone.push_back(Pull({good}, path.speed, path.rate));

    int index = 0;
    for (RewriteCase const& rewrite : kRewrites) {
        SCOPED_TRACE(rewrite.label);
        // A stereo and a mono float sound, loaded finite, and each one's
        // twin: a file that holds what the rewrite should read as.
        int sounds[2] = {};
        int twins[2] = {};
        for (unsigned int channels : {2u, 1u}) {
            std::string const name = std::to_string(index++);
            std::string const path = folder.File("float" + name + ".wav");
            std::string const twinPath = folder.File("twin" + name + ".wav");
            recipe.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
            recipe.channels = channels;
            ASSERT_TRUE(SoundFixtures::WriteSoundFile(path, recipe));
            std::vector<float> samples = SoundFixtures::ReadSoundFile(path);
            ASSERT_EQ(samples.size(), recipe.frames * channels);
            for (size_t i = 0; i < samples.size(); ++i)
                samples[i] = rewrite.value(i, samples[i]);
            std::vector<float> read = samples;
            for (float& sample : read)
                if (!std::isfinite(sample))
                    sample = 0.0f;
            ASSERT_TRUE(WriteFloats(twinPath, read, channels));
            ASSERT_EQ(_QX_newProviderWithSound(path.c_str(), &sounds[channels - 1]), 0);
            ASSERT_EQ(_QX_newProviderWithSound(twinPath.c_str(), &twins[channels - 1]), 0);
            ASSERT_TRUE(Rewrite(path, samples));
        }
        int const stereo = sounds[1], mono = sounds[0];
        // Each rewritten sound with the good one, and both with it.
        for (size_t p = 0; p < sizeof paths / sizeof paths[0]; ++p) {
            SCOPED_TRACE(paths[p].label);
            for (std::vector<int> const& providers :
                 {std::vector<int>{good, stereo}, std::vector<int>{mono, good}, std::vector<int>{stereo, good, mono}}) {
                SCOPED_TRACE(providers.size());
                std::vector<int> expectedProviders;
                for (int provider : providers)
                    expectedProviders.push_back(provider == stereo ? twins[1] : provider == mono ? twins[0] : provider);
                Mix const mix = Pull(providers, paths[p].speed, paths[p].rate);
                Mix const expected = Pull(expectedProviders, paths[p].speed, paths[p].rate);
                for (unsigned int c = 0; c < 2; ++c) {
                    for (size_t i = 0; i < mix.samples[c].size(); ++i) {
                        ASSERT_TRUE(std::isfinite(mix.samples[c][i])) << "channel " << c << ", frame " << i;
                        ASSERT_EQ(mix.samples[c][i], expected.samples[c][i]) << "channel " << c << ", frame " << i;
                    }
                }
                for (size_t i = 0; i < mix.levels.size(); ++i)
                    ASSERT_EQ(mix.levels[i], expected.levels[i]) << "level " << i;
                // A rewritten sound that reads as silence leaves the good one as it is alone.
                if (rewrite.silent) {
                    for (unsigned int c = 0; c < 2; ++c) {
                        for (size_t i = 0; i < mix.samples[c].size(); ++i) {
                            ASSERT_EQ(mix.samples[c][i], alone[p].samples[c][i]) << "channel " << c << ", frame " << i;
                        }
                    }
                }
            }
        }
    }
    double peak = 0.0;
    for (double sample : alone[0].samples[0])
        peak = std::fmax(peak, std::fabs(sample));
    EXPECT_GT(peak, 0.1) << "the good sound is heard";
    EXPECT_EQ(_QX_purgeUnusedSounds(), 0);
}
