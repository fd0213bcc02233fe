// The minimum and maximum of runs of interleaved frames, every channel at
// once: the envelopes' finest entries read straight from a block of
// interleaved samples (see internal/QVSampleMinimaxVectors.h for the NaN
// rule). Stereo is read in wide vectors where the machine has them; other
// channel counts go through a copy of one channel at a time, a cache-sized
// column of frames at a time.

#include "audio/envelope/QVSampleMinimax.h"
#include "audio/envelope/internal/QVSampleMinimaxVectors.h"

#include <algorithm>
#include <atomic>

using namespace QVSampleMinimaxVectors;

namespace {

// Frames of one channel copied out at a time.
constexpr unsigned int kColumnFrames = 1024;

void ChannelRuns(float const* frames, unsigned int channel, unsigned int channelCount, unsigned long long frameCount,
                 unsigned int runLength, QVSampleMinimax* entries)
{
    float const* const samples = frames + channel;
    if (runLength > kColumnFrames) {
        // Runs longer than a column: sample by sample.
        for (unsigned long long first = 0; first < frameCount; first += runLength) {
            unsigned long long const end = std::min(frameCount, first + runLength);
            float lowest = kInfinity<float>;
            float highest = -kInfinity<float>;
            for (unsigned long long f = first; f < end; ++f)
                Widen(samples[f * channelCount], &lowest, &highest);
            entries[first / runLength] = Pack(lowest, highest);
        }
        return;
    }
    unsigned long long const chunk = kColumnFrames / runLength * runLength;
    float column[kColumnFrames];
    for (unsigned long long first = 0; first < frameCount; first += chunk) {
        unsigned long long const n = std::min(chunk, frameCount - first);
        for (unsigned long long i = 0; i < n; ++i)
            column[i] = samples[(first + i) * channelCount];
        QVSampleMinimaxMakeRuns(column, n, runLength, entries + first / runLength);
    }
}

#if defined(__x86_64__)

// Eight vectors of partial extremes of stereo frames (lanes alternate left
// and right), one vector per run, folded into the extremes of each run,
// runs in order: one vector for the left channel, one for the right.
template <bool kMin>
__attribute__((target("avx2"))) void FoldStereoRuns(__m256 const* runs, __m256* left, __m256* right)
{
    // [0L 0R 0L 0R | 1L 1R 1L 1R] ...
    __m256 const s01 = FoldHalves<kMin>(runs[0], runs[1]);
    __m256 const s23 = FoldHalves<kMin>(runs[2], runs[3]);
    __m256 const s45 = FoldHalves<kMin>(runs[4], runs[5]);
    __m256 const s67 = FoldHalves<kMin>(runs[6], runs[7]);
    // [0L 0R 2L 2R | 1L 1R 3L 3R] and [4L 4R 6L 6R | 5L 5R 7L 7R]
    __m256 const t0 = Extreme<kMin>(_mm256_shuffle_ps(s01, s23, 0x44), _mm256_shuffle_ps(s01, s23, 0xEE));
    __m256 const t1 = Extreme<kMin>(_mm256_shuffle_ps(s45, s67, 0x44), _mm256_shuffle_ps(s45, s67, 0xEE));
    // [0L 1L 2L 3L | 0R 1R 2R 3R] and [4L 5L 6L 7L | 4R 5R 6R 7R]
    __m256i const order = _mm256_setr_epi32(0, 4, 2, 6, 1, 5, 3, 7);
    __m256 const a = _mm256_permutevar8x32_ps(t0, order);
    __m256 const b = _mm256_permutevar8x32_ps(t1, order);
    *left = _mm256_permute2f128_ps(a, b, 0x20);
    *right = _mm256_permute2f128_ps(a, b, 0x31);
}

// Eight runs of stereo frames, kVectors vectors of four frames a run, into
// eight entries of each channel.
template <unsigned int kVectors>
__attribute__((target("avx2"))) void EightStereoRuns(float const* frames, QVSampleMinimax* left, QVSampleMinimax* right)
{
    __m256 lowest[8];
    __m256 highest[8];
    EightRunExtremes<kVectors>(frames, lowest, highest);
    __m256 lowLeft, lowRight, highLeft, highRight;
    FoldStereoRuns<true>(lowest, &lowLeft, &lowRight);
    FoldStereoRuns<false>(highest, &highLeft, &highRight);
    StoreEntries(lowLeft, highLeft, left);
    StoreEntries(lowRight, highRight, right);
}

// The same in 512-bit vectors, where the machine has them: half the loads
// and comparisons per run. Eight vectors of partial extremes of stereo
// frames, one per run, folded into [8 left extremes | 8 right extremes],
// runs in order. Partial extremes hold no NaN, and the order in which
// extremes are combined changes no entry (only the sign of a zero, which
// scales to the same entry).
// GCC 12's 512-bit intrinsics start from an undefined vector it then warns of.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#if defined(__GNUC__) && !defined(__clang__)
// At -O1 the same shows as a possible use.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

template <bool kMin>
__attribute__((target("avx512f"))) inline __m512 Extreme512(__m512 a, __m512 b)
{
    return kMin ? _mm512_min_ps(a, b) : _mm512_max_ps(a, b);
}

template <bool kMin>
__attribute__((target("avx512f"))) __m512 FoldStereoRuns512(__m512 const* runs)
{
    // [run 2i, 256-bit halves folded | run 2i + 1, likewise]
    __m512 halves[4];
    for (unsigned int i = 0; i < 4; ++i)
        halves[i] = Extreme512<kMin>(_mm512_shuffle_f32x4(runs[2 * i], runs[2 * i + 1], 0x44),
                                     _mm512_shuffle_f32x4(runs[2 * i], runs[2 * i + 1], 0xEE));
    // [run 0 | run 1 | run 2 | run 3] and [run 4 | ... | run 7], 128 bits each
    __m512 const quarters0 = Extreme512<kMin>(_mm512_shuffle_f32x4(halves[0], halves[1], 0x88),
                                              _mm512_shuffle_f32x4(halves[0], halves[1], 0xDD));
    __m512 const quarters1 = Extreme512<kMin>(_mm512_shuffle_f32x4(halves[2], halves[3], 0x88),
                                              _mm512_shuffle_f32x4(halves[2], halves[3], 0xDD));
    // Each 128 bits k: [run k left, run k right, run k + 4 left, run k + 4 right]
    __m512 const pairs =
        Extreme512<kMin>(_mm512_shuffle_ps(quarters0, quarters1, 0x44), _mm512_shuffle_ps(quarters0, quarters1, 0xEE));
    __m512i const order = _mm512_setr_epi32(0, 4, 8, 12, 2, 6, 10, 14, 1, 5, 9, 13, 3, 7, 11, 15);
    return _mm512_permutexvar_ps(order, pairs);
}

// Sixteen extremes, already clamped to [-1, 1], scaled as ScaleClamped does.
__attribute__((target("avx512f"))) inline __m512i ScaleClamped512(__m512 values)
{
    __m512d const scale = _mm512_set1_pd(32767.0);
    __m256i const low = _mm512_cvttpd_epi32(_mm512_mul_pd(_mm512_cvtps_pd(_mm512_castps512_ps256(values)), scale));
    __m256 const upper = _mm256_castpd_ps(_mm512_extractf64x4_pd(_mm512_castps_pd(values), 1));
    __m256i const high = _mm512_cvttpd_epi32(_mm512_mul_pd(_mm512_cvtps_pd(upper), scale));
    return _mm512_inserti64x4(_mm512_castsi256_si512(low), high, 1);
}

// Eight entries of each channel from the extremes of eight runs, both as
// [8 left | 8 right], as StoreEntries makes them.
__attribute__((target("avx512f"))) inline void StoreStereoEntries512(__m512 low, __m512 high, QVSampleMinimax* left,
                                                                     QVSampleMinimax* right)
{
    __mmask16 const keep = _mm512_cmp_ps_mask(low, high, _CMP_LE_OQ);  // runs not made of NaNs only
    __m512 const one = _mm512_set1_ps(1.0f);
    __m512 const minusOne = _mm512_set1_ps(-1.0f);
    low = _mm512_max_ps(_mm512_min_ps(_mm512_maskz_mov_ps(keep, low), one), minusOne);
    high = _mm512_max_ps(_mm512_min_ps(_mm512_maskz_mov_ps(keep, high), one), minusOne);
    __m512i const words = _mm512_or_si512(_mm512_and_si512(ScaleClamped512(low), _mm512_set1_epi32(0xFFFF)),
                                          _mm512_slli_epi32(ScaleClamped512(high), 16));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(left), _mm512_castsi512_si256(words));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(right), _mm512_extracti64x4_epi64(words, 1));
}

// Eight runs of stereo frames, kVectors vectors of eight frames a run, into
// eight entries of each channel.
template <unsigned int kVectors>
__attribute__((target("avx512f"))) void EightStereoRuns512(float const* frames, QVSampleMinimax* left,
                                                           QVSampleMinimax* right)
{
    __m512 lowest[8];
    __m512 highest[8];
    for (unsigned int r = 0; r < 8; ++r) {
        float const* const run = frames + r * kVectors * 16;
        __m512 low = _mm512_set1_ps(kInfinity<float>);
        __m512 high = _mm512_set1_ps(-kInfinity<float>);
        for (unsigned int v = 0; v < kVectors; ++v) {
            __m512 const x = _mm512_loadu_ps(run + 16 * v);
            low = _mm512_min_ps(x, low);
            high = _mm512_max_ps(x, high);
        }
        lowest[r] = low;
        highest[r] = high;
    }
    StoreStereoEntries512(FoldStereoRuns512<true>(lowest), FoldStereoRuns512<false>(highest), left, right);
}

std::atomic<bool> sAllow512BitVectors{true};

bool Use512BitVectors()
{
    static bool const sHas = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx512f") != 0;
    }();
    return sHas && sAllow512BitVectors.load(std::memory_order_relaxed);
}

__attribute__((target("avx512f"))) unsigned long long StereoRunsByEight512(float const* frames, unsigned long long runs,
                                                                           unsigned int runLength,
                                                                           QVSampleMinimax* left,
                                                                           QVSampleMinimax* right)
{
    unsigned long long run = 0;
    if (runLength == 16) {
        for (; run + 8 <= runs; run += 8)
            EightStereoRuns512<2>(frames + run * 32, left + run, right + run);
    } else if (runLength == 32) {
        for (; run + 8 <= runs; run += 8)
            EightStereoRuns512<4>(frames + run * 64, left + run, right + run);
    }
    return run;
}

#pragma GCC diagnostic pop

// Whole stereo runs eight at a time, for the run lengths of the envelopes;
// the number of runs done.
__attribute__((target("avx2"))) unsigned long long StereoRunsByEight(float const* frames, unsigned long long runs,
                                                                     unsigned int runLength, QVSampleMinimax* left,
                                                                     QVSampleMinimax* right)
{
    if (Use512BitVectors())
        return StereoRunsByEight512(frames, runs, runLength, left, right);
    unsigned long long run = 0;
    if (runLength == 16) {
        for (; run + 8 <= runs; run += 8)
            EightStereoRuns<4>(frames + run * 32, left + run, right + run);
    } else if (runLength == 32) {
        for (; run + 8 <= runs; run += 8)
            EightStereoRuns<8>(frames + run * 64, left + run, right + run);
    }
    return run;
}

#endif

}  // namespace

void QVSampleMinimaxVectors::Allow512BitVectors(bool allow)
{
#if defined(__x86_64__)
    sAllow512BitVectors.store(allow, std::memory_order_relaxed);
#else
    (void)allow;
#endif
}

void QVSampleMinimaxMakeInterleavedRuns(float const* frames, unsigned int channelCount, unsigned long long frameCount,
                                        unsigned int runLength, QVSampleMinimax* const* entries,
                                        unsigned int entryCount)
{
    if (frames == nullptr || entries == nullptr || channelCount == 0 || frameCount == 0 || runLength == 0)
        return;
    entryCount = std::min(entryCount, channelCount);
    if (channelCount == 1) {
        if (entryCount == 1)
            QVSampleMinimaxMakeRuns(frames, frameCount, runLength, entries[0]);
        return;
    }
    unsigned long long done = 0;  // frames of whole runs done in wide vectors
#if defined(__x86_64__)
    if (channelCount == 2 && entryCount == 2 && entries[0] != nullptr && entries[1] != nullptr && HasAvx2())
        done = StereoRunsByEight(frames, frameCount / runLength, runLength, entries[0], entries[1]) * runLength;
#endif
    for (unsigned int c = 0; c < entryCount; ++c) {
        if (entries[c] != nullptr && done < frameCount)
            ChannelRuns(frames + done * channelCount, c, channelCount, frameCount - done, runLength,
                        entries[c] + done / runLength);
    }
}
