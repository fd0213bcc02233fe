// Interleaving planar channels and reading them back allocate nothing.

#include "tests/support/AllocationProbe.h"
#include "audio/buffers/QXSampleBuffer.h"
#include "audio/buffers/QXSampleInterleaved.h"
#include "audio/buffers/QXSampleLimits.h"

#include <gtest/gtest.h>

namespace {

// Sizes both buffers before the probe starts, so their own blocks stay out of the count, then
// repeats the double-to-float and float-to-double copies under it.
TEST(QXSampleInterleaved, ConversionsAllocateNothing)
{
    QXSampleBuffer<double> planar;
    QXSampleInterleaved<float> interleaved;
    ASSERT_TRUE(planar.AllocateClean(4, 512, 48000.0));
    ASSERT_TRUE(interleaved.AllocateClean(4, 512, 48000.0));

    AllocationProbe::Start();
    for (int i = 0; i < 20; ++i) {
        interleaved.CopyCastInterleave(planar, kQVSampleRangeAll, kQVSampleRangeAll);
        // Interleaved channel 1 goes to planar channel 2 from frame 10; the shorter count, 100 of
        // 200, is copied.
        planar.CopyCastDeinterleave(interleaved, QVSampleRangeMake(2, 10, 100), QVSampleRangeMake(1, 0, 200));
        interleaved.FramePtr(5);
        interleaved.Zeroset();
    }
    AllocationProbe::Stop();
    EXPECT_EQ(0u, AllocationProbe::Count());
}

}  // namespace
