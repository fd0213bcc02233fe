// Proves that the audio-block code allocates nothing: this program replaces
// the global allocation functions and counts the calls made while a test
// holds the counting flag.

#include "tests/support/AllocationProbe.h"
#include "audio/signal/QVGainMatrix.h"
#include "audio/buffers/QVSampleRawPCMData.h"
#include "audio/signal/QVSig.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Blocks the kernels work on, allocated before counting starts.
struct Blocks {
    // The count is widened before the multiplication. Eight bytes per sample leave ample room for
    // the largest layout read below: 64-bit samples, 2 channels and n / 8 frames take 2n bytes.
    explicit Blocks(unsigned int n) : floats(n), doubles(n), raw(size_t(n) * 8, 0x5A) {}
    std::vector<float> floats;
    std::vector<double> doubles;
    std::vector<unsigned char> raw;
};

// Both vectors must have the same length, because the size of the first one bounds the writes to
// the second. Their contents change from call to call, so only return values and the level are
// checked, not samples.
template <typename T>
void RunEveryKernel(std::vector<T>& a, std::vector<T>& b, Blocks& blocks)
{
    std::vector<float>& floats = blocks.floats;
    std::vector<double>& doubles = blocks.doubles;
    std::vector<unsigned char> const& raw = blocks.raw;
    using namespace QVSig;
    unsigned int const n = static_cast<unsigned int>(a.size());
    // Constant gains of 0.5, 0 and 1 reach the scaling, zero fill and untouched paths, and the
    // two-gain call reaches the ramp.
    ApplyGain(a.data(), n, 0.5);
    ApplyGain(a.data(), n, 0.0);
    ApplyGain(a.data(), n, 1.0);
    ApplyGain(a.data(), n, 0.2, 0.9);
    CopyWithGain(b.data(), a.data(), n, 0.5);
    CopyWithGain(b.data(), a.data(), n, 1.0);
    CopyWithGain(b.data(), a.data(), n, 0.0);
    CopyAddWithGain(b.data(), a.data(), n, 0.7);
    CopyAddWithGain(b.data(), a.data(), n, 1.0);
    FillWithNoise(a.data(), n, 0.5);
    ApplyFadeIn(a.data(), n, 0.0, 1.0);
    ApplyFadeIn(a.data(), n, 1.0, 0.25);
    CopyAddWithXFade(b.data(), a.data(), n, 0.3, 0.6);
    T level = 0;
    GetMaxLevel(a.data(), n, &level);
    EXPECT_GE(level, T(0));
    (void)IsAlmostZero(a.data(), n, T(0));
    (void)IsAlmostZero(a.data(), n, T(0.1));
    (void)IsAlmostEqual(a.data(), b.data(), n, T(0));
    (void)IsAlmostEqual(a.data(), b.data(), n, T(0.1));

    // Channel 1 of 2 over n / 2 frames ends at slot n - 1, so 512 samples are used up to index 511
    // and no further.
    CopyCastInterleave(b.data(), a.data(), 1, 2, n / 2);
    CopyCastInterleave(floats.data(), a.data(), 0, 1, n);
    CopyCastInterleave(doubles.data(), a.data(), 0, 1, n);
    CopyCastDeinterleave(a.data(), floats.data(), 1, 4, n / 4);
    CopyCastDeinterleave(a.data(), doubles.data(), 0, 1, n);

    QVAudioPCMInfo const layouts[] = {8,
                                      8 | kQVAudioPCMInfoUnsigned,
                                      16 | kQVAudioPCMInfoBigEndian,
                                      24,
                                      32,
                                      32 | kQVAudioPCMInfoFloat | kQVAudioPCMInfoBigEndian,
                                      64 | kQVAudioPCMInfoFloat};
    for (QVAudioPCMInfo info : layouts) {
        // The result is checked because a refused layout would convert nothing, and an allocation
        // count of zero would then say little.
        EXPECT_TRUE(CopyCastDeinterleavePCMData(a.data(), raw.data(), info, 1, 2, n / 8));
        EXPECT_TRUE(CopyCastInterleavePCMData(b.data(), raw.data(), info, 0, 1, n / 8));
    }
    // The refusal path counts as well: turning down 16-bit unsigned data must not allocate either.
    EXPECT_FALSE(CopyCastDeinterleavePCMData(a.data(), raw.data(), 16 | kQVAudioPCMInfoUnsigned, 0, 1, n));
}

}  // namespace

TEST(QVKernelAlloc, TheCounterSeesAllocations)
{
    AllocationProbe probe;
    // The vector object and its buffer make two allocations and two releases. If the probe missed
    // them, the zero counts expected in the other tests would prove nothing.
    auto* p = new std::vector<int>(100);
    delete p;
    EXPECT_EQ(probe.Count(), 2u);
    EXPECT_EQ(probe.Releases(), 2u);
}

TEST(QVKernelAlloc, SignalKernelsAllocateNothing)
{
    // The fades read these tables, so they are built first, and outside the counted stretch.
    ASSERT_EQ(QVSig::InitTables(), 0);
    unsigned int const n = 512;
    std::vector<float> fa(n, 0.25f), fb(n, -0.5f);
    std::vector<double> da(n, 0.25), db(n, -0.5);
    Blocks blocks(n);
    // Everything that owns memory is created above this line, since an allocation made after it
    // would be counted.
    AllocationProbe probe;
    RunEveryKernel(fa, fb, blocks);
    RunEveryKernel(da, db, blocks);
    EXPECT_EQ(probe.Count(), 0u);
}

TEST(QVKernelAlloc, RawViewAllocatesNothing)
{
    // 4 bytes × 2 channels × 16 frames, which makes frame 15 the last one that can be asked for.
    std::vector<unsigned char> bytes(4 * 2 * 16);
    QVSampleRawPCMData raw;
    AllocationProbe probe;
    EXPECT_TRUE(raw.AttachPCMData(bytes.data(), 32 | kQVAudioPCMInfoFloat, 2, 16, 44100.0));
    EXPECT_NE(raw.FramePtrConst(15), nullptr);
    EXPECT_FALSE(raw.AttachPCMData(bytes.data(), 16 | kQVAudioPCMInfoUnsigned, 2, 16, 44100.0));
    raw.DetachPCMData();
    EXPECT_EQ(probe.Count(), 0u);
}

TEST(QVKernelAlloc, GainMatrixReshapedAndRefilledWithoutAllocating)
{
    QVGainMatrix m, a, b;
    // Room for 64 coefficients, the largest shape in the loops, so each reshape below fits.
    ASSERT_TRUE(m.Allocate(8, 8));
    ASSERT_TRUE(a.Allocate(4, 4));
    ASSERT_TRUE(b.Allocate(4, 2));
    double const coeffs[8] = {1, 0, 0, 1, 0.5, 0.5, 0.25, 0.75};
    AllocationProbe probe;
    // The small shapes matter as much as the large ones: offsets wrap, pairs meet a single output,
    // and the mute bits can lie beyond the last channel.
    for (unsigned int outputs = 1; outputs <= 8; outputs++) {
        for (unsigned int inputs = 1; inputs <= 8; inputs++) {
            ASSERT_TRUE(m.SetSize(outputs, inputs));
            m.DistributePanoramics(kQVGainMatrixFillFurtherOutputs, 1, 0.3);
            m.DistributePanoramics(kQVGainMatrixMixFurtherInputs, 0, -0.6);
            m.DistributeDiagonal(kQVGainMatrixMonoAsStereo | kQVGainMatrixFillFurtherOutputs, 2);
            m.MulByGain(0.5);
            m.ApplyMutedChannelsOnInputs(0b10);
            m.ApplyMutedChannelsOnOutputs(0b100);
        }
    }
    // 9 × 8 needs 72 coefficients. The call must fail rather than grow the storage of 64.
    EXPECT_FALSE(m.SetSize(9, 8));
    ASSERT_TRUE(b.FillWithCoeffs(coeffs, 4, 2));
    ASSERT_TRUE(a.SetSize(4, 4));
    // The plain diagonal makes this the 4 × 4 identity, so the product has to equal the second
    // operand in both shape and values.
    a.DistributeDiagonal(0, 0);
    EXPECT_TRUE(m.MakeProduct(a, b));
    EXPECT_TRUE(m.IsEqual(b));
    m.Clear();
    // Clear has removed the shape, so this also counts a fill that has no coefficients to write.
    m.FillWithZeros();
    EXPECT_EQ(probe.Count(), 0u);
}
