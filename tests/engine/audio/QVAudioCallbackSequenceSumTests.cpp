// The sequences of a document are summed into the device block: the first
// one that is grabbed writes every frame of the block and the next ones add
// theirs. Whichever sequence is silent at a block (not yet started, faded
// out, stopped), the block must keep the bits of the sounding sequences
// rendered on their own and added in order, and nothing of an earlier block
// may stay in it: here two sequences against two documents of one sequence
// each, the same starts and stops at the same blocks, down to silence.

#include "tests/engine/audio/AudioSourceFixtures.h"
#include "tests/engine/audio/AudioEngineEnvironmentRegistered.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

using namespace TrackReaderFixtures;

namespace {

constexpr double kSeconds = 4.0;

// What happens to the player of sequence s before block b.
void Edit(QVObjectPlayable* player, unsigned int s, int b)
{
    if (b == 0 && s == 0)
        player->SetUserPlay(1);
    if (b == 2 && s == 1)
        player->SetUserPlay(1);
    if (b == 4 && s == 0)
        player->SetUserPlay(0);
    if (b == 8 && s == 0)
        player->SetUserPlay(1);
    if (b == 10 && s == 1)
        player->SetUserPlay(0);
    if (b == 12 && s == 0)
        player->SetUserPlay(0);
}

}  // namespace

TEST(AudioCallbackSequenceSumTest, SilentSequencesLeaveTheBitsOfTheOthers)
{
    constexpr unsigned int kSequences = 2;
    Signal const signals[kSequences] = {Sine(441.0, kMixRate, 0.2), Sine(660.0, kMixRate, 0.15)};

    MixDocument together;
    together.Prepare(512);
    std::vector<QVObjectPlayable*> players;
    std::vector<std::unique_ptr<MixDocument>> alone;
    std::vector<QVObjectPlayable*> soloists;
    for (unsigned int s = 0; s < kSequences; ++s) {
        QVObjectAtomic* player = nullptr;
        together.AddSequence(together.Sound(signals[s], kSeconds), kSeconds, &player);
        players.push_back(player);
        alone.push_back(std::make_unique<MixDocument>());
        alone.back()->Prepare(512);
        QVObjectAtomic* soloist = nullptr;
        alone.back()->AddSequence(alone.back()->Sound(signals[s], kSeconds), kSeconds, &soloist);
        soloists.push_back(soloist);
    }
    AKIdlingCenter::sShared.DoGlobalIdling();

    bool heard = false;
    bool silentAtEnd = false;
    for (int b = 0; b < 16; ++b) {
        for (unsigned int s = 0; s < kSequences; ++s) {
            Edit(players[s], s, b);
            Edit(soloists[s], s, b);
        }
        QXSampleBuffer<double>* const mixed = together.Pull();
        ASSERT_NE(mixed, nullptr);
        QXSampleBuffer<double> expected;
        ASSERT_TRUE(expected.AllocateClean(2, mixed->FrameCount(), kMixRate));
        bool first = true;
        for (unsigned int s = 0; s < kSequences; ++s) {
            QXSampleBuffer<double>* const own = alone[s]->Pull();
            ASSERT_NE(own, nullptr);
            if (!soloists[s]->GetRTInfo().rtSounding)
                continue;
            ASSERT_TRUE(first ? expected.Copy(*own, kQVSampleRangeAll) : expected.CopyAdd(*own, kQVSampleRangeAll));
            first = false;
        }
        bool blockHeard = false;
        for (unsigned int c = 0; c < 2; ++c)
            for (unsigned long long f = 0; f < mixed->FrameCount(); ++f) {
                ASSERT_EQ(std::memcmp(mixed->SamplePtrConst(c, f), expected.SamplePtrConst(c, f), sizeof(double)), 0)
                    << "block " << b << ", channel " << c << ", frame " << f << ": " << At(mixed, c, f) << " against "
                    << *expected.SamplePtrConst(c, f);
                blockHeard = blockHeard || At(mixed, c, f) != 0.0;
            }
        heard = heard || blockHeard;
        silentAtEnd = !blockHeard;
        for (unsigned int s = 0; s < kSequences; ++s)
            EXPECT_EQ(players[s]->GetRTInfo().rtSounding, soloists[s]->GetRTInfo().rtSounding) << b << " " << s;
    }
    EXPECT_TRUE(heard);
    EXPECT_TRUE(silentAtEnd);
}
