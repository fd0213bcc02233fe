// Document windows as a person meets them, end to end: the built
// Orvel-Player on an X server of the test's own.
//
// Two documents named on the command line, both saved with the same window
// place (a copy of one file under another name): the second window opens
// stepped down and right from the first, so that the first one's title bar
// and left edge stay in sight. Without a window manager, choosing the
// first document in the Window menu brings its window in front of the
// second, and the keys go to it.

#include "tests/app/support/ProgramSequenceSession.h"
#include "tests/engine/audio/AudioEngineEnvironmentRegistered.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using ProgramSessionDumps::ComponentLine;
using ProgramSessionDumps::FindComponent;

class OrvelPlayerDocumentWindows : public ProgramSequenceSession
{
protected:
    // The window's place in the stacking order of the screen (the last is
    // in front); -1 when it is not a window of the screen's top level.
    int StackedAt(Window window) const
    {
        std::vector<Window> const order = mDisplay->Children(DefaultRootWindow(mDisplay->Get()));
        for (std::size_t i = 0; i < order.size(); ++i)
            if (order[i] == window)
                return static_cast<int>(i);
        return -1;
    }

    static bool Inside(ComponentLine const& c, int x, int y, int w, int h)
    {
        return c.rect.x >= x && c.rect.y >= y && c.rect.x + c.rect.width <= x + w && c.rect.y + c.rect.height <= y + h;
    }
};

TEST_F(OrvelPlayerDocumentWindows, ASecondDocumentWindowOpensSteppedFromTheFirstInsteadOfOverIt)
{
    SaveFixtureDocument();
    fs::path const encore = mFolder / "Encore.qvd";
    fs::copy_file(mDocument, encore);
    mMoreDocuments = {encore};
    // The panel dump holds the views of both windows: the harness's check
    // that the one view fills its window does not apply.
    mWaitForView = false;
    Launch(mDocument, kTitle);
    if (IsSkipped() || HasFatalFailure())
        return;

    Window concert = 0;
    Window second = 0;
    ASSERT_TRUE(ProgramHarness::WaitFor([&] { return FindWindow("Encore", &second); }, 60s))
        << "no window for the second document: " << ProgramHarness::Tail(mOutput);
    ASSERT_TRUE(FindWindow(kTitle, &concert));
    int cx = 0, cy = 0, cw = 0, ch = 0;
    int ex = 0, ey = 0, ew = 0, eh = 0;
    ASSERT_TRUE(mDisplay->Geometry(concert, &cx, &cy, &cw, &ch));
    ASSERT_TRUE(mDisplay->Geometry(second, &ex, &ey, &ew, &eh));
    SaveSnapshot("two-document-windows.png");
    std::string const places = "Concert at " + std::to_string(cx) + "," + std::to_string(cy) + ", Encore at " +
                               std::to_string(ex) + "," + std::to_string(ey);
    // Opened in the order named: the later one is stepped from the earlier.
    EXPECT_GE(ex - cx, 10) << places;
    EXPECT_GE(ey - cy, 10) << places;
    EXPECT_EQ(ew, cw) << "the step keeps the size";
    EXPECT_EQ(eh, ch) << "the step keeps the size";
    QuitAndCheckNothingIsLeft();
}

TEST_F(OrvelPlayerDocumentWindows, WithoutAWindowManagerTheWindowMenuBringsADocumentInFrontWithTheKeys)
{
    SaveFixtureDocument();
    fs::path const encore = mFolder / "Encore.qvd";
    fs::copy_file(mDocument, encore);
    mMoreDocuments = {encore};
    mWaitForView = false;
    Launch(mDocument, kTitle);
    if (IsSkipped() || HasFatalFailure())
        return;
    Window concert = 0;
    Window second = 0;
    ASSERT_TRUE(ProgramHarness::WaitFor([&] { return FindWindow("Encore", &second); }, 60s))
        << "no window for the second document: " << ProgramHarness::Tail(mOutput);
    ASSERT_TRUE(FindWindow(kTitle, &concert));
    ASSERT_TRUE(WaitNudging([&] { return StackedAt(second) > StackedAt(concert); }, 30s))
        << "the second document's window is not in front at first";
    int ex = 0, ey = 0, ew = 0, eh = 0;
    int cx = 0, cy = 0, cw = 0, ch = 0;
    ASSERT_TRUE(mDisplay->Geometry(second, &ex, &ey, &ew, &eh));
    ASSERT_TRUE(mDisplay->Geometry(concert, &cx, &cy, &cw, &ch));

    // The Window menu of the window in front: "Concert".
    ASSERT_TRUE(OpenMenu("Window", [&](ComponentLine const& c) { return Inside(c, ex, ey, ew, eh); }))
        << ComponentsText();
    ASSERT_TRUE(ChooseMenuItem(kTitle)) << "no " << kTitle << " in the Window menu:\n" << ComponentsText();
    bool const front = WaitNudging([&] { return StackedAt(concert) > StackedAt(second); }, 30s);
    SaveSnapshot("window-menu-front.png");
    EXPECT_TRUE(front) << "the chosen window stays behind the other";

    // Ctrl+I, pressed as a person does (to whichever window has the keys),
    // opens the inspector of "Concert".
    XDoTool("key --clearmodifiers ctrl+i");
    EXPECT_TRUE(WaitNudging(
        [&] {
            // The column stands at its window's left edge.
            return FindComponent(Components(), "CInspView", [&](ComponentLine const& c) {
                       return Inside(c, cx, cy, cw, ch) && std::abs(c.rect.x - cx) < std::abs(c.rect.x - ex);
                   }) != nullptr;
        },
        30s))
        << "the keys did not go to the window in front:\n"
        << ComponentsText();
    QuitAndCheckNothingIsLeft();
}

}  // namespace
