#include "app/toolkit/JCXAltKey.h"

#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

// clang-format off
#include <X11/keysym.h>
#include <X11/Xlibint.h>
// clang-format on

namespace {

using WireToEvent = Bool (*)(Display*, XEvent*, xEvent*);

// X's KeyPress event type (the toolkit's headers take the name back).
constexpr int kXKeyPress = 2;

// Read and written under the X connection's lock, or before events flow.
WireToEvent sToolkitKeyPress = nullptr;
KeyCode sAltKeys[2] = {0, 0};

// Xlib's conversion of a key press from the wire, with the Shift of the Alt
// keys left out. It runs under the connection's lock: it asks the server
// nothing.
Bool ReadKeyPress(Display* display, XEvent* event, xEvent* wire)
{
    Bool const kept = sToolkitKeyPress(display, event, wire);
    if (kept && event->type == kXKeyPress) {
        for (KeyCode const alt : sAltKeys) {
            if (alt != 0 && event->xkey.keycode == alt)
                event->xkey.state &= ~static_cast<unsigned int>(ShiftMask);
        }
    }
    return kept;
}

}  // namespace

void JCXReadAltKeysAsAlt()
{
    juce::XWindowSystem* const system = juce::XWindowSystem::getInstance();
    ::Display* const display = system != nullptr ? system->getDisplay() : nullptr;
    if (display == nullptr || sToolkitKeyPress != nullptr)
        return;
    juce::XWindowSystemUtilities::ScopedXLock lock;
    sAltKeys[0] = XKeysymToKeycode(display, XK_Alt_L);
    sAltKeys[1] = XKeysymToKeycode(display, XK_Alt_R);
    sToolkitKeyPress = XESetWireToEvent(display, kXKeyPress, &ReadKeyPress);
}
