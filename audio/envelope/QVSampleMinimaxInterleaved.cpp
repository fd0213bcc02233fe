// The minimum and maximum of runs of interleaved frames, every channel at
// once: the envelopes' finest entries read straight from a block of
// interleaved samples (see internal/QVSampleMinimaxVectors.h for the NaN
// rule). Stereo is read in wide vectors where the machine has them; other
// channel counts go through a copy of one channel at a time, a cache-sized
// column of frames at a time.

#include "audio/envelope/QVSampleMinimax.h"
#include "audio/envelope/internal/QVSampleMinimaxVectors.h"

#include <algorithm>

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

// Whole stereo runs eight at a time, for the run lengths of the envelopes;
// the number of runs done.
__attribute__((target("avx2"))) unsigned long long StereoRunsByEight(float const* frames, unsigned long long runs,
                                                                     unsigned int runLength, QVSampleMinimax* left,
                                                                     QVSampleMinimax* right)
{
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
