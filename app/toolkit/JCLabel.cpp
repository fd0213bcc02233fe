/*
 * Sets a label's text colour and shows it in the parent, which does not own it.
 */
#include "app/toolkit/JCLabel.h"

void JCEasyCtrlSetup(juce::Component* parent, juce::Label* label, juce::Colour textColour)
{
    if (label == nullptr)
        return;
    label->setColour(juce::Label::textColourId, textColour);
    if (parent != nullptr)
        parent->addAndMakeVisible(label);
}
