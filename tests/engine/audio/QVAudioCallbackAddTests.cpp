// The single players of a sequence after the first are added into the
// sequence's sum as they are rendered. Their sum must keep the bits of
// rendering each player on its own and adding the blocks in order: here
// three players of one sequence against three documents of one player each,
// the same edits at the same blocks (starts, a gain change, a jump smoothed
// by the overlap step, a mute, a stop, a speed that resamples), without an
// allocation.

#include "tests/support/AllocationProbe.h"
#include "tests/engine/audio/AudioSourceFixtures.h"
#include "tests/engine/audio/AudioEngineEnvironmentRegistered.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace TrackReaderFixtures;

namespace {

constexpr double kSeconds = 4.0;

// What happens to player p before block b.
void Edit(QVObjectPlayable* player, unsigned int p, int b)
{
    if (b == 0 && p != 2)
        player->SetUserPlay(1);
    if (b == 2 && p == 2)
        player->SetUserPlay(1);
    if (b == 4 && p == 1)
        player->SetUserVolume(-6.0);
    if (b == 6 && p == 0)
        player->LowSetUserTimeAndSpan(2.5, player->GetUserSpan(), false);
    if (b == 8 && p == 1)
        player->SetUserMute(1);
    if (b == 9 && p == 0)
        player->SetUserSpeed(0.9);
    if (b == 11 && p == 2)
        player->SetUserPlay(0);
}

}  // namespace

TEST(AudioCallbackAddTest, LaterPlayersAddTheBitsOfTheirOwnBlocks)
{
    constexpr unsigned int kPlayers = 3;
    Signal const signal = Sine(441.0, kMixRate, 0.2);

    MixDocument together;
    together.Prepare(512);
    QVObjectAtomic* first = nullptr;
    QVObjectSequence* const sequence = together.AddSequence(together.Sound(signal, kSeconds), kSeconds, &first);
    std::vector<QVObjectPlayable*> players = {first};
    for (unsigned int p = 1; p < kPlayers; ++p) {
        QVObjectPlayable* player = nullptr;
        ASSERT_EQ(together.handler->DoEasyNewCursor(&player, AKString(), 0, 0.0, sequence, kAKLinkModeLastChildren), 0);
        players.push_back(player);
    }
    together.document->SynchronizeAllAndNotifyGandlerListeners();
    for (QVObjectPlayable* player : players)
        player->SetUserLoop(0);

    std::vector<std::unique_ptr<MixDocument>> alone;
    std::vector<QVObjectPlayable*> soloists;
    for (unsigned int p = 0; p < kPlayers; ++p) {
        alone.push_back(std::make_unique<MixDocument>());
        alone.back()->Prepare(512);
        QVObjectAtomic* player = nullptr;
        alone.back()->AddSequence(alone.back()->Sound(signal, kSeconds), kSeconds, &player);
        soloists.push_back(player);
    }
    // The players start at different times.
    for (unsigned int p = 0; p < kPlayers; ++p) {
        ASSERT_TRUE(players[p]->LowSetUserTimeAndSpan(0.5 + 0.37 * p, players[p]->GetUserSpan(), false));
        ASSERT_TRUE(soloists[p]->LowSetUserTimeAndSpan(0.5 + 0.37 * p, soloists[p]->GetUserSpan(), false));
    }
    AKIdlingCenter::sShared.DoGlobalIdling();

    bool heard = false;
    for (int b = 0; b < 14; ++b) {
        for (unsigned int p = 0; p < kPlayers; ++p) {
            Edit(players[p], p, b);
            Edit(soloists[p], p, b);
        }
        // Adding the players into the sum allocates nothing.
        AllocationProbe::Start();
        QXSampleBuffer<double>* const mixed = together.Pull();
        AllocationProbe::Stop();
        EXPECT_EQ(AllocationProbe::Count(), 0u) << "block " << b;
        QXSampleBuffer<double> expected;
        ASSERT_TRUE(expected.AllocateClean(2, mixed->FrameCount(), kMixRate));
        // The first player that sounds writes the sum, the next ones add to it.
        bool first = true;
        for (unsigned int p = 0; p < kPlayers; ++p) {
            QXSampleBuffer<double>* const own = alone[p]->Pull();
            if (!soloists[p]->GetRTInfo().rtSounding)
                continue;
            ASSERT_TRUE(first ? expected.Copy(*own, kQVSampleRangeAll) : expected.CopyAdd(*own, kQVSampleRangeAll));
            first = false;
        }
        for (unsigned int c = 0; c < 2; ++c)
            for (unsigned long long f = 0; f < mixed->FrameCount(); ++f) {
                ASSERT_EQ(std::memcmp(mixed->SamplePtrConst(c, f), expected.SamplePtrConst(c, f), sizeof(double)), 0)
                    << "block " << b << ", channel " << c << ", frame " << f << ": " << At(mixed, c, f) << " against "
                    << *expected.SamplePtrConst(c, f);
                heard = heard || At(mixed, c, f) != 0.0;
            }
        for (unsigned int p = 0; p < kPlayers; ++p)
            EXPECT_EQ(players[p]->GetRTInfo().rtSounding, soloists[p]->GetRTInfo().rtSounding) << b << " " << p;
    }
    EXPECT_TRUE(heard);
}
