#pragma once

// The pieces shared by the vectorised min/max kernels of the envelopes.
//
// Extremes start at +infinity and -infinity and each new sample is compared
// with the extreme so far, the sample first: min and max answer their second
// operand when the first is NaN, so NaN samples are passed over without a
// test of their own, and only a run of nothing but NaNs ends with its
// minimum above its maximum (it packs to {0, 0}, as a lone NaN scales to 0).
// Float runs are compared as floats: the order is the same as once widened
// to double, and only the two extremes of a run are widened and scaled.
//
// The AVX2 pieces are built for that instruction set only; callers choose
// them at run time with HasAvx2().

#include "audio/envelope/QVSampleMinimax.h"

#include <limits>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace QVSampleMinimaxVectors {

// Whether the stereo kernels may use 512-bit vectors where the machine has
// them (the default); tests turn them off to run the 256-bit kernels too.
void Allow512BitVectors(bool allow);

template <class T>
constexpr T kInfinity = std::numeric_limits<T>::infinity();

// The entry of a run whose extremes are known.
template <class T>
inline QVSampleMinimax Pack(T lowest, T highest)
{
    if (lowest > highest)  // nothing but NaNs
        return kQVNullSampleMinimax;
    return {QVSampleMinimaxScale(static_cast<double>(lowest)), QVSampleMinimaxScale(static_cast<double>(highest))};
}

template <class T>
inline void Widen(T sample, T* lowest, T* highest)
{
    *lowest = sample < *lowest ? sample : *lowest;
    *highest = sample > *highest ? sample : *highest;
}

#if defined(__x86_64__)

inline bool HasAvx2()
{
    static bool const sHas = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return sHas;
}

template <bool kMin>
__attribute__((target("avx2"))) inline __m256 Extreme(__m256 a, __m256 b)
{
    return kMin ? _mm256_min_ps(a, b) : _mm256_max_ps(a, b);
}

// Two vectors of extremes with their 128-bit halves folded together:
// [a's halves, 4 lanes | b's halves, 4 lanes].
template <bool kMin>
__attribute__((target("avx2"))) inline __m256 FoldHalves(__m256 a, __m256 b)
{
    return Extreme<kMin>(_mm256_permute2f128_ps(a, b, 0x20), _mm256_permute2f128_ps(a, b, 0x31));
}

// Eight extremes, already clamped to [-1, 1], widened to double, scaled by
// 32767 and truncated toward zero, as QVSampleMinimaxScale does.
__attribute__((target("avx2"))) inline __m256i ScaleClamped(__m256 values)
{
    __m256d const scale = _mm256_set1_pd(32767.0);
    __m128i const low = _mm256_cvttpd_epi32(_mm256_mul_pd(_mm256_cvtps_pd(_mm256_castps256_ps128(values)), scale));
    __m128i const high = _mm256_cvttpd_epi32(_mm256_mul_pd(_mm256_cvtps_pd(_mm256_extractf128_ps(values, 1)), scale));
    return _mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1);
}

// The lane-wise extremes of eight consecutive runs of kVectors vectors of
// eight floats each (a NaN loses every comparison, so it is passed over).
template <unsigned int kVectors>
__attribute__((target("avx2"))) inline void EightRunExtremes(float const* values, __m256 lowest[8], __m256 highest[8])
{
    for (unsigned int r = 0; r < 8; ++r) {
        float const* const run = values + r * kVectors * 8;
        __m256 low = _mm256_set1_ps(kInfinity<float>);
        __m256 high = _mm256_set1_ps(-kInfinity<float>);
        for (unsigned int v = 0; v < kVectors; ++v) {
            __m256 const x = _mm256_loadu_ps(run + 8 * v);
            low = _mm256_min_ps(x, low);
            high = _mm256_max_ps(x, high);
        }
        lowest[r] = low;
        highest[r] = high;
    }
}

// Eight consecutive entries from the extremes of eight runs.
__attribute__((target("avx2"))) inline void StoreEntries(__m256 low, __m256 high, QVSampleMinimax* entries)
{
    // Runs of nothing but NaNs become {0, 0}; then everything is clamped.
    __m256 const onlyNaN = _mm256_cmp_ps(low, high, _CMP_GT_OQ);
    __m256 const one = _mm256_set1_ps(1.0f);
    __m256 const minusOne = _mm256_set1_ps(-1.0f);
    low = _mm256_max_ps(_mm256_min_ps(_mm256_andnot_ps(onlyNaN, low), one), minusOne);
    high = _mm256_max_ps(_mm256_min_ps(_mm256_andnot_ps(onlyNaN, high), one), minusOne);
    // Minimum in the low half of each 32-bit entry, maximum in the high half.
    __m256i const words = _mm256_or_si256(_mm256_and_si256(ScaleClamped(low), _mm256_set1_epi32(0xFFFF)),
                                          _mm256_slli_epi32(ScaleClamped(high), 16));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(entries), words);
}

#endif

}  // namespace QVSampleMinimaxVectors
