#pragma once

// Helpers of the resampler tests: a sound of interleaved frames in memory,
// read through the frame reader as the mixer reads a sound; buffers of
// noise; and the coefficient the plain formula gives a tap, read straight
// from the sinc table.

#include "audio/buffers/QXSampleBuffer.h"
#include "audio/resampling/QVResampleFrameReader.h"

#include <cmath>
#include <random>
#include <utility>
#include <vector>

namespace ResamplerTestFixtures {

// Interleaved frames in memory; 0 outside them, as a sound reads.
class MemoryFrames final : public QVResampleFrameReader
{
public:
    MemoryFrames(unsigned int channels, std::vector<double> samples)
        : mChannels(channels), mFrames(static_cast<long long>(samples.size() / channels)), mSamples(std::move(samples))
    {}
    unsigned int FrameChannelCount() const override { return mChannels; }
    void ReadFrames(long long first, unsigned int count, double* frames) const override
    {
        for (unsigned int i = 0; i < count; ++i)
            for (unsigned int c = 0; c < mChannels; ++c)
                frames[i * mChannels + c] = Sample(first + i, c);
    }
    double Sample(long long frame, unsigned int channel) const
    {
        return frame >= 0 && frame < mFrames ? mSamples[static_cast<size_t>(frame) * mChannels + channel] : 0.0;
    }

private:
    unsigned int mChannels;
    long long mFrames;
    std::vector<double> mSamples;
};

// That many frames of uniform noise in [-1, 1] on every channel.
inline MemoryFrames NoiseFrames(unsigned int channels, long long frames, unsigned int seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> noise(-1.0, 1.0);
    std::vector<double> samples(static_cast<size_t>(frames) * channels);
    for (double& sample : samples)
        sample = noise(random);
    return MemoryFrames(channels, std::move(samples));
}

// Fills every channel of a buffer with uniform noise in [-1, 1].
inline void FillNoise(QXSampleBuffer<double>& buffer, unsigned int seed)
{
    std::mt19937 generator(seed);
    std::uniform_real_distribution<double> noise(-1.0, 1.0);
    for (unsigned int c = 0; c < buffer.TotalChannelCount(); c++)
        for (unsigned long long i = 0; i < buffer.TotalFrameCount(); i++)
            *buffer.SamplePtr(c, i) = noise(generator);
}

// The coefficient of tap k, `lead` steps of the table past the first tap's
// entry: the nearest entry, or the two neighbours mixed linearly.
inline double PlainCoefficient(double const* entries, double lead, int k, bool interpolate)
{
    if (interpolate) {
        double const u = std::floor(lead);
        double const g = lead - u;
        long const at = static_cast<long>(u) + static_cast<long>(QVSig::kSincardSteps) * k;
        return (1.0 - g) * entries[at] + g * entries[at + 1];
    }
    return entries[static_cast<long>(std::floor(lead + 0.5)) + static_cast<long>(QVSig::kSincardSteps) * k];
}

}  // namespace ResamplerTestFixtures
