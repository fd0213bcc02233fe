// The two-buffer operations and conversions of QXSampleBuffer: copies, sums,
// gains, crossfades, moves, matrix mixing and element conversions.

#include "audio/buffers/QXSampleBuffer.h"

#include "foundation/system/AKTargetClones.h"
#include "audio/signal/QVGainMatrix.h"
#include "audio/buffers/QVSampleRawPCMData.h"
#include "audio/signal/QVSig.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

namespace {

// The plain sum of the mix, built for wider vectors where the machine has
// them: each lane adds one sample, so every version gives the same bits
// (overlapping spans fall back to the loop's own order, as before).
template <class T>
void AddSamples(T* destination, T const* source, unsigned int count)
{
    // The samples are added in ascending order, which shows when the spans overlap. With source
    // {1, 1, 1, 1}, destination one sample further on and count 3, each sum feeds the next and the
    // block ends as {1, 2, 3, 4}.
    for (unsigned int i = 0; i < count; i++)
        destination[i] += source[i];
}

// AddSamples carries no target list of its own, so its loop gets the wider instructions by being
// inlined into this function and its float twin below.
AK_TARGET_CLONES("avx2", "default")
void AddDoubles(double* destination, double const* source, unsigned int count)
{
    AddSamples(destination, source, count);
}

AK_TARGET_CLONES("avx2", "default")
void AddFloats(float* destination, float const* source, unsigned int count) { AddSamples(destination, source, count); }

// This overload pair lets LowCopy, a template over T, call one name and have the pointer type
// choose the double or the float build.
inline void AddSamplesOf(double* destination, double const* source, unsigned int count)
{
    AddDoubles(destination, source, count);
}

inline void AddSamplesOf(float* destination, float const* source, unsigned int count)
{
    AddFloats(destination, source, count);
}

// Whether two spans of `count` samples share memory.
template <class T>
bool SpansOverlap(T const* a, T const* b, unsigned int count)
{
    // Both spans are half open, so spans that merely touch do not overlap: with a at sample 0, b
    // at sample 4 and count 4, the second test is 4 < 4 and fails.
    return a < b + count && b < a + count;
}

}  // namespace

// Common path of the same-type operations. It checks both ranges, cuts them to the shorter length,
// pairs their channels and runs the operation named by `code` on each pair. The meaning of `a` and
// `b` depends on the code: a gain, the two ends of a ramp, or two crossfade positions. False means
// a range was refused and nothing was touched; a pair without samples is skipped and the result is
// still true.
template <class T>
bool QXSampleBuffer<T>::LowCopy(char const* operation, int code, QXSampleBuffer const& source,
                                QVSampleRange const& desRange, QVSampleRange const& srcRange, double a, double b)
{
    // The check receives pointers to these copies and all later steps read the copies, so what it
    // leaves in them is what counts, while the caller's ranges stay as given.
    QVSampleRange des = desRange;
    QVSampleRange src = srcRange;
    if (!QVSampleRangeCheck(operation, "Des", &des, *this) || !QVSampleRangeCheck(operation, "Src", &src, source))
        return false;
    // Channel blocks hold fewer than 2^32 bytes, so the count fits.
    unsigned int const count = static_cast<unsigned int>(std::min(des.frameCount, src.frameCount));
    // The shorter range decides: 512 destination frames against 480 source frames give a count of
    // 480, and the last 32 destination frames keep their samples. An empty copy leaves here,
    // before any zero mark is cleared.
    if (count == 0)
        return true;
    size_t const bytes = static_cast<size_t>(count) * sizeof(T);
    unsigned int const desFirst = RangeFirstChannel(des);
    unsigned int const srcFirst = RangeFirstChannel(src);
    // Channels are matched in order from the first of each range, and those left over on the
    // longer side are ignored. One source channel against two destination channels makes one pair;
    // it is not spread over both.
    unsigned int const pairs =
        std::min(RangeChannelCount(des, mWorkingChannelCount), RangeChannelCount(src, source.mWorkingChannelCount));
    for (unsigned int k = 0; k < pairs; k++) {
        // The mark must go before samples are written, or it would still describe the channel as
        // it was. The source is not examined for silence, so even copying zeros clears the mark.
        ClearZeroMark(desFirst + k);
        T* const d = WorkingPtr(desFirst + k, des.firstFrame);
        T const* const s = source.WorkingPtr(srcFirst + k, src.firstFrame);
        if (d == nullptr || s == nullptr)
            continue;
        switch (code) {
        // Both codes do the same work. A move does not clear the frames it came from; those
        // outside the destination keep their samples.
        case kOpMove:
        case kOpCopy:
            // A copy inside one buffer may overlap as a move does.
            if (d != s)
                memmove(d, s, bytes);
            break;
        // There is no shortcut for d == s here, because adding a span onto itself does change it:
        // every sample doubles.
        case kOpCopyAdd:
            AddSamplesOf(d, s, count);
            break;
        // A gain that IsNearOne accepts counts as exactly one, so the samples arrive bit for bit
        // instead of being multiplied.
        case kOpCopyWithGain:
            // The kernel's unit-gain copy does not allow overlapping spans.
            if (QVSig::IsNearOne(a)) {
                if (d != s)
                    memmove(d, s, bytes);
            } else {
                QVSig::CopyWithGain(d, s, count, a);
            }
            break;
        case kOpCopyAddWithGain:
            QVSig::CopyAddWithGain(d, s, count, a);
            break;
        // The kernel is given the shortened count and not the lengths asked for, so the ramp is
        // laid over the frames really mixed. Each channel receives the same a and b, which keeps
        // the channels in step.
        case kOpCopyAddWithGainRamp:
            QVSig::CopyAddWithGainRamp(d, s, count, a, b);
            break;
        case kOpCopyAddWithXFade:
            QVSig::CopyAddWithXFade(d, s, count, a, b);
            break;
        case kOpCopyReversed:
            // Writing backwards straight from an overlapping source would read samples already
            // replaced. With block {1, 2, 3, 4, 5}, s at 0, d at 1 and count 4, the plain loop
            // would end as {1, 4, 3, 4, 1}. Moving first gives {1, 1, 2, 3, 4}, and reversing the
            // last four gives the right {1, 4, 3, 2, 1}.
            if (SpansOverlap<T>(d, s, count)) {
                // Bring the source in place first, then reverse it there.
                if (d != s)
                    memmove(d, s, bytes);
                std::reverse(d, d + count);
            } else {
                // The count is at least 1 here, so count - 1 - i runs from the last source sample
                // down to 0 without wrapping.
                for (unsigned int i = 0; i < count; i++)
                    d[i] = s[count - 1 - i];
            }
            break;
        // An unlisted code writes no samples and the call still returns true, so a new operation
        // needs its own case above.
        default:
            break;
        }
    }
    return true;
}

// The two trailing zeros fill `a` and `b`, which the copy case does not read.
template <class T>
bool QXSampleBuffer<T>::Copy(QXSampleBuffer const& source, QVSampleRange const& desRange, QVSampleRange const& srcRange)
{
    return LowCopy("Copy", kOpCopy, source, desRange, srcRange, 0.0, 0.0);
}

template <class T>
bool QXSampleBuffer<T>::CopyAdd(QXSampleBuffer const& source, QVSampleRange const& desRange,
                                QVSampleRange const& srcRange)
{
    return LowCopy("CopyAdd", kOpCopyAdd, source, desRange, srcRange, 0.0, 0.0);
}

// The frames reversed are the first `count` of the source range. With six source frames and room
// for four, the destination receives source frames 3, 2, 1, 0, and frames 4 and 5 are not used.
template <class T>
bool QXSampleBuffer<T>::CopyReversed(QXSampleBuffer const& source, QVSampleRange const& desRange,
                                     QVSampleRange const& srcRange)
{
    return LowCopy("CopyReversed", kOpCopyReversed, source, desRange, srcRange, 0.0, 0.0);
}

template <class T>
bool QXSampleBuffer<T>::CopyWithGain(QXSampleBuffer const& source, double gain, QVSampleRange const& desRange,
                                     QVSampleRange const& srcRange)
{
    // Refused before LowCopy runs, so neither samples nor zero marks change. A NaN or infinite
    // gain would turn every sample it touches into NaN or infinity.
    if (!std::isfinite(gain))
        return false;
    return LowCopy("CopyWithGain", kOpCopyWithGain, source, desRange, srcRange, gain, 0.0);
}

template <class T>
bool QXSampleBuffer<T>::CopyAddWithGain(QXSampleBuffer const& source, double gain, QVSampleRange const& desRange,
                                        QVSampleRange const& srcRange)
{
    // Same refusal as in CopyWithGain, and it matters more here: the product is added onto
    // existing samples, which could not be recovered afterwards.
    if (!std::isfinite(gain))
        return false;
    return LowCopy("CopyAddWithGain", kOpCopyAddWithGain, source, desRange, srcRange, gain, 0.0);
}

template <class T>
bool QXSampleBuffer<T>::CopyAddWithGainRamp(QXSampleBuffer const& source, double startGain, double endGain,
                                            QVSampleRange const& desRange, QVSampleRange const& srcRange)
{
    // The start gain travels as `a` and the end gain as `b`; swapping them would turn a fade-in
    // into a fade-out.
    return LowCopy("CopyAddWithGainRamp", kOpCopyAddWithGainRamp, source, desRange, srcRange, startGain, endGain);
}

template <class T>
bool QXSampleBuffer<T>::CopyAddWithXFade(QXSampleBuffer const& source, double positionA, double positionB,
                                         QVSampleRange const& desRange, QVSampleRange const& srcRange)
{
    return LowCopy("CopyAddWithXFade", kOpCopyAddWithXFade, source, desRange, srcRange, positionA, positionB);
}

// Source and destination are the same buffer, the destination being the range shifted in time.
// Moving the first four frames of {1, 2, 3, 4, 5, 6} by 2 gives {1, 2, 1, 2, 3, 4}: memmove copes
// with the overlap, and the two frames left behind keep their samples.
template <class T>
bool QXSampleBuffer<T>::Move(int shift, QVSampleRange const& range)
{
    return LowCopy("Move", kOpMove, *this, range.Shifted(shift), range, 0.0, 0.0);
}

template <class T>
bool QXSampleBuffer<T>::Move(QVSampleRange const& desRange, QVSampleRange const& srcRange)
{
    return LowCopy("Move", kOpMove, *this, desRange, srcRange, 0.0, 0.0);
}

// Adds the source channels, weighted by the matrix, onto what the output channels already hold.
// All refusals come before the first write, so false means the buffer is unchanged.
template <class T>
bool QXSampleBuffer<T>::CopyAddWithMatrix(QXSampleBuffer const& source, QVGainMatrix const& matrix,
                                          QVSampleRange const& desRange, QVSampleRange const& srcRange)
{
    QVSampleRange des = desRange;
    QVSampleRange src = srcRange;
    if (!QVSampleRangeCheck("CopyAddWithMatrix", "Des", &des, *this) ||
        !QVSampleRangeCheck("CopyAddWithMatrix", "Src", &src, source))
        return false;
    // Matrix rows and columns are used directly as channel numbers counted from 0, so a range
    // limited to one channel has no meaning here.
    if (des.channel != kQVSampleRangeAllChannels || src.channel != kQVSampleRangeAllChannels)
        return false;
    // The shape must match exactly: mixing six channels into two needs a matrix with 2 outputs and
    // 6 inputs.
    if (mWorkingChannelCount != matrix.OutputCount() || source.mWorkingChannelCount != matrix.InputCount())
        return false;
    // One NaN or infinite coefficient would spread through the whole output.
    if (!matrix.HasOnlyFiniteCoeffs())
        return false;
    unsigned int const count = static_cast<unsigned int>(std::min(des.frameCount, src.frameCount));
    if (count == 0)
        return true;
    for (unsigned int output = 0; output < mWorkingChannelCount; output++) {
        ClearZeroMark(output);
        T* const d = WorkingPtr(output, des.firstFrame);
        if (d == nullptr)
            continue;
        // The inputs of the row in groups, each added in one pass over the output.
        T const* sources[QVGainMatrix::kMixRowMaxInputs];
        // `first` is the matrix column where the group starts. If the group size were 4, six
        // inputs would be taken as first = 0 with n = 4, then first = 4 with n = 2.
        for (unsigned int first = 0; first < source.mWorkingChannelCount; first += QVGainMatrix::kMixRowMaxInputs) {
            unsigned int const n = std::min(source.mWorkingChannelCount - first, QVGainMatrix::kMixRowMaxInputs);
            // The array is reused from group to group, so only its first n entries belong to the
            // current one; a short last group leaves older pointers behind them.
            for (unsigned int k = 0; k < n; k++)
                sources[k] = source.WorkingPtr(first + k, src.firstFrame);
            // Each call adds onto d, so the groups build up to the full row. A version that
            // overwrote d would keep only the last group.
            matrix.MixRowInto<T>(d, output, first, sources, n, count);
        }
    }
    return true;
}

// Follows the same steps as LowCopy but cannot go through it, since LowCopy takes a source of the
// same element type.
template <class T>
template <class U>
bool QXSampleBuffer<T>::CopyCast(QXSampleBuffer<U> const& source, QVSampleRange const& desRange,
                                 QVSampleRange const& srcRange)
{
    QVSampleRange des = desRange;
    QVSampleRange src = srcRange;
    if (!QVSampleRangeCheck("CopyCast", "Des", &des, *this) || !QVSampleRangeCheck("CopyCast", "Src", &src, source))
        return false;
    unsigned int const count = static_cast<unsigned int>(std::min(des.frameCount, src.frameCount));
    if (count == 0)
        return true;
    unsigned int const desFirst = RangeFirstChannel(des);
    unsigned int const srcFirst = RangeFirstChannel(src);
    unsigned int const pairs =
        std::min(RangeChannelCount(des, mWorkingChannelCount), RangeChannelCount(src, source.mWorkingChannelCount));
    for (unsigned int k = 0; k < pairs; k++) {
        ClearZeroMark(desFirst + k);
        T* const d = WorkingPtr(desFirst + k, des.firstFrame);
        U const* const s = source.WorkingPtr(srcFirst + k, src.firstFrame);
        if (d == nullptr || s == nullptr)
            continue;
        // With equal types the source may be this very buffer, hence memmove. The branch has to be
        // chosen at compile time, because comparing a float pointer with a double pointer would
        // not compile.
        if constexpr (std::is_same_v<T, U>) {
            if (d != s)
                memmove(d, s, static_cast<size_t>(count) * sizeof(T));
        } else {
            // Narrowing to float rounds each sample, and a later cast back does not restore the
            // lost digits. Nothing is clipped: 1.5 stays 1.5.
            for (unsigned int i = 0; i < count; i++)
                d[i] = static_cast<T>(s[i]);
        }
    }
    return true;
}

// Converts raw interleaved PCM frames into planar channels. Unlike the copies above, it can also
// return false after the ranges have passed, when a conversion is refused; channels converted
// before that keep their new samples.
template <class T>
bool QXSampleBuffer<T>::CopyCastDeinterleavePCMData(QVSampleRawPCMData const& source, QVSampleRange const& desRange,
                                                    QVSampleRange const& srcRange)
{
    QVSampleRange des = desRange;
    QVSampleRange src = srcRange;
    if (!QVSampleRangeCheck("CopyCastDeinterleavePCMData", "Des", &des, *this) ||
        !QVSampleRangeCheck("CopyCastDeinterleavePCMData", "Src", &src, source))
        return false;
    unsigned int const count = static_cast<unsigned int>(std::min(des.frameCount, src.frameCount));
    if (count == 0)
        return true;
    // This already points at the first requested frame, so the conversions below count frames from
    // 0 and need only the channel's place within a frame.
    unsigned char const* const frames = source.FramePtrConst(src.firstFrame);
    unsigned int const desFirst = RangeFirstChannel(des);
    unsigned int const srcFirst = RangeFirstChannel(src);
    unsigned int const pairs =
        std::min(RangeChannelCount(des, mWorkingChannelCount), RangeChannelCount(src, source.ChannelCount()));
    if constexpr (std::is_same_v<T, float>) {
        // Stereo into two float channels: both converted in one pass over the frames.
        T* const left = WorkingPtr(desFirst, des.firstFrame);
        T* const right = WorkingPtr(desFirst + 1, des.firstFrame);
        // The stereo kernel takes no channel index or channel count, so the source frames must
        // hold exactly two samples and the range must start at the first. Two channels out of a
        // six-channel source go through the loop below instead.
        if (pairs == 2 && source.ChannelCount() == 2 && srcFirst == 0 && left != nullptr && right != nullptr &&
            frames != nullptr) {
            // The return below bypasses the loop, so both marks have to be cleared here.
            ClearZeroMark(desFirst);
            ClearZeroMark(desFirst + 1);
            return QVSig::CopyCastDeinterleavePCMDataStereo(left, right, frames, source.PCMInfo(), count);
        }
    }
    for (unsigned int k = 0; k < pairs; k++) {
        ClearZeroMark(desFirst + k);
        T* const d = WorkingPtr(desFirst + k, des.firstFrame);
        if (d == nullptr || frames == nullptr)
            continue;
        // The channel index picks the sample inside a frame and the channel count gives the step
        // to the next frame: channel 1 of stereo data is read at samples 1, 3, 5 and so on. The
        // first refusal ends the call and leaves the remaining channels alone.
        if (!QVSig::CopyCastDeinterleavePCMData<T>(d, frames, source.PCMInfo(), srcFirst + k, source.ChannelCount(),
                                                   count))
            return false;
    }
    return true;
}

// The template bodies live in this source file, so other files can link only to what is
// instantiated here. A new method needs its line in this list, and CopyCast needs one for each
// source type.
#define QX_SAMPLE_BUFFER_COPY_INSTANCES(T)                                                                             \
    template bool QXSampleBuffer<T>::LowCopy(char const*, int, QXSampleBuffer<T> const&, QVSampleRange const&,         \
                                             QVSampleRange const&, double, double);                                    \
    template bool QXSampleBuffer<T>::Copy(QXSampleBuffer<T> const&, QVSampleRange const&, QVSampleRange const&);       \
    template bool QXSampleBuffer<T>::CopyAdd(QXSampleBuffer<T> const&, QVSampleRange const&, QVSampleRange const&);    \
    template bool QXSampleBuffer<T>::CopyReversed(QXSampleBuffer<T> const&, QVSampleRange const&,                      \
                                                  QVSampleRange const&);                                               \
    template bool QXSampleBuffer<T>::CopyWithGain(QXSampleBuffer<T> const&, double, QVSampleRange const&,              \
                                                  QVSampleRange const&);                                               \
    template bool QXSampleBuffer<T>::CopyAddWithGain(QXSampleBuffer<T> const&, double, QVSampleRange const&,           \
                                                     QVSampleRange const&);                                            \
    template bool QXSampleBuffer<T>::CopyAddWithXFade(QXSampleBuffer<T> const&, double, double, QVSampleRange const&,  \
                                                      QVSampleRange const&);                                           \
    template bool QXSampleBuffer<T>::CopyAddWithGainRamp(QXSampleBuffer<T> const&, double, double,                     \
                                                         QVSampleRange const&, QVSampleRange const&);                  \
    template bool QXSampleBuffer<T>::Move(int, QVSampleRange const&);                                                  \
    template bool QXSampleBuffer<T>::Move(QVSampleRange const&, QVSampleRange const&);                                 \
    template bool QXSampleBuffer<T>::CopyAddWithMatrix(QXSampleBuffer<T> const&, QVGainMatrix const&,                  \
                                                       QVSampleRange const&, QVSampleRange const&);                    \
    template bool QXSampleBuffer<T>::CopyCast<float>(QXSampleBuffer<float> const&, QVSampleRange const&,               \
                                                     QVSampleRange const&);                                            \
    template bool QXSampleBuffer<T>::CopyCast<double>(QXSampleBuffer<double> const&, QVSampleRange const&,             \
                                                      QVSampleRange const&);                                           \
    template bool QXSampleBuffer<T>::CopyCastDeinterleavePCMData(QVSampleRawPCMData const&, QVSampleRange const&,      \
                                                                 QVSampleRange const&);

// AddSamplesOf has overloads for these two types alone, so a third element type would need one as
// well as a line here.
QX_SAMPLE_BUFFER_COPY_INSTANCES(float)
QX_SAMPLE_BUFFER_COPY_INSTANCES(double)
