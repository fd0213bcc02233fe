#pragma once

// The resampler's kernel, a run of destination frames at a time: the
// positions, first taps and weights of a run's frames are worked out once
// (PrepareRun), then each channel, or pair of channels, is summed with them.
// Each frame's sum keeps the order of the taps (one serial sum per channel
// and frame), so every reader of these pieces computes the same bits as the
// plain kernel; the speed comes from summing two frames of two channels side
// by side in the four lanes of a vector (for a lone channel, two frames in
// two lanes).

#include "audio/resampling/internal/QVResamplePhaseTables.h"

#include <cstring>

namespace QVSig {
namespace ResamplerRuns {

// Destination frames of a run: the longer the run, the fewer source frames
// its neighbours read again and the less each run's set-up costs a frame.
constexpr unsigned int kRunFrames = 64;
constexpr int kMaxRowStride = 48;

// Source frames of both channels that a run may lay side by side first:
// enough for every tap of a run up to about 7 source frames per
// destination frame with the widest kernel.
constexpr long long kRunPairMax = 512;

// The taps of a run of destination frames: the source index of tap 0 and the
// tapCount weights of each frame (a phase-table row, or interpolated rows).
struct RunTaps {
    long long first[kRunFrames];
    double const* weights[kRunFrames];
    alignas(64) double interpolated[kRunFrames * kMaxRowStride];
};

// Positions, first taps and weights of frames firstFrame to firstFrame +
// count - 1, position m = frame × speed + phase.
void PrepareRun(RunTaps* run, unsigned long long firstFrame, unsigned int count, double speed, double phase,
                int halfWidth, ResamplePhaseTable const* table, bool interpolate);

// Two doubles summed side by side (SSE2 on every x86-64).
typedef double Lanes __attribute__((vector_size(16)));
// The same over memory also seen as plain doubles, at a 16-byte alignment.
typedef double PairOfDoubles __attribute__((vector_size(16), may_alias));

// The lowest first tap of a run and how many source frames its taps span
// (frame positions move one way through a run).
inline void RunSpan(RunTaps const& run, unsigned int count, int taps, long long* lowest, long long* span)
{
    bool const forwards = run.first[0] < run.first[count - 1];
    *lowest = forwards ? run.first[0] : run.first[count - 1];
    *span = (forwards ? run.first[count - 1] : run.first[0]) - *lowest + taps;
}

// Four doubles summed side by side: two frames of both channels.
typedef double Quad __attribute__((vector_size(32)));

inline Lanes LoadLanes(double const* at)
{
    Lanes lanes;
    memcpy(&lanes, at, sizeof lanes);
    return lanes;
}

// How the taps of two frames lie among the laid-out source frames.
enum class TwoFrameTaps {
    kNeighbours,  // the second frame's taps start one source frame after the first's
    kShared,      // both frames start at the same source frame
    kApart,       // anywhere else
};

// Tap k of frames a and b: (left a, right a, left b, right b). (The
// vectors of four go through pointers: these helpers are inlined into
// code built for several instruction sets, whose calling conventions for
// them differ.)
template <TwoFrameTaps kLayout>
__attribute__((always_inline)) inline void LoadTwoFrameTaps(Quad* taps, double const* a, double const* b)
{
    if (kLayout == TwoFrameTaps::kNeighbours) {
        memcpy(taps, a, sizeof *taps);
        return;
    }
    if (kLayout == TwoFrameTaps::kShared) {
        Quad const twice = {a[0], a[1], a[0], a[1]};  // one broadcast load
        *taps = twice;
    } else {
        *taps = __builtin_shufflevector(LoadLanes(a), LoadLanes(b), 0, 1, 2, 3);
    }
}

// The sums of two frames a and b of both channels, (left a, right a, left
// b, right b): tap k of frame a is the pair at a + 2k, of frame b the pair
// at b + 2k. Each lane is one serial sum over the taps in order, as the
// plain kernel's. The weights of four taps of both frames come from one
// load of each frame's row (row lengths are multiples of 4, so the pads
// read after the last taps are inside the rows, and unused).
template <int kTaps, TwoFrameTaps kLayout>
__attribute__((always_inline)) inline void SumTwoFrames(Quad* sums, double const* weightsA, double const* weightsB,
                                                        double const* a, double const* b)
{
    static_assert(kTaps % 2 == 1, "a kernel has an odd number of taps");
    Quad sum = {0.0, 0.0, 0.0, 0.0};
    Quad taps;
    for (int k = 0; k < kTaps; k += 4) {
        Quad rowA;
        Quad rowB;
        memcpy(&rowA, weightsA + k, sizeof rowA);
        memcpy(&rowB, weightsB + k, sizeof rowB);
        // (a k, a k+1, b k, b k+1) and (a k+2, a k+3, b k+2, b k+3).
        Quad const low = __builtin_shufflevector(rowA, rowB, 0, 1, 4, 5);
        Quad const high = __builtin_shufflevector(rowA, rowB, 2, 3, 6, 7);
        LoadTwoFrameTaps<kLayout>(&taps, a + 2 * k, b + 2 * k);
        sum += __builtin_shufflevector(low, low, 0, 0, 2, 2) * taps;
        if (k + 1 < kTaps) {
            LoadTwoFrameTaps<kLayout>(&taps, a + 2 * k + 2, b + 2 * k + 2);
            sum += __builtin_shufflevector(low, low, 1, 1, 3, 3) * taps;
        }
        if (k + 2 < kTaps) {
            LoadTwoFrameTaps<kLayout>(&taps, a + 2 * k + 4, b + 2 * k + 4);
            sum += __builtin_shufflevector(high, high, 0, 0, 2, 2) * taps;
        }
        if (k + 3 < kTaps) {
            LoadTwoFrameTaps<kLayout>(&taps, a + 2 * k + 6, b + 2 * k + 6);
            sum += __builtin_shufflevector(high, high, 1, 1, 3, 3) * taps;
        }
    }
    *sums = sum;
}

// Whether this machine sums four doubles in one instruction (AVX2). The
// kernels' versions built for it sum two frames of two channels at once;
// elsewhere the four lanes would be split in two, and one frame of two
// channels at a time costs less.
inline bool SumsFourLanes() { return __builtin_cpu_supports("avx2"); }

// Two channels of a run from their source frames laid out as (left, right)
// pairs of doubles, 16-byte aligned, the first pair being source frame
// `lowest`: out(i, left, right) receives frame i's two sums, out.Two(i,
// lefts, rights) those of frames i and i + 1. With four lanes, frames go
// two at a time, one in each half of a vector, and neighbouring frames
// whose taps start one source frame apart (most frames near unit speed)
// read each tap of both in one load; with two, one frame at a time. Always
// inlined, so that it is built for the instruction set of the kernel's
// version that calls it.
template <int kTaps, typename TOut>
__attribute__((always_inline)) inline void SumPairs(TOut const& out, double const* pairs, long long lowest,
                                                    RunTaps const& run, unsigned int count, bool fourLanes)
{
    unsigned int i = 0;
    if (fourLanes) {
        for (; i + 1 < count; i += 2) {
            double const* const weightsA = run.weights[i];
            double const* const weightsB = run.weights[i + 1];
            long long const firstA = run.first[i] - lowest;
            long long const firstB = run.first[i + 1] - lowest;
            double const* const a = pairs + 2 * firstA;
            double const* const b = pairs + 2 * firstB;
            Quad sum;
            if (firstB == firstA + 1) {
                SumTwoFrames<kTaps, TwoFrameTaps::kNeighbours>(&sum, weightsA, weightsB, a, b);
            } else if (firstA == firstB + 1) {  // backwards: frame b's taps come first
                SumTwoFrames<kTaps, TwoFrameTaps::kNeighbours>(&sum, weightsB, weightsA, b, a);
                sum = __builtin_shufflevector(sum, sum, 2, 3, 0, 1);
            } else if (firstA == firstB) {
                SumTwoFrames<kTaps, TwoFrameTaps::kShared>(&sum, weightsA, weightsB, a, b);
            } else {
                SumTwoFrames<kTaps, TwoFrameTaps::kApart>(&sum, weightsA, weightsB, a, b);
            }
            Lanes const first = __builtin_shufflevector(sum, sum, 0, 1);
            Lanes const second = __builtin_shufflevector(sum, sum, 2, 3);
            out.Two(i, __builtin_shufflevector(first, second, 0, 2), __builtin_shufflevector(first, second, 1, 3));
        }
    }
    PairOfDoubles const* const all = reinterpret_cast<PairOfDoubles const*>(pairs);
    for (; i < count; i++) {
        double const* const weights = run.weights[i];
        PairOfDoubles const* const taps = all + (run.first[i] - lowest);
        Lanes sum = {0.0, 0.0};
        for (int k = 0; k < kTaps; k++) {
            Lanes const weight = {weights[k], weights[k]};
            sum += weight * taps[k];
        }
        out(i, sum[0], sum[1]);
    }
}

// One channel of a run, two frames at a time, one in each lane; samples[0]
// is source frame `lowest`. out(i, sum) receives frame i's sum.
template <int kTaps, typename TOut>
inline void SumSingles(TOut const& out, double const* samples, long long lowest, RunTaps const& run, unsigned int count)
{
    unsigned int i = 0;
    for (; i + 1 < count; i += 2) {
        double const* const weightsA = run.weights[i];
        double const* const weightsB = run.weights[i + 1];
        double const* const a = samples + (run.first[i] - lowest);
        double const* const b = samples + (run.first[i + 1] - lowest);
        Lanes sum = {0.0, 0.0};
        for (int k = 0; k < kTaps; k++) {
            Lanes const weight = {weightsA[k], weightsB[k]};
            Lanes const taps = {a[k], b[k]};
            sum += weight * taps;
        }
        out(i, sum[0]);
        out(i + 1, sum[1]);
    }
    if (i < count) {
        double const* const weights = run.weights[i];
        double const* const a = samples + (run.first[i] - lowest);
        double sum = 0.0;
        for (int k = 0; k < kTaps; k++)
            sum += weights[k] * a[k];
        out(i, sum);
    }
}

}  // namespace ResamplerRuns
}  // namespace QVSig
