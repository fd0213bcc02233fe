/*
 * Shared behaviour of the preference pages: a finished text edit takes the whole page into the
 * preferences, then reloads it from them. The helpers set up the controls and register the page as
 * listener of its switches, and the number field protects stored values from display rounding.
 */
#include "app/prefs/CPanelPref.h"

#include "app/toolkit/JCButtonKeys.h"
#include "app/toolkit/JCEasyCtrlSetup.h"
#include "app/toolkit/JCStrings.h"

juce::Colour CPanelPrefNoteColour() { return juce::Colours::grey; }

void CPrefNumberField::ShowValue(double value)
{
    setValueLow(value, false);
    mShownValue = value;
    // Read back after formatting, so TakeValue compares with exactly what the field displays.
    mShownText = getText();
}

double CPrefNumberField::TakeValue() const
{
    // With no decimals shown, 44100.4 reads "44100"; left unedited, it still returns 44100.4.
    if (getText() == mShownText)
        return mShownValue;
    return getValueLow();
}

void CPanelPref::textEditorChanged(juce::TextEditor&, bool)
{
    if (mTakingStopped)
        return;
    GrabDatasFromPanel();
    RefreshAll();
}

void CPanelPref::textEditorEscapeKeyPressed(juce::TextEditor&)
{
    // Does nothing when the page is not inside a DialogWindow.
    if (juce::Component* window = findParentComponentOfClass<juce::DialogWindow>())
        window->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey));
}

void CPanelPref::SetupSwitch(juce::ToggleButton& button, char const* text)
{
    // Localised here, whereas SetupLabel and SetupNote expect text that is ready to show.
    button.setButtonText(JCLocalised(text));
    button.addListener(this);
    JCButtonKeys::Install(button);
    addAndMakeVisible(button);
}

void CPanelPref::SetupLabel(juce::Label& label, juce::String const& text)
{
    label.setText(text, juce::dontSendNotification);
    addAndMakeVisible(label);
}

void CPanelPref::SetupNote(juce::Label& label, juce::String const& text)
{
    label.setText(text, juce::dontSendNotification);
    JCEasyCtrlSetup(this, label, CPanelPrefNoteColour());
}

// --- Switches ---

CPanelPrefSwitches::CPanelPrefSwitches(QVPrefs& prefs, char const* const (&texts)[kSwitchCount]) : CPanelPref(prefs)
{
    for (int row = 0; row < kSwitchCount; ++row)
        SetupSwitch(mSwitches[row], texts[row]);
}

void CPanelPrefSwitches::ShowSwitches(bool const (&states)[kSwitchCount])
{
    // Loading a state must not reach buttonClicked as if the user had clicked.
    for (int row = 0; row < kSwitchCount; ++row)
        mSwitches[row].setToggleState(states[row], juce::dontSendNotification);
}

void CPanelPrefSwitches::PlaceSwitches(JCAutoResizer const& layout)
{
    // A switch left out of the page leaves no gap: the rows below move up.
    int slot = 0;
    // With row 1 hidden, row 2 takes slot 1 and lands at 32 + 32 = 64.
    for (int row = 0; row < kSwitchCount; ++row) {
        if (mSwitches[row].isVisible())
            layout.SetBounds(&mSwitches[row], 20, 32 + 32 * slot++, 420, 24, kCPanelPrefStretch);
    }
}
