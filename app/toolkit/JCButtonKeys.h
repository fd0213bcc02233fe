#pragma once

// The keys of a focused button or switch as on a desktop: Space clicks it,
// Return is left to the window (its default button), never to the button
// that happens to hold the focus. Installed on each button of a dialog or
// an alert, which can then be reached with Tab.

#include <juce_gui_basics/juce_gui_basics.h>

class JCButtonKeys : public juce::KeyListener
{
public:
    // The one listener shared by every button.
    static JCButtonKeys& Shared();

    // Lets the button take the focus and gives it these keys.
    static void Install(juce::Button& button);

    bool keyPressed(juce::KeyPress const& key, juce::Component* originator) override;
};
