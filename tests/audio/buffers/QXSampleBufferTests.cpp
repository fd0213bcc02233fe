/*
 * Checks the sample buffer template with float and with double samples, on small buffers whose
 * contents are known in advance. The helpers write a computable pattern, so a test can work out
 * what each frame should hold after an operation, or run the same QVSig kernel on a plain vector
 * and compare. Much of the code turns on the known-zero mark of a channel: asking for a writable
 * pointer drops it, reading through the const pointer leaves it alone, and a clearing call skips a
 * channel that still carries it. Setup steps are asserted, since the checks after them mean
 * nothing if the setup failed. The signal tables must be initialised before the kernels run, which
 * the fixture does once for each sample type.
 */
#include "audio/buffers/QXSampleBuffer.h"

#include "audio/signal/QVGainMatrix.h"
#include "audio/buffers/QVSampleRawPCMData.h"
#include "audio/signal/QVSig.h"
#include "audio/buffers/QXSampleInterleaved.h"
#include "audio/buffers/QXSampleLimits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

namespace {

// A distinct non-zero value for every sample of a few channels.
double Pattern(unsigned int channel, unsigned long long frame)
{
    // Frame 0 of channel 0 gives 0.001 and frame 7 of channel 1 gives 0.258. Counting from frame +
    // 1 keeps the first sample off zero. Channels are 0.25 apart, so values stay distinct up to
    // 250 frames per channel; frame 250 of channel 0 would equal frame 0 of channel 1.
    return 0.001 * static_cast<double>(frame + 1) + 0.25 * channel;
}

// Writes over the working channels and the working sub-range, not the whole allocation. Going
// through SamplePtr also drops the known-zero marks. The product is formed in double and cast
// last, so a test that expects an exact match has to cast in the same way. A scale such as -1 or
// 10 lets a destination start with values unlike those of its source.
template <class T>
void FillPattern(QXSampleBuffer<T>& buffer, double scale = 1.0)
{
    for (unsigned int c = 0; c < buffer.ChannelCount(); c++)
        for (unsigned long long f = 0; f < buffer.FrameCount(); f++)
            *buffer.SamplePtr(c, f) = static_cast<T>(scale * Pattern(c, f));
}

// Reads through the const accessor so that looking at a sample leaves the channel's mark as it
// was; SamplePtr would drop it and spoil later checks of the mark.
template <class T>
T At(QXSampleBuffer<T> const& buffer, unsigned int channel, unsigned long long frame)
{
    T const* p = buffer.SamplePtrConst(channel, frame);
    EXPECT_NE(p, nullptr) << "channel " << channel << " frame " << frame;
    return p != nullptr ? *p : T(-999);
}

// Looks at the working range, so a test that wants the whole buffer must first leave its
// sub-ranges. A buffer without frames or channels counts as all zero, and -0 compares equal to 0.
template <class T>
bool AllZero(QXSampleBuffer<T> const& buffer)
{
    for (unsigned int c = 0; c < buffer.ChannelCount(); c++)
        for (unsigned long long f = 0; f < buffer.FrameCount(); f++)
            if (At(buffer, c, f) != T(0))
                return false;
    return true;
}

// The counterpart for one channel: it stops at the first sample that differs from 0 and answers
// false for a range without frames.
template <class T>
bool AnyNonZero(QXSampleBuffer<T> const& buffer, unsigned int channel)
{
    for (unsigned long long f = 0; f < buffer.FrameCount(); f++)
        if (At(buffer, channel, f) != T(0))
            return true;
    return false;
}

template <class T>
class QXSampleBufferTest : public ::testing::Test
{
protected:
    // Runs once before the tests of each sample type, so twice in a full run. A result other than
    // 0 is taken as a failed initialisation.
    static void SetUpTestSuite() { ASSERT_EQ(QVSig::InitTables(), 0); }
};

using SampleTypes = ::testing::Types<float, double>;
// Each TYPED_TEST below is instantiated for both types and sees its own as TypeParam. Expected
// values therefore go through T(...) or static_cast<T>, so that they round as the stored samples
// do.
TYPED_TEST_SUITE(QXSampleBufferTest, SampleTypes);

}  // namespace

// --- Allocation ---

TYPED_TEST(QXSampleBufferTest, CleanAllocationOfTheSameShapeReusesTheBlocksAndClearsThem)
{
    using T = TypeParam;
    QXSampleBuffer<T> buffer;
    ASSERT_TRUE(buffer.AllocateClean(2, 100, 44100.0));
    // Memory is counted in bytes over all channels: 800 for float and 1600 for double.
    EXPECT_EQ(buffer.UsedMemory(), 2u * 100u * sizeof(T));
    EXPECT_TRUE(buffer.IsChannelKnownZero(0) && buffer.IsChannelKnownZero(1));
    T const* block0 = buffer.SamplePtrConst(0, 0);
    T const* block1 = buffer.SamplePtrConst(1, 0);

    // Everything the second allocation has to undo is set up here: non-zero samples, dropped
    // marks, a pushed sub-range and a reduced channel count. Without the pattern, the final check
    // for zeros would pass even if nothing had been cleared.
    FillPattern(buffer);
    ASSERT_TRUE(buffer.StackWorkingSubRange(10, 20));
    ASSERT_TRUE(buffer.SetWorkingChannelCount(1, false));

    // Only the rate differs from the first call. The shape matches the allocated 2 by 100, not the
    // narrowed 1 by 20, so the blocks must be kept; equal addresses show that no new memory was
    // taken.
    ASSERT_TRUE(buffer.AllocateClean(2, 100, 48000.0));
    EXPECT_EQ(buffer.SamplePtrConst(0, 0), block0);
    EXPECT_EQ(buffer.SamplePtrConst(1, 0), block1);
    EXPECT_EQ(buffer.ChannelCount(), 2u);
    EXPECT_EQ(buffer.FrameCount(), 100u);
    // The count includes the root entry, so 1 means that nothing is pushed.
    EXPECT_EQ(buffer.StackedSubRangeCount(), 1u);
    EXPECT_EQ(buffer.SampleRate(), 48000.0);
    EXPECT_TRUE(buffer.IsChannelKnownZero(0) && buffer.IsChannelKnownZero(1));
    EXPECT_TRUE(AllZero(buffer));
}

TYPED_TEST(QXSampleBufferTest, PlainReuseKeepsTheSamplesAndForgetsTheMarks)
{
    using T = TypeParam;
    QXSampleBuffer<T> buffer;
    ASSERT_TRUE(buffer.AllocateClean(2, 8, 44100.0));
    *buffer.SamplePtr(1, 3) = T(0.5);
    // Channel 0 is cleared from frame 0 to the end and so carries a mark when the buffer is
    // reused. Channel 1 lost its mark when the sample above was written.
    ASSERT_TRUE(buffer.Zeroset(QVSampleRangeMake(0, 0, kQVSampleRangeToEnd)));
    ASSERT_TRUE(buffer.IsChannelKnownZero(0));

    // With false as the last argument the old samples stay. The marks go even for channel 0, which
    // still holds zeros: a plain allocation promises nothing about the contents, and a missing
    // mark costs no more than one extra clearing.
    ASSERT_TRUE(buffer.Allocate(2, 8, 44100.0, false));
    EXPECT_FALSE(buffer.IsChannelKnownZero(0));
    EXPECT_FALSE(buffer.IsChannelKnownZero(1));
    EXPECT_EQ(At(buffer, 1, 3), T(0.5));
}

TYPED_TEST(QXSampleBufferTest, EmptyRequestAnswersFalseAndKeepsOnlyTheRate)
{
    using T = TypeParam;
    // On a fresh buffer (whose shape is already 0 × 0) and on an allocated one.
    QXSampleBuffer<T> fresh;
    // The request equals the shape the fresh buffer already has, so answering it as a reuse of the
    // same shape would wrongly give true. The rate is still taken over.
    EXPECT_FALSE(fresh.Allocate(0, 0, 44100.0, true));
    EXPECT_EQ(fresh.SampleRate(), 44100.0);
    EXPECT_TRUE(fresh.IsEmpty());

    QXSampleBuffer<T> used;
    ASSERT_TRUE(used.AllocateClean(2, 16, 48000.0));
    // On an allocated buffer the same request also releases the storage, so a false answer here
    // does not mean that the old contents are still there.
    EXPECT_FALSE(used.Allocate(0, 0, 44100.0, false));
    EXPECT_EQ(used.SampleRate(), 44100.0);
    EXPECT_EQ(used.TotalChannelCount(), 0u);
    EXPECT_EQ(used.TotalFrameCount(), 0u);
    EXPECT_EQ(used.UsedMemory(), 0u);
}

TYPED_TEST(QXSampleBufferTest, ShapesWithoutStorage)
{
    using T = TypeParam;
    QXSampleBuffer<T> buffer;
    // One dimension of 0 is a valid shape, unlike 0 by 0: the call answers true and the other
    // dimension is remembered, though no sample memory is used. Code must therefore test for null
    // pointers rather than rely on the channel count.
    ASSERT_TRUE(buffer.Allocate(3, 0, 44100.0, false));
    EXPECT_EQ(buffer.TotalChannelCount(), 3u);
    EXPECT_EQ(buffer.UsedMemory(), 0u);
    EXPECT_TRUE(buffer.IsEmpty());
    EXPECT_EQ(buffer.SamplePtr(0, 0), nullptr);
    // Clearing a buffer without frames has nothing to do and counts as success, not as a bad
    // range.
    EXPECT_TRUE(buffer.Zeroset(kQVSampleRangeAll));

    ASSERT_TRUE(buffer.Allocate(0, 50, 44100.0, false));
    EXPECT_EQ(buffer.TotalChannelCount(), 0u);
    EXPECT_EQ(buffer.TotalFrameCount(), 50u);
    EXPECT_TRUE(buffer.IsEmpty());
    EXPECT_EQ(buffer.UsedMemory(), 0u);
}

TYPED_TEST(QXSampleBufferTest, ChannelBlocksOf4GiBOrMoreAreRefused)
{
    using T = TypeParam;
    // The first frame count whose block reaches exactly 2^32 bytes: 2^30 frames for float and 2^29
    // for double. A byte count held in 32 bits would wrap to 0 at this point.
    unsigned long long const tooMany = (1ull << 32) / sizeof(T);
    QXSampleBuffer<T> buffer;
    ASSERT_TRUE(buffer.AllocateClean(1, 16, 44100.0));
    // The refusal follows a successful allocation, to show that it leaves an empty buffer rather
    // than the earlier 16 frames. A refused rate, tested further down, behaves the other way and
    // keeps the buffer.
    EXPECT_FALSE(buffer.Allocate(1, tooMany, 44100.0, false));
    EXPECT_TRUE(buffer.IsEmpty());
    EXPECT_EQ(buffer.TotalChannelCount(), 0u);
    EXPECT_EQ(buffer.UsedMemory(), 0u);
}

TYPED_TEST(QXSampleBufferTest, ShapesBeyondTheLimitsAreRefusedBeforeAnyMemoryIsAsked)
{
    using T = TypeParam;
    // The largest channel blocks the limits allow for 1024 channels, and
    // for 16 channels, which each stay below 4 GiB.
    unsigned long long const framesAtTotal = kQXSampleMaxTotalBytes / kQXSampleMaxChannelCount / sizeof(T);
    // Both divisions round down, so these counts still respect their limit, while framesAtTotal +
    // 1 frames on the maximum number of channels is sure to exceed the total.
    unsigned long long const framesAtBlock = kQXSampleMaxBlockBytes / sizeof(T);
    // Each row passes a limit in its own way. For example, 2^31 channels of 16 float frames need
    // 2^37 bytes, which is 0 in 32-bit arithmetic, so a wrapped product would look harmless. The
    // rows with 0 frames need no sample memory at all and must be refused by the channel count
    // alone.
    struct Case {
        char const* what;
        unsigned int channels;
        unsigned long long frames;
    } const refused[] = {
        {"2^31 channels", 1u << 31, 16},
        {"2^31 channels without frames", 1u << 31, 0},
        {"every channel", 0xFFFFFFFFu, 1},
        {"one channel too many", kQXSampleMaxChannelCount + 1, 0},
        {"the whole beyond 64 GiB", kQXSampleMaxChannelCount, framesAtTotal + 1},
        {"17 blocks below 4 GiB", 17, framesAtBlock},
    };
    QXSampleBuffer<T> buffer;
    for (Case const& test : refused) {
        SCOPED_TRACE(test.what);
        // Every row starts from a buffer with storage again, since the refusal of the row before
        // has emptied it.
        ASSERT_TRUE(buffer.AllocateClean(1, 16, 44100.0));
        EXPECT_FALSE(buffer.Allocate(test.channels, test.frames, 44100.0, true));
        EXPECT_EQ(buffer.TotalChannelCount(), 0u);
        EXPECT_EQ(buffer.UsedMemory(), 0u);
    }
    // The channel limit itself is still allowed, both without frames and with a few. This also
    // shows that the buffer can be used again after a series of refusals.
    ASSERT_TRUE(buffer.Allocate(kQXSampleMaxChannelCount, 0, 44100.0, false));
    ASSERT_TRUE(buffer.AllocateClean(kQXSampleMaxChannelCount, 4, 44100.0));
    EXPECT_EQ(buffer.TotalChannelCount(), kQXSampleMaxChannelCount);
    EXPECT_EQ(buffer.UsedMemory(), kQXSampleMaxChannelCount * 4 * sizeof(T));
}

TYPED_TEST(QXSampleBufferTest, RatesThatAreNoRatesAreRefusedAndChangeNothing)
{
    using T = TypeParam;
    // Besides NaN, negative and infinite values, the list holds the smallest positive double. It
    // is above 0, yet dividing a frame count by it overflows to infinity, so a test for "positive
    // and finite" alone would let it through.
    double const rates[] = {std::nan(""), -44100.0, HUGE_VAL, -HUGE_VAL, std::numeric_limits<double>::denorm_min()};
    for (double rate : rates) {
        SCOPED_TRACE(rate);
        // A fresh buffer for each rate, so that one wrongly accepted rate cannot disturb the next
        // round.
        QXSampleBuffer<T> buffer;
        ASSERT_TRUE(buffer.AllocateClean(2, 8, 44100.0));
        FillPattern(buffer);
        T const* block = buffer.SamplePtrConst(0, 0);
        // The same shape (the real-time re-preparation), another shape and
        // the empty request.
        EXPECT_FALSE(buffer.Allocate(2, 8, rate, true));
        // The rate has to be judged before the shape is acted on: this call would otherwise
        // replace the storage, and the one after it would release it.
        EXPECT_FALSE(buffer.Allocate(3, 8, rate, false));
        EXPECT_FALSE(buffer.Allocate(0, 0, rate, false));
        EXPECT_EQ(buffer.SampleRate(), 44100.0);
        EXPECT_EQ(buffer.TotalChannelCount(), 2u);
        // The same address and an unchanged last sample show that the storage was neither replaced
        // nor cleared, although the first call asked for clearing.
        EXPECT_EQ(buffer.SamplePtrConst(0, 0), block);
        EXPECT_EQ(At(buffer, 1, 7), static_cast<T>(Pattern(1, 7)));
    }
    // 0 stands for a rate not known yet.
    QXSampleBuffer<T> unknown;
    EXPECT_TRUE(unknown.Allocate(2, 8, 0.0, false));
    // With a rate of 0 the duration is reported as 0 instead of being divided out.
    EXPECT_EQ(unknown.BufferDuration(), 0.0);
}

TYPED_TEST(QXSampleBufferTest, FreeEmptiesButKeepsTheUserFlag)
{
    using T = TypeParam;
    QXSampleBuffer<T> buffer;
    // Set before the allocation, so the flag has to survive both allocating and freeing.
    buffer.SetUserFlag(7);
    ASSERT_TRUE(buffer.AllocateClean(2, 40, 44100.0));
    ASSERT_TRUE(buffer.StackWorkingSubRange(5, 10));
    // Duration and sample count follow the working range, not the allocation: 10 frames of the 40
    // give 10 / 44100 seconds, and 2 channels of 10 frames give 20 samples.
    EXPECT_DOUBLE_EQ(buffer.BufferDuration(), 10.0 / 44100.0);
    EXPECT_EQ(buffer.SampleCount(), 20u);

    buffer.Free();
    EXPECT_TRUE(buffer.IsEmpty());
    EXPECT_EQ(buffer.TotalChannelCount(), 0u);
    EXPECT_EQ(buffer.TotalFrameCount(), 0u);
    EXPECT_EQ(buffer.FrameCount(), 0u);
    EXPECT_EQ(buffer.RealFramePosition(), 0u);
    // The root entry remains after freeing, now with 0 frames, so the stack is not empty even in a
    // buffer without storage.
    EXPECT_EQ(buffer.StackedSubRangeCount(), 1u);
    EXPECT_EQ(buffer.SampleRate(), 0.0);
    EXPECT_EQ(buffer.BufferDuration(), 0.0);
    EXPECT_EQ(buffer.UsedMemory(), 0u);
    // Channel 0 no longer exists, and a channel that does not exist is not reported as silent.
    EXPECT_FALSE(buffer.IsChannelKnownZero(0));
    EXPECT_EQ(buffer.UserFlag(), 7);
}

// --- Working channels and the sub-range stack ---

TYPED_TEST(QXSampleBufferTest, SubRangeNarrowsEveryAccess)
{
    using T = TypeParam;
    QXSampleBuffer<T> buffer;
    ASSERT_TRUE(buffer.AllocateClean(2, 100, 44100.0));
    T const* block = buffer.SamplePtrConst(0, 0);

    ASSERT_TRUE(buffer.StackWorkingSubRange(10, 20));
    EXPECT_EQ(buffer.FrameCount(), 20u);
    EXPECT_EQ(buffer.RealFramePosition(), 10u);
    EXPECT_EQ(buffer.TotalFrameCount(), 100u);
    // Frame numbers count from the start of the sub-range, so frame 0 is now frame 10 of the
    // block.
    EXPECT_EQ(buffer.SamplePtr(0, 0), block + 10);
    // Frame 20 of the sub-range is frame 30 of the block and has storage behind it; it is refused
    // because the sub-range ends at 19.
    EXPECT_EQ(buffer.SamplePtr(0, 20), nullptr);
    EXPECT_EQ(buffer.SamplePtr(2, 0), nullptr);

    // Nested, relative to the range above; then back out.
    ASSERT_TRUE(buffer.StackWorkingSubRange(5, 5));
    // Positions add up through the nesting: 10 + 5 = 15, counted from the start of the buffer.
    EXPECT_EQ(buffer.RealFramePosition(), 15u);
    EXPECT_FALSE(buffer.StackWorkingSubRange(3, 3));  // 3 + 3 > 5
    // One pop has to lead back to the range of 20 frames. Had the refused push left an entry
    // behind, this pop would remove that one instead and the position would stay at 15.
    ASSERT_TRUE(buffer.UnstackWorkingSubRange());
    EXPECT_EQ(buffer.RealFramePosition(), 10u);
    EXPECT_EQ(buffer.FrameCount(), 20u);
    ASSERT_TRUE(buffer.UnstackWorkingSubRange());
    EXPECT_EQ(buffer.FrameCount(), 100u);
    // The root entry cannot be popped.
    EXPECT_FALSE(buffer.UnstackWorkingSubRange());

    // The interval form: {0.25, 0.5} of 100 frames.
    ASSERT_TRUE(buffer.StackWorkingSubRange(AKNormIntv{0.25, 0.5}));
    // The pair is a start and an end, not a start and a length: 0.25 and 0.5 of 100 frames give
    // frames 25 to 49. Read as a length, the second value would give 50 frames.
    EXPECT_EQ(buffer.RealFramePosition(), 25u);
    EXPECT_EQ(buffer.FrameCount(), 25u);
    EXPECT_FALSE(buffer.StackWorkingSubRange(AKNormIntv{0.5, 0.25}));
    buffer.ResetAllWorkingSubRanges();
    EXPECT_EQ(buffer.FrameCount(), 100u);
    EXPECT_EQ(buffer.StackedSubRangeCount(), 1u);
}

TYPED_TEST(QXSampleBufferTest, TheEleventhEntryIsRefused)
{
    using T = TypeParam;
    QXSampleBuffer<T> buffer;
    ASSERT_TRUE(buffer.AllocateClean(1, 100, 44100.0));
    // Nine pushes on top of the root fill the ten entries. Each one drops the first frame of the
    // range above it, so the position climbs to 9 while the count falls from 100 to 91.
    for (unsigned int i = 1; i < 10; i++)
        ASSERT_TRUE(buffer.StackWorkingSubRange(1, buffer.FrameCount() - 1)) << "push " << i;
    EXPECT_EQ(buffer.StackedSubRangeCount(), 10u);
    EXPECT_EQ(buffer.RealFramePosition(), 9u);
    // Both forms ask for ranges that would fit the 91 frames, so it is the full stack that refuses
    // them. The checks below make sure that a refused push leaves the top entry as it was.
    EXPECT_FALSE(buffer.StackWorkingSubRange(0, 1));
    EXPECT_FALSE(buffer.StackWorkingSubRange(AKNormIntv{0.0, 1.0}));
    EXPECT_EQ(buffer.StackedSubRangeCount(), 10u);
    EXPECT_EQ(buffer.RealFramePosition(), 9u);
    EXPECT_EQ(buffer.FrameCount(), 91u);
}

TYPED_TEST(QXSampleBufferTest, WorkingChannelCount)
{
    using T = TypeParam;
    QXSampleBuffer<T> buffer;
    ASSERT_TRUE(buffer.AllocateClean(4, 10, 44100.0));
    EXPECT_TRUE(buffer.SetWorkingChannelCount(2, false));
    EXPECT_EQ(buffer.ChannelCount(), 2u);
    // Channel 2 has storage but lies outside the working channels, so no pointer is given out for
    // it.
    EXPECT_EQ(buffer.SamplePtr(2, 0), nullptr);
    // The second argument decides what happens beyond the allocated channels: false refuses and
    // keeps the current count of 2, while true limits the 5 to the 4 that exist.
    EXPECT_FALSE(buffer.SetWorkingChannelCount(5, false));
    EXPECT_EQ(buffer.ChannelCount(), 2u);
    EXPECT_TRUE(buffer.SetWorkingChannelCount(5, true));
    EXPECT_EQ(buffer.ChannelCount(), 4u);
    ASSERT_TRUE(buffer.SetWorkingChannelCount(1, false));
    buffer.ResetWorkingChannelCount();
    EXPECT_EQ(buffer.ChannelCount(), 4u);
}

TYPED_TEST(QXSampleBufferTest, CopyWorkingSubRangesNeedsTheSameRoot)
{
    using T = TypeParam;
    QXSampleBuffer<T> model, lent, other;
    // Only the frame counts of the roots have to agree: "lent" has one channel against two and is
    // accepted, while "other" has 32 frames against 64 and is refused.
    ASSERT_TRUE(model.AllocateClean(2, 64, 44100.0));
    ASSERT_TRUE(lent.AllocateClean(1, 64, 44100.0));
    ASSERT_TRUE(other.AllocateClean(2, 32, 44100.0));
    ASSERT_TRUE(model.StackWorkingSubRange(8, 40));
    ASSERT_TRUE(model.StackWorkingSubRange(2, 10));

    EXPECT_FALSE(other.CopyWorkingSubRanges(model));
    EXPECT_EQ(other.FrameCount(), 32u);
    ASSERT_TRUE(lent.CopyWorkingSubRanges(model));
    // The whole stack is taken over, not just its top: the root, 40 frames from 8, and 10 frames
    // from 2 within those, which is position 10. The pop below proves it by landing on position 8.
    EXPECT_EQ(lent.StackedSubRangeCount(), 3u);
    EXPECT_EQ(lent.RealFramePosition(), 10u);
    EXPECT_EQ(lent.FrameCount(), 10u);
    ASSERT_TRUE(lent.UnstackWorkingSubRange());
    EXPECT_EQ(lent.RealFramePosition(), 8u);
    // Copying a buffer's ranges from itself is allowed and succeeds.
    EXPECT_TRUE(model.CopyWorkingSubRanges(model));
}

// --- Known-zero marks ---

TYPED_TEST(QXSampleBufferTest, WholeRangeZerosetMarksAndSkipsTheNextTime)
{
    using T = TypeParam;
    QXSampleBuffer<T> buffer;
    ASSERT_TRUE(buffer.Allocate(2, 32, 44100.0, false));
    FillPattern(buffer);
    // The pointer is kept for the rest of the test. Fetching it drops the mark at this moment, but
    // later writes through it go unnoticed by the buffer.
    T* p = buffer.SamplePtr(0, 5);

    ASSERT_TRUE(buffer.Zeroset(QVSampleRangeMake(0, 0, kQVSampleRangeToEnd)));
    EXPECT_TRUE(buffer.IsChannelKnownZero(0));
    EXPECT_FALSE(buffer.IsChannelKnownZero(1));
    EXPECT_EQ(*p, T(0));

    // Written behind the buffer's back: a marked channel is not written again.
    *p = T(0.5);
    ASSERT_TRUE(buffer.Zeroset(QVSampleRangeMake(0, 0, kQVSampleRangeToEnd)));
    // The surviving 0.5 is how the test sees that the second clearing was skipped. It also shows
    // the rule for callers: fetch the pointer anew after a clearing instead of writing through an
    // old one.
    EXPECT_EQ(*p, T(0.5));

    // SamplePtr drops the mark, so the next Zeroset writes.
    ASSERT_NE(buffer.SamplePtr(0, 0), nullptr);
    // Fetching the pointer is enough to drop the mark, whether or not anything is written through
    // it, because the buffer cannot see what the caller does.
    EXPECT_FALSE(buffer.IsChannelKnownZero(0));
    ASSERT_TRUE(buffer.Zeroset(QVSampleRangeMake(0, 0, kQVSampleRangeToEnd)));
    EXPECT_EQ(*p, T(0));
    EXPECT_TRUE(buffer.IsChannelKnownZero(0));
}

TYPED_TEST(QXSampleBufferTest, PartialZerosetLeavesTheChannelUnmarked)
{
    using T = TypeParam;
    QXSampleBuffer<T> buffer;
    ASSERT_TRUE(buffer.Allocate(1, 32, 44100.0, false));
    FillPattern(buffer);
    // 31 of the 32 frames are cleared, one short of the working range. A mark here would make the
    // next full clearing skip frame 31, which still holds the pattern.
    ASSERT_TRUE(buffer.Zeroset(QVSampleRangeMake(0, 0, 31)));
    EXPECT_FALSE(buffer.IsChannelKnownZero(0));
    EXPECT_EQ(At(buffer, 0, 30), T(0));
    EXPECT_EQ(At(buffer, 0, 31), static_cast<T>(Pattern(0, 31)));
}

TYPED_TEST(QXSampleBufferTest, MarksFollowTheWorkingRange)
{
    using T = TypeParam;
    QXSampleBuffer<T> buffer;
    ASSERT_TRUE(buffer.Allocate(1, 100, 44100.0, false));
    FillPattern(buffer);

    // Zeros over a sub-range say nothing of the frames around it.
    ASSERT_TRUE(buffer.StackWorkingSubRange(10, 20));
    ASSERT_TRUE(buffer.Zeroset(kQVSampleRangeAll));
    EXPECT_TRUE(buffer.IsChannelKnownZero(0));
    ASSERT_TRUE(buffer.UnstackWorkingSubRange());
    // After the pop the working range is all 100 frames again, of which only 20 were cleared. Had
    // the mark stayed, the next Zeroset would be skipped and the pattern around frames 10 to 29
    // would remain.
    EXPECT_FALSE(buffer.IsChannelKnownZero(0));
    ASSERT_TRUE(buffer.Zeroset(kQVSampleRangeAll));
    EXPECT_TRUE(AllZero(buffer));

    // Zeros over the whole buffer are zeros over any part of it.
    ASSERT_TRUE(buffer.StackWorkingSubRange(10, 20));
    EXPECT_TRUE(buffer.IsChannelKnownZero(0));
    buffer.ResetAllWorkingSubRanges();
    // The samples are in fact still zero here, but widening the range drops the mark without
    // looking at them. A mark may be missing on a silent channel; it must not be present on one
    // that holds sound.
    EXPECT_FALSE(buffer.IsChannelKnownZero(0));  // the frame count changed
}

TYPED_TEST(QXSampleBufferTest, CopiedSubRangesOutsideTheMarkedRangeDropTheMarks)
{
    using T = TypeParam;
    QXSampleBuffer<T> model, lent;
    ASSERT_TRUE(model.AllocateClean(1, 100, 44100.0));
    ASSERT_TRUE(lent.Allocate(1, 100, 44100.0, false));
    FillPattern(lent);

    // The lent buffer is silent over frames 0 to 19 only.
    ASSERT_TRUE(lent.StackWorkingSubRange(0, 20));
    ASSERT_TRUE(lent.Zeroset(kQVSampleRangeAll));
    ASSERT_TRUE(lent.IsChannelKnownZero(0));

    // Narrowed like the model to frames 50 to 69, which hold the pattern:
    // the next clearing must write.
    ASSERT_TRUE(model.StackWorkingSubRange(50, 20));
    // The old and the new range are both 20 frames long and differ in position alone, so comparing
    // frame counts would not reveal the change. The mark has to go because frames 50 to 69 are not
    // within the cleared 0 to 19.
    ASSERT_TRUE(lent.CopyWorkingSubRanges(model));
    EXPECT_FALSE(lent.IsChannelKnownZero(0));
    ASSERT_TRUE(lent.Zeroset(kQVSampleRangeAll));
    EXPECT_TRUE(AllZero(lent));
}

// Every operation that writes into a channel drops its mark, so that clearing
// afterwards really clears. Each case runs on a buffer cleared (and marked)
// over its whole working range, writes through the operation, and must leave
// every sample at 0 after a further Zeroset.
TYPED_TEST(QXSampleBufferTest, EveryWriterDropsTheKnownZeroMark)
{
    using T = TypeParam;
    constexpr unsigned int kChannels = 2;
    constexpr unsigned long long kFrames = 48;

    QXSampleBuffer<T> source;
    ASSERT_TRUE(source.Allocate(kChannels, kFrames, 44100.0, false));
    FillPattern(source);
    // Sources of both sample types are built whatever T is, so CopyCast is exercised once with the
    // same type and once with the other.
    QXSampleBuffer<float> floatSource;
    ASSERT_TRUE(floatSource.Allocate(kChannels, kFrames, 44100.0, false));
    FillPattern(floatSource);
    QXSampleBuffer<double> doubleSource;
    ASSERT_TRUE(doubleSource.Allocate(kChannels, kFrames, 44100.0, false));
    FillPattern(doubleSource);

    std::vector<short> raw(kChannels * kFrames, 1000);
    QVSampleRawPCMData pcm;
    ASSERT_TRUE(pcm.AttachPCMData(reinterpret_cast<unsigned char const*>(raw.data()), 16 | kQVAudioPCMInfoLittleEndian,
                                  kChannels, kFrames, 44100.0));
    QXSampleInterleaved<float> interleaved;
    ASSERT_TRUE(interleaved.Allocate(kChannels, kFrames, 44100.0, false));
    for (unsigned long long f = 0; f < kFrames; f++)
        for (unsigned int c = 0; c < kChannels; c++)
            interleaved.FramePtr(f)[c] = 0.5f;

    // Room for the resampler's border of 28 frames on each side.
    QXSampleBuffer<double> resampleSource;
    // 48 + 64 = 112 frames. The range read below covers frames 28 to 75, which leaves 28 frames
    // before it and 36 after it.
    ASSERT_TRUE(resampleSource.Allocate(kChannels, kFrames + 64, 44100.0, false));
    FillPattern(resampleSource);
    QVSampleRange const resampled = QVSampleRangeMake(-1, 28, kFrames);

    // The first index is the destination channel and the second the source channel. The two
    // coefficients swap the channels, so each destination channel receives something other than
    // zero.
    QVGainMatrix matrix(kChannels, kChannels);
    matrix.SetCoeff(0, 1, 0.5);
    matrix.SetCoeff(1, 0, 1.0);

    QVSampleRange const all = kQVSampleRangeAll;
    // Channel -1 selects all channels. With 48 frames, "front" is 0 to 23 and "back" is 24 to 47,
    // so the moves between them do not overlap.
    QVSampleRange const front = QVSampleRangeMake(-1, 0, kFrames / 2);
    QVSampleRange const back = QVSampleRangeMake(-1, kFrames / 2, kFrames / 2);
    using Buffer = QXSampleBuffer<T>;

    // Each operation starts from a silent buffer. Scaling, fading, reversing or moving zeros
    // yields zeros again, so for those rows the samples cannot tell whether anything ran. Clipping
    // is different: limits of 0.25 and 0.5 lift every zero to 0.25. A new writing operation on the
    // buffer belongs in this table.
    struct Case {
        char const* name;
        std::function<bool(Buffer&)> write;
        bool writesNonZero;  // otherwise only the mark can show the write
    };
    std::vector<Case> const cases = {
        {"SamplePtr",
         [](Buffer& b) {
             *b.SamplePtr(0, 3) = T(1);
             *b.SamplePtr(1, 3) = T(1);
             return true;
         },
         true},
        {"Reverse", [&](Buffer& b) { return b.Reverse(all); }, false},
        {"ApplyGain", [&](Buffer& b) { return b.ApplyGain(0.5, all); }, false},
        {"ApplyGainRamp", [&](Buffer& b) { return b.ApplyGain(0.2, 0.8, all); }, false},
        {"ApplyFadeIn", [&](Buffer& b) { return b.ApplyFadeIn(0.0, 1.0, all); }, false},
        {"ApplyFadeInIntv",
         [&](Buffer& b) {
             return b.ApplyFadeIn(AKNormIntv{0.0, 0.5}, all);
         },
         false},
        {"ApplyFadeOut", [&](Buffer& b) { return b.ApplyFadeOut(0.0, 1.0, all); }, false},
        {"ApplyFadeOutIntv",
         [&](Buffer& b) {
             return b.ApplyFadeOut(AKNormIntv{0.5, 1.0}, all);
         },
         false},
        {"ApplyClip", [&](Buffer& b) { return b.ApplyClip(0.25, 0.5, all); }, true},
        {"FillWithNoise", [&](Buffer& b) { return b.FillWithNoise(0.5, all); }, true},
        {"Copy", [&](Buffer& b) { return b.Copy(source, all); }, true},
        {"CopyTwoRanges", [&](Buffer& b) { return b.Copy(source, all, all); }, true},
        {"CopyAdd", [&](Buffer& b) { return b.CopyAdd(source, all); }, true},
        {"CopyAddTwoRanges", [&](Buffer& b) { return b.CopyAdd(source, all, all); }, true},
        {"CopyReversed", [&](Buffer& b) { return b.CopyReversed(source, all); }, true},
        {"CopyReversedTwoRanges", [&](Buffer& b) { return b.CopyReversed(source, all, all); }, true},
        {"CopyWithGain", [&](Buffer& b) { return b.CopyWithGain(source, 0.5, all); }, true},
        {"CopyWithGainTwoRanges", [&](Buffer& b) { return b.CopyWithGain(source, 0.5, all, all); }, true},
        {"CopyAddWithGain", [&](Buffer& b) { return b.CopyAddWithGain(source, 0.5, all); }, true},
        {"CopyAddWithGainTwoRanges", [&](Buffer& b) { return b.CopyAddWithGain(source, 0.5, all, all); }, true},
        {"CopyAddWithXFade", [&](Buffer& b) { return b.CopyAddWithXFade(source, 0.0, 0.5, all); }, true},
        {"CopyAddWithXFadeTwoRanges", [&](Buffer& b) { return b.CopyAddWithXFade(source, 0.0, 0.5, all, all); }, true},
        {"CopyAddWithXFadeIntv",
         [&](Buffer& b) {
             return b.CopyAddWithXFade(source, AKNormIntv{0.0, 0.5}, all);
         },
         true},
        {"CopyAddWithXFadeIntvTwoRanges",
         [&](Buffer& b) {
             return b.CopyAddWithXFade(source, AKNormIntv{0.0, 0.5}, all, all);
         },
         true},
        {"MoveByShift", [&](Buffer& b) { return b.Move(kFrames / 2, front); }, false},
        {"MoveRanges", [&](Buffer& b) { return b.Move(back, front); }, false},
        {"CopyAddWithMatrix", [&](Buffer& b) { return b.CopyAddWithMatrix(source, matrix, all); }, true},
        {"CopyAddWithMatrixTwoRanges", [&](Buffer& b) { return b.CopyAddWithMatrix(source, matrix, all, all); }, true},
        {"CopyCastFromFloat", [&](Buffer& b) { return b.CopyCast(floatSource, all, all); }, true},
        {"CopyCastFromDouble", [&](Buffer& b) { return b.CopyCast(doubleSource, all, all); }, true},
        {"CopyCastDeinterleave", [&](Buffer& b) { return b.CopyCastDeinterleave(interleaved, all, all); }, true},
        {"CopyCastResampleExact",
         [&](Buffer& b) { return b.CopyCastResample(resampleSource, all, resampled, 1.0, 0.0, 4, nullptr); }, true},
        {"CopyCastResampleKernel",
         [&](Buffer& b) { return b.CopyCastResample(resampleSource, all, resampled, 0.7, 0.25, 0x104, nullptr); },
         true},
        {"CopyCastDeinterleavePCMData", [&](Buffer& b) { return b.CopyCastDeinterleavePCMData(pcm, all); }, true},
        {"CopyCastDeinterleavePCMDataTwoRanges",
         [&](Buffer& b) { return b.CopyCastDeinterleavePCMData(pcm, all, all); }, true},
    };

    for (Case const& test : cases) {
        SCOPED_TRACE(test.name);
        Buffer buffer;
        ASSERT_TRUE(buffer.Allocate(kChannels, kFrames, 44100.0, false));
        // The old contents are non-zero and of the opposite sign to the sources, so the clearing
        // that follows really has something to remove before it sets the marks.
        FillPattern(buffer, -3.0);
        ASSERT_TRUE(buffer.Zeroset(kQVSampleRangeAll));
        ASSERT_TRUE(buffer.IsChannelKnownZero(0) && buffer.IsChannelKnownZero(1));

        ASSERT_TRUE(test.write(buffer));
        // The marks are read directly after the operation, before the second Zeroset sets them
        // again.
        EXPECT_FALSE(buffer.IsChannelKnownZero(0));
        EXPECT_FALSE(buffer.IsChannelKnownZero(1));
        // Confirms that the operation reached both channels, so that a row cannot pass by merely
        // dropping marks.
        if (test.writesNonZero) {
            EXPECT_TRUE(AnyNonZero(buffer, 0) && AnyNonZero(buffer, 1));
        }

        ASSERT_TRUE(buffer.Zeroset(kQVSampleRangeAll));
        EXPECT_TRUE(AllZero(buffer));
    }

    // A move from another channel brings non-zero samples into a marked one.
    Buffer buffer;
    ASSERT_TRUE(buffer.Allocate(kChannels, kFrames, 44100.0, false));
    FillPattern(buffer);
    ASSERT_TRUE(buffer.Zeroset(QVSampleRangeMake(0, 0, kQVSampleRangeToEnd)));
    // The destination range comes first: channel 1, which holds the pattern, goes into the cleared
    // channel 0. If channel 0 kept its mark, the Zeroset below would leave the moved samples
    // standing.
    ASSERT_TRUE(
        buffer.Move(QVSampleRangeMake(0, 0, kQVSampleRangeToEnd), QVSampleRangeMake(1, 0, kQVSampleRangeToEnd)));
    EXPECT_TRUE(AnyNonZero(buffer, 0));
    ASSERT_TRUE(buffer.Zeroset(QVSampleRangeMake(0, 0, kQVSampleRangeToEnd)));
    EXPECT_FALSE(AnyNonZero(buffer, 0));
}

// --- In-place operations ---

// Gains at or near one leave the samples alone without walking the
// channels: every ramp gives the kernel's own result, sample for sample, a
// known-zero channel stays zero and a bad range is still refused.
TYPED_TEST(QXSampleBufferTest, GainsNearOneGiveTheKernelsSamples)
{
    using T = TypeParam;
    // Pairs of first and last gain. Some lie within a millionth of one, such as 1.0000009, and
    // others just outside, such as 1.0000015; the mixed pairs have one end near one and the other
    // not. A shortcut that looked at one end only would wrongly leave the ramp from 1.0 to 0.5
    // undone.
    double const ramps[][2] = {
        {1.0, 1.0},
        {1.0000004, 0.9999993},
        {0.999999, 1.000001},
        {1.0000009, 1.0000018},
        {1.0, 1.0000015},
        {1.0000015, 1.0},
        {0.9999985, 0.9999985},
        {1.0, 0.5},
        {0.5, 1.0},
        {0.0, 1.0},
        {1.0, 0.0000005},
        {1.0, 1.0 + 1e-12},
    };
    for (auto const& ramp : ramps) {
        SCOPED_TRACE(::testing::Message() << ramp[0] << " to " << ramp[1]);
        QXSampleBuffer<T> buffer;
        ASSERT_TRUE(buffer.Allocate(3, 37, 48000.0, false));
        FillPattern(buffer);
        // Channel 2 is silent and marked, so the operation may skip it. The kernel run on its copy
        // multiplies zeros and must come to the same result.
        ASSERT_TRUE(buffer.Zeroset(QVSampleRangeMake(2, 0, kQVSampleRangeToEnd)));
        std::vector<std::vector<T>> expected(3);
        for (unsigned int c = 0; c < 3; c++) {
            for (unsigned long long f = 0; f < 37; f++)
                expected[c].push_back(At(buffer, c, f));
            // The expected samples are taken from the buffer before the gain and sent through the
            // kernel itself, so the comparison below can be exact instead of allowing a tolerance.
            QVSig::ApplyGain(expected[c].data(), 37, ramp[0], ramp[1]);
        }
        EXPECT_TRUE(buffer.ApplyGain(ramp[0], ramp[1], kQVSampleRangeAll));
        for (unsigned int c = 0; c < 3; c++)
            for (unsigned long long f = 0; f < 37; f++)
                EXPECT_EQ(At(buffer, c, f), expected[c][f]) << "channel " << c << " frame " << f;
        // The constant gain of the first end, the same way.
        for (unsigned int c = 0; c < 3; c++)
            QVSig::ApplyGain(expected[c].data(), 37, ramp[0]);
        // Applied on top of the ramp's result, in the buffer and in the expected vectors alike, so
        // the two stay in step without refilling.
        EXPECT_TRUE(buffer.ApplyGain(ramp[0], kQVSampleRangeAll));
        for (unsigned int c = 0; c < 3; c++)
            for (unsigned long long f = 0; f < 37; f++)
                EXPECT_EQ(At(buffer, c, f), expected[c][f]) << "channel " << c << " frame " << f;
        EXPECT_FALSE(AnyNonZero(buffer, 2));
        // A gain that changes nothing must still check its range. Channel 3 does not exist among
        // three, and frames 30 to 37 run one past the last frame, 36.
        EXPECT_FALSE(buffer.ApplyGain(ramp[0], ramp[1], QVSampleRangeMake(3, 0, 1)));
        EXPECT_FALSE(buffer.ApplyGain(ramp[0], QVSampleRangeMake(-1, 30, 8)));
    }
}

TYPED_TEST(QXSampleBufferTest, InPlaceOperationsWorkOnTheRangeOnly)
{
    using T = TypeParam;
    QXSampleBuffer<T> buffer;
    ASSERT_TRUE(buffer.Allocate(2, 40, 44100.0, false));
    FillPattern(buffer);
    // Channel 1, frames 5 to 14 of the sub-range from frame 10.
    ASSERT_TRUE(buffer.StackWorkingSubRange(10, 30));
    // The range counts within the sub-range, so its frames 5 to 14 are frames 15 to 24 of the
    // buffer. Those are the numbers used for the expected values and for the final check.
    QVSampleRange const range = QVSampleRangeMake(1, 5, 10);

    std::vector<T> expected(10);
    for (unsigned int i = 0; i < 10; i++)
        expected[i] = static_cast<T>(Pattern(1, 15 + i));
    ASSERT_TRUE(buffer.ApplyGain(0.25, 0.75, range));
    QVSig::ApplyGain(expected.data(), 10, 0.25, 0.75);
    ASSERT_TRUE(buffer.ApplyFadeOut(0.2, 0.9, range));
    // A fade-out from position 0.2 to 0.9 is a fade-in from 0.8 to 0.1. The end is written as 1.0
    // - 0.9 because in double this differs from the literal 0.1 in the last digits, and the
    // comparison is exact.
    QVSig::ApplyFadeIn(expected.data(), 10, 0.8, 1.0 - 0.9);
    // Reversal comes last on both sides. The ramp and the fade depend on the frame position, so a
    // different order would give different samples.
    ASSERT_TRUE(buffer.Reverse(range));
    std::reverse(expected.begin(), expected.end());

    for (unsigned int i = 0; i < 10; i++)
        EXPECT_EQ(At(buffer, 1, 5 + i), expected[i]) << i;
    // Back to the whole buffer, so that the frames before 10 can be read and the loop counts from
    // the start of the block. Outside channel 1, frames 15 to 24, the pattern must be intact.
    buffer.ResetAllWorkingSubRanges();
    for (unsigned long long f = 0; f < 40; f++) {
        EXPECT_EQ(At(buffer, 0, f), static_cast<T>(Pattern(0, f)));
        if (f < 15 || f >= 25) {
            EXPECT_EQ(At(buffer, 1, f), static_cast<T>(Pattern(1, f))) << f;
        }
    }
}

TYPED_TEST(QXSampleBufferTest, ClipNeedsLowBelowHigh)
{
    using T = TypeParam;
    QXSampleBuffer<T> buffer;
    ASSERT_TRUE(buffer.Allocate(1, 4, 44100.0, false));
    T const values[4] = {T(-0.75), T(-0.25), T(0.25), T(0.75)};
    for (unsigned int i = 0; i < 4; i++)
        *buffer.SamplePtr(0, i) = values[i];

    // Equal limits make the call succeed without doing anything. Taken literally, they would
    // flatten all four samples to 0.5.
    ASSERT_TRUE(buffer.ApplyClip(0.5, 0.5, kQVSampleRangeAll));
    for (unsigned int i = 0; i < 4; i++)
        EXPECT_EQ(At(buffer, 0, i), values[i]);
    // With proper limits the outer values move to the nearer limit, -0.75 to -0.5 and 0.75 to 0.5,
    // and those in between stay exactly as they were.
    ASSERT_TRUE(buffer.ApplyClip(-0.5, 0.5, kQVSampleRangeAll));
    EXPECT_EQ(At(buffer, 0, 0), T(-0.5));
    EXPECT_EQ(At(buffer, 0, 1), T(-0.25));
    EXPECT_EQ(At(buffer, 0, 2), T(0.25));
    EXPECT_EQ(At(buffer, 0, 3), T(0.5));
}

TYPED_TEST(QXSampleBufferTest, NoiseStaysWithinItsAmplitude)
{
    using T = TypeParam;
    QXSampleBuffer<T> buffer;
    ASSERT_TRUE(buffer.AllocateClean(2, 256, 44100.0));
    ASSERT_TRUE(buffer.FillWithNoise(0.1, QVSampleRangeMake(1, 0, kQVSampleRangeToEnd)));
    // A tolerance of 0 requires plain zeros, which shows that the noise stayed in channel 1. The
    // next two checks bound it by the amplitude and make sure that some noise was written.
    EXPECT_TRUE(buffer.IsAlmostZero(QVSampleRangeMake(0, 0, kQVSampleRangeToEnd), T(0)));
    EXPECT_TRUE(buffer.IsAlmostZero(kQVSampleRangeAll, T(0.1)));
    EXPECT_FALSE(buffer.IsAlmostZero(kQVSampleRangeAll, T(0)));
}

TYPED_TEST(QXSampleBufferTest, RefusedRangesChangeNothing)
{
    using T = TypeParam;
    QXSampleBuffer<T> buffer, other;
    ASSERT_TRUE(buffer.Allocate(2, 10, 44100.0, false));
    ASSERT_TRUE(other.Allocate(2, 10, 44100.0, false));
    FillPattern(buffer);
    FillPattern(other, 2.0);
    ASSERT_TRUE(buffer.Zeroset(QVSampleRangeMake(1, 0, kQVSampleRangeToEnd)));

    // The buffer has 2 channels of 10 frames, so frame 5 with a count of 6 ends one frame too
    // late.
    QVSampleRange const refused[] = {
        QVSampleRangeMake(2, 0, 1),                           // no such channel
        QVSampleRangeMake(-2, 0, 1),                          // negative channel
        QVSampleRangeMake(-1, 10, kQVSampleRangeToEnd),       // "to the end" counts the whole buffer
        QVSampleRangeMake(-1, 5, 6),                          // past the end
        QVSampleRangeMakeNorm(-1, AKNormIntv{0.0, 1.00002}),  // refused interval
    };
    for (QVSampleRange const& range : refused) {
        EXPECT_FALSE(buffer.Zeroset(range));
        EXPECT_FALSE(buffer.ApplyGain(0.5, range));
        EXPECT_FALSE(buffer.FillWithNoise(0.5, range));
        // The bad range is tried as destination and then as source; either one must stop the copy
        // before a sample is written.
        EXPECT_FALSE(buffer.Copy(other, range, kQVSampleRangeAll));
        EXPECT_FALSE(buffer.Copy(other, kQVSampleRangeAll, range));
        // All samples are far below 1, so with a good range the answer would be true. The false
        // can come from the range alone.
        EXPECT_FALSE(buffer.IsAlmostZero(range, T(1)));
    }
    for (unsigned long long f = 0; f < 10; f++)
        EXPECT_EQ(At(buffer, 0, f), static_cast<T>(Pattern(0, f)));
    // A refused operation must not drop the mark either, so ranges have to be checked before the
    // channel is treated as written.
    EXPECT_TRUE(buffer.IsChannelKnownZero(1));
}

// --- Two-buffer operations ---

TYPED_TEST(QXSampleBufferTest, CopyWorksOnTheShorterCountAndTheCommonChannels)
{
    using T = TypeParam;
    QXSampleBuffer<T> des, src;
    ASSERT_TRUE(des.Allocate(2, 100, 44100.0, false));
    ASSERT_TRUE(src.Allocate(3, 100, 44100.0, false));
    FillPattern(des, -1.0);
    FillPattern(src);

    // The ranges ask for 100 and 60 frames, so 60 are copied, and the third source channel has no
    // partner. Frame 0 of the destination receives source frame 40, which is 0.041 in channel 0.
    ASSERT_TRUE(des.Copy(src, QVSampleRangeMake(-1, 0, 100), QVSampleRangeMake(-1, 40, 60)));
    for (unsigned int c = 0; c < 2; c++)
        for (unsigned long long f = 0; f < 100; f++) {
            // Beyond frame 59 the destination keeps its own negated pattern; it is neither cleared
            // nor filled with repeats.
            T const expected = f < 60 ? static_cast<T>(Pattern(c, 40 + f)) : static_cast<T>(-Pattern(c, f));
            ASSERT_EQ(At(des, c, f), expected) << c << "/" << f;
        }

    // One channel onto one channel: channel 2 of the source into channel 0.
    ASSERT_TRUE(des.Copy(src, QVSampleRangeMake(0, 0, 10), QVSampleRangeMake(2, 0, 10)));
    EXPECT_EQ(At(des, 0, 9), static_cast<T>(Pattern(2, 9)));
    // Still the value from the first copy, source frame 40 + 9 = 49, which shows that the copy
    // into channel 0 did not touch channel 1.
    EXPECT_EQ(At(des, 1, 9), static_cast<T>(Pattern(1, 49)));
}

TYPED_TEST(QXSampleBufferTest, SumsGainsAndReversedCopies)
{
    using T = TypeParam;
    QXSampleBuffer<T> des, src;
    ASSERT_TRUE(des.Allocate(1, 8, 44100.0, false));
    ASSERT_TRUE(src.Allocate(1, 8, 44100.0, false));
    FillPattern(src);

    // Repeated sums and products round differently in float than in this double calculation, hence
    // the tolerance.
    auto check = [&](char const* what, std::function<double(unsigned int)> expected) {
        for (unsigned int f = 0; f < 8; f++)
            EXPECT_NEAR(At(des, 0, f), expected(f), 1e-6) << what << " frame " << f;
    };
    // The steps build on each other. This one overwrites the uncleared destination with twice the
    // source, so it has to come first; adding the source makes 3 and adding -0.5 of it leaves 2.5.
    ASSERT_TRUE(des.CopyWithGain(src, 2.0, kQVSampleRangeAll));
    check("CopyWithGain", [](unsigned int f) { return 2.0 * Pattern(0, f); });
    ASSERT_TRUE(des.CopyAdd(src, kQVSampleRangeAll));
    check("CopyAdd", [](unsigned int f) { return 3.0 * Pattern(0, f); });
    ASSERT_TRUE(des.CopyAddWithGain(src, -0.5, kQVSampleRangeAll));
    check("CopyAddWithGain", [](unsigned int f) { return 2.5 * Pattern(0, f); });
    // Replaces the sum instead of adding to it: frame 0 now holds source frame 7, which is 0.008.
    ASSERT_TRUE(des.CopyReversed(src, kQVSampleRangeAll));
    check("CopyReversed", [](unsigned int f) { return Pattern(0, 7 - f); });
    // Position 1 all along keeps the destination alone.
    ASSERT_TRUE(des.CopyAddWithXFade(src, 1.0, 1.0, kQVSampleRangeAll));
    check("CopyAddWithXFade", [](unsigned int f) { return Pattern(0, 7 - f); });
    // Position 0 is the other end of the crossfade, where the result is the source alone.
    ASSERT_TRUE(des.CopyAddWithXFade(src, 0.0, 0.0, kQVSampleRangeAll));
    check("CopyAddWithXFade", [](unsigned int f) { return Pattern(0, f); });
}

// Moves (and copies of a buffer onto itself) with overlapping ranges, in
// both directions; the result is the source as it was before the call.
TYPED_TEST(QXSampleBufferTest, OverlappingMovesAndSelfCopies)
{
    using T = TypeParam;
    constexpr unsigned int kFrames = 32;
    // The expected result is computed from the first frames, the count and the direction. Plain
    // cases copy frame by frame, reversed ones read the source from its end.
    struct Case {
        char const* name;
        unsigned long long desFirst, srcFirst, count;
        bool reversed;
        std::function<bool(QXSampleBuffer<T>&, QVSampleRange, QVSampleRange)> run;
    };
    auto move = [](QXSampleBuffer<T>& b, QVSampleRange d, QVSampleRange s) { return b.Move(d, s); };
    auto copy = [](QXSampleBuffer<T>& b, QVSampleRange d, QVSampleRange s) { return b.Copy(b, d, s); };
    auto unitGain = [](QXSampleBuffer<T>& b, QVSampleRange d, QVSampleRange s) { return b.CopyWithGain(b, 1.0, d, s); };
    auto reversed = [](QXSampleBuffer<T>& b, QVSampleRange d, QVSampleRange s) { return b.CopyReversed(b, d, s); };
    // The shifting form works out its own destination, so the range from the table is ignored here
    // and serves the expected values only: 0 + 5 = 5 going forward, 5 - 5 = 0 going backward.
    auto shiftForward = [](QXSampleBuffer<T>& b, QVSampleRange, QVSampleRange s) { return b.Move(5, s); };
    auto shiftBackward = [](QXSampleBuffer<T>& b, QVSampleRange, QVSampleRange s) { return b.Move(-5, s); };
    Case const cases[] = {
        {"Move forward", 5, 0, 20, false, move},
        {"Move backward", 0, 5, 20, false, move},
        {"Move by +5", 5, 0, 20, false, shiftForward},
        {"Move by -5", 0, 5, 20, false, shiftBackward},
        {"Copy onto itself forward", 3, 0, 25, false, copy},
        {"Copy onto itself backward", 0, 3, 25, false, copy},
        {"Unit gain onto itself", 4, 0, 20, false, unitGain},
        {"Reversed onto itself forward", 6, 0, 20, true, reversed},
        {"Reversed onto itself backward", 0, 6, 20, true, reversed},
        {"Reversed in place", 2, 2, 20, true, reversed},
    };
    for (Case const& test : cases) {
        SCOPED_TRACE(test.name);
        QXSampleBuffer<T> buffer;
        ASSERT_TRUE(buffer.Allocate(2, kFrames, 44100.0, false));
        FillPattern(buffer);
        ASSERT_TRUE(test.run(buffer, QVSampleRangeMake(-1, test.desFirst, test.count),
                             QVSampleRangeMake(-1, test.srcFirst, test.count)));
        for (unsigned int c = 0; c < 2; c++)
            for (unsigned long long f = 0; f < kFrames; f++) {
                double expected = Pattern(c, f);
                // Everything outside the destination must keep its old value. That includes source
                // frames that were moved away but not overwritten, since a move does not clear
                // what it leaves behind.
                if (f >= test.desFirst && f < test.desFirst + test.count) {
                    unsigned long long const i = f - test.desFirst;
                    // The expectation uses the pattern from before the call, so a copy that
                    // overwrote source frames before reading them would be caught. In "Reversed
                    // onto itself forward", frame 6 has i = 0 and expects source frame 19.
                    expected = Pattern(c, test.srcFirst + (test.reversed ? test.count - 1 - i : i));
                }
                ASSERT_EQ(At(buffer, c, f), static_cast<T>(expected)) << "channel " << c << " frame " << f;
            }
    }
}

TYPED_TEST(QXSampleBufferTest, MoveBeyondTheBufferIsRefusedOrEmpty)
{
    using T = TypeParam;
    QXSampleBuffer<T> buffer;
    ASSERT_TRUE(buffer.Allocate(1, 10, 44100.0, false));
    FillPattern(buffer);
    // Frames 2 to 6 moved by 5 would become 7 to 11, past the last frame 9. This is an error,
    // whereas the shift to before frame 0 below succeeds without effect.
    EXPECT_FALSE(buffer.Move(5, QVSampleRangeMake(0, 2, 5)));
    // Before frame 0 the shifted range is the null range: nothing moves.
    EXPECT_TRUE(buffer.Move(-3, QVSampleRangeMake(0, 2, 5)));
    for (unsigned long long f = 0; f < 10; f++)
        EXPECT_EQ(At(buffer, 0, f), static_cast<T>(Pattern(0, f)));
}

TYPED_TEST(QXSampleBufferTest, MatrixMixSkipsTinyGains)
{
    using T = TypeParam;
    QXSampleBuffer<T> des, src;
    ASSERT_TRUE(des.Allocate(3, 16, 44100.0, false));
    ASSERT_TRUE(src.Allocate(2, 16, 44100.0, false));
    FillPattern(des, 10.0);
    FillPattern(src);

    // Rows are destination channels and columns source channels, so 3 by 2 fits the buffers above.
    // Channel 0 gets a mix of both sources, channel 1 a copy at unit gain, and channel 2 nothing
    // but tiny coefficients.
    QVGainMatrix matrix(3, 2);
    matrix.SetCoeff(0, 0, 0.5);
    matrix.SetCoeff(0, 1, 0.25);
    matrix.SetCoeff(1, 1, 1.0);
    matrix.SetCoeff(2, 0, 0.0000009);  // taken as 0: no rounding of the destination at all
    matrix.SetCoeff(2, 1, -0.0000005);

    ASSERT_TRUE(des.CopyAddWithMatrix(src, matrix, kQVSampleRangeAll));
    for (unsigned long long f = 0; f < 16; f++) {
        // The products are formed and added in type T and in source order, because the comparison
        // is exact and another order could round differently.
        EXPECT_EQ(At(des, 0, f), static_cast<T>(10.0 * Pattern(0, f)) +
                                     static_cast<T>(0.5) * static_cast<T>(Pattern(0, f)) +
                                     static_cast<T>(0.25) * static_cast<T>(Pattern(1, f)));
        EXPECT_EQ(At(des, 1, f), static_cast<T>(10.0 * Pattern(1, f)) + static_cast<T>(Pattern(1, f)));
        // The destination here is ten times the pattern, and it must come through bit for bit as
        // if its row held zeros.
        EXPECT_EQ(At(des, 2, f), static_cast<T>(10.0 * Pattern(2, f)));
    }
}

TYPED_TEST(QXSampleBufferTest, MatrixMixRefusals)
{
    using T = TypeParam;
    QXSampleBuffer<T> des, src;
    ASSERT_TRUE(des.Allocate(2, 16, 44100.0, false));
    ASSERT_TRUE(src.Allocate(2, 16, 44100.0, false));
    FillPattern(des);
    FillPattern(src);
    QVGainMatrix matrix(2, 2);
    matrix.DistributeDiagonal(0, 0);

    // A matrix maps whole sets of channels, so a range that picks a single channel is refused on
    // the destination side and, in the next call, on the source side.
    EXPECT_FALSE(des.CopyAddWithMatrix(src, matrix, QVSampleRangeMake(0, 0, kQVSampleRangeToEnd)));
    EXPECT_FALSE(des.CopyAddWithMatrix(src, matrix, kQVSampleRangeAll, QVSampleRangeMake(1, 0, kQVSampleRangeToEnd)));
    // Three columns would need three source channels, but there are two.
    QVGainMatrix wrongShape(2, 3);
    EXPECT_FALSE(des.CopyAddWithMatrix(src, wrongShape, kQVSampleRangeAll));
    // The matrix must match the working channels and not the allocated ones: narrowing the source
    // to one channel makes the fitting 2 by 2 matrix invalid.
    ASSERT_TRUE(src.SetWorkingChannelCount(1, false));
    EXPECT_FALSE(des.CopyAddWithMatrix(src, matrix, kQVSampleRangeAll));
    for (unsigned long long f = 0; f < 16; f++)
        EXPECT_EQ(At(des, 0, f), static_cast<T>(Pattern(0, f)));
}

TYPED_TEST(QXSampleBufferTest, GainsThatAreNoNumbersAreRefusedBeforeAnythingChanges)
{
    using T = TypeParam;
    double const nan = std::numeric_limits<double>::quiet_NaN();
    double const inf = std::numeric_limits<double>::infinity();
    // "before" takes a copy of the destination ahead of each operation, to compare with
    // afterwards.
    QXSampleBuffer<T> des, src, before;
    ASSERT_TRUE(des.Allocate(2, 16, 44100.0, false));
    ASSERT_TRUE(src.Allocate(2, 16, 44100.0, false));
    ASSERT_TRUE(before.Allocate(2, 16, 44100.0, false));
    FillPattern(src);
    // A single bad coefficient spoils the whole matrix. It has to be found before mixing starts,
    // or the other channels would already have been changed.
    QVGainMatrix withNaN(2, 2), withInf(2, 2);
    withNaN.DistributeDiagonal(0, 0);
    withNaN.SetCoeff(0, 1, nan);
    withInf.DistributeDiagonal(0, 0);
    withInf.SetCoeff(1, 1, -inf);

    QVSampleRange const all = kQVSampleRangeAll;
    // Both ends of the ramp are covered, a bad last gain in one row and a bad first gain in the
    // next, as are the forms with one and with two ranges.
    std::function<bool()> const operations[] = {
        [&] { return des.ApplyGain(nan, all); },
        [&] { return des.ApplyGain(inf, all); },
        [&] { return des.ApplyGain(0.5, nan, all); },
        [&] { return des.ApplyGain(-inf, 1.0, all); },
        [&] { return des.CopyWithGain(src, nan, all); },
        [&] { return des.CopyWithGain(src, inf, all, all); },
        [&] { return des.CopyAddWithGain(src, -inf, all); },
        [&] { return des.CopyAddWithGain(src, nan, all, all); },
        [&] { return des.CopyAddWithMatrix(src, withNaN, all); },
        [&] { return des.CopyAddWithMatrix(src, withInf, all, all); },
    };
    for (size_t k = 0; k < std::size(operations); k++) {
        SCOPED_TRACE("operation " + std::to_string(k));
        // Channel 0 holds the pattern, channel 1 is marked silent.
        FillPattern(des);
        ASSERT_TRUE(des.Zeroset(QVSampleRangeMake(1, 0, kQVSampleRangeToEnd)));
        // Copying reads the destination as a source, so its own marks stay as they are for the
        // check at the end of the loop.
        ASSERT_TRUE(before.Copy(des, all));
        EXPECT_FALSE(operations[k]());
        EXPECT_TRUE(des.IsAlmostEqual(before, all, T(0)));
        // The gain has to be checked before the channel is announced as written; otherwise the
        // samples would be unchanged but the mark lost.
        EXPECT_TRUE(des.IsChannelKnownZero(1));
    }
}

// --- Queries ---

TYPED_TEST(QXSampleBufferTest, MaxLevels)
{
    using T = TypeParam;
    QXSampleBuffer<T> buffer;
    ASSERT_TRUE(buffer.AllocateClean(2, 10, 44100.0));
    *buffer.SamplePtr(0, 3) = T(-0.75);
    *buffer.SamplePtr(0, 4) = T(0.5);
    *buffer.SamplePtr(1, 8) = T(1.5);

    ATArray<T> levels;
    // The caller sizes the array, and its count decides how many channels are measured.
    levels.SetCount(2);
    bool over = false;
    ASSERT_TRUE(buffer.GetMaxLevels(&levels, &over, kQVSampleRangeAll));
    // The level is the largest absolute value, so -0.75 wins over 0.5 and is reported without its
    // sign. The 1.5 in channel 1 is what raises the flag.
    EXPECT_EQ(levels[0], T(0.75));
    EXPECT_EQ(levels[1], T(1.5));
    EXPECT_TRUE(over);

    // One slot on a stereo buffer: channel 0 only.
    ATArray<T> one;
    one.SetCount(1);
    ASSERT_TRUE(buffer.GetMaxLevels(&one, &over, kQVSampleRangeAll));
    EXPECT_EQ(one.Count(), 1u);
    EXPECT_EQ(one[0], T(0.75));
    // The flag is written anew by each successful call and covers the measured channels only.
    // Channel 1 with its 1.5 was not looked at, so the earlier true turns to false.
    EXPECT_FALSE(over);

    // A one-channel range writes slot 0; frames 0 to 3 of channel 1.
    levels[0] = T(-1);
    levels[1] = T(-1);
    // The flag pointer may be null. The peak at frame 8 lies outside frames 0 to 3, so slot 0
    // receives 0, and slot 1 keeps the -1 that marks it as untouched.
    ASSERT_TRUE(buffer.GetMaxLevels(&levels, nullptr, QVSampleRangeMake(1, 0, 4)));
    EXPECT_EQ(levels[0], T(0));
    EXPECT_EQ(levels[1], T(-1));

    // No frame: no slot written, flag false.
    over = true;
    // The flag is set to true beforehand, so false here shows that it is written even though no
    // frame was measured.
    ASSERT_TRUE(buffer.GetMaxLevels(&levels, &over, QVSampleRangeMake(-1, 5, 0)));
    EXPECT_FALSE(over);
    EXPECT_EQ(levels[0], T(0));

    ATArray<T> none;
    over = true;
    // An array without slots and a channel that does not exist are both refused, and a refused
    // call leaves the flag at its old value.
    EXPECT_FALSE(buffer.GetMaxLevels(&none, &over, kQVSampleRangeAll));
    EXPECT_FALSE(buffer.GetMaxLevels(&levels, &over, QVSampleRangeMake(2, 0, 1)));
    EXPECT_TRUE(over);
}

TYPED_TEST(QXSampleBufferTest, AlmostZeroAndAlmostEqual)
{
    using T = TypeParam;
    QXSampleBuffer<T> a, b;
    ASSERT_TRUE(a.AllocateClean(1, 4, 44100.0));
    ASSERT_TRUE(b.AllocateClean(1, 4, 44100.0));
    *b.SamplePtr(0, 2) = -T(0);

    // Compared by value, -0 counts as zero even at tolerance 0. The equality check on the next
    // line is stricter at tolerance 0 and compares bits.
    EXPECT_TRUE(b.IsAlmostZero(kQVSampleRangeAll, T(0)));
    EXPECT_FALSE(a.IsAlmostEqual(b, kQVSampleRangeAll, T(0)));  // +0 and -0 differ bitwise
    EXPECT_TRUE(a.IsAlmostEqual(b, kQVSampleRangeAll, T(0.001)));
    // No difference is at most -1, so a negative tolerance makes both queries answer false.
    EXPECT_FALSE(a.IsAlmostEqual(b, kQVSampleRangeAll, T(-1)));
    EXPECT_FALSE(a.IsAlmostZero(kQVSampleRangeAll, T(-1)));
    // A range without frames holds nothing that could differ, so both queries answer true.
    EXPECT_TRUE(a.IsAlmostZero(QVSampleRangeMake(-1, 2, 0), T(0)));
    EXPECT_TRUE(a.IsAlmostEqual(b, QVSampleRangeMake(-1, 1, 0), T(0)));

    *b.SamplePtr(0, 1) = T(0.25);
    EXPECT_FALSE(b.IsAlmostZero(kQVSampleRangeAll, T(0.2)));
    // The tolerance is inclusive: a sample of exactly 0.25 passes at 0.25.
    EXPECT_TRUE(b.IsAlmostZero(kQVSampleRangeAll, T(0.25)));
    EXPECT_FALSE(a.IsAlmostEqual(b, kQVSampleRangeAll, T(0.2)));
    EXPECT_TRUE(a.IsAlmostEqual(b, kQVSampleRangeAll, T(0.25)));
    // Against a range of the other buffer that avoids frame 1: the shorter count (2 frames).
    EXPECT_TRUE(a.IsAlmostEqual(b, kQVSampleRangeAll, QVSampleRangeMake(0, 2, 2), T(0.001)));
    // Frames 3 and 4 reach past the four frames of the other buffer. That is a bad range and
    // answers false, and it is not shortened to the one frame that exists.
    EXPECT_FALSE(a.IsAlmostEqual(b, kQVSampleRangeAll, QVSampleRangeMake(0, 3, 2), T(0.001)));
}

// --- Conversions ---

TYPED_TEST(QXSampleBufferTest, CopyCastConvertsEveryPairedChannel)
{
    using T = TypeParam;
    QXSampleBuffer<double> wide;
    ASSERT_TRUE(wide.Allocate(2, 4, 44100.0, false));
    // The added 1e-12 is lost in float but kept in double. A double copy that went through float
    // on the way would therefore fail the exact comparison.
    double const tricky = 0.1 + 1e-12;
    for (unsigned int c = 0; c < 2; c++)
        for (unsigned int f = 0; f < 4; f++)
            *wide.SamplePtr(c, f) = tricky * (c + 1) + f;

    QXSampleBuffer<T> des;
    ASSERT_TRUE(des.AllocateClean(2, 6, 44100.0));
    // Four source frames go to destination frames 2 to 5; the frames before them must stay at 0.
    ASSERT_TRUE(des.CopyCast(wide, QVSampleRangeMake(-1, 2, 4), kQVSampleRangeAll));
    for (unsigned int c = 0; c < 2; c++) {
        EXPECT_EQ(At(des, c, 0), T(0));
        for (unsigned int f = 0; f < 4; f++)
            EXPECT_EQ(At(des, c, 2 + f), static_cast<T>(tricky * (c + 1) + f));
    }

    QXSampleBuffer<float> narrow;
    ASSERT_TRUE(narrow.AllocateClean(1, 4, 44100.0));
    ASSERT_TRUE(narrow.CopyCast(des, QVSampleRangeMake(0, 0, 4), QVSampleRangeMake(1, 2, 4)));
    // Destination frame 5 holds source frame 3 of channel 1. The value is rounded to T and then to
    // float, in the order in which the samples travelled, so that the comparison can be exact.
    EXPECT_EQ(At(narrow, 0, 3), static_cast<float>(static_cast<T>(tricky * 2 + 3)));
}

TYPED_TEST(QXSampleBufferTest, RawPCMDataIsReadFromTheSourceRange)
{
    using T = TypeParam;
    // Three frames of stereo 16-bit little-endian samples.
    short const frames[] = {16384, -16384, 8192, -32768, 0, 32767};
    // The array holds left and right samples in turn. Reading the bytes of these shorts as
    // little-endian fits a host that stores them that way.
    QVSampleRawPCMData pcm;
    ASSERT_TRUE(pcm.AttachPCMData(reinterpret_cast<unsigned char const*>(frames), 16 | kQVAudioPCMInfoLittleEndian, 2,
                                  3, 44100.0));

    QXSampleBuffer<T> des;
    ASSERT_TRUE(des.AllocateClean(2, 4, 44100.0));
    // Reading starts at raw frame 1 and covers two frames, so the first pair of the array is
    // skipped and the shorter count of 2 applies to the destination.
    ASSERT_TRUE(des.CopyCastDeinterleavePCMData(pcm, QVSampleRangeMake(-1, 0, 4), QVSampleRangeMake(-1, 1, 2)));
    // Samples are divided by 32768: 8192 becomes 0.25, -32768 becomes exactly -1, and 32767 stays
    // just below 1.
    EXPECT_EQ(At(des, 0, 0), T(0.25));
    EXPECT_EQ(At(des, 1, 0), T(-1));
    EXPECT_EQ(At(des, 0, 1), T(0));
    EXPECT_EQ(At(des, 1, 1), static_cast<T>(32767.0 / 32768.0));
    // The destination range asked for four frames but only two were delivered; the rest keeps its
    // zeros.
    EXPECT_EQ(At(des, 0, 2), T(0));

    // Raw channel 1 into channel 0.
    ASSERT_TRUE(des.CopyCastDeinterleavePCMData(pcm, QVSampleRangeMake(0, 0, 3), QVSampleRangeMake(1, 0, 3)));
    EXPECT_EQ(At(des, 0, 0), T(-0.5));
    // The raw data has channels 0 and 1 only, so a source range on channel 2 is refused.
    EXPECT_FALSE(des.CopyCastDeinterleavePCMData(pcm, kQVSampleRangeAll, QVSampleRangeMake(2, 0, 1)));

    QVSampleRawPCMData detached;
    // Without attached data there is nothing to read. For the range of everything this counts as
    // an empty copy and succeeds.
    EXPECT_TRUE(des.CopyCastDeinterleavePCMData(detached, kQVSampleRangeAll));
}
