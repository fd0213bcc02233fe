#pragma once

// Images of the application's resources folder (ORVEL_RESOURCES_DIR
// overrides it), decoded by the graphics layer's image reader and shared
// through the toolkit's image cache. Main thread only.

#include <juce_graphics/juce_graphics.h>

// The image file of that name. A missing, unreadable or damaged file logs
// kAKErrorCantFindResource and gives the null image, which draws nothing.
juce::Image JCGetImageFromResources(juce::String const& name);
