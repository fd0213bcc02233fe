#pragma once

// The top-level windows a program maps and takes down on an X display (one
// without a window manager), as the server tells of them: a window that
// shows for a moment and goes is seen as surely as one that stays, where
// looking at the window tree now and then would miss it.

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

// Xlib's macros of these names break GoogleTest's templates.
#undef None
#undef Bool
#undef Status

#include <algorithm>
#include <cstdio>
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

private:
    Display* mDisplay = nullptr;
};
