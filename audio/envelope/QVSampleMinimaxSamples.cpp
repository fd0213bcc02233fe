// The minimum and maximum of runs of one channel's samples, the envelopes'
// finest entries (see internal/QVSampleMinimaxVectors.h for the NaN rule).

#include "audio/envelope/QVSampleMinimax.h"
#include "audio/envelope/internal/QVSampleMinimaxVectors.h"

using namespace QVSampleMinimaxVectors;

namespace {

// Serves double samples, and float samples where the SSE2 code isn't built. A NaN sample fails
// both comparisons in Widen and changes nothing. With a count of 0 the extremes stay at their
// starting infinities, minimum above maximum, which Pack turns into the null entry.
template <class T>
QVSampleMinimax ScalarRun(T const* samples, unsigned int count)
{
    T lowest = kInfinity<T>;
    T highest = -kInfinity<T>;
    for (unsigned int i = 0; i < count; ++i)
        Widen(samples[i], &lowest, &highest);
    return Pack(lowest, highest);
}

#if defined(__x86_64__)

// One run, four samples at a time (SSE2 is on every x86-64).
QVSampleMinimax FloatRun(float const* samples, unsigned int count)
{
    __m128 lowest = _mm_set1_ps(kInfinity<float>);
    __m128 highest = _mm_set1_ps(-kInfinity<float>);
    unsigned int i = 0;
    for (; i + 4 <= count; i += 4) {
        __m128 const x = _mm_loadu_ps(samples + i);
        // The sample has to stay the first operand. Swapped, a NaN would replace the extreme in
        // its lane and the sample after it would replace the NaN, losing everything seen before.
        lowest = _mm_min_ps(x, lowest);
        highest = _mm_max_ps(x, highest);
    }
    // Folds four lanes to one: lanes 2 and 3 are compared with 0 and 1, then lane 1 with lane 0.
    // Lanes 3, 1, 2, 5 give 2 and 1, then 1. No lane holds a NaN by now, so operand order no
    // longer matters.
    lowest = _mm_min_ps(lowest, _mm_movehl_ps(lowest, lowest));
    lowest = _mm_min_ss(lowest, _mm_shuffle_ps(lowest, lowest, 1));
    highest = _mm_max_ps(highest, _mm_movehl_ps(highest, highest));
    highest = _mm_max_ss(highest, _mm_shuffle_ps(highest, highest, 1));
    float low = _mm_cvtss_f32(lowest);
    float high = _mm_cvtss_f32(highest);
    // The up to three samples left over; for a count of 10 the vectors take samples 0 to 7 and
    // this loop 8 and 9. A run shorter than four is done here entirely, starting from the
    // infinities.
    for (; i < count; ++i)
        Widen(samples[i], &low, &high);
    return Pack(low, high);
}

// Eight vectors of partial extremes, one per run, folded into one vector
// holding the extreme of each run, runs in order.
template <bool kMin>
__attribute__((target("avx2"))) __m256 FoldRuns(__m256 const* runs)
{
    // [0 0 0 0 | 1 1 1 1] ... [6 6 6 6 | 7 7 7 7]
    __m256 const s01 = FoldHalves<kMin>(runs[0], runs[1]);
    __m256 const s23 = FoldHalves<kMin>(runs[2], runs[3]);
    __m256 const s45 = FoldHalves<kMin>(runs[4], runs[5]);
    __m256 const s67 = FoldHalves<kMin>(runs[6], runs[7]);
    // [0 0 2 2 | 1 1 3 3] and [4 4 6 6 | 5 5 7 7]
    __m256 const t0 = Extreme<kMin>(_mm256_shuffle_ps(s01, s23, 0x44), _mm256_shuffle_ps(s01, s23, 0xEE));
    // Selector 0x44 takes lanes 0 and 1 of both sources in each half, 0xEE lanes 2 and 3, so
    // partial extremes of the same run meet and four per run become two. Below, 0x88 takes the
    // even lanes and 0xDD the odd ones, leaving one.
    __m256 const t1 = Extreme<kMin>(_mm256_shuffle_ps(s45, s67, 0x44), _mm256_shuffle_ps(s45, s67, 0xEE));
    // [0 2 4 6 | 1 3 5 7], then in order
    __m256 const r = Extreme<kMin>(_mm256_shuffle_ps(t0, t1, 0x88), _mm256_shuffle_ps(t0, t1, 0xDD));
    // The shuffles above work within 128-bit halves and leave even runs in the low half, odd runs
    // in the high one; only a permute across halves can interleave them.
    return _mm256_permutevar8x32_ps(r, _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7));
}

// Eight runs of kVectors × 8 samples into eight entries.
template <unsigned int kVectors>
__attribute__((target("avx2"))) void EightFloatRuns(float const* samples, QVSampleMinimax* entries)
{
    // Element r belongs to run r. With kVectors 2, its lane k holds the extreme of that run's
    // samples k and k + 8.
    __m256 lowest[8];
    __m256 highest[8];
    EightRunExtremes<kVectors>(samples, lowest, highest);
    StoreEntries(FoldRuns<true>(lowest), FoldRuns<false>(highest), entries);
}

// Whole runs eight at a time, for the run lengths of the envelopes; the
// number of runs done.
__attribute__((target("avx2"))) unsigned long long FloatRunsByEight(float const* samples, unsigned long long runs,
                                                                    unsigned int runLength, QVSampleMinimax* entries)
{
    unsigned long long run = 0;
    // Any other run length falls through with 0 runs done, so the caller does them all singly.
    // With 20 runs of 16, this does 16 and leaves 4.
    if (runLength == 16) {
        for (; run + 8 <= runs; run += 8)
            EightFloatRuns<2>(samples + run * 16, entries + run);
    } else if (runLength == 32) {
        for (; run + 8 <= runs; run += 8)
            EightFloatRuns<4>(samples + run * 32, entries + run);
    }
    return run;
}

#else

QVSampleMinimax FloatRun(float const* samples, unsigned int count) { return ScalarRun(samples, count); }

#endif

}  // namespace

QVSampleMinimax QVSampleMinimaxMakeWithSamples(float const* samples, unsigned int count)
{
    if (samples == nullptr || count == 0)
        return kQVNullSampleMinimax;
    return FloatRun(samples, count);
}

QVSampleMinimax QVSampleMinimaxMakeWithSamples(double const* samples, unsigned int count)
{
    if (samples == nullptr || count == 0)
        return kQVNullSampleMinimax;
    return ScalarRun(samples, count);
}

// Entries needs room for count / runLength entries, plus one when a shorter run is left at the
// end. For 300 samples in runs of 16 that is 19: AVX2 fills entries 0 to 15, the loop 16 and 17,
// and the last 12 samples give entry 18.
void QVSampleMinimaxMakeRuns(float const* samples, unsigned long long count, unsigned int runLength,
                             QVSampleMinimax* entries)
{
    if (samples == nullptr || entries == nullptr || count == 0 || runLength == 0)
        return;
    unsigned long long const runs = count / runLength;
    unsigned long long run = 0;
#if defined(__x86_64__)
    // Without this test, a processor lacking AVX2 would meet instructions it can't execute.
    if (HasAvx2())
        run = FloatRunsByEight(samples, runs, runLength, entries);
#endif
    for (; run < runs; ++run)
        entries[run] = FloatRun(samples + run * runLength, runLength);
    // Here run equals runs, so the entry follows the last whole run. The remainder is below
    // runLength, so the cast loses nothing.
    if (runs * runLength < count)
        entries[run] = FloatRun(samples + run * runLength, static_cast<unsigned int>(count - runs * runLength));
}

void QVSampleMinimaxMakeRuns(double const* samples, unsigned long long count, unsigned int runLength,
                             QVSampleMinimax* entries)
{
    if (samples == nullptr || entries == nullptr || count == 0 || runLength == 0)
        return;
    unsigned long long const runs = count / runLength;
    unsigned long long run = 0;
    for (; run < runs; ++run)
        entries[run] = ScalarRun(samples + run * runLength, runLength);
    if (runs * runLength < count)
        entries[run] = ScalarRun(samples + run * runLength, static_cast<unsigned int>(count - runs * runLength));
}
