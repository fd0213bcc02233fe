// QXSampleBuffer::CopyCastDeinterleave: reads an interleaved block back into
// planar channels, converting the element type.

#include "audio/signal/QVSig.h"
#include "audio/buffers/QXSampleBuffer.h"
#include "audio/buffers/QXSampleInterleaved.h"

#include <algorithm>

// Splits interleaved frames into planar channels, pairing the channels of the two ranges in order
// and converting U to T. False means that a range was refused, before anything was written; pairs
// without samples are skipped.
template <class T>
template <class U>
bool QXSampleBuffer<T>::CopyCastDeinterleave(QXSampleInterleaved<U> const& source, QVSampleRange const& desRange,
                                             QVSampleRange const& srcRange)
{
    QVSampleRange des = desRange;
    QVSampleRange src = srcRange;
    if (!QVSampleRangeCheck("CopyCastDeinterleave", "Des", &des, *this) ||
        !QVSampleRangeCheck("CopyCastDeinterleave", "Src", &src, source))
        return false;
    unsigned long long const n = std::min(des.frameCount, src.frameCount);
    // Leaves before any zero mark is cleared, so an empty copy changes nothing at all.
    if (n == 0)
        return true;

    unsigned int const desFirst = RangeFirstChannel(des);
    unsigned int const srcFirst = RangeFirstChannel(src);
    unsigned int const pairs =
        std::min(RangeChannelCount(des, ChannelCount()), RangeChannelCount(src, source.ChannelCount()));
    U const* frames = source.FramePtrConst(src.firstFrame);
    // The one-pass kernel is told neither a channel index nor a frame width, so it fits only
    // sources of exactly two channels read from the first. If either destination pointer is null,
    // control falls through to the loop, which still fills the other channel.
    if (pairs == 2 && source.ChannelCount() == 2 && srcFirst == 0 && frames != nullptr) {
        // Stereo into two channels: both written in one pass over the frames.
        T* const left = WorkingPtr(desFirst, des.firstFrame);
        T* const right = WorkingPtr(desFirst + 1, des.firstFrame);
        if (left != nullptr && right != nullptr) {
            // The early return skips the loop, so the marks of both channels are cleared here.
            ClearZeroMark(desFirst);
            ClearZeroMark(desFirst + 1);
            QVSig::CopyCastDeinterleaveStereo(left, right, frames, static_cast<unsigned int>(n));
            return true;
        }
    }
    // Here each channel takes its own pass, picking one sample per frame. With a six-channel
    // source and srcFirst 2, pair 0 reads samples 2, 8, 14 and pair 1 reads samples 3, 9, 15.
    for (unsigned int pair = 0; pair < pairs; ++pair) {
        unsigned int const channel = desFirst + pair;
        ClearZeroMark(channel);
        T* samples = WorkingPtr(channel, des.firstFrame);
        if (samples == nullptr || frames == nullptr)
            continue;
        // Both ranges lie inside blocks sized in 32 bits, so n fits in 32 bits.
        QVSig::CopyCastDeinterleave(samples, frames, srcFirst + pair, source.ChannelCount(),
                                    static_cast<unsigned int>(n));
    }
    return true;
}

// The body is visible only in this file, so each pairing of destination and source type has to be
// instantiated here; another type would need its own lines.
template bool QXSampleBuffer<float>::CopyCastDeinterleave<float>(QXSampleInterleaved<float> const&,
                                                                 QVSampleRange const&, QVSampleRange const&);
template bool QXSampleBuffer<float>::CopyCastDeinterleave<double>(QXSampleInterleaved<double> const&,
                                                                  QVSampleRange const&, QVSampleRange const&);
template bool QXSampleBuffer<double>::CopyCastDeinterleave<float>(QXSampleInterleaved<float> const&,
                                                                  QVSampleRange const&, QVSampleRange const&);
template bool QXSampleBuffer<double>::CopyCastDeinterleave<double>(QXSampleInterleaved<double> const&,
                                                                   QVSampleRange const&, QVSampleRange const&);
