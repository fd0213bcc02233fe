/*
 * Shapes, narrows and processes planar sample blocks, one heap block per channel. Allocate and
 * Free own the blocks and rebuild the shared state: the sub-range stack, its top as working range,
 * and the known-zero bitmap. The in-place operations copy the caller's range, have it checked
 * against the working shape, then walk the channels through WorkingPtr, which adds the working
 * range's offset. LowAlgo carries the loop for these operations except Zeroset, which sets marks
 * where LowAlgo clears them. The queries follow the same path but leave samples and marks
 * untouched.
 */
#include "audio/buffers/QXSampleBuffer.h"

#include "audio/signal/QVSig.h"
#include "audio/buffers/QXSampleLimits.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

// --- Lifetime and shape ---

template <class T>
QXSampleBuffer<T>::QXSampleBuffer()
{}

template <class T>
QXSampleBuffer<T>::~QXSampleBuffer()
{
    // The array holds raw malloc or calloc pointers, so the blocks must be given back explicitly.
    // Copying is deleted, which keeps one owner per block.
    Free();
}

template <class T>
bool QXSampleBuffer<T>::Allocate(unsigned int channelCount, unsigned long long frameCount, double sampleRate,
                                 bool clean)
{
    // A rate that is no rate is refused before anything changes.
    if (!QXSampleIsAcceptableRate(sampleRate))
        return false;
    // An empty request never counts as a reuse: it always answers false.
    bool const emptyRequest = channelCount == 0 && frameCount == 0;

    // A matching shape keeps its blocks, so this path neither allocates nor frees. The comparison
    // uses totals, not the working shape: a buffer of 2 x 512 narrowed to 1 x 64 still matches a
    // request for 2 x 512.
    if (!emptyRequest && TotalChannelCount() == channelCount && TotalFrameCount() == frameCount) {
        mWorkingChannelCount = channelCount;
        mSampleRate = sampleRate;
        // Must run before the marks are set below: dropping back to the root may clear the marks,
        // and the new ones have to describe the full root range.
        ResetAllWorkingSubRanges();
        if (clean) {
            size_t const bytes = static_cast<size_t>(frameCount) * sizeof(T);
            for (unsigned int channel = 0; channel < channelCount; channel++)
                if (mChannels[channel] != nullptr)
                    memset(mChannels[channel], 0, bytes);
            mZeroMarks = AllZeroMarks(channelCount);
        } else {
            mZeroMarks = 0;
        }
        return true;
    }

    // From here the old samples are gone, whatever the outcome. Each failure below returns with
    // the buffer in the empty state Free leaves behind.
    Free();
    if (emptyRequest) {
        // Set after Free, which may have reset the rate to 0.
        mSampleRate = sampleRate;
        return false;
    }
    // One channel block is sized in 32 bits, and the whole buffer is bounded:
    // the channel array itself is never sized from an unchecked count.
    unsigned long long const blockBytes = frameCount * sizeof(T);
    // The order of the tests matters. The frame limit is tested by division, so a blockBytes that
    // wrapped is never used, and once the first two tests pass the product stays below 2^42 (1024
    // channels of under 2^32 bytes) and cannot overflow 64 bits.
    if (channelCount > kQXSampleMaxChannelCount || frameCount > kQXSampleMaxBlockBytes / sizeof(T) ||
        blockBytes * channelCount > kQXSampleMaxTotalBytes)
        return false;

    try {
        mChannels.SetCount(channelCount);
    } catch (std::bad_alloc const&) {
        // Brings the total channel count back to 0, so no later call walks entries that have no
        // block.
        mChannels.Clear();
        return false;
    }
    if (frameCount != 0) {
        size_t const bytes = static_cast<size_t>(frameCount) * sizeof(T);
        for (unsigned int channel = 0; channel < channelCount; channel++) {
            void* const block = clean ? calloc(1, bytes) : malloc(bytes);
            if (block == nullptr) {
                // Only the entries before the failing channel own a block. If channel 2 fails,
                // blocks 0 and 1 are freed.
                for (unsigned int done = 0; done < channel; done++)
                    free(mChannels[done]);
                mChannels.Clear();
                return false;
            }
            mChannels[channel] = static_cast<T*>(block);
        }
    } else {
        // Channels without frames are valid: they count as channels but hold null, which
        // WorkingPtr passes on and free accepts.
        std::fill(mChannels.begin(), mChannels.end(), nullptr);
    }

    // The shape is written only once every block is in hand, so a failed allocation cannot leave a
    // range that points at missing samples.
    mWorkingChannelCount = channelCount;
    mSubRanges[0] = TSubRangeMake(0, frameCount);
    mSubRangeCount = 1;
    mWorkingRange = mSubRanges[0];
    // For 3 channels the marks are (1 << 3) - 1 = 7, bits 0 to 2. Memory from malloc holds
    // arbitrary values, so it gets no marks.
    mZeroMarks = clean ? AllZeroMarks(channelCount) : 0;
    mSampleRate = sampleRate;
    mUsedMemory = frameCount * channelCount * sizeof(T);
    return true;
}

template <class T>
void QXSampleBuffer<T>::Free()
{
    // Both tests are needed: a shape of 0 channels and 100 frames has an empty array but a root
    // range that still has to be reset.
    if (mChannels.IsEmpty() && TotalFrameCount() == 0)
        return;
    for (T* block : mChannels)
        free(block);
    mChannels.Clear();
    mWorkingChannelCount = 0;
    mSubRanges[0] = TSubRangeMake(0, 0);
    mSubRangeCount = 1;
    mWorkingRange = mSubRanges[0];
    mZeroMarks = 0;
    mSampleRate = 0.0;
    mUsedMemory = 0;
}

template <class T>
double QXSampleBuffer<T>::BufferDuration() const
{
    // Written as a negated comparison so that a NaN rate would answer 0 too. For example, 24000
    // working frames at 48000 give 0.5.
    if (!(mSampleRate > 0.0))
        return 0.0;
    return static_cast<double>(mWorkingRange.frameCount) / mSampleRate;
}

// --- Working channels and ranges ---

template <class T>
bool QXSampleBuffer<T>::SetWorkingChannelCount(unsigned int channelCount, bool clamp)
{
    if (channelCount > TotalChannelCount()) {
        if (!clamp)
            return false;
        // With 2 channels allocated, a clamped request for 6 becomes 2.
        channelCount = TotalChannelCount();
    }
    mWorkingChannelCount = channelCount;
    return true;
}

template <class T>
bool QXSampleBuffer<T>::StackWorkingSubRange(unsigned long long firstFrame, unsigned long long frameCount)
{
    if (mSubRangeCount >= kMaxSubRangeCount)
        return false;
    unsigned long long const available = mWorkingRange.frameCount;
    // Subtracting after the first test avoids the wrap that firstFrame + frameCount could suffer.
    // An empty range at the very end (firstFrame equal to available) is accepted.
    if (firstFrame > available || frameCount > available - firstFrame)
        return false;
    // Stack entries are absolute: with {100, 50} as the working range, pushing (10, 20) stores
    // {110, 20}. Marks stay valid because zeros over the wider range are zeros over any part of
    // it.
    mWorkingRange = TSubRangeMake(mWorkingRange.firstFrame + firstFrame, frameCount);
    mSubRanges[mSubRangeCount++] = mWorkingRange;
    return true;
}

template <class T>
bool QXSampleBuffer<T>::StackWorkingSubRange(AKNormIntv intv)
{
    if (mSubRangeCount >= kMaxSubRangeCount)
        return false;
    unsigned long long first = 0;
    unsigned long long count = 0;
    if (!QVGetBufferSubIndexes(intv, mWorkingRange.frameCount, &first, &count))
        return false;
    // The resolved frames go through the same bounds test as an explicit request.
    return StackWorkingSubRange(first, count);
}

template <class T>
void QXSampleBuffer<T>::TakeTopAsWorkingRange()
{
    TSubRange const top = mSubRanges[mSubRangeCount - 1];
    // Comparing lengths is enough here, since entries are nested: a range as long as the one
    // enclosing it is the same range. A longer one uncovers frames the marks say nothing about.
    if (top.frameCount != mWorkingRange.frameCount)
        mZeroMarks = 0;
    mWorkingRange = top;
}

template <class T>
bool QXSampleBuffer<T>::UnstackWorkingSubRange()
{
    if (mSubRangeCount <= 1)
        return false;
    mSubRangeCount--;
    TakeTopAsWorkingRange();
    return true;
}

template <class T>
void QXSampleBuffer<T>::ResetAllWorkingSubRanges()
{
    if (mSubRangeCount <= 1)
        return;
    mSubRangeCount = 1;
    TakeTopAsWorkingRange();
}

template <class T>
bool QXSampleBuffer<T>::CopyWorkingSubRanges(QXSampleBuffer const& other)
{
    // Equal root lengths ensure that every copied range fits inside this buffer's blocks. Channel
    // counts may differ, and the working channel count is not copied.
    if (other.TotalFrameCount() != TotalFrameCount())
        return false;
    if (&other == this)
        return true;
    std::copy(other.mSubRanges, other.mSubRanges + other.mSubRangeCount, mSubRanges);
    mSubRangeCount = other.mSubRangeCount;
    TSubRange const previous = mWorkingRange;
    mWorkingRange = mSubRanges[mSubRangeCount - 1];
    // Zeros over the previous working range are still zeros over any part of
    // it; a range reaching outside it may hold anything.
    bool const inside =
        mWorkingRange.firstFrame >= previous.firstFrame &&
        mWorkingRange.firstFrame + mWorkingRange.frameCount <= previous.firstFrame + previous.frameCount;
    // With a previous range of {100, 50}, a copied top of {110, 20} ends at 130, within 150, and
    // keeps the marks. A top of {90, 20} starts before 100 and clears them.
    if (!inside)
        mZeroMarks = 0;
    return true;
}

// --- Filling and in-place operations ---

template <class T>
bool QXSampleBuffer<T>::Zeroset(QVSampleRange const& range)
{
    QVSampleRange checked = range;
    if (!QVSampleRangeCheck("Zeroset", "Des", &checked, *this))
        return false;
    unsigned long long const count = checked.frameCount;
    if (count == 0)
        return true;
    // The length alone decides: a checked range lies inside the working range, so one of full
    // length must start at its first frame.
    bool const wholeWorkingRange = count == mWorkingRange.frameCount;
    unsigned int const first = RangeFirstChannel(checked);
    unsigned int const last = first + RangeChannelCount(checked, mWorkingChannelCount);
    for (unsigned int channel = first; channel < last; channel++) {
        if (!IsChannelKnownZero(channel)) {
            T* const p = WorkingPtr(channel, checked.firstFrame);
            if (p != nullptr)
                memset(p, 0, static_cast<size_t>(count) * sizeof(T));
        }
        // Zeroing only part of the range proves nothing about the rest, so the mark is then left
        // as it was. From channel 64 on there is no mark, and the samples are cleared on each
        // call.
        if (wholeWorkingRange)
            SetZeroMark(channel);
    }
    return true;
}

// The shared loop of the in-place operations. The meaning of a and b depends on the code: gains,
// curve positions, clip bounds or an amplitude.
template <class T>
bool QXSampleBuffer<T>::LowAlgo(char const* operation, int code, QVSampleRange const& range, double a, double b)
{
    QVSampleRange checked = range;
    if (!QVSampleRangeCheck(operation, "Des", &checked, *this))
        return false;
    // A channel block holds fewer than 2^32 bytes, so the count fits.
    unsigned int const count = static_cast<unsigned int>(checked.frameCount);
    if (count == 0)
        return true;
    unsigned int const first = RangeFirstChannel(checked);
    unsigned int const last = first + RangeChannelCount(checked, mWorkingChannelCount);
    for (unsigned int channel = first; channel < last; channel++) {
        T* const p = WorkingPtr(channel, checked.firstFrame);
        // Cleared before the operation, whether or not samples really change. A lost mark only
        // costs a later memset, while a stale one would make Zeroset skip a channel that holds
        // sound.
        ClearZeroMark(channel);
        if (p == nullptr)
            continue;
        switch (code) {
        case kOpReverse:
            std::reverse(p, p + count);
            break;
        case kOpApplyGain:
            QVSig::ApplyGain(p, count, a, b);
            break;
        case kOpApplyFadeIn:
            QVSig::ApplyFadeIn(p, count, a, b);
            break;
        case kOpApplyFadeOut:
            // Fading out from 0.25 to 1 walks the fade-in curve from 0.75 down to 0.
            QVSig::ApplyFadeIn(p, count, 1.0 - a, 1.0 - b);
            break;
        case kOpApplyClip:
            // Empty, inverted or NaN bounds leave the samples alone. A NaN sample fails both
            // comparisons below and stays NaN.
            if (a < b) {
                T const low = static_cast<T>(a);
                T const high = static_cast<T>(b);
                for (unsigned int i = 0; i < count; i++) {
                    if (p[i] < low)
                        p[i] = low;
                    else if (p[i] > high)
                        p[i] = high;
                }
            }
            break;
        case kOpFillWithNoise:
            QVSig::FillWithNoise(p, count, a);
            break;
        default:
            break;
        }
    }
    return true;
}

template <class T>
bool QXSampleBuffer<T>::Reverse(QVSampleRange const& range)
{
    return LowAlgo("Reverse", kOpReverse, range, 0.0, 0.0);
}

template <class T>
bool QXSampleBuffer<T>::ApplyGain(double gain, QVSampleRange const& range)
{
    // A constant gain is a ramp with equal ends, so it shares the finite test and the unity
    // shortcut.
    return ApplyGain(gain, gain, range);
}

template <class T>
bool QXSampleBuffer<T>::ApplyGain(double startGain, double endGain, QVSampleRange const& range)
{
    if (!std::isfinite(startGain) || !std::isfinite(endGain))
        return false;
    if (QVSig::IsUnityGain(startGain, endGain)) {
        // Every sample stays as it is (a known-zero channel too): the range
        // is only checked, and no channel is walked.
        QVSampleRange checked = range;
        return QVSampleRangeCheck("ApplyGain", "Des", &checked, *this);
    }
    return LowAlgo("ApplyGain", kOpApplyGain, range, startGain, endGain);
}

template <class T>
bool QXSampleBuffer<T>::ApplyFadeIn(double positionA, double positionB, QVSampleRange const& range)
{
    return LowAlgo("ApplyFadeIn", kOpApplyFadeIn, range, positionA, positionB);
}

template <class T>
bool QXSampleBuffer<T>::ApplyFadeOut(double positionA, double positionB, QVSampleRange const& range)
{
    return LowAlgo("ApplyFadeOut", kOpApplyFadeOut, range, positionA, positionB);
}

template <class T>
bool QXSampleBuffer<T>::ApplyClip(double low, double high, QVSampleRange const& range)
{
    return LowAlgo("ApplyClip", kOpApplyClip, range, low, high);
}

template <class T>
bool QXSampleBuffer<T>::FillWithNoise(double amplitude, QVSampleRange const& range)
{
    return LowAlgo("FillWithNoise", kOpFillWithNoise, range, amplitude, 0.0);
}

// --- Queries ---

template <class T>
bool QXSampleBuffer<T>::IsAlmostZero(QVSampleRange const& range, T tolerance) const
{
    // Also refuses a NaN tolerance.
    if (!(tolerance >= T(0)))
        return false;
    QVSampleRange checked = range;
    if (!QVSampleRangeCheck("IsAlmostZero", "Src", &checked, *this))
        return false;
    unsigned int const count = static_cast<unsigned int>(checked.frameCount);
    if (count == 0)
        return true;
    unsigned int const first = RangeFirstChannel(checked);
    unsigned int const last = first + RangeChannelCount(checked, mWorkingChannelCount);
    // Samples are read even for channels marked as zero, and the first channel over the tolerance
    // ends the search.
    for (unsigned int channel = first; channel < last; channel++)
        if (!QVSig::IsAlmostZero<T>(WorkingPtr(channel, checked.firstFrame), count, tolerance))
            return false;
    return true;
}

template <class T>
bool QXSampleBuffer<T>::IsAlmostEqual(QXSampleBuffer const& other, QVSampleRange const& range1,
                                      QVSampleRange const& range2, T tolerance) const
{
    QVSampleRange checked1 = range1;
    QVSampleRange checked2 = range2;
    if (!QVSampleRangeCheck("IsAlmostEqual", "Buf1", &checked1, *this) ||
        !QVSampleRangeCheck("IsAlmostEqual", "Buf2", &checked2, other))
        return false;
    if (!(tolerance >= T(0)))
        return false;
    // Only the overlap is compared: 512 frames against 480 check 480, and the rest is ignored. A
    // true answer therefore does not mean the shapes are equal.
    unsigned int const count = static_cast<unsigned int>(std::min(checked1.frameCount, checked2.frameCount));
    if (count == 0)
        return true;
    unsigned int const first1 = RangeFirstChannel(checked1);
    unsigned int const first2 = RangeFirstChannel(checked2);
    unsigned int const pairs = std::min(RangeChannelCount(checked1, mWorkingChannelCount),
                                        RangeChannelCount(checked2, other.mWorkingChannelCount));
    // Pairs count from each range's own first channel, so channel 3 of this buffer can be compared
    // with channel 0 of the other.
    for (unsigned int k = 0; k < pairs; k++) {
        T const* const mine = WorkingPtr(first1 + k, checked1.firstFrame);
        T const* const theirs = other.WorkingPtr(first2 + k, checked2.firstFrame);
        if (!QVSig::IsAlmostEqual<T>(mine, theirs, count, tolerance))
            return false;
    }
    return true;
}

template <class T>
bool QXSampleBuffer<T>::GetMaxLevels(ATArray<T>* levels, bool* over, QVSampleRange const& range) const
{
    if (levels == nullptr || levels->IsEmpty())
        return false;
    QVSampleRange checked = range;
    if (!QVSampleRangeCheck("GetMaxLevels", "Src", &checked, *this))
        return false;
    bool anyOver = false;
    unsigned int const count = static_cast<unsigned int>(checked.frameCount);
    if (count != 0) {
        unsigned int const first = RangeFirstChannel(checked);
        // Slots count from 0 whatever the range's first channel: a range on channel 5 alone writes
        // slot 0. Slots past the paired channels keep their old values, as do all slots when the
        // range has no frames.
        unsigned int const slots = std::min(RangeChannelCount(checked, mWorkingChannelCount), levels->Count());
        for (unsigned int j = 0; j < slots; j++) {
            T level = T(0);
            QVSig::GetMaxLevel<T>(WorkingPtr(first + j, checked.firstFrame), count, &level);
            (*levels)[j] = level;
            // A level of exactly 1 does not count as over.
            if (level > T(1))
                anyOver = true;
        }
    }
    if (over != nullptr)
        *over = anyOver;
    return true;
}

// The member bodies live in this source file, so these instantiations supply the code the header
// declares extern. They come last because only members defined above them are instantiated here.
template class QXSampleBuffer<float>;
template class QXSampleBuffer<double>;
