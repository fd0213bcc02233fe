#pragma once

// Images of the application's resources folder (ORVEL_RESOURCES_DIR
// overrides it), shared through the toolkit's image cache. Main thread only.

#include <juce_graphics/juce_graphics.h>

// The image file of that name. A missing or unreadable file logs
// kAKErrorCantFindResource and gives the null image.
juce::Image JCGetImageFromResources(juce::String const& name);
