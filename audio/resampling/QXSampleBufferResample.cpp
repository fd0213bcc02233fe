// The resampling members of the sample buffer: checks the ranges and the
// source border, then copies at unit speed or runs the windowed-sinc kernel
// over the channels.

#include "audio/resampling/QVResampleFrameReader.h"
#include "audio/signal/QVSig.h"
#include "audio/buffers/QXSampleBuffer.h"

#include <cmath>
#include <cstring>

namespace {

// The channels a checked range visits: all working channels from 0, or one.
struct ChannelSpan {
    unsigned int first;
    unsigned int count;
};

// Expects a range that has passed QVSampleRangeCheck: the channel number is cast to unsigned as it
// is, so a stray negative one would become a huge index.
ChannelSpan ChannelsOf(QVSampleRange const& checkedRange, unsigned int workingChannelCount)
{
    if (checkedRange.channel == kQVSampleRangeAllChannels)
        return {0, workingChannelCount};
    return {static_cast<unsigned int>(checkedRange.channel), 1};
}

template <class T, class U>
void CopyConverted(T* destination, U const* source, unsigned long long count)
{
    for (unsigned long long i = 0; i < count; i++)
        destination[i] = static_cast<T>(source[i]);
}

// Overload resolution prefers this more specialised version when both types match. Using memmove
// lets the two ranges overlap, as they may within one buffer.
template <class T>
void CopyConverted(T* destination, T const* source, unsigned long long count)
{
    memmove(destination, source, count * sizeof(T));
}

// Destination frame 0 gets the last source frame: a count of 4 reads source frames 3, 2, 1, 0.
template <class T, class U>
void CopyConvertedReversed(T* destination, U const* source, unsigned long long count)
{
    for (unsigned long long i = 0; i < count; i++)
        destination[i] = static_cast<T>(source[count - 1 - i]);
}

// Channels resampled together by one kernel call.
constexpr unsigned int kResampleGroupChannelCount = 16;

}  // namespace

template <class T>
unsigned long long QXSampleBuffer<T>::GetSourceBorderFrameCountNeededToResample()
{
    return QVSig::kResampleBorderFrameCount;
}

template <class T>
void QXSampleBuffer<T>::ComputeSourceFrameCountNeededToResample(double speed, unsigned long long* border,
                                                                unsigned long long* needed,
                                                                unsigned long long* total) const
{
    // Counts for the buffer's whole working length as the destination; a shorter destination range
    // needs fewer source frames.
    QVSig::CopyCastResample_ComputeSourceFrameCountNeeded(FrameCount(), speed, border, needed, total);
}

template <class T>
template <class U>
bool QXSampleBuffer<T>::CopyCastResample(QXSampleBuffer<U> const& source, QVSampleRange const& desRange,
                                         QVSampleRange const& srcRange, double speed, double phase,
                                         unsigned int quality, bool* tookExactPath)
{
    static char const kOperation[] = "CopyCastResample";
    // The checks take their ranges by pointer, so they work on copies and the caller's ranges stay
    // as given.
    QVSampleRange des = desRange;
    QVSampleRange src = srcRange;
    if (!QVSampleRangeCheck(kOperation, "Des", &des, *this) || !QVSampleRangeCheck(kOperation, "Src", &src, source))
        return false;
    // The kernel makes the same test but returns nothing; testing here lets the caller learn of
    // the failure.
    if (!(phase >= 0.0 && phase < 1.0) || !std::isfinite(speed))
        return false;

    unsigned long long const frameCount = des.frameCount;
    unsigned long long needed = 0;
    // For 512 destination frames at speed 0.5 this gives 256, and a shorter source range is
    // refused.
    QVSig::CopyCastResample_ComputeSourceFrameCountNeeded(frameCount, speed, nullptr, &needed, nullptr);
    if (src.frameCount < needed)
        return false;

    // The border may lie outside the source's working range, but not outside its blocks.
    unsigned long long const border = QVSig::kResampleBorderFrameCount;
    // Counted from the start of the channel blocks, not of the working range, because the border
    // may reach outside the latter.
    unsigned long long sourceFirst = source.RealFramePosition() + src.firstFrame;
    // The lower bound is tested first. The upper one counts the whole source range given, not just
    // the needed frames, so an overlong range can fail near the end of the blocks.
    if (sourceFirst < border || sourceFirst + src.frameCount + border > source.TotalFrameCount())
        return false;

    // Practically no motion over the block: silence.
    if (needed < 2)
        return Zeroset(desRange);

    bool const exact =
        (quality & QVSig::kResampleQualityNoExactCopy) == 0 && (QVSig::IsNearOne(speed) || QVSig::IsNearOne(-speed));
    // An exact copy cannot shift by part of a frame, so the phase is rounded to a whole one: 0.6
    // starts one source frame later, 0.4 does not.
    if (exact) {
        if (phase >= 0.5)
            sourceFirst++;
    } else if (phase < QVSig::kResamplePhaseSnap) {
        // A phase this close to a whole frame is moved onto it. Just below 1 the start moves up
        // one frame and the phase goes to 0, since a phase of 1.0 would be refused by the kernel.
        phase = 0.0;
    } else if (phase > 1.0 - QVSig::kResamplePhaseSnap) {
        sourceFirst++;
        phase = 0.0;
    }

    ChannelSpan const desChannels = ChannelsOf(des, ChannelCount());
    ChannelSpan const srcChannels = ChannelsOf(src, source.ChannelCount());
    // Channels are paired in order up to the shorter side: two source channels into six
    // destination channels fill the first two and leave the other four as they were.
    unsigned int const pairCount = desChannels.count < srcChannels.count ? desChannels.count : srcChannels.count;
    // The kernel takes the channels in groups, so that each frame's position and
    // coefficients are worked out once per group rather than once per channel.
    T* groupDestinations[kResampleGroupChannelCount];
    U const* groupSources[kResampleGroupChannelCount];
    unsigned int groupCount = 0;
    // Captures by reference, so it sees the snapped phase, which must be settled before the first
    // flush.
    auto flushGroup = [&] {
        QVSig::CopyCastResample_ShannonChannels(groupDestinations, groupSources, groupCount, frameCount, speed, phase,
                                                quality & QVSig::kResampleQualityKernelMask);
        groupCount = 0;
    };
    for (unsigned int pair = 0; pair < pairCount; pair++) {
        T* const d = SamplePtr(desChannels.first + pair, des.firstFrame);
        U const* const block = source.ChannelBlock(srcChannels.first + pair);
        // Skips just this pair. Passed on, a null pointer would make the kernel refuse its whole
        // group.
        if (d == nullptr || block == nullptr)
            continue;
        U const* const q = block + sourceFirst;
        if (!exact) {
            groupDestinations[groupCount] = d;
            // At a negative speed the positions fall from the start given, so the kernel starts
            // needed frames further on and walks back towards q.
            groupSources[groupCount] = speed < 0.0 ? q + needed : q;
            // The arrays hold one group, so a full one must be run before the next pair is added:
            // 20 channels go as 16 and then 4.
            if (++groupCount == kResampleGroupChannelCount)
                flushGroup();
        } else if (speed > 0.0) {
            // Samples copied onto themselves need no work. The sample types may differ, so the
            // addresses are compared as plain pointers.
            if (static_cast<void const*>(d) != static_cast<void const*>(q))
                CopyConverted(d, q, frameCount);
        } else {
            CopyConvertedReversed(d, q, frameCount);
        }
    }
    // Runs the last, partly filled group; without this its channels would never be written.
    if (groupCount > 0)
        flushGroup();
    // Set only here, after copying or resampling; the early returns above, silence included, leave
    // the caller's value alone.
    if (tookExactPath != nullptr)
        *tookExactPath = exact;
    return true;
}

template unsigned long long QXSampleBuffer<double>::GetSourceBorderFrameCountNeededToResample();
template unsigned long long QXSampleBuffer<float>::GetSourceBorderFrameCountNeededToResample();
template void QXSampleBuffer<double>::ComputeSourceFrameCountNeededToResample(double, unsigned long long*,
                                                                              unsigned long long*,
                                                                              unsigned long long*) const;
template void QXSampleBuffer<float>::ComputeSourceFrameCountNeededToResample(double, unsigned long long*,
                                                                             unsigned long long*,
                                                                             unsigned long long*) const;
// Sources are double in both instantiations, matching the source type the kernel is instantiated
// for.
template bool QXSampleBuffer<double>::CopyCastResample<double>(QXSampleBuffer<double> const&, QVSampleRange const&,
                                                               QVSampleRange const&, double, double, unsigned int,
                                                               bool*);
template bool QXSampleBuffer<float>::CopyCastResample<double>(QXSampleBuffer<double> const&, QVSampleRange const&,
                                                              QVSampleRange const&, double, double, unsigned int,
                                                              bool*);
