// Reading tracks into blocks allocates nothing.

#include "tests/support/AllocationProbe.h"
#include "engine/audio/QVAudioMemory.h"
#include "engine/audio/QVTrackReader.h"
#include "tests/engine/audio/TrackReaderFixtures.h"
#include "tests/engine/audio/TrackReaderTestFixture.h"

#include <gtest/gtest.h>

#include <vector>

using namespace TrackReaderFixtures;

namespace {

using TrackReaderTestFixture::TrackReaderTest;

// Every road through the reader, looping too, on the thread that reads,
// allocates nothing.
TEST_F(TrackReaderTest, ReadingAllocatesNothing)
{
    // The block runs at 44100 Hz, so the stereo sound matches its rate and the mono one, at 48000
    // Hz, has to be resampled and spread over two channels.
    Prepare(2, 512, 44100.0);
    QVProvider* const mono = mSounds.Make(Sine(440.0, 48000.0, 0.5), 1, 96000, 48000);
    QVProvider* const stereo = mSounds.Make(Ramp(), 2, 88200, 44100);
    ASSERT_NE(mono, nullptr);
    ASSERT_NE(stereo, nullptr);
    QVTrackZoneArray const zones = MakeZones(
        {{stereo, 0.0, 0.5, 1.0}, {mono, 0.0, 0.5, -1.0}, {stereo, 0.5, 0.5, 0.5}, {stereo, 1.0, 0.5, -1.0}}, kFade);
    // The vectors are sized before the probe starts, because their own storage would be counted.
    // The three sources share one zone list but have a hint each.
    std::vector<QVTrackReadSource> sources(3);
    for (QVTrackReadSource& source : sources) {
        source.zones = &zones;
        source.routeOffset = 1;
    }
    std::vector<unsigned int> hints(3, 0);
    unsigned long long mask = 0;
    unsigned int rendered = 0;
    {
        AllocationProbe probe;
        // A block of 512 frames lasts about 11.6 ms, so at speed 10 it takes in some 116 ms of
        // track, more than two of the 50 ms steps.
        for (double speed : {1.0, -1.0, 0.9, 10.0, -2.5}) {
            for (double time = 0.0; time < 2.0; time += 0.05) {
                AKTimeIntv const intv = From(time, speed);
                rendered += mReader.GrabAudioBlockOfTracks(mBlock, sources.data(), 3, intv, speed, 0.3, hints.data(),
                                                           true, &mask);
                // The same track looping over [0.4, 0.9], passes cross-faded,
                // and over 2 ms with a fade longer than its passes.
                QVAudioLoopDesc& loop = mMemory.GetLoopDesc();
                // At speed 1 the block is nearly six times as long as the 2 ms window, so many
                // passes have to fit in the descriptor without it growing on the heap.
                for (AKTimeIntv const window : {AKTimeIntv{0.4, 0.9}, AKTimeIntv{0.4, 0.402}}) {
                    QVTrackReader::ComputeLoopDesc(&loop, window, 0.01, time, mBlock->BufferDuration(), 0.0, speed);
                    rendered += mReader.GrabAudioBlockOfTrackZonesInLoop(mBlock, sources[0], loop, speed, 0.0,
                                                                         hints.data(), true, nullptr)
                                    ? 1
                                    : 0;
                }
            }
        }
        AllocationProbe::Stop();
    }
    EXPECT_EQ(AllocationProbe::Count(), 0u);
    EXPECT_GT(rendered, 0u);
    // A read that kept a working buffer or a gain matrix would raise these counts, even though it
    // allocated nothing.
    EXPECT_EQ(mMemory.CountLentBuffers(2), 1u);
    for (int pool : {1, 3, 4, 5})
        EXPECT_EQ(mMemory.CountLentBuffers(pool), 0u) << pool;
    EXPECT_EQ(mMemory.CountLentGainMatrixes(), 0u);
}

}  // namespace
