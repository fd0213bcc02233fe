// A playing player that changes place where a level mixes its own gain (a
// sequence or a player carries a plug-in): the old place's chain and the
// new one's have their own gains and plug-ins, so the player's block is
// handed from one to the other with complementary fades over the block,
// read once. Every door that moves a player (a command, an undo, a redo, a
// move into a multi-player) reaches the same hand-over; the blocks around it
// must go from the old chain's level to the new chain's without a step
// larger than that of the fade.

#include "tests/support/AllocationProbe.h"
#include "tests/engine/audio/AudioSourceFixtures.h"
#include "tests/engine/audio/AudioEngineEnvironmentRegistered.h"
#include "tests/audio/plugins/ScaleEffect.h"
#include "engine/objects/QVObjectCursor.h"
#include "tree/history/QVCommandInfo.h"
#include "tree/selection/AKTreeActionParam.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

using namespace TrackReaderFixtures;

namespace {

constexpr QVPluginDescUID kUnityUID = kScaleEffectUnityUID;
constexpr QVPluginDescUID kTenthUID = kScaleEffectTenthUID;
constexpr double kLevel = 0.25;
constexpr unsigned long long kFrames = 256;

QVCommandInfo const kMoveCommand(8201, "Move");

class AudioOwnGainMoveTest : public ::testing::Test
{
protected:
    ScaleEffectPlugins mPlugins{2, kFrames, kMixRate};
};

// The document of a case: sequences A and B reading the same constant
// sound, playing single players in A (`player` and the others) and a
// playing multi-player in B. Without the real-time flag the document's
// records are kept once, edited between two blocks.
enum class Where { A, B, Multi };

struct MoveScene {
    MixDocument mix;
    QVObjectAtomic* player = nullptr;
    std::vector<QVObjectPlayable*> others;
    QVObjectSequence* a = nullptr;
    QVObjectSequence* b = nullptr;
    QVObjectPlayable* multi = nullptr;

    explicit MoveScene(double level = kLevel, unsigned int otherCount = 0,
                       unsigned int flags = kQVDocumentFlagRealTimeAudio)
        : mix(flags)
    {
        mix.Prepare(kFrames);
        QVProvider* const sound = mix.Sound(Dc(level), 8.0);
        a = mix.AddSequence(sound, 8.0, &player);
        others.resize(otherCount);
        for (QVObjectPlayable*& other : others) {
            EXPECT_EQ(mix.handler->DoEasyNewCursor(&other, AKString(), 0, 2.0, a, kAKLinkModeLastChildren), 0);
            static_cast<QVObjectAtomic*>(other)->SetUserLoop(0);
            other->SetUserPlay(1);
        }
        QVObjectAtomic* other = nullptr;
        b = mix.AddSequence(sound, 8.0, &other);
        // B plays no single player of its own: only the multi-player's sub.
        mix.DeleteObject(other);
        EXPECT_EQ(mix.handler->DoEasyNewCursor(&multi, AKString(), 1, 4.0, b, kAKLinkModeLastChildren), 0);
        mix.document->SynchronizeAllAndNotifyGandlerListeners();
        EXPECT_TRUE(player->LowSetUserTimeAndSpan(2.0, player->GetUserSpan(), false));
        EXPECT_EQ(mix.handler->ReopenHistory(), 0);
        player->SetUserPlay(1);
        multi->SetUserPlay(1);
        Idle();
        for (int i = 0; i < 6; ++i)
            mix.Pull();
    }

    void Idle()
    {
        AKIdlingCenter::sShared.DoGlobalIdling();
        mix.document->DoIdlingForTreeObjectsAndGarbage();
    }
    // The player (or the given one), and the others, in one command.
    void Move(AKObject* to, AKObject* moved = nullptr)
    {
        ASSERT_EQ(mix.handler->DoEasyStart(kMoveCommand, nullptr), 0);
        AKObject* object = moved != nullptr ? moved : player;
        EXPECT_EQ(mix.handler->DoEasyMoveObject(nullptr, &object, to, kAKLinkModeLastChildren), 0);
        for (QVObjectPlayable* other : others) {
            object = other;
            EXPECT_EQ(mix.handler->DoEasyMoveObject(nullptr, &object, to, kAKLinkModeLastChildren), 0);
        }
        mix.handler->DoEasyEnd();
        mix.document->SynchronizeAllAndNotifyGandlerListeners();
    }
    void History(bool undo)
    {
        AKTreeActionParam param(mix.document->GetTree());
        if (undo)
            mix.handler->DoUndo(param);
        else
            mix.handler->DoRedo(param);
        mix.document->SynchronizeAllAndNotifyGandlerListeners();
    }
    // Channel 0 of `count` blocks, pulled one after the other; the blocks
    // allocate nothing.
    std::vector<double> Pull(int count)
    {
        std::vector<double> samples(count * kFrames);
        {
            AllocationProbe probe;
            for (int i = 0; i < count; ++i) {
                QXSampleBuffer<double>* const block = mix.Pull();
                for (unsigned long long f = 0; f < kFrames; ++f)
                    samples[i * kFrames + f] = At(block, 0, f);
            }
            AllocationProbe::Stop();
        }
        EXPECT_EQ(AllocationProbe::Count(), 0u);
        return samples;
    }
};

double LargestStep(std::vector<double> const& samples)
{
    double step = 0.0;
    for (size_t i = 1; i < samples.size(); ++i)
        step = std::max(step, std::fabs(samples[i] - samples[i - 1]));
    return step;
}

TEST_F(AudioOwnGainMoveTest, APlayerMovedBetweenChainsCrossFadesOverOneBlockAtEveryDoor)
{
    // Levels at A and B: A's player alone, B's multi-player's sub beside it.
    struct Case {
        char const* name;
        QVPluginDescUID aPlugin;  // null: A mixes total gains
        QVPluginDescUID bPlugin;
        // Edits before the measure (settled) and the measured edit.
        std::function<void(MoveScene&)> before;
        std::function<void(MoveScene&)> edit;
        Where where;
        // A plug-in of the player's own, processed once a block wherever it is.
        QVPluginDescUID playerPlugin = kQVNullPluginDescUID;
        unsigned int flags = kQVDocumentFlagRealTimeAudio;
    };
    auto const toB = [](MoveScene& s) { s.Move(s.b); };
    auto const intoMulti = [](MoveScene& s) { s.Move(s.multi); };
    auto const undo = [](MoveScene& s) { s.History(true); };
    auto const redo = [](MoveScene& s) { s.History(false); };
    auto const none = [](MoveScene&) {};
    Case const cases[] = {
        {"command: total gains to a plug-in", kQVNullPluginDescUID, kTenthUID, none, toB, Where::B},
        {"command: between two plug-ins", kUnityUID, kTenthUID, none, toB, Where::B},
        {"command: a plug-in to total gains", kTenthUID, kQVNullPluginDescUID, none, toB, Where::B},
        {"command: one copy of the records", kQVNullPluginDescUID, kTenthUID, none, toB, Where::B, kQVNullPluginDescUID,
         0},
        {"undo", kQVNullPluginDescUID, kTenthUID, toB, undo, Where::A},
        {"redo", kQVNullPluginDescUID, kTenthUID,
         [&](MoveScene& s) {
             toB(s);
             s.Idle();
             s.Pull(4);
             undo(s);
         },
         redo, Where::B},
        {"into a multi-player", kQVNullPluginDescUID, kTenthUID, none, intoMulti, Where::Multi},
        // Two chains that leave the signal alike: the two faded halves of
        // the one block sum to the steady level, to the rounding.
        {"between two alike chains", kUnityUID, kUnityUID, none, toB, Where::B},
        {"a player carrying a plug-in", kQVNullPluginDescUID, kTenthUID, none, toB, Where::B, kUnityUID},
        // Its sub goes with it, inside its block.
        {"a multi-player moved", kQVNullPluginDescUID, kTenthUID, none,
         [](MoveScene& s) {
             s.Move(s.a, s.multi);
             EXPECT_EQ(s.multi->GetNodeOwner()->Parent(), s.a->GetNodeOwner());
         },
         Where::A},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        MoveScene scene(kLevel, 0, c.flags);
        if (c.aPlugin != kQVNullPluginDescUID) {
            ASSERT_TRUE(scene.a->AttachPlugin(c.aPlugin));
        }
        if (c.bPlugin != kQVNullPluginDescUID) {
            ASSERT_TRUE(scene.b->AttachPlugin(c.bPlugin));
        }
        if (c.playerPlugin != kQVNullPluginDescUID) {
            ASSERT_TRUE(scene.player->AttachPlugin(c.playerPlugin));
        }
        auto const* const own = static_cast<ScaleEffect const*>(scene.player->GetPluginInstance());
        scene.Idle();
        scene.Pull(4);
        c.before(scene);
        scene.Idle();
        scene.Pull(4);
        std::vector<double> const steady = scene.Pull(2);
        unsigned long const processed = own != nullptr ? own->Processed() : 0;
        c.edit(scene);
        scene.Idle();
        std::vector<double> const around = scene.Pull(6);
        std::vector<double> const after = scene.Pull(2);
        if (own != nullptr) {
            EXPECT_EQ(own->Processed() - processed, 8u);
        }
        AKObject* const parent = c.where == Where::A   ? static_cast<AKObject*>(scene.a)
                                 : c.where == Where::B ? static_cast<AKObject*>(scene.b)
                                                       : scene.multi;
        ASSERT_EQ(scene.player->GetNodeOwner()->Parent(), parent->GetNodeOwner());
        double const from = steady.back();
        double const to = after.back();
        // Every case but the alike chains changes the player's level.
        ASSERT_EQ(std::fabs(to - from) > 0.01, c.aPlugin != c.bPlugin) << from << " -> " << to;
        EXPECT_LT(LargestStep(steady), 1e-9);
        EXPECT_LT(LargestStep(after), 1e-9);
        // The fade over one block climbs at most pi / 2 x the level change a frame.
        std::vector<double> all = steady;
        all.insert(all.end(), around.begin(), around.end());
        all.insert(all.end(), after.begin(), after.end());
        double const bound = 1.6 * std::fabs(to - from) / static_cast<double>(kFrames) + 1e-9;
        EXPECT_LE(LargestStep(all), bound) << from << " -> " << to;
        // The level goes the one way, from the old chain's to the new one's.
        for (size_t i = 1; i < all.size(); ++i) {
            ASSERT_GE((all[i] - all[i - 1]) * (to - from), -1e-12) << "frame " << i;
        }
    }
}

TEST_F(AudioOwnGainMoveTest, MoreHandOversInABlockThanKeptBlocksLeaveTheRestToTheBornRecords)
{
    // Two players more than the kept blocks move in one command: those the
    // block reaches first cross-fade, the last two change chain at once as
    // a born record carries a player alone. Each is heard once all along:
    // every frame lies between the two levels, ending at the new one.
    unsigned int const moved = kQVAudioKeptBlockCount + 2;
    MoveScene scene(0.02, moved - 1);
    ASSERT_TRUE(scene.b->AttachPlugin(kTenthUID));
    scene.Idle();
    scene.Pull(4);
    std::vector<double> const steady = scene.Pull(2);
    scene.Move(scene.b);
    scene.Idle();
    std::vector<double> around = scene.Pull(6);
    std::vector<double> const after = scene.Pull(2);
    double const from = steady.back();
    double const to = after.back();
    around.insert(around.begin(), from);
    // A: every player at 0.02; B: the sub and then the players, at a tenth
    // (to the sound's sample resolution).
    EXPECT_NEAR(from, 0.02 * moved + 0.002, 1e-6);
    EXPECT_NEAR(to, (0.02 * moved + 0.02) * 0.1, 1e-6);
    EXPECT_LT(LargestStep(after), 1e-9);
    double const perPlayer = std::fabs(to - from) / moved;
    for (double sample : around)
        ASSERT_TRUE(sample <= from + 1e-9 && sample >= to - 1e-9) << sample;
    // The two at once, the others within the fade.
    double const largest = LargestStep(around);
    EXPECT_GT(largest, 1.9 * perPlayer);
    EXPECT_LT(largest, 2.0 * perPlayer + 1.6 * (moved - 2) * perPlayer / static_cast<double>(kFrames) + 1e-9);
}

}  // namespace
