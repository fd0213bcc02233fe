// Tracks added into a player's mix as they are read, against rendering
// each one into a buffer of its own and adding that: the same bits in the
// mix, the same answer, exact flag and zone hint, over every kind of read
// (exact copies and resampling, mapped and decoded sounds, mono and
// stereo, forwards and backwards, edges and fades, pan, gains, loops). And
// the overlap step done in place on the player's extended mix against the
// step that copies the block out first.

#include "tests/support/AllocationProbe.h"
#include "engine/audio/QVAudioMemory.h"
#include "audio/format/QVAudioResourcePrefs.h"
#include "audio/signal/QVSig.h"
#include "engine/audio/QVTrackReader.h"
#include "tests/engine/audio/TrackReaderFixtures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

using namespace TrackReaderFixtures;

namespace {

// Pairs of calls that should give the same result run on buffers holding the same noise, and then
// their samples are compared bit by bit along with what the calls report. The fixture owns the
// sounds, the audio memory and the reader. A test calls Prepare before it retains any working
// buffer, fills the buffers from one running random generator, and gives them back before the
// memory is released. The first test sends its combinations through one shared helper, while the
// others set up their own buffers. One test counts allocations instead of comparing samples.
constexpr double kFade = 0.005;

class TrackReaderAddTest : public ::testing::Test
{
protected:
    // The signal tables are shared by the whole suite, so they are set up once, before its first
    // test.
    static void SetUpTestSuite() { ASSERT_EQ(QVSig::InitTables(), 0); }

    // Each test calls this itself instead of leaving it to SetUp, because the channel count
    // differs between tests and even inside one. A failed ASSERT here returns from this helper
    // only, and the calling test carries on.
    void Prepare(unsigned int channels, double rate)
    {
        QVAudioInfo info;
        ASSERT_TRUE(info.Setup(channels, 512, rate));
        ASSERT_TRUE(mMemory.PrepareAudioResources(info));
    }
    void TearDown() override { mMemory.ReleaseAudioResources(); }

    // Frames 0, 7, 14 and so on hold negative zero, the rest noise within half of full scale.
    // Adding +0.0 to -0.0 gives +0.0, so a read that adds silence where the reference adds
    // nothing, or the reverse, changes the sign bit and shows up in SameBits. The generator runs
    // on between calls, so two fills in one test differ.
    void FillNoise(QXSampleBuffer<double>* buffer)
    {
        std::uniform_real_distribution<double> noise(-0.5, 0.5);
        for (unsigned int c = 0; c < buffer->ChannelCount(); ++c)
            for (unsigned long long f = 0; f < buffer->FrameCount(); ++f)
                *buffer->SamplePtr(c, f) = f % 7 == 0 ? -0.0 : noise(mRandom);
    }

    // Compares the bytes of each sample instead of using ==, which would take -0.0 and +0.0 for
    // equal and call two identical NaNs different. It stops at the first difference and names its
    // channel and frame.
    static ::testing::AssertionResult SameBits(QXSampleBuffer<double> const& a, QXSampleBuffer<double> const& b)
    {
        // The shapes are checked first because the loops below index both buffers by the bounds of
        // the first one.
        if (a.ChannelCount() != b.ChannelCount() || a.FrameCount() != b.FrameCount())
            return ::testing::AssertionFailure() << "shapes differ";
        for (unsigned int c = 0; c < a.ChannelCount(); ++c)
            for (unsigned long long f = 0; f < a.FrameCount(); ++f)
                if (std::memcmp(a.SamplePtrConst(c, f), b.SamplePtrConst(c, f), sizeof(double)) != 0)
                    return ::testing::AssertionFailure()
                           << "channel " << c << ", frame " << f << ": " << *a.SamplePtrConst(c, f) << " against "
                           << *b.SamplePtrConst(c, f);
        return ::testing::AssertionSuccess();
    }

    // One track read into a mix of noise both ways; `loop` (may be null)
    // reads it through the loop description instead of the interval.
    void ExpectSameAsRenderingAndAdding(QVTrackReadSource const& source, AKTimeIntv intv, double speed, double pan,
                                        QVAudioLoopDesc const* loop, std::string const& what)
    {
        SCOPED_TRACE(what);
        // The spare buffer does two jobs: it takes the separate rendering first, then serves as
        // the scratch buffer of the adding read. By then its samples are already in the expected
        // mix, so overwriting them does no harm.
        QXSampleBuffer<double>* const mix = mMemory.RetainWorkingBuffer(2);
        QXSampleBuffer<double>* const spare = mMemory.RetainWorkingBufferSameAs(*mix);
        ASSERT_NE(spare, nullptr);
        FillNoise(mix);
        // The expected mix starts as a copy of the noise, taken before any read can touch the mix.
        QXSampleBuffer<double> expected;
        ASSERT_TRUE(expected.AllocateClean(mix->ChannelCount(), mix->FrameCount(), mix->SampleRate()));
        ASSERT_TRUE(expected.Copy(*mix, kQVSampleRangeAll));

        // Both ways start from the same stale hint. The lists read here hold one or two zones, so
        // index 3 lies past the end of each and the reader has to cope with it.
        unsigned int renderedHint = 3;
        bool renderedExact = false;
        bool const rendered = loop != nullptr
                                  ? mReader.GrabAudioBlockOfTrackZonesInLoop(spare, source, *loop, speed, pan,
                                                                             &renderedHint, true, &renderedExact)
                                  : mReader.GrabAudioBlockOfTrackZones(spare, source, intv, speed, pan, &renderedHint,
                                                                       true, &renderedExact);
        // When nothing was rendered the expected mix stays plain noise, so the adding read must
        // then leave every bit of the mix as it was.
        if (rendered) {
            ASSERT_TRUE(expected.CopyAdd(*spare, kQVSampleRangeAll));
        }

        unsigned int addedHint = 3;
        // Starting from the opposite of the first answer makes the comparison below fail if the
        // adding read never writes the flag.
        bool addedExact = !renderedExact;
        bool const added = loop != nullptr ? mReader.AddAudioBlockOfTrackZonesInLoop(mix, spare, source, *loop, speed,
                                                                                     pan, &addedHint, true, &addedExact)
                                           : mReader.AddAudioBlockOfTrackZones(mix, spare, source, intv, speed, pan,
                                                                               &addedHint, true, &addedExact);
        EXPECT_EQ(added, rendered);
        EXPECT_EQ(addedExact, renderedExact);
        EXPECT_EQ(addedHint, renderedHint);
        EXPECT_TRUE(SameBits(*mix, expected));
        // The buffers go back on each call because the first test runs this helper thousands of
        // times against one set of prepared memory.
        mMemory.ReleaseWorkingBuffer(*spare);
        mMemory.ReleaseWorkingBuffer(*mix);
    }

    // The fixed seed makes a failing run repeatable with the same noise.
    std::mt19937 mRandom{17};
    SoundBank mSounds;
    // The memory is declared before the reader because members are built in that order and the
    // reader is constructed from it. Destruction runs the other way, so the reader goes first.
    QVAudioMemory mMemory{nullptr};
    QVTrackReader mReader{mMemory};
};

}  // namespace

// The loops multiply out to 2 channel counts, 2 ways of reading sounds, 7 zone lists, 3 gains and
// 2 pans, each with 20 plain reads and 2 looping ones: 3696 comparisons. A value added to one of
// the lists multiplies the run time accordingly.
TEST_F(TrackReaderAddTest, AddingMatchesRenderingThenAdding)
{
    for (unsigned int channels : {2u, 1u}) {
        Prepare(channels, 48000.0);
        for (bool const mapped : {true, false}) {
            // The mapping preference is shared by the whole process, so it is changed only while
            // the three sounds are made. It is put back before the asserts, since a failed one
            // leaves the test at once and would otherwise pass the change on to later tests.
            bool const savedMapping = QVAudioResourcePrefs::sShared.providerUseMemoryMapping;
            QVAudioResourcePrefs::sShared.providerUseMemoryMapping = mapped;
            QVProvider* const same = mSounds.Make(Sine(441.0, 48000.0, 0.6), channels, 96000, 48000);
            QVProvider* const slower = mSounds.Make(Sine(441.0, 44100.0, 0.6), channels, 88200, 44100);
            // This sound has the channel count the mix lacks: one channel for a stereo mix, two
            // for a mono one.
            QVProvider* const other = mSounds.Make(Ramp(), channels == 2 ? 1 : 2, 48000, 48000);
            QVAudioResourcePrefs::sShared.providerUseMemoryMapping = savedMapping;
            ASSERT_NE(same, nullptr);
            ASSERT_NE(slower, nullptr);
            ASSERT_NE(other, nullptr);
            struct Zones {
                char const* label;
                QVTrackZoneArray zones;
            };
            // A sound at 44100 Hz in a 48000 Hz mix needs resampling even at speed 1, while the
            // 48000 Hz one can be copied exactly.
            Zones const lists[] = {
                {"one zone", MakeZones({{same, 0.0, 1.5, 1.0}}, kFade)},
                {"resampled", MakeZones({{slower, 0.0, 1.5, 1.0}}, kFade)},
                {"backwards", MakeZones({{same, 0.2, 1.5, -1.0}}, kFade)},
                {"scaled", MakeZones({{same, 0.0, 1.0, 0.9}}, kFade)},
                {"scaled backwards", MakeZones({{slower, 0.1, 1.0, -1.1}}, kFade)},
                {"two zones", MakeZones({{same, 0.0, 0.5, 1.0}, {slower, 0.5, 1.0, 1.0}}, kFade)},
                {"other channels", MakeZones({{other, 0.0, 1.0, 1.0}}, kFade)},
            };
            for (Zones const& list : lists) {
                for (double gain : {1.0, 0.5, 1e-9}) {
                    for (double pan : {0.0, 0.4}) {
                        QVTrackReadSource source;
                        source.zones = &list.zones;
                        source.gain = gain;
                        for (double speed : {1.0, 0.9, 1.7, -1.0}) {
                            // Inside, over the first fade, past the end, and
                            // on a fraction of a frame.
                            for (double time : {0.3, 0.0, 0.498, 1.49, 0.7 + 0.4 / 48000.0}) {
                                // 752 frames at 48000 Hz last about 15.7 ms. From 0.498 the block
                                // ends near 0.5137 and crosses the join at 0.5 in the two zone
                                // list. From 1.49 it ends near 1.5057, past a zone that stops at
                                // 1.5. At speed -1 the interval runs backwards, so from 0.0 it
                                // lies before the track's start.
                                double const duration = 752.0 / 48000.0;
                                ExpectSameAsRenderingAndAdding(
                                    source, {time, time + duration * speed}, speed, pan, nullptr,
                                    std::string(list.label) + (mapped ? ", mapped" : ", decoded") + ", " +
                                        std::to_string(channels) + " channels, gain " + std::to_string(gain) +
                                        ", pan " + std::to_string(pan) + ", speed " + std::to_string(speed) +
                                        ", time " + std::to_string(time));
                            }
                        }
                        // Looping: a lone pass, and passes over the loop point.
                        for (double time : {0.3, 0.61}) {
                            QVAudioLoopDesc& loop = mMemory.GetLoopDesc();
                            QVTrackReader::ComputeLoopDesc(&loop, {0.2, 0.62}, 0.01, time, 752.0 / 48000.0, 0.0, 1.0);
                            // The passes are copied out of the descriptor that the audio memory
                            // lends, so both reads get the same ones whatever becomes of that
                            // shared object. The empty interval passed next is not used when a
                            // loop is given.
                            QVAudioLoopDesc const passes = loop;
                            ExpectSameAsRenderingAndAdding(source, {}, 1.0, pan, &passes,
                                                           std::string(list.label) + ", looping at " +
                                                               std::to_string(time));
                        }
                    }
                }
            }
        }
        // The next round prepares the memory again for another channel count, so this round's
        // resources go first. TearDown makes the same call once more after the last round.
        mMemory.ReleaseAudioResources();
    }
}

// The zones, buffers and sounds are made before the probe starts, so only the reads themselves are
// counted. The mix is never filled, since its samples don't matter here.
TEST_F(TrackReaderAddTest, AddingTracksAllocatesNothing)
{
    Prepare(2, 48000.0);
    QVProvider* const same = mSounds.Make(Sine(441.0, 48000.0, 0.6), 2, 96000, 48000);
    QVProvider* const slower = mSounds.Make(Sine(441.0, 44100.0, 0.6), 2, 88200, 44100);
    ASSERT_NE(same, nullptr);
    ASSERT_NE(slower, nullptr);
    QVTrackZoneArray const zones = MakeZones({{same, 0.0, 0.5, 1.0}, {slower, 0.5, 1.0, 1.0}}, kFade);
    QVTrackReadSource source;
    source.zones = &zones;
    QXSampleBuffer<double>* const mix = mMemory.RetainWorkingBuffer(2);
    QXSampleBuffer<double>* const spare = mMemory.RetainWorkingBufferSameAs(*mix);
    unsigned int rendered = 0;
    {
        AllocationProbe probe;
        // The two zones join at 0.5, so the steps of 0.05 cover an exact copy, a resampled zone
        // and reads close to the join, both forwards and backwards.
        for (double speed : {1.0, 0.9, -1.0})
            for (double time = 0.0; time < 1.5; time += 0.05) {
                // The hint is reset for every read, so no read profits from where the last one
                // ended.
                unsigned int hint = 0;
                rendered += mReader.AddAudioBlockOfTrackZones(mix, spare, source, {time, time + 0.0156 * speed}, speed,
                                                              0.0, &hint, true, nullptr)
                                ? 1
                                : 0;
            }
        // The probe stops before the expectations, whose own allocations must not count.
        AllocationProbe::Stop();
    }
    EXPECT_EQ(AllocationProbe::Count(), 0u);
    // Without this, reads that all gave up early would pass as free of allocations.
    EXPECT_GT(rendered, 0u);
    mMemory.ReleaseWorkingBuffer(*spare);
    mMemory.ReleaseWorkingBuffer(*mix);
}

// The overlap step in place: the extended mix's first frames become what
// the block would be, and the same frames are kept for the next block.
TEST_F(TrackReaderAddTest, TheOverlapStepInPlaceGivesTheBlock)
{
    Prepare(2, 48000.0);
    for (bool apply : {false, true}) {
        for (bool continuous : {false, true}) {
            SCOPED_TRACE(std::string(apply ? "applied" : "not applied") + (continuous ? ", continuous" : ", jump"));
            QXSampleBuffer<double>* const extended = mMemory.RetainWorkingBuffer(2);
            // The in-place step overwrites its input, so it gets a copy of the extended mix and
            // the copying step reads the original.
            QXSampleBuffer<double>* const inPlace = mMemory.RetainWorkingBufferSameAs(*extended);
            QXSampleBuffer<double>* const block = mMemory.RetainWorkingBuffer(1);
            FillNoise(extended);
            ASSERT_TRUE(inPlace->Copy(*extended, kQVSampleRangeAll));
            QXSampleBuffer<double> overlap;
            QXSampleBuffer<double> overlapInPlace;
            unsigned long long const kept = mMemory.GetOlapsysFrameCount();
            // With no frames kept there would be no overlap to smooth, and the comparisons below
            // would prove little.
            ASSERT_GT(kept, 0u);
            ASSERT_TRUE(overlap.AllocateClean(2, kept, 48000.0));
            FillNoise(&overlap);
            // The continuous case makes the kept frames equal to the start of the extended mix, so
            // there is no jump to smooth. Otherwise they hold noise of their own and disagree with
            // it.
            if (continuous) {
                ASSERT_TRUE(overlap.Copy(*extended, QVSampleRangeMake(-1, 0, kept)));
            }
            ASSERT_TRUE(overlapInPlace.AllocateClean(2, kept, 48000.0));
            ASSERT_TRUE(overlapInPlace.Copy(overlap, kQVSampleRangeAll));

            bool const smoothed = QVTrackReader::LowDispatchExtBufferAndAppyOlapsys(*extended, block, &overlap, apply);
            bool const smoothedInPlace =
                QVTrackReader::LowApplyOlapsysInPlace(inPlace, block->FrameCount(), &overlapInPlace, apply);
            EXPECT_EQ(smoothedInPlace, smoothed);
            // Smoothing is reported in just one of the four cases: it was asked for and the kept
            // frames differ from the new ones.
            EXPECT_EQ(smoothed, apply && !continuous);
            // The extended buffer is longer than the block, so it is narrowed to the block's
            // frames for the comparison, because SameBits refuses different shapes. The range is
            // undone before the buffer is given back.
            ASSERT_TRUE(inPlace->StackWorkingSubRange(0, block->FrameCount()));
            EXPECT_TRUE(SameBits(*inPlace, *block));
            inPlace->UnstackWorkingSubRange();
            // Both steps also have to leave the same kept frames behind, or the next block would
            // start from a different overlap.
            EXPECT_TRUE(SameBits(overlapInPlace, overlap));
            mMemory.ReleaseWorkingBuffer(*block);
            mMemory.ReleaseWorkingBuffer(*inPlace);
            mMemory.ReleaseWorkingBuffer(*extended);
        }
    }
}

// A loop that a block crosses in one whole pass without fades is read by
// the mixer as that pass's plain stretch: the loop's read and the plain one
// give the same bits, answer, exact flag and hint, rendered and added, over
// exact copies, resampling, scaled and backwards zones, edges and routing.
TEST_F(TrackReaderAddTest, OneWholePassOfALoopIsItsPlainStretch)
{
    Prepare(2, 48000.0);
    QVProvider* const same = mSounds.Make(Sine(441.0, 48000.0, 0.6), 2, 96000, 48000);
    QVProvider* const slower = mSounds.Make(Sine(441.0, 44100.0, 0.6), 2, 88200, 44100);
    QVProvider* const mono = mSounds.Make(Ramp(), 1, 48000, 48000);
    ASSERT_NE(same, nullptr);
    ASSERT_NE(slower, nullptr);
    ASSERT_NE(mono, nullptr);
    struct Zones {
        char const* label;
        QVTrackZoneArray zones;
    };
    Zones const lists[] = {
        {"one zone", MakeZones({{same, 0.0, 1.5, 1.0}}, kFade)},
        {"resampled", MakeZones({{slower, 0.0, 1.5, 1.0}}, kFade)},
        {"scaled backwards", MakeZones({{slower, 0.1, 1.0, -1.1}}, kFade)},
        {"two zones", MakeZones({{same, 0.0, 0.5, 1.0}, {slower, 0.5, 1.0, 1.0}}, kFade)},
        {"mono", MakeZones({{mono, 0.0, 1.0, 1.0}}, kFade)},
    };
    double const duration = 752.0 / 48000.0;
    for (Zones const& list : lists)
        for (double pan : {0.0, 0.4})
            for (double speed : {1.0, 0.9, -1.0})
                // Inside a zone, over the first fade, over a zone edge, past the end.
                for (double time : {0.3, 0.001, 0.498, 1.49}) {
                    SCOPED_TRACE(std::string(list.label) + ", pan " + std::to_string(pan) + ", speed " +
                                 std::to_string(speed) + ", time " + std::to_string(time));
                    QVTrackReadSource source;
                    source.zones = &list.zones;
                    QVAudioLoopDesc& loop = mMemory.GetLoopDesc();
                    // The window from -0.5 to 2.0 is far wider than any stretch read here, which
                    // runs from about -0.015 to 1.506. The block therefore never comes near the
                    // loop point or its 10 ms fades.
                    QVTrackReader::ComputeLoopDesc(&loop, {-0.5, 2.0}, 0.01, time, duration, 0.0, speed);
                    ASSERT_EQ(loop.Count(), 1u);
                    // These asserts guard the premise: if the window or times change so that a
                    // fade or a second pass appears, the two reads need not match any more.
                    ASSERT_TRUE(loop[0].DesIsFull && !loop[0].DesHasFadi && !loop[0].DesHasFado);
                    QVAudioLoopDesc const pass = loop;
                    // The stretch is taken from the pass itself and not worked out again from time
                    // and speed, since a rounding difference in the last bit could change the
                    // samples.
                    AKTimeIntv const stretch = pass[0].SrcPlayTimeIntv;

                    QXSampleBuffer<double>* const looped = mMemory.RetainWorkingBuffer(2);
                    QXSampleBuffer<double>* const plain = mMemory.RetainWorkingBufferSameAs(*looped);
                    QXSampleBuffer<double>* const spare = mMemory.RetainWorkingBufferSameAs(*looped);
                    ASSERT_NE(spare, nullptr);
                    // Both buffers start from the same new noise in each round, so frames that a
                    // read leaves alone match as well. When adding, the second read finds the
                    // first one's leftovers in the spare buffer, and they must not reach its
                    // result.
                    for (bool adding : {false, true}) {
                        FillNoise(looped);
                        ASSERT_TRUE(plain->Copy(*looped, kQVSampleRangeAll));
                        unsigned int loopedHint = 3;
                        unsigned int plainHint = 3;
                        // The flags start out opposite, so they can't agree by both being left
                        // unwritten.
                        bool loopedExact = false;
                        bool plainExact = true;
                        bool const fromLoop =
                            adding ? mReader.AddAudioBlockOfTrackZonesInLoop(looped, spare, source, pass, speed, pan,
                                                                             &loopedHint, true, &loopedExact)
                                   : mReader.GrabAudioBlockOfTrackZonesInLoop(looped, source, pass, speed, pan,
                                                                              &loopedHint, true, &loopedExact);
                        bool const fromStretch =
                            adding ? mReader.AddAudioBlockOfTrackZones(plain, spare, source, stretch, speed, pan,
                                                                       &plainHint, true, &plainExact)
                                   : mReader.GrabAudioBlockOfTrackZones(plain, source, stretch, speed, pan, &plainHint,
                                                                        true, &plainExact);
                        EXPECT_EQ(fromStretch, fromLoop) << (adding ? "added" : "rendered");
                        EXPECT_EQ(plainExact, loopedExact) << (adding ? "added" : "rendered");
                        EXPECT_EQ(plainHint, loopedHint) << (adding ? "added" : "rendered");
                        EXPECT_TRUE(SameBits(*plain, *looped)) << (adding ? "added" : "rendered");
                    }
                    mMemory.ReleaseWorkingBuffer(*spare);
                    mMemory.ReleaseWorkingBuffer(*plain);
                    mMemory.ReleaseWorkingBuffer(*looped);
                }
}
