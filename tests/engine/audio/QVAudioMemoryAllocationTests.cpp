// Inside a block the audio working memory lends without allocating: the
// gain matrix and sector lists within their reserve, and a plug-in's dry
// copy.

#include "tests/support/AllocationProbe.h"
#include "engine/audio/QVAudioMemory.h"
#include "audio/plugins/QVPluginDesc.h"
#include "audio/plugins/QVPluginInstance.h"
#include "audio/signal/QVSig.h"

#include <gtest/gtest.h>

namespace {

QVAudioInfo Info(unsigned int channels, unsigned long long frames, double rate)
{
    QVAudioInfo info;
    info.Setup(channels, frames, rate);
    return info;
}

// Inverts its input; its bypassed form leaves the block alone.
class Inverter : public QVPluginInstance
{
public:
    Inverter() : QVPluginInstance(QVPluginDesc(1, kQVPluginFormatInternal, "Inverter", "", 2, 2)) {}
    bool SetStateInformation(AKMemoryBlock const&) override { return true; }
    bool GetStateRunningIfStale(AKMemoryBlock*) override { return true; }
    void PrepareAudioResources(QVAudioInfo const&) override {}
    void ReleaseAudioResources() override {}
    bool ShowPluginWindow(bool) override { return false; }
    void ApplyRTFilterSelf(QXSampleBuffer<double>* block, bool, bool renderBypassed) const override
    {
        if (!renderBypassed)
            block->ApplyGain(-1.0, kQVSampleRangeAll);
    }
};

// The one gain matrix is lent within its reserved storage (device channels
// x 16), once at a time; the sector lists hold their reserve without growing.
TEST(QVAudioMemoryTest, TheGainMatrixAndSectorListsAreReadyInsideABlock)
{
    QVAudioMemory memory(nullptr);
    EXPECT_GE(memory.GetZoneDesc().Capacity(), kQVAudioSectorListReserve);
    EXPECT_GE(memory.GetLoopDesc().Capacity(), kQVAudioSectorListReserve);
    EXPECT_EQ(memory.GetResamplingQuality(), 4u);  // no document: the offline quality
    ASSERT_TRUE(memory.PrepareAudioResources(Info(4, 256, 48000.0)));
    {
        AllocationProbe probe;
        QVGainMatrix* const matrix = memory.RetainWorkingGainMatrix(4, 16);
        ASSERT_NE(matrix, nullptr);
        EXPECT_EQ(matrix->OutputCount(), 4u);
        EXPECT_EQ(matrix->InputCount(), 16u);
        EXPECT_EQ(memory.RetainWorkingGainMatrix(), nullptr);  // already lent
        memory.ReleaseWorkingGainMatrix(*matrix);
        EXPECT_EQ(memory.RetainWorkingGainMatrix(5, 16), nullptr);  // beyond its storage
        QVGainMatrix* const cleared = memory.RetainWorkingGainMatrix();
        ASSERT_EQ(cleared, matrix);
        EXPECT_EQ(cleared->OutputCount(), 0u);
        memory.ReleaseWorkingGainMatrix(*cleared);
        for (unsigned int i = 0; i < kQVAudioSectorListReserve; ++i)
            memory.GetZoneDesc().Push(QVAudioSector());
        memory.GetZoneDesc().Clear();
        AllocationProbe::Stop();
    }
    EXPECT_EQ(AllocationProbe::Count(), 0u);
    EXPECT_EQ(memory.CountLentGainMatrixes(), 0u);

    // A second format without release: everything at the new sizes.
    ASSERT_TRUE(memory.PrepareAudioResources(Info(6, 128, 44100.0)));
    QVGainMatrix* const wider = memory.RetainWorkingGainMatrix(6, 16);
    ASSERT_NE(wider, nullptr);
    memory.ReleaseWorkingGainMatrix(*wider);
    QXSampleBuffer<double>* const block = memory.RetainWorkingBuffer(1);
    EXPECT_EQ(block->ChannelCount(), 6u);
    EXPECT_EQ(block->FrameCount(), 128u);
    memory.ReleaseWorkingBuffer(*block);

    memory.ReleaseAudioResources();
    EXPECT_EQ(memory.RetainWorkingGainMatrix(1, 1), nullptr);
}

TEST(QVAudioMemoryTest, APluginBorrowsItsDryCopyInsideABlockWithoutAllocating)
{
    ASSERT_EQ(QVSig::InitTables(), 0);
    QVAudioMemory memory(nullptr);
    ASSERT_TRUE(memory.PrepareAudioResources(Info(2, 512, 48000.0)));
    Inverter inverter;
    QXSampleBuffer<double>* const block = memory.RetainWorkingBuffer(1);
    QXSampleBuffer<double>* const other = memory.RetainWorkingBuffer(1);
    {
        AllocationProbe probe;
        for (int step = 0; step < 6; ++step) {
            block->ApplyGain(0.0, kQVSampleRangeAll);
            *block->SamplePtr(0, 0) = 1.0;
            if (step == 2)
                inverter.SetBypassed(1);
            inverter.ApplyRTFilter(block, true, memory);
        }
        AllocationProbe::Stop();
    }
    EXPECT_EQ(AllocationProbe::Count(), 0u);
    EXPECT_TRUE(inverter.IsAppliedBypass());
    EXPECT_EQ(*block->SamplePtrConst(0, 0), 1.0);  // bypassed: dry
    // The dry copy came from pool 1 and went back to it.
    EXPECT_EQ(memory.CountLentBuffers(1), 2u);
    memory.ReleaseWorkingBuffer(*other);
    memory.ReleaseWorkingBuffer(*block);
}

}  // namespace
