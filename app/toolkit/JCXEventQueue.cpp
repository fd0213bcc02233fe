#include "app/toolkit/JCXEventQueue.h"

#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>
// clang-format off
#include <juce_events/native/juce_linux_EventLoopInternal.h>
// clang-format on

namespace {

// Hands the events to the toolkit when there are any: Xlib's queue alone,
// or after reading what waits on the socket too.
void DispatchXEvents(bool readSocket)
{
    juce::XWindowSystem* const system = juce::XWindowSystem::getInstanceWithoutCreating();
    if (system == nullptr)
        return;
    ::Display* const display = system->getDisplay();
    if (display == nullptr)
        return;
    int queued = 0;
    {
        juce::XWindowSystemUtilities::ScopedXLock lock;
        queued = readSocket ? XEventsQueued(display, QueuedAfterReading) : XQLength(display);
    }
    // The same handler the event loop runs when the socket has data: it
    // takes every pending event.
    if (queued > 0)
        juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd(ConnectionNumber(display));
}

}  // namespace

void JCDispatchQueuedXEvents() { DispatchXEvents(false); }

void JCDispatchReceivedXEvents() { DispatchXEvents(true); }
