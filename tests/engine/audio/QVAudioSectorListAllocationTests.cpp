// The sector lists of loop passes and zones never grow inside a block:
// they stay within the room reserved for them.

#include "tests/support/AllocationProbe.h"
#include "tests/engine/audio/AudioSourceFixtures.h"
#include "tests/engine/audio/AudioEngineEnvironmentRegistered.h"

#include <gtest/gtest.h>

using namespace TrackReaderFixtures;

namespace {

TEST(AudioCallbackTest, SectorListsStayWithinTheirReservedRoom)
{
    QVAudioLoopDesc loop;
    loop.Reserve(kQVAudioSectorListReserve);
    {
        AllocationProbe probe;
        // A 10 ms window at speed 64 over 1 s: thousands of passes.
        EXPECT_TRUE(QVTrackReader::ComputeLoopDesc(&loop, {0.0, 0.01}, 0.001, 0.0, 1.0, 0.0, 64.0));
        EXPECT_EQ(AllocationProbe::Count(), 0u);
    }
    EXPECT_EQ(loop.Count(), kQVAudioSectorListReserve);

    // Thousands of tiny zones met by one stretch.
    QVTrackZoneArray zones;
    SoundBank bank;
    QVProvider* const sound = bank.Make(Dc(0.1), 1, 48000, 48000);
    ASSERT_NE(sound, nullptr);
    for (int i = 0; i < 1000; ++i) {
        QVTrackZone zone = QVTrackZone::MakeSafe(sound->GetID(), 0.0, 0.001, 1.0);
        zone.SetProvider(sound);
        zones.Push(zone);
    }
    zones.UpdateZonesLocalTime(nullptr, nullptr, 0.0001);
    QVAudioZoneDesc desc;
    desc.Reserve(kQVAudioSectorListReserve);
    unsigned int hint = 0;
    {
        AllocationProbe probe;
        QVTrackReader::ComputeZoneDesc(&desc, zones, -1.0, {0.0, 1.0}, &hint);
        EXPECT_EQ(AllocationProbe::Count(), 0u);
    }
    EXPECT_EQ(desc.Count(), kQVAudioSectorListReserve);
}

}  // namespace
