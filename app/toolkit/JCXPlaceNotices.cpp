#include "app/toolkit/JCXPlaceNotices.h"

#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

// clang-format off
#include <X11/Xlibint.h>
// clang-format on

namespace {

using WireToEvent = Bool (*)(Display*, XEvent*, xEvent*);

// X's ConfigureNotify event type.
constexpr int kXConfigureNotify = 22;

// Read and written under the X connection's lock, or before events flow.
WireToEvent sToolkitConfigureNotify = nullptr;

// Whether the notice is a window manager's word that one of the program's
// windows with a title bar stays at the place and size the toolkit holds
// for it. Only the toolkit's own state is read: nothing is asked of the
// server under its connection's lock.
bool TellsNothing(XConfigureEvent const& notice)
{
    if (!notice.send_event || !juce::MessageManager::existsAndIsCurrentThread())
        return false;
    for (int i = 0; i < juce::ComponentPeer::getNumPeers(); ++i) {
        juce::ComponentPeer* const peer = juce::ComponentPeer::getPeer(i);
        if (reinterpret_cast<::Window>(peer->getNativeHandle()) != notice.window)
            continue;
        if ((peer->getStyleFlags() & juce::ComponentPeer::windowHasTitleBar) == 0)
            return false;
        juce::Rectangle<int> const held =
            juce::Desktop::getInstance().getDisplays().logicalToPhysical(peer->getBounds());
        return held == juce::Rectangle<int>(notice.x, notice.y, notice.width, notice.height);
    }
    return false;
}

// Xlib's conversion of a ConfigureNotify from the wire; false leaves the
// event out of the queue.
Bool ReadConfigureNotify(Display* display, XEvent* event, xEvent* wire)
{
    Bool const kept = sToolkitConfigureNotify(display, event, wire);
    if (kept && event->type == kXConfigureNotify && TellsNothing(event->xconfigure))
        return False;
    return kept;
}

}  // namespace

void JCXIgnoreUnchangedPlaceNotices()
{
    juce::XWindowSystem* const system = juce::XWindowSystem::getInstance();
    ::Display* const display = system != nullptr ? system->getDisplay() : nullptr;
    if (display == nullptr || sToolkitConfigureNotify != nullptr)
        return;
    juce::XWindowSystemUtilities::ScopedXLock lock;
    sToolkitConfigureNotify = XESetWireToEvent(display, kXConfigureNotify, &ReadConfigureNotify);
}
