/*
 * Resamples channels of doubles into double or float frames by windowed-sinc sums, at any finite
 * speed, forwards or backwards. CopyCastResample_ShannonChannels checks its arguments, picks a
 * sinc table from the speed and quality, and turns the table's half-width into a template argument
 * for RunKernel. That then goes one of two ways: through the phase table in runs of up to
 * kRunFrames frames, prepared once and summed per channel pair, or through the strided sinc table
 * one frame at a time. The sinc and phase tables are only read here, so they must be built before
 * the first call.
 */
#include "audio/resampling/QVResampleFrameReader.h"

#include "audio/resampling/internal/QVResamplePhaseTables.h"
#include "audio/resampling/internal/QVResamplerRuns.h"
#include "foundation/system/AKTargetClones.h"

#include <cmath>

namespace QVSig {

namespace {

// Speed thresholds below which the 24-, 16- and 12-crossing kernels serve,
// by quality (low 4 bits); at or above the last one the 8-crossing kernel does.
struct SpeedThresholds {
    // Compared with the absolute speed in this order, so the three values must rise; a speed equal
    // to a threshold falls to the next narrower kernel.
    double widest;
    double wide;
    double medium;
};

constexpr SpeedThresholds kLowestThresholds = {0.01, 0.05, 0.25};
constexpr SpeedThresholds kLowThresholds = {0.02, 0.1, 0.33};
constexpr SpeedThresholds kStandardThresholds = {0.05, 0.2, 0.5};

// Any quality other than 1 or 2, including 0, gets the standard thresholds. At speed 0.15, quality
// 1 and 2 both give the medium table, while the standard set gives the wide one, since 0.05 <=
// 0.15 < 0.2.
SpeedThresholds const& ThresholdsOf(unsigned int kernelQuality)
{
    if (kernelQuality == 1)
        return kLowestThresholds;
    if (kernelQuality == 2)
        return kLowThresholds;
    return kStandardThresholds;
}

// --- Reading the sinc table itself (when its phase table is missing) ---

// One destination frame per pass: the 2W - 1 taps around position m. The
// coefficient of tap k is the entry at (1 - f + k) × steps from the table's
// start, which stands for the distance (1 - f) + k - W between the tap's
// frame and the position.
template <int W, bool kInterpolate, typename TDes, typename TSrc>
void RunStridedKernel(TDes* destination, unsigned long long frameCount, TSrc const* source, double speed, double phase,
                      double const* entries)
{
    // With W = 8 this is 15 taps, from 7 frames before floor(m) to 7 after it. Nothing here checks
    // bounds, so the caller must have those frames readable around the source.
    constexpr int kTaps = 2 * W - 1;
    for (unsigned long long j = 0; j < frameCount; j++) {
        // The position is worked out afresh from the frame number rather than by adding speed each
        // time, so rounding errors do not pile up over a long block. At speed 0.75 and phase 0.5,
        // frame 3 has m = 2.75 and f = 0.75; with W = 8 its tap 0 is source[-5] and lead is 0.25 ×
        // 4096 = 1024.
        double const m = static_cast<double>(j) * speed + phase;
        // Floor, not truncation: at a negative speed m falls below 0, and m = -0.25 must give
        // frame -1 with f = 0.75 to keep f from going negative.
        double const floorM = std::floor(m);
        double const f = m - floorM;
        TSrc const* const taps = source + (static_cast<long long>(floorM) - W + 1);
        double const lead = (1.0 - f) * kSincardSteps;
        double sum = 0.0;
        if (kInterpolate) {
            // u + steps × k and g are the floor and fraction of lead + steps × k for every k.
            double const u = std::floor(lead);
            double const g = lead - u;
            // When f is 0, lead is 4096 and g is 0, yet coefficients[1] is still read, so the
            // table needs an entry just past the last tap's own.
            double const* coefficients = entries + static_cast<long>(u);
            for (int k = 0; k < kTaps; k++, coefficients += kSincardSteps)
                sum += ((1.0 - g) * coefficients[0] + g * coefficients[1]) * taps[k];
        } else {
            // Rounds to the nearest entry, halves going up, as PrepareRun does when it picks a
            // row; the two must agree for both table layouts to give the same sums.
            double const* coefficients = entries + static_cast<long>(std::floor(lead + 0.5));
            for (int k = 0; k < kTaps; k++, coefficients += kSincardSteps)
                sum += *coefficients * taps[k];
        }
        // The sum stays in double until the last tap, so a float destination is rounded only once.
        destination[j] = static_cast<TDes>(sum);
    }
}

template <int W, typename TDes, typename TSrc>
void RunStridedKernel(bool interpolate, TDes* const* destinations, TSrc const* const* sources,
                      unsigned int channelCount, unsigned long long frameCount, double speed, double phase,
                      double const* entries)
{
    // The interpolation choice is made outside the frame loop. Positions are worked out again for
    // each channel here, unlike in the phase-table path, where a run's positions serve all
    // channels.
    for (unsigned int c = 0; c < channelCount; c++) {
        if (interpolate)
            RunStridedKernel<W, true>(destinations[c], frameCount, sources[c], speed, phase, entries);
        else
            RunStridedKernel<W, false>(destinations[c], frameCount, sources[c], speed, phase, entries);
    }
}

// --- Reading the phase table (internal/QVResamplerRuns.h) ---

using namespace ResamplerRuns;

// Writes each frame's sums into the channels' destinations.
template <typename TDes>
struct StorePair {
    // Both pointers already stand at the run's first destination frame, so i counts from 0 within
    // the run.
    TDes* left;
    TDes* right;
    void operator()(unsigned int i, double l, double r) const
    {
        left[i] = static_cast<TDes>(l);
        right[i] = static_cast<TDes>(r);
    }
    // Each argument holds one channel over two frames: lefts is the left sum of frame i, then that
    // of frame i + 1.
    void Two(unsigned int i, Lanes lefts, Lanes rights) const
    {
        (*this)(i, lefts[0], rights[0]);
        (*this)(i + 1, lefts[1], rights[1]);
    }
};

template <typename TDes>
struct StoreOne {
    TDes* destination;
    void operator()(unsigned int i, double sum) const { destination[i] = static_cast<TDes>(sum); }
};

// Two channels of the run, one in each lane. The run's source frames are
// first laid out as (left, right) pairs, so that each tap is one aligned
// load of both channels instead of two loads and a shuffle; the products
// and their order are the same.
template <int kTaps, typename TDes>
__attribute__((always_inline)) inline void SumTwoChannels(TDes* left, TDes* right, double const* sourceLeft,
                                                          double const* sourceRight, RunTaps const& run,
                                                          unsigned int count, bool fourLanes)
{
    long long lowest = 0;
    long long span = 0;
    // Frame positions move one way through a run, so its first and last frames alone give the
    // lowest source frame and the extent of the taps.
    RunSpan(run, count, kTaps, &lowest, &span);
    // Bounds the stack array below. A full run of 64 frames at speed 2 with 15 taps spans 126 + 15
    // = 141 source frames and fits; near speed 8 the span passes 512 and the channels are read in
    // place instead.
    if (span <= kRunPairMax) {
        Lanes pairs[kRunPairMax];
        for (long long j = 0; j < span; j++)
            pairs[j] = Lanes{sourceLeft[lowest + j], sourceRight[lowest + j]};
        // The pairs start at source frame lowest, so it goes along to turn the run's tap indices
        // into indices of this array.
        SumPairs<kTaps>(StorePair<TDes>{left, right}, reinterpret_cast<double const*>(pairs), lowest, run, count,
                        fourLanes);
        return;
    }
    // Too wide a span to lay out: the two channels are loaded tap by tap, with the same weights in
    // the same order, so the result does not depend on which way was taken.
    for (unsigned int i = 0; i < count; i++) {
        double const* const weights = run.weights[i];
        double const* const l = sourceLeft + run.first[i];
        double const* const r = sourceRight + run.first[i];
        Lanes sum = {0.0, 0.0};
        for (int k = 0; k < kTaps; k++) {
            Lanes const weight = {weights[k], weights[k]};
            Lanes const taps = {l[k], r[k]};
            sum += weight * taps;
        }
        left[i] = static_cast<TDes>(sum[0]);
        right[i] = static_cast<TDes>(sum[1]);
    }
}

// One channel of the run, two frames at a time, one in each lane.
template <int kTaps, typename TDes>
__attribute__((always_inline)) inline void SumOneChannel(TDes* destination, double const* source, RunTaps const& run,
                                                         unsigned int count)
{
    // The samples are not laid out anew, so source frame 0 is the origin and the run's first taps
    // index the channel directly, negative ones included.
    SumSingles<kTaps>(StoreOne<TDes>{destination}, source, 0, run, count);
}

template <int W, typename TDes>
__attribute__((always_inline)) inline void
RunPhaseKernelOf(bool interpolate, TDes* const* destinations, double const* const* sources, unsigned int channelCount,
                 unsigned long long frameCount, double speed, double phase, ResamplePhaseTable const& table)
{
    constexpr int kTaps = 2 * W - 1;
    // PrepareRun writes interpolated rows into a buffer with kMaxRowStride doubles per frame; the
    // widest kernel has 47 taps, padded to 48, and just fills it.
    static_assert(kTaps <= kMaxRowStride, "a row holds every tap");
    bool const fourLanes = SumsFourLanes();
    // Holds about 25 KB on the stack and is filled again for each run. Its weight pointers lead
    // into the phase table or into its own interpolated rows, so they are good only until the next
    // PrepareRun.
    RunTaps run;
    unsigned int count = 0;
    for (unsigned long long done = 0; done < frameCount; done += count) {
        // The last run takes what is left: 150 frames go as 64, 64 and 22.
        count = frameCount - done < kRunFrames ? static_cast<unsigned int>(frameCount - done) : kRunFrames;
        // Takes the frame number within the whole block, not within the run, so positions carry on
        // across runs without a seam.
        PrepareRun(&run, done, count, speed, phase, W, &table, interpolate);
        unsigned int c = 0;
        // Only the destinations move on by done; the first taps in run are already counted from
        // the start of the block's source. Of three channels, 0 and 1 go as a pair and 2 is left
        // for SumOneChannel.
        for (; c + 1 < channelCount; c += 2)
            SumTwoChannels<kTaps>(destinations[c] + done, destinations[c + 1] + done, sources[c], sources[c + 1], run,
                                  count, fourLanes);
        if (c < channelCount)
            SumOneChannel<kTaps>(destinations[c] + done, sources[c], run, count);
    }
}

// The phase kernel of each width, for each destination type, built for
// wider vectors where the machine has them: the lanes and the order of every
// sum are the same in each version, and no version fuses a multiply with an
// add, so all give the same bits.
#define QV_RESAMPLER_PHASE_KERNEL(W, TDes)                                                                             \
    AK_TARGET_CLONES("avx2", "default")                                                                                \
    void RunPhaseKernel##W(bool interpolate, TDes* const* destinations, double const* const* sources,                  \
                           unsigned int channelCount, unsigned long long frameCount, double speed, double phase,       \
                           ResamplePhaseTable const& table)                                                            \
    {                                                                                                                  \
        RunPhaseKernelOf<W>(interpolate, destinations, sources, channelCount, frameCount, speed, phase, table);        \
    }

QV_RESAMPLER_PHASE_KERNEL(8, double)
QV_RESAMPLER_PHASE_KERNEL(12, double)
QV_RESAMPLER_PHASE_KERNEL(16, double)
QV_RESAMPLER_PHASE_KERNEL(24, double)
QV_RESAMPLER_PHASE_KERNEL(8, float)
QV_RESAMPLER_PHASE_KERNEL(12, float)
QV_RESAMPLER_PHASE_KERNEL(16, float)
QV_RESAMPLER_PHASE_KERNEL(24, float)

// The phase kernel of a width, for the destination type its overloads take.
template <typename TDes>
void RunPhaseKernelOfWidth(int w, bool interpolate, TDes* const* destinations, double const* const* sources,
                           unsigned int channelCount, unsigned long long frameCount, double speed, double phase,
                           ResamplePhaseTable const& table)
{
    switch (w) {
    case 8:
        return RunPhaseKernel8(interpolate, destinations, sources, channelCount, frameCount, speed, phase, table);
    case 12:
        return RunPhaseKernel12(interpolate, destinations, sources, channelCount, frameCount, speed, phase, table);
    case 16:
        return RunPhaseKernel16(interpolate, destinations, sources, channelCount, frameCount, speed, phase, table);
    // Stands for width 24, the only other one RunKernel is instantiated with.
    default:
        return RunPhaseKernel24(interpolate, destinations, sources, channelCount, frameCount, speed, phase, table);
    }
}

// Uses the phase table only when it is built and its shape fits W exactly: W = 12 needs 23 taps in
// rows of 24. Otherwise the same coefficients are read from the sinc table, where neighbouring
// taps lie 4096 entries apart.
template <int W, typename TDes>
void RunKernel(bool interpolate, TDes* const* destinations, double const* const* sources, unsigned int channelCount,
               unsigned long long frameCount, double speed, double phase, TableSincard<double> const& table)
{
    ResamplePhaseTable const& phaseTable = ResamplePhaseTableOf(table);
    if (phaseTable.rows != nullptr && phaseTable.tapCount == 2 * W - 1 &&
        phaseTable.rowStride == ResamplePhaseRowStride(2 * W - 1))
        RunPhaseKernelOfWidth(W, interpolate, destinations, sources, channelCount, frameCount, speed, phase,
                              phaseTable);
    else
        RunStridedKernel<W>(interpolate, destinations, sources, channelCount, frameCount, speed, phase, table.Data());
}

// Needs above this are held there: far beyond any sample container, and
// needed + 2 × border cannot wrap.
constexpr double kNeededLimit = 4611686018427387904.0;  // 2^62

}  // namespace

void CopyCastResample_ComputeSourceFrameCountNeeded(unsigned long long frameCount, double speed,
                                                    unsigned long long* border, unsigned long long* needed,
                                                    unsigned long long* total)
{
    // 1000 frames at speed 0.75, or at -0.75, need 750 source frames; a part of a frame counts as
    // a whole one.
    double const exact = std::ceil(std::fabs(speed) * static_cast<double>(frameCount));
    unsigned long long count = 0;
    // Tested before the conversion, because converting a double too large for the integer type is
    // undefined. An infinite product is held at the limit as well, while NaN fails both tests and
    // leaves 0.
    if (exact >= kNeededLimit)
        count = static_cast<unsigned long long>(kNeededLimit);
    else if (exact > 0.0)  // not NaN
        count = static_cast<unsigned long long>(exact);
    if (border != nullptr)
        *border = kResampleBorderFrameCount;
    if (needed != nullptr)
        *needed = count;
    // The border is counted twice, once before the needed frames and once after them.
    if (total != nullptr)
        *total = count + 2 * kResampleBorderFrameCount;
}

TableSincard<double> const& CopyCastResample_SincTable(double speed, unsigned int quality)
{
    SpeedThresholds const& thresholds = ThresholdsOf(quality & kResampleQualityKernelMask);
    // Direction does not matter to the choice of table, only how fast the source is crossed.
    double const magnitude = std::fabs(speed);
    if (magnitude < thresholds.widest)
        return kTableSincardD64;
    if (magnitude < thresholds.wide)
        return kTableSincardC64;
    if (magnitude < thresholds.medium)
        return kTableSincardB64;
    return kTableSincardA64;
}

// Sources point at the frame that position 0 stands for, with readable frames on both sides for
// the taps. Refused arguments leave the destinations untouched, and nothing is returned to tell
// the caller so.
template <typename TDes, typename TSrc>
void CopyCastResample_ShannonChannels(TDes* const* destinations, TSrc const* const* sources, unsigned int channelCount,
                                      unsigned long long frameCount, double speed, double phase, unsigned int quality)
{
    // Written as a negated range test so that a NaN phase is refused too.
    if (!(phase >= 0.0 && phase < 1.0) || !std::isfinite(speed) || destinations == nullptr || sources == nullptr ||
        frameCount == 0)
        return;
    // All channels are checked before any is written, so one null pointer stops the whole group.
    for (unsigned int c = 0; c < channelCount; c++)
        if (destinations[c] == nullptr || sources[c] == nullptr)
            return;
    TableSincard<double> const& table = CopyCastResample_SincTable(speed, quality);
    if (!table.IsBuilt())
        return;
    bool const interpolate = (quality & kResampleQualityKernelMask) >= kResampleQualityFirstInterpolated;
    // Turns the run-time half-width into a constant, so that the tap loops are compiled with fixed
    // lengths; any other width writes nothing.
    switch (table.HalfWidth()) {
    case 8:
        RunKernel<8>(interpolate, destinations, sources, channelCount, frameCount, speed, phase, table);
        break;
    case 12:
        RunKernel<12>(interpolate, destinations, sources, channelCount, frameCount, speed, phase, table);
        break;
    case 16:
        RunKernel<16>(interpolate, destinations, sources, channelCount, frameCount, speed, phase, table);
        break;
    case 24:
        RunKernel<24>(interpolate, destinations, sources, channelCount, frameCount, speed, phase, table);
        break;
    default:
        break;
    }
}

template <typename TDes, typename TSrc>
void CopyCastResample_Shannon(TDes* destination, unsigned long long frameCount, TSrc const* source, double speed,
                              double phase, unsigned int quality)
{
    // The addresses of the two parameters serve as one-element channel arrays.
    CopyCastResample_ShannonChannels(&destination, &source, 1, frameCount, speed, phase, quality);
}

// The templates are defined in this source file, so other files can link only to the combinations
// listed here. RunKernel takes double sources, hence no float ones.
template void CopyCastResample_ShannonChannels<double, double>(double* const*, double const* const*, unsigned int,
                                                               unsigned long long, double, double, unsigned int);
template void CopyCastResample_ShannonChannels<float, double>(float* const*, double const* const*, unsigned int,
                                                              unsigned long long, double, double, unsigned int);
template void CopyCastResample_Shannon<double, double>(double*, unsigned long long, double const*, double, double,
                                                       unsigned int);
template void CopyCastResample_Shannon<float, double>(float*, unsigned long long, double const*, double, double,
                                                      unsigned int);

}  // namespace QVSig
