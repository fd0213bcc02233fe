#pragma once

// The top-level windows a program maps and takes down on an X display (one
// without a window manager), as the server tells of them: a window that
// shows for a moment and goes is seen as surely as one that stays, where
// looking at the window tree now and then would miss it. The log also
// follows where each window stands, so that a window mapped at one place
// and moved at once is seen as surely.

#include "tests/app/support/XWindowGrab.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

// Xlib's macros of these names break GoogleTest's templates.
#undef None
#undef Bool
#undef Status

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

class XWindowMapLog
{
public:
    // One change of a top-level window: shown (mapped), or hidden or
    // destroyed. Menus, tooltips and other windows that bypass a window
    // manager are left out.
    struct Change {
        Window window = 0;
        bool shown = false;
        std::string title;  // its title when read, empty once it is gone

        std::string Text() const
        {
            char id[32];
            std::snprintf(id, sizeof id, "0x%lx", window);
            return std::string(shown ? "shown " : "gone ") + id + " \"" + title + "\"";
        }
    };

    explicit XWindowMapLog(std::string const& display) : mDisplay(XOpenDisplay(display.c_str()))
    {
        if (mDisplay == nullptr)
            return;
        // A window gone before its title is read fails that request only.
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
        XSelectInput(mDisplay, DefaultRootWindow(mDisplay), SubstructureNotifyMask);
        XSync(mDisplay, False);
    }
    ~XWindowMapLog()
    {
        if (mDisplay != nullptr)
            XCloseDisplay(mDisplay);
    }
    XWindowMapLog(XWindowMapLog const&) = delete;
    XWindowMapLog& operator=(XWindowMapLog const&) = delete;

    bool IsOpen() const { return mDisplay != nullptr; }

    // The changes since the last call (or since the log started), in the
    // server's order.
    std::vector<Change> Read()
    {
        std::vector<Change> changes;
        if (mDisplay == nullptr)
            return changes;
        XSync(mDisplay, False);
        while (XPending(mDisplay) > 0) {
            XEvent event;
            XNextEvent(mDisplay, &event);
            NotePlace(event);
            Change change;
            if (event.type == MapNotify && !event.xmap.override_redirect) {
                change.window = event.xmap.window;
                change.shown = true;
            } else if (event.type == UnmapNotify) {
                change.window = event.xunmap.window;
            } else if (event.type == DestroyNotify) {
                change.window = event.xdestroywindow.window;
            } else {
                continue;
            }
            XTextProperty name{};
            if (XGetWMName(mDisplay, change.window, &name) != 0 && name.value != nullptr) {
                change.title.assign(reinterpret_cast<char const*>(name.value), name.nitems);
                XFree(name.value);
            }
            changes.push_back(change);
        }
        return changes;
    }

    // Waits for the next top-level window the server maps (since the last
    // read) and grabs its pixels at once, as the screen shows them the
    // moment it maps: a window drawn only after it is mapped shows there
    // what lay under it. Its change (with its title) and its pixels go to
    // the outputs; false when no window was mapped within the limit.
    bool GrabNextMapped(std::chrono::milliseconds limit, Change* change, XWindowPixels* shot)
    {
        if (mDisplay == nullptr)
            return false;
        auto const deadline = std::chrono::steady_clock::now() + limit;
        for (;;) {
            while (XPending(mDisplay) > 0) {
                XEvent event;
                XNextEvent(mDisplay, &event);
                NotePlace(event);
                if (event.type != MapNotify || event.xmap.override_redirect)
                    continue;
                *shot = XGrabWindowPixels(mDisplay, event.xmap.window);
                change->window = event.xmap.window;
                change->shown = true;
                XTextProperty name{};
                if (XGetWMName(mDisplay, change->window, &name) != 0 && name.value != nullptr) {
                    change->title.assign(reinterpret_cast<char const*>(name.value), name.nitems);
                    XFree(name.value);
                }
                return true;
            }
            auto const left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return false;
            pollfd connection{ConnectionNumber(mDisplay), POLLIN, 0};
            poll(&connection, 1, static_cast<int>(std::min<long long>(left.count(), 50)));
        }
    }

    static std::string Text(std::vector<Change> const& changes)
    {
        std::string text;
        for (Change const& change : changes)
            text += "  " + change.Text() + "\n";
        return text;
    }

    // Whether the one window shown among the changes is `window`, and it was
    // not taken down before the change numbered `closeAsked` (the close).
    static ::testing::AssertionResult OnlyThisWindowShownUntilClosed(std::vector<Change> const& changes,
                                                                     std::size_t closeAsked, Window window)
    {
        std::vector<Window> shown;
        bool goneBeforeClose = false;
        for (std::size_t i = 0; i < changes.size(); ++i) {
            if (changes[i].shown && std::find(shown.begin(), shown.end(), changes[i].window) == shown.end())
                shown.push_back(changes[i].window);
            if (!changes[i].shown && changes[i].window == window && i < closeAsked)
                goneBeforeClose = true;
        }
        if (shown == std::vector<Window>{window} && !goneBeforeClose)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << (goneBeforeClose ? "the window was taken down before its close; " : "")
                                             << "the windows shown and taken down from the request to the close:\n"
                                             << Text(changes);
    }

    // Whether the window, made and mapped since the log started, stayed
    // where the server first showed it, up to the last read: a window moved
    // once shown flashes at one place, then another, and a click aimed at
    // it meanwhile lands beside it.
    ::testing::AssertionResult ShownWhereItStays(Window window) const
    {
        auto const found = mPlaces.find(window);
        if (found == mPlaces.end() || !found->second.made || found->second.shownAt.empty())
            return ::testing::AssertionFailure() << "the log did not see the window made and mapped";
        Place const& place = found->second;
        if (place.movedTo.empty())
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "mapped at " << place.shownAt << ", then moved to "
                                             << place.movedTo.front() << " (" << place.movedTo.size() << " moves)";
    }

private:
    // Where one top-level window stood: its last place, where it was first
    // mapped, and the places it was moved to since.
    struct Place {
        bool made = false;
        bool mapped = false;
        int x = 0, y = 0;
        std::string shownAt;
        std::vector<std::string> movedTo;
    };

    static std::string Point(int x, int y) { return "(" + std::to_string(x) + ", " + std::to_string(y) + ")"; }

    // Follows the windows' places; with no window manager, the top-level
    // windows are the root's children and their places are the screen's.
    void NotePlace(XEvent const& event)
    {
        if (event.type == CreateNotify && !event.xcreatewindow.override_redirect) {
            Place& place = mPlaces[event.xcreatewindow.window];
            place = Place();
            place.made = true;
            place.x = event.xcreatewindow.x;
            place.y = event.xcreatewindow.y;
        } else if (event.type == ConfigureNotify && !event.xconfigure.override_redirect) {
            Place& place = mPlaces[event.xconfigure.window];
            if (place.mapped && (event.xconfigure.x != place.x || event.xconfigure.y != place.y))
                place.movedTo.push_back(Point(event.xconfigure.x, event.xconfigure.y));
            place.x = event.xconfigure.x;
            place.y = event.xconfigure.y;
        } else if (event.type == MapNotify && !event.xmap.override_redirect) {
            Place& place = mPlaces[event.xmap.window];
            if (!place.mapped && place.shownAt.empty())
                place.shownAt = Point(place.x, place.y);
            place.mapped = true;
        } else if (event.type == UnmapNotify) {
            mPlaces[event.xunmap.window].mapped = false;
        }
    }

    Display* mDisplay = nullptr;
    std::map<Window, Place> mPlaces;
};
