/*
 * Asks the X server for the pointer's state and translates the returned mask bit by bit into
 * toolkit flags, falling back to the toolkit's last tracked modifiers when there is no display or
 * the query fails.
 */
#include "app/toolkit/JCRealtimeModifiers.h"

// Must come before the include, which otherwise leaves out the X11 declarations used below.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

int JCRealtimeModifierFlags()
{
    juce::XWindowSystem* const system = juce::XWindowSystem::getInstanceWithoutCreating();
    ::Display* const display = system != nullptr ? system->getDisplay() : nullptr;
    if (display == nullptr)
        return juce::ModifierKeys::currentModifiers.getRawFlags();
    ::Window root = 0, child = 0;
    int rootX = 0, rootY = 0, x = 0, y = 0;
    unsigned int mask = 0;
    {
        juce::XWindowSystemUtilities::ScopedXLock lock;
        if (!XQueryPointer(display, DefaultRootWindow(display), &root, &child, &rootX, &rootY, &x, &y, &mask))
            return juce::ModifierKeys::currentModifiers.getRawFlags();
    }
    int flags = 0;
    if ((mask & ShiftMask) != 0)
        flags |= juce::ModifierKeys::shiftModifier;
    if ((mask & ControlMask) != 0)
        flags |= juce::ModifierKeys::ctrlModifier;
    if ((mask & Mod1Mask) != 0)
        flags |= juce::ModifierKeys::altModifier;
    if ((mask & Button1Mask) != 0)
        flags |= juce::ModifierKeys::leftButtonModifier;
    // X numbers the middle button 2 and the right one 3.
    if ((mask & Button2Mask) != 0)
        flags |= juce::ModifierKeys::middleButtonModifier;
    if ((mask & Button3Mask) != 0)
        flags |= juce::ModifierKeys::rightButtonModifier;
    return flags;
}
