#pragma once

// Shows a top-level window drawn. The X server fills a window it maps with
// the window's background, and the toolkit's windows have none: until the
// toolkit paints, some time after the map, the window shows what lay under
// it (a chooser shows the preferences it opens over). A window followed here
// carries a picture of its content as its native window's background while
// it is hidden, drawn again each time its size or its children change, so
// that the server maps it drawn, whoever maps it. The picture is as large
// as the screen, the window's plain colour around its content: the server
// tiles a background, and a window grown from outside the moment it maps,
// before the program is told, shows that colour in the area it gains, not a
// copy of itself. Once mapped, its background is its plain colour and its
// own painting takes over. Only the main thread sets a followed window's
// background, here alone, and each change reaches the server at once.

#include <juce_gui_basics/juce_gui_basics.h>

// Follows the window from now on (following it again changes nothing) and
// draws its picture when it is hidden.
void JCDrawWindowWhenShown(juce::Component& window);

// Draws the window's content into its native window's background now: for
// content changed since, just before the window is mapped.
void JCDrawWindowIntoItsBackground(juce::Component& window);

// Holds a followed window's drawings while hidden, and ends that hold (see
// JCWindowDrawingHold, which calls these).
void JCHoldWindowDrawings(juce::Component& window);
void JCEndWindowDrawingsHold(juce::Component& window);
