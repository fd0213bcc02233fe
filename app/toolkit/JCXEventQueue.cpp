#include "app/toolkit/JCXEventQueue.h"

#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>
// clang-format off
#include <juce_events/native/juce_linux_EventLoopInternal.h>
// clang-format on

namespace {

::Display* ToolkitDisplay()
{
    juce::XWindowSystem* const system = juce::XWindowSystem::getInstanceWithoutCreating();
    return system != nullptr ? system->getDisplay() : nullptr;
}

int QueuedXEvents(::Display* display)
{
    juce::XWindowSystemUtilities::ScopedXLock lock;
    return XQLength(display);
}

// Whether a hand-out is posted and not yet run: one at a time.
bool sPosted = false;

}  // namespace

void JCDispatchQueuedXEvents()
{
    ::Display* const display = ToolkitDisplay();
    if (display == nullptr || sPosted || QueuedXEvents(display) == 0)
        return;
    // Handed out from a message of its own, not from the caller's timer: the
    // input may open a modal loop (an alert), and a timer's callback that
    // does not return stops every timer of the program (the frames, the
    // idle passes) until the loop ends.
    sPosted = true;
    juce::MessageManager::callAsync([] {
        sPosted = false;
        ::Display* const current = ToolkitDisplay();
        // The same handler the event loop runs when the socket has data: it
        // takes every pending event.
        if (current != nullptr && QueuedXEvents(current) > 0)
            juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd(ConnectionNumber(current));
    });
}

bool JCHasReceivedXEvents()
{
    ::Display* const display = ToolkitDisplay();
    if (display == nullptr)
        return false;
    juce::XWindowSystemUtilities::ScopedXLock lock;
    return XEventsQueued(display, QueuedAfterReading) > 0;
}
