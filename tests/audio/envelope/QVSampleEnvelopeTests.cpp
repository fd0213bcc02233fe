// Min/max envelopes: the pyramid's shape at each memory level, the choice
// of group for a zoom, the entries against a plain reference, the same
// envelope whatever blocks a sound is integrated in, and the entries a
// reader may take while it is integrated.

#include "audio/format/QVAudioResourcePrefs.h"
#include "audio/envelope/QVSampleEnvelope.h"
#include "audio/buffers/QXSampleBuffer.h"
#include "tests/audio/envelope/EnvelopeFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <vector>

namespace {

using EnvelopeFixtures::MakeEnvelope;

// Running sums of the group sizes: element g is where group g starts within a channel, and the
// last element is the channel's total. Sizes 63, 16, 4 and 1 give {0, 63, 79, 83, 84}. An envelope
// without groups gives an empty vector, not {0}.
std::vector<unsigned int> Offsets(QVSampleEnvelope const& envelope)
{
    std::vector<unsigned int> offsets;
    if (envelope.GroupCount() == 0)
        return offsets;
    offsets.push_back(0);
    for (unsigned int g = 0; g < envelope.GroupCount(); ++g)
        offsets.push_back(offsets.back() + envelope.MinimaxCountInGroup(g));
    return offsets;
}

TEST(QVSampleEnvelope, LevelsChooseTheGroupConstants)
{
    struct Case {
        unsigned int preference, level, firstGroupSize, divideFactor;
    };
    // The first number is the preference set, the second the level the envelope then reports: 7 is
    // expected to act as 2.
    for (Case const& c : {Case{0, 0, 16, 2}, Case{1, 1, 16, 4}, Case{2, 2, 32, 4}, Case{7, 2, 32, 4}}) {
        auto envelope = MakeEnvelope(c.preference);
        EXPECT_EQ(c.level, envelope->OptimizationLevel());
        EXPECT_EQ(c.firstGroupSize, envelope->FirstGroupSize());
        EXPECT_EQ(c.divideFactor, envelope->DivideFactor());
    }
    // The default level, and no change for an envelope built earlier.
    QVSampleEnvelope standard;
    // This envelope is built directly, not through MakeEnvelope, so it takes whatever the shared
    // preference holds; the check relies on that being 1 when the test starts.
    EXPECT_EQ(1u, standard.OptimizationLevel());
    QVAudioResourcePrefs::sShared.envelopeMemoryOptimizationLevel = 0;
    EXPECT_EQ(1u, standard.OptimizationLevel());
    // The preference is shared by the whole process, so it goes back to 1 for tests that run
    // afterwards.
    QVAudioResourcePrefs::sShared.envelopeMemoryOptimizationLevel = 1;
}

TEST(QVSampleEnvelope, AllocateShapesThePyramid)
{
    struct Case {
        unsigned int level;
        unsigned long long frames;
        std::vector<unsigned int> offsets;
    };
    // Each group's size is the one before divided by the factor and rounded up, until one entry is
    // left. 1000 frames at level 0 give 63, 32, 16, 8, 4, 2, 1. At level 1, 256 frames give 16, 4,
    // 1, while one frame more gives 17, 5, 2, 1, a whole group extra.
    Case const cases[] = {
        {0, 1000, {0, 63, 95, 111, 119, 123, 125, 126}},
        {1, 1000, {0, 63, 79, 83, 84}},
        {2, 32, {0, 1}},
        {2, 33, {0, 2, 3}},
        {0, 1, {0, 1}},
        {0, 16, {0, 1}},
        {0, 17, {0, 2, 3}},
        {1, 16 * 4 * 4, {0, 16, 20, 21}},
        {1, 16 * 4 * 4 + 1, {0, 17, 22, 24, 25}},
    };
    for (Case const& c : cases) {
        auto envelope = MakeEnvelope(c.level);
        ASSERT_TRUE(envelope->AllocateClean(2, c.frames, 48000.0)) << c.frames;
        EXPECT_EQ(c.offsets, Offsets(*envelope)) << "level " << c.level << ", " << c.frames << " frames";
        EXPECT_EQ(c.offsets.back(), envelope->MinimaxCountPerChannel());
        // An entry takes 4 bytes, so 126 entries in each of 2 channels make 1008.
        EXPECT_EQ(c.offsets.back() * 2ull * 4, envelope->UsedMemory());
        EXPECT_EQ(c.frames, envelope->FrameCount());
        EXPECT_EQ(2u, envelope->ChannelCount());
        EXPECT_EQ(48000.0, envelope->SampleRate());
        // Entries of group 0 cover the whole sound; each further group covers the one below.
        unsigned long long const h = envelope->FirstGroupSize();
        EXPECT_EQ((c.frames + h - 1) / h, envelope->MinimaxCountInGroup(0));
        for (unsigned int g = 1; g < envelope->GroupCount(); ++g)
            EXPECT_EQ((envelope->MinimaxCountInGroup(g - 1) + envelope->DivideFactor() - 1) / envelope->DivideFactor(),
                      envelope->MinimaxCountInGroup(g));
        EXPECT_EQ(1u, envelope->MinimaxCountInGroup(envelope->GroupCount() - 1));
    }
}

TEST(QVSampleEnvelope, AllocateReuseAndRefusals)
{
    auto envelope = MakeEnvelope(0);
    EXPECT_EQ(0u, envelope->GroupCount());
    EXPECT_EQ(nullptr, envelope->MinimaxPtrConst(0, 0, 0));

    // 0 frames: false, with or without channels; 0 and 0: false, the rate set.
    EXPECT_FALSE(envelope->Allocate(2, 0, 44100.0, true));
    EXPECT_EQ(0u, envelope->GroupCount());
    // Asking again after a refusal must refuse again, not take the unchanged shape for one already
    // allocated.
    EXPECT_FALSE(envelope->Allocate(2, 0, 44100.0, true));
    EXPECT_FALSE(envelope->Allocate(0, 0, 22050.0, true));
    EXPECT_EQ(22050.0, envelope->SampleRate());
    EXPECT_FALSE(envelope->Allocate(0, 0, 22050.0, true));

    // The same shape keeps the blocks; clean zeroes them.
    ASSERT_TRUE(envelope->AllocateClean(1, 100, 48000.0));
    // At level 0, 100 frames make groups of 7, 4, 2 and 1, so entry 2 of group 1 exists. Casting
    // the const away lets the test plant a mark that shows whether later calls keep or clear the
    // memory.
    QVSampleMinimax* entry = const_cast<QVSampleMinimax*>(envelope->MinimaxPtrConst(0, 1, 2));
    ASSERT_NE(nullptr, entry);
    *entry = {-5, 7};
    ASSERT_TRUE(envelope->Allocate(1, 100, 96000.0, false));
    EXPECT_EQ(entry, envelope->MinimaxPtrConst(0, 1, 2));
    EXPECT_EQ((QVSampleMinimax{-5, 7}), *entry);
    EXPECT_EQ(96000.0, envelope->SampleRate());
    ASSERT_TRUE(envelope->AllocateClean(1, 100, 96000.0));
    EXPECT_EQ(kQVNullSampleMinimax, *entry);
    *entry = {-5, 7};
    envelope->Zeroset();
    EXPECT_EQ(kQVNullSampleMinimax, *entry);

    // A pyramid whose entries would not fit in 32-bit offsets is refused.
    EXPECT_FALSE(envelope->Allocate(1, 1ull << 40, 48000.0, false));
    // 2^40 frames need 2^36 entries in group 0 alone. The refusal also drops the 100-frame shape
    // held until now, which is why the next step allocates afresh.
    EXPECT_EQ(0u, envelope->GroupCount());
    EXPECT_EQ(0u, envelope->ChannelCount());

    ASSERT_TRUE(envelope->AllocateClean(1, 100, 48000.0));
    envelope->Free();
    EXPECT_EQ(0u, envelope->GroupCount());
    EXPECT_EQ(0u, envelope->UsedMemory());
    EXPECT_EQ(0.0, envelope->SampleRate());
    EXPECT_EQ(0u, envelope->OptimizationLevel());
}

TEST(QVSampleEnvelope, GroupLevelsForZooms)
{
    auto envelope = MakeEnvelope(0);
    ASSERT_TRUE(envelope->AllocateClean(1, 1000, 48000.0));  // 7 groups
    struct Case {
        double samplesByPixel;
        unsigned int group;
    };
    // The answer is the highest group whose entries cover no more frames than a pixel does. At 100
    // samples a pixel, group 2 covers 64 and group 3 covers 128, so 2 is chosen. Larger zooms stop
    // at the top group, 6, even for infinity; zero, negative and NaN zooms give 0.
    for (Case const& c :
         {Case{100, 2}, Case{8, 0}, Case{16, 0}, Case{31.9, 0}, Case{32, 1}, Case{64, 2}, Case{127.99, 2}, Case{128, 3},
          Case{1e12, 6}, Case{0, 0}, Case{-5, 0}, Case{std::numeric_limits<double>::quiet_NaN(), 0},
          Case{std::numeric_limits<double>::infinity(), 6}})
        EXPECT_EQ(c.group, envelope->EstimateGroupLevel(c.samplesByPixel)) << c.samplesByPixel;

    EXPECT_EQ(16u, envelope->ComputeSamplesByPixel(0));
    EXPECT_EQ(64u, envelope->ComputeSamplesByPixel(2));
    // The top group's single entry counts as its full 16 * 2^6 frames, although the sound has only
    // 1000.
    EXPECT_EQ(1024u, envelope->ComputeSamplesByPixel(6));
    EXPECT_EQ(0u, envelope->ComputeSamplesByPixel(7));

    auto coarse = MakeEnvelope(2);
    ASSERT_TRUE(coarse->AllocateClean(1, 100000, 48000.0));
    // At level 2 an entry of group g covers 32 * 4^g frames, so group 2 begins at exactly 512, and
    // 511 still belongs to group 1, whose entries cover 128.
    EXPECT_EQ(2u, coarse->EstimateGroupLevel(32 * 16));
    EXPECT_EQ(1u, coarse->EstimateGroupLevel(32 * 16 - 1));
    EXPECT_EQ(512u, coarse->ComputeSamplesByPixel(2));

    // A single group answers 0 for every zoom.
    ASSERT_TRUE(coarse->AllocateClean(1, 32, 48000.0));
    EXPECT_EQ(0u, coarse->EstimateGroupLevel(1e9));
}

TEST(QVSampleEnvelope, EntryAccess)
{
    auto envelope = MakeEnvelope(0);
    ASSERT_TRUE(envelope->AllocateClean(2, 1000, 48000.0));
    EXPECT_NE(nullptr, envelope->MinimaxPtrConst(1, 0, 62));
    // Group 1 follows directly in memory, so index 63 would land on its first entry; null here
    // shows that the bound is kept per group, not per channel.
    EXPECT_EQ(nullptr, envelope->MinimaxPtrConst(1, 0, 63));
    EXPECT_EQ(envelope->MinimaxPtrConst(1, 0, 0) + 63, envelope->MinimaxPtrConst(1, 1, 0));
    EXPECT_NE(nullptr, envelope->MinimaxPtrConst(0, 6, 0));
    EXPECT_EQ(nullptr, envelope->MinimaxPtrConst(0, 6, 1));
    EXPECT_EQ(nullptr, envelope->MinimaxPtrConst(0, 7, 0));
    EXPECT_EQ(nullptr, envelope->MinimaxPtrConst(2, 0, 0));
    EXPECT_EQ(0u, envelope->MinimaxCountInGroup(7));
}

// The pyramid of a sound by its definition: entry e of group 0 summarises
// frames [e h, (e + 1) h), entry j of group g entries [j d, (j + 1) d) of group g - 1.
std::vector<std::vector<QVSampleMinimax>> ReferencePyramid(std::vector<float> const& samples, unsigned int h,
                                                           unsigned int d)
{
    std::vector<std::vector<QVSampleMinimax>> groups(1);
    for (size_t first = 0; first < samples.size(); first += h)
        groups[0].push_back(QVSampleMinimaxMakeWithSamples(
            samples.data() + first, static_cast<unsigned int>(std::min<size_t>(h, samples.size() - first))));
    while (groups.back().size() > 1) {
        // This reference holds only until groups grows, since push_back may move the vectors, so
        // next is filled completely before it is added.
        std::vector<QVSampleMinimax> const& below = groups.back();
        std::vector<QVSampleMinimax> next;
        for (size_t first = 0; first < below.size(); first += d)
            next.push_back(QVSampleMinimaxMakeWithMinimaxs(
                below.data() + first, static_cast<unsigned int>(std::min<size_t>(d, below.size() - first))));
        groups.push_back(next);
    }
    return groups;
}

::testing::AssertionResult MatchesReference(QVSampleEnvelope const& envelope, unsigned int channel,
                                            std::vector<std::vector<QVSampleMinimax>> const& reference)
{
    // The shape is compared before entries are read, because MinimaxPtrConst gives null outside it
    // and the result is dereferenced below. The caller must pass a channel the envelope has.
    if (envelope.GroupCount() != reference.size())
        return ::testing::AssertionFailure() << envelope.GroupCount() << " groups, expected " << reference.size();
    for (unsigned int g = 0; g < reference.size(); ++g) {
        if (envelope.MinimaxCountInGroup(g) != reference[g].size())
            return ::testing::AssertionFailure() << "group " << g << " size";
        for (unsigned int e = 0; e < reference[g].size(); ++e) {
            QVSampleMinimax const got = *envelope.MinimaxPtrConst(channel, g, e);
            if (got != reference[g][e])
                return ::testing::AssertionFailure()
                       << "channel " << channel << " group " << g << " entry " << e << ": {" << got.min << ", "
                       << got.max << "}, expected {" << reference[g][e].min << ", " << reference[g][e].max << "}";
        }
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult SameEntries(QVSampleEnvelope const& a, QVSampleEnvelope const& b)
{
    // Both envelopes must have the same level and frame count, as the group sizes are taken from a
    // and used to index b.
    if (a.ChannelCount() != b.ChannelCount() || a.MinimaxCountPerChannel() != b.MinimaxCountPerChannel())
        return ::testing::AssertionFailure() << "shapes differ";
    for (unsigned int c = 0; c < a.ChannelCount(); ++c)
        for (unsigned int g = 0; g < a.GroupCount(); ++g)
            for (unsigned int e = 0; e < a.MinimaxCountInGroup(g); ++e)
                if (*a.MinimaxPtrConst(c, g, e) != *b.MinimaxPtrConst(c, g, e))
                    return ::testing::AssertionFailure() << "channel " << c << " group " << g << " entry " << e;
    return ::testing::AssertionSuccess();
}

TEST(QVSampleEnvelope, OneEntryHoldsTheScaledExtremes)
{
    QXSampleBuffer<double> buffer;
    ASSERT_TRUE(buffer.AllocateClean(1, 16, 48000.0));
    *buffer.SamplePtr(0, 3) = -1.5;
    *buffer.SamplePtr(0, 9) = 0.3;
    auto envelope = MakeEnvelope(0);
    ASSERT_TRUE(envelope->AllocateAndIntegrateSamples(buffer));
    ASSERT_EQ(1u, envelope->GroupCount());
    // 16 frames at level 0 are exactly one entry. The scale is 32767: -1.5 is held at -32767, and
    // 0.3 becomes 9830.1, cut to 9830. The other frames are zero and lie between the two.
    EXPECT_EQ((QVSampleMinimax{-32767, 9830}), *envelope->MinimaxPtrConst(0, 0, 0));
}

// Random sounds of random lengths at every level, float and double: the
// whole sound in one call matches the reference, and integrating it in
// blocks of random lengths (most not multiples of 16) after a clean
// allocation gives the very same envelope.
TEST(QVSampleEnvelope, AnySplitGivesTheSameEnvelope)
{
    // The fixed seed makes a failing round repeatable. Samples reach 1.2, beyond full scale, so
    // clamped extremes are compared too.
    std::mt19937 random(2024);
    std::uniform_real_distribution<float> uniform(-1.2f, 1.2f);
    for (int round = 0; round < 60; ++round) {
        unsigned int const level = round % 3;
        unsigned long long const frames = 1 + random() % 5000;
        unsigned int const channels = 1 + random() % 3;
        QXSampleBuffer<float> sound;
        QXSampleBuffer<double> soundDouble;
        ASSERT_TRUE(sound.AllocateClean(channels, frames, 48000.0));
        ASSERT_TRUE(soundDouble.AllocateClean(channels, frames, 48000.0));
        std::vector<std::vector<float>> samples(channels, std::vector<float>(frames));
        for (unsigned int c = 0; c < channels; ++c) {
            // Quiet stretches make the extremes move from entry to entry.
            float const scale = (random() % 2) ? 1.0f : 0.05f;
            for (unsigned long long f = 0; f < frames; ++f) {
                // In every 700 frames the first 350 take the channel's scale and the rest stay at
                // full volume. With the scale at 0.05, the quiet half remains within 0.06.
                float const value = uniform(random) * (f % 700 < 350 ? scale : 1.0f);
                // The same float goes to the reference and to both buffers. Widening it to double
                // changes nothing, so the double envelope can be required to equal the float one
                // exactly.
                samples[c][f] = value;
                *sound.SamplePtr(c, f) = value;
                *soundDouble.SamplePtr(c, f) = value;
            }
        }

        auto whole = MakeEnvelope(level);
        ASSERT_TRUE(whole->AllocateAndIntegrateSamples(sound));
        for (unsigned int c = 0; c < channels; ++c)
            ASSERT_TRUE(MatchesReference(*whole, c,
                                         ReferencePyramid(samples[c], whole->FirstGroupSize(), whole->DivideFactor())))
                << "round " << round;
        auto wholeDouble = MakeEnvelope(level);
        ASSERT_TRUE(wholeDouble->AllocateAndIntegrateSamples(soundDouble));
        ASSERT_TRUE(SameEntries(*whole, *wholeDouble));

        auto blocks = MakeEnvelope(level);
        ASSERT_TRUE(blocks->AllocateClean(channels, frames, 48000.0));
        for (unsigned long long first = 0; first < frames;) {
            // Blocks of 1 to 300 frames follow each other without gaps, the last one cut to the
            // frames left. A short block may start and end inside the same entry.
            unsigned long long const n = std::min<unsigned long long>(1 + random() % 300, frames - first);
            ASSERT_TRUE(blocks->IntegrateSamples(sound, QVSampleRangeMake(-1, first, n)));
            first += n;
        }
        ASSERT_TRUE(SameEntries(*whole, *blocks))
            << "round " << round << ", level " << level << ", " << frames << " frames";
    }
}

// What a reader on another thread may take while a sound is integrated in
// blocks of random lengths, planar or interleaved: the frames published are
// those integrated from frame 0 on, each group's ready entries are exactly
// those whose frames are all in, and every ready entry already holds its
// final value (the writer never touches it again).
TEST(QVSampleEnvelope, ReadyEntriesAreFinalAsBlocksArrive)
{
    std::mt19937 random(77);
    std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
    for (int round = 0; round < 30; ++round) {
        unsigned int const level = round % 3;
        unsigned long long const frames = 1 + random() % 20000;
        unsigned int const channels = 1 + random() % 3;
        QXSampleBuffer<float> sound;
        ASSERT_TRUE(sound.AllocateClean(channels, frames, 48000.0));
        std::vector<float> interleaved(frames * channels);
        for (unsigned long long f = 0; f < frames; ++f)
            for (unsigned int c = 0; c < channels; ++c) {
                // Louder as it goes: a partly integrated entry differs from its final value.
                float const value = uniform(random) * static_cast<float>(f + 1) / static_cast<float>(frames);
                *sound.SamplePtr(c, f) = value;
                interleaved[f * channels + c] = value;
            }
        auto whole = MakeEnvelope(level);
        ASSERT_TRUE(whole->AllocateAndIntegrateSamples(sound));
        EXPECT_EQ(frames, whole->IntegratedFrameCount());

        auto blocks = MakeEnvelope(level);
        ASSERT_TRUE(blocks->AllocateClean(channels, frames, 48000.0));
        EXPECT_EQ(0u, blocks->IntegratedFrameCount());
        for (unsigned long long first = 0; first < frames;) {
            // A block has up to 3000 frames, and a random bit then picks the planar or the
            // interleaved call. One envelope is thus fed by both, and either may have to continue
            // an entry the other began.
            unsigned long long const n = std::min<unsigned long long>(1 + random() % 3000, frames - first);
            if (random() % 2)
                ASSERT_TRUE(blocks->IntegrateSamples(sound, QVSampleRangeMake(-1, first, n)));
            else
                ASSERT_TRUE(
                    blocks->IntegrateInterleavedSamples(interleaved.data() + first * channels, channels, first, n));
            first += n;
            ASSERT_EQ(first, blocks->IntegratedFrameCount());
            for (unsigned int g = 0; g < blocks->GroupCount(); ++g) {
                unsigned long long const cover = blocks->ComputeSamplesByPixel(g);
                unsigned int const count = blocks->MinimaxCountInGroup(g);
                unsigned int const ready = blocks->ReadyMinimaxCountInGroup(g);
                // An entry is ready once its last frame is in, so the division rounds down: 300
                // frames at 16 an entry make 18, the nineteenth being only partly filled. When the
                // sound is complete, a short last entry counts as well: 1000 frames give 63, where
                // the division alone gives 62.
                ASSERT_EQ(first == frames ? count : std::min<unsigned long long>(first / cover, count), ready)
                    << "round " << round << ", group " << g << ", " << first << " of " << frames << " frames";
                for (unsigned int c = 0; c < channels; ++c)
                    for (unsigned int e = 0; e < ready; ++e)
                        ASSERT_EQ(*whole->MinimaxPtrConst(c, g, e), *blocks->MinimaxPtrConst(c, g, e))
                            << "round " << round << ", channel " << c << ", group " << g << ", entry " << e;
            }
        }
    }
}

// Frames integrated past a gap are not published; emptying the entries or
// the envelope takes back what was.
TEST(QVSampleEnvelope, PublishedFramesFollowTheEnvelope)
{
    QXSampleBuffer<float> sound;
    ASSERT_TRUE(sound.AllocateClean(2, 1000, 48000.0));
    auto envelope = MakeEnvelope(0);
    ASSERT_TRUE(envelope->AllocateClean(2, 1000, 48000.0));
    ASSERT_TRUE(envelope->IntegrateSamples(sound, QVSampleRangeMake(-1, 500, 100)));
    EXPECT_EQ(0u, envelope->IntegratedFrameCount());
    EXPECT_EQ(0u, envelope->ReadyMinimaxCountInGroup(0));
    ASSERT_TRUE(envelope->IntegrateSamples(sound, QVSampleRangeMake(-1, 0, 300)));
    // The count stops at 300 although frames 500 to 599 are in, because 300 to 499 are still
    // missing.
    EXPECT_EQ(300u, envelope->IntegratedFrameCount());
    EXPECT_EQ(18u, envelope->ReadyMinimaxCountInGroup(0));
    EXPECT_EQ(1u, envelope->ReadyMinimaxCountInGroup(4));  // 256 frames an entry
    EXPECT_EQ(0u, envelope->ReadyMinimaxCountInGroup(6));  // the whole sound
    EXPECT_EQ(0u, envelope->ReadyMinimaxCountInGroup(7));  // no such group
    // Integrating again what is in publishes nothing new.
    ASSERT_TRUE(envelope->IntegrateSamples(sound, QVSampleRangeMake(-1, 0, 100)));
    EXPECT_EQ(300u, envelope->IntegratedFrameCount());

    envelope->Zeroset();
    EXPECT_EQ(0u, envelope->IntegratedFrameCount());
    ASSERT_TRUE(envelope->IntegrateSamples(sound, QVSampleRangeMake(-1, 0, 1000)));
    // An entry of group 6 spans 1024 frames, yet this one is ready at 1000 because the sound ends
    // there.
    EXPECT_EQ(1u, envelope->ReadyMinimaxCountInGroup(6));
    ASSERT_TRUE(envelope->AllocateClean(2, 1000, 48000.0));  // the same shape, kept and cleared
    EXPECT_EQ(0u, envelope->IntegratedFrameCount());
    // The frames are integrated again so that Free has a published count to take back; starting
    // from 0, the checks after it would prove nothing.
    ASSERT_TRUE(envelope->IntegrateSamples(sound, QVSampleRangeMake(-1, 0, 1000)));
    envelope->Free();
    EXPECT_EQ(0u, envelope->IntegratedFrameCount());
    EXPECT_EQ(0u, envelope->ReadyMinimaxCountInGroup(0));
}

TEST(QVSampleEnvelope, ABlockStartingInsideAnEntryCompletesIt)
{
    // 200 frames: a peak at frame 98, integrated as 100 frames and 100 more.
    // Entry 6 covers frames 96 to 111 and must keep the peak of the first block.
    QXSampleBuffer<float> sound;
    ASSERT_TRUE(sound.AllocateClean(1, 200, 48000.0));
    *sound.SamplePtr(0, 98) = 0.5f;
    *sound.SamplePtr(0, 105) = -0.25f;
    auto envelope = MakeEnvelope(0);
    ASSERT_TRUE(envelope->AllocateClean(1, 200, 48000.0));
    ASSERT_TRUE(envelope->IntegrateSamples(sound, QVSampleRangeMake(-1, 0, 100)));
    // The first block reaches only frames 96 to 99 of this entry, so the dip at 105 is not in yet.
    // 0.5 * 32767 is 16383.5, cut to 16383.
    EXPECT_EQ((QVSampleMinimax{0, 16383}), *envelope->MinimaxPtrConst(0, 0, 6));
    ASSERT_TRUE(envelope->IntegrateSamples(sound, QVSampleRangeMake(-1, 100, 100)));
    // The second block brings frames 100 to 111. Its -0.25 becomes -8191 and joins the maximum
    // already stored instead of replacing the entry.
    EXPECT_EQ((QVSampleMinimax{-8191, 16383}), *envelope->MinimaxPtrConst(0, 0, 6));
    // Frames 112 to 127 land in entry 7, not shifted by the block's start.
    EXPECT_EQ(kQVNullSampleMinimax, *envelope->MinimaxPtrConst(0, 0, 7));
    // 200 frames make groups of 13, 7, 4, 2 and 1, so group 4 is the top, and both extremes must
    // have travelled up to it.
    EXPECT_EQ((QVSampleMinimax{-8191, 16383}), *envelope->MinimaxPtrConst(0, 4, 0));
}

TEST(QVSampleEnvelope, PartlyLoadedUpperGroupsShowTheLoadedPart)
{
    QXSampleBuffer<float> sound;
    ASSERT_TRUE(sound.AllocateClean(1, 1000, 48000.0));
    for (unsigned long long f = 0; f < 1000; ++f)
        *sound.SamplePtr(0, f) = 0.5f;
    auto envelope = MakeEnvelope(0);
    ASSERT_TRUE(envelope->AllocateClean(1, 1000, 48000.0));
    ASSERT_TRUE(envelope->IntegrateSamples(sound, QVSampleRangeMake(-1, 0, 300)));
    // The top entry mixes the loaded 0.5 with the zeros still unloaded.
    EXPECT_EQ((QVSampleMinimax{0, 16383}), *envelope->MinimaxPtrConst(0, 6, 0));
    EXPECT_EQ((QVSampleMinimax{16383, 16383}), *envelope->MinimaxPtrConst(0, 1, 0));
    EXPECT_EQ(kQVNullSampleMinimax, *envelope->MinimaxPtrConst(0, 0, 20));
    ASSERT_TRUE(envelope->IntegrateSamples(sound, QVSampleRangeMake(-1, 300, 700)));
    // The minimum rises from 0 to 16383, so upper entries must be computed anew from the group
    // below; widening the old value would leave the zero in place. Entry 18, frames 288 to 303,
    // was part filled by the first block and must not have kept a zero for the frames it lacked.
    EXPECT_EQ((QVSampleMinimax{16383, 16383}), *envelope->MinimaxPtrConst(0, 6, 0));
}

TEST(QVSampleEnvelope, RangesPairChannelsAndMustFit)
{
    QXSampleBuffer<double> sound;
    ASSERT_TRUE(sound.AllocateClean(2, 64, 48000.0));
    for (unsigned long long f = 0; f < 64; ++f) {
        *sound.SamplePtr(0, f) = 0.25;
        *sound.SamplePtr(1, f) = -0.5;
    }
    auto envelope = MakeEnvelope(0);
    // The envelope has one channel more than the sound, so the pairing shows. The first range
    // selects in the envelope, the second in the sound, and channel -1 stands for all of them.
    ASSERT_TRUE(envelope->AllocateClean(3, 64, 48000.0));

    // Buffer channel 1 into envelope channel 2 only.
    ASSERT_TRUE(envelope->IntegrateSamples(sound, QVSampleRangeMake(2, 0, 64), QVSampleRangeMake(1, 0, 64)));
    EXPECT_EQ(kQVNullSampleMinimax, *envelope->MinimaxPtrConst(0, 2, 0));
    EXPECT_EQ((QVSampleMinimax{-16383, -16383}), *envelope->MinimaxPtrConst(2, 2, 0));
    // All channels: two buffer channels onto the first two envelope channels.
    ASSERT_TRUE(envelope->IntegrateSamples(sound, kQVSampleRangeAll));
    EXPECT_EQ((QVSampleMinimax{8191, 8191}), *envelope->MinimaxPtrConst(0, 2, 0));
    EXPECT_EQ((QVSampleMinimax{-16383, -16383}), *envelope->MinimaxPtrConst(1, 2, 0));

    // Envelope channels are 0 to 2, so 3 is refused. In the next two calls, 60 + 10 frames run
    // past the end at 64, and the sound has no channel 2.
    EXPECT_FALSE(envelope->IntegrateSamples(sound, QVSampleRangeMake(3, 0, 1), kQVSampleRangeAll));
    EXPECT_FALSE(envelope->IntegrateSamples(sound, QVSampleRangeMake(-1, 60, 10), kQVSampleRangeAll));
    EXPECT_FALSE(envelope->IntegrateSamples(sound, kQVSampleRangeAll, QVSampleRangeMake(2, 0, 1)));
    // An empty range may start right at the end, since it asks for no frame beyond it.
    EXPECT_TRUE(envelope->IntegrateSamples(sound, QVSampleRangeMake(-1, 64, 0), kQVSampleRangeAll));

    // An envelope without groups integrates nothing and succeeds.
    auto empty = MakeEnvelope(0);
    EXPECT_TRUE(empty->IntegrateSamples(sound, kQVSampleRangeAll));
    QXSampleBuffer<float> silent;
    // This sound was never allocated, so there is no shape to give the envelope and the call
    // fails, unlike plain integration into an envelope without groups.
    EXPECT_FALSE(empty->AllocateAndIntegrateSamples(silent));
}

}  // namespace
