// QVProviderFrameReader: interleaved double frames of a provider's sound.

#include "audio/providers/QVProviderFrameReader.h"

#include "foundation/system/AKTargetClones.h"
#include "audio/providers/QVProvider.h"
#include "audio/signal/QVSig.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

// Samples converted at a time before they are added, for the layouts
// converted first.
constexpr unsigned int kChunkSamples = 2048;

// Mapped floats are read as the file holds them now, whatever was checked
// when it was loaded (it may have been written over since): a NaN or an
// infinity adds or writes 0. The test is a compare and a mask on the widened
// sample, kept in the vectors.
//
// Interleaved native floats added into planar doubles, the common layouts
// built for wider vectors where the machine has them: a float widens to
// double exactly and each lane adds one sample, so every version gives the
// same bits. The unscaled sums have no product that a wider instruction set
// could fuse with the addition, so they also get the widest version.
template <unsigned int kChannels, bool kScaled>
inline void AddFloatFrames(double* const* destinations, float const* frames, unsigned int count, double gain)
{
    double* const left = destinations[0];
    double* const right = kChannels == 2 ? destinations[1] : nullptr;
    for (size_t i = 0; i < count; i++) {
        double l = QVSig::FiniteOrZero(static_cast<double>(frames[kChannels * i]));
        if (kScaled)
            l *= gain;
        left[i] += l;
        if (kChannels == 2) {
            double r = QVSig::FiniteOrZero(static_cast<double>(frames[2 * i + 1]));
            if (kScaled)
                r *= gain;
            right[i] += r;
        }
    }
}

AK_TARGET_CLONES("avx512f", "avx2", "default")
void AddFloatMono(double* const* destinations, float const* frames, unsigned int count, double gain)
{
    AddFloatFrames<1, false>(destinations, frames, count, gain);
}

AK_TARGET_CLONES("avx2", "default")
void AddFloatMonoScaled(double* const* destinations, float const* frames, unsigned int count, double gain)
{
    AddFloatFrames<1, true>(destinations, frames, count, gain);
}

AK_TARGET_CLONES("avx512f", "avx2", "default")
void AddFloatStereo(double* const* destinations, float const* frames, unsigned int count, double gain)
{
    AddFloatFrames<2, false>(destinations, frames, count, gain);
}

AK_TARGET_CLONES("avx2", "default")
void AddFloatStereoScaled(double* const* destinations, float const* frames, unsigned int count, double gain)
{
    AddFloatFrames<2, true>(destinations, frames, count, gain);
}

// Interleaved native floats widened into planar doubles, one pass for
// every channel; a conversion has nothing to round, so every version gives
// the same bits.
template <unsigned int kChannels>
inline void WriteFloatFrames(double* const* destinations, float const* frames, unsigned int count)
{
    double* const left = destinations[0];
    double* const right = kChannels == 2 ? destinations[1] : nullptr;
    for (size_t i = 0; i < count; i++) {
        left[i] = QVSig::FiniteOrZero(static_cast<double>(frames[kChannels * i]));
        if (kChannels == 2)
            right[i] = QVSig::FiniteOrZero(static_cast<double>(frames[2 * i + 1]));
    }
}

AK_TARGET_CLONES("avx512f", "avx2", "default")
void WriteFloatMono(double* const* destinations, float const* frames, unsigned int count)
{
    WriteFloatFrames<1>(destinations, frames, count);
}

AK_TARGET_CLONES("avx512f", "avx2", "default")
void WriteFloatStereo(double* const* destinations, float const* frames, unsigned int count)
{
    WriteFloatFrames<2>(destinations, frames, count);
}

// Interleaved 16-bit integers in this machine's order added into, or
// written as, planar doubles: each sample is converted and scaled by 2^-15
// (exact) as the copies convert it, then scaled by the gain and added, so
// every version gives the same bits. The most common layout of sound files
// is read this way without a stretch converted first.
constexpr double kInt16Scale = 1.0 / 32768.0;

// A stereo frame is loaded as one 32-bit word and split with shifts (the
// left sample, first in memory, is the word's low half on a little-endian
// machine), which vectorises without shuffles.
inline int32_t LowSample(uint32_t word) { return static_cast<int32_t>(word << 16) >> 16; }
inline int32_t HighSample(uint32_t word) { return static_cast<int32_t>(word) >> 16; }
inline uint32_t FrameWord(int16_t const* frames, size_t i)
{
    uint32_t word;
    memcpy(&word, frames + 2 * i, sizeof word);
    return word;
}
constexpr bool kLeftLow = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__;

template <unsigned int kChannels, bool kScaled>
inline void AddInt16Frames(double* const* destinations, int16_t const* frames, unsigned int count, double gain)
{
    double* const left = destinations[0];
    double* const right = kChannels == 2 ? destinations[1] : nullptr;
    for (size_t i = 0; i < count; i++) {
        if (kChannels == 1) {
            double l = static_cast<double>(frames[i]) * kInt16Scale;
            if (kScaled)
                l *= gain;
            left[i] += l;
        } else {
            uint32_t const word = FrameWord(frames, i);
            double l = static_cast<double>(kLeftLow ? LowSample(word) : HighSample(word)) * kInt16Scale;
            double r = static_cast<double>(kLeftLow ? HighSample(word) : LowSample(word)) * kInt16Scale;
            if (kScaled) {
                l *= gain;
                r *= gain;
            }
            left[i] += l;
            right[i] += r;
        }
    }
}

// The scaled sums are built for AVX2 at most, which has no fused
// multiply-add: the gain's product is rounded before it is added, as in the
// copies. The unscaled ones get the widest version: their only product (by
// 2^-15) is exact, so fusing it with the addition rounds the same.
AK_TARGET_CLONES("avx512f", "avx2", "default")
void AddInt16Mono(double* const* destinations, int16_t const* frames, unsigned int count, double gain)
{
    AddInt16Frames<1, false>(destinations, frames, count, gain);
}

AK_TARGET_CLONES("avx2", "default")
void AddInt16MonoScaled(double* const* destinations, int16_t const* frames, unsigned int count, double gain)
{
    AddInt16Frames<1, true>(destinations, frames, count, gain);
}

AK_TARGET_CLONES("avx512f", "avx2", "default")
void AddInt16Stereo(double* const* destinations, int16_t const* frames, unsigned int count, double gain)
{
    AddInt16Frames<2, false>(destinations, frames, count, gain);
}

AK_TARGET_CLONES("avx2", "default")
void AddInt16StereoScaled(double* const* destinations, int16_t const* frames, unsigned int count, double gain)
{
    AddInt16Frames<2, true>(destinations, frames, count, gain);
}

template <unsigned int kChannels>
inline void WriteInt16Frames(double* const* destinations, int16_t const* frames, unsigned int count)
{
    double* const left = destinations[0];
    double* const right = kChannels == 2 ? destinations[1] : nullptr;
    for (size_t i = 0; i < count; i++) {
        if (kChannels == 1) {
            left[i] = static_cast<double>(frames[i]) * kInt16Scale;
        } else {
            uint32_t const word = FrameWord(frames, i);
            left[i] = static_cast<double>(kLeftLow ? LowSample(word) : HighSample(word)) * kInt16Scale;
            right[i] = static_cast<double>(kLeftLow ? HighSample(word) : LowSample(word)) * kInt16Scale;
        }
    }
}

AK_TARGET_CLONES("avx512f", "avx2", "default")
void WriteInt16Mono(double* const* destinations, int16_t const* frames, unsigned int count)
{
    WriteInt16Frames<1>(destinations, frames, count);
}

AK_TARGET_CLONES("avx512f", "avx2", "default")
void WriteInt16Stereo(double* const* destinations, int16_t const* frames, unsigned int count)
{
    WriteInt16Frames<2>(destinations, frames, count);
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

}  // namespace

QVProviderFrameReader::QVProviderFrameReader(QVProvider const& provider)
{
    // One load of the pointer, as a copy makes.
    QVProviderSound const* const sound = provider.GetState() != kQVProviderStateIdle ? provider.GetSound() : nullptr;
    if (sound == nullptr || sound->channelCount == 0)
        return;
    if (sound->mode == kQVProviderModeMapped) {
        if (!sound->rawData.IsAttached() || !QVSig::IsPCMLayoutSupported(sound->rawData.PCMInfo()) ||
            sound->rawData.ChannelCount() != sound->channelCount || sound->rawData.FrameCount() != sound->frameCount)
            return;
        mNativeFloats = NativeFloats(sound->rawData);
        mNativeInt16 = NativeInt16(sound->rawData);
    } else if (sound->mode == kQVProviderModeDecoded) {
        if (sound->samples.ChannelCount() != sound->channelCount || sound->samples.FrameCount() != sound->frameCount)
            return;
    } else {
        return;
    }
    mSound = sound;
}

unsigned int QVProviderFrameReader::FrameChannelCount() const { return mSound != nullptr ? mSound->channelCount : 0; }

long long QVProviderFrameReader::FrameCount() const
{
    return mSound != nullptr ? static_cast<long long>(mSound->frameCount) : 0;
}

bool QVProviderFrameReader::Inside(long long first, unsigned int count, long long* from, long long* to) const
{
    *from = std::max(first, 0ll);
    *to = std::min(first + static_cast<long long>(count), FrameCount());
    return *to > *from;
}

void QVProviderFrameReader::ReadFrames(long long first, unsigned int count, double* frames) const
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
    memset(frames, 0, before * sizeof(double));
    memset(frames + before + inside, 0, after * sizeof(double));
    double* const out = frames + before;
    unsigned int const n = static_cast<unsigned int>(to - from);
    if (mSound->mode == kQVProviderModeMapped) {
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
    // Where the copy would hold zeros: 0, times the gain, added.
    double const zero = scaled ? 0.0 * gain : 0.0;
    long long from = 0;
    long long to = 0;
    if (!Inside(first, count, &from, &to))
        from = to = first + count;
    for (unsigned int c = 0; c < channels; c++) {
        double* const d = destinations[c];
        for (long long f = first; f < from; f++)
            d[f - first] += zero;
        for (long long f = to; f < first + count; f++)
            d[f - first] += zero;
    }
    if (to <= from)
        return;
    unsigned int const n = static_cast<unsigned int>(to - from);
    size_t const offset = static_cast<size_t>(from - first);
    if (mNativeFloats != nullptr && channels <= 2) {
        double* const shifted[2] = {destinations[0] + offset, channels == 2 ? destinations[1] + offset : nullptr};
        float const* const frames = mNativeFloats + static_cast<size_t>(from) * channels;
        if (channels == 1)
            (scaled ? AddFloatMonoScaled : AddFloatMono)(shifted, frames, n, gain);
        else
            (scaled ? AddFloatStereoScaled : AddFloatStereo)(shifted, frames, n, gain);
        return;
    }
    if (mNativeInt16 != nullptr && channels <= 2) {
        double* const shifted[2] = {destinations[0] + offset, channels == 2 ? destinations[1] + offset : nullptr};
        int16_t const* const frames = mNativeInt16 + static_cast<size_t>(from) * channels;
        if (channels == 1)
            (scaled ? AddInt16MonoScaled : AddInt16Mono)(shifted, frames, n, gain);
        else
            (scaled ? AddInt16StereoScaled : AddInt16Stereo)(shifted, frames, n, gain);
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
    // fit in the stretch).
    if (channels > kChunkSamples)
        return;
    double chunk[kChunkSamples];
    unsigned int const step = std::max(1u, kChunkSamples / channels);
    for (unsigned int done = 0; done < n;) {
        unsigned int const m = std::min(step, n - done);
        ReadFrames(from + done, m, chunk);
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
}

bool QVProviderFrameReader::WriteFrames(long long first, unsigned int count, double* const* destinations) const
{
    if (mSound == nullptr || destinations == nullptr || count == 0)
        return false;
    unsigned int const channels = mSound->channelCount;
    bool const decoded = mSound->mode == kQVProviderModeDecoded;
    if (!decoded && ((mNativeFloats == nullptr && mNativeInt16 == nullptr) || channels > 2))
        return false;
    long long from = 0;
    long long to = 0;
    if (!Inside(first, count, &from, &to))
        from = to = first + count;
    size_t const before = static_cast<size_t>(from - first);
    size_t const after = static_cast<size_t>(first + count - to);
    for (unsigned int c = 0; c < channels; c++) {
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
    if (mNativeInt16 != nullptr) {
        int16_t const* const frames = mNativeInt16 + static_cast<size_t>(from) * channels;
        (channels == 1 ? WriteInt16Mono : WriteInt16Stereo)(shifted, frames, n);
        return true;
    }
    float const* const frames = mNativeFloats + static_cast<size_t>(from) * channels;
    (channels == 1 ? WriteFloatMono : WriteFloatStereo)(shifted, frames, n);
    return true;
}
