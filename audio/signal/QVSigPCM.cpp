/*
 * Converts raw PCM bytes, integer or floating point, to float or double samples, with integers
 * scaled to the range -1 to 1. The two public copies check their arguments and turn channel
 * numbers into an offset and strides. Convert then maps the layout to one reader type, and
 * ConvertRun chooses a loop that suits the strides. The layout is decided once per call, so the
 * loops carry no test of it, and no state is kept between calls.
 */
#include "audio/signal/QVSig.h"

#include "foundation/system/AKTargetClones.h"

#include <cstdint>
#include <cstring>
#include <type_traits>

namespace QVSig {

namespace {

// The checked form of a layout: whatever cannot be read collapses into Refused, so Convert needs
// no further tests of the bit depth.
enum class PCMKind { Refused, Signed8, Unsigned8, Signed16, Signed24, Signed32, Float32, Float64 };

// Flags beyond these twelve bits carry nothing.
constexpr QVAudioPCMInfo kLayoutMask = 0xFFF;

PCMKind KindOf(QVAudioPCMInfo info)
{
    // Tested before the mask, which would strip the sign and could leave a negative value looking
    // like a valid layout.
    if (info <= 0)
        return PCMKind::Refused;
    info &= kLayoutMask;
    // Both byte orders at once contradict each other. Having neither flag set is not refused here.
    if ((info & kQVAudioPCMInfoBigEndian) && (info & kQVAudioPCMInfoLittleEndian))
        return PCMKind::Refused;
    unsigned int const bits = QVAudioPCMInfoGetBitsPerSample(info);
    if (QVAudioPCMInfoIsFloat(info)) {
        if (QVAudioPCMInfoIsUnsigned(info))
            return PCMKind::Refused;
        // Other float widths, such as 16 bits, are refused.
        return bits == 32 ? PCMKind::Float32 : bits == 64 ? PCMKind::Float64 : PCMKind::Refused;
    }
    // Unsigned samples are read at 8 bits only; unsigned 16, 24 or 32 is refused.
    if (QVAudioPCMInfoIsUnsigned(info))
        return bits == 8 ? PCMKind::Unsigned8 : PCMKind::Refused;
    switch (bits) {
    case 8:
        return PCMKind::Signed8;
    case 16:
        return PCMKind::Signed16;
    case 24:
        return PCMKind::Signed24;
    case 32:
        return PCMKind::Signed32;
    default:
        return PCMKind::Refused;
    }
}

// Exact powers of two: 2^-7, 2^-15, 2^-31.
constexpr double kScale8 = 1.0 / 128.0;
constexpr double kScale16 = 1.0 / 32768.0;
// Serves 24-bit samples too, because their reader first shifts them to the top of a 32-bit
// integer.
constexpr double kScale31 = 1.0 / 2147483648.0;

// The unsigned value of `size` bytes in the given byte order.
constexpr bool kHostBigEndian = __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__;

// Whole words are loaded as one and byte-swapped only when the order is not
// the host's, which lets the run loops convert several samples at once.
template <typename TWord, bool kBigEndian>
inline uint64_t ReadWord(unsigned char const* p)
{
    TWord v;
    // Samples can start at any byte address, so the word is copied rather than read through a cast
    // pointer, which would need alignment.
    memcpy(&v, p, sizeof v);
    if constexpr (kBigEndian != kHostBigEndian) {
        if constexpr (sizeof(TWord) == 2)
            v = __builtin_bswap16(v);
        else if constexpr (sizeof(TWord) == 4)
            v = __builtin_bswap32(v);
        else
            v = __builtin_bswap64(v);
    }
    return v;
}

template <unsigned int kSize, bool kBigEndian>
inline uint64_t ReadUnsigned(unsigned char const* p)
{
    if constexpr (kSize == 2)
        return ReadWord<uint16_t, kBigEndian>(p);
    if constexpr (kSize == 4)
        return ReadWord<uint32_t, kBigEndian>(p);
    if constexpr (kSize == 8)
        return ReadWord<uint64_t, kBigEndian>(p);
    // Sizes without a machine word, here 3 bytes, are assembled most significant byte first. Bytes
    // 01 02 03 give 0x010203 in big-endian order and 0x030201 in little-endian order.
    uint64_t v = 0;
    for (unsigned int b = 0; b < kSize; b++)
        v |= uint64_t(p[kBigEndian ? b : kSize - 1 - b]) << (8 * (kSize - 1 - b));
    return v;
}

// One reader per layout: Get<T> turns the raw bytes of one sample into T,
// converting the integer to T first and scaling in T.
struct ReadSigned8 {
    static constexpr size_t kBytes = 1;
    template <typename T>
    static T Get(unsigned char const* p)
    {
        // The signed cast restores the sign: byte 0x80 is -128 and gives -1, while 0x7F gives 127
        // / 128 = 0.9921875.
        return T(static_cast<int8_t>(p[0])) * T(kScale8);
    }
};
struct ReadUnsigned8 {
    static constexpr size_t kBytes = 1;
    template <typename T>
    static T Get(unsigned char const* p)
    {
        // Unsigned samples are centred on 128, so 0 gives -1, 128 gives 0 and 255 gives 0.9921875.
        return T(p[0]) * T(kScale8) - T(1);
    }
};
template <bool kBigEndian>
struct ReadSigned16 {
    static constexpr size_t kBytes = 2;
    template <typename T>
    static T Get(unsigned char const* p)
    {
        // Narrowing to 16 bits turns the top bit back into a sign: 0x8000 becomes -32768 and gives
        // -1.
        return T(static_cast<int16_t>(ReadUnsigned<2, kBigEndian>(p))) * T(kScale16);
    }
};
template <bool kBigEndian>
struct ReadSigned24 {
    static constexpr size_t kBytes = 3;
    // The three bytes fill the top of a 32-bit value, its low byte zero.
    template <typename T>
    static T Get(unsigned char const* p)
    {
        // The shift moves the sample's sign bit to bit 31, so the cast extends the sign without a
        // branch: 0xFFFFFF becomes 0xFFFFFF00, or -256, and gives -2^-23. It is done on an
        // unsigned value so that no signed overflow can arise. At most 24 bits are significant, so
        // the result is exact even in float.
        return T(static_cast<int32_t>(static_cast<uint32_t>(ReadUnsigned<3, kBigEndian>(p)) << 8)) * T(kScale31);
    }
};
template <bool kBigEndian>
struct ReadSigned32 {
    static constexpr size_t kBytes = 4;
    template <typename T>
    static T Get(unsigned char const* p)
    {
        // Exact in double, but a float holds only 24 significant bits, so the cast rounds:
        // 2147483647 becomes 2147483648 and reads as exactly 1.
        return T(static_cast<int32_t>(static_cast<uint32_t>(ReadUnsigned<4, kBigEndian>(p)))) * T(kScale31);
    }
};
template <bool kBigEndian>
struct ReadFloat32 {
    static constexpr size_t kBytes = 4;
    template <typename T>
    static T Get(unsigned char const* p)
    {
        // The bytes stay an integer until they are in host order; only then do they form a
        // meaningful float.
        uint32_t const bits = static_cast<uint32_t>(ReadUnsigned<4, kBigEndian>(p));
        float f;
        memcpy(&f, &bits, sizeof f);
        // Float samples are neither scaled nor clamped, so 1.5 stays 1.5.
        return FiniteOrZero(T(f));
    }
};
template <bool kBigEndian>
struct ReadFloat64 {
    static constexpr size_t kBytes = 8;
    template <typename T>
    static T Get(unsigned char const* p)
    {
        uint64_t const bits = ReadUnsigned<8, kBigEndian>(p);
        double d;
        memcpy(&d, &bits, sizeof d);
        // The check follows the cast to T. With T as float, a finite 1e300 overflows to infinity
        // in the cast and therefore reads as 0.
        return FiniteOrZero(T(d));
    }
};

// One channel into contiguous samples, the source's frame size known at
// compile time: the loop is then vectorised (same conversions, same bits).
template <typename TReader, size_t kSourceStride, typename T>
void ConvertContiguousRun(T* destination, unsigned char const* source, unsigned int count)
{
    for (unsigned int i = 0; i < count; i++)
        destination[i] = TReader::template Get<T>(source + size_t(i) * kSourceStride);
}

// The 32-bit float layout of the host's byte order (what float sound files
// hold on every machine this runs on) is built for wider vectors where the
// machine has them: a conversion is exact, so every version gives the same bits.
// The clones are plain functions (some compilers refuse them on templates).
template <size_t kSourceStride>
inline void ConvertNativeFloat32Frames(double* destination, unsigned char const* source, unsigned int count)
{
    for (unsigned int i = 0; i < count; i++) {
        float f;
        memcpy(&f, source + size_t(i) * kSourceStride, sizeof f);
        destination[i] = FiniteOrZero(static_cast<double>(f));
    }
}

AK_TARGET_CLONES("avx2", "default")
void ConvertNativeFloat32Mono(double* destination, unsigned char const* source, unsigned int count)
{
    ConvertNativeFloat32Frames<4>(destination, source, count);
}

// A stereo frame is 8 bytes. The source already points at the wanted channel's first sample, so
// the same loop serves left and right.
AK_TARGET_CLONES("avx2", "default")
void ConvertNativeFloat32Stereo(double* destination, unsigned char const* source, unsigned int count)
{
    ConvertNativeFloat32Frames<8>(destination, source, count);
}

// Picks a loop from the strides. The paths differ in speed, not in the samples they produce, so a
// new shortcut must keep the same conversion as the reader's Get.
template <typename TReader, typename T>
void ConvertRun(T* destination, size_t destinationStride, unsigned char const* source, size_t sourceStride,
                unsigned int count)
{
    // Mono and stereo sounds read into a planar channel: the common cases.
    if constexpr (std::is_same_v<T, double> && std::is_same_v<TReader, ReadFloat32<kHostBigEndian>>) {
        // Strides are compared with literal byte counts: 4 is one float per frame, 8 is two.
        if (destinationStride == 1 && sourceStride == 4) {
            ConvertNativeFloat32Mono(destination, source, count);
            return;
        }
        if (destinationStride == 1 && sourceStride == 8) {
            ConvertNativeFloat32Stereo(destination, source, count);
            return;
        }
    }
    // Passing the stride on as a template argument is what makes it a constant inside the loop.
    if (destinationStride == 1 && sourceStride == TReader::kBytes) {
        ConvertContiguousRun<TReader, TReader::kBytes>(destination, source, count);
        return;
    }
    if (destinationStride == 1 && sourceStride == 2 * TReader::kBytes) {
        ConvertContiguousRun<TReader, 2 * TReader::kBytes>(destination, source, count);
        return;
    }
    // The general case: sources with three or more channels, or an interleaved destination.
    for (unsigned int i = 0; i < count; i++) {
        *destination = TReader::template Get<T>(source);
        destination += destinationStride;
        source += sourceStride;
    }
}

// Converts `count` samples, `sourceStride` bytes and `destinationStride`
// samples apart; false for a refused layout.
template <typename T>
bool Convert(QVAudioPCMInfo info, T* destination, size_t destinationStride, unsigned char const* source,
             size_t sourceStride, unsigned int count)
{
    // Has no effect on the 8-bit kinds, whose samples are a single byte.
    bool const big = QVAudioPCMInfoIsBigEndian(info);
    switch (KindOf(info)) {
    case PCMKind::Signed8:
        ConvertRun<ReadSigned8>(destination, destinationStride, source, sourceStride, count);
        return true;
    case PCMKind::Unsigned8:
        ConvertRun<ReadUnsigned8>(destination, destinationStride, source, sourceStride, count);
        return true;
    case PCMKind::Signed16:
        if (big)
            ConvertRun<ReadSigned16<true>>(destination, destinationStride, source, sourceStride, count);
        else
            ConvertRun<ReadSigned16<false>>(destination, destinationStride, source, sourceStride, count);
        return true;
    case PCMKind::Signed24:
        if (big)
            ConvertRun<ReadSigned24<true>>(destination, destinationStride, source, sourceStride, count);
        else
            ConvertRun<ReadSigned24<false>>(destination, destinationStride, source, sourceStride, count);
        return true;
    case PCMKind::Signed32:
        if (big)
            ConvertRun<ReadSigned32<true>>(destination, destinationStride, source, sourceStride, count);
        else
            ConvertRun<ReadSigned32<false>>(destination, destinationStride, source, sourceStride, count);
        return true;
    case PCMKind::Float32:
        if (big)
            ConvertRun<ReadFloat32<true>>(destination, destinationStride, source, sourceStride, count);
        else
            ConvertRun<ReadFloat32<false>>(destination, destinationStride, source, sourceStride, count);
        return true;
    case PCMKind::Float64:
        if (big)
            ConvertRun<ReadFloat64<true>>(destination, destinationStride, source, sourceStride, count);
        else
            ConvertRun<ReadFloat64<false>>(destination, destinationStride, source, sourceStride, count);
        return true;
    // Listed by name instead of a default, so compilers that check enum switches can report a kind
    // left out.
    case PCMKind::Refused:
        break;
    }
    return false;
}

}  // namespace

bool IsPCMLayoutSupported(QVAudioPCMInfo info) { return KindOf(info) != PCMKind::Refused; }

// Extracts one channel of interleaved frames into contiguous samples. For channel 1 of 16-bit
// stereo, reading starts at byte 2 and advances 4 bytes a frame. The destination needs room for
// frameCount samples.
template <typename T>
bool CopyCastDeinterleavePCMData(T* destination, unsigned char const* source, QVAudioPCMInfo info, unsigned int channel,
                                 unsigned int channelCount, unsigned int frameCount)
{
    // The channel test also rejects a channelCount of 0. A frameCount of 0 passes, writes nothing
    // and returns true.
    if (!IsPCMLayoutSupported(info) || destination == nullptr || source == nullptr || channel >= channelCount)
        return false;
    size_t const bytesPerSample = QVAudioPCMInfoGetBytesPerSample(info);
    return Convert(info, destination, 1, source + size_t(channel) * bytesPerSample,
                   size_t(channelCount) * bytesPerSample, frameCount);
}

// The reverse arrangement: contiguous source samples go into one channel of interleaved frames.
// Channel 1 of 2 with three frames writes entries 1, 3 and 5 and leaves the others untouched, so
// one call per channel fills the destination.
template <typename T>
bool CopyCastInterleavePCMData(T* destination, unsigned char const* source, QVAudioPCMInfo info, unsigned int channel,
                               unsigned int channelCount, unsigned int frameCount)
{
    if (!IsPCMLayoutSupported(info) || destination == nullptr || source == nullptr || channel >= channelCount)
        return false;
    return Convert(info, destination + channel, channelCount, source, QVAudioPCMInfoGetBytesPerSample(info),
                   frameCount);
}

// The template bodies live in this source file, so other files can link only to the types
// instantiated here.
template bool CopyCastDeinterleavePCMData<float>(float*, unsigned char const*, QVAudioPCMInfo, unsigned int,
                                                 unsigned int, unsigned int);
template bool CopyCastDeinterleavePCMData<double>(double*, unsigned char const*, QVAudioPCMInfo, unsigned int,
                                                  unsigned int, unsigned int);
template bool CopyCastInterleavePCMData<float>(float*, unsigned char const*, QVAudioPCMInfo, unsigned int, unsigned int,
                                               unsigned int);
template bool CopyCastInterleavePCMData<double>(double*, unsigned char const*, QVAudioPCMInfo, unsigned int,
                                                unsigned int, unsigned int);

}  // namespace QVSig
