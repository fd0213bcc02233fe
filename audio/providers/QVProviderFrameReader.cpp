// QVProviderFrameReader: interleaved double frames of a provider's sound.

#include "audio/providers/QVProviderFrameReader.h"

#include "foundation/system/AKTargetClones.h"
#include "audio/providers/QVProvider.h"
#include "audio/signal/QVSig.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

// Samples converted at a time before they are added, for the layouts
// converted first.
constexpr unsigned int kChunkSamples = 2048;

// Interleaved frames of native samples added into, or written as, planar
// doubles, one pass for every channel, the common layouts built for wider
// vectors where the machine has them. Each sample is converted as the copies
// convert it, then scaled by the gain and added, so every version gives the
// same bits.
//
// Mapped floats are read as the file holds them now, whatever was checked
// when it was loaded (it may have been written over since, and a mapping
// shows what is written): a NaN or an infinity adds or writes 0. The test is
// a compare and a mask on the float's bits, before it is widened: a float
// widens to double exactly, so that gives the double a test after widening
// would, and a vector tests twice the samples it would hold as doubles.
inline float FiniteFloat(float sample)
{
    int32_t bits;
    memcpy(&bits, &sample, sizeof bits);
    bits &= -static_cast<int32_t>((bits & 0x7FFFFFFF) < 0x7F800000);
    memcpy(&sample, &bits, sizeof bits);
    return sample;
}

// 16-bit integers in this machine's order are scaled by 2^-15 (exact): the
// most common layout of sound files is read this way without a stretch
// converted first. A stereo frame is loaded as one 32-bit word and split
// with shifts (the left sample, first in memory, is the word's low half on a
// little-endian machine), which vectorises without shuffles.
constexpr double kInt16Scale = 1.0 / 32768.0;
inline int32_t LowSample(uint32_t word) { return static_cast<int32_t>(word << 16) >> 16; }
inline int32_t HighSample(uint32_t word) { return static_cast<int32_t>(word) >> 16; }
inline uint32_t FrameWord(int16_t const* frames, size_t i)
{
    uint32_t word;
    memcpy(&word, frames + 2 * i, sizeof word);
    return word;
}
constexpr bool kLeftLow = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__;

// Frame i's samples, the right one only for two channels.
template <unsigned int kChannels>
inline void LoadFrame(float const* frames, size_t i, double* left, double* right)
{
    *left = static_cast<double>(FiniteFloat(frames[kChannels * i]));
    if (kChannels == 2)
        *right = static_cast<double>(FiniteFloat(frames[2 * i + 1]));
}

template <unsigned int kChannels>
inline void LoadFrame(int16_t const* frames, size_t i, double* left, double* right)
{
    if (kChannels == 1) {
        *left = static_cast<double>(frames[i]) * kInt16Scale;
        return;
    }
    uint32_t const word = FrameWord(frames, i);
    *left = static_cast<double>(kLeftLow ? LowSample(word) : HighSample(word)) * kInt16Scale;
    *right = static_cast<double>(kLeftLow ? HighSample(word) : LowSample(word)) * kInt16Scale;
}

template <unsigned int kChannels, bool kScaled, typename TSample>
inline void AddSampleFrames(double* const* destinations, TSample const* frames, unsigned int count, double gain)
{
    double* const left = destinations[0];
    double* const right = kChannels == 2 ? destinations[1] : nullptr;
    for (size_t i = 0; i < count; i++) {
        double l = 0.0;
        double r = 0.0;
        LoadFrame<kChannels>(frames, i, &l, &r);
        if (kScaled) {
            l *= gain;
            r *= gain;
        }
        left[i] += l;
        if (kChannels == 2)
            right[i] += r;
    }
}

template <unsigned int kChannels, typename TSample>
inline void WriteSampleFrames(double* const* destinations, TSample const* frames, unsigned int count)
{
    double* const left = destinations[0];
    double* const right = kChannels == 2 ? destinations[1] : nullptr;
    for (size_t i = 0; i < count; i++) {
        double l = 0.0;
        double r = 0.0;
        LoadFrame<kChannels>(frames, i, &l, &r);
        left[i] = l;
        if (kChannels == 2)
            right[i] = r;
    }
}

// The adders and writers of one sample type (plain functions: some
// compilers refuse clones of templates). The scaled sums are built for AVX2
// at most, which has no fused multiply-add: the gain's product is rounded
// before it is added, as in the copies. The others get the widest version:
// a sum without a gain has no product to fuse but an exact one.
#define QV_FRAME_READER_KERNELS(Name, TSample)                                                                         \
    AK_TARGET_CLONES("avx512f", "avx2", "default")                                                                     \
    void Add##Name##Mono(double* const* destinations, TSample const* frames, unsigned int count, double gain)          \
    {                                                                                                                  \
        AddSampleFrames<1, false>(destinations, frames, count, gain);                                                  \
    }                                                                                                                  \
    AK_TARGET_CLONES("avx2", "default")                                                                                \
    void Add##Name##MonoScaled(double* const* destinations, TSample const* frames, unsigned int count, double gain)    \
    {                                                                                                                  \
        AddSampleFrames<1, true>(destinations, frames, count, gain);                                                   \
    }                                                                                                                  \
    AK_TARGET_CLONES("avx512f", "avx2", "default")                                                                     \
    void Add##Name##Stereo(double* const* destinations, TSample const* frames, unsigned int count, double gain)        \
    {                                                                                                                  \
        AddSampleFrames<2, false>(destinations, frames, count, gain);                                                  \
    }                                                                                                                  \
    AK_TARGET_CLONES("avx2", "default")                                                                                \
    void Add##Name##StereoScaled(double* const* destinations, TSample const* frames, unsigned int count, double gain)  \
    {                                                                                                                  \
        AddSampleFrames<2, true>(destinations, frames, count, gain);                                                   \
    }                                                                                                                  \
    AK_TARGET_CLONES("avx512f", "avx2", "default")                                                                     \
    void Write##Name##Mono(double* const* destinations, TSample const* frames, unsigned int count)                     \
    {                                                                                                                  \
        WriteSampleFrames<1>(destinations, frames, count);                                                             \
    }                                                                                                                  \
    AK_TARGET_CLONES("avx512f", "avx2", "default")                                                                     \
    void Write##Name##Stereo(double* const* destinations, TSample const* frames, unsigned int count)                   \
    {                                                                                                                  \
        WriteSampleFrames<2>(destinations, frames, count);                                                             \
    }

QV_FRAME_READER_KERNELS(Float, float)
QV_FRAME_READER_KERNELS(Int16, int16_t)

#if defined(__x86_64__)

// Worked out when the program loads, so that a block thread never meets a
// function's static guard (a lock the first time through).
bool DetectAvx2()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
}

bool const sHasAvx2 = DetectAvx2();

// Stereo floats written as planar doubles eight frames a round: each vector
// of four frames has its samples that are not finite masked to 0 (one
// compare of the magnitude), is put in channel order [L L L L | R R R R] by
// one permute and widened half by half. The loop the compiler makes of
// WriteSampleFrames takes two permutes and a blend for each channel, and two
// steps for the compare; the bits are the same (FiniteFloat, widened).
// Returns the frames written, from the first.
__attribute__((target("avx2"))) unsigned int WriteStereoFloatsWide(double* left, double* right, float const* frames,
                                                                   unsigned int count)
{
    __m256 const magnitude = _mm256_castsi256_ps(_mm256_set1_epi32(0x7FFFFFFF));
    __m256 const largest = _mm256_set1_ps(3.402823466e+38f);
    __m256i const order = _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7);
    // Counted in a size_t, which the loop steps without re-extending an index.
    size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        __m256 a = _mm256_loadu_ps(frames + 2 * i);
        __m256 b = _mm256_loadu_ps(frames + 2 * i + 8);
        a = _mm256_and_ps(a, _mm256_cmp_ps(_mm256_and_ps(a, magnitude), largest, _CMP_LE_OQ));
        b = _mm256_and_ps(b, _mm256_cmp_ps(_mm256_and_ps(b, magnitude), largest, _CMP_LE_OQ));
        a = _mm256_permutevar8x32_ps(a, order);
        b = _mm256_permutevar8x32_ps(b, order);
        _mm256_storeu_pd(left + i, _mm256_cvtps_pd(_mm256_castps256_ps128(a)));
        _mm256_storeu_pd(right + i, _mm256_cvtps_pd(_mm256_extractf128_ps(a, 1)));
        _mm256_storeu_pd(left + i + 4, _mm256_cvtps_pd(_mm256_castps256_ps128(b)));
        _mm256_storeu_pd(right + i + 4, _mm256_cvtps_pd(_mm256_extractf128_ps(b, 1)));
    }
    return static_cast<unsigned int>(i);
}

#endif

// Stereo floats written as planar doubles: in wide vectors where the
// machine has them, the frames left by the generic kernels.
void WriteStereoFloats(double* const* destinations, float const* frames, unsigned int count)
{
    unsigned int done = 0;
#if defined(__x86_64__)
    if (sHasAvx2)
        done = WriteStereoFloatsWide(destinations[0], destinations[1], frames, count);
#endif
    if (done == count)
        return;
    double* const rest[2] = {destinations[0] + done, destinations[1] + done};
    WriteFloatStereo(rest, frames + size_t(done) * 2, count - done);
}

// Native floats widened into doubles as they lie, each one as the PCM
// conversion of the copies widens it (a non-finite one reads 0): the
// resampler's runs read their frames this way.
AK_TARGET_CLONES("avx512f", "avx2", "default")
void WidenFloats(double* destination, float const* source, size_t count)
{
    for (size_t i = 0; i < count; i++)
        destination[i] = static_cast<double>(FiniteFloat(source[i]));
}

// The mapped samples as 16-bit integers, when they are signed 16-bit
// integers in this machine's byte order at their alignment; null otherwise.
int16_t const* NativeInt16(QVSampleRawPCMData const& raw)
{
    constexpr bool kHostBigEndian = __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__;
    QVAudioPCMInfo const info = raw.PCMInfo();
    unsigned char const* const bytes = raw.Data();
    if (!QVSig::IsPCMLayoutSupported(info) || QVAudioPCMInfoIsFloat(info) || QVAudioPCMInfoIsUnsigned(info) ||
        QVAudioPCMInfoGetBitsPerSample(info) != 16 || QVAudioPCMInfoIsBigEndian(info) != kHostBigEndian ||
        bytes == nullptr || reinterpret_cast<uintptr_t>(bytes) % alignof(int16_t) != 0)
        return nullptr;
    return reinterpret_cast<int16_t const*>(bytes);
}

// The mapped samples as floats, when they are 32-bit floats in this
// machine's byte order at a float's alignment; null otherwise.
float const* NativeFloats(QVSampleRawPCMData const& raw)
{
    constexpr bool kHostBigEndian = __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__;
    QVAudioPCMInfo const info = raw.PCMInfo();
    unsigned char const* const bytes = raw.Data();
    if (!QVSig::IsPCMLayoutSupported(info) || !QVAudioPCMInfoIsFloat(info) ||
        QVAudioPCMInfoGetBitsPerSample(info) != 32 || QVAudioPCMInfoIsBigEndian(info) != kHostBigEndian ||
        bytes == nullptr || reinterpret_cast<uintptr_t>(bytes) % alignof(float) != 0)
        return nullptr;
    return reinterpret_cast<float const*>(bytes);
}

// How a sound's frames are read: whether they can be (a sound whose
// samples hold its channels and frames), and its mapped samples in the
// layouts read straight.
struct FrameLayout {
    bool readable = false;
    float const* floats = nullptr;
    int16_t const* int16 = nullptr;
};

FrameLayout LayoutOf(QVProviderSound const& sound)
{
    FrameLayout layout;
    if (sound.channelCount == 0)
        return layout;
    if (sound.mode == kQVProviderModeMapped) {
        QVSampleRawPCMData const& raw = sound.rawData;
        if (raw.IsAttached() && QVSig::IsPCMLayoutSupported(raw.PCMInfo()) &&
            raw.ChannelCount() == sound.channelCount && raw.FrameCount() == sound.frameCount)
            layout = {true, NativeFloats(raw), NativeInt16(raw)};
    } else if (sound.mode == kQVProviderModeDecoded) {
        layout.readable =
            sound.samples.ChannelCount() == sound.channelCount && sound.samples.FrameCount() == sound.frameCount;
    }
    return layout;
}

}  // namespace

void QVProviderFrameReader::DescribeSound(QVProviderSound* sound)
{
    FrameLayout const layout = LayoutOf(*sound);
    sound->framesReadable = layout.readable;
    sound->nativeFloats = layout.floats;
    sound->nativeInt16 = layout.int16;
    sound->wordFrames = 0;
    if (layout.readable && sound->mode == kQVProviderModeMapped) {
        QVSampleRawPCMData const& raw = sound->rawData;
        unsigned long long const bytes = static_cast<unsigned long long>(raw.BytesPerSample()) * raw.ChannelCount();
        unsigned long long const size = sound->frameCount * bytes;
        sound->frameBytesAt = raw.Data();
        sound->bytesPerFrame = bytes;
        sound->wordFrames = bytes != 0 && size >= 8 ? (size - 8) / bytes + 1 : 0;
    }
    sound->framesDescribed = true;
}

QVProviderFrameReader::QVProviderFrameReader(QVProvider const& provider, QVProviderReaders::Scope const* section)
{
    if (section == nullptr)
        mReading.emplace();
    // One load of the pointer, as a copy makes.
    Take(provider.GetState() != kQVProviderStateIdle ? provider.GetSound() : nullptr);
}

void QVProviderFrameReader::TakeUndescribed(QVProviderSound const* sound)
{
    if (sound == nullptr)
        return;
    FrameLayout const layout = LayoutOf(*sound);
    if (!layout.readable)
        return;
    mSound = sound;
    mNativeFloats = layout.floats;
    mNativeInt16 = layout.int16;
    mGuard = QVProviderLeases::Seen(*sound);
}

void QVProviderFrameReader::ReadFrames(long long first, unsigned int count, double* frames) const
{
    ReadFramesUnchecked(first, count, frames);
    if (frames == nullptr || count == 0 || mSound == nullptr || mSound->mode != kQVProviderModeMapped)
        return;
    for (unsigned int read = 1; !HeaderHolds(); ++read) {
        if (read == QVProviderReadCheck::kReadsMax || !QVProviderReadCheck::MayReadAgain(*mSound)) {
            memset(frames, 0, static_cast<size_t>(count) * std::max(FrameChannelCount(), 1u) * sizeof(double));
            return;
        }
        ReadFramesUnchecked(first, count, frames);
    }
}

void QVProviderFrameReader::ReadFramesUnchecked(long long first, unsigned int count, double* frames) const
{
    if (frames == nullptr || count == 0)
        return;
    unsigned int const channels = std::max(FrameChannelCount(), 1u);
    long long from = 0;
    long long to = 0;
    if (mSound == nullptr || !Inside(first, count, &from, &to)) {
        memset(frames, 0, static_cast<size_t>(count) * channels * sizeof(double));
        return;
    }
    size_t const before = static_cast<size_t>(from - first) * channels;
    size_t const inside = static_cast<size_t>(to - from) * channels;
    size_t const after = static_cast<size_t>(count) * channels - before - inside;
    // Most reads lie inside the sound: nothing to clear.
    if (before != 0)
        memset(frames, 0, before * sizeof(double));
    if (after != 0)
        memset(frames + before + inside, 0, after * sizeof(double));
    double* const out = frames + before;
    unsigned int const n = static_cast<unsigned int>(to - from);
    if (mSound->mode == kQVProviderModeMapped)
        KeepFrames(from, n);
    if (mNativeFloats != nullptr) {
        WidenFloats(out, mNativeFloats + static_cast<size_t>(from) * channels, static_cast<size_t>(n) * channels);
    } else if (mSound->mode == kQVProviderModeMapped) {
        QVSig::CopyCastInterleavePCMData(out, mSound->rawData.FramePtrConst(static_cast<unsigned long long>(from)),
                                         mSound->rawData.PCMInfo(), 0, 1, n * channels);
    } else {
        for (unsigned int c = 0; c < channels; c++)
            QVSig::CopyCastInterleave(out, mSound->samples.SamplePtrConst(c, static_cast<unsigned long long>(from)), c,
                                      channels, n);
    }
}

void QVProviderFrameReader::AddFrames(long long first, unsigned int count, double* const* destinations,
                                      double gain) const
{
    if (mSound == nullptr || destinations == nullptr || count == 0)
        return;
    unsigned int const channels = mSound->channelCount;
    bool const scaled = !QVSig::IsNearOne(gain);
    // The frames of a mix block lie inside the sound, one or two channels of
    // mapped floats or 16-bit integers: added straight from the mapping.
    if (first >= 0 && first + static_cast<long long>(count) <= FrameCount() && channels <= 2) {
        double* const shifted[2] = {destinations[0], channels == 2 ? destinations[1] : nullptr};
        if (mNativeFloats != nullptr) {
            float const* const frames = mNativeFloats + static_cast<size_t>(first) * channels;
            KeepFrames(first, count);
            if (channels == 1)
                (scaled ? AddFloatMonoScaled : AddFloatMono)(shifted, frames, count, gain);
            else
                (scaled ? AddFloatStereoScaled : AddFloatStereo)(shifted, frames, count, gain);
            KeptHeader(shifted, 0, count);
            return;
        }
        if (mNativeInt16 != nullptr) {
            int16_t const* const frames = mNativeInt16 + static_cast<size_t>(first) * channels;
            KeepFrames(first, count);
            if (channels == 1)
                (scaled ? AddInt16MonoScaled : AddInt16Mono)(shifted, frames, count, gain);
            else
                (scaled ? AddInt16StereoScaled : AddInt16Stereo)(shifted, frames, count, gain);
            KeptHeader(shifted, 0, count);
            return;
        }
    }
    AddFramesOtherwise(first, count, destinations, gain);
}

void QVProviderFrameReader::AddFramesOtherwise(long long first, unsigned int count, double* const* destinations,
                                               double gain) const
{
    if (mSound == nullptr || destinations == nullptr || count == 0)
        return;
    unsigned int const channels = mSound->channelCount;
    bool const scaled = !QVSig::IsNearOne(gain);
    // Where the copy would hold zeros: 0, times the gain, added.
    double const zero = scaled ? 0.0 * gain : 0.0;
    long long from = 0;
    long long to = 0;
    if (!Inside(first, count, &from, &to))
        from = to = first + count;
    // Only a stretch that crosses an end of the sound has frames it lacks.
    if (from != first || to != first + count) {
        for (unsigned int c = 0; c < channels; c++) {
            double* const d = destinations[c];
            for (long long f = first; f < from; f++)
                d[f - first] += zero;
            for (long long f = to; f < first + count; f++)
                d[f - first] += zero;
        }
    }
    if (to <= from)
        return;
    unsigned int const n = static_cast<unsigned int>(to - from);
    size_t const offset = static_cast<size_t>(from - first);
    if (mNativeFloats != nullptr && channels <= 2) {
        double* const shifted[2] = {destinations[0] + offset, channels == 2 ? destinations[1] + offset : nullptr};
        float const* const frames = mNativeFloats + static_cast<size_t>(from) * channels;
        KeepFrames(from, n);
        if (channels == 1)
            (scaled ? AddFloatMonoScaled : AddFloatMono)(shifted, frames, n, gain);
        else
            (scaled ? AddFloatStereoScaled : AddFloatStereo)(shifted, frames, n, gain);
        KeptHeader(shifted, 0, n);
        return;
    }
    if (mNativeInt16 != nullptr && channels <= 2) {
        double* const shifted[2] = {destinations[0] + offset, channels == 2 ? destinations[1] + offset : nullptr};
        int16_t const* const frames = mNativeInt16 + static_cast<size_t>(from) * channels;
        KeepFrames(from, n);
        if (channels == 1)
            (scaled ? AddInt16MonoScaled : AddInt16Mono)(shifted, frames, n, gain);
        else
            (scaled ? AddInt16StereoScaled : AddInt16Stereo)(shifted, frames, n, gain);
        KeptHeader(shifted, 0, n);
        return;
    }
    if (mSound->mode == kQVProviderModeDecoded) {
        for (unsigned int c = 0; c < channels; c++) {
            double* const shifted[1] = {destinations[c] + offset};
            float const* const samples = mSound->samples.SamplePtrConst(c, static_cast<unsigned long long>(from));
            (scaled ? AddFloatMonoScaled : AddFloatMono)(shifted, samples, n, gain);
        }
        return;
    }
    // Other layouts: converted a stretch at a time, then added (a frame must
    // fit in the stretch), the header looked at once after the last stretch.
    if (channels > kChunkSamples)
        return;
    double chunk[kChunkSamples];
    unsigned int const step = std::max(1u, kChunkSamples / channels);
    for (unsigned int done = 0; done < n;) {
        unsigned int const m = std::min(step, n - done);
        ReadFramesUnchecked(from + done, m, chunk);
        for (unsigned int c = 0; c < channels; c++) {
            double* const d = destinations[c] + offset + done;
            for (unsigned int i = 0; i < m; i++) {
                double v = chunk[static_cast<size_t>(i) * channels + c];
                if (scaled)
                    v *= gain;
                d[i] += v;
            }
        }
        done += m;
    }
    if (mSound->mode == kQVProviderModeMapped)
        KeptHeader(destinations, offset, n);
}

bool QVProviderFrameReader::CanWriteFrames() const
{
    return mSound != nullptr && (mSound->mode == kQVProviderModeDecoded ||
                                 ((mNativeFloats != nullptr || mNativeInt16 != nullptr) && mSound->channelCount <= 2));
}

bool QVProviderFrameReader::WriteFrames(long long first, unsigned int count, double* const* destinations) const
{
    if (destinations == nullptr || count == 0 || !CanWriteFrames())
        return false;
    unsigned int const channels = mSound->channelCount;
    bool const decoded = mSound->mode == kQVProviderModeDecoded;
    long long from = 0;
    long long to = 0;
    if (!Inside(first, count, &from, &to))
        from = to = first + count;
    size_t const before = static_cast<size_t>(from - first);
    size_t const after = static_cast<size_t>(first + count - to);
    // Most writes lie inside the sound: nothing to clear.
    for (unsigned int c = 0; c < channels && before + after != 0; c++) {
        memset(destinations[c], 0, before * sizeof(double));
        memset(destinations[c] + (count - after), 0, after * sizeof(double));
    }
    if (to <= from)
        return true;
    unsigned int const n = static_cast<unsigned int>(to - from);
    if (decoded) {
        for (unsigned int c = 0; c < channels; c++) {
            double* const d = destinations[c] + before;
            float const* const samples = mSound->samples.SamplePtrConst(c, static_cast<unsigned long long>(from));
            for (unsigned int i = 0; i < n; i++)
                d[i] = static_cast<double>(samples[i]);
        }
        return true;
    }
    double* const shifted[2] = {destinations[0] + before, channels == 2 ? destinations[1] + before : nullptr};
    WriteMappedFrames(from, n, shifted);
    return true;
}

bool QVProviderFrameReader::WriteFramesSplit(long long first, unsigned int count, double* const* destinations,
                                             unsigned int more, double* const* next) const
{
    // Mapped frames that all lie inside the sound: written with one check.
    if (destinations != nullptr && next != nullptr && count != 0 && more != 0 && mSound != nullptr &&
        mSound->mode != kQVProviderModeDecoded && (mNativeFloats != nullptr || mNativeInt16 != nullptr) &&
        mSound->channelCount <= 2 && first >= 0 &&
        first + static_cast<long long>(count) + static_cast<long long>(more) <= FrameCount()) {
        for (unsigned int read = 1;; ++read) {
            KeepFrames(first, count + more);
            WriteMappedFramesUnchecked(first, count, destinations);
            WriteMappedFramesUnchecked(first + count, more, next);
            if (HeaderHolds())
                return true;
            if (read == QVProviderReadCheck::kReadsMax || !QVProviderReadCheck::MayReadAgain(*mSound))
                break;
        }
        Silence(destinations, 0, count);
        Silence(next, 0, more);
        return true;
    }
    bool const head = WriteFrames(first, count, destinations);
    bool const tail = WriteFrames(first + count, more, next);
    return head && tail;
}

void QVProviderFrameReader::WriteMappedFrames(long long from, unsigned int count, double* const* destinations) const
{
    for (unsigned int read = 1;; ++read) {
        KeepFrames(from, count);
        WriteMappedFramesUnchecked(from, count, destinations);
        if (HeaderHolds())
            return;
        if (read == QVProviderReadCheck::kReadsMax || !QVProviderReadCheck::MayReadAgain(*mSound))
            break;
    }
    Silence(destinations, 0, count);
}

void QVProviderFrameReader::WriteMappedFramesUnchecked(long long from, unsigned int count,
                                                       double* const* destinations) const
{
    unsigned int const channels = mSound->channelCount;
    if (mNativeInt16 != nullptr) {
        int16_t const* const frames = mNativeInt16 + static_cast<size_t>(from) * channels;
        (channels == 1 ? WriteInt16Mono : WriteInt16Stereo)(destinations, frames, count);
    } else {
        float const* const frames = mNativeFloats + static_cast<size_t>(from) * channels;
        (channels == 1 ? WriteFloatMono : WriteStereoFloats)(destinations, frames, count);
    }
}

void QVProviderFrameReader::Silence(double* const* destinations, size_t offset, size_t count) const
{
    for (unsigned int c = 0; c < mSound->channelCount; c++)
        if (destinations[c] != nullptr)
            memset(destinations[c] + offset, 0, count * sizeof(double));
}
