// The blocks the device glue feeds from the document manager's mix
// allocate nothing.

#include "app/devices/CAudioMasterSource.h"
#include "engine/documents/QVDocumentMgr.h"
#include "tests/app/devices/DeviceGlueFixture.h"
#include "tests/support/AllocationProbe.h"

#include <gtest/gtest.h>

namespace {

using DeviceGlueFixtures::DeviceGlueTest;
using DeviceGlueFixtures::Ramp;

// Every frame of the blocks equals the ramp from `first` on, in the engine's
// two channels; the other channels hold silence.
void ExpectRamp(juce::AudioBuffer<float> const& buffer, int start, int frames, unsigned long long first)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c) {
        for (int i = 0; i < frames; ++i) {
            float const expected = c < 2 ? Ramp(first + static_cast<unsigned long long>(i), c) : 0.0f;
            ASSERT_EQ(buffer.getSample(c, start + i), expected) << "channel " << c << " frame " << first + i;
        }
    }
}

TEST_F(DeviceGlueTest, EveryBlockGetsExactlyItsFramesAndTheStreamStaysContinuous)
{
    CAudioMasterSource source(&mDocuments, [] { return 2u; });
    source.prepareToPlay(512, 48000.0);
    ASSERT_TRUE(mDocuments.IsAudioPrepared());
    EXPECT_EQ(mDocuments.GetCurrentAudioInfo().frameCount, 512u);
    EXPECT_EQ(mDocuments.GetCurrentAudioInfo().channelCount, 2u);
    EXPECT_EQ(source.GetPreparedFrameCount(), 512u);

    // Four device channels, the block written at an offset inside a larger
    // buffer whose other frames must stay as they were.
    juce::AudioBuffer<float> buffer(4, 800);
    int const sizes[] = {256, 512, 700};
    unsigned long long frame = 0;
    unsigned long const before = AllocationProbe::ThisThreadCount();
    for (int block = 0; block < 1000; ++block) {
        int const frames = sizes[block % 3];
        buffer.clear();
        buffer.setSample(0, 49, 7.0f);
        buffer.setSample(3, 50 + frames, 7.0f);
        // What the toolkit's player leaves in output channels paired with inputs.
        for (int c = 0; c < 4; ++c)
            juce::FloatVectorOperations::fill(buffer.getWritePointer(c, 50), 0.5f, frames);
        source.getNextAudioBlock(juce::AudioSourceChannelInfo(&buffer, 50, frames));
        ExpectRamp(buffer, 50, frames, frame);
        ASSERT_EQ(buffer.getSample(0, 49), 7.0f);
        ASSERT_EQ(buffer.getSample(3, 50 + frames), 7.0f);
        frame += static_cast<unsigned long long>(frames);
    }
    EXPECT_EQ(AllocationProbe::ThisThreadCount(), before) << "the blocks allocated";

    source.releaseResources();
    EXPECT_FALSE(mDocuments.IsAudioPrepared());
    EXPECT_EQ(source.GetPreparedFrameCount(), 0u);
    // Released, a block is silence.
    buffer.clear();
    buffer.setSample(1, 3, 0.25f);
    source.getNextAudioBlock(juce::AudioSourceChannelInfo(&buffer, 0, 256));
    EXPECT_EQ(buffer.getMagnitude(0, 800), 0.0f);
}

}  // namespace
