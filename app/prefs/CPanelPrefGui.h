#pragma once

// The "Graphics" and "Rendering" pages of the preferences dialog: what the
// document views draw, their scale factor, frame rate and gauges. Most
// controls act at once: the page is taken and every open document refreshed.

#include "app/prefs/CPanelPref.h"
#include "app/toolkit/JCComboBox.h"
#include "app/toolkit/JCLabel.h"

class CPanelPrefGui : public CPanelPrefSwitches
{
public:
    explicit CPanelPrefGui(QVPrefs& prefs);

    juce::String GetTabName() const override;
    void GrabDatasFromPanel() const override;
    void RefreshAll() override;
    // Every switch but "Show Controller Modifier Keys" takes the page and
    // refreshes the documents; that one waits for the next taking.
    void buttonClicked(juce::Button* button) override;
    void resized() override;
};

class CPanelPrefRender : public CPanelPref
{
public:
    explicit CPanelPrefRender(QVPrefs& prefs);

    juce::String GetTabName() const override;
    void GrabDatasFromPanel() const override;
    void RefreshAll() override;
    // "Show Gauges": take the page, refresh the documents.
    void buttonClicked(juce::Button* button) override;
    // The scale factor: take the page, refresh the documents.
    void comboBoxChanged(juce::ComboBox* combo) override;
    void resized() override;

    JCComboBox& GetScaleCombo() { return mScaleCombo; }
    CPrefNumberField& GetFramesField() { return mFramesField; }
    juce::ToggleButton& GetGaugesSwitch() { return mGaugesSwitch; }

private:
    JCLabel mScaleLabel;
    JCComboBox mScaleCombo;
    JCLabel mFramesLabel;
    CPrefNumberField mFramesField;
    juce::ToggleButton mGaugesSwitch;
    JCLabel mNote;
};
