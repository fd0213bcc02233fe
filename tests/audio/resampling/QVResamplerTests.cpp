/*
 * Checks the resampler by comparing its output with a slow, direct evaluation of the windowed sinc
 * formula. A test usually fills a source with noise, including the border the kernel reads beyond
 * the needed frames, presets the destination to 7.0, resamples through the buffer's interface and
 * compares frame by frame with ReferenceFrame. The fixture's two buffers are shared by its
 * helpers, so a source and a destination must be made before Resample is called. The sinc tables
 * are built once, before the first test. Other tests cover exact copies at unit speed, refused
 * arguments, silence, channel pairing and the error on pure sines.
 */
#include "audio/resampling/QVResampleFrameReader.h"
#include "audio/signal/QVSig.h"
#include "audio/buffers/QXSampleBuffer.h"
#include "tests/audio/resampling/ResamplerTestFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

using namespace QVSig;

namespace {

// The widest kernel here has half-width 24 and reads source frames o - 23 to o + 23 around a
// position, so 28 frames on each side keep its taps inside the blocks.
constexpr unsigned long long kBorder = 28;

// The windowed sinc evaluated directly: sin(π x) / (π x) times the Blackman
// window of half-width w.
double Sincard(double x, int w)
{
    // The quotient below would be 0 / 0 here; its limit at 0 is 1.
    if (x == 0.0)
        return 1.0;
    double const px = M_PI * x;
    // The three window weights add up to 1, so the value tends to 1 at x = 0. At x = w the window
    // is 0.42659 - 0.49656 + 0.07685 = 0.00688, small but not 0.
    return sin(px) / px * (0.42659 + 0.49656 * cos(px / w) + 0.07685 * cos(2.0 * px / w));
}

// Half-width of the kernel serving |speed| at a quality, from the thresholds
// of each quality (24 below the first, 16 below the second, 12 below the
// third, 8 otherwise).
int ExpectedHalfWidth(double speed, unsigned int quality)
{
    double const* thresholds = nullptr;
    static double const kLowest[] = {0.01, 0.05, 0.25};
    static double const kLow[] = {0.02, 0.1, 0.33};
    static double const kStandard[] = {0.05, 0.2, 0.5};
    // Only the low four bits select the thresholds, so 0x101 counts as 1 and 0x1F2 as 2, while 0,
    // 3 and anything above share the standard row.
    switch (quality & 0xF) {
    case 1:
        thresholds = kLowest;
        break;
    case 2:
        thresholds = kLow;
        break;
    default:
        thresholds = kStandard;
        break;
    }
    double const s = std::fabs(speed);
    // The comparisons are strict, so a speed equal to a threshold takes the narrower kernel. Speed
    // 0.04 gives 16 at quality 1 (not below 0.01, below 0.05) but 24 at quality 0 (below 0.05).
    return s < thresholds[0] ? 24 : s < thresholds[1] ? 16 : s < thresholds[2] ? 12 : 8;
}

// Destination frame j evaluated from the formula, with `origin` the source
// frame at position 0. Nearest lookup moves each tap to the abscissa of its
// nearest table entry (4096 per frame); interpolation uses the exact distance.
double ReferenceFrame(double const* origin, unsigned long long j, double speed, double phase, int w, bool interpolate)
{
    double const m = static_cast<double>(j) * speed + phase;
    // Rounding goes down, not towards zero, which keeps f in [0, 1) for backward speeds as well: j
    // = 1, speed -1.3 and phase 0.37 give m = -0.93, o = -1 and f = 0.07.
    double const o = std::floor(m);
    double const f = m - o;
    // Table entry of the first tap, rounded to the nearest: f = 0.3 gives 0.7 * 4096 = 2867.2, so
    // entry 2867. At f = 0 it is 4096, one whole frame into the table.
    double const t0 = std::floor((1.0 - f) * 4096.0 + 0.5);
    double sum = 0.0;
    // There are 2w - 1 taps, 15 for w = 8 and 47 for w = 24. Tap w - 1 falls on source frame o, at
    // distance -f.
    for (int k = 0; k <= 2 * w - 2; k++) {
        // x is the distance from the position m to the tap's source frame: frame o - w + 1 + k
        // minus (o + f) is (1 - f) + k - w.
        double const x = interpolate ? (1.0 - f) + k - w : (t0 + 4096.0 * k) / 4096.0 - w;
        // The index is signed because it goes below 0, into the border for the first frames and
        // far back from the origin for backward speeds.
        sum += Sincard(x, w) * origin[static_cast<long long>(o) - w + 1 + k];
    }
    return sum;
}

using ResamplerTestFixtures::FillNoise;

// Fills every sample with one value (to see what an operation left alone).
template <typename T>
void FillWith(QXSampleBuffer<T>& buffer, T value)
{
    // The loops run over the total counts, so frames outside a working sub-range receive the value
    // too.
    for (unsigned int c = 0; c < buffer.TotalChannelCount(); c++)
        for (unsigned long long i = 0; i < buffer.TotalFrameCount(); i++)
            *buffer.SamplePtr(c, i) = value;
}

// Holds one source and one destination, both reallocated by the Make helpers, so a test can call
// these again in a loop and start from known contents each time.
class QVResamplerTest : public ::testing::Test
{
protected:
    // Runs once before the first test of the suite, since the kernel and the table comparisons
    // depend on the tables being built. A result other than 0 is a fatal failure.
    static void SetUpTestSuite() { ASSERT_EQ(InitTables(), 0); }

    // A noise source holding `needed` frames from frame 28, with the border
    // on both sides (and `extra` frames more at the end).
    void MakeSource(unsigned int channels, unsigned long long needed, unsigned long long extra = 0)
    {
        // 256 needed frames give 256 + 56 = 312 in all. The fixed noise seed makes each run, and
        // each call with the same shape, produce the same samples.
        ASSERT_TRUE(mSource.AllocateClean(channels, needed + 2 * kBorder + extra, 44100.0));
        FillNoise(mSource, 1234);
    }
    void MakeDestination(unsigned int channels, unsigned long long frames)
    {
        ASSERT_TRUE(mDestination.AllocateClean(channels, frames, 44100.0));
        // 7.0 lies outside the noise range of [-1, 1], so a sample that still holds it was most
        // likely never written. DestinationUntouched relies on this value.
        FillWith(mDestination, 7.0);
    }
    double Source(unsigned int channel, unsigned long long absoluteFrame) const
    {
        return *mSource.SamplePtrConst(channel, absoluteFrame);
    }
    double Destination(unsigned int channel, unsigned long long frame) const
    {
        return *mDestination.SamplePtrConst(channel, frame);
    }
    // srcFirst counts from the start of the source's working range, which is absolute frame 0
    // until a test stacks a sub-range. The channel -1 takes all channels, and the destination
    // range is the whole working range.
    bool Resample(unsigned long long srcFirst, unsigned long long srcCount, double speed, double phase,
                  unsigned int quality, bool* exact = nullptr)
    {
        return mDestination.CopyCastResample(mSource, kQVSampleRangeAll, QVSampleRangeMake(-1, srcFirst, srcCount),
                                             speed, phase, quality, exact);
    }
    bool DestinationUntouched() const
    {
        for (unsigned int c = 0; c < mDestination.TotalChannelCount(); c++)
            for (unsigned long long i = 0; i < mDestination.TotalFrameCount(); i++)
                if (Destination(c, i) != 7.0)
                    return false;
        return true;
    }

    QXSampleBuffer<double> mSource;
    QXSampleBuffer<double> mDestination;
};

}  // namespace

TEST_F(QVResamplerTest, ComputesBorderNeededAndTotal)
{
    unsigned long long border = 0, needed = 0, total = 0;
    CopyCastResample_ComputeSourceFrameCountNeeded(512, 0.5, &border, &needed, &total);
    EXPECT_EQ(border, 28u);
    EXPECT_EQ(needed, 256u);
    EXPECT_EQ(total, 256u + 56u);
    // The sign of the speed does not affect the count, and outputs that are not wanted may be
    // null.
    CopyCastResample_ComputeSourceFrameCountNeeded(512, -1.3, nullptr, &needed, nullptr);
    EXPECT_EQ(needed, 666u);  // ceil(665.6)
    CopyCastResample_ComputeSourceFrameCountNeeded(512, 0.001, nullptr, &needed, &total);
    // 512 * 0.001 = 0.512 is rounded up to one frame.
    EXPECT_EQ(needed, 1u);
    EXPECT_EQ(total, 57u);

    // The buffer's form measures its working frame count.
    MakeDestination(2, 1000);
    // The working range is 512 of the 1000 frames. Counting the total instead would give 500
    // needed frames rather than 256.
    ASSERT_TRUE(mDestination.StackWorkingSubRange(100, 512));
    mDestination.ComputeSourceFrameCountNeededToResample(0.5, &border, &needed, &total);
    EXPECT_EQ(border, 28u);
    EXPECT_EQ(needed, 256u);
    EXPECT_EQ(total, 312u);
    EXPECT_EQ(QXSampleBuffer<double>::GetSourceBorderFrameCountNeededToResample(), 28u);
    EXPECT_EQ(QXSampleBuffer<float>::GetSourceBorderFrameCountNeededToResample(), 28u);
}

// Speeds that are not numbers, or too large for any container, cannot wrap the counts.
TEST_F(QVResamplerTest, ComputedCountsStayBoundedForUnusableSpeeds)
{
    // Starting at 99 shows that the 0 expected for NaN is really stored and not just left over.
    unsigned long long needed = 99, total = 99;
    CopyCastResample_ComputeSourceFrameCountNeeded(512, std::numeric_limits<double>::quiet_NaN(), nullptr, &needed,
                                                   &total);
    EXPECT_EQ(needed, 0u);
    EXPECT_EQ(total, 56u);
    CopyCastResample_ComputeSourceFrameCountNeeded(512, std::numeric_limits<double>::infinity(), nullptr, &needed,
                                                   &total);
    // An infinite speed is held at 2^62, which leaves room to add the 56 border frames without
    // wrapping a 64-bit count.
    EXPECT_EQ(needed, 1ull << 62);
    EXPECT_EQ(total, (1ull << 62) + 56u);
}

TEST_F(QVResamplerTest, ChoosesTheKernelBySpeedAndQuality)
{
    // The speeds fall between the thresholds of the three rows, so neighbouring rows disagree on
    // some of them: 0.015 takes half-width 16 at quality 1 but 24 at qualities 2 and 0.
    double const speeds[] = {0.005, 0.015, 0.03, 0.04, 0.07, 0.15, 0.3, 0.4, 0.6, 1.0, 3.0};
    for (unsigned int quality : {0u, 1u, 2u, 3u, 4u, 9u, 15u, 0x101u, 0x1F2u}) {
        for (double speed : speeds) {
            for (double sign : {1.0, -1.0}) {
                EXPECT_EQ(CopyCastResample_SincTable(sign * speed, quality).HalfWidth(),
                          ExpectedHalfWidth(speed, quality))
                    << "speed " << sign * speed << " quality " << quality;
            }
        }
    }
    // Comparing addresses checks which table object is chosen, where the loop above only checks
    // its half-width.
    EXPECT_EQ(&CopyCastResample_SincTable(0.04, 1), &kTableSincardC64);
    EXPECT_EQ(&CopyCastResample_SincTable(0.04, 0), &kTableSincardD64);
}

// The heart of the resampler: every frame agrees with the formula evaluated
// with trigonometry, through the buffer's interface (so the source origin of
// backward speeds is checked too), for every table and both kinds of lookup.
TEST_F(QVResamplerTest, AgreesWithTheFormula)
{
    constexpr unsigned long long kFrames = 256;
    double const speeds[] = {0.008, 0.015, 0.03,   0.04,  0.07,  0.15,  0.3,  0.45, 0.7,
                             1.3,   2.7,   -0.008, -0.04, -0.15, -0.45, -0.7, -1.3, -2.7};
    unsigned int const qualities[] = {0, 1, 2, 3, 4, 7, 15};
    double const phases[] = {0.0, 0.37, 0.91};
    // Marks each pair of half-width and lookup kind that was exercised, so the test fails at its
    // end if a change to the speeds or thresholds leaves a table uncovered.
    bool tablesSeen[4][2] = {};
    for (unsigned int quality : qualities) {
        // Qualities 4 to 15 mix two neighbouring entries; those below 4 take the nearest one.
        bool const interpolate = quality >= 4;
        for (double speed : speeds) {
            for (double phase : phases) {
                unsigned long long needed = 0;
                CopyCastResample_ComputeSourceFrameCountNeeded(kFrames, speed, nullptr, &needed, nullptr);
                MakeSource(1, needed);
                MakeDestination(1, kFrames);
                // Preset to the opposite of the expected result, so the check below also proves
                // that the call stores the flag.
                bool exact = true;
                ASSERT_TRUE(Resample(kBorder, needed, speed, phase, quality, &exact));
                EXPECT_FALSE(exact);
                int const w = ExpectedHalfWidth(speed, quality);
                tablesSeen[w == 8 ? 0 : w == 12 ? 1 : w == 16 ? 2 : 3][interpolate] = true;
                // Backward speeds start at the end of the needed range and walk down. Position 0
                // is then the frame just after that range, and the taps beyond it read the border.
                double const* origin = mSource.SamplePtrConst(0, kBorder + (speed < 0.0 ? needed : 0));
                // Nearest lookup is compared at the same abscissas, which leaves only rounding.
                // Linear mixing between entries 1/4096 apart is off by about 2.5e-8 a tap, or
                // roughly 1e-6 over 47 taps of noise.
                double const tolerance = interpolate ? 1e-5 : 1e-12;
                double worst = 0.0;
                for (unsigned long long j = 0; j < kFrames; j++) {
                    double const expected = ReferenceFrame(origin, j, speed, phase, w, interpolate);
                    worst = std::max(worst, std::fabs(Destination(0, j) - expected));
                }
                EXPECT_LE(worst, tolerance) << "speed " << speed << " phase " << phase << " quality " << quality;
            }
        }
    }
    for (auto const& table : tablesSeen) {
        EXPECT_TRUE(table[0]);
        EXPECT_TRUE(table[1]);
    }
}

// At speed 1 the kernel can be forced; at phase 0 it hands the source back
// (the sinc is 1 at distance 0 and 0 at whole distances).
TEST_F(QVResamplerTest, KernelAtUnitSpeedWhenTheShortcutIsOff)
{
    MakeSource(1, 300);
    for (double speed : {1.0, -1.0}) {
        MakeDestination(1, 300);
        bool exact = true;
        // In 0x104 the low bits ask for quality 4, and the 0x100 bit sends unit speed through the
        // kernel instead of the exact copy, so the flag comes back false.
        ASSERT_TRUE(Resample(kBorder, 300, speed, 0.0, 0x104, &exact));
        EXPECT_FALSE(exact);
        for (unsigned long long i = 0; i < 300; i++) {
            // Backwards, frame 0 of the output is source frame 28 + 300 = 328, the first one of
            // the trailing border.
            unsigned long long const frame = speed > 0.0 ? kBorder + i : kBorder + 300 - i;
            EXPECT_NEAR(Destination(0, i), Source(0, frame), 1e-12) << "speed " << speed << " frame " << i;
        }
    }
    // At a fractional phase the forced kernel agrees with the formula.
    MakeDestination(1, 300);
    ASSERT_TRUE(Resample(kBorder, 300, 1.0, 0.25, 0x104));
    for (unsigned long long j = 0; j < 300; j++)
        EXPECT_NEAR(Destination(0, j), ReferenceFrame(mSource.SamplePtrConst(0, kBorder), j, 1.0, 0.25, 8, true), 1e-5);
}

TEST_F(QVResamplerTest, UnitSpeedsAreExactCopiesWithTheirPhaseRounded)
{
    struct Case {
        double speed;
        double phase;
        unsigned long long firstSourceFrame;  // of destination frame 0, absolute
        bool reversed;
    };
    constexpr unsigned long long kFrames = 200;
    // A phase below 0.5 rounds to 0 and one from 0.5 up rounds to a whole frame, added forwards in
    // the source for both directions. Speeds 0.0000005 away from 1 still count as unit speed; over
    // 200 frames that is a drift of only 0.0001 frame.
    Case const cases[] = {
        {1.0, 0.0, kBorder, false},
        {1.0, 0.3, kBorder, false},
        {1.0, 0.49, kBorder, false},
        {1.0, 0.5, kBorder + 1, false},
        {1.0, 0.6, kBorder + 1, false},
        {1.0000005, 0.2, kBorder, false},
        {-1.0, 0.0, kBorder + kFrames - 1, true},
        {-1.0, 0.6, kBorder + kFrames, true},
        {-0.9999995, 0.1, kBorder + kFrames - 1, true},
    };
    // One frame more than the output, because a phase rounded up shifts the copy by one: the last
    // frame read forwards is then kBorder + 200.
    MakeSource(2, kFrames + 1);
    for (Case const& c : cases) {
        for (unsigned int quality : {0u, 3u, 4u}) {
            MakeDestination(2, kFrames);
            bool exact = false;
            ASSERT_TRUE(Resample(kBorder, kFrames + 1, c.speed, c.phase, quality, &exact));
            EXPECT_TRUE(exact);
            for (unsigned int ch = 0; ch < 2; ch++) {
                for (unsigned long long i = 0; i < kFrames; i++) {
                    unsigned long long const frame = c.reversed ? c.firstSourceFrame - i : c.firstSourceFrame + i;
                    // Equality has no tolerance here, since a copy must hand over the very same
                    // values.
                    ASSERT_EQ(Destination(ch, i), Source(ch, frame))
                        << "speed " << c.speed << " phase " << c.phase << " channel " << ch << " frame " << i;
                }
            }
        }
    }
}

TEST_F(QVResamplerTest, FloatDestinationIsTheRoundedDoubleResult)
{
    // The largest need below is 1.3 * 300 = 390 frames, so 400 serve all four speeds.
    MakeSource(1, 400);
    QXSampleBuffer<float> floats;
    for (double speed : {0.7, -1.3, 1.0, -1.0}) {
        MakeDestination(1, 300);
        ASSERT_TRUE(floats.AllocateClean(1, 300, 44100.0));
        unsigned long long needed = 0;
        CopyCastResample_ComputeSourceFrameCountNeeded(300, speed, nullptr, &needed, nullptr);
        // The flags start out different, so the comparison below fails if neither call stores its
        // own.
        bool exactDouble = false, exactFloat = true;
        ASSERT_TRUE(Resample(kBorder, needed, speed, 0.4, 4, &exactDouble));
        ASSERT_TRUE(floats.CopyCastResample(mSource, kQVSampleRangeAll, QVSampleRangeMake(-1, kBorder, needed), speed,
                                            0.4, 4, &exactFloat));
        EXPECT_EQ(exactFloat, exactDouble);
        // Exact equality means the float output is the double result rounded once; sums gathered
        // in float would be expected to differ in their last bits.
        for (unsigned long long i = 0; i < 300; i++)
            ASSERT_EQ(*floats.SamplePtrConst(0, i), static_cast<float>(Destination(0, i))) << "speed " << speed;
    }
}

TEST_F(QVResamplerTest, SourceMustCoverTheNeededFramesAndTheBorder)
{
    // 0.5 over 512 frames needs 256 frames plus 28 on each side.
    MakeDestination(1, 512);
    MakeSource(1, 256);
    EXPECT_EQ(mSource.TotalFrameCount(), 312u);
    // One frame short of 512 * 0.5 = 256 must be refused before anything is written.
    EXPECT_FALSE(Resample(kBorder, 255, 0.5, 0.0, 4));
    EXPECT_TRUE(DestinationUntouched());
    EXPECT_TRUE(Resample(kBorder, 256, 0.5, 0.0, 4));
    EXPECT_FALSE(DestinationUntouched());

    // The border must lie inside the source's blocks: the range may start at
    // absolute frame 28, not 27, and must end 28 frames before the blocks do.
    MakeDestination(1, 512);
    EXPECT_FALSE(Resample(27, 256, 0.5, 0.0, 4));
    // Starting at 29, the range ends at 285 and its border at 313, one frame beyond the 312
    // allocated.
    EXPECT_FALSE(Resample(29, 256, 0.5, 0.0, 4));
    EXPECT_TRUE(DestinationUntouched());

    // ...but it may lie outside the source's working range.
    ASSERT_TRUE(mSource.StackWorkingSubRange(kBorder, 256));
    // Frame 0 of the working range is absolute frame 28, so the border is read from frames outside
    // that range but still inside the blocks.
    EXPECT_TRUE(Resample(0, 256, 0.5, 0.0, 4));
    mSource.ResetAllWorkingSubRanges();
    // Moving the working range back to absolute frame 27 leaves only 27 frames ahead of it, one
    // less than the border.
    ASSERT_TRUE(mSource.StackWorkingSubRange(kBorder - 1, 256));
    MakeDestination(1, 512);
    EXPECT_FALSE(Resample(0, 256, 0.5, 0.0, 4));
    EXPECT_TRUE(DestinationUntouched());
}

TEST_F(QVResamplerTest, RefusesBadRangesPhasesAndSpeeds)
{
    MakeSource(1, 400);
    MakeDestination(1, 100);
    double const nan = std::numeric_limits<double>::quiet_NaN();
    // The phase must lie in [0, 1). Speed 0.7 over 100 frames needs only 70 source frames, so the
    // 100 offered are enough and the phase alone causes the refusal.
    for (double phase : {-0.01, 1.0, 1.5, nan})
        EXPECT_FALSE(Resample(kBorder, 100, 0.7, phase, 4)) << phase;
    for (double speed : {nan, std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()})
        EXPECT_FALSE(Resample(kBorder, 100, speed, 0.0, 4)) << speed;
    // Ranges are checked against each buffer's working shape.
    EXPECT_FALSE(mDestination.CopyCastResample(mSource, QVSampleRangeMake(1, 0, 100), QVSampleRangeMake(-1, 28, 100),
                                               0.7, 0.0, 4, nullptr));
    // The source has 400 + 56 = 456 frames, so 1000 frames from frame 28 do not fit.
    EXPECT_FALSE(mDestination.CopyCastResample(mSource, kQVSampleRangeAll, QVSampleRangeMake(-1, 28, 1000), 0.7, 0.0, 4,
                                               nullptr));
    EXPECT_TRUE(DestinationUntouched());
}

TEST_F(QVResamplerTest, NearlyStillSpeedsGiveSilence)
{
    // 0.001 over 512 frames needs a single source frame: the block is zeroed.
    MakeSource(1, 10);
    MakeDestination(1, 512);
    bool exact = true;
    EXPECT_TRUE(Resample(kBorder, 1, 0.001, 0.5, 4, &exact));
    EXPECT_TRUE(exact);  // not written
    // With a tolerance of 0, each 7.0 must have been replaced by an exact zero; returning true
    // without clearing the block would fail here.
    EXPECT_TRUE(mDestination.IsAlmostZero(kQVSampleRangeAll, 0.0));
    // Silence also sets the channel's zero mark, not just its samples.
    EXPECT_TRUE(mDestination.IsChannelKnownZero(0));
    MakeDestination(1, 512);
    // Speed 0 needs no source frames at all, so an empty source range is accepted.
    EXPECT_TRUE(Resample(kBorder, 0, 0.0, 0.0, 4));
    EXPECT_TRUE(mDestination.IsAlmostZero(kQVSampleRangeAll, 0.0));
}

// At 0.04 quality 1 reads the 16-crossing table and quality 0 the
// 24-crossing one; each output matches its own table's formula and not the other's.
TEST_F(QVResamplerTest, TableChoiceShowsInTheOutput)
{
    constexpr unsigned long long kFrames = 400;
    unsigned long long needed = 0;
    // 400 * 0.04 = 16 source frames are enough; most of what the taps read is border.
    CopyCastResample_ComputeSourceFrameCountNeeded(kFrames, 0.04, nullptr, &needed, nullptr);
    MakeSource(1, needed);
    double const* origin = mSource.SamplePtrConst(0, kBorder);
    struct Case {
        unsigned int quality;
        int w;
        int otherW;
    };
    for (Case const c : {Case{1, 16, 24}, Case{0, 24, 16}}) {
        MakeDestination(1, kFrames);
        ASSERT_TRUE(Resample(kBorder, needed, 0.04, 0.3, c.quality));
        double worst = 0.0, worstOther = 0.0;
        for (unsigned long long j = 0; j < kFrames; j++) {
            worst = std::max(worst, std::fabs(Destination(0, j) - ReferenceFrame(origin, j, 0.04, 0.3, c.w, false)));
            worstOther = std::max(worstOther,
                                  std::fabs(Destination(0, j) - ReferenceFrame(origin, j, 0.04, 0.3, c.otherW, false)));
        }
        EXPECT_LE(worst, 1e-12) << "quality " << c.quality;
        // Without this lower bound, two tables that gave nearly the same output would let the test
        // pass whichever one was read.
        EXPECT_GT(worstOther, 1e-6) << "quality " << c.quality;
    }
}

// A phase within 0.00001 of 1 advances the source by a frame at phase 0; one
// within 0.00001 of 0 is 0.
TEST_F(QVResamplerTest, PhasesNearAWholeFrameSnap)
{
    constexpr unsigned long long kFrames = 300;
    unsigned long long needed = 0;
    CopyCastResample_ComputeSourceFrameCountNeeded(kFrames, 0.7, nullptr, &needed, nullptr);
    // The extra frame at the end is for the expected result, whose source range starts one frame
    // later and therefore needs its trailing border one frame later too.
    MakeSource(1, needed, 1);
    QXSampleBuffer<double> expected;
    ASSERT_TRUE(expected.AllocateClean(1, kFrames, 44100.0));

    for (double speed : {0.7, -0.7}) {
        // Phase is added to the position whatever the direction, so rounding it up to 1 moves the
        // range forward by one frame for the backward speed as well.
        ASSERT_TRUE(expected.CopyCastResample(mSource, kQVSampleRangeAll, QVSampleRangeMake(-1, kBorder + 1, needed),
                                              speed, 0.0, 4, nullptr));
        MakeDestination(1, kFrames);
        ASSERT_TRUE(Resample(kBorder, needed, speed, 0.999995, 4));
        // The tolerance is 0 because a snapped phase takes the same path as phase 0. Using
        // 0.999995 as it stands would shift the coefficients slightly and show up here.
        EXPECT_TRUE(mDestination.IsAlmostEqual(expected, kQVSampleRangeAll, 0.0)) << speed;

        ASSERT_TRUE(expected.CopyCastResample(mSource, kQVSampleRangeAll, QVSampleRangeMake(-1, kBorder, needed), speed,
                                              0.0, 4, nullptr));
        MakeDestination(1, kFrames);
        ASSERT_TRUE(Resample(kBorder, needed, speed, 0.000005, 4));
        EXPECT_TRUE(mDestination.IsAlmostEqual(expected, kQVSampleRangeAll, 0.0)) << speed;
    }
}

TEST_F(QVResamplerTest, PairsChannelsInOrderAndClearsZeroMarks)
{
    constexpr unsigned long long kFrames = 100;
    unsigned long long needed = 0;
    CopyCastResample_ComputeSourceFrameCountNeeded(kFrames, 0.8, nullptr, &needed, nullptr);
    MakeSource(3, needed);

    // All channels: a 3-channel source into a 2-channel destination fills channels 0 and 1.
    ASSERT_TRUE(mDestination.AllocateClean(2, kFrames, 44100.0));
    // The destination is allocated without the 7.0 fill, so its channels start out marked as zero.
    // Resampling must clear the marks, or they would vouch for silence over real samples.
    ASSERT_TRUE(mDestination.IsChannelKnownZero(0));
    ASSERT_TRUE(Resample(kBorder, needed, 0.8, 0.1, 4));
    EXPECT_FALSE(mDestination.IsChannelKnownZero(0));
    EXPECT_FALSE(mDestination.IsChannelKnownZero(1));
    for (unsigned int ch = 0; ch < 2; ch++) {
        double const* origin = mSource.SamplePtrConst(ch, kBorder);
        for (unsigned long long j = 0; j < kFrames; j++)
            EXPECT_NEAR(Destination(ch, j), ReferenceFrame(origin, j, 0.8, 0.1, 8, true), 1e-5);
    }

    // One channel each: source channel 2 into destination channel 1, the other left alone.
    MakeDestination(2, kFrames);
    // The first number of a range selects a single channel, which lets source and destination
    // channels be paired freely.
    ASSERT_TRUE(mDestination.CopyCastResample(mSource, QVSampleRangeMake(1, 0, kFrames),
                                              QVSampleRangeMake(2, kBorder, needed), 0.8, 0.1, 4, nullptr));
    double const* origin = mSource.SamplePtrConst(2, kBorder);
    for (unsigned long long j = 0; j < kFrames; j++) {
        EXPECT_EQ(Destination(0, j), 7.0);
        EXPECT_NEAR(Destination(1, j), ReferenceFrame(origin, j, 0.8, 0.1, 8, true), 1e-5);
    }

    // A destination sub-range: only its frames are written.
    MakeDestination(1, kFrames);
    // 50 frames at 0.8 need only 40 source frames; offering all 80 is allowed.
    ASSERT_TRUE(mDestination.CopyCastResample(mSource, QVSampleRangeMake(-1, 10, 50),
                                              QVSampleRangeMake(-1, kBorder, needed), 0.8, 0.1, 4, nullptr));
    origin = mSource.SamplePtrConst(0, kBorder);
    // Positions count from the start of the sub-range, so destination frame 10 is frame 0 of the
    // formula, and frames 10 to 59 are the ones written.
    for (unsigned long long j = 0; j < kFrames; j++) {
        if (j < 10 || j >= 60)
            EXPECT_EQ(Destination(0, j), 7.0) << j;
        else
            EXPECT_NEAR(Destination(0, j), ReferenceFrame(origin, j - 10, 0.8, 0.1, 8, true), 1e-5) << j;
    }
}

// The kernel is a guarded no-op on unusable arguments.
TEST_F(QVResamplerTest, KernelIgnoresUnusableArguments)
{
    // The calls point 100 frames into the vector, which leaves room for taps on both sides should
    // a guard let a call through.
    std::vector<double> source(200, 0.5);
    double destination[4] = {7.0, 7.0, 7.0, 7.0};
    double const nan = std::numeric_limits<double>::quiet_NaN();
    CopyCastResample_Shannon(destination, 4, source.data() + 100, 0.7, 1.0, 4);
    CopyCastResample_Shannon(destination, 4, source.data() + 100, 0.7, -0.1, 4);
    CopyCastResample_Shannon(destination, 4, source.data() + 100, 0.7, nan, 4);
    CopyCastResample_Shannon(destination, 4, source.data() + 100, nan, 0.0, 4);
    // The cast keeps a sample pointer type on the null argument, which a bare nullptr would not
    // have.
    CopyCastResample_Shannon(destination, 4, static_cast<double const*>(nullptr), 0.7, 0.0, 4);
    CopyCastResample_Shannon(destination, 0, source.data() + 100, 0.7, 0.0, 4);
    CopyCastResample_Shannon(static_cast<double*>(nullptr), 4, source.data() + 100, 0.7, 0.0, 4);
    // One check serves all the calls, since none may write. The null destination call can only
    // show that it returns.
    for (double d : destination)
        EXPECT_EQ(d, 7.0);
}

namespace {

// Error of a resampled sine against the sine at the exact positions, in dB
// below the sine's power.
double SineErrorDb(double cyclesPerFrame, double speed, unsigned int quality)
{
    constexpr unsigned long long kFrames = 4096;
    constexpr double kPhase = 0.37;
    unsigned long long needed = 0, total = 0;
    CopyCastResample_ComputeSourceFrameCountNeeded(kFrames, speed, nullptr, &needed, &total);
    QXSampleBuffer<double> source, destination;
    // Failures return 0 dB, which is above the negative limits of the test below and so fails
    // there.
    if (!source.AllocateClean(1, total, 44100.0) || !destination.AllocateClean(1, kFrames, 44100.0))
        return 0.0;
    // Source position 0 at the first needed frame (or the last, backwards).
    double const origin = static_cast<double>(kBorder + (speed < 0.0 ? needed : 0));
    // The sine is written over the border as well, so the first and last outputs also see a true
    // sine under all their taps.
    for (unsigned long long i = 0; i < total; i++)
        *source.SamplePtr(0, i) = sin(2.0 * M_PI * cyclesPerFrame * (static_cast<double>(i) - origin));
    if (!destination.CopyCastResample(source, kQVSampleRangeAll, QVSampleRangeMake(-1, kBorder, needed), speed, kPhase,
                                      quality, nullptr))
        return 0.0;
    double error = 0.0, power = 0.0;
    for (unsigned long long j = 0; j < kFrames; j++) {
        // The ideal value uses the same position, j * speed + phase, as the resampler, so the
        // difference measures interpolation alone and not a shift in time.
        double const ideal = sin(2.0 * M_PI * cyclesPerFrame * (static_cast<double>(j) * speed + kPhase));
        double const difference = *destination.SamplePtrConst(0, j) - ideal;
        error += difference * difference;
        power += ideal * ideal;
    }
    // Both sums are squares, hence the factor 10: an error power of one millionth of the sine's
    // power is -60 dB, about a thousandth in amplitude.
    return 10.0 * log10(error / power);
}

}  // namespace

// Sines from 441 Hz to 11 kHz at 44.1 kHz (up to a quarter of the rate)
// resampled at speeds up to 1: below -60 dB through the narrowest kernel,
// below -75 dB through the widest.
TEST_F(QVResamplerTest, SinesKeepTheirErrorLow)
{
    double const frequencies[] = {0.01, 0.05, 0.1, 0.2, 0.25};
    struct Case {
        double speed;
        unsigned int quality;
        int w;
        double limitDb;
    };
    // The 0x100 bit in each quality keeps speeds 1 and -1 on the kernel; an exact copy would round
    // the 0.37 phase away and spoil the comparison.
    Case const cases[] = {
        {0.5, 0x103, 8, -60.0},   {0.7, 0x100, 8, -60.0},    {0.9, 0x103, 8, -60.0},    {1.0, 0x104, 8, -60.0},
        {-0.7, 0x104, 8, -60.0},  {-1.0, 0x100, 8, -60.0},   {0.3, 0x101, 8, -60.0},    {0.01, 0x100, 24, -75.0},
        {0.04, 0x103, 24, -75.0}, {-0.04, 0x104, 24, -75.0}, {0.015, 0x102, 24, -75.0},
    };
    for (Case const& c : cases) {
        // Confirms the half-width first, so that each limit is held against the kernel it was set
        // for: 0.3 at 0x101 is above 0.25 and gives 8, and 0.015 at 0x102 is below 0.02 and gives
        // 24.
        ASSERT_EQ(CopyCastResample_SincTable(c.speed, c.quality).HalfWidth(), c.w);
        for (double frequency : frequencies) {
            EXPECT_LT(SineErrorDb(frequency, c.speed, c.quality), c.limitDb)
                << "speed " << c.speed << " quality " << c.quality << " cycles/frame " << frequency;
        }
    }
}
