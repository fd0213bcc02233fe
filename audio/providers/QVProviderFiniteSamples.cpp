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

// An exponent of all ones: an infinity or a NaN.
template <class U>
constexpr U ExponentMask()
{
    return sizeof(U) == 4 ? static_cast<U>(0x7F800000u) : static_cast<U>(0x7FF0000000000000ull);
}

template <class U, bool kSwap>
inline bool IsNonFinite(unsigned char const* at)
{
    U v;
    std::memcpy(&v, at, sizeof(U));
    if (kSwap)
        v = Swap(v);
    return (v & ExponentMask<U>()) == ExponentMask<U>();
}

template <class U, bool kSwap>
bool Has(unsigned char const* bytes, unsigned long long count)
{
    for (unsigned long long start = 0; start < count; start += kChunkSamples) {
        unsigned long long const end = count - start < kChunkSamples ? count : start + kChunkSamples;
        bool found = false;
        for (unsigned long long i = start; i < end; ++i)
            found |= IsNonFinite<U, kSwap>(bytes + i * sizeof(U));
        if (found)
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
