#pragma once

// The application's label: the toolkit's, with an empty component name.

#include <juce_gui_basics/juce_gui_basics.h>

class JCLabel : public juce::Label
{
public:
    JCLabel() = default;
    explicit JCLabel(juce::String const& text) : juce::Label(juce::String(), text) {}
};
