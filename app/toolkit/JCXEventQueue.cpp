#include "app/toolkit/JCXEventQueue.h"

#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>
// clang-format off
#include <juce_events/native/juce_linux_EventLoopInternal.h>
// clang-format on

void JCDispatchQueuedXEvents()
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
        queued = XQLength(display);
    }
    // The same handler the event loop runs when the socket has data: it
    // takes every pending event.
    if (queued > 0)
        juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd(ConnectionNumber(display));
}
