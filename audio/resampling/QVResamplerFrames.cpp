// The resampler's kernel reading a sound through a frame reader: each run's
// source frames are converted once, both channels side by side, straight
// into the layout the sums read (internal/QVResamplerRuns.h).

#include "audio/resampling/QVResampleFrameReader.h"

#include "audio/resampling/internal/QVResamplePhaseTables.h"
#include "audio/resampling/internal/QVResamplerRuns.h"
#include "audio/signal/QVSig.h"
#include "foundation/system/AKTargetClones.h"

#include <cmath>
#include <cstring>

namespace QVSig {

namespace {

using namespace ResamplerRuns;

// Where each frame's sums go: written, or added (times the gain when it is
// not 1), as writing them, applying the gain and adding would.
template <bool kAdd, bool kScaled>
struct PairOut {
    double* left;
    double* right;
    double gain;
    // Both conditions are template constants, so each instance has one fixed path. The gain
    // multiplies the new sum, not what the destination holds: with gain 0.5, a sum of 0.8 added
    // onto 0.1 gives 0.5.
    void operator()(unsigned int i, double l, double r) const
    {
        if (!kAdd) {
            left[i] = l;
            right[i] = r;
            return;
        }
        if (kScaled) {
            l *= gain;
            r *= gain;
        }
        left[i] += l;
        right[i] += r;
    }
    // Frames i and i + 1, the same operations two lanes at a time.
    void Two(unsigned int i, Lanes lefts, Lanes rights) const
    {
        if (kAdd) {
            if (kScaled) {
                Lanes const gains = {gain, gain};
                lefts *= gains;
                rights *= gains;
            }
            lefts += LoadLanes(left + i);
            rights += LoadLanes(right + i);
        }
        // memcpy sets no alignment condition on left + i, which may start at any double.
        memcpy(left + i, &lefts, sizeof lefts);
        memcpy(right + i, &rights, sizeof rights);
    }
};

template <bool kAdd, bool kScaled>
struct OneOut {
    double* destination;
    double gain;
    void operator()(unsigned int i, double sum) const
    {
        if (!kAdd) {
            destination[i] = sum;
            return;
        }
        if (kScaled)
            sum *= gain;
        destination[i] += sum;
    }
};

// Works through the read in runs of at most kRunFrames. PrepareRun gives each destination frame
// its first source frame and its weights, RunSpan the stretch of source the run covers. A stretch
// that fits the buffer is read once and summed by SumPairs or SumSingles; otherwise each frame
// reads its own taps. The caller has already checked the channel count, the destinations and the
// table's shape.
template <int W, bool kAdd, bool kScaled>
__attribute__((always_inline)) inline void
RunFrames(bool interpolate, double* const* destinations, unsigned int channels, QVResampleFrameReader const& reader,
          long long origin, unsigned long long firstFrame, unsigned long long frameCount, double speed, double phase,
          ResamplePhaseTable const& table, double gain)
{
    constexpr int kTaps = 2 * W - 1;
    static_assert(kTaps <= kMaxRowStride, "a row holds every tap");
    RunTaps run;
    // Room for kRunPairMax frames of two interleaved channels; the frame-by-frame reads below
    // reuse it for kTaps frames.
    alignas(16) double frames[2 * kRunPairMax];
    bool const fourLanes = SumsFourLanes();
    unsigned int count = 0;
    for (unsigned long long done = 0; done < frameCount; done += count) {
        // Compared in 64 bits before the cast: a remainder of 2^32 + 5 cast first would become 5.
        count = frameCount - done < kRunFrames ? static_cast<unsigned int>(frameCount - done) : kRunFrames;
        // The index counts from the start of the whole read, not of this run, so a position does
        // not depend on where the read is cut: with firstFrame 100, speed 0.5 and phase 0.25 the
        // first frame sits at 50.25.
        PrepareRun(&run, firstFrame + done, count, speed, phase, W, &table, interpolate);
        // The outputs move on by done because their index i restarts at 0 in each run.
        // destinations[1] is not read for one channel, where the array may have a single entry.
        PairOut<kAdd, kScaled> const pairOut = {destinations[0] + done,
                                                channels == 2 ? destinations[1] + done : nullptr, gain};
        OneOut<kAdd, kScaled> const oneOut = {destinations[0] + done, gain};
        long long lowest = 0;
        long long span = 0;
        RunSpan(run, count, kTaps, &lowest, &span);
        // Four frames at speed 0.5 and phase 0 with W = 8 need source frames -7 to 8, 16 in all,
        // though they use 60 taps. lowest is counted from origin, as run.first is, so origin is
        // added only for the reader.
        if (span <= kRunPairMax) {
            reader.ReadFrames(origin + lowest, static_cast<unsigned int>(span), frames);
            if (channels == 2)
                SumPairs<kTaps>(pairOut, frames, lowest, run, count, fourLanes);
            else
                SumSingles<kTaps>(oneOut, frames, lowest, run, count);
            continue;
        }
        // Fast speeds: each frame's taps on their own.
        for (unsigned int i = 0; i < count; i++) {
            double const* const weights = run.weights[i];
            // At speed 100 even 47 taps leave 53 of each 100 source frames unused, and those are
            // not converted here.
            reader.ReadFrames(origin + run.first[i], kTaps, frames);
            if (channels == 2) {
                Lanes sum = {0.0, 0.0};
                for (int k = 0; k < kTaps; k++) {
                    Lanes const weight = {weights[k], weights[k]};
                    Lanes const taps = {frames[2 * k], frames[2 * k + 1]};
                    sum += weight * taps;
                }
                pairOut(i, sum[0], sum[1]);
            } else {
                double sum = 0.0;
                for (int k = 0; k < kTaps; k++)
                    sum += weights[k] * frames[k];
                oneOut(i, sum);
            }
        }
    }
}

template <int W>
__attribute__((always_inline)) inline void
RunFramesOf(bool interpolate, double* const* destinations, unsigned int channels, QVResampleFrameReader const& reader,
            long long origin, unsigned long long firstFrame, unsigned long long frameCount, double speed, double phase,
            ResamplePhaseTable const& table, bool add, double gain)
{
    // Turns the run-time add and gain into template arguments, so the loops over frames carry no
    // such test. A gain of 1.0000001 counts as 1 and the sums are added unscaled; without add the
    // gain is ignored.
    if (!add)
        RunFrames<W, false, false>(interpolate, destinations, channels, reader, origin, firstFrame, frameCount, speed,
                                   phase, table, gain);
    else if (IsNearOne(gain))
        RunFrames<W, true, false>(interpolate, destinations, channels, reader, origin, firstFrame, frameCount, speed,
                                  phase, table, gain);
    else
        RunFrames<W, true, true>(interpolate, destinations, channels, reader, origin, firstFrame, frameCount, speed,
                                 phase, table, gain);
}

// The kernel of each width, built for wider vectors where the machine has
// them: the lanes and the order of every sum are the same in each version,
// and no version fuses a multiply with an add, so all give the same bits.
#define QV_RESAMPLER_FRAMES_WIDTH(W)                                                                                   \
    AK_TARGET_CLONES("avx2", "default")                                                                                \
    void RunFrames##W(bool interpolate, double* const* destinations, unsigned int channels,                            \
                      QVResampleFrameReader const& reader, long long origin, unsigned long long firstFrame,            \
                      unsigned long long frameCount, double speed, double phase, ResamplePhaseTable const& table,      \
                      bool add, double gain)                                                                           \
    {                                                                                                                  \
        RunFramesOf<W>(interpolate, destinations, channels, reader, origin, firstFrame, frameCount, speed, phase,      \
                       table, add, gain);                                                                              \
    }

// One function per half-width: a new width needs a line here and a case in
// CopyCastResample_ShannonFramesFrom. The templates above are always_inline so that their loops
// are compiled inside each clone, for its own instruction set.
QV_RESAMPLER_FRAMES_WIDTH(8)
QV_RESAMPLER_FRAMES_WIDTH(12)
QV_RESAMPLER_FRAMES_WIDTH(16)
QV_RESAMPLER_FRAMES_WIDTH(24)

}  // namespace

bool CopyCastResample_ShannonFrames(double* const* destinations, QVResampleFrameReader const& reader, long long origin,
                                    unsigned long long frameCount, double speed, double phase, unsigned int quality,
                                    bool add, double gain)
{
    return CopyCastResample_ShannonFramesFrom(destinations, reader, origin, 0, frameCount, speed, phase, quality, add,
                                              gain);
}

bool CopyCastResample_ShannonFramesFrom(double* const* destinations, QVResampleFrameReader const& reader,
                                        long long origin, unsigned long long firstFrame, unsigned long long frameCount,
                                        double speed, double phase, unsigned int quality, bool add, double gain)
{
    unsigned int const channels = reader.FrameChannelCount();
    // Refusals come before the first write, so false leaves the destinations untouched. The
    // negated phase test refuses NaN too, and the channel test keeps the loop below within two
    // pointers. A non-finite gain is refused even without add.
    if (!(phase >= 0.0 && phase < 1.0) || !std::isfinite(speed) || destinations == nullptr || frameCount == 0 ||
        (channels != 1 && channels != 2) || !std::isfinite(gain))
        return false;
    for (unsigned int c = 0; c < channels; c++)
        if (destinations[c] == nullptr)
            return false;
    TableSincard<double> const& table = CopyCastResample_SincTable(speed, quality);
    // The lookup compares addresses, so table has to stay a reference: a copy would match nothing
    // and give null rows.
    ResamplePhaseTable const& phaseTable = ResamplePhaseTableOf(table);
    int const w = table.HalfWidth();
    // The kernels take their tap count from W at compile time, 15 for a half-width of 8, so rows
    // of another shape would be misread.
    if (!table.IsBuilt() || phaseTable.rows == nullptr || phaseTable.tapCount != 2 * w - 1 ||
        phaseTable.rowStride != ResamplePhaseRowStride(2 * w - 1))
        return false;
    // Quality 0x103 masks to 3, nearest entry; 0x104 masks to 4, interpolated.
    bool const interpolate = (quality & kResampleQualityKernelMask) >= kResampleQualityFirstInterpolated;
    switch (w) {
    case 8:
        RunFrames8(interpolate, destinations, channels, reader, origin, firstFrame, frameCount, speed, phase,
                   phaseTable, add, gain);
        return true;
    case 12:
        RunFrames12(interpolate, destinations, channels, reader, origin, firstFrame, frameCount, speed, phase,
                    phaseTable, add, gain);
        return true;
    case 16:
        RunFrames16(interpolate, destinations, channels, reader, origin, firstFrame, frameCount, speed, phase,
                    phaseTable, add, gain);
        return true;
    case 24:
        RunFrames24(interpolate, destinations, channels, reader, origin, firstFrame, frameCount, speed, phase,
                    phaseTable, add, gain);
        return true;
    default:
        return false;
    }
}

}  // namespace QVSig
