/*
 * Positions use one 800 x 400 drawing space: the table ends at y 344 and the buttons span 364 to
 * 380, so a strip of 20 separates them.
 */
#include "app/windows/CUtilTableLayout.h"

JCAutoResizer CUtilTableWindowLayout(juce::Component const& panel, juce::Component* table)
{
    JCAutoResizer const layout({0, 0, 800, 400}, panel.getLocalBounds());
    layout.SetBounds(table, 4, 4, 792, 340, kJCAnchorLeft | kJCAnchorTop | kJCAnchorRight | kJCAnchorBottom);
    return layout;
}

void CUtilPlacePlusMinus(JCAutoResizer const& layout, juce::Component* plus, juce::Component* minus)
{
    layout.SetBounds(plus, 20, 364, 16, 16, kCUtilRowLeft);
    layout.SetBounds(minus, 48, 364, 16, 16, kCUtilRowLeft);
}
