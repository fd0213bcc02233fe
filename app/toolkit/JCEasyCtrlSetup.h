#pragma once

// One call with which a dialog panel prepares a control, listens to it (the
// panel implements the control's toolkit listener) and adds it as a visible
// child.

#include <juce_gui_basics/juce_gui_basics.h>

// A text field: a non-empty placeholder shows in grey while it is empty. A
// read-only field looks so: no caret, and no box to type into, the panel's
// own colour behind its text, which can still be selected and copied.
template <class T>
void JCEasyCtrlSetup(T* panel, juce::TextEditor& field, juce::String const& placeholder, bool readOnly)
{
    if (placeholder.isNotEmpty())
        field.setTextToShowWhenEmpty(placeholder, juce::Colours::grey);
    field.setReadOnly(readOnly);
    if (readOnly)
        field.setColour(juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    field.addListener(panel);
    panel->addAndMakeVisible(field);
}

// A slider over a continuous range.
template <class T>
void JCEasyCtrlSetup(T* panel, juce::Slider& slider, double minimum, double maximum)
{
    slider.setRange(minimum, maximum, 0.0);
    slider.addListener(panel);
    panel->addAndMakeVisible(slider);
}

// A combo box: its first item selected (without notification); without
// items, the text shows in it and the box is disabled.
template <class T>
void JCEasyCtrlSetup(T* panel, juce::ComboBox& box, juce::String const& text)
{
    if (box.getNumItems() > 0) {
        box.setSelectedItemIndex(0, juce::dontSendNotification);
    } else if (text.isNotEmpty()) {
        box.setTextWhenNothingSelected(text);
        box.setTextWhenNoChoicesAvailable(text);
        box.setEnabled(false);
    }
    box.addListener(panel);
    panel->addAndMakeVisible(box);
}

// A label in a text colour, and a justification.
template <class T>
void JCEasyCtrlSetup(T* panel, juce::Label& label, juce::Colour textColour)
{
    label.setColour(juce::Label::textColourId, textColour);
    panel->addAndMakeVisible(label);
}

template <class T>
void JCEasyCtrlSetup(T* panel, juce::Label& label, juce::Colour textColour, juce::Justification justification)
{
    label.setJustificationType(justification);
    JCEasyCtrlSetup(panel, label, textColour);
}
