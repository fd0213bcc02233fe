// A level meter watched on the main thread while another thread pulls the
// document's blocks, as the audio device does: the levels, the channel
// count and the sound flag are read through the source's atomic getters,
// so under ThreadSanitizer the run shows no race, and the meter follows a
// playing player up and back down once it stops.

#include "engine/audio/QVLevelMeterStates.h"

#include "tests/engine/audio/AudioSourceFixtures.h"
#include "tests/engine/audio/AudioEngineEnvironmentRegistered.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {}  // namespace

TEST(QVLevelMeterThread, AMeterReadsTheLevelsWhileAnotherThreadWritesThem)
{
    MixDocument mix;
    mix.Prepare(64, 2);
    QVObjectAtomic* player = nullptr;
    mix.AddSequence(mix.Sound(TrackReaderFixtures::Sine(440.0, kMixRate, 0.8), 1.0), 1.0, &player);
    player->SetUserLoop(1);
    player->SetUserPlay(1);
    AKIdlingCenter::sShared.DoGlobalIdling();

    std::atomic<bool> running{true};
    std::atomic<unsigned long> blocks{0};
    std::thread puller([&] {
        while (running.load(std::memory_order_relaxed)) {
            mix.Pull();
            blocks.fetch_add(1, std::memory_order_relaxed);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });

    QVLevelMeterStates states;
    double t = 0.0;
    int highest = 0;
    auto const watchFor = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
            states.Watch(*mix.source, t += 1.0 / 60.0);
            if (states.GetChannelCount() > 0)
                highest = std::max(highest, states.GetChannel(0).litSegments);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    };
    watchFor(300);
    EXPECT_EQ(states.GetChannelCount(), 2u);
    EXPECT_GE(highest, 10) << "a sine of 0.8 lights about 15 segments";

    // Stopped on the main thread (the player's flag is read by the next
    // block): the bars fall and the meter settles.
    player->SetUserPlay(0);
    watchFor(400);
    running.store(false);
    puller.join();
    EXPECT_GT(blocks.load(), 100u);
    EXPECT_FALSE(states.IsActive());
    EXPECT_EQ(states.GetChannel(0).litSegments, 0);
    EXPECT_EQ(states.GetChannel(1).peakSegment, kQVLevelMeterNoPeak);
}
