// The positions, first taps and weights of a run of the resampler's kernel.

#include "audio/resampling/internal/QVResamplerRuns.h"

#include "foundation/system/AKTargetClones.h"

#include <cmath>

namespace QVSig {
namespace ResamplerRuns {

namespace {

// Frame numbers and positions below this fit in a 32-bit integer.
constexpr unsigned long long kSmallLimit = 1ull << 30;

// One frame's weights between two neighbouring rows, g of the way to the
// upper one. A row length known here lets the loop run whole in vectors,
// without the overlap checks of a loop over a length read at run time.
template <long kStride>
__attribute__((always_inline)) inline void InterpolateRow(double* __restrict weights, double const* __restrict lower,
                                                          double const* __restrict upper, double g)
{
    for (long k = 0; k < kStride; k++)
        weights[k] = (1.0 - g) * lower[k] + g * upper[k];
}

__attribute__((always_inline)) inline void InterpolateRow(long stride, double* weights, double const* lower,
                                                          double const* upper, double g)
{
    switch (stride) {
    case 16:
        InterpolateRow<16>(weights, lower, upper, g);
        return;
    case 24:
        InterpolateRow<24>(weights, lower, upper, g);
        return;
    case 32:
        InterpolateRow<32>(weights, lower, upper, g);
        return;
    case 48:
        InterpolateRow<48>(weights, lower, upper, g);
        return;
    default:
        for (long k = 0; k < stride; k++)
            weights[k] = (1.0 - g) * lower[k] + g * upper[k];
    }
}

}  // namespace

// Positions, first taps and weights of frames firstFrame to firstFrame +
// count - 1. Built for wider vectors where the machine has them: rounding
// (floor) and the interpolation are exact in every version, and no version
// fuses a multiply with an add (this file is built without contraction, as
// the widest instruction sets would otherwise allow).
AK_TARGET_CLONES("avx512f", "avx2", "sse4.1", "default")
void PrepareRun(RunTaps* run, unsigned long long firstFrame, unsigned int count, double speed, double phase,
                int halfWidth, ResamplePhaseTable const* table, bool interpolate)
{
    double const* const rows = table->rows;
    long const stride = table->rowStride;
    // Frames near the start of the block: frame numbers, positions and rows
    // fit in 32 bits, and the positions of the whole run are worked out in
    // vectors before any row is read. The positions, floors, rows and
    // fractions are the same numbers either way.
    if (firstFrame + count < kSmallLimit &&
        std::fabs(speed) * static_cast<double>(firstFrame + count) + 2.0 < static_cast<double>(kSmallLimit)) {
        int const base = static_cast<int>(firstFrame);
        int const stride32 = static_cast<int>(stride);
        int firsts[kRunFrames];
        int rowStarts[kRunFrames];
        if (!interpolate) {
            for (unsigned int i = 0; i < count; i++) {
                double const m = static_cast<double>(base + static_cast<int>(i)) * speed + phase;
                double const floorM = std::floor(m);
                double const f = m - floorM;
                firsts[i] = static_cast<int>(floorM) - halfWidth + 1;
                double const lead = (1.0 - f) * kSincardSteps;
                rowStarts[i] = static_cast<int>(std::floor(lead + 0.5)) * stride32;
            }
            for (unsigned int i = 0; i < count; i++) {
                run->first[i] = firsts[i];
                run->weights[i] = rows + rowStarts[i];
            }
            return;
        }
        double fractions[kRunFrames];
        for (unsigned int i = 0; i < count; i++) {
            double const m = static_cast<double>(base + static_cast<int>(i)) * speed + phase;
            double const floorM = std::floor(m);
            double const f = m - floorM;
            firsts[i] = static_cast<int>(floorM) - halfWidth + 1;
            double const lead = (1.0 - f) * kSincardSteps;
            double const u = std::floor(lead);
            fractions[i] = lead - u;
            rowStarts[i] = static_cast<int>(u) * stride32;
        }
        for (unsigned int i = 0; i < count; i++) {
            run->first[i] = firsts[i];
            double const* const lower = rows + rowStarts[i];
            double* const weights = run->interpolated + i * stride;
            InterpolateRow(stride, weights, lower, lower + stride, fractions[i]);
            run->weights[i] = weights;
        }
        return;
    }
    for (unsigned int i = 0; i < count; i++) {
        double const m = static_cast<double>(firstFrame + i) * speed + phase;
        double const floorM = std::floor(m);
        double const f = m - floorM;
        run->first[i] = static_cast<long long>(floorM) - halfWidth + 1;
        double const lead = (1.0 - f) * kSincardSteps;
        if (!interpolate) {
            run->weights[i] = rows + static_cast<long>(std::floor(lead + 0.5)) * stride;
            continue;
        }
        double const u = std::floor(lead);
        double const g = lead - u;
        double const* const lower = rows + static_cast<long>(u) * stride;
        double const* const upper = lower + stride;
        double* const weights = run->interpolated + i * stride;
        InterpolateRow(stride, weights, lower, upper, g);
        run->weights[i] = weights;
    }
}

}  // namespace ResamplerRuns
}  // namespace QVSig
