// The vectorised min/max kernels of the envelopes against the plain scalar
// computation they replace: one pass per run, widened to double, a NaN test
// per sample. Planar runs, interleaved runs of any channel count, and the
// envelope fed with interleaved frames must give the very same entries,
// whatever the data holds (NaNs in any place, infinities, values beyond
// and just inside full scale, signed zeros, denormals).

#include "tests/support/AllocationProbe.h"
#include "audio/envelope/QVSampleEnvelope.h"
#include "audio/envelope/QVSampleMinimax.h"
#include "audio/envelope/internal/QVSampleMinimaxVectors.h"
#include "audio/format/QVAudioResourcePrefs.h"
#include "audio/buffers/QXSampleBuffer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <vector>

namespace {

// The scalar computation, as it stood: the first sample, then each one
// widened and compared, a NaN extreme replaced by whatever comes next.
template <class T>
QVSampleMinimax PlainMinimax(T const* samples, unsigned int count)
{
    if (samples == nullptr || count == 0)
        return kQVNullSampleMinimax;
    double lowest = static_cast<double>(samples[0]);
    double highest = lowest;
    for (unsigned int i = 1; i < count; ++i) {
        double const sample = static_cast<double>(samples[i]);
        if (sample < lowest || !(lowest == lowest))
            lowest = sample;
        if (sample > highest || !(highest == highest))
            highest = sample;
    }
    return {QVSampleMinimaxScale(lowest), QVSampleMinimaxScale(highest)};
}

// Noise in [-1.3, 1.3] with one sample in eight taken from the awkward
// values, and a few runs of nothing but NaNs.
std::vector<float> AwkwardSamples(size_t count, unsigned int seed)
{
    float const nan = std::numeric_limits<float>::quiet_NaN();
    float const inf = std::numeric_limits<float>::infinity();
    float const awkward[] = {
        nan,         -nan,  inf,  -inf,   1.0f,    -1.0f, 0.99999994f, -0.99999994f,    1.0000001f,
        -1.0000001f, -0.0f, 0.0f, 1e-40f, -1e-40f, 3e38f, -3e38f,      0.5f / 32767.0f, -1.5f / 32767.0f};
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> noise(-1.3f, 1.3f);
    std::vector<float> samples(count);
    for (float& sample : samples)
        sample = random() % 8 == 0 ? awkward[random() % (sizeof(awkward) / sizeof(awkward[0]))] : noise(random);
    for (size_t first = 0; first + 40 <= count; first += 997)
        for (size_t i = 0; i < 40; ++i)
            samples[first + i] = nan;
    return samples;
}

::testing::AssertionResult SameAsPlain(std::vector<QVSampleMinimax> const& entries, float const* samples, size_t stride,
                                       unsigned long long count, unsigned int runLength)
{
    std::vector<float> run(runLength);
    for (unsigned long long first = 0, e = 0; first < count; first += runLength, ++e) {
        unsigned int const n = static_cast<unsigned int>(std::min<unsigned long long>(runLength, count - first));
        for (unsigned int i = 0; i < n; ++i)
            run[i] = samples[(first + i) * stride];
        QVSampleMinimax const expected = PlainMinimax(run.data(), n);
        if (entries[e] != expected)
            return ::testing::AssertionFailure() << "entry " << e << ": {" << entries[e].min << ", " << entries[e].max
                                                 << "}, expected {" << expected.min << ", " << expected.max << "}";
    }
    return ::testing::AssertionSuccess();
}

// A sentinel after the last entry shows any write past it.
constexpr QVSampleMinimax kSentinel = {12345, -12345};

}  // namespace

// Run lengths of the envelopes and others, counts that end on, before and
// after a group of eight runs and inside a run.
TEST(QVSampleMinimaxRuns, PlanarRunsMatchThePlainComputation)
{
    std::vector<float> const samples = AwkwardSamples(20000, 7);
    std::vector<double> const widened(samples.begin(), samples.end());
    for (unsigned int runLength : {16u, 32u, 1u, 7u, 40u}) {
        for (unsigned long long count :
             {1ull, 15ull, 16ull, 127ull, 128ull, 129ull, 255ull, 256ull, 257ull, 1000ull, 19997ull}) {
            unsigned long long const entryCount = (count + runLength - 1) / runLength;
            std::vector<QVSampleMinimax> entries(entryCount + 1, kSentinel);
            QVSampleMinimaxMakeRuns(samples.data() + 3, count, runLength, entries.data());
            EXPECT_EQ(entries[entryCount], kSentinel) << runLength << " " << count;
            EXPECT_TRUE(SameAsPlain(entries, samples.data() + 3, 1, count, runLength)) << runLength << " " << count;

            std::vector<QVSampleMinimax> fromDoubles(entryCount + 1, kSentinel);
            QVSampleMinimaxMakeRuns(widened.data() + 3, count, runLength, fromDoubles.data());
            fromDoubles.pop_back();
            entries.pop_back();
            EXPECT_EQ(fromDoubles, entries) << runLength << " " << count;
        }
    }
    // One run at a time, as the displays ask for it.
    for (unsigned int count = 1; count < 70; ++count)
        EXPECT_EQ(QVSampleMinimaxMakeWithSamples(samples.data() + count, count),
                  PlainMinimax(samples.data() + count, count))
            << count;

    // The kernels allocate nothing.
    std::vector<QVSampleMinimax> entries(samples.size() / 16 + 1);
    QVSampleMinimax* const twoChannels[2] = {entries.data(), entries.data() + entries.size() / 2};
    AllocationProbe::Start();
    QVSampleMinimaxMakeRuns(samples.data(), samples.size(), 16, entries.data());
    QVSampleMinimaxMakeInterleavedRuns(samples.data(), 2, samples.size() / 2 - 64, 32, twoChannels, 2);
    AllocationProbe::Stop();
    EXPECT_EQ(AllocationProbe::Count(), 0u);

    // Nothing is written for what cannot be read.
    QVSampleMinimax untouched = kSentinel;
    QVSampleMinimaxMakeRuns(static_cast<float const*>(nullptr), 16, 16, &untouched);
    QVSampleMinimaxMakeRuns(samples.data(), 0, 16, &untouched);
    QVSampleMinimaxMakeRuns(samples.data(), 16, 0, &untouched);
    EXPECT_EQ(untouched, kSentinel);
}

// Every channel of interleaved frames, as if each had been copied out first;
// only the channels given an entry array are written. Stereo is read in the
// widest vectors the machine has, and in 256-bit ones as well.
TEST(QVSampleMinimaxRuns, InterleavedRunsMatchEachChannel)
{
    std::vector<float> const samples = AwkwardSamples(5 * 6000, 11);
    for (bool const wide : {true, false}) {
        SCOPED_TRACE(wide ? "widest vectors" : "256-bit vectors");
        QVSampleMinimaxVectors::Allow512BitVectors(wide);
        for (unsigned int channels : {1u, 2u, 3u, 5u}) {
            for (unsigned int runLength : {16u, 32u, 5u, 2000u}) {
                for (unsigned long long frames : {1ull, 31ull, 256ull, 300ull, 4999ull}) {
                    unsigned long long const entryCount = (frames + runLength - 1) / runLength;
                    std::vector<std::vector<QVSampleMinimax>> entries(
                        channels, std::vector<QVSampleMinimax>(entryCount + 1, kSentinel));
                    std::vector<QVSampleMinimax*> pointers;
                    for (auto& channel : entries)
                        pointers.push_back(channel.data());
                    // The last channel of three or more gets no entries.
                    unsigned int const entryChannels = channels >= 3 ? channels - 1 : channels;
                    QVSampleMinimaxMakeInterleavedRuns(samples.data(), channels, frames, runLength, pointers.data(),
                                                       entryChannels);
                    for (unsigned int c = 0; c < channels; ++c) {
                        EXPECT_EQ(entries[c][entryCount], kSentinel);
                        if (c >= entryChannels) {
                            EXPECT_EQ(entries[c][0], kSentinel);
                            continue;
                        }
                        EXPECT_TRUE(SameAsPlain(entries[c], samples.data() + c, channels, frames, runLength))
                            << channels << " channels, runs of " << runLength << ", " << frames << " frames, channel "
                            << c;
                    }
                }
            }
        }
    }
    QVSampleMinimaxVectors::Allow512BitVectors(true);
}

// The envelope fed interleaved frames, in blocks of any length (most of them
// starting inside an entry), gives the entries it gives the same samples
// de-interleaved into a planar buffer, integrated in the same blocks.
TEST(QVSampleMinimaxRuns, InterleavedFramesGiveTheEnvelopeOfTheirChannels)
{
    std::mt19937 random(99);
    for (int round = 0; round < 24; ++round) {
        unsigned int const level = round % 3;
        unsigned int const channels = 1 + round % 4;
        unsigned long long const frames = 1 + random() % 9000;
        std::vector<float> const samples = AwkwardSamples(channels * frames, 100 + round);
        QXSampleBuffer<float> planar;
        ASSERT_TRUE(planar.AllocateClean(channels, frames, 48000.0));
        for (unsigned long long f = 0; f < frames; ++f)
            for (unsigned int c = 0; c < channels; ++c)
                *planar.SamplePtr(c, f) = samples[f * channels + c];

        unsigned int const saved = QVAudioResourcePrefs::sShared.envelopeMemoryOptimizationLevel;
        QVAudioResourcePrefs::sShared.envelopeMemoryOptimizationLevel = level;
        QVSampleEnvelope expected;
        QVSampleEnvelope fed;
        QVAudioResourcePrefs::sShared.envelopeMemoryOptimizationLevel = saved;
        ASSERT_TRUE(expected.AllocateClean(channels, frames, 48000.0));
        ASSERT_TRUE(fed.AllocateClean(channels, frames, 48000.0));
        for (unsigned long long first = 0; first < frames;) {
            unsigned long long const n = std::min<unsigned long long>(1 + random() % 700, frames - first);
            ASSERT_TRUE(expected.IntegrateSamples(planar, QVSampleRangeMake(-1, first, n)));
            ASSERT_TRUE(fed.IntegrateInterleavedSamples(samples.data() + first * channels, channels, first, n));
            first += n;
        }
        for (unsigned int c = 0; c < channels; ++c)
            for (unsigned int g = 0; g < expected.GroupCount(); ++g)
                for (unsigned int e = 0; e < expected.MinimaxCountInGroup(g); ++e)
                    ASSERT_EQ(*fed.MinimaxPtrConst(c, g, e), *expected.MinimaxPtrConst(c, g, e))
                        << "round " << round << ", channel " << c << ", group " << g << ", entry " << e;
    }
}

TEST(QVSampleMinimaxRuns, InterleavedFramesMustLieInsideTheEnvelope)
{
    QVSampleEnvelope envelope;
    ASSERT_TRUE(envelope.AllocateClean(2, 100, 48000.0));
    std::vector<float> frames(2 * 100, 0.5f);
    EXPECT_FALSE(envelope.IntegrateInterleavedSamples(frames.data(), 2, 60, 41));
    EXPECT_FALSE(envelope.IntegrateInterleavedSamples(frames.data(), 2, 101, 0));
    EXPECT_FALSE(envelope.IntegrateInterleavedSamples(nullptr, 2, 0, 10));
    EXPECT_FALSE(envelope.IntegrateInterleavedSamples(frames.data(), 0, 0, 10));
    EXPECT_EQ(*envelope.MinimaxPtrConst(0, 0, 0), kQVNullSampleMinimax);
    EXPECT_TRUE(envelope.IntegrateInterleavedSamples(frames.data(), 2, 100, 0));
    // More channels in the frames than in the envelope: the first ones are paired.
    std::vector<float> three(3 * 100, -0.5f);
    ASSERT_TRUE(envelope.IntegrateInterleavedSamples(three.data(), 3, 0, 100));
    EXPECT_EQ(*envelope.MinimaxPtrConst(1, envelope.GroupCount() - 1, 0), (QVSampleMinimax{-16383, -16383}));
}
