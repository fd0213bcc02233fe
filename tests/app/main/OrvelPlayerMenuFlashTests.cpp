// The menu bar after a shortcut that opens a modal window, end to end. The
// bar flashes the title of the shortcut's menu; once the window has closed
// and the pointer rests over the document's view, the bar looks as it did
// before the shortcut. Here a window of another program (as the desktop
// places its chooser) lies over the bar, with the pointer on it above the
// title: the bar cannot hear that pointer, and must not take it as its own.
// Each shortcut in two columns: the desktop's chooser (a stand-in for zenity
// on the program's PATH) and the program's own browser; the preferences are
// the program's window in both.

#include "tests/app/support/ProgramSequenceSession.h"
#include "tests/app/support/XdndDropTarget.h"
#include "tests/app/support/ZenityStandIn.h"
#include "tests/engine/audio/AudioEngineEnvironmentRegistered.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using ProgramSessionDumps::ComponentLine;

enum class Chooser { kDesktop, kOwn };

class OrvelPlayerMenuFlash : public ProgramSequenceSession, public ::testing::WithParamInterface<Chooser>
{
protected:
    void SetUp() override
    {
        ProgramSequenceSession::SetUp();
        if (Desktop())
            mZenity.Install(mFolder, &mEnvironment);
    }

    bool Desktop() const { return GetParam() == Chooser::kDesktop; }

    // The component of the document window's menu bar: the bar itself, or
    // the title showing `title`.
    bool FindInDocumentMenuBar(std::string const& title, ScreenRect* found)
    {
        return WaitNudging(
            [&] {
                std::vector<ComponentLine> const components = Components();
                ComponentLine const* line =
                    ProgramSessionDumps::FindComponent(components, "MenuBarComponent", [&](ComponentLine const& c) {
                        bool const item = c.name.find("ItemComponent") != std::string::npos;
                        return (title.empty() ? !item : item && c.Text() == title) && InTheDocumentWindow(c) &&
                               c.rect.width > 0 && c.rect.height > 0;
                    });
                if (line != nullptr)
                    *found = line->rect;
                return line != nullptr;
            },
            30s);
    }

    // Types the keys until the modal window they ask for shows: keys typed
    // while the last one still blocks the program are lost. Then closes it
    // as a person does: Cancel in the desktop's chooser, Escape in the
    // program's windows.
    void OpenAndClose(char const* keys, char const* window, bool chooser)
    {
        bool const desktop = Desktop() && chooser;
        std::vector<std::string> args;
        bool shown = false;
        for (int attempt = 0; attempt < 3 && !shown; ++attempt) {
            TypeKeys(keys);
            Window found = 0;
            shown = desktop ? mZenity.WaitForCall(mCall, &args, 10s)
                            : WaitNudging([&] { return FindWindow(window, &found); }, 10s);
        }
        ASSERT_TRUE(shown) << "no " << window << ": " << ProgramHarness::Tail(mOutput);
        if (desktop) {
            EXPECT_EQ(ZenityStandIn::Value(args, "--title"), window);
            mZenity.Answer(mCall++, "", 1);
        } else {
            ASSERT_TRUE(EscapeUntilClosed(window)) << ComponentsText();
        }
    }

    ZenityStandIn mZenity;
    int mCall = 0;
};

TEST_P(OrvelPlayerMenuFlash, TheBarLooksAsBeforeOnceTheWindowOfAShortcutCloses)
{
    SaveFixtureDocument();
    Launch(mDocument, kTitle);
    if (IsSkipped() || HasFatalFailure())
        return;
    ScreenRect bar;
    ASSERT_TRUE(FindInDocumentMenuBar("", &bar)) << ComponentsText();
    int x = 0, y = 0, width = 0, height = 0;
    ASSERT_TRUE(mDisplay->Geometry(mWindow, &x, &y, &width, &height));
    int const viewX = x + width / 2, viewY = y + height / 2;
    MovePointerTo(viewX, viewY);
    std::vector<uint32_t> rest;
    ASSERT_TRUE(WaitForRegionStill(bar, &rest)) << "the menu bar does not stand still";
    std::string const column = Desktop() ? "desktop" : "own";
    SaveSnapshot("menu-flash-" + column + "-before.png");

    struct Case {
        char const* keys;
        char const* menu;    // the title the shortcut flashes
        char const* window;  // the modal window's title
        bool chooser;        // the desktop's chooser shows in its column
    };
    Case const cases[] = {
        {"ctrl+o", "File", "Open Document(s)", true},
        {"ctrl+shift+s", "File", "Save Document", true},
        {"ctrl+r", "Scripts", "Launch JavaScript", true},
        {"ctrl+comma", "File", "Orvel-Player Preferences", false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.keys);
        ScreenRect title;
        ASSERT_TRUE(FindInDocumentMenuBar(c.menu, &title)) << ComponentsText();
        {
            // The pointer goes straight from the view onto the other
            // program's window, and back once the modal window has closed:
            // it never crosses the bar.
            XdndDropTarget const cover(mXServer.Display(), bar.x, bar.y, bar.width, bar.height,
                                       XdndDropTargetKind::kPlain);
            ASSERT_TRUE(cover.IsShown()) << cover.Seen().error;
            MovePointerTo(title.CentreX(), title.CentreY());
            ASSERT_NO_FATAL_FAILURE(OpenAndClose(c.keys, c.window, c.chooser));
            MovePointerTo(viewX, viewY);
        }
        bool const atRest = WaitNudging([&] { return GrabRegion(bar) == rest; }, 15s);
        SaveSnapshot("menu-flash-" + column + "-" + c.keys + "-after.png");
        EXPECT_TRUE(atRest) << "after " << c.keys << " and its window closed, the menu bar does not look as before";
    }
}

INSTANTIATE_TEST_SUITE_P(Choosers, OrvelPlayerMenuFlash, ::testing::Values(Chooser::kDesktop, Chooser::kOwn),
                         [](::testing::TestParamInfo<Chooser> const& info) {
                             return info.param == Chooser::kDesktop ? "DesktopChooser" : "OwnBrowser";
                         });

}  // namespace
