/*
 * Manages one C-allocated block of interleaved samples and fills it from planar buffers. Allocate
 * refuses a bad rate before touching anything, then releases the old block and records the new
 * shape only once the memory is there, so the counts and the pointer stay in step. Free, Zeroset
 * and the frame accessors rely on that. CopyCastInterleave writes channel by channel into frames
 * that Allocate has already made and never grows the block.
 */
#include "audio/buffers/QXSampleInterleaved.h"

#include "audio/signal/QVSig.h"
#include "audio/buffers/QXSampleBuffer.h"
#include "audio/buffers/QXSampleLimits.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

template <typename T>
bool QXSampleInterleaved<T>::Allocate(unsigned int channelCount, unsigned long long frameCount, double sampleRate,
                                      bool clean)
{
    if (!QXSampleIsAcceptableRate(sampleRate))
        return false;
    // An equal shape skips the reallocation, so pointers got from FramePtr stay valid. The shape 0
    // by 0 is excluded so that it reaches the false return below.
    if (channelCount == mChannelCount && frameCount == mFrameCount && (channelCount != 0 || frameCount != 0)) {
        if (clean)
            Zeroset();
        mSampleRate = sampleRate;
        return true;
    }

    Free();
    // Set after Free, which can reset the rate to 0; a request refused further down still leaves
    // the new rate behind.
    mSampleRate = sampleRate;
    if (channelCount == 0 && frameCount == 0)
        return false;

    if (channelCount > kQXSampleMaxChannelCount)
        return false;
    unsigned long long sampleCount = 0;
    if (channelCount != 0 && frameCount != 0) {
        // Dividing the limit avoids the overflow that multiplying the three factors could cause.
        // For float and 2 channels, 4294967295 / 4 / 2 allows at most 536870911 frames.
        if (frameCount > kQXSampleMaxBlockBytes / sizeof(T) / channelCount)
            return false;
        sampleCount = frameCount * channelCount;
        size_t const bytes = static_cast<size_t>(sampleCount) * sizeof(T);
        void* block = clean ? calloc(1, bytes) : malloc(bytes);
        if (block == nullptr)
            return false;
        mData = static_cast<T*>(block);
    }
    // Reached only with the block in hand or with none needed, so a failed allocation leaves the
    // counts at 0.
    mChannelCount = channelCount;
    mFrameCount = frameCount;
    mSampleCount = sampleCount;
    mUsedMemory = sampleCount * sizeof(T);
    return true;
}

template <typename T>
void QXSampleInterleaved<T>::Free()
{
    // A block exists only when both counts are above 0, so this early return leaves nothing
    // allocated.
    if (mChannelCount == 0 && mFrameCount == 0)
        return;
    free(mData);
    mData = nullptr;
    mChannelCount = 0;
    mFrameCount = 0;
    mSampleCount = 0;
    mSampleRate = 0.0;
    mUsedMemory = 0;
}

template <typename T>
void QXSampleInterleaved<T>::Zeroset()
{
    if (mData != nullptr)
        memset(mData, 0, static_cast<size_t>(mSampleCount) * sizeof(T));
}

template <typename T>
T* QXSampleInterleaved<T>::FramePtr(unsigned long long frame)
{
    if (mData == nullptr || frame >= mFrameCount)
        return nullptr;
    return mData + frame * mChannelCount;
}

template <typename T>
T const* QXSampleInterleaved<T>::FramePtrConst(unsigned long long frame) const
{
    if (mData == nullptr || frame >= mFrameCount)
        return nullptr;
    return mData + frame * mChannelCount;
}

template <typename T>
template <typename U>
bool QXSampleInterleaved<T>::CopyCastInterleave(QXSampleBuffer<U> const& source, QVSampleRange const& destinationRange,
                                                QVSampleRange const& sourceRange)
{
    // Local copies, since the check takes ranges by pointer and the caller's are const.
    QVSampleRange des = destinationRange;
    QVSampleRange src = sourceRange;
    if (!QVSampleRangeCheck("CopyCastInterleave", "Des", &des, *this) ||
        !QVSampleRangeCheck("CopyCastInterleave", "Src", &src, source))
        return false;
    unsigned long long const n = std::min(des.frameCount, src.frameCount);
    if (n == 0)
        return true;

    bool const allDes = des.channel == kQVSampleRangeAllChannels;
    bool const allSrc = src.channel == kQVSampleRangeAllChannels;
    unsigned int const desFirst = allDes ? 0 : static_cast<unsigned int>(des.channel);
    unsigned int const srcFirst = allSrc ? 0 : static_cast<unsigned int>(src.channel);
    unsigned int const desCount = allDes ? mChannelCount : 1;
    unsigned int const srcCount = allSrc ? source.ChannelCount() : 1;
    // Surplus channels are left alone: a 1-channel source over all of 2 destination channels gives
    // 1 pair, and destination channel 1 keeps its samples.
    unsigned int const pairs = std::min(desCount, srcCount);

    // A checked range lies inside the block, so n frames fit in 32 bits.
    T* frames = FramePtr(des.firstFrame);
    for (unsigned int pair = 0; pair < pairs; ++pair) {
        U const* samples = source.SamplePtrConst(srcFirst + pair, src.firstFrame);
        if (frames == nullptr || samples == nullptr)
            continue;
        QVSig::CopyCastInterleave(frames, samples, desFirst + pair, mChannelCount, static_cast<unsigned int>(n));
    }
    return true;
}

template class QXSampleInterleaved<float>;
template class QXSampleInterleaved<double>;

// Instantiating the class does not instantiate its member templates, so each pair of sample types
// is named here; another source type needs its own line to link.
template bool QXSampleInterleaved<float>::CopyCastInterleave<float>(QXSampleBuffer<float> const&, QVSampleRange const&,
                                                                    QVSampleRange const&);
template bool QXSampleInterleaved<float>::CopyCastInterleave<double>(QXSampleBuffer<double> const&,
                                                                     QVSampleRange const&, QVSampleRange const&);
template bool QXSampleInterleaved<double>::CopyCastInterleave<float>(QXSampleBuffer<float> const&, QVSampleRange const&,
                                                                     QVSampleRange const&);
template bool QXSampleInterleaved<double>::CopyCastInterleave<double>(QXSampleBuffer<double> const&,
                                                                      QVSampleRange const&, QVSampleRange const&);
