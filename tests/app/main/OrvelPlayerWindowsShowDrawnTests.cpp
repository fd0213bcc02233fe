// Every window the program opens shows drawn the moment it maps, end to
// end: grabbed as soon as the server tells of its map, the record folder's
// chooser over the preferences, the open chooser, the preferences and the
// question before closing an edited document each show their own pixels
// (those they show once they stand still), never what lay under them. On a
// bare X server, where nothing else draws a window. The document view, an
// OpenGL window of its own inside the document window, shows its background
// or its last frame wherever the server shows it before its next frame: a
// window mapped, a window grown, a column hidden, a window over it gone.
// A window shown and grown from outside shows its plain background in the
// area it gains until the program draws there, never a copy of itself.

#include "tests/app/support/ProgramSequenceSession.h"
#include "tests/app/support/XWindowMapLog.h"
#include "tests/engine/audio/AudioEngineEnvironmentRegistered.h"
#include "tests/support/ProcessStop.h"
#include "widgets/appearance/LAppearenceCenter.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;
using ProgramSessionDumps::ComponentLine;

// The share of the pixels two grabs of one window have in common.
double SharedPixels(XWindowPixels const& a, XWindowPixels const& b)
{
    if (a.width != b.width || a.height != b.height || a.pixels.empty())
        return 0.0;
    std::size_t same = 0;
    for (std::size_t i = 0; i < a.pixels.size(); ++i)
        same += a.pixels[i] == b.pixels[i] ? 1 : 0;
    return static_cast<double>(same) / static_cast<double>(a.pixels.size());
}

struct GrowCase;

class OrvelPlayerWindowsShowDrawn : public ProgramSequenceSession
{
protected:
    // Grows the window of the case from outside while the program is held
    // still, and checks what the server shows: the area it gained in one
    // plain colour, what it had kept as it was. A window the case shows is
    // grown the moment the server maps it, before the program hears of it.
    void CheckGrownFromOutside(GrowCase const& c);

    // The window's pixels once they stand still (two grabs 200 ms apart
    // alike); false when they keep changing.
    bool GrabStill(Window window, XWindowPixels* still)
    {
        XWindowPixels previous = mDisplay->Grab(window);
        return WaitNudging(
            [&] {
                std::this_thread::sleep_for(200ms);
                *still = mDisplay->Grab(window);
                bool const same = still->width > 0 && still->pixels == previous.pixels;
                previous = *still;
                return same;
            },
            30s);
    }
};

TEST_F(OrvelPlayerWindowsShowDrawn, EachWindowShowsItsOwnPixelsTheMomentItMaps)
{
    Launch(SaveFixtureDocument(), kTitle);
    if (IsSkipped() || HasFatalFailure())
        return;
    // Closed before the program and its X server end.
    auto log = std::make_unique<XWindowMapLog>(mXServer.Display());
    ASSERT_TRUE(log->IsOpen());

    struct Case {
        char const* title;              // the window's, empty for an alert
        std::function<void()> prepare;  // the steps up to the one that asks for it
        std::function<void()> ask;      // the step that asks for it
        std::function<void()> close;    // closes it and what it was asked from
    };
    auto const escape = [&](char const* title) {
        Window window = 0;
        if (FindWindow(title, &window))
            TypeKeysInto(window, "Escape");
        ASSERT_TRUE(WaitForWindowShown(title, false)) << ComponentsText();
    };
    Case const cases[] = {
        {"Record Save Location",
         [&] {
             ASSERT_TRUE(ShowThePreferencesRecordPage());
             ComponentLine button;
             ASSERT_TRUE(FindShown("TextButton", "...", &button)) << ComponentsText();
             // The preferences drawn whole before the chooser covers them.
             Window preferences = 0;
             ASSERT_TRUE(FindWindow("Orvel-Player Preferences", &preferences));
             XWindowPixels still;
             ASSERT_TRUE(GrabStill(preferences, &still));
         },
         [&] {
             ComponentLine button;
             ASSERT_TRUE(FindShown("TextButton", "...", &button)) << ComponentsText();
             ClickOn(button);
         },
         [&] {
             escape("Record Save Location");
             ASSERT_TRUE(ClosePreferencesWithOk());
         }},
        {"Open Document(s)", [] {}, [&] { TypeKeys("ctrl+o"); }, [&] { escape("Open Document(s)"); }},
        {"Orvel-Player Preferences", [] {}, [&] { TypeKeys("ctrl+comma"); },
         [&] {
             ComponentLine cancel;
             ASSERT_TRUE(FindShown("TextButton", "Cancel", &cancel)) << ComponentsText();
             ClickOn(cancel);
             ASSERT_TRUE(WaitForWindowShown("Orvel-Player Preferences", false)) << ComponentsText();
         }},
        {"",
         [&] {
             TypeKeys("ctrl+k");
             ASSERT_TRUE(WaitNudging([&] { return ShowsEditedMark(true); }, 30s)) << ProgramHarness::Tail(mOutput);
         },
         [&] { TypeKeys("ctrl+w"); },
         [&] {
             ComponentLine cancel;
             ASSERT_TRUE(FindShown("TextButton", "Cancel", &cancel)) << ComponentsText();
             ClickOn(cancel);
             ASSERT_TRUE(WaitNudging([&] { return !ShownNow("TextButton", "Don't Save", &cancel); }, 30s));
         }},
    };
    for (Case const& c : cases) {
        std::string const name = c.title[0] != '\0' ? c.title : "the close question";
        SCOPED_TRACE(name);
        ASSERT_NO_FATAL_FAILURE(c.prepare());
        log->Read();
        ASSERT_NO_FATAL_FAILURE(c.ask());
        XWindowMapLog::Change mapped;
        XWindowPixels atMap;
        ASSERT_TRUE(log->GrabNextMapped(30s, &mapped, &atMap)) << "no window mapped: " << ProgramHarness::Tail(mOutput);
        if (c.title[0] != '\0') {
            EXPECT_EQ(mapped.title, c.title);
        }
        XWindowPixels still;
        ASSERT_TRUE(GrabStill(mapped.window, &still)) << "the window keeps changing";
        SaveSnapshot(atMap, "shown-drawn-at-map-" + name + ".png");
        SaveSnapshot(still, "shown-drawn-still-" + name + ".png");
        // A file list filled in after the map, a caret: a few pixels change.
        EXPECT_GE(SharedPixels(atMap, still), 0.9) << "the window mapped showing what lay under it";
        ASSERT_NO_FATAL_FAILURE(c.close());
    }
    log.reset();
    mProgram.Kill();
}

// A connection of the test's own that grows a window as something outside
// the program would, and grabs it the moment the server tells of its new
// size.
class OutsideGrowth
{
public:
    OutsideGrowth(std::string const& display, Window window) : mDisplay(XOpenDisplay(display.c_str())), mWindow(window)
    {
        if (mDisplay == nullptr)
            return;
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
        XSelectInput(mDisplay, mWindow, StructureNotifyMask);
        XSync(mDisplay, False);
    }
    ~OutsideGrowth()
    {
        if (mDisplay != nullptr)
            XCloseDisplay(mDisplay);
    }
    OutsideGrowth(OutsideGrowth const&) = delete;
    OutsideGrowth& operator=(OutsideGrowth const&) = delete;

    bool IsOpen() const { return mDisplay != nullptr; }

    // Grows the window by up to 200 by 150 pixels, as far as the screen
    // holds it whole, and grabs it once the server has it at its new size.
    bool GrowAndGrab(std::chrono::milliseconds limit, XWindowPixels* grown)
    {
        XWindowAttributes attributes;
        int x = 0, y = 0;
        Window child = 0;
        if (XGetWindowAttributes(mDisplay, mWindow, &attributes) == 0 ||
            XTranslateCoordinates(mDisplay, mWindow, DefaultRootWindow(mDisplay), 0, 0, &x, &y, &child) == 0)
            return false;
        int const width = std::min(attributes.width + 200, DisplayWidth(mDisplay, DefaultScreen(mDisplay)) - x);
        int const height = std::min(attributes.height + 150, DisplayHeight(mDisplay, DefaultScreen(mDisplay)) - y);
        if (width <= attributes.width || height <= attributes.height)
            return false;
        XResizeWindow(mDisplay, mWindow, unsigned(width), unsigned(height));
        XFlush(mDisplay);
        auto const deadline = std::chrono::steady_clock::now() + limit;
        for (;;) {
            while (XPending(mDisplay) > 0) {
                XEvent event;
                XNextEvent(mDisplay, &event);
                // A window manager may round the size it grants.
                if (event.type == ConfigureNotify && event.xconfigure.window == mWindow &&
                    event.xconfigure.width > attributes.width && event.xconfigure.height > attributes.height) {
                    *grown = XGrabWindowPixels(mDisplay, mWindow);
                    return grown->width == event.xconfigure.width && grown->height == event.xconfigure.height;
                }
            }
            if (std::chrono::steady_clock::now() >= deadline)
                return false;
            pollfd connection{ConnectionNumber(mDisplay), POLLIN, 0};
            poll(&connection, 1, 50);
        }
    }

private:
    Display* mDisplay = nullptr;
    Window mWindow = 0;
};

// Holds the program still (it paints nothing) while it lives.
class ProgramHeld
{
public:
    explicit ProgramHeld(pid_t pid) : mPid(pid) { mHeld = ProcessStop::StopAndWait(pid); }
    ~ProgramHeld()
    {
        if (mHeld)
            kill(mPid, SIGCONT);
    }
    ProgramHeld(ProgramHeld const&) = delete;
    ProgramHeld& operator=(ProgramHeld const&) = delete;

    bool IsHeld() const { return mHeld; }

private:
    pid_t mPid = 0;
    bool mHeld = false;
};

struct GrowCase {
    char const* name;
    std::function<void()> show;   // the step that shows the window; empty for the document window
    std::function<void()> close;  // closes it again
};

TEST_F(OrvelPlayerWindowsShowDrawn, AWindowGrownFromOutsideShowsItsPlainBackgroundWhereItGrew)
{
    Launch(SaveFixtureDocument(), kTitle);
    if (IsSkipped() || HasFatalFailure())
        return;

    GrowCase const cases[] = {
        {"the document window", nullptr, [] {}},
        {"the preferences", [&] { TypeKeys("ctrl+comma"); },
         [&] {
             ComponentLine cancel;
             ASSERT_TRUE(FindShown("TextButton", "Cancel", &cancel)) << ComponentsText();
             ClickOn(cancel);
             ASSERT_TRUE(WaitForWindowShown("Orvel-Player Preferences", false)) << ComponentsText();
         }},
        {"the open chooser", [&] { TypeKeys("ctrl+o"); },
         [&] {
             Window window = 0;
             if (FindWindow("Open Document(s)", &window))
                 TypeKeysInto(window, "Escape");
             ASSERT_TRUE(WaitForWindowShown("Open Document(s)", false)) << ComponentsText();
         }},
        {"the close question",
         [&] {
             TypeKeys("ctrl+k");
             ASSERT_TRUE(WaitNudging([&] { return ShowsEditedMark(true); }, 30s)) << ProgramHarness::Tail(mOutput);
             TypeKeys("ctrl+w");
         },
         [&] {
             ComponentLine cancel;
             ASSERT_TRUE(FindShown("TextButton", "Cancel", &cancel)) << ComponentsText();
             ClickOn(cancel);
             ASSERT_TRUE(WaitNudging([&] { return !ShownNow("TextButton", "Don't Save", &cancel); }, 30s));
         }},
    };
    for (GrowCase const& c : cases)
        ASSERT_NO_FATAL_FAILURE(CheckGrownFromOutside(c));
    mProgram.Kill();
}

// The window manager grows the document window as a person dragging its
// corner would have it grown.
TEST_F(OrvelPlayerWindowsShowDrawn, UnderAWindowManagerAWindowGrownShowsItsPlainBackgroundWhereItGrew)
{
    mWindowManager = true;
    Launch(SaveFixtureDocument(), kTitle);
    if (IsSkipped() || HasFatalFailure())
        return;
    ASSERT_NO_FATAL_FAILURE(CheckGrownFromOutside({"the document window under a manager", nullptr, [] {}}));
    mProgram.Kill();
}

void OrvelPlayerWindowsShowDrawn::CheckGrownFromOutside(GrowCase const& c)
{
    SCOPED_TRACE(c.name);
    Window window = mWindow;
    XWindowPixels before;
    std::unique_ptr<XWindowMapLog> log;
    if (c.show) {
        log = std::make_unique<XWindowMapLog>(mXServer.Display());
        ASSERT_TRUE(log->IsOpen());
        log->Read();
        ASSERT_NO_FATAL_FAILURE(c.show());
    } else {
        ASSERT_TRUE(GrabStill(window, &before)) << "the window keeps changing";
    }
    XWindowPixels grown;
    {
        XWindowMapLog::Change mapped;
        if (log != nullptr) {
            ASSERT_TRUE(log->GrabNextMapped(30s, &mapped, &before))
                << "no window mapped: " << ProgramHarness::Tail(mOutput);
            window = mapped.window;
        }
        // Stopped, the program cannot paint over what the server shows, nor
        // change the window's background now that it is mapped.
        ProgramHeld const held(mProgram.Pid());
        ASSERT_TRUE(held.IsHeld());
        OutsideGrowth growth(mXServer.Display(), window);
        ASSERT_TRUE(growth.IsOpen());
        ASSERT_TRUE(growth.GrowAndGrab(30s, &grown)) << "the window did not grow";
    }
    log.reset();
    XWindowPixels after;
    ASSERT_TRUE(GrabStill(window, &after)) << "the window keeps changing";
    SaveSnapshot(before, std::string("grown-before-") + c.name + ".png");
    SaveSnapshot(grown, std::string("grown-at-") + c.name + ".png");
    SaveSnapshot(after, std::string("grown-after-") + c.name + ".png");

    // What it gains, right and below, is one plain colour: a picture of
    // the window tiled there is not.
    std::set<uint32_t> const right = grown.Colours(before.width, 0, grown.width - before.width, grown.height);
    std::set<uint32_t> const below = grown.Colours(0, before.height, grown.width, grown.height - before.height);
    EXPECT_EQ(right.size(), 1u) << "the area gained on the right is not plain";
    EXPECT_EQ(below.size(), 1u) << "the area gained below is not plain";
    EXPECT_EQ(right, below);
    // What it had stays as it was, most of it: under a window manager what
    // is drawn while the window grows may change a few percent of it.
    std::size_t kept = 0;
    for (int y = 0; y < before.height; ++y)
        for (int x = 0; x < before.width; ++x)
            kept += grown.At(x, y) == before.At(x, y) ? 1 : 0;
    EXPECT_GE(static_cast<double>(kept) / static_cast<double>(before.pixels.size()), 0.9)
        << "the window lost what it showed";
    ASSERT_NO_FATAL_FAILURE(c.close());
}

// The document view's window inside a document window (its largest child
// shown), with its place there; a window of 0 when it has none.
struct ViewPlace {
    Window window = 0;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

ViewPlace ViewOf(Display* display, Window documentWindow)
{
    ViewPlace view;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, documentWindow, &root, &parent, &children, &count) == 0)
        return view;
    for (unsigned int i = 0; i < count; ++i) {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(display, children[i], &attributes) != 0 && attributes.map_state == IsViewable &&
            attributes.width * attributes.height > view.width * view.height)
            view = ViewPlace{children[i], attributes.x, attributes.y, attributes.width, attributes.height};
    }
    if (children != nullptr)
        XFree(children);
    return view;
}

// A grab of a document window with the place of its view then.
struct ViewShot {
    XWindowPixels pixels;
    ViewPlace view;

    // The pixel of the view at (x, y) of the view; false outside it.
    bool ViewPixel(int x, int y, uint32_t* pixel) const
    {
        if (x >= view.width || y >= view.height || view.x + x >= pixels.width || view.y + y >= pixels.height)
            return false;
        *pixel = pixels.At(view.x + x, view.y + y);
        return true;
    }
};

// The share of the view's pixels in `shot` that are none of what the view
// may show there: its background, its last frame before (at the same place
// of the view: its window keeps its pixels at its top left) or its frame
// after.
double ForeignShare(ViewShot const& shot, ViewShot const* before, ViewShot const& after, uint32_t background)
{
    int foreign = 0;
    int all = 0;
    for (int y = 0; y < shot.view.height; ++y)
        for (int x = 0; x < shot.view.width; ++x) {
            uint32_t pixel = 0;
            if (!shot.ViewPixel(x, y, &pixel))
                continue;
            ++all;
            uint32_t other = 0;
            bool const allowed = pixel == background ||
                                 (before != nullptr && before->ViewPixel(x, y, &other) && other == pixel) ||
                                 (after.ViewPixel(x, y, &other) && other == pixel);
            foreign += allowed ? 0 : 1;
        }
    return all > 0 ? static_cast<double>(foreign) / all : 1.0;
}

// A window's part of the screen as it shows now, windows over it included
// (a grab of the window itself may give what lies under them).
XWindowPixels ScreenOfWindow(Display* display, Window window)
{
    XWindowPixels part;
    XWindowAttributes attributes;
    int x = 0, y = 0;
    Window child = 0;
    if (XGetWindowAttributes(display, window, &attributes) == 0 ||
        XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child) == 0)
        return part;
    XWindowPixels const screen = XGrabWindowPixels(display, DefaultRootWindow(display));
    part.width = attributes.width;
    part.height = attributes.height;
    part.pixels.assign(static_cast<std::size_t>(part.width) * static_cast<std::size_t>(part.height), 0);
    for (int row = 0; row < part.height; ++row)
        for (int col = 0; col < part.width; ++col)
            if (x + col >= 0 && x + col < screen.width && y + row >= 0 && y + row < screen.height)
                part.pixels[static_cast<std::size_t>(row) * static_cast<std::size_t>(part.width) +
                            static_cast<std::size_t>(col)] = screen.At(x + col, y + row);
    return part;
}

// A connection of the test's own that hears of the view's window changing
// size, and grabs its document window the moment it has grown.
class ViewSizeWatch
{
public:
    ViewSizeWatch(std::string const& display, Window documentWindow)
        : mDisplay(XOpenDisplay(display.c_str())), mDocumentWindow(documentWindow)
    {
        if (mDisplay == nullptr)
            return;
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
        mView = ViewOf(mDisplay, documentWindow);
        XSelectInput(mDisplay, mView.window, StructureNotifyMask);
        XSync(mDisplay, False);
    }
    ~ViewSizeWatch()
    {
        if (mDisplay != nullptr)
            XCloseDisplay(mDisplay);
    }
    ViewSizeWatch(ViewSizeWatch const&) = delete;
    ViewSizeWatch& operator=(ViewSizeWatch const&) = delete;

    bool IsOpen() const { return mDisplay != nullptr && mView.window != 0; }

    // Waits for the view's window to take a larger area than it had, and
    // grabs the document window the moment the server tells of it.
    bool GrabGrown(std::chrono::milliseconds limit, ViewShot* shot)
    {
        auto const deadline = std::chrono::steady_clock::now() + limit;
        for (;;) {
            while (XPending(mDisplay) > 0) {
                XEvent event;
                XNextEvent(mDisplay, &event);
                if (event.type != ConfigureNotify || event.xconfigure.window != mView.window)
                    continue;
                XConfigureEvent const& c = event.xconfigure;
                if (c.width * c.height <= mView.width * mView.height)
                    continue;
                shot->pixels = XGrabWindowPixels(mDisplay, mDocumentWindow);
                shot->view = ViewPlace{mView.window, c.x, c.y, c.width, c.height};
                return true;
            }
            if (std::chrono::steady_clock::now() >= deadline)
                return false;
            pollfd connection{ConnectionNumber(mDisplay), POLLIN, 0};
            poll(&connection, 1, 50);
        }
    }

    // Shows a red window over the middle of the view, then takes it away
    // and grabs the document window at once.
    bool GrabUncovered(ViewShot* shot)
    {
        int rootX = 0, rootY = 0;
        Window child = 0;
        XTranslateCoordinates(mDisplay, mView.window, DefaultRootWindow(mDisplay), 0, 0, &rootX, &rootY, &child);
        XSetWindowAttributes attributes{};
        attributes.override_redirect = True;
        attributes.background_pixel = 0xFF0000;
        Window const cover =
            XCreateWindow(mDisplay, DefaultRootWindow(mDisplay), rootX + mView.width / 4, rootY + mView.height / 4,
                          unsigned(mView.width / 2), unsigned(mView.height / 2), 0, CopyFromParent, InputOutput,
                          CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
        XMapRaised(mDisplay, cover);
        XSync(mDisplay, False);
        XWindowPixels const covered = ScreenOfWindow(mDisplay, mDocumentWindow);
        XDestroyWindow(mDisplay, cover);
        shot->pixels = ScreenOfWindow(mDisplay, mDocumentWindow);
        shot->view = mView;
        return covered.width > 0 && covered.At(mView.x + mView.width / 2, mView.y + mView.height / 2) == 0xFF0000;
    }

private:
    Display* mDisplay = nullptr;
    Window mDocumentWindow = 0;
    ViewPlace mView;
};

TEST_F(OrvelPlayerWindowsShowDrawn, TheDocumentViewShowsItsBackgroundOrItsLastFrameUntilItDraws)
{
    // Away from the windows: no tip shows over the view.
    mPointerInCornerAtStart = true;
    Launch(SaveFixtureDocument(), kTitle);
    if (IsSkipped() || HasFatalFailure())
        return;
    uint32_t const background = (kLAppearDefaultMainBackgroundColor.GetRed() << 16) |
                                (kLAppearDefaultMainBackgroundColor.GetGreen() << 8) |
                                kLAppearDefaultMainBackgroundColor.GetBlue();
    // The document window and its view once they stand still.
    auto const still = [&](Window window, ViewShot* shot) {
        ASSERT_TRUE(GrabStill(window, &shot->pixels)) << "the window keeps changing";
        shot->view = ViewOf(mDisplay->Get(), window);
        ASSERT_NE(shot->view.window, 0u) << "no view in the window";
    };
    // Shows the inspector column when it is hidden: the view is then
    // narrower than its window.
    auto const inspectorShown = [&] {
        ViewPlace const view = ViewOf(mDisplay->Get(), mWindow);
        XWindowAttributes window;
        return XGetWindowAttributes(mDisplay->Get(), mWindow, &window) != 0 && view.width < window.width - 100;
    };

    struct Case {
        char const* name;
        std::function<void()> prepare;                             // up to the state before
        std::function<bool(ViewSizeWatch&, ViewShot*)> grabAfter;  // the step, and the grab right after it
    };
    Case const cases[] = {
        {"a window over the view gone", [] {},
         [](ViewSizeWatch& watch, ViewShot* shot) { return watch.GrabUncovered(shot); }},
        {"the window grown", [] {},
         [&](ViewSizeWatch& watch, ViewShot* shot) {
             XWindowAttributes window;
             XGetWindowAttributes(mDisplay->Get(), mWindow, &window);
             XDoTool("windowsize " + std::to_string(mWindow) + " " + std::to_string(window.width + 200) + " " +
                     std::to_string(window.height + 150));
             return watch.GrabGrown(30s, shot);
         }},
        {"the inspector column hidden",
         [&] {
             if (!inspectorShown())
                 TypeKeys("ctrl+i");
             ASSERT_TRUE(WaitNudging(inspectorShown, 30s)) << "the inspector column does not show";
         },
         [&](ViewSizeWatch& watch, ViewShot* shot) {
             TypeKeys("ctrl+i");
             return watch.GrabGrown(30s, shot);
         }},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(c.prepare());
        ViewShot before;
        ASSERT_NO_FATAL_FAILURE(still(mWindow, &before));
        ViewSizeWatch watch(mXServer.Display(), mWindow);
        ASSERT_TRUE(watch.IsOpen());
        ViewShot at;
        ASSERT_TRUE(c.grabAfter(watch, &at)) << ProgramHarness::Tail(mOutput);
        ViewShot after;
        ASSERT_NO_FATAL_FAILURE(still(mWindow, &after));
        SaveSnapshot(before.pixels, std::string("view-before-") + c.name + ".png");
        SaveSnapshot(at.pixels, std::string("view-at-") + c.name + ".png");
        SaveSnapshot(after.pixels, std::string("view-after-") + c.name + ".png");
        EXPECT_LE(ForeignShare(at, &before, after, background), 0.01)
            << "the view showed what lay there before it drew";
    }

    // A new document's window, grabbed the moment it maps: its view has
    // drawn nothing yet.
    {
        SCOPED_TRACE("a new window mapped");
        auto log = std::make_unique<XWindowMapLog>(mXServer.Display());
        ASSERT_TRUE(log->IsOpen());
        log->Read();
        TypeKeys("ctrl+n");
        XWindowMapLog::Change mapped;
        ViewShot at;
        ASSERT_TRUE(log->GrabNextMapped(30s, &mapped, &at.pixels)) << ProgramHarness::Tail(mOutput);
        ViewShot after;
        ASSERT_NO_FATAL_FAILURE(still(mapped.window, &after));
        at.view = after.view;
        SaveSnapshot(at.pixels, "view-at-a new window mapped.png");
        SaveSnapshot(after.pixels, "view-after-a new window mapped.png");
        EXPECT_LE(ForeignShare(at, nullptr, after, background), 0.01)
            << "the view showed what lay there before it drew";
        log.reset();
    }
    mProgram.Kill();
}

}  // namespace
