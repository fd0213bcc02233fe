// Copies between the toolkit's audio blocks and the engine's buffers: the
// shared channels and frames only, and no allocation (the device thread
// makes them once per block).

#include "app/toolkit/JCAudioBlocks.h"
#include "tests/support/AllocationProbe.h"

#include <gtest/gtest.h>

namespace {

// Engine samples here are 0.25 or more, so a toolkit sample still holding this negative value was
// never written.
constexpr float kUntouched = -7.0f;

// A stereo engine buffer of 512 frames holding channel * 1000 + frame.
void FillEngine(QXSampleBuffer<double>* engine)
{
    ASSERT_TRUE(engine->AllocateClean(2, 512, 48000.0));
    for (unsigned int c = 0; c < 2; ++c) {
        // Frames stay below 1000, so the two channels' ranges never overlap and a swapped channel
        // or shifted frame shows. Every value, up to 1511.25, is exact as a float, which lets the
        // tests compare with equality.
        double* samples = engine->SamplePtr(c, 0);
        for (unsigned int i = 0; i < 512; ++i)
            samples[i] = c * 1000.0 + i + 0.25;
    }
}

TEST(JCAudioBlocks, AnEngineBufferFillsTheSharedChannelsFromTheStartSample)
{
    QXSampleBuffer<double> engine;
    FillEngine(&engine);
    juce::AudioBuffer<float> toolkit(4, 512);
    for (int c = 0; c < 4; ++c)
        juce::FloatVectorOperations::fill(toolkit.getWritePointer(c), kUntouched, 512);
    juce::AudioSourceChannelInfo const block(&toolkit, 128, 256);

    {
        // Created after both buffers are set up, so that the count read inside this scope is about
        // the copy.
        AllocationProbe const probe;
        QV2JCAudioSampleBuffer(&block, engine);
        EXPECT_EQ(AllocationProbe::Count(), 0u);
    }
    for (int c = 0; c < 4; ++c) {
        for (int i = 0; i < 512; ++i) {
            // Toolkit sample 130 of channel 1 takes engine frame 2, 1002.25; channels 2 and 3 have
            // no engine channel and keep the fill.
            float const expected =
                (c < 2 && i >= 128 && i < 384) ? static_cast<float>(c * 1000.0 + (i - 128) + 0.25) : kUntouched;
            ASSERT_EQ(toolkit.getSample(c, i), expected) << "channel " << c << " sample " << i;
        }
    }
}

TEST(JCAudioBlocks, AToolkitBlockFillsTheEngineBufferAndMarksItsChannels)
{
    QXSampleBuffer<double> engine;
    ASSERT_TRUE(engine.AllocateClean(3, 100, 48000.0));
    // Establishes the starting state, without which the flag checks after the copy would prove
    // nothing.
    ASSERT_TRUE(engine.IsChannelKnownZero(0));
    juce::AudioBuffer<float> toolkit(2, 300);
    for (int c = 0; c < 2; ++c) {
        for (int i = 0; i < 300; ++i)
            toolkit.setSample(c, i, static_cast<float>(c + i * 0.5));
    }
    // Offers 250 samples to an engine buffer with room for 100, so just toolkit samples 10 to 109
    // are taken; channel 1 frame 0 becomes 1 + 10 * 0.5 = 6.
    juce::AudioSourceChannelInfo const block(&toolkit, 10, 250);
    {
        AllocationProbe const probe;
        JC2QVAudioSampleBuffer(&engine, block);
        EXPECT_EQ(AllocationProbe::Count(), 0u);
    }
    for (unsigned int c = 0; c < 2; ++c) {
        EXPECT_FALSE(engine.IsChannelKnownZero(c));
        for (unsigned int i = 0; i < 100; ++i)
            ASSERT_EQ(*engine.SamplePtrConst(c, i), c + (i + 10) * 0.5) << c << " " << i;
    }
    EXPECT_TRUE(engine.IsChannelKnownZero(2));
    EXPECT_EQ(*engine.SamplePtrConst(2, 0), 0.0);
}

TEST(JCAudioBlocks, EmptyOrOutOfRangeBlocksCopyNothing)
{
    QXSampleBuffer<double> engine;
    FillEngine(&engine);
    juce::AudioBuffer<float> toolkit(2, 64);
    toolkit.clear();
    // In order: no length, negative length, a start at the buffer's end, a negative start, no
    // buffer.
    juce::AudioSourceChannelInfo const blocks[] = {
        {&toolkit, 0, 0}, {&toolkit, 0, -4}, {&toolkit, 64, 16}, {&toolkit, -1, 16}, {nullptr, 0, 16}};
    for (juce::AudioSourceChannelInfo const& block : blocks) {
        QV2JCAudioSampleBuffer(&block, engine);
        JC2QVAudioSampleBuffer(&engine, block);
    }
    // JUCE drops this flag once write access is asked for, so it is stricter than finding zeros.
    EXPECT_TRUE(toolkit.hasBeenCleared());
    EXPECT_EQ(*engine.SamplePtrConst(1, 3), 1003.25);
    QV2JCAudioSampleBuffer(nullptr, engine);
    JC2QVAudioSampleBuffer(nullptr, blocks[0]);

    // A block running past the end of its buffer is cut at the end.
    juce::AudioSourceChannelInfo const tail(&toolkit, 60, 16);
    // Samples 60 to 63 take engine frames 0 to 3.
    QV2JCAudioSampleBuffer(&tail, engine);
    EXPECT_EQ(toolkit.getSample(1, 63), 1003.25f);
}

}  // namespace
