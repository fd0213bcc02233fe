#pragma once

// Gives the keyboard focus back when a popup menu closes.
//
// On X11 a click in a popup menu makes the menu's own window the focused
// one; when the menu closes the focus falls to the root window, and the
// window the menu came from no longer has it. The toolkit gives it back only
// to a component that still has the focus, and none has: its window lost
// it. The window would take the focus again at the next click in it, but the
// toolkit learns of that from the system a moment later and then hands the
// focus back to the component that had it before the menu (the popup's
// button), taking it from the field that the click had just focused: keys
// typed into that field went to the button's window instead.
//
// So when the menu's window goes, the component that had the focus when the
// menu opened gets it back with its window, at once: the system's focus
// notice arrives before the next click and changes nothing. Nothing is done
// when another application took the focus meanwhile, when a component has
// the focus already, or when that component no longer shows. Main thread
// only.

#include <juce_gui_basics/juce_gui_basics.h>

// Called with the window of each popup menu as it is prepared.
void JCReturnFocusAfterPopup(juce::Component& menuWindow);
