#pragma once

// Places children designed inside a reference rectangle (the size a panel
// was drawn at) into the current bounds of their parent, each edge kept or
// moved by its anchor flags, or scaled with the parent. A plain value, made
// on the stack in each resized().

#include <juce_gui_basics/juce_gui_basics.h>

enum : unsigned int {
    kJCAnchorLeft = 1,             // the left edge keeps its distance to the left side
    kJCAnchorTop = 2,              // the top edge keeps its distance to the top side
    kJCAnchorRight = 4,            // the right edge keeps its distance to the right side
    kJCAnchorBottom = 8,           // the bottom edge keeps its distance to the bottom side
    kJCAnchorCenterH = 16,         // moved by half the width change (unless anchored right)
    kJCAnchorCenterV = 32,         // moved by half the height change (unless anchored bottom)
    kJCAnchorScaleH = 256,         // x and width scaled by the width ratio
    kJCAnchorScaleV = 512,         // y and height scaled by the height ratio
    kJCAnchorScaleUniform = 1024,  // with both scales: one ratio for both axes
};

class JCAutoResizer
{
public:
    // With a scale of 2 or more, the reference rectangle and every child
    // rectangle are given in units of that many pixels.
    JCAutoResizer(juce::Rectangle<int> const& reference, juce::Rectangle<int> const& current, int scale = 0)
        : mReference(reference), mCurrent(current), mScale(scale)
    {}

    // The current bounds of a child designed at (x, y, width, height).
    // Anchor mode: left and right together stretch horizontally, top and
    // bottom vertically; right alone moves with the width change, bottom
    // alone with the height change; centred moves by half of it. Scale mode
    // (any of the scale flags) ignores the anchors. Sizes never go below 0.
    juce::Rectangle<int> Bind(int x, int y, int width, int height, unsigned int flags) const;

    // Sets the component's bounds to Bind(...); nothing for a null component.
    void SetBounds(juce::Component* component, int x, int y, int width, int height, unsigned int flags) const;

private:
    juce::Rectangle<int> mReference;
    juce::Rectangle<int> mCurrent;
    int mScale;
};
