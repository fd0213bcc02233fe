#pragma once

// Puts a top-level window on the desktop once, set up whole. On a window
// already there, each change of its title bar, resizing or always-on-top
// makes the toolkit replace the native window and map the new one at once,
// so a window shown first would vanish under the keys typed into it. The
// window is made off the desktop, given its title bar, content, resizing,
// limits and always-on-top, and only then put on it here. Main thread only.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// Its one native window, left hidden until the window is made visible.
// From then on the window is kept whole inside the usable area of its
// screen: its size cut to the area (its resize minimums too) and its frame
// moved inside it, wherever the program places it while it is hidden and
// when it shows. A window moved by the person stays where it is put. Each
// time it shows, it maps drawn (JCDrawWindowWhenShown).
void JCPutOnDesktopOnce(juce::TopLevelWindow& window);

// Its one native window, placed by `place` (centred, say), then brought
// forward as the toolkit brings a window it puts on the desktop, which maps
// it; for a dialog shown at once. The place is given here, before the map,
// never after: a window mapped, then placed, shows for a moment where it
// was made, then jumps, and a click aimed at it meanwhile lands beside it.
// Placed on the desktop, it carries its place as the one its program asked
// for, which a window manager keeps when it frames it.
void JCPutOnDesktopOnceInFront(juce::TopLevelWindow& window, std::function<void()> const& place);

// Whether a window on the desktop stays on top of the others: a dialog made
// then must too, or it would open behind it.
bool JCAnyWindowStaysOnTop();
