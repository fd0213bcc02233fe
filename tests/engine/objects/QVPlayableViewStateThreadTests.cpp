// What a player's strip copies of a playable while other threads write it
// (the OSC and MIDI inputs through the user operations): copies taken during
// the writes are whole values, and the frame after the last write shows
// every last value, whatever the copies in between missed.

#include "engine/objects/QVPlayableViewState.h"
#include "tests/engine/objects/QVObjectPlayableTestClasses.h"
#include "tests/engine/objects/PlayableEnvironmentRegistered.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

TEST(QVPlayableViewStateThreads, TheFrameAfterRemoteWritesShowsTheirLastValues)
{
    PlayTestPtr<PlayTestCursor> const player = NewPlayTest<PlayTestCursor>();
    player->SetUserSpeed(1.0);
    player->SetUserLoop(0);
    player->SetUserPlay(0);
    QVPlayableViewState view;
    ASSERT_TRUE(view.Update(*player)) << "the first frame always copies";
    EXPECT_FALSE(view.Update(*player)) << "nothing moved: no copy";

    constexpr int kSteps = 20000;
    std::atomic<bool> started{false};
    // As the OSC input: volume, pan and the transport.
    std::thread osc([&] {
        started = true;
        for (int i = 0; i <= kSteps; ++i) {
            player->SetUserVolume(-24.0 * i / kSteps);
            player->SetUserPanora(static_cast<double>(i % 3) - 1.0);
            player->SetUserPlay(2);
        }
    });
    // As the MIDI input: speed, fade, wow and loop.
    std::thread midi([&] {
        for (int i = 0; i <= kSteps; ++i) {
            player->SetUserSpeed(1.0 + static_cast<double>(i) / kSteps);
            player->SetUserFadio(static_cast<double>(i) / kSteps);
            player->SetUserSpeedWow(0.5 * i / kSteps);
            player->SetUserLoop(2);
        }
    });
    int copies = 0;
    while (!started.load()) {
    }
    for (int frame = 0; frame < 2000; ++frame) {
        if (view.Update(*player))
            ++copies;
        QVPlayableViewValues const& v = view.GetValues();
        // Whole values only: each lies in the range its writer uses.
        EXPECT_GE(v.volume, -24.0);
        EXPECT_LE(v.volume, 0.0);
        EXPECT_GE(v.speed, 1.0);
        EXPECT_LE(v.speed, 2.0);
        (void)QVPlayableViewIsRunning(*player);
    }
    osc.join();
    midi.join();
    EXPECT_GT(copies, 0);

    view.Update(*player);
    QVPlayableViewValues const& v = view.GetValues();
    EXPECT_EQ(v.volume, -24.0);
    EXPECT_EQ(v.panora, static_cast<double>(kSteps % 3) - 1.0);
    EXPECT_EQ(v.speed, 2.0);
    EXPECT_EQ(v.fadio, 1.0);
    EXPECT_EQ(v.speedWow, 0.5);
    // kSteps + 1 toggles from off: on.
    EXPECT_TRUE(v.play);
    EXPECT_TRUE(v.loop);
    EXPECT_EQ(v.play, player->IsUserPlay());
    EXPECT_FALSE(view.Update(*player)) << "nothing moved since";
}

TEST(QVPlayableViewState, MotionSpeedAndRunningFollowTheTransport)
{
    PlayTestPtr<PlayTestAtomic> const player = NewPlayTest<PlayTestAtomic>();
    player->MakeStandalone();
    player->SetUserSpeed(-1.5);
    EXPECT_FALSE(QVPlayableViewIsRunning(*player));
    EXPECT_EQ(QVPlayableViewMotionSpeed(*player), -1.5);
    player->SetUserPlay(1);
    EXPECT_TRUE(QVPlayableViewIsRunning(*player));
    player->SetUserRewind(1);
    EXPECT_TRUE(QVPlayableViewIsRunning(*player));
    EXPECT_EQ(QVPlayableViewMotionSpeed(*player), -player->GetRwdFwdSpeed());
    player->SetUserForward(1);
    EXPECT_EQ(QVPlayableViewMotionSpeed(*player), player->GetRwdFwdSpeed());
    player->SetUserPlay(0);
    EXPECT_FALSE(QVPlayableViewIsRunning(*player));
}

}  // namespace
