// The real-time state computed down a real sequence, block after block,
// allocates nothing.

#include "tests/support/AllocationProbe.h"
#include "tests/engine/objects/PlayableRTFixture.h"
#include "tests/engine/objects/SequenceTestEnvironmentRegistered.h"

#include <gtest/gtest.h>

namespace {

using PlayableRTFixture::ComputeBlock;
using PlayableRTFixture::QVObjectPlayableRT;

TEST_F(QVObjectPlayableRT, ManyBlocksAllocateNothing)
{
    mSolo->SetUserLoop(1);
    ASSERT_TRUE(mSolo->SetUserSpeedWow(0.5));
    ASSERT_TRUE(mSolo->SetUserPlay(1));
    mCrowd->SetUserLoop(1);
    ASSERT_TRUE(mCrowd->LowSetUserTimeAndSpan(5.0, 2.0, false));
    ASSERT_TRUE(mCrowd->SetUserPlay(1));
    ComputeBlock(mSequence, 0.0, true);

    AllocationProbe const probe;
    for (int block = 0; block < 20000; ++block) {
        ComputeBlock(mSequence, 256.0 / 44100.0, false);
        if (block % 1000 == 0)
            ComputeBlock(mSequence, 0.0, true);  // a forced pass now and then
    }
    EXPECT_EQ(AllocationProbe::Count(), 0u);
    EXPECT_EQ(AllocationProbe::Releases(), 0u);
}

}  // namespace
