// The windows a person opens by a key or a menu, end to end, each show in
// one window made once in its final state: from the step that asks for it
// until it closes, the program shows one new top-level window and takes
// none down. A window shown and replaced at once flickers, and the keys a
// person types into it at that moment are lost with it.

#include "tests/app/support/ProgramSequenceSession.h"
#include "tests/app/support/XWindowMapLog.h"
#include "tests/engine/audio/AudioEngineEnvironmentRegistered.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

class OrvelPlayerWindowOnce : public ProgramSequenceSession
{};

TEST_F(OrvelPlayerWindowOnce, EachWindowShowsOneWindowFromItsRequestUntilItCloses)
{
    SaveFixtureDocument();
    Launch(mDocument, kTitle);
    if (IsSkipped() || HasFatalFailure())
        return;
    // Closed before the program and its X server end, as its connection
    // would otherwise outlive the server.
    auto log = std::make_unique<XWindowMapLog>(mXServer.Display());
    ASSERT_TRUE(log->IsOpen());

    struct Case {
        char const* title;          // the window asked for
        std::function<void()> ask;  // the step that asks for it
    };
    Case const cases[] = {
        {"Orvel-Player Preferences", [&] { TypeKeys("ctrl+comma"); }},
        {"Current Bounces", [&] { TypeKeys("ctrl+shift+alt+b"); }},
        {"Loaded Sounds",
         [&] {
             ASSERT_TRUE(OpenMenu("Window")) << ComponentsText();
             ASSERT_TRUE(ChooseMenuItem("Loaded Sounds...")) << ComponentsText();
         }},
        {"Audio Plugins", [&] { TypeKeys("ctrl+shift+alt+l"); }},
        {"Custom Players", [&] { TypeKeys("ctrl+shift+alt+p"); }},
        {"Plugins Preset", [&] { TypeKeys("ctrl+shift+alt+r"); }},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.title);
        log->Read();
        ASSERT_NO_FATAL_FAILURE(c.ask());
        Window window = 0;
        ASSERT_TRUE(WaitNudging([&] { return FindWindow(c.title, &window); }, 30s))
            << "no window:\n"
            << ComponentsText() << ProgramHarness::Tail(mOutput);
        ASSERT_TRUE(WaitForWindowShown(c.title, true)) << ComponentsText();
        std::vector<XWindowMapLog::Change> changes = log->Read();
        std::size_t const beforeEscape = changes.size();
        TypeKeysInto(window, "Escape");
        ASSERT_TRUE(WaitForWindowShown(c.title, false)) << "Escape did not close the window:\n" << ComponentsText();
        std::vector<XWindowMapLog::Change> const closing = log->Read();
        changes.insert(changes.end(), closing.begin(), closing.end());

        // The one window shown is the one found by its title, and it stays
        // until Escape, where it first showed.
        EXPECT_TRUE(XWindowMapLog::OnlyThisWindowShownUntilClosed(changes, beforeEscape, window));
        EXPECT_TRUE(log->ShownWhereItStays(window));
    }
    log.reset();
    QuitAndCheckNothingIsLeft();
}

}  // namespace
