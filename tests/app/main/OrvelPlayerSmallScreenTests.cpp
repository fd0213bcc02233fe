// On a small screen (800 x 600) every window the program opens lies whole
// inside the screen, frame included: the document window, the console, the
// utility windows, the dialogs, the choosers and the alerts, on a bare X
// server and under a window manager. A window larger than the screen is cut
// to it; one centred on a larger window is moved onto it.

#include "tests/app/support/ProgramSequenceSession.h"
#include "tests/engine/audio/AudioEngineEnvironmentRegistered.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

constexpr int kSmallWidth = 800;
constexpr int kSmallHeight = 600;

class OrvelPlayerSmallScreen : public ProgramSequenceSession, public ::testing::WithParamInterface<bool>
{
protected:
    // The window as it stands on the screen: under a window manager, the
    // frame holding it (the root window's child).
    ScreenRect OnScreen(Window window) const
    {
        Display* const display = mDisplay->Get();
        Window const rootWindow = DefaultRootWindow(display);
        Window top = window;
        for (;;) {
            Window root = 0, parent = 0;
            Window* children = nullptr;
            unsigned int count = 0;
            if (XQueryTree(display, top, &root, &parent, &children, &count) == 0)
                break;
            if (children != nullptr)
                XFree(children);
            if (parent == rootWindow || parent == 0)
                break;
            top = parent;
        }
        ScreenRect r;
        mDisplay->Geometry(top, &r.x, &r.y, &r.width, &r.height);
        return r;
    }

    static bool Inside(ScreenRect const& r)
    {
        return r.width > 0 && r.height > 0 && r.x >= 0 && r.y >= 0 && r.x + r.width <= kSmallWidth &&
               r.y + r.height <= kSmallHeight;
    }

    static std::string Describe(ScreenRect const& r)
    {
        return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.width) + "x" +
               std::to_string(r.height);
    }

    // Waits for the window of that title and checks it lies whole inside
    // the screen; the window found goes to *found.
    void ExpectWholeOnScreen(std::string const& title, Window* found)
    {
        ASSERT_TRUE(WaitNudging([&] { return FindWindow(title, found); }, 30s))
            << "no window " << title << ":\n"
            << ComponentsText() << ProgramHarness::Tail(mOutput);
        ScreenRect placed;
        bool const inside = WaitNudging(
            [&] {
                FindWindow(title, found);
                placed = OnScreen(*found);
                return Inside(placed);
            },
            10s);
        EXPECT_TRUE(inside) << title << " stands at " << Describe(placed) << " on a screen of " << kSmallWidth << "x"
                            << kSmallHeight;
    }
};

TEST_P(OrvelPlayerSmallScreen, EveryWindowTheProgramOpensLiesWholeInsideTheScreen)
{
    mScreenWidth = kSmallWidth;
    mScreenHeight = kSmallHeight;
    mWindowManager = GetParam();
    mPreferences.console = true;
    SaveFixtureDocument();
    Launch(mDocument, kTitle);
    if (IsSkipped() || HasFatalFailure())
        return;
    std::string const prefix = mWindowManager ? "small-screen-openbox-" : "small-screen-";

    char const* const preferences = "Orvel-Player Preferences";
    char const* const plugins = "Audio Plugins";
    char const* const searchPaths = "Plugins Search Paths";
    // Closes the windows of those titles by Escape, in that order; the
    // document window holds the keys again.
    auto const escape = [&](std::vector<std::string> const& titles) {
        return [this, titles] {
            for (std::string const& title : titles)
                ASSERT_TRUE(EscapeUntilClosed(title)) << "Escape did not close " << title << ":\n" << ComponentsText();
            ASSERT_TRUE(WaitForWindowShown(mTitle, true));
            ASSERT_TRUE(FindWindow(mTitle, &mWindow));
        };
    };
    struct Case {
        std::string title;           // the window asked for
        std::function<void()> ask;   // the step that asks for it
        std::function<void()> done;  // the steps that close it
    };
    std::vector<Case> const cases = {
        {kTitle, [] {}, [] {}},
        {"Orvel-Player Console", [] {}, escape({"Orvel-Player Console"})},
        {preferences, [&] { TypeKeys("ctrl+comma"); }, escape({preferences})},
        {"Loaded Sounds",
         [&] {
             ASSERT_TRUE(OpenMenu("Window")) << ComponentsText();
             ASSERT_TRUE(ChooseMenuItem("Loaded Sounds...")) << ComponentsText();
         },
         escape({"Loaded Sounds"})},
        {"Current Bounces", [&] { TypeKeys("ctrl+shift+alt+b"); }, escape({"Current Bounces"})},
        {"Custom Players", [&] { TypeKeys("ctrl+shift+alt+p"); }, escape({"Custom Players"})},
        {"Plugins Preset", [&] { TypeKeys("ctrl+shift+alt+r"); }, escape({"Plugins Preset"})},
        {plugins, [&] { TypeKeys("ctrl+shift+alt+l"); }, [] {}},
        {searchPaths,
         [&] {
             ASSERT_TRUE(ClickUntilShown(
                 [&](ComponentLine* found) { return FindShown("TextButton", "Search Paths...", found); }, searchPaths));
         },
         [] {}},
        {"Select Plugins Search Paths", [&] { ASSERT_TRUE(OpenSearchPathFolderChooser()); },
         escape({"Select Plugins Search Paths", searchPaths, plugins})},
        {"Record Save Location", [&] { ASSERT_TRUE(OpenRecordFolderChooser()); },
         escape({"Record Save Location", preferences})},
        // A changed document asks before it closes; "Save" (Return) saves
        // and closes it.
        {"Orvel-Player",
         [&] {
             TypeKeys("ctrl+k");
             ASSERT_TRUE(WaitNudging([&] { return ShowsEditedMark(true); }, 30s)) << ProgramHarness::Tail(mOutput);
             TypeKeys("ctrl+w");
             ComponentLine button;
             ASSERT_TRUE(FindShown("TextButton", "Don't Save", &button)) << "no question:\n" << ComponentsText();
         },
         [&] {
             Window alert = 0;
             ASSERT_TRUE(FindWindow("Orvel-Player", &alert));
             TryTypeKeysInto(alert, "Return");
             ASSERT_TRUE(WaitForWindowShown("*" + mTitle, false)) << ComponentsText();
         }},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.title);
        ASSERT_NO_FATAL_FAILURE(c.ask());
        Window window = 0;
        ASSERT_NO_FATAL_FAILURE(ExpectWholeOnScreen(c.title, &window));
        SaveSnapshot(prefix + c.title + ".png");
        ASSERT_NO_FATAL_FAILURE(c.done());
    }
}

INSTANTIATE_TEST_SUITE_P(BareAndManaged, OrvelPlayerSmallScreen, ::testing::Values(false, true),
                         [](::testing::TestParamInfo<bool> const& info) {
                             return info.param ? "UnderAWindowManager" : "OnABareServer";
                         });

}  // namespace
