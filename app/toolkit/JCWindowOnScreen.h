#pragma once

// Places top-level windows on the screen that holds them: fitted inside the
// screen's usable area, or sized as a fraction of the screen in a corner.
// Bounds are the window's content bounds; every placement keeps the frame
// (the content plus a title bar of kTitleBarAllowance pixels above it)
// inside the usable area. Main thread only.

#include <juce_gui_basics/juce_gui_basics.h>

class JCWindowOnScreen
{
public:
    // Margins kept from the screen's edges by corner placements.
    static int sCurrWindowMarginX;
    static int sCurrWindowMarginY;

    static constexpr int kTitleBarAllowance = 21;
    // No window is made narrower or lower than this.
    static constexpr int kMinimumSide = 80;
    static constexpr int kMaximumSide = 8192;

    // The usable area (without menu bars and docks) of the monitor that holds
    // the window; without a window, that of the main monitor.
    static juce::Rectangle<int> GetParentScreenBounds(juce::Component const* window);

    // The frame a window manager puts around the window: the one it reported,
    // else a title bar of kTitleBarAllowance (a window not shown yet).
    static juce::BorderSize<int> GetFrame(juce::Component const& window);

    // The content bounds of a window wanted at `content` with the frame
    // `frame` around it, moved (and cut only where the area is smaller than
    // the window) so that the whole window, frame included, lies inside the
    // usable area `area`: no line and no button of it is off the screen.
    static juce::Rectangle<int> KeepWhole(juce::Rectangle<int> const& content, juce::BorderSize<int> const& frame,
                                          juce::Rectangle<int> const& area);

    // Places the window at the wanted content bounds, fitted to its screen
    // (FitBounds, with the window's minimum size). Nothing for a null window.
    static void SetBounds(juce::ResizableWindow* window, juce::Rectangle<int> const& bounds);

    // Sizes the window as a fraction of its screen (ratios clamped to 0..1),
    // at least minWidth x minHeight, in the corner the flags name (4: right,
    // else left; 8: bottom, else top), within the margins (CornerBounds).
    // With setLimits, the minimums (raised to 80, cut to the screen) become
    // the window's resize limits, the maximums 8192. Nothing for a null window.
    static void SetBoundsWithScreenRatio(juce::ResizableWindow* window, double widthRatio, double heightRatio,
                                         unsigned int flags, int minWidth, int minHeight, bool setLimits);

    // The content bounds of a window wanted at `bounds` on the usable area
    // `screen`, with the window's minimum width and height (0 for none).
    static juce::Rectangle<int> FitBounds(juce::Rectangle<int> const& bounds, juce::Rectangle<int> const& screen,
                                          int minWidth, int minHeight);
    // The content bounds of a corner placement on the usable area `screen`
    // with the current margins.
    static juce::Rectangle<int> CornerBounds(juce::Rectangle<int> const& screen, double widthRatio, double heightRatio,
                                             unsigned int flags, int minWidth, int minHeight);
};
