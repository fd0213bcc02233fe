// Reading one zone's sound into a block: an exact copy at ratio +-1, else
// the windowed-sinc resampler over a source stretch copied into the working
// memory (all channels at once, or one at a time for high ratios).

#include "engine/audio/QVAudioMemory.h"
#include "audio/providers/QVProvider.h"
#include "audio/providers/QVProviderFrameReader.h"
#include "audio/providers/QVProviderReadCheck.h"
#include "audio/resampling/QVResampleFrameReader.h"
#include "engine/audio/QVTrackReader.h"

#include <algorithm>
#include <cmath>

namespace {

// A ratio this close to +-1 reads the sound as it is.
constexpr double kExactRatioTolerance = 1e-6;
// Source positions are kept well inside what a frame index holds.
constexpr double kPositionLimit = 4.0e18;

}  // namespace

bool QVTrackReader::LowCopyFromFrames(QXSampleBuffer<double>* buffer, QVProvider const* provider, long long start,
                                      bool* copied) const
{
    unsigned int const channels = buffer->ChannelCount();
    QVProviderFrameReader const reader(*provider, mSection);
    if (!reader.IsReadable() || reader.FrameChannelCount() != channels || channels > 2)
        return false;
    unsigned long long const frames = buffer->FrameCount();
    // A stretch that misses the sound is a failed copy, which zeroes the block.
    if (start >= reader.FrameCount() || start + static_cast<long long>(frames) <= 0) {
        buffer->Zeroset(kQVSampleRangeAll);
        *copied = false;
        return true;
    }
    double* const destinations[2] = {buffer->SamplePtr(0, 0), channels == 2 ? buffer->SamplePtr(1, 0) : nullptr};
    *copied = reader.WriteFrames(start, static_cast<unsigned int>(frames), destinations);
    return *copied;
}

long long QVTrackReader::SnapResamplingOrigin(long long whole, double* phase)
{
    if (*phase < QVSig::kResamplePhaseSnap) {
        *phase = 0.0;
    } else if (*phase > 1.0 - QVSig::kResamplePhaseSnap) {
        *phase = 0.0;
        return whole + 1;
    }
    return whole;
}

bool QVTrackReader::LowResampleFromFrames(QXSampleBuffer<double>* buffer, QVProvider const* provider, long long whole,
                                          double phase, double ratio, unsigned int quality, long long start,
                                          unsigned long long total, bool* result) const
{
    unsigned int const channels = buffer->ChannelCount();
    QVProviderFrameReader const reader(*provider, mSection);
    if (!reader.IsReadable() || reader.FrameChannelCount() != channels || channels > 2)
        return false;
    // A source stretch that misses the sound is a failed read, as its copy would be.
    if (start >= reader.FrameCount() || start + static_cast<long long>(total) <= 0) {
        *result = false;
        return true;
    }
    long long const origin = SnapResamplingOrigin(whole, &phase);
    double* const destinations[2] = {buffer->SamplePtr(0, 0), channels == 2 ? buffer->SamplePtr(1, 0) : nullptr};
    // The kernel's runs are looked at once, after the last: the block is the
    // file at one instant (QVProviderReadCheck), read again once, else silent.
    for (unsigned int read = 1;; ++read) {
        *result = QVSig::CopyCastResample_ShannonFrames(destinations, QVProviderFrameRuns(reader), origin,
                                                        buffer->FrameCount(), ratio, phase,
                                                        quality & QVSig::kResampleQualityKernelMask, false, 1.0);
        if (!*result || reader.KeepsHeader())
            return *result;
        if (read == QVProviderReadCheck::kReadsMax || !QVProviderReadCheck::MayReadAgain(*reader.GetSound()))
            break;
    }
    buffer->Zeroset(kQVSampleRangeAll);
    return true;
}

unsigned int QVTrackReader::GetResamplingQuality() const
{
    return mQuality != 0 ? mQuality : mMemory.GetResamplingQuality();
}

bool QVTrackReader::GrabAudioBlockOfProvider(QXSampleBuffer<double>* buffer, double fraction,
                                             QVProvider const* provider, double sourceTime, double zoneScale,
                                             double speed, unsigned int resampleFlags, bool exactAllowed,
                                             bool* exact) const
{
    if (exact != nullptr)
        *exact = false;
    if (buffer == nullptr || buffer->IsEmpty())
        return false;
    double const providerRate = ShapeOf(provider).sampleRate;
    double const ratio = speed * providerRate / (zoneScale * buffer->SampleRate());
    double const position = sourceTime * providerRate - fraction * ratio;
    if (!(providerRate > 0.0) || !std::isfinite(ratio) || !(std::fabs(position) < kPositionLimit)) {
        buffer->Zeroset(kQVSampleRangeAll);
        return false;
    }
    long long whole = static_cast<long long>(std::floor(position));
    double phase = position - static_cast<double>(whole);
    if (phase >= 1.0) {  // a position just below a whole frame rounds up
        ++whole;
        phase = 0.0;
    }
    long long const frames = static_cast<long long>(buffer->FrameCount());

    if (exactAllowed &&
        (std::fabs(ratio - 1.0) <= kExactRatioTolerance || std::fabs(ratio + 1.0) <= kExactRatioTolerance)) {
        // Backwards, frame j is the one before position - j: the copy of
        // the stretch ending at the position, reversed.
        long long const start = whole - (ratio < 0.0 ? frames : 0) + (phase >= 0.5 ? 1 : 0);
        bool copied = false;
        if (!LowCopyFromFrames(buffer, provider, start, &copied))
            copied = provider->CopySampleBuffer(buffer, -1, -1, start, true, nullptr);
        if (copied && ratio < 0.0)
            buffer->Reverse(kQVSampleRangeAll);
        if (exact != nullptr)
            *exact = copied;
        return copied;
    }

    unsigned int const quality = GetResamplingQuality() | resampleFlags | QVSig::kResampleQualityNoExactCopy;
    unsigned long long border = 0;
    unsigned long long needed = 0;
    unsigned long long total = 0;
    buffer->ComputeSourceFrameCountNeededToResample(ratio, &border, &needed, &total);
    long long const start = whole - static_cast<long long>(border) - (ratio < 0.0 ? static_cast<long long>(needed) : 0);
    QVSampleRange const body = QVSampleRangeMake(kQVSampleRangeAllChannels, border, needed);

    bool result = false;
    if (total <= mMemory.GetResamplingSourceFrameCount() && needed >= 2 &&
        LowResampleFromFrames(buffer, provider, whole, phase, ratio, quality, start, total, &result)) {
        // Read straight from the sound.
    } else if (total <= mMemory.GetResamplingSourceFrameCount()) {
        QXSampleBuffer<double>* const source = mMemory.RetainWorkingBuffer(4);
        if (source != nullptr) {
            if (source->SetWorkingChannelCount(buffer->ChannelCount(), true) &&
                source->StackWorkingSubRange(0, total) &&
                provider->CopySampleBuffer(source, -1, -1, start, true, nullptr))
                result = buffer->CopyCastResample(*source, kQVSampleRangeAll, body, ratio, phase, quality, nullptr);
            source->ResetAllWorkingSubRanges();
            source->ResetWorkingChannelCount();
            mMemory.ReleaseWorkingBuffer(*source);
        }
    } else if (total <= mMemory.GetWideResamplingSourceFrameCount()) {
        QXSampleBuffer<double>* const source = mMemory.RetainWorkingBuffer(5);
        if (source != nullptr) {
            unsigned int const channels = ShapeOf(provider).channelCount;
            if (source->StackWorkingSubRange(0, total)) {
                // Each channel's copy stands on its own: the stretch is looked
                // at once more after the last, so that the channels are the
                // file at one instant (QVProviderReadCheck), else silent.
                QVProviderFrameReader const reader(*provider, mSection);
                QVProviderSound const* const sound = reader.GetSound();
                QVProviderReadCheck check;
                if (sound != nullptr) {
                    long long const frames = static_cast<long long>(sound->frameCount);
                    long long const first = std::min(std::max(start, 0ll), frames);
                    long long const end = std::min(std::max(start + static_cast<long long>(total), 0ll), frames);
                    check.KeepFrames(*sound, static_cast<unsigned long long>(first),
                                     static_cast<unsigned long long>(end - first));
                }
                buffer->Zeroset(kQVSampleRangeAll);  // channels that fail stay silent
                for (unsigned int c = 0; c < buffer->ChannelCount() && c < channels; ++c) {
                    if (provider->CopySampleBuffer(source, 0, static_cast<int>(c), start, true, nullptr) &&
                        buffer->CopyCastResample(*source,
                                                 QVSampleRangeMake(static_cast<int>(c), 0, kQVSampleRangeToEnd),
                                                 QVSampleRangeMake(0, border, needed), ratio, phase, quality, nullptr))
                        result = true;
                }
                if (result && sound != nullptr && sound->mode == kQVProviderModeMapped && !check.Holds(*sound))
                    buffer->Zeroset(kQVSampleRangeAll);
            }
            source->ResetAllWorkingSubRanges();
            mMemory.ReleaseWorkingBuffer(*source);
        }
    }
    if (!result)
        buffer->Zeroset(kQVSampleRangeAll);
    return result;
}
