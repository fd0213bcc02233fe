#pragma once

// An effect filtering blocks of a size given by the test, with one working
// buffer to lend, and the engine settings the filtering reads.

#include "audio/buffers/QXSampleBuffer.h"
#include "audio/format/QVAudioResourcePrefs.h"
#include "audio/signal/QVSig.h"
#include "tests/audio/plugins/PluginTestFixtures.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace PluginFilterFixture {

constexpr double kRate = 48000.0;
constexpr unsigned int kChannels = 2;

// Restores the two engine settings the filtering reads.
class PrefsGuard
{
public:
    PrefsGuard(double bornFade, double workMax)
        : mBornFade(QVAudioResourcePrefs::sShared.engineBornFadeDuration),
          mWorkMax(QVAudioResourcePrefs::sShared.enginePluginWorkMaxDuration)
    {
        QVAudioResourcePrefs::sShared.engineBornFadeDuration = bornFade;
        QVAudioResourcePrefs::sShared.enginePluginWorkMaxDuration = workMax;
    }
    ~PrefsGuard()
    {
        QVAudioResourcePrefs::sShared.engineBornFadeDuration = mBornFade;
        QVAudioResourcePrefs::sShared.enginePluginWorkMaxDuration = mWorkMax;
    }

private:
    double mBornFade;
    double mWorkMax;
};

// An effect, blocks of the given size and one working buffer to lend.
class QVPluginInstanceFilterTest : public ::testing::Test
{
protected:
    // The crossfade follows the fade curve tables, built at engine start.
    static void SetUpTestSuite() { ASSERT_EQ(QVSig::InitTables(), 0); }

    void Prepare(unsigned long long frames, unsigned int lendable = 1)
    {
        mFrames = frames;
        mInstance = std::make_unique<FakePluginInstance>(FakeDesc(0x76737433000000AAull, "Inverter"));
        mMemory = std::make_unique<FakeWorkingMemory>(lendable, kChannels, frames, kRate);
        mBlock.AllocateClean(kChannels, frames, kRate);
    }

    // The input of a block with sound: a different level on each channel.
    void FillInput()
    {
        for (unsigned int c = 0; c < kChannels; ++c) {
            for (unsigned long long f = 0; f < mFrames; ++f)
                *mBlock.SamplePtr(c, f) = Input(c, f);
        }
    }
    static double Input(unsigned int channel, unsigned long long frame)
    {
        return (channel == 0 ? 0.5 : -0.25) + 0.001 * static_cast<double>(frame % 7);
    }

    bool Run(bool hasSound)
    {
        if (hasSound)
            FillInput();
        return mInstance->ApplyRTFilter(&mBlock, hasSound, *mMemory);
    }

    // What the inverter makes of the input with frames [first, first +
    // count) crossfaded from position a to b (1 processed, 0 dry).
    std::vector<double> Expected(unsigned int channel, unsigned long long first, unsigned long long count, double a,
                                 double b) const
    {
        std::vector<double> processed(mFrames);
        std::vector<double> dry(mFrames);
        for (unsigned long long f = 0; f < mFrames; ++f) {
            dry[f] = Input(channel, f);
            processed[f] = -dry[f];
        }
        if (count > 0)
            QVSig::CopyAddWithXFade(processed.data() + first, dry.data() + first, static_cast<unsigned int>(count), a,
                                    b);
        return processed;
    }

    void ExpectBlock(unsigned long long first, unsigned long long count, double a, double b)
    {
        for (unsigned int c = 0; c < kChannels; ++c) {
            std::vector<double> const expected = Expected(c, first, count, a, b);
            for (unsigned long long f = 0; f < mFrames; ++f)
                ASSERT_EQ(*mBlock.SamplePtrConst(c, f), expected[f]) << "channel " << c << ", frame " << f;
        }
    }

    void ExpectDry()
    {
        for (unsigned int c = 0; c < kChannels; ++c) {
            for (unsigned long long f = 0; f < mFrames; ++f)
                ASSERT_EQ(*mBlock.SamplePtrConst(c, f), Input(c, f)) << "channel " << c << ", frame " << f;
        }
    }

    unsigned long long mFrames = 0;
    std::unique_ptr<FakePluginInstance> mInstance;
    std::unique_ptr<FakeWorkingMemory> mMemory;
    QXSampleBuffer<double> mBlock;
};

}  // namespace PluginFilterFixture
