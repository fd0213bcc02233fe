/*
 * Copies samples between a float toolkit block and a double engine buffer, in either direction.
 * Both functions first let CountShared work out the channels and frames that exist on both sides,
 * then copy them channel by channel; when nothing is shared they return before taking a sample
 * pointer.
 */
#include "app/toolkit/JCAudioBlocks.h"

#include <algorithm>

namespace {

// The channels and frames both sides hold; 0 when either has none.
void CountShared(QXSampleBuffer<double> const& engine, juce::AudioSourceChannelInfo const& block,
                 unsigned int* channels, unsigned int* frames)
{
    *channels = 0;
    *frames = 0;
    juce::AudioBuffer<float> const* buffer = block.buffer;
    if (buffer == nullptr || block.startSample < 0 || block.numSamples <= 0)
        return;
    // With 512 frames in the buffer and a start of 384, room is 128, so a block asking for 256
    // frames gets at most 128.
    int const room = buffer->getNumSamples() - block.startSample;
    if (room <= 0)
        return;
    int const toolkitChannels = std::max(0, buffer->getNumChannels());
    *channels = std::min(engine.ChannelCount(), static_cast<unsigned int>(toolkitChannels));
    // Both values are positive here, so the cast is exact. The minimum is taken in 64 bits, and
    // the narrowing after it can't lose anything because the result is no larger than an int.
    unsigned long long const blockFrames = static_cast<unsigned long long>(std::min(block.numSamples, room));
    *frames = static_cast<unsigned int>(std::min(engine.FrameCount(), blockFrames));
}

}  // namespace

void JC2QVAudioSampleBuffer(QXSampleBuffer<double>* out, juce::AudioSourceChannelInfo const& in)
{
    if (out == nullptr)
        return;
    unsigned int channels = 0, frames = 0;
    CountShared(*out, in, &channels, &frames);
    if (channels == 0 || frames == 0)
        return;
    for (unsigned int c = 0; c < channels; ++c) {
        double* const target = out->SamplePtr(c, 0);
        if (target == nullptr)
            continue;
        float const* const source = in.buffer->getReadPointer(static_cast<int>(c), in.startSample);
        for (unsigned int i = 0; i < frames; ++i)
            target[i] = static_cast<double>(source[i]);
    }
}

void QV2JCAudioSampleBuffer(juce::AudioSourceChannelInfo const* out, QXSampleBuffer<double> const& in)
{
    if (out == nullptr)
        return;
    unsigned int channels = 0, frames = 0;
    CountShared(in, *out, &channels, &frames);
    if (channels == 0 || frames == 0)
        return;
    for (unsigned int c = 0; c < channels; ++c) {
        double const* const source = in.SamplePtrConst(c, 0);
        if (source == nullptr)
            continue;
        // Taken after the null check, because asking for a write pointer marks the toolkit buffer
        // as not clear even if nothing is written.
        float* const target = out->buffer->getWritePointer(static_cast<int>(c), out->startSample);
        for (unsigned int i = 0; i < frames; ++i)
            target[i] = static_cast<float>(source[i]);
    }
}
