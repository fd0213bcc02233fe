// A document's audio source under load: a thread pulls 10,000 blocks while
// the main thread adds and deletes sequences, trades the pool copies, starts
// and stops players, toggles their loops, saves and recalls presets, and
// plays sounds at another rate (resampled). The pulling thread never
// allocates, every block stays finite and within [-1, 1], and no wait of the
// source times out.
// A second run makes sequences with attached multi-players as commands,
// deletes them and undoes and redoes all of it while blocks are pulled at a
// device's pace, the edits meeting pending trades and the garbage passes: no
// object of the tree is read after it was freed, and once every edit reached
// the mix it holds exactly the document's sequences.

#include "tests/support/AllocationProbe.h"
#include "tests/engine/audio/AudioSourceFixtures.h"
#include "tests/support/LogCapture.h"
#include "tests/engine/audio/AudioEngineEnvironmentRegistered.h"
#include "tree/history/QVCommandInfo.h"
#include "tree/selection/AKTreeActionParam.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <cmath>
#include <thread>
#include <vector>

using namespace TrackReaderFixtures;

namespace {

constexpr unsigned long kBlockTarget = 10000;
// Ten rounds of every kind of edit, however fast the blocks come.
constexpr unsigned int kStepsMin = 60;

TEST(AudioSourceStressTest, EditsTradesAndRecallsWhileBlocksArePulled)
{
    LogCapture log;
    MixDocument mix;
    mix.Prepare(128);
    QVProvider* const exact = mix.Sound(Sine(440.0, kMixRate, 0.1), 2.0);
    QVProvider* const resampled = mix.Sound(Sine(330.0, 44100.0, 0.1), 2.0, 44100.0);
    std::vector<QVObjectAtomic*> players;
    std::vector<QVObjectSequence*> sequences;
    for (QVProvider* sound : {exact, resampled}) {
        QVObjectAtomic* player = nullptr;
        sequences.push_back(mix.AddSequence(sound, 2.0, &player));
        players.push_back(player);
        player->SetUserPlay(1);
    }
    AKIdlingCenter::sShared.DoGlobalIdling();

    std::atomic<unsigned long> blocks{0};
    std::atomic<unsigned long> allocations{0};
    std::atomic<bool> bad{false};
    std::atomic<bool> editing{true};
    std::thread puller([&] {
        unsigned long const before = AllocationProbe::ThisThreadCount();
        while (editing.load() || blocks.load(std::memory_order_relaxed) < kBlockTarget) {
            QXSampleBuffer<double>* const block = mix.Pull();
            if (block != nullptr) {
                for (unsigned int c = 0; c < block->ChannelCount(); ++c) {
                    double const sample = *block->SamplePtrConst(c, block->FrameCount() - 1);
                    if (!std::isfinite(sample) || std::fabs(sample) > 1.0)
                        bad = true;
                }
            }
            blocks.fetch_add(1, std::memory_order_relaxed);
            std::this_thread::yield();
        }
        allocations = AllocationProbe::ThisThreadCount() - before;
    });

    unsigned int step = 0;
    std::vector<QVObjectSequence*> extras;
    unsigned long const blocksBeforeEditing = blocks.load();
    // The edits go on until both enough blocks and enough edits are done,
    // the blocks being pulled all the while.
    while (blocks.load(std::memory_order_relaxed) < kBlockTarget || step < kStepsMin) {
        ++step;
        QVObjectAtomic* const player = players[step % players.size()];
        QVObjectSequence* const sequence = sequences[step % sequences.size()];
        switch (step % 6) {
        case 0: {
            QVObjectAtomic* added = nullptr;
            extras.push_back(mix.AddSequence(step % 12 == 0 ? resampled : exact, 2.0, &added));
            added->SetUserPlay(1);
            added->SetUserLoop(1);
            break;
        }
        case 1:
            if (!extras.empty()) {
                mix.DeleteObject(extras.front());
                extras.erase(extras.begin());
            }
            break;
        case 2:
            player->SetUserLoop(2);
            break;
        case 3:
            player->SetUserPlay(2);
            if (!player->IsUserPlay())
                player->SetUserPlay(1);
            break;
        case 4:
            sequence->DoUserPresetSave(1);
            break;
        case 5: {
            bool there = false;
            sequence->SetUserPresetDur(0.05);
            sequence->DoUserPresetRecall(1, &there);
            break;
        }
        }
        AKIdlingCenter::sShared.DoGlobalIdling();
        mix.document->DoIdlingForTreeObjectsAndGarbage();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    unsigned long const blocksWhileEditing = blocks.load();
    editing = false;
    puller.join();
    // The blocks kept coming while the tree was edited.
    EXPECT_GT(blocksWhileEditing, blocksBeforeEditing);
    EXPECT_EQ(allocations.load(), 0u);
    EXPECT_FALSE(bad.load());
    for (std::string const& line : log.Lines())
        EXPECT_EQ(line.find("Time-out"), std::string::npos) << line;
}

// Rounds of history edits while blocks are pulled at a device's pace (128
// frames at 48 kHz); each round ends as it began, so the mix does not grow.
constexpr unsigned int kHistoryRounds = 40;
constexpr unsigned int kMultiSubCount = 2;
constexpr auto kBlockPeriod = std::chrono::microseconds(2667);
// The garbage deletes an object on its eighth pass without a hold.
constexpr unsigned int kGarbagePasses = 10;

QVCommandInfo const kHistoryCommand(8201, "Edit");

// The mix as it must be once every edit reached it: one living record per
// sequence of the document, each holding that very sequence (not a deleted
// one under the same node ID), and no living record of a deleted object.
void ExpectPoolsMatchTheTree(MixDocument const& mix, unsigned int round)
{
    QVObjectPoolableArray const& sequences = mix.handler->GetFLSequences();
    std::vector<unsigned int> held(sequences.Count(), 0);
    std::function<void(QVAudioPoolArray const&)> visit = [&](QVAudioPoolArray const& pools) {
        for (QVAudioPool const& pool : pools) {
            if (pool.IsDead())
                continue;
            ASSERT_NE(pool.object, nullptr);
            EXPECT_FALSE(pool.object->HasFlags(kAKObjectFlagDeleted)) << "round " << round;
            visit(pool.subPools);
        }
    };
    QVAudioPoolArray const& pools = mix.source->GetLivePool().pools;
    visit(pools);
    for (QVAudioPool const& pool : pools) {
        for (unsigned int i = 0; i < sequences.Count(); ++i)
            held[i] += !pool.IsDead() && pool.object == sequences[i] ? 1 : 0;
    }
    for (unsigned int i = 0; i < sequences.Count(); ++i)
        EXPECT_EQ(held[i], 1u) << "round " << round << ", sequence " << i;
}

TEST(AudioSourceStressTest, SequencesWithAttachedMultiPlayersMadeUndoneAndRedoneWhileBlocksArePulled)
{
    LogCapture log;
    MixDocument mix;
    mix.Prepare(128);
    QVProvider* const sound = mix.Sound(Sine(440.0, kMixRate, 0.1), 1.0);
    QVObjectAtomic* playing = nullptr;
    mix.AddSequence(sound, 1.0, &playing);
    playing->SetUserLoop(1);
    playing->SetUserPlay(1);
    ASSERT_EQ(mix.handler->ReopenHistory(), 0);
    AKIdlingCenter::sShared.DoGlobalIdling();

    std::atomic<unsigned long> blocks{0};
    std::atomic<unsigned long> allocations{0};
    std::atomic<bool> bad{false};
    std::atomic<bool> editing{true};
    std::thread puller([&] {
        unsigned long const before = AllocationProbe::ThisThreadCount();
        while (editing.load()) {
            QXSampleBuffer<double>* const block = mix.Pull();
            if (block != nullptr) {
                for (unsigned int c = 0; c < block->ChannelCount(); ++c) {
                    double const sample = *block->SamplePtrConst(c, block->FrameCount() - 1);
                    if (!std::isfinite(sample) || std::fabs(sample) > 1.0)
                        bad = true;
                }
            }
            blocks.fetch_add(1, std::memory_order_relaxed);
            std::this_thread::sleep_for(kBlockPeriod);
        }
        allocations = AllocationProbe::ThisThreadCount() - before;
    });

    auto synchronize = [&] { mix.document->SynchronizeAllAndNotifyGandlerListeners(); };
    auto command = [&](auto edit) {
        ASSERT_EQ(mix.handler->DoEasyStart(kHistoryCommand, nullptr), 0);
        edit();
        mix.handler->DoEasyEnd();
        synchronize();
    };
    auto undo = [&] {
        AKTreeActionParam history(mix.document->GetTree());
        EXPECT_EQ(mix.handler->DoUndo(history), 0);
        synchronize();
    };
    auto redo = [&] {
        AKTreeActionParam history(mix.document->GetTree());
        EXPECT_EQ(mix.handler->DoRedo(history), 0);
        synchronize();
    };
    // A trade that no block acknowledged yet: the edits that follow it wait
    // for the next idle pass after a block.
    auto tradeNow = [&] {
        synchronize();
        AKIdlingCenter::sShared.DoGlobalIdling();
    };
    // What the garbage passes of the program's timer do meanwhile.
    auto collect = [&] {
        for (unsigned int pass = 0; pass < kGarbagePasses; ++pass)
            mix.document->DoIdlingForTreeObjectsAndGarbage();
    };
    auto attachMulti = [&](QVObjectSequence* target) {
        command([&] {
            EXPECT_EQ(
                mix.handler->DoEasyNewCursor(nullptr, AKString(), kMultiSubCount, 0.0, target, kAKLinkModeLastChildren),
                0);
        });
    };
    // The block that acknowledges the pending trade, without an idle pass.
    auto waitForBlock = [&] {
        auto const limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (mix.source->IsTradePending() && std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(std::chrono::microseconds(50));
    };
    // Idle passes until every edit reached the live copy.
    auto settle = [&] {
        auto const limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        do {
            AKIdlingCenter::sShared.DoGlobalIdling();
            mix.document->DoIdlingForTreeObjectsAndGarbage();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        } while ((mix.source->IsIdlingRegistered() || mix.source->IsTradePending()) &&
                 std::chrono::steady_clock::now() < limit);
        EXPECT_FALSE(mix.source->IsTradePending());
    };

    for (unsigned int round = 0; round < kHistoryRounds; ++round) {
        // A new sequence with a track and a playing, looping multi-player
        // attached to it, as one command.
        QVObjectSequence* sequence = nullptr;
        command([&] {
            QVObjectTrack* track = AKNew<QVObjectTrack>("%s", "");
            track->InitWithTrackZones(MakeZones({{sound, 0.0, 1.0, 1.0}}, kQVTrackZoneFadeDurationDefault));
            EXPECT_EQ(mix.handler->DoEasyNewSequenceWithNewTrack(&sequence, AKString("Seq"), &track), 0);
            QVObjectPlayable* multi = nullptr;
            EXPECT_EQ(mix.handler->DoEasyNewCursor(&multi, AKString(), kMultiSubCount, 0.0, sequence,
                                                   kAKLinkModeLastChildren),
                      0);
            if (multi != nullptr) {
                multi->SetUserLoop(1);
                multi->SetUserPlay(1);
            }
        });
        ASSERT_NE(sequence, nullptr);
        settle();

        // Before the next block: a second multi-player attached, the
        // sequence deleted and brought back by an undo (a new object under
        // the same node ID), and the garbage passes.
        tradeNow();
        attachMulti(sequence);
        command([&] {
            AKObject* object = sequence;
            EXPECT_EQ(mix.handler->DoEasyDeleteObject(&object), 0);
        });
        undo();
        collect();
        settle();
        ExpectPoolsMatchTheTree(mix, round);

        // Again, the deletion reaching the spare copy after a block, and an
        // edit elsewhere (a multi-player attached to the first sequence)
        // following it into the same copy while its record is dying.
        QVObjectSequence* const first = static_cast<QVObjectSequence*>(mix.handler->GetFLSequences()[0]);
        sequence = static_cast<QVObjectSequence*>(mix.handler->GetFLSequences()[1]);
        tradeNow();
        attachMulti(sequence);
        command([&] {
            AKObject* object = sequence;
            EXPECT_EQ(mix.handler->DoEasyDeleteObject(&object), 0);
        });
        collect();
        waitForBlock();
        synchronize();
        attachMulti(first);
        settle();
        ExpectPoolsMatchTheTree(mix, round);
        tradeNow();
        undo();
        undo();
        undo();
        collect();
        settle();
        ExpectPoolsMatchTheTree(mix, round);

        // The same with undo and redo: the attached multi-player undone,
        // the sequence undone and redone.
        tradeNow();
        undo();
        undo();
        redo();
        collect();
        settle();
        ExpectPoolsMatchTheTree(mix, round);

        // Back to the document as it was before the round.
        tradeNow();
        undo();
        collect();
        settle();
        ExpectPoolsMatchTheTree(mix, round);
        if (HasFatalFailure() || HasFailure())
            break;
    }
    editing = false;
    puller.join();

    EXPECT_EQ(mix.handler->GetFLSequences().Count(), 1u);
    EXPECT_EQ(allocations.load(), 0u);
    EXPECT_FALSE(bad.load());
    for (std::string const& line : log.Lines())
        EXPECT_EQ(line.find("Time-out"), std::string::npos) << line;
}

}  // namespace
