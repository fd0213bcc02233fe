#pragma once

// While it stands, a window followed by JCDrawWindowWhenShown and changed
// while hidden is not drawn into its background at each change (each
// picture is a snapshot of the window and a screen-sized image sent to the
// server) but once, as the hold ends, when it changed meanwhile: a window
// being built changes size, content, menu bar and place one after another
// before anyone can see it. Message thread only; the window outlives it.

#include "app/toolkit/JCWindowDrawnWhenShown.h"

class JCWindowDrawingHold
{
public:
    explicit JCWindowDrawingHold(juce::Component& window) : mWindow(window) { JCHoldWindowDrawings(window); }
    ~JCWindowDrawingHold() { JCEndWindowDrawingsHold(mWindow); }
    JCWindowDrawingHold(JCWindowDrawingHold const&) = delete;
    JCWindowDrawingHold& operator=(JCWindowDrawingHold const&) = delete;

private:
    juce::Component& mWindow;
};
