// The help drawer shows its picture of the shortcuts the first time it
// opens, end to end: the built Orvel-Player runs the document "Concert",
// whose window is made with the drawer closed (the picture is read only as
// the drawer first opens); its opener at the top right slides the drawer
// in, and the picture's key names, in their light blue, show over the
// drawer's dark ground.

#include "tests/app/support/ProgramSequenceSession.h"
#include "tests/engine/audio/AudioEngineEnvironmentRegistered.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

namespace {

using ProgramSessionDumps::PanelLine;

// The help opener's and the help drawer's tooltips.
constexpr long kHelpOpenerTip = 5;
constexpr long kHelpDrawerTip = 84;

// The picture's key names are drawn in (140, 195, 250), nine tenths over the
// drawer's dark ground and smoothed at their edges: about (115, 160, 205).
bool IsKeyNameBlue(uint32_t p)
{
    int const r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
    return b > 150 && b - r > 60 && g - r > 20;
}

class OrvelPlayerHelpDrawer : public ProgramSequenceSession
{};

TEST_F(OrvelPlayerHelpDrawer, TheFirstOpenShowsTheShortcutsPicture)
{
    SaveFixtureDocument();
    ASSERT_NO_FATAL_FAILURE(Launch(mDocument, kTitle));
    PanelLine opener;
    ASSERT_TRUE(WaitForPanels({{"LButtonPush", kHelpOpenerTip, &opener}})) << PanelsText();
    PanelLine help;
    EXPECT_FALSE(ShowsPanels({{"CPanelDrawerHelpers", kHelpDrawerTip, &help}})) << "the drawer is open at start";
    ClickAt(opener.rect.CentreX(), opener.rect.CentreY());
    // Where the drawer ends its slide.
    std::vector<PanelLine> drawer;
    ASSERT_TRUE(WaitForStillLines(
        1,
        [&] {
            std::vector<PanelLine> shown(1);
            if (!ShowsPanels({{"CPanelDrawerHelpers", kHelpDrawerTip, &shown[0]}}))
                shown.clear();
            return shown;
        },
        &drawer))
        << PanelsText();
    // The slide is timed by the clock, not by frames: on a loaded machine
    // one frame can take longer than a wait for still pixels lasts, and the
    // drawer stands half in. The key names themselves are waited for, in
    // the drawer where it stands at each reading; a drawer that opens
    // without its picture never shows them.
    std::size_t blue = 0;
    XWindowPixels shot;
    bool const shows = WaitForScreen(
        [&](XWindowPixels const& screen) {
            PanelLine now;
            if (!ShowsPanels({{"CPanelDrawerHelpers", kHelpDrawerTip, &now}}))
                return false;
            blue = 0;
            for (int y = std::max(now.rect.y, 0); y < std::min(now.rect.y + now.rect.height, screen.height); ++y)
                for (int x = std::max(now.rect.x, 0); x < std::min(now.rect.x + now.rect.width, screen.width); ++x)
                    blue += IsKeyNameBlue(screen.At(x, y)) ? 1 : 0;
            // The key names of some twenty-five lines, more than a hundred
            // pixels each.
            return blue > 1500;
        },
        &shot);
    SaveSnapshot(shot, "help-drawer-first-open.png");
    EXPECT_TRUE(shows) << "the shortcuts' picture does not show: " << blue << " pixels of its key names";
}

}  // namespace
