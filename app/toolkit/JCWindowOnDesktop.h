#pragma once

// Puts a top-level window on the desktop once, set up whole. On a window
// already there, each change of its title bar, resizing or always-on-top
// makes the toolkit replace the native window and map the new one at once,
// so a window shown first would vanish under the keys typed into it. The
// window is made off the desktop, given its title bar, content, resizing,
// limits and always-on-top, and only then put on it here. Main thread only.

#include <juce_gui_basics/juce_gui_basics.h>

// Its one native window, left hidden until the window is made visible.
// From then on the window is kept whole inside the usable area of its
// screen: its size cut to the area (its resize minimums too) and its frame
// moved inside it, wherever the program places it while it is hidden and
// when it shows. A window moved by the person stays where it is put. Each
// time it shows, it maps drawn (JCDrawWindowWhenShown).
void JCPutOnDesktopOnce(juce::TopLevelWindow& window);

// Its one native window, brought forward as the toolkit brings a window it
// puts on the desktop; for a dialog shown at once. Place it afterwards: a
// window manager moves a window it already holds where it is asked, and
// tells the toolkit where it put it.
void JCPutOnDesktopOnceInFront(juce::TopLevelWindow& window);

// Whether a window on the desktop stays on top of the others: a dialog made
// then must too, or it would open behind it.
bool JCAnyWindowStaysOnTop();
