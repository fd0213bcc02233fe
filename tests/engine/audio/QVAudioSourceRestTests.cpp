// Stopped sequences cost the blocks nothing: a document of thousands of
// stopped sequences gives silent blocks that visit no sequence, and a player
// started from another thread (as OSC, MIDI and the C-style interface start
// them, through the parameter table, without the message thread) is heard
// in the very next block; once it stops, its sequence rests again. A preset
// recall on a stopped sequence still moves on block by block.

#include "tests/engine/audio/AudioSourceFixtures.h"
#include "tests/engine/audio/AudioEngineEnvironmentRegistered.h"
#include "engine/objects/QVPresetsBlock.h"
#include "engine/params/QVParams.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

using namespace TrackReaderFixtures;

namespace {

constexpr unsigned long long kFrames = 64;

class AudioSourceRestTest : public ::testing::Test
{
protected:
    // The table the control threads set parameters through, as the program
    // builds it at start.
    static void SetUpTestSuite() { QVParams::BuildParamInfoList(); }
    void Idle() { AKIdlingCenter::sShared.DoGlobalIdling(); }

    // count sequences of one track and one stopped player each, made in one
    // go and synchronised once, then live after an idle pass and two blocks.
    std::vector<QVObjectAtomic*> AddStoppedSequences(MixDocument& mix, QVProvider* sound, unsigned int count)
    {
        std::vector<QVObjectAtomic*> players;
        for (unsigned int i = 0; i < count; ++i) {
            QVObjectTrack* track = AKNew<QVObjectTrack>("%s", "");
            track->InitWithTrackZones(MakeZones({{sound, 0.0, 2.0, 1.0}}, kQVTrackZoneFadeDurationDefault));
            QVObjectSequence* sequence = nullptr;
            EXPECT_EQ(mix.handler->DoEasyNewSequenceWithNewTrack(&sequence, AKString("Seq"), &track), 0);
            QVObjectPlayable* player = nullptr;
            EXPECT_EQ(mix.handler->DoEasyNewCursor(&player, AKString(), 0, 0.5, sequence, kAKLinkModeLastChildren), 0);
            static_cast<QVObjectAtomic*>(player)->SetUserLoop(1);
            players.push_back(static_cast<QVObjectAtomic*>(player));
        }
        mix.document->SynchronizeAllAndNotifyGandlerListeners();
        Idle();
        mix.Pull();
        mix.Pull();
        return players;
    }

    // As the OSC and MIDI threads set a parameter.
    static void SetFromAnotherThread(QVObjectPlayable* player, double play)
    {
        unsigned int const id = QVParams::GetByUnivKey(AKKeyC15("play"), kQVPrmGroupPlayable);
        ASSERT_NE(id, 0u);
        bool done = false;
        std::thread control([&] { done = QVParams::SetObjectParameter(player, id, 0, play, 0.0, false, nullptr); });
        control.join();
        ASSERT_TRUE(done);
    }
};

TEST_F(AudioSourceRestTest, ThousandsOfStoppedSequencesGiveSilentBlocksThatVisitNoSequence)
{
    MixDocument mix;
    mix.Prepare(kFrames);
    std::vector<QVObjectAtomic*> const players = AddStoppedSequences(mix, mix.Sound(Dc(0.25), 2.0), 3000);
    ASSERT_EQ(players.size(), 3000u);
    ASSERT_EQ(mix.source->GetLivePool().pools.size(), 3000u);
    for (int b = 0; b < 20; ++b) {
        QXSampleBuffer<double>* const block = mix.Pull();
        ASSERT_NE(block, nullptr);
        EXPECT_TRUE(block->IsAlmostZero(kQVSampleRangeAll, 0.0)) << b;
        EXPECT_EQ(mix.source->GetCallback().GetLastBlockSequenceVisits(), 0u) << b;
    }
    EXPECT_FALSE(mix.source->HadSoundInLastBlock());

    // Started from another thread, between two blocks: the next block
    // sounds, fading in, and visits that one sequence only.
    SetFromAnotherThread(players[1777], 1.0);
    QXSampleBuffer<double>* block = mix.Pull();
    EXPECT_EQ(mix.source->GetCallback().GetLastBlockSequenceVisits(), 1u);
    EXPECT_EQ(At(block, 0, 0), 0.0);
    EXPECT_GT(At(block, 0, kFrames - 1), 0.1);
    EXPECT_GT(At(block, 1, kFrames - 1), 0.1);
    for (int b = 0; b < 8; ++b)
        block = mix.Pull();
    EXPECT_NEAR(At(block, 0, 0), 0.25, 1e-6);
    EXPECT_NEAR(At(block, 1, kFrames - 1), 0.5, 1e-6);
    EXPECT_EQ(mix.source->GetCallback().GetLastBlockSequenceVisits(), 1u);

    // A second one joins at the next block; the two sum.
    SetFromAnotherThread(players[3], 1.0);
    mix.Pull();
    EXPECT_EQ(mix.source->GetCallback().GetLastBlockSequenceVisits(), 2u);
    for (int b = 0; b < 8; ++b)
        block = mix.Pull();
    EXPECT_NEAR(At(block, 0, kFrames / 2), 0.5, 1e-6);
    EXPECT_NEAR(At(block, 1, kFrames / 2), 1.0, 1e-6);

    // Stopped: one block fades out, then both sequences rest again.
    SetFromAnotherThread(players[1777], 0.0);
    SetFromAnotherThread(players[3], 0.0);
    block = mix.Pull();
    EXPECT_GT(At(block, 0, 0), 0.4);
    for (int b = 0; b < 4; ++b) {
        block = mix.Pull();
        EXPECT_TRUE(block->IsAlmostZero(kQVSampleRangeAll, 0.0)) << b;
    }
    EXPECT_EQ(mix.source->GetCallback().GetLastBlockSequenceVisits(), 0u);

    // A player started again sounds again at once.
    SetFromAnotherThread(players[3], 1.0);
    block = mix.Pull();
    EXPECT_GT(At(block, 0, kFrames - 1), 0.1);
    EXPECT_EQ(mix.source->GetCallback().GetLastBlockSequenceVisits(), 1u);
}

TEST_F(AudioSourceRestTest, AStoppedSequenceWhoseBranchChangesLifeIsVisitedUntilItsRecordsSettle)
{
    MixDocument mix;
    mix.Prepare(kFrames);
    QVProvider* const sound = mix.Sound(Dc(0.25), 2.0);
    std::vector<QVObjectAtomic*> const players = AddStoppedSequences(mix, sound, 4);
    // The new sequences fall asleep after the block where their records live.
    mix.Pull();
    ASSERT_EQ(mix.source->GetCallback().GetLastBlockSequenceVisits(), 0u);

    // Each edit leaves every player stopped: the blocks visit the edited
    // sequences while a record of their branch is born or dying (the block
    // of the trade), once more as the records settle, then never.
    struct Case {
        char const* name;
        std::function<void()> edit;
        unsigned int visits[3];
    };
    Case const cases[] = {
        {"a stopped player added",
         [&] {
             QVObjectPlayable* player = nullptr;
             ASSERT_EQ(mix.handler->DoEasyNewCursor(&player, AKString(), 0, 0.5, players[1]->GetFLOwningSequence(),
                                                    kAKLinkModeLastChildren),
                       0);
         },
         {1, 1, 0}},
        {"a stopped player deleted", [&] { mix.DeleteObject(players[2]); }, {1, 1, 0}},
        {"two sequences edited at once",
         [&] {
             mix.DeleteObject(players[0]);
             QVObjectPlayable* player = nullptr;
             ASSERT_EQ(mix.handler->DoEasyNewCursor(&player, AKString(), 0, 0.5, players[3]->GetFLOwningSequence(),
                                                    kAKLinkModeLastChildren),
                       0);
         },
         {2, 2, 0}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        c.edit();
        mix.document->SynchronizeAllAndNotifyGandlerListeners();
        Idle();
        for (unsigned int b = 0; b < 3; ++b) {
            QXSampleBuffer<double>* const block = mix.Pull();
            ASSERT_NE(block, nullptr);
            EXPECT_TRUE(block->IsAlmostZero(kQVSampleRangeAll, 0.0)) << b;
            EXPECT_EQ(mix.source->GetCallback().GetLastBlockSequenceVisits(), c.visits[b]) << b;
        }
    }
}

TEST_F(AudioSourceRestTest, PlayersStartedWhileBlocksArePulledOnAnotherThreadAreAllHeard)
{
    MixDocument mix;
    mix.Prepare(kFrames);
    std::vector<QVObjectAtomic*> const players = AddStoppedSequences(mix, mix.Sound(Dc(0.001), 2.0), 400);

    std::atomic<bool> stop{false};
    std::atomic<unsigned long> blocks{0};
    std::thread audio([&] {
        while (!stop.load()) {
            mix.Pull();
            blocks.fetch_add(1);
            std::this_thread::yield();
        }
    });
    auto waitBlocks = [&](unsigned long n) {
        unsigned long const target = blocks.load() + n;
        while (blocks.load() < target)
            std::this_thread::yield();
    };
    // Started and stopped from a control thread as the blocks run.
    unsigned int const id = QVParams::GetByUnivKey(AKKeyC15("play"), kQVPrmGroupPlayable);
    std::thread control([&] {
        for (unsigned int i = 0; i < players.size(); i += 7)
            QVParams::SetObjectParameter(players[i], id, 0, 1.0, 0.0, false, nullptr);
        for (unsigned int i = 0; i < players.size(); i += 14)
            QVParams::SetObjectParameter(players[i], id, 0, 0.0, 0.0, false, nullptr);
    });
    control.join();
    waitBlocks(3);
    stop = true;
    audio.join();
    // A block in progress at the last stop, its fade-out block and the block that finds it at rest:
    // pulled here so the count below does not depend on where the other thread stood.
    for (int b = 0; b < 3; ++b)
        mix.Pull();

    // Every player left playing sounds, every stopped one rests.
    unsigned int playing = 0;
    for (unsigned int i = 0; i < players.size(); ++i) {
        bool const expected = i % 7 == 0 && i % 14 != 0;
        EXPECT_EQ(players[i]->GetRTCurrState().playing, expected) << i;
        EXPECT_EQ(players[i]->GetRTInfo().rtSounding, expected) << i;
        playing += expected ? 1 : 0;
    }
    EXPECT_EQ(mix.source->GetCallback().GetLastBlockSequenceVisits(), playing);
    QXSampleBuffer<double>* const block = mix.Pull();
    EXPECT_NEAR(At(block, 0, kFrames / 2), 0.001 * playing, 1e-6);
}

TEST_F(AudioSourceRestTest, ARecallOnAStoppedSequenceMovesOnThenTheSequenceRests)
{
    MixDocument mix;
    mix.Prepare(kFrames);
    QVObjectAtomic* player = nullptr;
    QVObjectSequence* const sequence = mix.AddSequence(mix.Sound(Dc(0.25), 2.0), 2.0, &player);
    Idle();
    mix.Pull();  // born
    mix.Pull();  // found at rest
    mix.Pull();
    EXPECT_EQ(mix.source->GetCallback().GetLastBlockSequenceVisits(), 0u);

    QVPresetsBlock& presets = sequence->GetPresetsBlock();
    ASSERT_TRUE(presets.DoPresetSave(0));
    ASSERT_TRUE(player->SetUserVolume(-20.0));
    ASSERT_TRUE(presets.SetRecallDuration(0.05));  // 37.5 blocks of 64 frames
    bool already = false;
    ASSERT_TRUE(presets.DoPresetRecall(0, &already));
    mix.Pull();
    EXPECT_EQ(mix.source->GetCallback().GetLastBlockSequenceVisits(), 1u);
    EXPECT_GT(presets.GetRecallProgress(), 0.0);
    for (int b = 0; b < 100 && presets.GetRecallIndex() != -1; ++b)
        mix.Pull();
    EXPECT_EQ(presets.GetRecallIndex(), -1);
    EXPECT_NEAR(player->GetUserVolume(), 0.0, 1e-9);
    mix.Pull();
    mix.Pull();
    EXPECT_EQ(mix.source->GetCallback().GetLastBlockSequenceVisits(), 0u);
}

}  // namespace
