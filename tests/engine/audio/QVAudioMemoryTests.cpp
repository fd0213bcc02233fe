// The audio working memory: the five pools and their shapes, lending last in
// first out and matching a block's frames.

#include "engine/audio/QVAudioMemory.h"
#include "engine/preferences/QVPrefs.h"
#include "audio/signal/QVSig.h"

#include <gtest/gtest.h>

namespace {

// A frame count of zero is passed through as it is; the test of invalid formats relies on that.
QVAudioInfo Info(unsigned int channels, unsigned long long frames, double rate)
{
    QVAudioInfo info;
    info.Setup(channels, frames, rate);
    return info;
}

// Sets the overlap fade for one test.
class OlapsysFadeGuard
{
public:
    // The old duration is read in the initializer, before the body overwrites it. The preference
    // is shared by the whole process, so the destructor puts it back even when a failed ASSERT
    // leaves the test early.
    explicit OlapsysFadeGuard(double seconds) : mKept(QVPrefs::sShared.GetEngineOlapsysFadeDuration())
    {
        QVPrefs::sShared.SetEngineOlapsysFadeDuration(seconds);
    }
    ~OlapsysFadeGuard() { QVPrefs::sShared.SetEngineOlapsysFadeDuration(mKept); }

private:
    double mKept;
};

TEST(QVAudioMemoryTest, PreparingShapesEveryPool)
{
    // The number of buffers in a pool does not depend on a format: the counts hold before anything
    // is prepared, and a pool number outside 1 to 5 counts zero.
    QVAudioMemory memory(nullptr);
    for (int pool = 1; pool <= 5; ++pool)
        EXPECT_EQ(memory.CountPoolBuffers(pool), pool == 1 ? 9u : pool == 2 ? 5u : 1u);
    EXPECT_EQ(memory.CountPoolBuffers(0), 0u);
    EXPECT_EQ(memory.CountPoolBuffers(6), 0u);

    // Set before the preparation, so that the 240 frames expected below do not hang on the default
    // preference.
    OlapsysFadeGuard fade(0.005);
    ASSERT_TRUE(memory.PrepareAudioResources(Info(2, 512, 48000.0)));
    // 0.005 s at 48000 Hz is 240 frames, below (512 + 64) / 2.
    EXPECT_EQ(memory.GetOlapsysFrameCount(), 240u);
    // 752 is the block plus its overlap, 512 + 240. The two results, 3064 and 48184, are the frame
    // counts of pools 4 and 5 in the table below.
    EXPECT_EQ(memory.GetResamplingSourceFrameCount(), 4u * 752u + 56u);
    EXPECT_EQ(memory.GetWideResamplingSourceFrameCount(), 64u * 752u + 56u);

    struct Shape {
        int pool;
        unsigned int channels;
        unsigned long long frames;
    };
    for (Shape const shape :
         {Shape{1, 2, 512}, Shape{2, 2, 752}, Shape{3, 16, 752}, Shape{4, 16, 3064}, Shape{5, 1, 48184}}) {
        SCOPED_TRACE(shape.pool);
        QXSampleBuffer<double>* const buffer = memory.RetainWorkingBuffer(shape.pool);
        ASSERT_NE(buffer, nullptr);
        EXPECT_EQ(buffer->ChannelCount(), shape.channels);
        EXPECT_EQ(buffer->FrameCount(), shape.frames);
        EXPECT_EQ(buffer->SampleRate(), 48000.0);
        // The user flag carries the pool number. RetainWorkingBufferSameAs depends on it to choose
        // the pool it lends from.
        EXPECT_EQ(buffer->UserFlag(), shape.pool);
        EXPECT_TRUE(buffer->IsAlmostZero(kQVSampleRangeAll, 0.0));
        memory.ReleaseWorkingBuffer(*buffer);
    }

    memory.ReleaseAudioResources();
    EXPECT_FALSE(memory.GetAudioInfo().IsValid());
    EXPECT_EQ(memory.GetBlockFrameCount(), 0u);
    EXPECT_EQ(memory.GetOlapsysFrameCount(), 0u);
    // Without a format pool 1 still lends a buffer, but one with no frames: a null check alone
    // does not tell a caller that the memory is unprepared.
    EXPECT_TRUE(memory.RetainWorkingBuffer(1)->IsEmpty());
}

TEST(QVAudioMemoryTest, TheOverlapFollowsTheBlockAndTheFade)
{
    struct Case {
        unsigned long long block;
        double rate;
        double fade;
        unsigned long long overlap;
    };
    // The fade in frames is raised to 64 and cut to (block + 64) / 2. For a block of 32 that cut
    // would give 48, longer than the block itself, which is why short blocks take their own length
    // instead.
    Case const cases[] = {
        {64, 48000.0, 0.005, 64},     // up to 64 frames: the whole block
        {32, 48000.0, 0.01, 32},      //
        {512, 44100.0, 0.01, 288},    // 441 frames, cut to (512 + 64) / 2
        {512, 8000.0, 0.005, 64},     // 40 frames, raised to 64
        {4096, 48000.0, 0.0001, 64},  // 5 frames, raised to 64
        {100, 48000.0, 0.01, 82},     // 480 frames, cut to (100 + 64) / 2
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << c.block << " frames at " << c.rate);
        // The computation takes no fade argument and reads the shared preference, so each case
        // sets its own and restores it at the end of the pass.
        OlapsysFadeGuard fade(c.fade);
        EXPECT_EQ(QVPrefs::EngineComputeOlapsysFrameCount(c.block, c.rate), c.overlap);
    }
}

TEST(QVAudioMemoryTest, AnInvalidFormatPreparesNothing)
{
    QVAudioMemory memory(nullptr);
    EXPECT_FALSE(memory.PrepareAudioResources(kQVNullAudioInfo));
    // Only the frame count is wrong here: channels and rate alone do not make a format valid.
    EXPECT_FALSE(memory.PrepareAudioResources(Info(2, 0, 48000.0)));
    EXPECT_EQ(memory.GetBlockFrameCount(), 0u);
    EXPECT_TRUE(memory.RetainWorkingBuffer(1)->IsEmpty());
}

TEST(QVAudioMemoryTest, BuffersAreLentLastInFirstOutAndRunOut)
{
    QVAudioMemory memory(nullptr);
    ASSERT_TRUE(memory.PrepareAudioResources(Info(2, 256, 44100.0)));
    QXSampleBuffer<double>* const a = memory.RetainWorkingBuffer(1);
    QXSampleBuffer<double>* const b = memory.RetainWorkingBuffer(1);
    ASSERT_NE(a, b);
    EXPECT_EQ(memory.CountLentBuffers(1), 2u);
    memory.ReleaseWorkingBuffer(*b);
    // The buffer given back last is the next one lent, so b returns while a is still out.
    EXPECT_EQ(memory.RetainWorkingBuffer(1), b);
    memory.ReleaseWorkingBuffer(*b);
    memory.ReleaseWorkingBuffer(*a);
    EXPECT_EQ(memory.CountLentBuffers(1), 0u);

    // Pool 3 holds one buffer; pool numbers outside 1 to 5 lend nothing.
    QXSampleBuffer<double>* const only = memory.RetainWorkingBuffer(3);
    ASSERT_NE(only, nullptr);
    // An exhausted pool answers null; it neither grows nor borrows from another pool.
    EXPECT_EQ(memory.RetainWorkingBuffer(3), nullptr);
    memory.ReleaseWorkingBuffer(*only);
    EXPECT_EQ(memory.RetainWorkingBuffer(3), only);
    EXPECT_EQ(memory.RetainWorkingBuffer(0), nullptr);
    EXPECT_EQ(memory.RetainWorkingBuffer(6), nullptr);

    // A buffer of no pool is not counted back, nor is a pool with none lent.
    QXSampleBuffer<double> stranger;
    memory.ReleaseWorkingBuffer(stranger);
    // The first release is the real one, the second is one too many. The count is unsigned, so
    // going below zero would show as a huge number instead of 0.
    memory.ReleaseWorkingBuffer(*only);
    memory.ReleaseWorkingBuffer(*only);
    EXPECT_EQ(memory.CountLentBuffers(3), 0u);
}

TEST(QVAudioMemoryTest, KeptBlocksAreLentInAnyOrderAndRunOut)
{
    QVAudioMemory memory(nullptr);
    unsigned int slot = 0;
    // Unlike a working buffer, a kept block is refused with null when there is no format, not lent
    // empty.
    EXPECT_EQ(memory.RetainKeptBlock(&slot), nullptr) << "none before the format";
    ASSERT_TRUE(memory.PrepareAudioResources(Info(3, 128, 48000.0)));
    QXSampleBuffer<double>* kept[kQVAudioKeptBlockCount] = {};
    for (unsigned int i = 0; i < kQVAudioKeptBlockCount; ++i) {
        kept[i] = memory.RetainKeptBlock(&slot);
        ASSERT_NE(kept[i], nullptr);
        // On a fresh memory the slots are given out in rising order. The slot number is what
        // ReleaseKeptBlock and GetKeptBlock take, so a caller has to hold on to it.
        EXPECT_EQ(slot, i);
        // Block-shaped, and its copies come from pool 1.
        EXPECT_EQ(kept[i]->ChannelCount(), 3u);
        EXPECT_EQ(kept[i]->FrameCount(), 128u);
        EXPECT_EQ(kept[i]->UserFlag(), 1);
    }
    EXPECT_EQ(memory.RetainKeptBlock(&slot), nullptr);
    // A slot in the middle comes back; the others stay lent, the pools untouched.
    memory.ReleaseKeptBlock(3);
    EXPECT_EQ(memory.GetKeptBlock(3), nullptr);
    EXPECT_EQ(memory.GetKeptBlock(4), kept[4]);
    // Slot 3 is the only free one, so the same buffer has to come back with the same number.
    EXPECT_EQ(memory.RetainKeptBlock(&slot), kept[3]);
    EXPECT_EQ(slot, 3u);
    // Every kept block is out, yet pool 1 counts none lent: the flag of 1 only says where copies
    // come from.
    EXPECT_EQ(memory.CountLentBuffers(1), 0u);
    QXSampleBuffer<double>* const copy = memory.RetainWorkingBufferSameAs(*kept[0]);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(memory.CountLentBuffers(1), 1u);
    memory.ReleaseWorkingBuffer(*copy);
    memory.ReleaseKeptBlocks();
    EXPECT_EQ(memory.CountLentKeptBlocks(), 0u);
    memory.ReleaseAudioResources();
    EXPECT_EQ(memory.RetainKeptBlock(&slot), nullptr);
}

TEST(QVAudioMemoryTest, ALentCopyCoversTheSameFramesAsTheBlock)
{
    QVAudioMemory memory(nullptr);
    ASSERT_TRUE(memory.PrepareAudioResources(Info(2, 512, 48000.0)));
    QXSampleBuffer<double>* const block = memory.RetainWorkingBuffer(2);
    // The second argument is a length, not an end: the range covers frames 100 to 399.
    ASSERT_TRUE(block->StackWorkingSubRange(100, 300));
    QXSampleBuffer<double>* const copy = memory.RetainWorkingBufferSameAs(*block);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, block);
    EXPECT_EQ(copy->UserFlag(), 2);
    EXPECT_EQ(copy->RealFramePosition(), 100u);
    EXPECT_EQ(copy->FrameCount(), 300u);
    memory.ReleaseWorkingBuffer(*copy);

    // The next copy starts from the whole buffer again.
    block->UnstackWorkingSubRange();
    QXSampleBuffer<double>* const again = memory.RetainWorkingBufferSameAs(*block);
    // The same buffer is lent again, so its earlier range of 300 frames must not survive from the
    // previous loan.
    ASSERT_EQ(again, copy);
    EXPECT_EQ(again->RealFramePosition(), 0u);
    EXPECT_EQ(again->FrameCount(), block->FrameCount());
    memory.ReleaseWorkingBuffer(*again);
    memory.ReleaseWorkingBuffer(*block);

    QXSampleBuffer<double> outsider;
    outsider.AllocateClean(2, 512, 48000.0);
    // The shape matches pool 1, but the buffer carries no pool number, so nothing is lent.
    EXPECT_EQ(memory.RetainWorkingBufferSameAs(outsider), nullptr);
    outsider.SetUserFlag(1);
    outsider.AllocateClean(2, 500, 48000.0);  // pool 1's buffers have 512 frames
    // Now the pool number fits and the frame count does not. A copy must match the pool's frames,
    // 512 here, and a refusal leaves the lent count unchanged.
    EXPECT_EQ(memory.RetainWorkingBufferSameAs(outsider), nullptr);
    EXPECT_EQ(memory.CountLentBuffers(1), 0u);
}

}  // namespace
