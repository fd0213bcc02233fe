#pragma once

// A track reader over the audio working memory, prepared for a device format
// of the test's choice, with its block and a bank of synthetic sounds.

#include "audio/signal/QVSig.h"
#include "engine/audio/QVAudioMemory.h"
#include "engine/audio/QVTrackReader.h"
#include "tests/engine/audio/TrackReaderFixtures.h"

#include <gtest/gtest.h>

namespace TrackReaderTestFixture {

class TrackReaderTest : public ::testing::Test
{
protected:
    // The fade of the zones the tests lay out.
    static constexpr double kFade = 0.005;

    static void SetUpTestSuite() { ASSERT_EQ(QVSig::InitTables(), 0); }

    // The device format, and the player's block: block plus overlap frames.
    void Prepare(unsigned int channels, unsigned long long frames, double rate)
    {
        QVAudioInfo info;
        ASSERT_TRUE(info.Setup(channels, frames, rate));
        ASSERT_TRUE(mMemory.PrepareAudioResources(info));
        mBlock = mMemory.RetainWorkingBuffer(2);
        ASSERT_NE(mBlock, nullptr);
    }
    void TearDown() override
    {
        if (mBlock != nullptr)
            mMemory.ReleaseWorkingBuffer(*mBlock);
    }
    // The timeline interval of the block from a time at a speed.
    AKTimeIntv From(double time, double speed) const { return {time, time + mBlock->BufferDuration() * speed}; }
    double At(unsigned int channel, unsigned long long frame) const { return *mBlock->SamplePtrConst(channel, frame); }

    TrackReaderFixtures::SoundBank mSounds;
    QVAudioMemory mMemory{nullptr};
    QVTrackReader mReader{mMemory};
    QXSampleBuffer<double>* mBlock = nullptr;
};

}  // namespace TrackReaderTestFixture
