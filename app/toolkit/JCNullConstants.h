#pragma once

// The toolkit's empty values, for functions that have nothing to return
// (kJCNullString and kJCNullFile come with the string conversions).

#include <juce_graphics/juce_graphics.h>

#include "app/toolkit/JCStrings.h"

inline juce::Point<int> const kJCNullPoint;
inline juce::Rectangle<int> const kJCNullRect;
