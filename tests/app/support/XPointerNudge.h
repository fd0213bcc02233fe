#pragma once

// A hand's nudge of the pointer: one pixel aside and back, through the XTest
// extension on a connection the test already holds. The waits of the
// end-to-end tests nudge once a second while the state they need is missing
// (a program that missed an event on its X connection is woken by the next
// one): a process of the typing tool for each nudge cost more processor time
// than most of what the waits look at, and more the longer a loaded machine
// made them wait.

#include <X11/Xlib.h>
#include <X11/Xutil.h>

// Xlib's macros of these names break GoogleTest's templates: another
// header may have taken them away already, and the extension's header
// needs them back while it is read.
#ifndef Bool
#define Bool int
#endif
#ifndef Status
#define Status int
#endif
#ifndef None
#define None 0L
#endif
#include <X11/extensions/XTest.h>
#undef None
#undef Bool
#undef Status

#include <chrono>
#include <thread>

namespace XPointerNudge {

// Where the pointer stands on the screen; false when it cannot be read.
inline bool PointerAt(Display* display, int* x, int* y)
{
    Window root = 0, child = 0;
    int windowX = 0, windowY = 0;
    unsigned int buttons = 0;
    return XQueryPointer(display, DefaultRootWindow(display), &root, &child, x, y, &windowX, &windowY, &buttons) != 0;
}

// Moves the pointer by dx and waits until the server shows it at `x`, as
// the typing tool's synchronous move does; false when it never gets there.
inline bool MoveAndWait(Display* display, int dx, int x)
{
    using namespace std::chrono_literals;
    if (XTestFakeRelativeMotionEvent(display, dx, 0, 0) == 0)
        return false;
    XSync(display, 0);
    auto const deadline = std::chrono::steady_clock::now() + 5s;
    for (;;) {
        int nowX = -1, nowY = -1;
        if (!PointerAt(display, &nowX, &nowY))
            return false;
        if (nowX == x)
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(1ms);
    }
}

// The pointer moved one pixel inwards and back to where it was, each move
// seen by the server before the next; false when the display has no XTest
// or the pointer did not follow (the caller may then nudge another way).
inline bool Nudge(Display* display)
{
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (display == nullptr || !XTestQueryExtension(display, &eventBase, &errorBase, &major, &minor))
        return false;
    int x = 0, y = 0;
    if (!PointerAt(display, &x, &y))
        return false;
    // At the right edge a step right goes nowhere: the step is then left.
    int const dx = x + 1 < DisplayWidth(display, DefaultScreen(display)) ? 1 : -1;
    return MoveAndWait(display, dx, x + dx) && MoveAndWait(display, -dx, x);
}

}  // namespace XPointerNudge
