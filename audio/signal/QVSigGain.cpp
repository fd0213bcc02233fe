/*
 * Scales, copies, mixes and ramps blocks of samples, and fills blocks with noise. The kernels turn
 * away null pointers and empty blocks first, then look for a case that needs no multiplication,
 * and run a scaling loop when none fits, with the gain narrowed to the sample type.
 * CopyAddWithGainRamp repeats the case choices and the gain stepping of the ramped ApplyGain
 * without calling it, so a change to one must be made in the other as well.
 */
#include "audio/signal/QVSig.h"

#include "foundation/system/AKRandom.h"
#include "foundation/system/AKTargetClones.h"

#include <algorithm>
#include <cstring>

namespace QVSig {

template <typename T>
void ApplyGain(T* samples, unsigned int count, double gain)
{
    if (samples == nullptr || count == 0 || !std::isfinite(gain))
        return;
    // The fill also clears NaN and infinite samples, which a multiplication by 0 would leave as
    // NaN.
    if (IsNearZero(gain)) {
        memset(samples, 0, size_t(count) * sizeof(T));
        return;
    }
    if (IsNearOne(gain))
        return;
    T const g = static_cast<T>(gain);
    for (unsigned int i = 0; i < count; i++)
        samples[i] *= g;
}

template <typename T>
void ApplyGain(T* samples, unsigned int count, double startGain, double endGain)
{
    // Testing the difference covers the end gain too: with a finite start, a NaN or infinite end
    // makes it non-finite, and so do two finite ends whose difference overflows.
    if (samples == nullptr || count == 0 || !std::isfinite(startGain) || !std::isfinite(endGain - startGain))
        return;
    if (std::fabs(endGain - startGain) <= kNearEpsilon) {
        ApplyGain(samples, count, startGain);
        return;
    }
    // Reached when the ends differ by more than the epsilon yet both lie within it of 1, such as
    // 0.9999992 to 1.0000008.
    if (IsNearOne(startGain) && IsNearOne(endGain))
        return;
    // From 0 to 1 over 4 samples the step is 0.25 and the gains are 0, 0.25, 0.5 and 0.75; a
    // following block that starts at 1 carries the ramp on without repeating a value.
    T const step = static_cast<T>((endGain - startGain) / count);
    T g = static_cast<T>(startGain);
    for (unsigned int i = 0; i < count; i++) {
        samples[i] *= g;
        g += step;
    }
}

template <typename T>
void CopyWithGain(T* destination, T const* source, unsigned int count, double gain)
{
    if (destination == nullptr || count == 0 || !std::isfinite(gain))
        return;
    if (IsNearZero(gain)) {
        memset(destination, 0, size_t(count) * sizeof(T));
        return;
    }
    // Tested after the zero fill, so that a gain near 0 still silences the destination when there
    // is no source.
    if (source == nullptr)
        return;
    if (IsNearOne(gain)) {
        // memcpy must not be given overlapping arrays, so a copy onto itself is skipped; arrays
        // that overlap in part are not handled.
        if (destination != source)
            memcpy(destination, source, size_t(count) * sizeof(T));
        return;
    }
    T const g = static_cast<T>(gain);
    for (unsigned int i = 0; i < count; i++)
        destination[i] = source[i] * g;
}

template <typename T>
void CopyAddWithGain(T* destination, T const* source, unsigned int count, double gain)
{
    if (destination == nullptr || source == nullptr || count == 0 || IsNearZero(gain) || !std::isfinite(gain))
        return;
    if (IsNearOne(gain)) {
        for (unsigned int i = 0; i < count; i++)
            destination[i] += source[i];
        return;
    }
    T const g = static_cast<T>(gain);
    for (unsigned int i = 0; i < count; i++)
        destination[i] += source[i] * g;
}

namespace {

// destination[i] += source[i] × gain(i), the gain ramp stepped as ApplyGain
// steps it.
template <typename T>
void AddRamped(T* destination, T const* source, unsigned int count, T gain, T step)
{
    // The gain and step come already narrowed to T, and the sum is accumulated in T. Computing
    // start + i × step instead would round differently and break the bit-for-bit match with
    // ApplyGain.
    for (unsigned int i = 0; i < count; i++) {
        destination[i] += source[i] * gain;
        gain += step;
    }
}

// The sums of the mix's gain steps, built for wider vectors where the
// machine has them: each lane adds (or scales and adds) one sample, and a
// plain sum has no product a wider instruction set could fuse with it, so
// every version gives the same bits.
AK_TARGET_CLONES("avx512f", "avx2", "default")
void AddDoubleSamples(double* destination, double const* source, unsigned int count)
{
    for (unsigned int i = 0; i < count; i++)
        destination[i] += source[i];
}

// There is no avx512f version here, unlike the plain sum: that instruction set includes fused
// multiply-add, which rounds once where a product and a sum round twice, so the results could
// differ between machines.
AK_TARGET_CLONES("avx2", "default")
void AddScaledDoubleSamples(double* destination, double const* source, unsigned int count, double gain)
{
    for (unsigned int i = 0; i < count; i++)
        destination[i] += source[i] * gain;
}

inline void AddSamples(double* destination, double const* source, unsigned int count)
{
    AddDoubleSamples(destination, source, count);
}

inline void AddSamples(float* destination, float const* source, unsigned int count)
{
    for (unsigned int i = 0; i < count; i++)
        destination[i] += source[i];
}

inline void AddScaledSamples(double* destination, double const* source, unsigned int count, double gain)
{
    AddScaledDoubleSamples(destination, source, count, gain);
}

inline void AddScaledSamples(float* destination, float const* source, unsigned int count, float gain)
{
    for (unsigned int i = 0; i < count; i++)
        destination[i] += source[i] * gain;
}

}  // namespace

template <typename T>
void CopyAddWithGainRamp(T* destination, T const* source, unsigned int count, double startGain, double endGain)
{
    if (destination == nullptr || source == nullptr || count == 0)
        return;
    // These flags retrace what ApplyGain would do to a copy of the source. Where it would leave
    // the copy alone, the source is added unscaled, so a refused ramp still mixes, whereas
    // CopyAddWithGain adds nothing for a gain that is not finite.
    bool const refused = !std::isfinite(startGain) || !std::isfinite(endGain - startGain);
    bool const constant = !refused && std::fabs(endGain - startGain) <= kNearEpsilon;
    if (refused || (constant && IsNearOne(startGain)) || (!constant && IsNearOne(startGain) && IsNearOne(endGain))) {
        AddSamples(destination, source, count);
        return;
    }
    // Adding zeros is not idle work: -0 + +0 gives +0, so without this loop a -0 in the
    // destination would keep its sign and the bits would differ from adding a zeroed copy.
    if (constant && IsNearZero(startGain)) {
        for (unsigned int i = 0; i < count; i++)
            destination[i] += T(0);
        return;
    }
    if (constant) {
        AddScaledSamples(destination, source, count, static_cast<T>(startGain));
        return;
    }
    AddRamped(destination, source, count, static_cast<T>(startGain), static_cast<T>((endGain - startGain) / count));
}

template <typename T>
void FillWithNoise(T* samples, unsigned int count, double amplitude)
{
    if (samples == nullptr || count == 0)
        return;
    // Also catches a NaN amplitude.
    if (!(amplitude > kNearEpsilon)) {
        // No number is drawn on this path, so a silent fill does not advance the shared generator.
        memset(samples, 0, size_t(count) * sizeof(T));
        return;
    }
    // With amplitude 0.25 the factor is 0.5: a draw of 0 gives -0.25, a draw of 0.5 gives 0 and a
    // draw of 1 gives +0.25.
    double const twiceAmplitude = 2.0 * std::min(amplitude, 1.0);
    for (unsigned int i = 0; i < count; i++) {
        double const r = akrand::_lowRandom(0.0, 0.0, 1.0, 1.0);
        samples[i] = static_cast<T>(twiceAmplitude * (r - 0.5));
    }
}

// The template bodies are visible in this source alone, so a sample type missing from the
// instances below fails at link time in other callers.
#define QV_SIG_GAIN_INSTANCES(T)                                                                                       \
    template void ApplyGain<T>(T*, unsigned int, double);                                                              \
    template void ApplyGain<T>(T*, unsigned int, double, double);                                                      \
    template void CopyWithGain<T>(T*, T const*, unsigned int, double);                                                 \
    template void CopyAddWithGain<T>(T*, T const*, unsigned int, double);                                              \
    template void CopyAddWithGainRamp<T>(T*, T const*, unsigned int, double, double);                                  \
    template void FillWithNoise<T>(T*, unsigned int, double);

QV_SIG_GAIN_INSTANCES(float)
QV_SIG_GAIN_INSTANCES(double)

}  // namespace QVSig
