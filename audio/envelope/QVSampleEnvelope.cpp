/*
 * Keeps a min/max pyramid per channel, with every group of a channel in one block and a single
 * table of group offsets shared by all channels. Allocate lays out that table and the blocks, and
 * has to succeed before samples can go in. The two integrate methods then write group 0 from
 * planar or interleaved samples, rebuild the groups above it through UpdateUpperGroups, and last
 * of all advance the published frame count. Readers work from that count: it tells them how many
 * leading entries of a group are final, and MinimaxPtrConst gives them the entries.
 */
#include "audio/envelope/QVSampleEnvelope.h"

#include "audio/format/QVAudioResourcePrefs.h"
#include "audio/buffers/QXSampleBuffer.h"
#include "audio/envelope/internal/QVSampleMinimaxVectors.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

// Samples per entry of group 0, and entries of a group per entry of the
// group above, by memory optimisation level.
static constexpr unsigned int kFirstGroupSamplesByMinimax[kQVEnvelopeMemoryOptimizationLevelMax + 1] = {16, 16, 32};
// Each factor must be at least 2: with 1 the counts in Allocate would never shrink to a single
// entry and its loops would not end. UpdateUpperGroups has specialised loops for 2 and 4.
static constexpr unsigned int kGroupToSubGroupDivideCoeff[kQVEnvelopeMemoryOptimizationLevelMax + 1] = {2, 4, 4};

// Sizes the stack column in IntegrateInterleavedSamples. A lead takes at most h - 1 frames, so 31
// with the largest group size here.
static constexpr unsigned int kMaxFirstGroupSize = 32;
static_assert(kFirstGroupSamplesByMinimax[0] <= kMaxFirstGroupSize &&
                  kFirstGroupSamplesByMinimax[1] <= kMaxFirstGroupSize &&
                  kFirstGroupSamplesByMinimax[2] <= kMaxFirstGroupSize,
              "a lead of frames fits in a column");

// Group offsets are 32-bit entry indices.
static constexpr unsigned long long kMaxMinimaxCountPerChannel = 0xFFFFFFFFull;

QVSampleEnvelope::QVSampleEnvelope()
{
    // The clamp keeps a larger preference value from indexing past the two tables.
    mOptimizationLevel =
        std::min(QVAudioResourcePrefs::sShared.envelopeMemoryOptimizationLevel, kQVEnvelopeMemoryOptimizationLevelMax);
    mFirstGroupSize = kFirstGroupSamplesByMinimax[mOptimizationLevel];
    mDivideFactor = kGroupToSubGroupDivideCoeff[mOptimizationLevel];
}

QVSampleEnvelope::~QVSampleEnvelope() { Free(); }

bool QVSampleEnvelope::Allocate(unsigned int channelCount, unsigned long long frameCount, double sampleRate, bool clean)
{
    // The same shape keeps its blocks (the provider re-prepares its envelope
    // for every load of the same sound).
    if (frameCount != 0 && channelCount == mChannels.Count() && frameCount == mFrameCount &&
        mGroupOffsets.Count() >= 2) {
        // Without clean the old entries stay in place and count as undefined until they are
        // integrated again.
        if (clean)
            Zeroset();
        // Needed without clean too: with the count at 0, ReadyMinimaxCountInGroup reports none of
        // the previous sound's entries as ready.
        mIntegratedFrames.store(0, std::memory_order_release);
        mSampleRate = sampleRate;
        return true;
    }

    Free();
    // Comes after Free, which sets the rate to 0, so that the early returns below also leave the
    // new rate in place.
    mSampleRate = sampleRate;
    if (channelCount == 0 && frameCount == 0)
        return false;
    // The channel count is kept even when there are no frames; such an envelope has channels but
    // no group.
    mChannels.SetCount(channelCount);
    if (frameCount == 0)
        return false;

    // Group 0 has one entry per started run of h samples; each further group
    // one per started run of d entries, up to a group of a single entry.
    unsigned long long const h = mFirstGroupSize;
    unsigned long long const d = mDivideFactor;
    // Rounded up, so a short last run gets an entry as well. With h 16 and d 4, 100 frames give
    // groups of 7, 2 and 1 entries, 10 in total, and the offsets 0, 7, 9, 10.
    unsigned long long entries = (frameCount + h - 1) / h;
    unsigned long long total = 0;
    unsigned int groupCount = 1;
    // This first walk only counts, in 64 bits, so that the limit is tested before any offset is
    // narrowed to 32 bits.
    for (unsigned long long count = entries; count > 1; count = (count + d - 1) / d) {
        total += count;
        ++groupCount;
    }
    total += 1;
    if (total > kMaxMinimaxCountPerChannel) {
        // No block has been allocated yet, so dropping the slots leaks nothing.
        mChannels.Clear();
        return false;
    }

    mGroupOffsets.Reserve(groupCount + 1);
    mGroupOffsets.Push(0);
    total = 0;
    for (unsigned long long count = entries; count > 1; count = (count + d - 1) / d) {
        total += count;
        mGroupOffsets.Push(static_cast<unsigned int>(total));
    }
    total += 1;
    // The closing offset lets the size of the last group be found by subtraction like that of the
    // others.
    mGroupOffsets.Push(static_cast<unsigned int>(total));

    size_t const blockBytes = static_cast<size_t>(total) * sizeof(QVSampleMinimax);
    for (unsigned int channel = 0; channel < channelCount; ++channel) {
        // UpdateUpperGroups may read entries just past the integrated ones; clean makes those
        // zeros instead of indeterminate values.
        void* block = clean ? calloc(1, blockBytes) : malloc(blockBytes);
        if (block == nullptr) {
            // Only the slots before this channel hold blocks from this call, so the rollback stops
            // there.
            for (unsigned int done = 0; done < channel; ++done)
                free(mChannels[done]);
            mChannels.Clear();
            mGroupOffsets.Clear();
            return false;
        }
        mChannels[channel] = static_cast<QVSampleMinimax*>(block);
    }

    // Set only once every block is there; after a failure these stay at the zeros that Free left.
    mMinimaxCountPerChannel = total;
    mFrameCount = frameCount;
    mUsedMemory = total * channelCount * sizeof(QVSampleMinimax);
    return true;
}

void QVSampleEnvelope::Free()
{
    if (mChannels.IsEmpty() && mGroupOffsets.IsEmpty())
        return;
    // Pointers obtained from MinimaxPtrConst point into these blocks and end here, so readers must
    // have finished.
    for (QVSampleMinimax* block : mChannels)
        free(block);
    mChannels.Clear();
    mGroupOffsets.Clear();
    mMinimaxCountPerChannel = 0;
    mFrameCount = 0;
    mSampleRate = 0.0;
    mUsedMemory = 0;
    mIntegratedFrames.store(0, std::memory_order_release);
}

// Overwrites entries that may already be published, so no reader may be at work on the envelope
// meanwhile.
void QVSampleEnvelope::Zeroset()
{
    size_t const blockBytes = static_cast<size_t>(mMinimaxCountPerChannel) * sizeof(QVSampleMinimax);
    for (QVSampleMinimax* block : mChannels) {
        if (block != nullptr)
            memset(block, 0, blockBytes);
    }
    mIntegratedFrames.store(0, std::memory_order_release);
}

// One less than the offsets, as the last of them only marks the end.
unsigned int QVSampleEnvelope::GroupCount() const { return mGroupOffsets.IsEmpty() ? 0 : mGroupOffsets.Count() - 1; }

unsigned int QVSampleEnvelope::MinimaxCountInGroup(unsigned int group) const
{
    if (group >= GroupCount())
        return 0;
    return mGroupOffsets[group + 1] - mGroupOffsets[group];
}

unsigned int QVSampleEnvelope::ReadyMinimaxCountInGroup(unsigned int group) const
{
    unsigned int const count = MinimaxCountInGroup(group);
    // Loaded once, so that the test and the division below agree even while the writer moves on.
    unsigned long long const integrated = IntegratedFrameCount();
    // With the whole sound in, the short last entry counts too: 200 frames at h 16 make 13
    // entries, where the division below would give 12.
    if (count == 0 || integrated >= mFrameCount)
        return count;
    // An entry of group g covers h * d^g frames; the last one may cover
    // fewer, but it is ready only with the whole sound.
    unsigned long long cover = mFirstGroupSize;
    // Stops as soon as an entry covers more than what is integrated: the quotient is 0 from there
    // on, and cover cannot grow until it overflows. With h 16, d 4 and 130 of 200 frames in, group
    // 0 has 8 ready entries, group 1 has 2 and group 2 none.
    for (unsigned int g = 0; g < group && cover <= integrated; ++g)
        cover *= mDivideFactor;
    return static_cast<unsigned int>(std::min<unsigned long long>(integrated / cover, count));
}

void QVSampleEnvelope::PublishIntegrated(unsigned long long firstFrame, unsigned long long frameCount)
{
    // Relaxed is enough here, because the integrating thread is the only writer and reads back its
    // own value.
    unsigned long long const integrated = mIntegratedFrames.load(std::memory_order_relaxed);
    unsigned long long const end = std::min(firstFrame + frameCount, mFrameCount);
    // The count never moves back or jumps a gap. With 100 frames in, a block over 90 to 150
    // publishes 150, while one starting at 120 or ending at 80 changes nothing.
    if (firstFrame <= integrated && end > integrated)
        mIntegratedFrames.store(end, std::memory_order_release);
}

unsigned int QVSampleEnvelope::EstimateGroupLevel(double samplesByPixel) const
{
    unsigned int const groups = GroupCount();
    // Written as a negated comparison so that a NaN zoom also gives group 0.
    if (groups < 2 || !(samplesByPixel >= mFirstGroupSize))
        return 0;
    // floor(log_d(samplesByPixel / h)), walked in exact powers so that a zoom
    // of exactly h × d^g picks group g.
    unsigned int group = 0;
    double cover = mFirstGroupSize;
    // With h 16 and d 4, a zoom of 300 walks 16, 64, 256 and stops at group 2, since 1024 exceeds
    // 300.
    while (group + 1 < groups && cover * mDivideFactor <= samplesByPixel) {
        cover *= mDivideFactor;
        ++group;
    }
    return group;
}

unsigned long long QVSampleEnvelope::ComputeSamplesByPixel(unsigned int group) const
{
    if (group >= GroupCount())
        return 0;
    // The nominal span, 32 × 4^3 = 2048 for group 3 at level 2; the last entry of a group may
    // stand for fewer frames.
    return static_cast<unsigned long long>(std::pow(static_cast<double>(mDivideFactor), static_cast<double>(group)) *
                                           mFirstGroupSize);
}

QVSampleMinimax const* QVSampleEnvelope::MinimaxPtrConst(unsigned int channel, unsigned int group,
                                                         unsigned long long index) const
{
    // A missing group has 0 entries, so the index test rejects it before its offset is read.
    // Readiness is not tested: a reader beside the writer must first compare its index with
    // ReadyMinimaxCountInGroup.
    if (channel >= mChannels.Count() || mChannels[channel] == nullptr || index >= MinimaxCountInGroup(group))
        return nullptr;
    return mChannels[channel] + mGroupOffsets[group] + index;
}

#if defined(__x86_64__)

// Each pair of 32-bit entries of a vector combined with the entry next to it
// (kSwap 0xB1) or the pair next to it (kSwap 0x4E): the smaller minimum in
// the low half, the larger maximum in the high half.
template <int kSwap>
__attribute__((target("avx2"))) static inline __m256i CombineNeighbours(__m256i entries)
{
    __m256i const other = _mm256_shuffle_epi32(entries, kSwap);
    // Both operations work on every 16-bit half; mask 0xAA then takes the odd halves, the
    // maximums, from the second. {-5, 3} next to {-2, 9} leaves {-5, 9} in both places.
    return _mm256_blend_epi16(_mm256_min_epi16(entries, other), _mm256_max_epi16(entries, other), 0xAA);
}

__attribute__((target("avx2"))) static inline __m256i LoadEntries(QVSampleMinimax const* entries)
{
    // An unaligned load, since a run can start at any 4-byte entry.
    return _mm256_loadu_si256(reinterpret_cast<__m256i const*>(entries));
}

// Runs of 2 or 4 entries, eight runs at a time; the number of runs done.
template <unsigned int kFactor>
__attribute__((target("avx2"))) static unsigned long long
CombineRunsByEight(QVSampleMinimax const* below, unsigned long long runs, QVSampleMinimax* entries)
{
    unsigned long long run = 0;
    // Stops short of a partial batch, so no load passes the last run: of 19 runs it does 16 and
    // leaves 3 to the caller.
    for (; run + 8 <= runs; run += 8) {
        __m256i result;
        if constexpr (kFactor == 2) {
            // Each run's entry in its first word: [0 . 1 . | 2 . 3 .] and [4 . 5 . | 6 . 7 .].
            __m256i const a = CombineNeighbours<0xB1>(LoadEntries(below + run * 2));
            __m256i const b = CombineNeighbours<0xB1>(LoadEntries(below + run * 2 + 8));
            // The shuffle works within 128-bit lanes and gives runs [0 1 4 5 | 2 3 6 7]; the
            // permute then swaps the middle 64-bit pairs to put them in order. The float casts
            // only relabel the bits.
            __m256 const picked = _mm256_shuffle_ps(_mm256_castsi256_ps(a), _mm256_castsi256_ps(b), 0x88);
            result = _mm256_permute4x64_epi64(_mm256_castps_si256(picked), 0xD8);
        } else {
            // Each run's entry in all its four words: [0 0 0 0 | 1 1 1 1] and so on.
            __m256i const first = _mm256_setr_epi32(0, 4, 0, 4, 0, 4, 0, 4);
            // Vector v ends up holding runs 2v and 2v + 1, alternating over all eight words.
            __m256i runsOf[4];
            for (unsigned int v = 0; v < 4; ++v)
                runsOf[v] = _mm256_permutevar8x32_epi32(
                    CombineNeighbours<0x4E>(CombineNeighbours<0xB1>(LoadEntries(below + run * 4 + 8 * v))), first);
            // The blends give [0 1 2 3 | 0 1 2 3] and the same for runs 4 to 7; joining their low
            // lanes yields the eight runs in order.
            __m256i const low = _mm256_blend_epi32(runsOf[0], runsOf[1], 0xCC);
            __m256i const high = _mm256_blend_epi32(runsOf[2], runsOf[3], 0xCC);
            result = _mm256_permute2x128_si256(low, high, 0x20);
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(entries + run), result);
    }
    return run;
}

#endif

// Entries of runs of kFactor entries of the group below, for the factors of
// the levels: the same as QVSampleMinimaxMakeWithMinimaxs of each run, eight
// runs at a time in wide vectors where the machine has them, the rest in
// straight-line code.
template <unsigned int kFactor>
static void CombineRuns(QVSampleMinimax const* below, unsigned long long runs, QVSampleMinimax* entries)
{
    unsigned long long run = 0;
#if defined(__x86_64__)
    // Tested at run time because the wide code is compiled for AVX2 whatever the build targets.
    // The loop below continues from the run it returns.
    if (QVSampleMinimaxVectors::HasAvx2())
        run = CombineRunsByEight<kFactor>(below, runs, entries);
#endif
    for (; run < runs; ++run) {
        QVSampleMinimax const* const source = below + run * kFactor;
        // Starts from the run's own first entry, not from 0, which would be a false minimum for a
        // run of positive entries only.
        short low = source[0].min;
        short high = source[0].max;
        for (unsigned int k = 1; k < kFactor; ++k) {
            low = std::min(low, source[k].min);
            high = std::max(high, source[k].max);
        }
        entries[run] = {low, high};
    }
}

void QVSampleEnvelope::UpdateUpperGroups(QVSampleMinimax* block, unsigned long long firstTouched,
                                         unsigned long long touchedCount) const
{
    unsigned long long const d = mDivideFactor;
    unsigned int const groups = GroupCount();
    // Must go from the bottom up, since each group is computed from the one just rewritten.
    for (unsigned int group = 1; group < groups; ++group) {
        QVSampleMinimax const* below = block + mGroupOffsets[group - 1];
        unsigned long long const belowCount = mGroupOffsets[group] - mGroupOffsets[group - 1];
        QVSampleMinimax* entries = block + mGroupOffsets[group];

        // From the touched start aligned down to a run of d, over the touched
        // entries plus one run of slack for that alignment.
        unsigned long long const start = firstTouched / d * d;
        // The cap at belowCount matters because the next group lies directly behind this one in
        // the block, and its entries would otherwise be read as sources.
        unsigned long long const sourceCount = std::min(start + touchedCount + d, belowCount) - start;
        unsigned long long entry = start / d;
        unsigned long long const whole = sourceCount / d;
        if (d == 4)
            CombineRuns<4>(below + start, whole, entries + entry);
        else if (d == 2)
            CombineRuns<2>(below + start, whole, entries + entry);
        else
            for (unsigned long long run = 0; run < whole; ++run)
                entries[entry + run] = QVSampleMinimaxMakeWithMinimaxs(below + start + run * d, mDivideFactor);
        entry += whole;
        unsigned long long const done = whole * d;
        // Fewer than d entries left over make an entry of their own. A group of 13 with d 4 gives
        // three whole runs and a fourth entry from the last one alone.
        if (done < sourceCount)
            entries[entry++] =
                QVSampleMinimaxMakeWithMinimaxs(below + start + done, static_cast<unsigned int>(sourceCount - done));

        // The entries written here become the touched range for the group above.
        firstTouched = start / d;
        touchedCount = (sourceCount + d - 1) / d;
    }
}

// The channels a checked range visits: all from 0, or the one it names.
static void RangeChannels(QVSampleRange const& range, unsigned int channelCount, unsigned int* first,
                          unsigned int* count)
{
    // The cast relies on the range having passed QVSampleRangeCheck.
    if (range.channel == kQVSampleRangeAllChannels) {
        *first = 0;
        *count = channelCount;
    } else {
        *first = static_cast<unsigned int>(range.channel);
        *count = 1;
    }
}

template <typename T>
bool QVSampleEnvelope::IntegrateSamples(QXSampleBuffer<T> const& buffer, QVSampleRange const& envelopeRange,
                                        QVSampleRange const& bufferRange)
{
    // Working copies: the check gets them by pointer, and everything after it reads these, not the
    // caller's ranges.
    QVSampleRange des = envelopeRange;
    QVSampleRange src = bufferRange;
    if (!QVSampleRangeCheck("IntegrateSamples", "Des", &des, *this) ||
        !QVSampleRangeCheck("IntegrateSamples", "Src", &src, buffer))
        return false;
    unsigned long long const n = std::min(des.frameCount, src.frameCount);
    if (n == 0 || mGroupOffsets.Count() < 2)
        return true;

    unsigned int desFirst, desCount, srcFirst, srcCount;
    RangeChannels(des, ChannelCount(), &desFirst, &desCount);
    RangeChannels(src, buffer.ChannelCount(), &srcFirst, &srcCount);
    unsigned int const pairs = std::min(desCount, srcCount);

    unsigned long long const h = mFirstGroupSize;
    // With h 16, a block of 100 frames from frame 40 starts in entry 2 with a lead of 8. Its first
    // 8 frames finish that entry and the other 92 fill entries 3 to 8, the last one partly.
    unsigned long long const firstEntry = des.firstFrame / h;
    unsigned long long const lead = des.firstFrame % h;
    for (unsigned int pair = 0; pair < pairs; ++pair) {
        QVSampleMinimax* block = mChannels[desFirst + pair];
        T const* samples = buffer.SamplePtrConst(srcFirst + pair, src.firstFrame);
        if (block == nullptr || samples == nullptr)
            continue;

        // Group 0 in runs aligned on its entries. A block starting inside an
        // entry completes it: the entry already holds the frames before it.
        unsigned long long entry = firstEntry;
        unsigned long long done = 0;
        if (lead != 0) {
            done = std::min(n, h - lead);
            // The stored entry is merged, not replaced, so the frames before the lead must have
            // been integrated already.
            QVSampleMinimax both[2] = {block[entry],
                                       QVSampleMinimaxMakeWithSamples(samples, static_cast<unsigned int>(done))};
            block[entry++] = QVSampleMinimaxMakeWithMinimaxs(both, 2);
        }
        if (done < n) {
            QVSampleMinimaxMakeRuns(samples + done, n - done, mFirstGroupSize, block + entry);
            entry += (n - done + h - 1) / h;
        }

        UpdateUpperGroups(block, firstEntry, entry - firstEntry);
    }
    // Comes after all channels and groups are written: the release store is what makes those
    // entries visible to a reader that loads the count.
    PublishIntegrated(des.firstFrame, n);
    return true;
}

bool QVSampleEnvelope::IntegrateInterleavedSamples(float const* frames, unsigned int channelCount,
                                                   unsigned long long firstFrame, unsigned long long frameCount)
{
    // Subtracting after the first comparison avoids the wrap that firstFrame + frameCount could
    // have.
    if (frames == nullptr || channelCount == 0 || firstFrame > mFrameCount || frameCount > mFrameCount - firstFrame)
        return false;
    if (frameCount == 0 || mGroupOffsets.Count() < 2)
        return true;
    unsigned int const pairs = std::min(ChannelCount(), channelCount);
    unsigned long long const h = mFirstGroupSize;
    unsigned long long const firstEntry = firstFrame / h;
    unsigned long long const lead = firstFrame % h;

    // A block starting inside an entry completes it: the entry already
    // holds the frames before it.
    unsigned long long done = 0;
    if (lead != 0) {
        done = std::min(frameCount, h - lead);
        float column[kMaxFirstGroupSize];
        for (unsigned int channel = 0; channel < pairs; ++channel) {
            QVSampleMinimax* const block = mChannels[channel];
            if (block == nullptr)
                continue;
            // Gathers one channel into consecutive samples; frame 3 of channel 1 in stereo is
            // frames[7].
            for (unsigned long long f = 0; f < done; ++f)
                column[f] = frames[f * channelCount + channel];
            QVSampleMinimax const both[2] = {block[firstEntry],
                                             QVSampleMinimaxMakeWithSamples(column, static_cast<unsigned int>(done))};
            block[firstEntry] = QVSampleMinimaxMakeWithMinimaxs(both, 2);
        }
    }
    // Then whole entries from there, the channels a batch at a time.
    unsigned long long const runStart = firstEntry + (lead != 0 ? 1 : 0);
    if (done < frameCount) {
        // A fixed batch keeps the pointer table on the stack. With 40 channels there are two
        // calls, for 32 and 8.
        constexpr unsigned int kBatch = 32;
        QVSampleMinimax* entries[kBatch];
        for (unsigned int first = 0; first < pairs; first += kBatch) {
            unsigned int const count = std::min(kBatch, pairs - first);
            for (unsigned int i = 0; i < count; ++i)
                entries[i] = mChannels[first + i] != nullptr ? mChannels[first + i] + runStart : nullptr;
            // Shifting the frames by first makes that channel the callee's channel 0, while the
            // stride stays the full channelCount.
            QVSampleMinimaxMakeInterleavedRuns(frames + done * channelCount + first, channelCount, frameCount - done,
                                               mFirstGroupSize, entries, count);
        }
    }
    // The lead entry, if any, plus the runs after it: 100 frames from frame 40 at h 16 touch 1 + 6
    // = 7 entries.
    unsigned long long const touched = runStart - firstEntry + (frameCount - done + h - 1) / h;
    for (unsigned int channel = 0; channel < pairs; ++channel) {
        if (mChannels[channel] != nullptr)
            UpdateUpperGroups(mChannels[channel], firstEntry, touched);
    }
    PublishIntegrated(firstFrame, frameCount);
    return true;
}

template <typename T>
bool QVSampleEnvelope::AllocateAndIntegrateSamples(QXSampleBuffer<T> const& buffer)
{
    // Zeroing is not needed, as the single call below starts at frame 0 and runs to the end.
    if (!Allocate(buffer.ChannelCount(), buffer.FrameCount(), buffer.SampleRate(), false))
        return false;
    return IntegrateSamples(buffer, kQVSampleRangeAll, kQVSampleRangeAll);
}

// The template bodies live in this source file, so other files can link only against the sample
// types listed here.
template bool QVSampleEnvelope::IntegrateSamples<float>(QXSampleBuffer<float> const&, QVSampleRange const&,
                                                        QVSampleRange const&);
template bool QVSampleEnvelope::IntegrateSamples<double>(QXSampleBuffer<double> const&, QVSampleRange const&,
                                                         QVSampleRange const&);
template bool QVSampleEnvelope::AllocateAndIntegrateSamples<float>(QXSampleBuffer<float> const&);
template bool QVSampleEnvelope::AllocateAndIntegrateSamples<double>(QXSampleBuffer<double> const&);
