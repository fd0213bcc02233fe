/*
 * Loads a two-channel sound through a provider in mapped mode, once with a waveform and once
 * without, and counts the page faults the calling thread takes while it walks the loaded frames.
 * The mapping preference is set before the provider is built, because the mode is checked right
 * after construction, ahead of the load. Where faults can't be counted, the walk still runs but
 * the count isn't checked.
 */
#include "audio/providers/QVProvider.h"
#include "tests/audio/providers/ProviderTestSupport.h"
#include "tests/support/PageFaultCount.h"
#include "tests/support/SoundFixtures.h"

#include <gtest/gtest.h>

#include <string>

using namespace SoundFixtures;

namespace {

// A mapped load leaves every page of the sound mapped, with or without a
// waveform to build: the audio thread then reads the frames without a page
// fault of its own.
TEST(ProviderTest, MappedLoadLeavesTheSoundReadableWithoutPageFaults)
{
    ProviderTestServices services;
    ScopedAudioPrefs prefs;
    TempFolder folder;
    std::string const path = folder.File("long.wav");
    SoundRecipe recipe;
    recipe.channels = 2;
    recipe.frames = 200000;
    ASSERT_TRUE(WriteSoundFile(path, recipe));
    QVAudioResourcePrefs::sShared.providerUseMemoryMapping = true;
    QVAudioResourcePrefs::sShared.providerReadBlockSizeMB = 1;
    for (bool const waveform : {true, false}) {
        SCOPED_TRACE(waveform ? "with a waveform" : "without a waveform");
        services.waveform = waveform;
        QVProvider provider(EnginePath(path));
        ASSERT_EQ(provider.GetMode(), kQVProviderModeMapped);
        ASSERT_EQ(provider.LoadSoundSync(), 0);
        QVProviderSound const* const sound = provider.GetSound();
        ASSERT_NE(sound, nullptr);
        EXPECT_EQ(sound->envelope != nullptr, waveform);

        long const before = ThreadPageFaults();
        unsigned long long sum = 0;
        for (unsigned long long frame = 0; frame < sound->frameCount; frame += 256)
            sum += *sound->rawData.FramePtrConst(frame);
        // With 200000 frames the stride of 256 ends at frame 199936, so the last frame, 199999, is
        // read on its own.
        sum += *sound->rawData.FramePtrConst(sound->frameCount - 1);
        if (kPageFaultsAreCountable) {
            EXPECT_EQ(ThreadPageFaults() - before, 0);
        }
        // Using the sum keeps the compiler from dropping the reads.
        EXPECT_GT(sum + 1, 0u);
    }
    DrainReleaseQueue();
}

}  // namespace
