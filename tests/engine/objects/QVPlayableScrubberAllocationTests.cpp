// A scrubber's step on the audio thread allocates nothing.

#include "tests/support/AllocationProbe.h"
#include "engine/objects/QVPlayableScrubber.h"

#include <gtest/gtest.h>

namespace {

// Gives both scrubbers a target to move to, then steps each through 64 blocks under an allocation
// probe, which must count nothing.
constexpr double kBlock = 256.0 / 44100.0;  // one reference block

TEST(QVPlayableScrubber, TheAudioThreadStepAllocatesNothing)
{
    QVPlayableScrubber1 timed(true, 0.8, 0.0);
    QVPlayableScrubber2 speedy(0.8, 0.04, 0.0);  // the application clock
    double speed = 0.0;
    timed.SetCurrentTargetTime(2.0, 0.0, &speed);
    speedy.SetCurrentTargetTime(0.0, 0.0, &speed);
    // Two targets are needed, because the first one gives this scrubber no speed yet.
    speedy.SetCurrentTargetTime(0.01, 0.0, &speed);
    double time = 0.0;
    bool stop = false;
    QVPlayableScrubber2::ApplicationClock();
    AllocationProbe probe;
    for (int i = 0; i < 64; ++i) {
        timed.ComputeCurrentRTScrub(kBlock, &time, &speed, &stop);
        speedy.ComputeCurrentRTScrub(kBlock, &time, &speed, &stop);
    }
    // The count ends before the assertion, whose own allocations would otherwise be added.
    AllocationProbe::Stop();
    EXPECT_EQ(AllocationProbe::Count(), 0u);
}

}  // namespace
