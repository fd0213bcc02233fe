#pragma once

// The resampler's kernel, a run of destination frames at a time: the
// positions, first taps and weights of a run's frames are worked out once
// (PrepareRun), then each channel, or pair of channels, is summed with them.
// Each frame's sum keeps the order of the taps (one serial sum per channel
// and frame), so every reader of these pieces computes the same bits as the
// plain kernel; the speed comes from summing two channels (or, for a lone
// channel, two frames) side by side in the two lanes of a vector.

#include "audio/resampling/internal/QVResamplePhaseTables.h"

namespace QVSig {
namespace ResamplerRuns {

constexpr unsigned int kRunFrames = 32;
constexpr int kMaxRowStride = 48;

// Source frames of both channels that a run may lay side by side first:
// enough for every tap of a run up to about 6 source frames per
// destination frame with the widest kernel.
constexpr long long kRunPairMax = 256;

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

// Two channels of a run from their source frames laid out as (left, right)
// pairs of doubles, 16-byte aligned, the first pair being source frame
// `lowest`: out(i, left, right) receives frame i's two sums.
template <int kTaps, typename TOut>
inline void SumPairs(TOut const& out, double const* pairs, long long lowest, RunTaps const& run, unsigned int count)
{
    PairOfDoubles const* const all = reinterpret_cast<PairOfDoubles const*>(pairs);
    for (unsigned int i = 0; i < count; i++) {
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
