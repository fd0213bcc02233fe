// Filtering blocks, with the bypass crossfades and the tail, allocates
// nothing.

#include "tests/audio/plugins/PluginFilterFixture.h"
#include "tests/support/AllocationProbe.h"

#include <gtest/gtest.h>

namespace {

using PluginFilterFixture::PrefsGuard;
using PluginFilterFixture::QVPluginInstanceFilterTest;

TEST_F(QVPluginInstanceFilterTest, FilteringAllocatesNothing)
{
    PrefsGuard prefs(0.01, 1.0);
    Prepare(512);
    mInstance->mRinging = 2;
    {
        // The instance, the block and the working buffer are made before the probe starts, and
        // filling the input writes in place, so only filtering is measured.
        AllocationProbe probe;
        Run(true);
        mInstance->SetBypassed(1);
        Run(true);
        Run(true);
        mInstance->SetBypassed(2);
        Run(true);
        while (Run(false)) {
        }
        AllocationProbe::Stop();
    }
    EXPECT_EQ(AllocationProbe::Count(), 0u);
    // The tail alone takes 94 blocks, so this shows that it ran under the probe.
    EXPECT_GT(mInstance->mProcessCount, 90);
}

}  // namespace
