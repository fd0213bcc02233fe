/*
 * Moves samples between single-channel arrays and interleaved frames, casting between float and
 * double on the way. The single-channel kernels treat one-channel data as a straight copy or cast,
 * and otherwise stride through the frames by the channel count. The stereo kernel splits both
 * channels in one loop.
 */
#include "audio/signal/QVSig.h"

#include <cstring>
#include <type_traits>

namespace QVSig {

// Touches the slots of its own channel and no others, so a full interleaved block takes one call
// per channel.
template <typename TDes, typename TSrc>
void CopyCastInterleave(TDes* destination, TSrc const* source, unsigned int channel, unsigned int channelCount,
                        unsigned int frameCount)
{
    // The channel test also refuses a channelCount of 0, since no unsigned channel is below 0.
    if (destination == nullptr || source == nullptr || frameCount == 0 || channel >= channelCount)
        return;
    if (channelCount == 1) {
        // The choice must be made at compile time: comparing a float pointer with a double pointer
        // would not compile, and a byte copy is right for equal types only.
        if constexpr (std::is_same_v<TDes, TSrc>) {
            if (destination != source)
                memcpy(destination, source, size_t(frameCount) * sizeof(TDes));
        } else {
            for (unsigned int i = 0; i < frameCount; i++)
                destination[i] = static_cast<TDes>(source[i]);
        }
        return;
    }
    // Advancing the pointer avoids a 32-bit product i × channelCount, which could wrap on large
    // blocks.
    TDes* out = destination + channel;
    for (unsigned int i = 0; i < frameCount; i++, out += channelCount)
        *out = static_cast<TDes>(source[i]);
}

template <typename TDes, typename TSrc>
void CopyCastDeinterleave(TDes* destination, TSrc const* source, unsigned int channel, unsigned int channelCount,
                          unsigned int frameCount)
{
    if (destination == nullptr || source == nullptr || frameCount == 0 || channel >= channelCount)
        return;
    if (channelCount == 1) {
        if constexpr (std::is_same_v<TDes, TSrc>) {
            if (destination != source)
                memcpy(destination, source, size_t(frameCount) * sizeof(TDes));
        } else {
            for (unsigned int i = 0; i < frameCount; i++)
                destination[i] = static_cast<TDes>(source[i]);
        }
        return;
    }
    TSrc const* in = source + channel;
    // The size_t index keeps 2 × i from wrapping to 0 at 2^31 frames.
    if (channelCount == 2) {
        // Stereo, the common case: a stride known here lets the loop be vectorised.
        for (unsigned int i = 0; i < frameCount; i++)
            destination[i] = static_cast<TDes>(in[2 * size_t(i)]);
        return;
    }
    for (unsigned int i = 0; i < frameCount; i++, in += channelCount)
        destination[i] = static_cast<TDes>(*in);
}

template <typename TDes, typename TSrc>
void CopyCastDeinterleaveStereo(TDes* left, TDes* right, TSrc const* source, unsigned int frameCount)
{
    // A frameCount of 0 needs no test, as the loop then never runs.
    if (left == nullptr || right == nullptr || source == nullptr)
        return;
    // One read of each frame for both channels, where two single-channel
    // passes would read the whole interleaved array twice.
    for (unsigned int i = 0; i < frameCount; i++) {
        // Frame 3 is read from source[6] and source[7].
        left[i] = static_cast<TDes>(source[2 * size_t(i)]);
        right[i] = static_cast<TDes>(source[2 * size_t(i) + 1]);
    }
}

// The destination type comes first: (float, double) reads doubles and writes floats.
#define QV_SIG_INTERLEAVE_INSTANCES(TDes, TSrc)                                                                        \
    template void CopyCastInterleave<TDes, TSrc>(TDes*, TSrc const*, unsigned int, unsigned int, unsigned int);        \
    template void CopyCastDeinterleave<TDes, TSrc>(TDes*, TSrc const*, unsigned int, unsigned int, unsigned int);      \
    template void CopyCastDeinterleaveStereo<TDes, TSrc>(TDes*, TDes*, TSrc const*, unsigned int);

QV_SIG_INTERLEAVE_INSTANCES(float, float)
QV_SIG_INTERLEAVE_INSTANCES(float, double)
QV_SIG_INTERLEAVE_INSTANCES(double, float)
QV_SIG_INTERLEAVE_INSTANCES(double, double)

}  // namespace QVSig
