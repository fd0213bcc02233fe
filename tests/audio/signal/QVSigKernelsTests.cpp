/*
 * Checks the sample kernels on short blocks with hand-computed results: gains and gain ramps,
 * noise, fades and crossfades, level measures, and the copying of single channels into and out of
 * interleaved arrays. All but the interleaving tests run once for float and once for double. The
 * fade tests depend on the curve tables, which the fixture builds before the first test of each
 * sample type, and they compare against entries read from those tables. Many cases sit just inside
 * the 0.000001 thresholds or pass null pointers, empty blocks, NaN or infinity.
 */
#include "audio/signal/QVSig.h"

#include "foundation/system/AKRandom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

using namespace QVSig;

namespace {

template <typename T>
class QVSigKernels : public ::testing::Test
{
protected:
    // Runs once per sample type, before its tests. The fades and Entry both read the tables built
    // here.
    static void SetUpTestSuite() { ASSERT_EQ(InitTables(), 0); }

    // Returns the curve entry of the precision under test, so the fade results can be compared
    // exactly. Typed tests must call it through this->, because their base class depends on the
    // type parameter.
    static T Entry(int i)
    {
        if constexpr (std::is_same_v<T, double>)
            return kTableSinbranch64.Data()[i];
        else
            return kTableSinbranch32.Data()[i];
    }
};

using SampleTypes = ::testing::Types<float, double>;
TYPED_TEST_SUITE(QVSigKernels, SampleTypes);

}  // namespace

// --- Gains ---

TYPED_TEST(QVSigKernels, ConstantGain)
{
    using T = TypeParam;
    struct Case {
        double gain;
        T expected[3];
    };
    // The third sample starts from the float 0.3f in both precisions, and its expected product is
    // computed in T, with the gain converted to T first. Computing it in double and narrowing it
    // afterwards could round differently.
    Case const cases[] = {
        {0.0, {0, 0, 0}},
        {0.0000005, {0, 0, 0}},  // near 0: zero fill
        {-0.0000005, {0, 0, 0}},
        {1.0000005, {1, -0.5, 0.3f}},  // near 1: untouched
        {0.9999995, {1, -0.5, 0.3f}},
        {0.5, {0.5, -0.25, T(0.3f) * T(0.5)}},
        {-2.0, {-2, 1, T(0.3f) * T(-2)}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.gain);
        T samples[3] = {1, -0.5, 0.3f};
        ApplyGain(samples, 3, c.gain);
        for (int i = 0; i < 3; i++)
            EXPECT_EQ(samples[i], c.expected[i]) << "sample " << i;
    }
    ApplyGain(static_cast<T*>(nullptr), 3, 0.0);  // nothing to do, no crash
}

TYPED_TEST(QVSigKernels, GainRampStepsFromTheStartGain)
{
    using T = TypeParam;
    // With samples of 1 the block shows the gains themselves. The step is (1 - 0) / 4 = 0.25,
    // taken after each sample, so the next block can start at the end gain without repeating it.
    T samples[4] = {1, 1, 1, 1};
    ApplyGain(samples, 4, 0.0, 1.0);
    EXPECT_EQ(samples[0], T(0));
    EXPECT_EQ(samples[1], T(0.25));
    EXPECT_EQ(samples[2], T(0.5));
    EXPECT_EQ(samples[3], T(0.75));  // the last sample does not reach the end gain

    // The gains are 1, 0.75, 0.5 and 0.25, here on samples of 2.
    T down[4] = {2, 2, 2, 2};
    ApplyGain(down, 4, 1.0, 0.0);
    EXPECT_EQ(down[0], T(2));
    EXPECT_EQ(down[1], T(1.5));
    EXPECT_EQ(down[3], T(0.5));
}

TYPED_TEST(QVSigKernels, GainRampThresholds)
{
    using T = TypeParam;
    // Ends within 0.000001 of each other: the constant start gain.
    T flat[3] = {1, 2, 4};
    ApplyGain(flat, 3, 0.5, 0.5000005);
    EXPECT_EQ(flat[0], T(0.5));
    EXPECT_EQ(flat[1], T(1));
    EXPECT_EQ(flat[2], T(2));
    // Constant start gain near 0: silence.
    T silent[2] = {1, 1};
    // The ends are 0.0000005 apart, so the start gain holds for the block, and being near 0 itself
    // it clears the samples.
    ApplyGain(silent, 2, 0.0000004, 0.0000009);
    EXPECT_EQ(silent[0], T(0));
    EXPECT_EQ(silent[1], T(0));
    // Both ends near 1 but further apart than the threshold: nothing.
    T unity[3] = {1, 2, 4};
    // These ends differ by 0.0000013, so this is not a constant gain. The samples stay only
    // because both ends are within 0.000001 of 1.
    ApplyGain(unity, 3, 0.9999995, 1.0000008);
    EXPECT_EQ(unity[0], T(1));
    EXPECT_EQ(unity[1], T(2));
    EXPECT_EQ(unity[2], T(4));
}

TYPED_TEST(QVSigKernels, CopyWithGain)
{
    using T = TypeParam;
    T const source[3] = {1, -0.5, 0.25};
    T destination[3] = {9, 9, 9};
    CopyWithGain(destination, source, 3, 0.5);
    EXPECT_EQ(destination[0], T(0.5));
    EXPECT_EQ(destination[1], T(-0.25));
    EXPECT_EQ(destination[2], T(0.125));

    CopyWithGain(destination, source, 3, 1.0000005);  // plain copy
    EXPECT_EQ(destination[1], T(-0.5));

    CopyWithGain(destination, static_cast<T const*>(nullptr), 3, 0.0000005);  // zero fill needs no source
    EXPECT_EQ(destination[0], T(0));
    EXPECT_EQ(destination[2], T(0));

    T inPlace[2] = {2, 4};
    // Source and destination may be the same array. The first call leaves 2 and 4 as they are and
    // the second scales them to 0.5 and 1.
    CopyWithGain(inPlace, inPlace, 2, 1.0);
    CopyWithGain(inPlace, inPlace, 2, 0.25);
    EXPECT_EQ(inPlace[0], T(0.5));
    EXPECT_EQ(inPlace[1], T(1));

    // Any gain that needs the source leaves the destination alone when there is none, unlike the
    // zero fill above.
    T untouched[2] = {7, 7};
    CopyWithGain(untouched, static_cast<T const*>(nullptr), 2, 0.5);
    EXPECT_EQ(untouched[0], T(7));
}

TYPED_TEST(QVSigKernels, CopyAddWithGain)
{
    using T = TypeParam;
    T const source[2] = {1, -2};
    T destination[2] = {1, 1};
    // The sums build on each other: sample 0 goes 1, 2, 2.5 and sample 1 goes 1, -1, -2. Both
    // gains here lie 0.0000009 from their limit, just inside the threshold.
    CopyAddWithGain(destination, source, 2, 0.0000009);  // near 0: nothing
    EXPECT_EQ(destination[0], T(1));
    CopyAddWithGain(destination, source, 2, 0.9999991);  // near 1: plain sum
    EXPECT_EQ(destination[0], T(2));
    EXPECT_EQ(destination[1], T(-1));
    CopyAddWithGain(destination, source, 2, 0.5);
    EXPECT_EQ(destination[0], T(2.5));
    EXPECT_EQ(destination[1], T(-2));
}

TYPED_TEST(QVSigKernels, GainsThatAreNoNumbersLeaveTheSamples)
{
    using T = TypeParam;
    double const nan = std::numeric_limits<double>::quiet_NaN();
    double const inf = std::numeric_limits<double>::infinity();
    T const source[2] = {1, -2};
    for (double gain : {nan, inf, -inf}) {
        SCOPED_TRACE(gain);
        // These values differ from the source, so a copy, a sum or a zero fill by any of the five
        // calls would show.
        T samples[2] = {0.5, -0.25};
        ApplyGain(samples, 2, gain);
        ApplyGain(samples, 2, gain, 1.0);
        ApplyGain(samples, 2, 0.5, gain);
        CopyWithGain(samples, source, 2, gain);
        CopyAddWithGain(samples, source, 2, gain);
        EXPECT_EQ(samples[0], T(0.5));
        EXPECT_EQ(samples[1], T(-0.25));
    }
    // Finite ends too far apart for their difference to be a number.
    T samples[2] = {0.5, -0.25};
    // The difference would be 2e308, beyond the largest double, so the step would be infinite
    // although each end is finite.
    ApplyGain(samples, 2, -1e308, 1e308);
    EXPECT_EQ(samples[0], T(0.5));
}

// --- Noise ---

TYPED_TEST(QVSigKernels, NoiseIsDeterministicAndBoundedByTheAmplitude)
{
    using T = TypeParam;
    unsigned int const n = 4000;
    std::vector<T> first(n), second(n);
    // The noise comes from a shared generator, so a block repeats only if the generator is seeded
    // again right before it.
    akrand::randomInit(1234);
    FillWithNoise(first.data(), n, 0.25);
    akrand::randomInit(1234);
    FillWithNoise(second.data(), n, 0.25);
    EXPECT_EQ(first, second);

    // The same numbers straight from the C library generator.
    akrand::randomInit(1234);
    // One number is drawn per sample, in order. Dividing by 2147483647 gives 0 to 1, the shift
    // centres it, and the factor 0.5 is twice the amplitude, which gives ±0.25. The expected
    // values assume a C library whose RAND_MAX is 2147483647.
    for (unsigned int i = 0; i < 8; i++)
        EXPECT_EQ(first[i], static_cast<T>(0.5 * (rand() / 2147483647.0 - 0.5))) << "sample " << i;

    T low = 0, high = 0;
    for (T s : first) {
        ASSERT_GE(s, T(-0.25));
        ASSERT_LE(s, T(0.25));
        low = std::min(low, s);
        high = std::max(high, s);
    }
    EXPECT_LT(low, T(-0.2));  // spread over the whole interval, not stuck at a corner
    EXPECT_GT(high, T(0.2));

    // Amplitudes above 1 are limited to 1.
    FillWithNoise(first.data(), n, 8.0);
    // The lower bound of 0.9 matters as well: a call that did nothing would leave the earlier
    // block, which never passes 0.25.
    T peak = 0;
    for (T s : first) {
        ASSERT_LE(std::fabs(s), T(1));
        peak = std::max(peak, T(std::fabs(s)));
    }
    EXPECT_GT(peak, T(0.9));
}

TYPED_TEST(QVSigKernels, NoiseOfNoAmplitudeIsSilence)
{
    using T = TypeParam;
    // Unlike a NaN gain, which leaves samples alone, a NaN or negative amplitude overwrites them
    // with zeros.
    for (double amplitude : {0.0, -0.5, 0.0000005, std::nan("")}) {
        SCOPED_TRACE(amplitude);
        T samples[3] = {1, 1, 1};
        FillWithNoise(samples, 3, amplitude);
        for (T s : samples)
            EXPECT_EQ(s, T(0));
    }
}

// --- Fades ---

TYPED_TEST(QVSigKernels, FadeInOverAWholeBlockReadsEvenlySpacedEntries)
{
    using T = TypeParam;
    // Four samples cross the 16384 steps of the table in strides of 4096, reading entries 0, 4096,
    // 8192 and 12288. As with gain ramps, the end position itself is not reached.
    T samples[4] = {1, 1, 1, 1};
    ApplyFadeIn(samples, 4, 0.0, 1.0);
    EXPECT_EQ(samples[0], T(0));  // first sample silent
    EXPECT_EQ(samples[1], this->Entry(4096));
    EXPECT_EQ(samples[2], this->Entry(8192));
    EXPECT_EQ(samples[3], this->Entry(12288));
    // A quarter of the way along, the curve equals the squared sine of 22.5 degrees. The tolerance
    // leaves room for float precision.
    EXPECT_NEAR(samples[1], 0.14644660940672627, 1e-7);
    EXPECT_EQ(samples[2], T(0.5));

    // Walking back down, as a fade-out over the block does (positions 1 to 0).
    T down[4] = {2, 2, 2, 2};
    ApplyFadeIn(down, 4, 1.0, 0.0);
    // The walk starts at the top entry, which must be exactly 1 for the sample to stay 2.
    EXPECT_EQ(down[0], T(2));
    EXPECT_EQ(down[1], T(2) * this->Entry(12288));
    EXPECT_EQ(down[2], T(1));
    EXPECT_EQ(down[3], T(2) * this->Entry(4096));
}

TYPED_TEST(QVSigKernels, FadeOutIsTheComplementOfTheFadeIn)
{
    using T = TypeParam;
    // A fade-out at (a, b) is the fade-in at (1 - a, 1 - b); along the
    // symmetric curve, the two gains of every sample sum to 1.
    double const positions[][2] = {{0.0, 1.0}, {0.1, 0.7}, {0.9, 0.2}, {0.33, 0.34}, {0.5, 0.5}};
    for (auto const& p : positions) {
        SCOPED_TRACE(testing::Message() << p[0] << " to " << p[1]);
        // With 37 samples the steps mostly fall between entries. Neighbouring entries near the
        // middle differ by about 0.0001, far more than the tolerance, so the two walks have to
        // pick mirrored entries at each sample.
        unsigned int const n = 37;
        std::vector<T> in(n, T(1)), out(n, T(1));
        ApplyFadeIn(in.data(), n, p[0], p[1]);
        ApplyFadeIn(out.data(), n, 1.0 - p[0], 1.0 - p[1]);
        for (unsigned int i = 0; i < n; i++)
            ASSERT_NEAR(in[i] + out[i], 1.0, (std::is_same_v<T, float> ? 1e-6 : 1e-12)) << "sample " << i;
    }
}

TYPED_TEST(QVSigKernels, FadePositionsAreClamped)
{
    using T = TypeParam;
    T clamped[4] = {1, 1, 1, 1};
    T plain[4] = {1, 1, 1, 1};
    // The positions are limited before the step is worked out. Limiting only the index would walk
    // from -3 to 7 and reach the top of the curve after a few samples.
    ApplyFadeIn(clamped, 4, -3.0, 7.0);
    ApplyFadeIn(plain, 4, 0.0, 1.0);
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(clamped[i], plain[i]);

    T nan[2] = {1, 1};
    ApplyFadeIn(nan, 2, std::nan(""), std::nan(""));  // read as position 0, never outside the table
    EXPECT_EQ(nan[0], T(0));
    EXPECT_EQ(nan[1], T(0));
}

TYPED_TEST(QVSigKernels, Crossfade)
{
    using T = TypeParam;
    T const source[4] = {1, 1, 1, 1};

    // Each result is e × destination + (1 - e) × source, with e the curve entry. At position 0.5
    // that is the mean, so 2 and 1 give 1.5.
    T average[4] = {0, 2, -1, 3};
    CopyAddWithXFade(average, source, 4, 0.5, 0.5);
    EXPECT_EQ(average[0], T(0.5));
    EXPECT_EQ(average[1], T(1.5));
    EXPECT_EQ(average[2], T(0));
    EXPECT_EQ(average[3], T(2));

    T atZero[2] = {5, 5};
    CopyAddWithXFade(atZero, source, 2, 0.0, 0.0);  // the source alone
    EXPECT_EQ(atZero[0], T(1));
    EXPECT_EQ(atZero[1], T(1));
    T atOne[2] = {5, 5};
    CopyAddWithXFade(atOne, source, 2, 1.0, 1.0);  // the destination alone
    EXPECT_EQ(atOne[0], T(5));

    // Positions 1 to 0: from what the destination held towards the source.
    T destination[4] = {0, 0, 0, 0};
    // The destination is silent, so the results show the weight of the source alone: 1 minus
    // entries 16384, 12288, 8192 and 4096.
    CopyAddWithXFade(destination, source, 4, 1.0, 0.0);
    EXPECT_EQ(destination[0], T(0));
    EXPECT_EQ(destination[1], T(1) - this->Entry(12288));
    EXPECT_EQ(destination[2], T(0.5));
    EXPECT_EQ(destination[3], T(1) - this->Entry(4096));

    T keep[2] = {3, 3};
    // At position 0 the source alone would be heard, yet with no source the destination is kept,
    // not cleared.
    CopyAddWithXFade(keep, static_cast<T const*>(nullptr), 2, 0.0, 0.0);  // needs both pointers
    EXPECT_EQ(keep[0], T(3));
}

// --- Measures ---

TYPED_TEST(QVSigKernels, IsAlmostZero)
{
    using T = TypeParam;
    T const nan = std::numeric_limits<T>::quiet_NaN();
    T const zeros[3] = {0, T(-0.0), 0};
    T const small[3] = {0, T(0.001), T(-0.001)};
    T const withNaN[2] = {0, nan};
    // Values are compared as numbers, so -0.0 passes even with a tolerance of 0.
    EXPECT_TRUE(IsAlmostZero(zeros, 3, T(0)));
    EXPECT_FALSE(IsAlmostZero(small, 3, T(0)));
    // The tolerance is inclusive: a sample exactly at the limit still counts as almost zero.
    EXPECT_TRUE(IsAlmostZero(small, 3, T(0.001)));
    EXPECT_FALSE(IsAlmostZero(small, 3, T(0.0009)));
    EXPECT_FALSE(IsAlmostZero(withNaN, 2, T(0)));
    // A NaN sample fails at any tolerance. A check written as "larger than the tolerance" would
    // miss it, since comparisons with NaN are false.
    EXPECT_FALSE(IsAlmostZero(withNaN, 2, T(1)));
    EXPECT_FALSE(IsAlmostZero(zeros, 3, T(-0.1)));
    EXPECT_FALSE(IsAlmostZero(zeros, 3, nan));
    // An empty block gives false, as do a null pointer and a negative or NaN tolerance, so false
    // does not always mean that a sample was too loud.
    EXPECT_FALSE(IsAlmostZero(zeros, 0, T(1)));
    EXPECT_FALSE(IsAlmostZero(static_cast<T const*>(nullptr), 3, T(1)));
}

TYPED_TEST(QVSigKernels, IsAlmostEqual)
{
    using T = TypeParam;
    T const a[2] = {T(0.0), 1};
    T const negativeZero[2] = {T(-0.0), 1};
    T const b[2] = {T(0.01), T(0.99)};
    EXPECT_TRUE(IsAlmostEqual(a, a, 2, T(0)));
    // 0.0 and -0.0 are equal as numbers, so with a tolerance of 0 this measure is stricter than
    // IsAlmostZero.
    EXPECT_FALSE(IsAlmostEqual(a, negativeZero, 2, T(0)));  // byte-identical only
    EXPECT_TRUE(IsAlmostEqual(a, negativeZero, 2, T(0.000001)));
    // The samples differ by about 0.01, and the slightly larger tolerance allows for 0.01 and 0.99
    // being rounded in float.
    EXPECT_TRUE(IsAlmostEqual(a, b, 2, T(0.0101)));
    EXPECT_FALSE(IsAlmostEqual(a, b, 2, T(0.005)));
    EXPECT_FALSE(IsAlmostEqual(a, a, 2, T(-1)));
    EXPECT_FALSE(IsAlmostEqual(a, static_cast<T const*>(nullptr), 2, T(1)));
    EXPECT_FALSE(IsAlmostEqual(a, a, 0, T(1)));
}

TYPED_TEST(QVSigKernels, GetMaxLevel)
{
    using T = TypeParam;
    T const samples[4] = {T(0.25), T(-0.75), T(0.5), T(-0.0)};
    // No level can be negative, so starting from -1 shows that a null or empty block really writes
    // 0 instead of leaving the variable alone.
    T level = -1;
    GetMaxLevel(samples, 4, &level);
    EXPECT_EQ(level, T(0.75));
    level = -1;
    GetMaxLevel(static_cast<T const*>(nullptr), 4, &level);
    EXPECT_EQ(level, T(0));
    level = -1;
    GetMaxLevel(samples, 0, &level);
    EXPECT_EQ(level, T(0));
    GetMaxLevel(samples, 4, static_cast<T*>(nullptr));  // nothing to write to
}

// --- Interleaving ---

TEST(QVSigInterleave, WritesAndReadsOneChannelOfAnInterleavedArray)
{
    double const channel[3] = {0.1, 0.2, 0.3};
    float interleaved[9];
    // The marker -1 shows whether the slots of the other channels are touched.
    std::fill(std::begin(interleaved), std::end(interleaved), -1.0f);
    // Frame f of channel c sits at slot c + f × channels, so channel 1 of 3 fills slots 1, 4 and
    // 7.
    CopyCastInterleave(interleaved, channel, 1u, 3u, 3u);
    float const expected[9] = {-1, 0.1f, -1, -1, 0.2f, -1, -1, 0.3f, -1};
    for (int i = 0; i < 9; i++)
        EXPECT_EQ(interleaved[i], expected[i]) << "slot " << i;

    double back[3] = {};
    CopyCastDeinterleave(back, interleaved, 1u, 3u, 3u);
    // The trip through float has lost precision, so the value that comes back is 0.1f widened, not
    // the double 0.1.
    EXPECT_EQ(back[0], double(0.1f));
    EXPECT_EQ(back[2], double(0.3f));

    // One channel: a straight copy.
    float const mono[2] = {0.5f, -0.25f};
    float monoCopy[2] = {};
    CopyCastInterleave(monoCopy, mono, 0u, 1u, 2u);
    EXPECT_EQ(monoCopy[1], -0.25f);
    double widened[2] = {};
    CopyCastDeinterleave(widened, mono, 0u, 1u, 2u);
    EXPECT_EQ(widened[0], 0.5);

    // A channel beyond the count touches nothing.
    float untouched[4] = {7, 7, 7, 7};
    // Channels count from 0, so channel 2 of 2 would land in the next frame. In the call after it,
    // slots 3 and 6 do exist in the source, so only the check of the channel number stops the
    // copy.
    CopyCastInterleave(untouched, channel, 2u, 2u, 2u);
    CopyCastDeinterleave(untouched, interleaved, 3u, 3u, 2u);
    for (float s : untouched)
        EXPECT_EQ(s, 7.0f);
}

TEST(QVSigInterleave, NarrowingRoundsToNearest)
{
    // The double 0.1 has no exact float, and the nearest one is what the literal 0.1f denotes.
    // Cutting the extra bits off instead could give its neighbour, so both directions of the copy
    // are compared exactly.
    double const wide[1] = {0.1};
    float narrow[1] = {};
    CopyCastDeinterleave(narrow, wide, 0u, 1u, 1u);
    EXPECT_EQ(narrow[0], 0.1f);
    float interleaved[2] = {};
    CopyCastInterleave(interleaved, wide, 1u, 2u, 1u);
    EXPECT_EQ(interleaved[1], 0.1f);
}
