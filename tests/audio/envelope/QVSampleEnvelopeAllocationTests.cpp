// Integrating a sound into its envelope allocates nothing.

#include "tests/audio/envelope/EnvelopeFixtures.h"
#include "tests/support/AllocationProbe.h"
#include "audio/envelope/QVSampleEnvelope.h"
#include "audio/buffers/QXSampleBuffer.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using EnvelopeFixtures::MakeEnvelope;

TEST(QVSampleEnvelope, IntegratingAllocatesNothing)
{
    QXSampleBuffer<float> sound;
    ASSERT_TRUE(sound.AllocateClean(2, 4096, 48000.0));
    sound.FillWithNoise(0.8, kQVSampleRangeAll);
    auto envelope = MakeEnvelope(0);
    ASSERT_TRUE(envelope->AllocateClean(2, 4096, 48000.0));

    // The sound and the envelope take their memory before counting starts, and the EXPECT runs
    // after it stops.
    AllocationProbe::Start();
    // 333 is no multiple of the 16 frames in an entry, so every block after the first starts
    // inside one. The thirteenth block holds just the 100 frames left from 3996.
    for (unsigned long long first = 0; first < 4096; first += 333)
        envelope->IntegrateSamples(sound, QVSampleRangeMake(-1, first, std::min(333ull, 4096 - first)));
    envelope->EstimateGroupLevel(100.0);
    envelope->MinimaxPtrConst(0, 3, 1);
    AllocationProbe::Stop();
    EXPECT_EQ(0u, AllocationProbe::Count());
}

}  // namespace
