// A real-time document of 56 players mixed on a pulling thread while the
// main thread edits its tree as commands (tracks that change a sequence's
// length, single players moved into and out of multi-players), undoes and
// redoes them, saves the document and idles. What a block reads of the
// objects the main thread rewrites (a sequence's full interval and plug-in
// count, a player's kind) is read whole: under ThreadSanitizer the run shows
// no race. Every block stays finite and within [-1, 1].

#include "tests/engine/audio/AudioSourceFixtures.h"
#include "tests/support/LogCapture.h"
#include "tests/engine/audio/AudioEngineEnvironmentRegistered.h"
#include "tree/history/QVCommandInfo.h"
#include "tree/selection/AKTreeActionParam.h"
#include "engine/objects/QVObjectCursor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace TrackReaderFixtures;

namespace {

// Edits made while blocks are pulled (every sixth one a save). Each edit
// waits for one more block than the one before it, so edits and blocks keep
// pace whatever the build's speed: every sixth edit leaves one more track
// behind, and a mix left to grow while edits raced ahead slowed to minutes.
constexpr unsigned int kSteps = 240;
constexpr unsigned int kSequenceCount = 8;
constexpr unsigned int kSubCount = 5;

QVCommandInfo const kEditCommand(8200, "Edit");

TEST(AudioSourceRaceTest, MixedPlayersReadWholeValuesWhileTheTreeIsEditedUndoneAndSaved)
{
    LogCapture log;
    MixDocument mix;
    mix.Prepare(128);
    QVProvider* const sound = mix.Sound(Sine(440.0, kMixRate, 0.05), 1.0);

    // Each sequence: a looping single player and a playing multi-player of
    // five subs; with the sequence itself, seven playables per sequence.
    std::vector<QVObjectSequence*> sequences;
    std::vector<QVObjectAtomic*> singles;
    std::vector<QVObjectPlayable*> multis;
    for (unsigned int i = 0; i < kSequenceCount; ++i) {
        QVObjectAtomic* single = nullptr;
        QVObjectSequence* const sequence = mix.AddSequence(sound, 1.0, &single);
        single->SetUserLoop(1);
        single->SetUserPlay(1);
        ASSERT_EQ(mix.handler->DoEasyStart(kEditCommand, nullptr), 0);
        QVObjectPlayable* multi = nullptr;
        ASSERT_EQ(mix.handler->DoEasyNewCursor(&multi, AKString(), kSubCount, 0.0, sequence, kAKLinkModeLastChildren),
                  0);
        mix.handler->DoEasyEnd();
        multi->SetUserPlay(1);
        sequences.push_back(sequence);
        singles.push_back(single);
        multis.push_back(multi);
    }
    mix.document->SynchronizeAllAndNotifyGandlerListeners();
    ASSERT_EQ(mix.handler->ReopenHistory(), 0);
    AKIdlingCenter::sShared.DoGlobalIdling();
    unsigned int playables = 0;
    for (QVObjectSequence* sequence : sequences)
        playables += sequence->GetFLAllPlayables().Count() - 1;
    ASSERT_EQ(playables, 56u);

    std::atomic<unsigned long> blocks{0};
    std::atomic<bool> bad{false};
    std::atomic<bool> editing{true};
    std::thread puller([&] {
        while (editing.load(std::memory_order_relaxed)) {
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
    });

    char folder[] = "/tmp/orvel-race-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    std::string const saved = std::string(folder) + "/race.qvd";
    unsigned int step = 0;
    unsigned int saves = 0;
    while (step < kSteps) {
        ++step;
        unsigned long const blocksBefore = blocks.load(std::memory_order_relaxed);
        unsigned int const which = step % kSequenceCount;
        AKTreeActionParam history(mix.document->GetTree());
        switch (step % 6) {
        case 0: {
            // A slower, longer track: the sequence's full interval grows.
            double const scale = 1.0 + 0.25 * (step % 5);
            QVObjectTrack* track = AKNew<QVObjectTrack>("%s", "");
            track->InitWithTrackZones(MakeZones({{sound, 0.0, 1.0, scale}}, kQVTrackZoneFadeDurationDefault));
            AKObject* object = track;
            ASSERT_EQ(mix.handler->DoEasyStart(kEditCommand, nullptr), 0);
            EXPECT_EQ(mix.handler->DoEasyAddNewObject(&object, sequences[which], kAKLinkModeLastChildren), 0);
            mix.handler->DoEasyEnd();
            break;
        }
        case 1: {
            // A single player becomes a sub, or a sub a single player again.
            AKObject* object = singles[which];
            bool const isSub = object->GetNodeOwner()->Parent() == multis[which]->GetNodeOwner();
            ASSERT_EQ(mix.handler->DoEasyStart(kEditCommand, nullptr), 0);
            EXPECT_EQ(mix.handler->DoEasyMoveObject(nullptr, &object, isSub ? sequences[which] : multis[which],
                                                    kAKLinkModeLastChildren),
                      0);
            mix.handler->DoEasyEnd();
            break;
        }
        case 2:
        case 3:
            mix.handler->DoUndo(history);
            break;
        case 4:
            mix.handler->DoRedo(history);
            break;
        case 5:
            EXPECT_EQ(mix.document->SaveToXmlFile(AKFilePath(saved.c_str()), false), 0);
            ++saves;
            break;
        }
        mix.document->SynchronizeAllAndNotifyGandlerListeners();
        AKIdlingCenter::sShared.DoGlobalIdling();
        mix.document->DoIdlingForTreeObjectsAndGarbage();
        while (blocks.load(std::memory_order_relaxed) == blocksBefore)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    editing = false;
    puller.join();
    std::remove(saved.c_str());
    rmdir(folder);

    EXPECT_GT(saves, 3u);
    EXPECT_FALSE(bad.load());
    for (std::string const& line : log.Lines())
        EXPECT_EQ(line.find("Time-out"), std::string::npos) << line;
}

}  // namespace
