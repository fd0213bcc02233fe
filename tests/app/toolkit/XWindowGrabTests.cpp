// The harness's screen reading (run under xvfb-run): an area read a line at a
// time gives the words Xlib's per-pixel reading gives, for every area of a
// window drawn with known pixels.

#include "tests/app/support/XWindowGrab.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <set>
#include <vector>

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

namespace {

struct PixelsWaitCase {
    char const* what;
    // Whether the second spot is read only once the first shows red: the
    // area of the polls' looks then misses it.
    bool secondReadAfterFirst;
};

}  // namespace

// A wait for pixels looks at the area its check reads, and ends only on a
// whole grab that passes: the check draws the state it waits for on its
// third call, on two spots far apart, so that a look that missed a spot or a
// shot kept from a look would fail it.
TEST(XWindowGrab, AWaitForPixelsLooksAtWhatItsCheckReadsAndEndsOnAWholeGrabThatPasses)
{
    char const* name = std::getenv("DISPLAY");
    ASSERT_NE(name, nullptr) << "no X display: run under xvfb-run";
    XDisplayConnection connection(name);
    ASSERT_TRUE(connection.IsOpen());
    Display* const display = connection.Get();
    int const width = 120, height = 90;
    XWindowArea const first = {4, 6, 3, 2}, second = {100, 80, 5, 4};

    PixelsWaitCase const cases[] = {{"both spots read at every call", false},
                                    {"the second spot read once the first shows", true}};
    for (PixelsWaitCase const& c : cases) {
        SCOPED_TRACE(c.what);
        Window const window =
            XCreateSimpleWindow(display, DefaultRootWindow(display), 10, 10, width, height, 0, 0, 0x000000);
        XSelectInput(display, window, ExposureMask);
        XMapRaised(display, window);
        XEvent event;
        XWindowEvent(display, window, ExposureMask, &event);
        GC const gc = XCreateGC(display, window, 0, nullptr);
        auto const fill = [&](XWindowArea const& area, unsigned long colour) {
            XSetForeground(display, gc, colour);
            XFillRectangle(display, window, gc, area.x, area.y, static_cast<unsigned int>(area.width),
                           static_cast<unsigned int>(area.height));
            XSync(display, 0);
        };
        auto const all = [](XWindowPixels const& grab, XWindowArea const& area, uint32_t colour) {
            bool same = true;
            for (int y = area.y; y < area.y + area.height; ++y)
                for (int x = area.x; x < area.x + area.width; ++x)
                    same = grab.At(x, y) == colour && same;
            return same;
        };
        int calls = 0;
        std::vector<XWindowArea> grabbed;
        XWindowPixels shot;
        bool const shown = connection.WaitForPixels(
            window,
            [&](XWindowPixels const& grab) {
                grabbed.push_back(grab.partial ? grab.part : XWindowArea{0, 0, grab.width, grab.height});
                if (++calls == 3) {
                    fill(first, 0xFF0000);
                    fill(second, 0x0000FF);
                }
                bool const red = all(grab, first, 0xFF0000);
                if (c.secondReadAfterFirst && !red)
                    return false;
                bool const blue = all(grab, second, 0x0000FF);
                return red && blue;
            },
            &shot);
        ASSERT_TRUE(shown) << calls << " calls";
        // A whole grab, two looks, the look before the drawing, the look that
        // sees it (or reads outside itself), and the whole grab that ends it.
        EXPECT_EQ(calls, 5);
        EXPECT_FALSE(shot.partial);
        ASSERT_EQ(shot.width, width);
        ASSERT_EQ(shot.height, height);
        EXPECT_EQ(shot.pixels.size(), static_cast<std::size_t>(width * height));
        // The polls before the state looked at no more than the spots read.
        XWindowArea const read = c.secondReadAfterFirst ? first : first.With(second);
        ASSERT_GE(grabbed.size(), 3u);
        for (std::size_t i = 1; i < 3; ++i) {
            EXPECT_EQ(grabbed[i].x, read.x) << i;
            EXPECT_EQ(grabbed[i].y, read.y) << i;
            EXPECT_EQ(grabbed[i].width, read.width) << i;
            EXPECT_EQ(grabbed[i].height, read.height) << i;
        }
        XFreeGC(display, gc);
        XDestroyWindow(display, window);
    }
}

// A check that never holds ends the wait at its limit with a whole grab of
// the window as it shows then, for the failure's message and snapshot.
TEST(XWindowGrab, AWaitForPixelsThatFailsKeepsAWholeGrab)
{
    char const* name = std::getenv("DISPLAY");
    ASSERT_NE(name, nullptr) << "no X display: run under xvfb-run";
    XDisplayConnection connection(name);
    ASSERT_TRUE(connection.IsOpen());
    Display* const display = connection.Get();
    Window const window = XCreateSimpleWindow(display, DefaultRootWindow(display), 10, 10, 50, 40, 0, 0, 0x00FF00);
    XSelectInput(display, window, ExposureMask);
    XMapRaised(display, window);
    XEvent event;
    XWindowEvent(display, window, ExposureMask, &event);
    XWindowPixels shot;
    int calls = 0;
    EXPECT_FALSE(connection.WaitForPixels(
        window,
        [&](XWindowPixels const& grab) {
            ++calls;
            return grab.At(1, 1) == 0xFF0000;
        },
        &shot, std::chrono::milliseconds(300)));
    EXPECT_GE(calls, 2);
    EXPECT_FALSE(shot.partial);
    ASSERT_EQ(shot.pixels.size(), 50u * 40u);
    EXPECT_EQ(shot.Colours(0, 0, 50, 40), (std::set<uint32_t>{0x00FF00}));
    XDestroyWindow(display, window);
}
