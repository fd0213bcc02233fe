// The end-to-end waits' nudge of the pointer: from the middle of the screen
// and from each side edge, the window under the pointer sees it move one
// pixel and come back, and the pointer ends where it stood. The pointer is
// the screen's one pointer: the test runs on an X server of its own, where
// no other test program moves it meanwhile.

#include "tests/app/support/XPointerNudge.h"
#include "tests/app/support/XWindowGrab.h"
#include "tests/app/support/XvfbServer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct NudgeStart {
    char const* where;
    int x, y;  // negative: counted from the right or bottom edge
};

}  // namespace

TEST(XPointerNudge, TheWindowUnderThePointerSeesItGoAPixelAndComeBackFromEverywhere)
{
    XvfbServer server;
    ASSERT_TRUE(server.Start()) << "Xvfb did not start";
    XDisplayConnection connection(server.Display());
    ASSERT_TRUE(connection.IsOpen());
    Display* const display = connection.Get();
    int const width = DisplayWidth(display, DefaultScreen(display));
    int const height = DisplayHeight(display, DefaultScreen(display));

    // A window over the whole screen, so that every move lands in it.
    XSetWindowAttributes attributes{};
    attributes.override_redirect = 1;
    attributes.event_mask = PointerMotionMask | ExposureMask;
    Window const window = XCreateWindow(display, DefaultRootWindow(display), 0, 0, static_cast<unsigned int>(width),
                                        static_cast<unsigned int>(height), 0, CopyFromParent, InputOutput,
                                        CopyFromParent, CWOverrideRedirect | CWEventMask, &attributes);
    XMapRaised(display, window);
    XEvent event;
    XWindowEvent(display, window, ExposureMask, &event);

    NudgeStart const cases[] = {{"middle", 100, 120}, {"right edge", -1, 50}, {"left edge", 0, -1}};
    for (NudgeStart const& start : cases) {
        SCOPED_TRACE(start.where);
        int const x = start.x < 0 ? width + start.x : start.x;
        int const y = start.y < 0 ? height + start.y : start.y;
        XWarpPointer(display, 0, DefaultRootWindow(display), 0, 0, 0, 0, x, y);
        XSync(display, 0);
        // The warp's own motion out of the way.
        while (XCheckWindowEvent(display, window, PointerMotionMask, &event)) {
        }

        ASSERT_TRUE(XPointerNudge::Nudge(display));

        XSync(display, 0);
        std::vector<int> seen;
        while (XCheckWindowEvent(display, window, PointerMotionMask, &event))
            seen.push_back(event.xmotion.x_root);
        int const aside = x + 1 < width ? x + 1 : x - 1;
        EXPECT_EQ(seen, (std::vector<int>{aside, x}));
        int nowX = -1, nowY = -1;
        ASSERT_TRUE(XPointerNudge::PointerAt(display, &nowX, &nowY));
        EXPECT_EQ(nowX, x);
        EXPECT_EQ(nowY, y);
    }
    XDestroyWindow(display, window);
}
