// QVSig::CopyCastDeinterleavePCMDataStereo: both channels of raw stereo
// frames into two float channels in one pass. The layouts sound files hold
// most (16 and 24-bit little-endian integers, 32-bit floats in the host's
// order) are converted eight frames at a time in wide vectors where the
// machine has them: an integer of at most 24 significant bits becomes a float
// exactly and the scale is a power of two, so the vectors give the same bits
// as the one-channel kernels.

#include "audio/signal/QVSig.h"

#include <cstdint>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace QVSig {

namespace {

enum class StereoKind { Other, Signed16LE, Signed24LE, NativeFloat32 };

StereoKind StereoKindOf(QVAudioPCMInfo info)
{
    constexpr bool kHostLittleEndian = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__;
    if (!kHostLittleEndian || !IsPCMLayoutSupported(info) || QVAudioPCMInfoIsBigEndian(info) ||
        QVAudioPCMInfoIsUnsigned(info))
        return StereoKind::Other;
    unsigned int const bits = QVAudioPCMInfoGetBitsPerSample(info);
    if (QVAudioPCMInfoIsFloat(info))
        return bits == 32 ? StereoKind::NativeFloat32 : StereoKind::Other;
    return bits == 16 ? StereoKind::Signed16LE : bits == 24 ? StereoKind::Signed24LE : StereoKind::Other;
}

#if defined(__x86_64__)

bool HasAvx2()
{
    static bool const sHas = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return sHas;
}

// Each 32-bit word holds a frame: left in the low half, right in the high.
__attribute__((target("avx2"))) unsigned int Signed16Frames(float* left, float* right, unsigned char const* source,
                                                            unsigned int frameCount)
{
    __m256 const scale = _mm256_set1_ps(1.0f / 32768.0f);
    unsigned int i = 0;
    for (; i + 8 <= frameCount; i += 8) {
        __m256i const words = _mm256_loadu_si256(reinterpret_cast<__m256i const*>(source + size_t(i) * 4));
        __m256i const l = _mm256_srai_epi32(_mm256_slli_epi32(words, 16), 16);
        __m256i const r = _mm256_srai_epi32(words, 16);
        _mm256_storeu_ps(left + i, _mm256_mul_ps(_mm256_cvtepi32_ps(l), scale));
        _mm256_storeu_ps(right + i, _mm256_mul_ps(_mm256_cvtepi32_ps(r), scale));
    }
    return i;
}

// Four frames (24 bytes) into [L0 L1 L2 L3 | R0 R1 R2 R3], each sample in the
// top three bytes of a 32-bit integer; reads 28 bytes.
__attribute__((target("avx2"))) inline __m256i Signed24FourFrames(unsigned char const* source)
{
    __m128i const low = _mm_loadu_si128(reinterpret_cast<__m128i const*>(source));
    __m128i const high = _mm_loadu_si128(reinterpret_cast<__m128i const*>(source + 12));
    __m256i const bytes = _mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1);
    // In each lane, frames k and k + 1 at bytes 0-5 and 6-11: [Lk Lk+1 Rk Rk+1].
    __m256i const spread = _mm256_setr_epi8(-1, 0, 1, 2, -1, 6, 7, 8, -1, 3, 4, 5, -1, 9, 10, 11, -1, 0, 1, 2, -1, 6, 7,
                                            8, -1, 3, 4, 5, -1, 9, 10, 11);
    __m256i const samples = _mm256_shuffle_epi8(bytes, spread);
    return _mm256_permute4x64_epi64(samples, 0xD8);
}

__attribute__((target("avx2"))) unsigned int Signed24Frames(float* left, float* right, unsigned char const* source,
                                                            unsigned int frameCount)
{
    __m256 const scale = _mm256_set1_ps(1.0f / 2147483648.0f);
    unsigned int i = 0;
    // Eight frames are 48 bytes; the last load reaches 4 bytes beyond them.
    for (; i + 9 <= frameCount; i += 8) {
        unsigned char const* const frames = source + size_t(i) * 6;
        __m256 const a = _mm256_mul_ps(_mm256_cvtepi32_ps(Signed24FourFrames(frames)), scale);
        __m256 const b = _mm256_mul_ps(_mm256_cvtepi32_ps(Signed24FourFrames(frames + 24)), scale);
        _mm256_storeu_ps(left + i, _mm256_permute2f128_ps(a, b, 0x20));
        _mm256_storeu_ps(right + i, _mm256_permute2f128_ps(a, b, 0x31));
    }
    return i;
}

__attribute__((target("avx2"))) unsigned int Float32Frames(float* left, float* right, unsigned char const* source,
                                                           unsigned int frameCount)
{
    // Samples that are not finite read as 0, as in the one-channel kernels.
    __m256 const magnitude = _mm256_castsi256_ps(_mm256_set1_epi32(0x7FFFFFFF));
    __m256 const largest = _mm256_set1_ps(3.402823466e+38f);
    unsigned int i = 0;
    for (; i + 8 <= frameCount; i += 8) {
        auto const* const frames = reinterpret_cast<float const*>(source + size_t(i) * 8);
        __m256 a = _mm256_loadu_ps(frames);
        __m256 b = _mm256_loadu_ps(frames + 8);
        a = _mm256_and_ps(a, _mm256_cmp_ps(_mm256_and_ps(a, magnitude), largest, _CMP_LE_OQ));
        b = _mm256_and_ps(b, _mm256_cmp_ps(_mm256_and_ps(b, magnitude), largest, _CMP_LE_OQ));
        // [L0 L1 L4 L5 | L2 L3 L6 L7] and the same for the right, then in order.
        __m256 const l = _mm256_shuffle_ps(a, b, 0x88);
        __m256 const r = _mm256_shuffle_ps(a, b, 0xDD);
        _mm256_storeu_ps(left + i, _mm256_castpd_ps(_mm256_permute4x64_pd(_mm256_castps_pd(l), 0xD8)));
        _mm256_storeu_ps(right + i, _mm256_castpd_ps(_mm256_permute4x64_pd(_mm256_castps_pd(r), 0xD8)));
    }
    return i;
}

// Frames done in wide vectors, from the first.
unsigned int WideFrames(StereoKind kind, float* left, float* right, unsigned char const* source,
                        unsigned int frameCount)
{
    if (!HasAvx2())
        return 0;
    switch (kind) {
    case StereoKind::Signed16LE:
        return Signed16Frames(left, right, source, frameCount);
    case StereoKind::Signed24LE:
        return Signed24Frames(left, right, source, frameCount);
    case StereoKind::NativeFloat32:
        return Float32Frames(left, right, source, frameCount);
    case StereoKind::Other:
        break;
    }
    return 0;
}

#else

unsigned int WideFrames(StereoKind, float*, float*, unsigned char const*, unsigned int) { return 0; }

#endif

}  // namespace

bool CopyCastDeinterleavePCMDataStereo(float* left, float* right, unsigned char const* source, QVAudioPCMInfo info,
                                       unsigned int frameCount)
{
    if (!IsPCMLayoutSupported(info) || left == nullptr || right == nullptr || source == nullptr)
        return false;
    unsigned int const done = WideFrames(StereoKindOf(info), left, right, source, frameCount);
    if (done == frameCount)
        return true;
    unsigned char const* const rest = source + size_t(done) * 2 * QVAudioPCMInfoGetBytesPerSample(info);
    return CopyCastDeinterleavePCMData(left + done, rest, info, 0, 2, frameCount - done) &&
           CopyCastDeinterleavePCMData(right + done, rest, info, 1, 2, frameCount - done);
}

}  // namespace QVSig
