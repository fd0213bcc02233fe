// Solo and mute set at the same time from three threads, as the message
// thread (the S and M buttons), the OSC receiver and the MIDI input do
// through the parameter table: once they are done, every solo count matches
// the soloed children and every active flag follows the rule, whatever the
// interleaving.

#include "engine/params/QVParams.h"
#include "tree/nodes/AKNode.h"
#include "tests/engine/objects/SequenceTestFixtures.h"
#include "tests/engine/objects/SequenceTestEnvironmentRegistered.h"

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>
#include <vector>

namespace {

int CountSoloed(QVObjectPlayableArray const& playables)
{
    int count = 0;
    for (QVObjectPlayable const* playable : playables)
        count += playable->IsUserSolo() ? 1 : 0;
    return count;
}

bool Expected(bool parentActive, bool muted, bool soloed, bool siblingSoloed)
{
    return parentActive && !muted && (soloed || !siblingSoloed);
}

// Every sequence and every player checked against the rule, with the
// counts recomputed from the flags.
void ExpectActiveFlagsFollowTheRule(SeqDoc const& doc, int round)
{
    QVObjectPoolableArray const& sequences = doc.sequences->GetFLSubSequences();
    int folderSolos = 0;
    for (QVObjectPoolable* poolable : sequences)
        folderSolos += static_cast<QVObjectPlayable*>(poolable)->IsUserSolo() ? 1 : 0;
    EXPECT_EQ(doc.sequences->GetSoloCount(), folderSolos) << "round " << round;
    for (unsigned int s = 0; s < sequences.Count(); ++s) {
        QVObjectSequence const* sequence = doc.Sequence(s);
        bool const active = Expected(true, sequence->IsUserMute(), sequence->IsUserSolo(), folderSolos > 0);
        EXPECT_EQ(sequence->IsRActive(), active) << "round " << round << ", sequence " << s;
        QVObjectPlayableArray const& players = sequence->GetFLSubPlayables();
        int const solos = CountSoloed(players);
        EXPECT_EQ(sequence->GetSoloCount(), solos) << "round " << round << ", sequence " << s;
        for (unsigned int p = 0; p < players.Count(); ++p) {
            QVObjectPlayable const* player = players[p];
            EXPECT_EQ(player->IsRActive(), Expected(active, player->IsUserMute(), player->IsUserSolo(), solos > 0))
                << "round " << round << ", sequence " << s << ", player " << p;
        }
    }
}

TEST(QVPlayableSoloThreads, ThreeThreadsSoloingKeepCountsAndActiveFlagsRight)
{
    // Three players in the first sequence, the only player of the second
    // (soloing it solos its sequence among the others), two in the third.
    SeqDoc doc;
    ASSERT_TRUE(doc.Load(
        SeqDocument({SeqNode("sequenc", nullptr,
                             {SeqNode("atomic", nullptr), SeqNode("atomic", nullptr), SeqNode("atomic", nullptr)}),
                     SeqNode("sequenc", nullptr, {SeqNode("atomic", nullptr)}),
                     SeqNode("sequenc", nullptr, {SeqNode("atomic", nullptr), SeqNode("atomic", nullptr)})})));
    std::vector<QVObjectPlayable*> targets;
    for (unsigned int s = 0; s < 3; ++s) {
        targets.push_back(doc.Sequence(s));
        for (QVObjectPlayable* player : doc.Sequence(s)->GetFLSubPlayables())
            targets.push_back(player);
    }
    ASSERT_EQ(targets.size(), 9u);
    QVParams::BuildParamInfoList();
    ASSERT_TRUE(QVParams::SetObjectParameter(targets[1], kQVPrmID_Solo, 0, 0.0, 0.0, false, nullptr));

    // The three threads live through every round; each round they start
    // together (a thread started alone would be done before the next one
    // runs), and the rule is checked once all three are done.
    constexpr int kRounds = 40;
    constexpr int kStepsPerThread = 400;
    std::atomic<int> round{-1};
    std::atomic<int> finished{0};
    std::vector<std::thread> threads;
    for (unsigned int t = 0; t < 3; ++t) {
        threads.emplace_back([&, t] {
            std::mt19937 random(t + 1);
            for (int r = 0; r < kRounds; ++r) {
                while (round.load(std::memory_order_acquire) < r)
                    std::this_thread::yield();
                for (int step = 0; step < kStepsPerThread; ++step) {
                    QVObjectPlayable* const target = targets[random() % targets.size()];
                    // Mostly solo (set, clear or toggle), sometimes mute.
                    unsigned int const id = random() % 4 == 0 ? kQVPrmID_Mute : kQVPrmID_Solo;
                    double const value = static_cast<double>(random() % 3);
                    QVParams::SetObjectParameter(target, id, 0, value, 0.0, false, nullptr);
                }
                finished.fetch_add(1, std::memory_order_acq_rel);
            }
        });
    }
    int checked = 0;
    for (int r = 0; r < kRounds; ++r) {
        finished.store(0, std::memory_order_relaxed);
        round.store(r, std::memory_order_release);
        while (finished.load(std::memory_order_acquire) < 3)
            std::this_thread::yield();
        ExpectActiveFlagsFollowTheRule(doc, r);
        ++checked;
        if (::testing::Test::HasFailure())
            break;
    }
    // Threads still waiting for rounds that will not come are let go.
    round.store(kRounds, std::memory_order_release);
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(checked, kRounds);
}

// The only player of a sequence, soloed and unsoloed by the OSC and MIDI
// threads while the message thread moves it back and forth between its
// sequence and an empty one: once they are done, the sequence that holds it
// is soloed as it is, the one it left is not, and the third sequence is
// silenced exactly when the player is soloed.
TEST(QVPlayableSoloThreads, ASoloFollowsItsPlayerMovedWhileOtherThreadsSoloIt)
{
    SeqDoc doc;
    ASSERT_TRUE(
        doc.Load(SeqDocument({SeqNode("sequenc", nullptr, {SeqNode("atomic", nullptr)}), SeqNode("sequenc", nullptr),
                              SeqNode("sequenc", nullptr, {SeqNode("atomic", nullptr)})})));
    QVObjectSequence* const places[2] = {doc.Sequence(0), doc.Sequence(1)};
    QVObjectSequence* const other = doc.Sequence(2);
    QVObjectPlayable* const player = places[0]->GetFLSubPlayables()[0];
    QVParams::BuildParamInfoList();

    constexpr int kRounds = 40;
    constexpr int kMovesPerRound = 30;
    constexpr int kStepsPerThread = 300;
    std::atomic<int> round{-1};
    std::atomic<int> finished{0};
    std::vector<std::thread> threads;
    for (unsigned int t = 0; t < 2; ++t) {
        threads.emplace_back([&, t] {
            std::mt19937 random(t + 7);
            for (int r = 0; r < kRounds; ++r) {
                while (round.load(std::memory_order_acquire) < r)
                    std::this_thread::yield();
                for (int step = 0; step < kStepsPerThread; ++step) {
                    double const value = static_cast<double>(random() % 3);
                    QVParams::SetObjectParameter(player, kQVPrmID_Solo, 0, value, 0.0, false, nullptr);
                }
                finished.fetch_add(1, std::memory_order_acq_rel);
            }
        });
    }
    int at = 0;
    for (int r = 0; r < kRounds; ++r) {
        finished.store(0, std::memory_order_relaxed);
        round.store(r, std::memory_order_release);
        // The message thread's moves, each as the tree and its fast links
        // make it, meanwhile.
        for (int move = 0; move < kMovesPerRound; ++move) {
            AKNode* const node = player->GetNodeOwner();
            node->Unlink();
            places[1 - at]->GetNodeOwner()->Link(node, kAKLinkModeLastChildren);
            SeqChildrenChanged(places[0]);
            SeqChildrenChanged(places[1]);
            doc.sequences->RaiseStamp(kAKObjectStampFarSubLinks);
            doc.Synchronize();
            at = 1 - at;
        }
        while (finished.load(std::memory_order_acquire) < 2)
            std::this_thread::yield();
        bool const soloed = player->IsUserSolo();
        EXPECT_EQ(places[at]->IsUserSolo(), soloed) << "round " << r << ": the sequence it is in";
        EXPECT_FALSE(places[1 - at]->IsUserSolo()) << "round " << r << ": the sequence it left";
        EXPECT_EQ(other->IsRActive(), !soloed) << "round " << r << ": the other sequence";
        EXPECT_TRUE(player->IsRActive()) << "round " << r;
        if (::testing::Test::HasFailure())
            break;
    }
    round.store(kRounds, std::memory_order_release);
    for (std::thread& thread : threads)
        thread.join();
}

}  // namespace
