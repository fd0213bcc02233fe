// Finding and silencing non-finite float samples.

#include "audio/providers/QVProviderFiniteSamples.h"

#include <cstdint>
#include <cstring>

namespace {

constexpr bool kHostBigEndian = __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__;

// Samples checked between two looks at the result: the loop inside has no
// exit, so that it compiles to vector code.
constexpr unsigned long long kChunkSamples = 1024;

inline std::uint32_t Swap(std::uint32_t v) { return __builtin_bswap32(v); }
inline std::uint64_t Swap(std::uint64_t v) { return __builtin_bswap64(v); }

// Without the sign, a float's bits are non-finite (an infinity or a NaN)
// from those of the infinity up.
template <class U>
constexpr U AbsMask()
{
    return sizeof(U) == 4 ? static_cast<U>(0x7FFFFFFFu) : static_cast<U>(0x7FFFFFFFFFFFFFFFull);
}
template <class U>
constexpr U Infinity()
{
    return sizeof(U) == 4 ? static_cast<U>(0x7F800000u) : static_cast<U>(0x7FF0000000000000ull);
}

template <class U, bool kSwap>
inline U Magnitude(unsigned char const* at)
{
    U v;
    std::memcpy(&v, at, sizeof(U));
    if (kSwap)
        v = Swap(v);
    return v & AbsMask<U>();
}

template <class U, bool kSwap>
inline bool IsNonFinite(unsigned char const* at)
{
    return Magnitude<U, kSwap>(at) >= Infinity<U>();
}

// A magnitude plus this reaches the sign bit exactly when it is that of an
// infinity or more.
template <class U>
constexpr U SignBit()
{
    return static_cast<U>(AbsMask<U>() + 1);
}
template <class U>
constexpr U Carry()
{
    return static_cast<U>(SignBit<U>() - Infinity<U>());
}

// Or-ing those sums over a chunk gives a loop of plain vector additions,
// where a test per sample would run one sample at a time.
template <class U, bool kSwap>
bool Has(unsigned char const* bytes, unsigned long long count)
{
    for (unsigned long long start = 0; start < count; start += kChunkSamples) {
        unsigned long long const end = count - start < kChunkSamples ? count : start + kChunkSamples;
        U any = 0;
        for (unsigned long long i = start; i < end; ++i)
            any |= static_cast<U>(Magnitude<U, kSwap>(bytes + i * sizeof(U)) + Carry<U>());
        if ((any & SignBit<U>()) != 0)
            return true;
    }
    return false;
}

template <class U, bool kSwap>
unsigned long long Zero(unsigned char* bytes, unsigned long long count)
{
    unsigned long long zeroed = 0;
    for (unsigned long long start = 0; start < count; start += kChunkSamples) {
        unsigned long long const end = count - start < kChunkSamples ? count : start + kChunkSamples;
        // Runs without any, by far the most, are only read.
        if (!Has<U, kSwap>(bytes + start * sizeof(U), end - start))
            continue;
        for (unsigned long long i = start; i < end; ++i) {
            if (IsNonFinite<U, kSwap>(bytes + i * sizeof(U))) {
                std::memset(bytes + i * sizeof(U), 0, sizeof(U));  // +0 in either byte order
                ++zeroed;
            }
        }
    }
    return zeroed;
}

// Calls the instance of `Op` for the width and byte order of the layout.
template <template <class, bool> class Op, class Bytes>
auto Dispatch(Bytes bytes, unsigned long long count, QVAudioPCMInfo layout)
{
    bool const swap = QVAudioPCMInfoIsBigEndian(layout) != kHostBigEndian;
    if (QVAudioPCMInfoGetBitsPerSample(layout) == 32)
        return swap ? Op<std::uint32_t, true>::Run(bytes, count) : Op<std::uint32_t, false>::Run(bytes, count);
    return swap ? Op<std::uint64_t, true>::Run(bytes, count) : Op<std::uint64_t, false>::Run(bytes, count);
}

template <class U, bool kSwap>
struct HasOp {
    static bool Run(unsigned char const* bytes, unsigned long long count) { return Has<U, kSwap>(bytes, count); }
};

template <class U, bool kSwap>
struct ZeroOp {
    static unsigned long long Run(unsigned char* bytes, unsigned long long count)
    {
        return Zero<U, kSwap>(bytes, count);
    }
};

}  // namespace

QVAudioPCMInfo QVProviderNativeFloatLayout()
{
    return kQVAudioPCMInfoFloat | 32 | (kHostBigEndian ? kQVAudioPCMInfoBigEndian : kQVAudioPCMInfoLittleEndian);
}

bool QVProviderCanHoldNonFinite(QVAudioPCMInfo layout)
{
    unsigned int const bits = QVAudioPCMInfoGetBitsPerSample(layout);
    return QVAudioPCMInfoIsFloat(layout) && (bits == 32 || bits == 64);
}

bool QVProviderHasNonFinite(void const* samples, unsigned long long count, QVAudioPCMInfo layout)
{
    if (samples == nullptr || count == 0 || !QVProviderCanHoldNonFinite(layout))
        return false;
    return Dispatch<HasOp>(static_cast<unsigned char const*>(samples), count, layout);
}

unsigned long long QVProviderZeroNonFinite(void* samples, unsigned long long count, QVAudioPCMInfo layout)
{
    if (samples == nullptr || count == 0 || !QVProviderCanHoldNonFinite(layout))
        return 0;
    return Dispatch<ZeroOp>(static_cast<unsigned char*>(samples), count, layout);
}
