// The harness's screen reading (run under xvfb-run): an area read a line at a
// time gives the words Xlib's per-pixel reading gives, for every area of a
// window drawn with known pixels.

#include "tests/app/support/XWindowGrab.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

struct AreaCase {
    int x, y, width, height;
};

// Xlib's own reading of each pixel: what the line reading must equal.
XWindowPixels PerPixel(Display* display, Window window, AreaCase const& area)
{
    XWindowPixels result;
    XImage* image = XGetImage(display, window, area.x, area.y, static_cast<unsigned int>(area.width),
                              static_cast<unsigned int>(area.height), AllPlanes, ZPixmap);
    if (image == nullptr)
        return result;
    result.width = area.width;
    result.height = area.height;
    for (int y = 0; y < area.height; ++y)
        for (int x = 0; x < area.width; ++x)
            result.pixels.push_back(static_cast<uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFF);
    XDestroyImage(image);
    return result;
}

}  // namespace

TEST(XWindowGrab, AnAreaReadALineAtATimeHoldsXlibsPixels)
{
    char const* name = std::getenv("DISPLAY");
    ASSERT_NE(name, nullptr) << "no X display: run under xvfb-run";
    XDisplayConnection connection(name);
    ASSERT_TRUE(connection.IsOpen());
    Display* const display = connection.Get();
    int const screen = DefaultScreen(display);
    int const width = 37, height = 23;

    // A window whose background is a picture of distinct colours, so that a
    // line read one pixel off or with its bytes swapped differs.
    Window const window = XCreateSimpleWindow(display, DefaultRootWindow(display), 5, 7, width, height, 0, 0, 0);
    Pixmap const picture = XCreatePixmap(display, window, width, height, DefaultDepth(display, screen));
    GC const gc = XCreateGC(display, picture, 0, nullptr);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            XSetForeground(display, gc, static_cast<unsigned long>((x * 6977 + y * 131 + 17) * 2654435761u) & 0xFFFFFF);
            XDrawPoint(display, picture, gc, x, y);
        }
    XSetWindowBackgroundPixmap(display, window, picture);
    XSelectInput(display, window, ExposureMask);
    XMapRaised(display, window);
    XEvent event;
    XWindowEvent(display, window, ExposureMask, &event);
    XSync(display, 0);

    AreaCase const cases[] = {{0, 0, width, height}, {3, 2, 9, 5}, {width - 1, height - 1, 1, 1}, {1, 0, width - 1, 1}};
    for (AreaCase const& area : cases) {
        SCOPED_TRACE(testing::Message() << area.x << "," << area.y << " " << area.width << "x" << area.height);
        XWindowPixels const read = XGrabWindowArea(display, window, area.x, area.y, area.width, area.height);
        XWindowPixels const expected = PerPixel(display, window, area);
        ASSERT_EQ(read.width, area.width);
        ASSERT_EQ(read.height, area.height);
        EXPECT_EQ(read.pixels, expected.pixels);
        if (area.width * area.height > 1) {
            EXPECT_GT(read.Colours(0, 0, read.width, read.height).size(), 1u);
        }
    }
    XWindowPixels const whole = XGrabWindowPixels(display, window);
    EXPECT_EQ(whole.pixels, PerPixel(display, window, {0, 0, width, height}).pixels);
    EXPECT_TRUE(XGrabWindowArea(display, window, 0, 0, 0, 4).pixels.empty());

    XFreeGC(display, gc);
    XFreePixmap(display, picture);
    XDestroyWindow(display, window);
}
