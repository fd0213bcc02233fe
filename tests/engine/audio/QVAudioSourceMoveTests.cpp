// A real-time document whose blocks a pulling thread takes, as the device
// does, while the main thread moves a playing player from sequence to
// sequence as commands do, undoes and redoes the moves, and idles: the
// edits reach the blocks through the spare copy of the pools and its trade
// at the idle pass. Both sequences read the same constant sound, so the
// player must be heard at its steady level in every block: once, not once
// per record of it, and without a fade where it only changed place. Where
// the second sequence mixes its own gains (a plug-in that leaves the signal
// as it is), each move cross-fades the player's block from one chain to the
// other, which sum to the same level.

#include "tests/audio/plugins/ScaleEffect.h"
#include "tests/engine/audio/AudioSourceFixtures.h"
#include "tests/support/LogCapture.h"
#include "tests/engine/audio/AudioEngineEnvironmentRegistered.h"
#include "tree/history/QVCommandInfo.h"
#include "tree/selection/AKTreeActionParam.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <string>
#include <thread>

using namespace TrackReaderFixtures;

namespace {

constexpr double kMoveLevel = 0.25;
constexpr double kMoveTolerance = 1e-9;
constexpr double kMoveSeconds = 8.0;

QVCommandInfo const kMoveCommand(8200, "Move");

constexpr unsigned long long kMoveFrames = 256;
// The puller runs at most this many blocks ahead of what the main thread
// waited for: well inside the sound (the player starts 0.5 s into 8 s, about
// 1,400 blocks), so a main thread slowed by a loaded machine never lets the
// player reach its zone's end, whose fade is no fault of a move.
constexpr unsigned long kMoveBlocksAhead = 1000;

class AudioSourceMoveTest : public ::testing::TestWithParam<bool>
{
protected:
    ScaleEffectPlugins mPlugins{2, kMoveFrames, kMixRate};
};

TEST_P(AudioSourceMoveTest, APlayerMovedWhileBlocksArePulledKeepsItsSteadyLevel)
{
    LogCapture log;
    MixDocument mix;
    mix.Prepare(kMoveFrames);
    ASSERT_TRUE(mix.source->IsDoubleBuffered());
    QVProvider* const sound = mix.Sound(Dc(kMoveLevel), kMoveSeconds);
    QVObjectAtomic* player = nullptr;
    QVObjectSequence* const first = mix.AddSequence(sound, kMoveSeconds, &player);
    QVObjectSequence* const second = mix.AddSequence(sound, kMoveSeconds, nullptr);
    if (GetParam()) {
        ASSERT_TRUE(second->AttachPlugin(kScaleEffectUnityUID));
    }
    ASSERT_TRUE(player->LowSetUserTimeAndSpan(0.5, player->GetUserSpan(), false));
    ASSERT_EQ(mix.handler->ReopenHistory(), 0);
    AKIdlingCenter::sShared.DoGlobalIdling();
    player->SetUserPlay(1);

    // The puller: the first frame off the level after the player's first block.
    std::atomic<unsigned long> blocks{0};
    std::atomic<unsigned long> allowed{kMoveBlocksAhead};
    std::atomic<bool> pulling{true};
    std::atomic<bool> off{false};
    double offValue = 0.0;
    std::thread puller([&] {
        while (pulling.load(std::memory_order_relaxed)) {
            if (blocks.load(std::memory_order_relaxed) >= allowed.load(std::memory_order_relaxed)) {
                std::this_thread::yield();
                continue;
            }
            QXSampleBuffer<double>* const block = mix.Pull();
            if (block != nullptr && blocks.load(std::memory_order_relaxed) > 0 && !off.load()) {
                for (unsigned long long f = 0; f < block->FrameCount(); ++f) {
                    double const sample = At(block, 0, f);
                    if (!(std::fabs(sample - kMoveLevel) <= kMoveTolerance)) {
                        offValue = sample;
                        off = true;
                        break;
                    }
                }
            }
            blocks.fetch_add(1, std::memory_order_relaxed);
            std::this_thread::yield();
        }
    });
    auto const waitBlocks = [&](unsigned long count) {
        unsigned long const until = blocks.load(std::memory_order_relaxed) + count;
        allowed.fetch_add(count, std::memory_order_relaxed);
        while (blocks.load(std::memory_order_relaxed) < until)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
    };
    auto const move = [&](QVObjectSequence* to) {
        AKObject* object = player;
        ASSERT_EQ(mix.handler->DoEasyStart(kMoveCommand, nullptr), 0);
        EXPECT_EQ(mix.handler->DoEasyMoveObject(nullptr, &object, to, kAKLinkModeLastChildren), 0);
        mix.handler->DoEasyEnd();
        mix.document->SynchronizeAllAndNotifyGandlerListeners();
    };
    auto const history = [&](bool undo) {
        AKTreeActionParam param(mix.document->GetTree());
        if (undo)
            mix.handler->DoUndo(param);
        else
            mix.handler->DoRedo(param);
        mix.document->SynchronizeAllAndNotifyGandlerListeners();
    };
    waitBlocks(2);

    // The edits of one round reach the blocks together, at the idle pass.
    struct Round {
        char const* name;
        std::function<void()> edits;
    };
    Round const rounds[] = {
        {"move", [&] { move(second); }},
        {"move back and forth",
         [&] {
             move(first);
             move(second);
         }},
        {"undo", [&] { history(true); }},
        {"undo and redo",
         [&] {
             history(true);
             history(false);
         }},
        {"redo and move back",
         [&] {
             history(false);
             move(first);
         }},
    };
    for (Round const& round : rounds) {
        round.edits();
        AKIdlingCenter::sShared.DoGlobalIdling();
        mix.document->DoIdlingForTreeObjectsAndGarbage();
        waitBlocks(3);
        EXPECT_FALSE(off.load()) << "after \"" << round.name << "\": " << offValue;
        if (off.load())
            break;
    }
    pulling = false;
    puller.join();
    // The last move took the player back to the first sequence.
    if (!off.load()) {
        EXPECT_EQ(player->GetNodeOwner()->Parent(), first->GetNodeOwner());
    }
    for (std::string const& line : log.Lines())
        EXPECT_EQ(line.find("Time-out"), std::string::npos) << line;
}

INSTANTIATE_TEST_SUITE_P(Chains, AudioSourceMoveTest, ::testing::Values(false, true),
                         [](::testing::TestParamInfo<bool> const& info) {
                             return info.param ? "IntoAndOutOfAPluginsChain" : "TotalGains";
                         });

}  // namespace
