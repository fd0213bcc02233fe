// The preferences' audio page without a sound server, end to end: the
// program started on a JACK device ("system") while no JACK server runs
// shows, in "Audio And Midi Setup...", the device type it looks for and a
// line saying that no output is available as the sound server is not
// running; once the server starts, the page shows its device and says no
// more, and the program's outputs are on the server, without a restart.

#include "tests/support/EnvironmentSkip.h"
#include "tests/app/support/ProgramSequenceSession.h"
#include "tests/engine/audio/AudioEngineEnvironmentRegistered.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using ProgramSessionDumps::ComponentLine;
using ProgramSessionDumps::FindComponent;

constexpr char kAudioSetupWindow[] = "Orvel-Player Preferences";
constexpr char kNoServerLine[] = "No output available: the sound server is not running.";

class OrvelPlayerAudioPage : public ProgramSequenceSession
{
protected:
    // The text of the shown combo box whose text starts so; empty when none.
    std::string ComboStartingWith(std::string const& start) const
    {
        for (ComponentLine const& c : Components())
            if (c.name.find("ComboBox") != std::string::npos && c.rect.width > 0 && c.Text().rfind(start, 0) == 0)
                return c.Text();
        return std::string();
    }
    bool Says(std::string const& text) const { return ComponentsText().find(text) != std::string::npos; }
};

TEST_F(OrvelPlayerAudioPage, WithoutASoundServerThePageShowsTheTypeAndSaysSoThenTakesTheServerWhenItComes)
{
    for (char const* tool : {"jackd", "jack_lsp"}) {
        if (!ProgramHarness::HasCommand(tool))
            ORVEL_SKIP_FOR_ENVIRONMENT() << tool << " is not installed";
    }
    SaveFixtureDocument();
    mPreferences.device = "system";
    // The server's name stays the program's JACK_DEFAULT_SERVER; it is not
    // running when the program starts.
    LaunchWithItsServerGone(mDocument, kTitle);
    if (IsSkipped() || HasFatalFailure())
        return;

    TypeKeys("ctrl+alt+a");
    ASSERT_TRUE(WaitForWindowShown(kAudioSetupWindow, true)) << "no audio setup: " << ProgramHarness::Tail(mOutput);
    EXPECT_TRUE(WaitNudging([&] { return ComboStartingWith("JACK") == "JACK"; }, 30s))
        << "the device type is not shown:\n"
        << ComponentsText();
    EXPECT_TRUE(WaitNudging([&] { return Says(kNoServerLine); }, 30s)) << "no word of the missing server:\n"
                                                                       << ComponentsText();
    SaveSnapshot("audio-page-without-server.png");

    // The server comes: the device is taken and shown, the line goes.
    std::string reason;
    ASSERT_TRUE(mJack.StartAgain((mFolder / "jackd-again.log").string(), &reason)) << reason;
    mJackPid = mJack.Pid();
    EXPECT_TRUE(ProgramHarness::WaitFor([&] { return mJack.HasPort("Orvel-Player:out_2"); }, 60s, 200ms))
        << "the server was not taken: " << ProgramHarness::Tail(mOutput);
    EXPECT_TRUE(WaitNudging([&] { return ComboStartingWith("system") == "system" && !Says(kNoServerLine); }, 30s))
        << "the page does not show the server's device:\n"
        << ComponentsText();
    SaveSnapshot("audio-page-with-server.png");
    Window preferences = 0;
    if (FindWindow(kAudioSetupWindow, &preferences))
        TryTypeKeysInto(preferences, "Escape");
    ASSERT_TRUE(WaitForWindowShown(kAudioSetupWindow, false)) << ComponentsText();
    QuitAndCheckNothingIsLeft();
}

}  // namespace
