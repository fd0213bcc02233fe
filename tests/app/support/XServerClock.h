#pragma once

// The X server's own clock, in milliseconds: the time it stamps input
// events with. A program that tells a double click from two clicks by the
// stamps of the presses reads this clock, not the test's: on a loaded
// machine the server may stamp a press well after the test sent it, so a
// wait measured on the test's clock can leave two presses nearer in server
// time than it seems. The time is read from the stamp of a property change
// on a window of this connection's own.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

// Xlib's macros of these names break GoogleTest's templates.
#undef None
#undef Bool
#undef Status

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>

class XServerClock
{
public:
    explicit XServerClock(std::string const& display) : mDisplay(XOpenDisplay(display.c_str()))
    {
        if (mDisplay == nullptr)
            return;
        XSetWindowAttributes attributes{};
        attributes.event_mask = PropertyChangeMask;
        mWindow = XCreateWindow(mDisplay, DefaultRootWindow(mDisplay), -10, -10, 1, 1, 0, CopyFromParent, InputOnly,
                                CopyFromParent, CWEventMask, &attributes);
        mAtom = XInternAtom(mDisplay, "ORVEL_TEST_SERVER_CLOCK", 0);
    }
    ~XServerClock()
    {
        if (mDisplay != nullptr)
            XCloseDisplay(mDisplay);
    }
    XServerClock(XServerClock const&) = delete;
    XServerClock& operator=(XServerClock const&) = delete;

    // The server's time now; false when it cannot be read.
    bool Now(unsigned long* time)
    {
        if (mDisplay == nullptr || mWindow == 0)
            return false;
        XChangeProperty(mDisplay, mWindow, mAtom, XA_INTEGER, 32, PropModeAppend, nullptr, 0);
        XSync(mDisplay, 0);
        XEvent event;
        while (XCheckTypedWindowEvent(mDisplay, mWindow, PropertyNotify, &event))
            if (event.xproperty.atom == mAtom) {
                *time = event.xproperty.time;
                return true;
            }
        return false;
    }

    // Waits until the server's clock reads `time` or later, at most `bound`
    // of the test's clock; false when it did not get there (or cannot be
    // read).
    bool WaitUntil(unsigned long time, std::chrono::milliseconds bound)
    {
        auto const end = std::chrono::steady_clock::now() + bound;
        unsigned long now = 0;
        while (Now(&now)) {
            // The server's clock wraps after 49 days: compared as a distance.
            if (static_cast<std::int32_t>(static_cast<std::uint32_t>(now - time)) >= 0)
                return true;
            if (std::chrono::steady_clock::now() >= end)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

private:
    Display* mDisplay = nullptr;
    Window mWindow = 0;
    Atom mAtom = 0;
};
