// Computing the real-time state of a block allocates nothing.

#include "engine/objects/QVPlayableRTStateCompute.h"
#include "tests/engine/objects/PlayableRTStateFixtures.h"
#include "tests/support/AllocationProbe.h"

#include <gtest/gtest.h>

namespace {

using PlayableRTStateFixtures::FakeHead;
using PlayableRTStateFixtures::kRefBlock;
using PlayableRTStateFixtures::SequenceParent;

TEST(QVPlayableRTStateTests, ABlockAllocatesNothing)
{
    // The head loops with a 2-second window and wow switched on, so the wrapping, the window and
    // the random draws are all exercised in the measured loop.
    FakeHead cursor(FakeHead::kCursor);
    cursor.in.loop = true;
    cursor.in.span = 2.0;
    cursor.speedWow = 1.0;
    FakeHead sub;
    sub.in.rewind = true;
    sub.in.rwdFwdSpeed = 1.0;
    QVPlayableRTState const sequence = SequenceParent(0, 10);
    // Made after the heads and the parent state, so their construction stays outside the count.
    AllocationProbe probe;
    for (int i = 0; i < 1000; ++i) {
        QVPlayableRTState const w = QVComputeRTCurrState(cursor, sequence, kRefBlock, i == 0);
        QVComputeRTCurrState(sub, w, kRefBlock, i == 0);
    }
    // Stopped before the expectation, which may allocate on its own.
    probe.Stop();
    EXPECT_EQ(AllocationProbe::Count(), 0u);
}

}  // namespace
