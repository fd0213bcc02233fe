// A long open keeps the program live and can be cancelled, end to end: the
// built Orvel-Player, started on a document large enough that its open runs
// past half a second (its size, not a time, makes the open long), shows a
// window telling what it opens with a bar that moves and "Cancel". Cancel
// stops the open: no document window comes, the program says the document
// was not opened and goes on.

#include "tests/app/support/ProgramSequenceSession.h"
#include "tests/engine/audio/AudioEngineEnvironmentRegistered.h"
#include "tests/support/SanitizedBuild.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using ProgramSessionDumps::ComponentLine;

// Enough that the open runs for seconds, under the checkers as optimised.
constexpr int kSequences = kSanitizedBuild ? 6000 : 40000;

using OrvelPlayerOpenProgress = ProgramSequenceSession;

TEST_F(OrvelPlayerOpenProgress, ALongOpenShowsItsProgressAndCancelOpensNothing)
{
    mMix = std::make_unique<MixDocument>();
    QVProvider* const sound = WriteSound("Short.wav", 0.1);
    ASSERT_NE(sound, nullptr);
    mMix->AddSequences(sound, 0.1, kSequences);
    std::filesystem::path const large = SaveDocument(mMix->document, "Large");

    // Started on it as Launch does, without waiting for its window.
    ProgramHarness::Preferences prefs = mPreferences;
    prefs.oscReceivePort = mUdpPorts.Take();
    prefs.oscSendPort = mUdpPorts.Take();
    ProgramHarness::WritePreferences(mHome, prefs);
    ASSERT_TRUE(mXServer.Start(mScreenWidth, mScreenHeight)) << "Xvfb did not start";
    mXPid = mXServer.Pid();
    ASSERT_NO_FATAL_FAILURE(OpenDisplay());
    ASSERT_TRUE(mProgram.Start(mProgramBinary, {large.string()}, ProgramEnvironment(), mOutput));

    Window window = 0;
    ComponentLine progress;
    ASSERT_TRUE(WaitNudging(
        [&] {
            return FindAlertSaying("Opening the document \"Large", &progress) || FindWindow("Large", &window) ||
                   !mProgram.IsRunning();
        },
        600s));
    ASSERT_TRUE(mProgram.IsRunning()) << ProgramHarness::Tail(mOutput);
    ASSERT_FALSE(FindWindow("Large", &window))
        << "the open ended before its progress showed: " << ComponentsText() << ProgramHarness::Tail(mOutput);

    // The window is live while the open runs: its bar moves.
    std::vector<uint32_t> const before = GrabRegion(progress.rect);
    SaveSnapshot("open-progress.png");
    EXPECT_TRUE(WaitForRegionChange(progress.rect, before, 120s)) << "the progress does not move";
    ASSERT_TRUE(ClickShown("TextButton", "Cancel")) << ComponentsText();

    ComponentLine told;
    ASSERT_TRUE(
        WaitNudging([&] { return FindAlertSaying("The document \"Large", &told) || !mProgram.IsRunning(); }, 600s))
        << ComponentsText() << ProgramHarness::Tail(mOutput);
    ASSERT_TRUE(mProgram.IsRunning()) << ProgramHarness::Tail(mOutput);
    // Seen, not only listed: the new document's window that the start makes
    // after the cancel lies under the alert, not over it.
    Window untitled = 0;
    ASSERT_TRUE(WaitNudging([&] { return FindWindow("Untitled 1", &untitled); }, 600s)) << ComponentsText();
    auto const alertShows = [&] {
        std::vector<uint32_t> const pixels = GrabRegion(told.rect);
        size_t const light = std::count_if(pixels.begin(), pixels.end(), [](uint32_t p) {
            return ((p >> 16) & 255) > 200 && ((p >> 8) & 255) > 200 && (p & 255) > 200;
        });
        return !pixels.empty() && light * 2 > pixels.size();
    };
    EXPECT_TRUE(WaitNudging(alertShows, 60s)) << "the alert is covered";
    SaveSnapshot("open-cancelled.png");
    EXPECT_NE(ComponentsText().find("was not opened: its open was cancelled"), std::string::npos) << ComponentsText();
    EXPECT_FALSE(FindWindow("Large", &window)) << "a document window came after the cancel";
    EXPECT_NE(mProgram.Output().find("The open of the document \"Large\" was cancelled"), std::string::npos)
        << ProgramHarness::Tail(mOutput);
    // The program goes on: Return closes the alert, which holds the keys.
    XDoTool("key --clearmodifiers Return");
    EXPECT_TRUE(WaitNudging([&] { return Alerts().empty(); }, 60s)) << ComponentsText();
    EXPECT_TRUE(mProgram.IsRunning());
}

}  // namespace
