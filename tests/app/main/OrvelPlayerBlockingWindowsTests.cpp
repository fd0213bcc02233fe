// A window that blocks the program's other windows stays above them when a
// person clicks one of them, end to end under a window manager: the built
// Orvel-Player runs the document "Concert" beside Loaded Sounds and opens
// "Rehearsal" through Ctrl+O; the program's hold (ORVEL_TEST_HOLD_WORK)
// keeps that open at its start, its progress window shown. Each blocked
// window is clicked (Concert's view, its menu bar, Loaded Sounds): once the
// window manager has handled the click, the progress window still lies
// above the clicked window in the manager's stacking, and tells the manager
// that it is transient for it. Cancel then ends the open, and the alert that
// says so is held to the same, click after click.

#include "tests/app/support/ProgramSequenceSession.h"
#include "tests/app/support/ZenityStandIn.h"
#include "tests/engine/audio/AudioEngineEnvironmentRegistered.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using ProgramSessionDumps::ComponentLine;

constexpr char kProgress[] = "Opening the document \"Rehearsal";
constexpr char kCancelled[] = "was not opened: its open was cancelled";

// A click on a blocked window: the window, and the point clicked in it.
struct BlockedClick {
    char const* name;
    Window window;
    int x;
    int y;
};

class OrvelPlayerBlockingWindows : public ProgramSequenceSession
{
protected:
    void SetUp() override
    {
        ProgramSequenceSession::SetUp();
        mHold = HoldLongWorkWithFile();
        mZenity.Install(mFolder, &mEnvironment);
        mPointerInCornerAtStart = true;
        mWindowManager = true;
    }

    void TearDown() override
    {
        fs::remove(mHold);
        ProgramSequenceSession::TearDown();
    }

    // The top-level window (the window manager's frame) that holds `window`.
    Window FrameOf(Window window) const
    {
        Display* const display = mDisplay->Get();
        for (;;) {
            Window root = 0, parent = 0;
            Window* children = nullptr;
            unsigned int count = 0;
            if (XQueryTree(display, window, &root, &parent, &children, &count) == 0)
                return 0;
            if (children != nullptr)
                XFree(children);
            if (parent == root || parent == 0)
                return window;
            window = parent;
        }
    }

    // The program's window titled as its alerts are that holds `inside`.
    Window AlertWindowHolding(ComponentLine const& inside) const
    {
        for (Window const window : mDisplay->FindWindows("Orvel-Player")) {
            int x = 0, y = 0, width = 0, height = 0;
            if (mDisplay->Geometry(window, &x, &y, &width, &height) && x <= inside.rect.x && y <= inside.rect.y &&
                x + width >= inside.rect.x + inside.rect.width && y + height >= inside.rect.y + inside.rect.height)
                return window;
        }
        return 0;
    }

    // A point of `window` that shows it (no other window over it there) and
    // lies outside `away`, from its inner eighths; false when none does.
    bool PointShowing(Window window, Window away, int* px, int* py)
    {
        int x = 0, y = 0, width = 0, height = 0;
        int ax = 0, ay = 0, aw = 0, ah = 0;
        if (!mDisplay->Geometry(window, &x, &y, &width, &height) || !mDisplay->Geometry(away, &ax, &ay, &aw, &ah))
            return false;
        Display* const display = mDisplay->Get();
        for (int const fy : {3, 5, 2, 6})
            for (int const fx : {1, 7, 2, 6, 4}) {
                int const cx = x + width * fx / 8, cy = y + height * fy / 8;
                if (cx >= ax - 8 && cx < ax + aw + 8 && cy >= ay - 8 && cy < ay + ah + 8)
                    continue;
                MovePointerTo(cx, cy);
                Window root = 0, child = 0;
                int rx = 0, ry = 0, wx = 0, wy = 0;
                unsigned int mask = 0;
                XQueryPointer(display, DefaultRootWindow(display), &root, &child, &rx, &ry, &wx, &wy, &mask);
                if (child != 0 && child == FrameOf(window)) {
                    *px = cx;
                    *py = cy;
                    return true;
                }
            }
        return false;
    }

    // Waits until the window manager has handled every event sent before:
    // it answers a request for a new window's frame extents only after them.
    bool WindowManagerCaughtUp() const
    {
        Display* const display = mDisplay->Get();
        Window const root = DefaultRootWindow(display);
        Window const probe = XCreateSimpleWindow(display, root, 0, 0, 1, 1, 0, 0, 0);
        Atom const extents = XInternAtom(display, "_NET_FRAME_EXTENTS", False);
        XEvent event = {};
        event.xclient.type = ClientMessage;
        event.xclient.window = probe;
        event.xclient.message_type = XInternAtom(display, "_NET_REQUEST_FRAME_EXTENTS", False);
        event.xclient.format = 32;
        XSendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
        XSync(display, False);
        bool const answered = ProgramHarness::WaitFor(
            [&] {
                Atom type = 0;
                int format = 0;
                unsigned long items = 0, after = 0;
                unsigned char* data = nullptr;
                bool const set = XGetWindowProperty(display, probe, extents, 0, 4, False, AnyPropertyType, &type,
                                                    &format, &items, &after, &data) == Success &&
                                 items == 4;
                if (data != nullptr)
                    XFree(data);
                return set;
            },
            30s);
        XDestroyWindow(display, probe);
        XSync(display, False);
        return answered;
    }

    // The windows the window manager stacks, from the bottom up.
    std::vector<Window> ManagerStacking() const
    {
        Display* const display = mDisplay->Get();
        std::vector<Window> windows;
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display, DefaultRootWindow(display),
                               XInternAtom(display, "_NET_CLIENT_LIST_STACKING", False), 0, 4096, False, XA_WINDOW,
                               &type, &format, &items, &after, &data) == Success &&
            data != nullptr && format == 32) {
            auto const* const list = reinterpret_cast<unsigned long const*>(data);
            windows.assign(list, list + items);
        }
        if (data != nullptr)
            XFree(data);
        return windows;
    }

    // The window group that `window` names, 0 without one.
    Window GroupOf(Window window) const
    {
        XWMHints* const hints = XGetWMHints(mDisplay->Get(), window);
        Window const group = hints != nullptr && (hints->flags & WindowGroupHint) != 0 ? hints->window_group : 0;
        if (hints != nullptr)
            XFree(hints);
        return group;
    }

    // Whether `blocking` tells the window manager it is transient for
    // `blocked`: for it, or for the root window (its window group) with
    // both in the same group; what it tells in *told.
    bool TransientFor(Window blocking, Window blocked, std::string* told) const
    {
        Display* const display = mDisplay->Get();
        Window target = 0;
        if (XGetTransientForHint(display, blocking, &target) == 0)
            target = 0;
        Window const root = DefaultRootWindow(display);
        *told = "transient for " + std::to_string(target) + " (root " + std::to_string(root) + "), group " +
                std::to_string(GroupOf(blocking)) + ", the blocked window's group " + std::to_string(GroupOf(blocked));
        if (target == blocked)
            return true;
        return target == root && GroupOf(blocking) != 0 && GroupOf(blocking) == GroupOf(blocked);
    }

    // Clicks each blocked window, and checks after each click that
    // `blocking` lies above it and is transient for it.
    void ClickEachBlockedWindow(Window blocking, std::vector<BlockedClick> const& clicks)
    {
        for (BlockedClick const& click : clicks) {
            SCOPED_TRACE(click.name);
            ClickAt(click.x, click.y);
            ASSERT_TRUE(WindowManagerCaughtUp()) << "the window manager does not answer";
            std::vector<Window> const stacking = ManagerStacking();
            auto const above = std::find(stacking.begin(), stacking.end(), blocking);
            auto const below = std::find(stacking.begin(), stacking.end(), click.window);
            ASSERT_NE(above, stacking.end()) << "the blocking window is not stacked";
            ASSERT_NE(below, stacking.end()) << "the clicked window is not stacked";
            if (above < below)
                SaveSnapshot(std::string("blocking-windows-under-") + click.name + ".png");
            EXPECT_GT(above, below) << "the clicked window lies over the blocking one";
            std::string told;
            EXPECT_TRUE(TransientFor(blocking, click.window, &told)) << told;
        }
    }

    fs::path mHold;
    ZenityStandIn mZenity;
};

TEST_F(OrvelPlayerBlockingWindows, TheProgressWindowAndAnAlertStayAboveTheWindowsTheyBlockWhenThoseAreClicked)
{
    SaveFixtureDocument();
    MixDocument rehearsal(0);
    fs::path const other = SaveDocument(rehearsal.document, "Rehearsal");
    ASSERT_NO_FATAL_FAILURE(Launch(mDocument, kTitle));
    Window const concert = mWindow;
    ComponentLine file;
    ASSERT_TRUE(FindShown("MenuBarComponent::AccessibleItemComponent", "File", &file)) << ComponentsText();
    TypeKeysInto(concert, "ctrl+shift+alt+s");
    ASSERT_TRUE(WaitForWindowShown("Loaded Sounds", true)) << ComponentsText();
    Window sounds = 0;
    ASSERT_TRUE(FindWindow("Loaded Sounds", &sounds));

    // The open, held at its start.
    std::ofstream(mHold) << "0\n";
    TypeKeysInto(concert, "ctrl+o");
    std::vector<std::string> args;
    ASSERT_TRUE(mZenity.WaitForCall(0, &args)) << "no chooser: " << ProgramHarness::Tail(mOutput);
    mZenity.Answer(0, other.string() + "\n");
    ComponentLine progress, cancel;
    ASSERT_TRUE(WaitForHeldWork(kProgress, &progress, &cancel));
    Window const progressWindow = AlertWindowHolding(progress);
    ASSERT_NE(progressWindow, 0u) << ComponentsText();

    // Where each blocked window shows, away from the blocking window:
    // Concert's view, its menu bar on "File", Loaded Sounds.
    auto clicksAwayFrom = [&](Window blocking, std::vector<BlockedClick>* clicks) {
        clicks->clear();
        int x = 0, y = 0;
        ASSERT_TRUE(PointShowing(concert, blocking, &x, &y)) << "Concert shows nowhere beside the blocking window";
        clicks->push_back({"document view", concert, x, y});
        clicks->push_back({"menu bar", concert, file.rect.CentreX(), file.rect.CentreY()});
        ASSERT_TRUE(PointShowing(sounds, blocking, &x, &y)) << "Loaded Sounds shows nowhere beside the blocking window";
        clicks->push_back({"floating window", sounds, x, y});
    };
    std::vector<BlockedClick> clicks;
    {
        SCOPED_TRACE("progress window");
        ASSERT_NO_FATAL_FAILURE(clicksAwayFrom(progressWindow, &clicks));
        ASSERT_NO_FATAL_FAILURE(ClickEachBlockedWindow(progressWindow, clicks));
        SaveSnapshot("blocking-windows-progress.png");
    }
    EXPECT_FALSE(MenuShows("Open...")) << "a blocked menu opened";

    // Cancel ends the open; the alert that tells it blocks the windows too.
    ASSERT_TRUE(WaitNudging([&] { return ShownNow("TextButton", "Cancel", &cancel); }, 60s)) << ComponentsText();
    ClickOn(cancel);
    fs::remove(mHold);
    ComponentLine told;
    ASSERT_TRUE(WaitNudging([&] { return FindAlertSaying(kCancelled, &told); }, 120s))
        << ComponentsText() << ProgramHarness::Tail(mOutput);
    Window const alertWindow = AlertWindowHolding(told);
    ASSERT_NE(alertWindow, 0u) << ComponentsText();
    {
        SCOPED_TRACE("alert");
        ASSERT_NO_FATAL_FAILURE(clicksAwayFrom(alertWindow, &clicks));
        ASSERT_NO_FATAL_FAILURE(ClickEachBlockedWindow(alertWindow, clicks));
        SaveSnapshot("blocking-windows-alert.png");
    }
    ASSERT_NO_FATAL_FAILURE(CloseTheAlertWithOk());
    EXPECT_TRUE(mProgram.IsRunning()) << ProgramHarness::Tail(mOutput);
    EXPECT_EQ(mProgram.SanitizerReport(), "");
}

}  // namespace
