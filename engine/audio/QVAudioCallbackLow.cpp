// QVAudioCallbackLow: the born and dead fades.

#include "engine/audio/QVAudioCallbackLow.h"

#include "engine/preferences/QVRealTimePrefs.h"

#include <algorithm>
#include <cmath>

namespace {

// The born/dead fade's frames at the buffer's rate, at most the valid ones.
unsigned long long BornFadeFrames(QXSampleBuffer<double> const& buffer, unsigned long long valid)
{
    // The result never exceeds valid, so callers can subtract it from valid without wrapping below
    // zero.
    return std::min(valid, QVAudioCallbackLow::FadeFrameCount(QVRealTimePrefs::sShared.engineBornFadeDuration.Get(),
                                                              buffer.SampleRate()));
}

}  // namespace

unsigned long long QVAudioCallbackLow::FadeFrameCount(double duration, double rate)
{
    // Adding 0.5 before the floor rounds to the nearest frame: 0.25 s at 11025 Hz is 2756.25
    // frames and gives 2756. A negative duration counts as 0.
    double const frames = std::floor(std::max(0.0, duration) * rate + 0.5);
    // The test keeps a negative product, as from a negative rate, out of the cast to unsigned,
    // which would be undefined.
    return frames > 0.0 ? static_cast<unsigned long long>(frames) : 0;
}

void QVAudioCallbackLow::ApplyOnBornBufferFadeIn(QXSampleBuffer<double>* buffer, unsigned long long validFrames,
                                                 bool) const
{
    unsigned long long const valid = std::min(buffer->FrameCount(), validFrames);
    unsigned long long const fade = BornFadeFrames(*buffer, valid);
    if (fade > 0)
        buffer->ApplyFadeIn(0.0, 1.0, QVSampleRangeMake(kQVSampleRangeAllChannels, 0, fade));
}

void QVAudioCallbackLow::ApplyOnDeadBufferFadeOut(QXSampleBuffer<double>* buffer, unsigned long long validFrames,
                                                  bool) const
{
    unsigned long long const total = buffer->FrameCount();
    unsigned long long const valid = std::min(total, validFrames);
    // With 512 valid frames and a fade of 441, the ramp starts at frame 71 and ends at 512. With
    // 300 valid frames it shrinks to 300 and starts at frame 0.
    unsigned long long const fade = BornFadeFrames(*buffer, valid);
    if (fade > 0)
        buffer->ApplyFadeOut(0.0, 1.0, QVSampleRangeMake(kQVSampleRangeAllChannels, valid - fade, fade));
    if (valid < total)
        buffer->Zeroset(QVSampleRangeMake(kQVSampleRangeAllChannels, valid, total - valid));
}
