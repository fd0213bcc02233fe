#pragma once

// The "Players", "Engine", "OSC" and "Advanced" pages of the preferences
// dialog: keyboard control and multi-player behaviour, resampling quality
// and fade durations, the OSC receiver and sender with their status, and
// the switches that wait for "Ok" (several act at the next start).

#include "app/prefs/CPanelPref.h"
#include "app/toolkit/JCComboBox.h"
#include "app/toolkit/JCLabel.h"

class CPanelPrefPlayer : public CPanelPrefSwitches
{
public:
    explicit CPanelPrefPlayer(QVPrefs& prefs);

    juce::String GetTabName() const override;
    // The default span is taken before the minimum, against the minimum as
    // stored before this taking.
    void GrabDatasFromPanel() const override;
    void RefreshAll() override;
    // Keyboard control: take the page and refresh the documents; the span
    // confinement: take the page; the others wait.
    void buttonClicked(juce::Button* button) override;
    void resized() override;

    CPrefNumberField& GetDefaultSpanField() { return mDefaultSpanField; }
    CPrefNumberField& GetMinSpanField() { return mMinSpanField; }

private:
    JCLabel mDefaultSpanLabel;
    CPrefNumberField mDefaultSpanField;
    JCLabel mMinSpanLabel;
    CPrefNumberField mMinSpanField;
    JCLabel mNote;
};

class CPanelPrefEngine : public CPanelPref
{
public:
    explicit CPanelPrefEngine(QVPrefs& prefs);

    juce::String GetTabName() const override;
    void GrabDatasFromPanel() const override;
    void RefreshAll() override;
    void buttonClicked(juce::Button*) override {}
    // The resampling quality: take the page (no refresh).
    void comboBoxChanged(juce::ComboBox* combo) override;
    void resized() override;

    enum { kFadeCount = 4 };
    JCComboBox& GetQualityCombo() { return mQualityCombo; }
    // Born/die, span, regions, anti-click.
    CPrefNumberField& GetFadeField(int index) { return mFadeFields[index]; }

private:
    JCLabel mQualityLabel;
    JCComboBox mQualityCombo;
    JCLabel mFadeLabels[kFadeCount];
    CPrefNumberField mFadeFields[kFadeCount];
    JCLabel mSecondsNote;
    JCLabel mStarNote;
};

class CPanelPrefOsc : public CPanelPref
{
public:
    explicit CPanelPrefOsc(QVPrefs& prefs);

    juce::String GetTabName() const override;
    void GrabDatasFromPanel() const override;
    void RefreshAll() override;
    // Either switch and "Connect": take the page, reconnect (forced for
    // "Connect" only), show the status.
    void buttonClicked(juce::Button* button) override;
    void resized() override;

    // The status label from the sender's and the receiver's state.
    void RefreshOscStatus();

    juce::ToggleButton& GetReceiveSwitch() { return mReceiveSwitch; }
    CPrefNumberField& GetReceivePortField() { return mReceivePortField; }
    juce::ToggleButton& GetSendSwitch() { return mSendSwitch; }
    JCTextEditor& GetHostField() { return mHostField; }
    CPrefNumberField& GetSendPortField() { return mSendPortField; }
    JCLabel& GetStatusLabel() { return mStatusLabel; }
    juce::TextButton& GetConnectButton() { return mConnectButton; }

private:
    juce::ToggleButton mReceiveSwitch;
    CPrefNumberField mReceivePortField;
    juce::ToggleButton mSendSwitch;
    JCTextEditor mHostField;
    CPrefNumberField mSendPortField;
    JCLabel mStatusLabel;
    juce::TextButton mConnectButton;
};

class CPanelPrefAdvanced : public CPanelPrefSwitches
{
public:
    explicit CPanelPrefAdvanced(QVPrefs& prefs);

    juce::String GetTabName() const override;
    void GrabDatasFromPanel() const override;
    void RefreshAll() override;
    // Nothing at once: the switches are stored at "Ok".
    void buttonClicked(juce::Button*) override {}
    void resized() override;

    enum { kRowPreferSysReader = 4 };

    // Under the switches: every file chooser the program's own browser
    // (JCOwnBrowserPref.h), stored at "Ok" as the switches are.
    juce::ToggleButton& GetOwnBrowserSwitch() { return mOwnBrowserSwitch; }
    // "Reset To Defaults": the switch kept outside the preferences shows its
    // default too, taken at "Ok" (and left as it was by "Cancel").
    void ShowOwnBrowserDefault() { mOwnBrowserSwitch.setToggleState(false, juce::dontSendNotification); }

private:
    juce::ToggleButton mOwnBrowserSwitch;
    JCLabel mNote;
};
