// The console in the running program, end to end: switched on in the
// preferences ("Advanced", "Enable Application Console"), it shows after a
// restart; hidden by Escape, it comes back with "Show Console" of the Window
// menu, in front of the document window.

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

constexpr char kPreferences[] = "Orvel-Player Preferences";
constexpr char kConsole[] = "Orvel-Player Console";

class OrvelPlayerConsole : public ProgramSequenceSession
{};

TEST_F(OrvelPlayerConsole, TheConsoleSwitchedOnShowsAfterARestartAndShowConsoleShowsItAgainOnceHidden)
{
    SaveFixtureDocument();
    Launch(mDocument, kTitle);
    if (IsSkipped() || HasFatalFailure())
        return;
    Window window = 0;
    EXPECT_FALSE(FindWindow(kConsole, &window)) << "a console shows before it was switched on";

    // "Enable Application Console" ticked on "Advanced", taken with "Ok".
    ASSERT_TRUE(TickAdvancedSwitchWithOk());
    EXPECT_FALSE(FindWindow(kConsole, &window)) << "the console shows before the restart";

    // Restarted on the same home: the console shows.
    TypeKeys("ctrl+q");
    int status = -1;
    ASSERT_TRUE(WaitNudging([&] { return mProgram.WaitForExit(0ms, &status); }, 30s)) << ProgramHarness::Tail(mOutput);
    ASSERT_EQ(status, 0) << ProgramHarness::Tail(mOutput);
    std::map<std::string, std::string> environment = ProgramHarness::Environment(mHome, mXServer.Display());
    environment["ORVEL_TEST_PANEL_DUMP"] = mDump.string();
    ASSERT_TRUE(
        mProgram.Start(ProgramHarness::BuiltFile(ORVEL_PLAYER_BINARY), {mDocument.string()}, environment, mOutput));
    ASSERT_TRUE(WaitNudging([&] { return FindWindow(kTitle, &mWindow); }, 60s)) << ProgramHarness::Tail(mOutput);
    Window console = 0;
    ASSERT_TRUE(WaitNudging([&] { return FindWindow(kConsole, &console); }, 30s))
        << "no console after the restart: " << ProgramHarness::Tail(mOutput);
    // The splash goes and the view draws before the keys.
    ASSERT_TRUE(WaitNudging([&] { return !mDisplay->ShowsUntitledWindow(200); }, 30s)) << "the splash stays";
    ASSERT_TRUE(WaitNudging([&] { return ViewFillsItsWindow(); }, 30s)) << PanelsTextOf(mWindow);
    SaveSnapshot("console-after-restart.png");

    // Escape hides it; "Show Console" of the document window's Window menu
    // shows it again.
    bool hidden = false;
    for (int attempt = 0; attempt < 3 && !hidden; ++attempt) {
        // A click into the console first, as a person gives it the keys: the
        // document window, drawing its first frames, may take the focus back.
        int x = 0, y = 0, width = 0, height = 0;
        if (FindWindow(kConsole, &console) && mDisplay->Geometry(console, &x, &y, &width, &height)) {
            XDoTool("mousemove --sync " + std::to_string(x + width / 2) + " " + std::to_string(y + height / 2) +
                    " click 1");
            TryTypeKeysInto(console, "Escape");
        }
        hidden = WaitForWindowShown(kConsole, false);
    }
    ASSERT_TRUE(hidden) << "Escape did not hide the console";
    ASSERT_TRUE(WaitForWindowShown(kTitle, true));
    ASSERT_TRUE(FindWindow(kTitle, &mWindow));
    bool chosen = false;
    for (int attempt = 0; attempt < 3 && !chosen; ++attempt) {
        ASSERT_TRUE(OpenMenu("Window")) << ComponentsText();
        chosen = ChooseMenuItem("Show Console");
    }
    ASSERT_TRUE(chosen) << "no Show Console in the Window menu:\n" << ComponentsText();
    EXPECT_TRUE(WaitForWindowShown(kConsole, true)) << "Show Console did not show the hidden console";
    // It comes back in front of the document window (no window manager
    // raises it here).
    auto const stackedAt = [&](Window window) {
        std::vector<Window> const order = mDisplay->Children(DefaultRootWindow(mDisplay->Get()));
        for (std::size_t i = 0; i < order.size(); ++i)
            if (order[i] == window)
                return static_cast<int>(i);
        return -1;
    };
    EXPECT_TRUE(
        WaitNudging([&] { return FindWindow(kConsole, &console) && stackedAt(console) > stackedAt(mWindow); }, 30s))
        << "the console came back behind the document window";
    SaveSnapshot("console-shown-again.png");
    QuitAndCheckNothingIsLeft();
}

TEST_F(OrvelPlayerConsole, InThePreferencesSpaceTogglesTheFocusedSwitchAndReturnPressesOk)
{
    SaveFixtureDocument();
    Launch(mDocument, kTitle);
    if (IsSkipped() || HasFatalFailure())
        return;
    TypeKeys("ctrl+comma");
    ASSERT_TRUE(WaitForWindowShown(kPreferences, true)) << ProgramHarness::Tail(mOutput);
    Window preferences = 0;
    ASSERT_TRUE(FindWindow(kPreferences, &preferences));
    auto const ticked = [&](bool on) {
        ComponentLine line;
        return FindShownStartingWith("ToggleButton", "Enable Application Console", &line) &&
               (line.Text().rfind("[x] ", 0) == 0) == on;
    };
    // A click ticks the switch and gives it the keys.
    ComponentLine line;
    bool clicked = false;
    for (int attempt = 0; attempt < 3 && !clicked; ++attempt) {
        ASSERT_TRUE(FindShownStartingWith("TabBarButton", "Advanced", &line)) << ComponentsText();
        ClickOn(line);
        if (!FindShownStartingWith("ToggleButton", "Enable Application Console", &line))
            continue;
        ClickOn(line);
        clicked = WaitNudging([&] { return ticked(true); }, 5s);
    }
    ASSERT_TRUE(clicked) << "the console switch could not be ticked:\n" << ComponentsText();
    // Space unticks it and ticks it again.
    TypeKeysInto(preferences, "space");
    EXPECT_TRUE(WaitNudging([&] { return ticked(false); }, 10s)) << "Space did not untick the focused switch";
    TypeKeysInto(preferences, "space");
    EXPECT_TRUE(WaitNudging([&] { return ticked(true); }, 10s)) << "Space did not tick the focused switch again";
    // Return is Ok: the dialog closes with the switch taken as it shows.
    TryTypeKeysInto(preferences, "Return");
    ASSERT_TRUE(WaitForWindowShown(kPreferences, false)) << "Return did not press Ok:\n" << ComponentsText();
    TypeKeys("ctrl+comma");
    ASSERT_TRUE(WaitForWindowShown(kPreferences, true)) << ProgramHarness::Tail(mOutput);
    ASSERT_TRUE(FindShownStartingWith("TabBarButton", "Advanced", &line)) << ComponentsText();
    ClickOn(line);
    EXPECT_TRUE(WaitNudging([&] { return ticked(true); }, 10s)) << "the switch was not taken:\n" << ComponentsText();
    ASSERT_TRUE(FindWindow(kPreferences, &preferences));
    TryTypeKeysInto(preferences, "Escape");
    ASSERT_TRUE(WaitForWindowShown(kPreferences, false)) << ComponentsText();
    QuitAndCheckNothingIsLeft();
}

}  // namespace
