#pragma once

// The layout of the windows built on a table (the loaded sounds, the
// current bounces, the plug-in search paths): drawn on 800 x 400, the table
// fills the top and a row of controls lines the bottom, its buttons kept
// at the left, its hint widening, its actions kept at the right.

#include "app/toolkit/JCAutoResizer.h"

constexpr unsigned int kCUtilRowLeft = kJCAnchorLeft | kJCAnchorBottom;
constexpr unsigned int kCUtilRowStretch = kJCAnchorLeft | kJCAnchorRight | kJCAnchorBottom;
constexpr unsigned int kCUtilRowRight = kJCAnchorRight | kJCAnchorBottom;

// The layout of the panel, its table placed.
JCAutoResizer CUtilTableWindowLayout(juce::Component const& panel, juce::Component* table);
// The "+" and "-" buttons at the left of the bottom row.
void CUtilPlacePlusMinus(JCAutoResizer const& layout, juce::Component* plus, juce::Component* minus);
