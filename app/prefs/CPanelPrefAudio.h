#pragma once

// The "Audio", "Route" and "Record" pages of the preferences dialog: the
// toolkit's device selector, the default routing of new tracks with the
// gain-matrix simulation, and the format and folder of recordings (also the
// defaults of bounces).

#include "app/prefs/CPanelPref.h"
#include "app/toolkit/JCLabel.h"
#include "app/toolkit/JCBoxSoundFormat.h"

#include <juce_audio_utils/juce_audio_utils.h>

#include <memory>

class CAudioDeviceMgr;

// The device selector acts on the device directly; the device glue writes
// what the device became back into the preferences. Under it a line says
// why no output plays while none does (a sound server that is not running),
// kept up to date while the page shows.
class CPanelPrefAudio : public CPanelPref, private juce::Timer
{
public:
    // The selector is made on the device manager given (null: the shared
    // one); the page is empty when that has no device.
    explicit CPanelPrefAudio(QVPrefs& prefs, CAudioDeviceMgr* devices = nullptr);
    ~CPanelPrefAudio() override;

    juce::String GetTabName() const override;
    void GrabDatasFromPanel() const override {}
    void RefreshAll() override {}
    void resized() override;

    void childBoundsChanged(juce::Component* child) override;

private:
    void timerCallback() override;
    void RefreshStatus();
    void PlaceStatus();

    CAudioDeviceMgr* const mDevices;
    std::unique_ptr<juce::AudioDeviceSelectorComponent> mSelector;
    juce::Label mStatus;
};

class CPanelPrefRoute : public CPanelPref
{
public:
    explicit CPanelPrefRoute(QVPrefs& prefs);

    juce::String GetTabName() const override;
    void GrabDatasFromPanel() const override;
    void RefreshAll() override;
    // The switches wait for the next taking; "Simulate Gain-Matrix" opens
    // its dialog over the preferences.
    void buttonClicked(juce::Button* button) override;
    void resized() override;

    juce::ToggleButton& GetMixFurtherInSwitch() { return mMixFurtherIn; }

private:
    juce::ToggleButton mMixFurtherIn;
    juce::ToggleButton mFillFurtherOut;
    juce::TextButton mSimulateButton;
};

class CPanelPrefRecord : public CPanelPref
{
public:
    explicit CPanelPrefRecord(QVPrefs& prefs, CAudioDeviceMgr* devices = nullptr);
    ~CPanelPrefRecord() override;

    juce::String GetTabName() const override;
    // The format and the depth, each only when its combo shows a choice: a
    // stored value the box cannot show stays as stored. The folder field is
    // never taken.
    void GrabDatasFromPanel() const override;
    void RefreshAll() override;
    // "...": chooses the folder and stores it at once.
    void buttonClicked(juce::Button* button) override;
    void resized() override;

    // The folder field from the resolved record folder.
    void RefreshRecordSoundFolderPath();

    JCBoxSoundFormat& GetFormatBox() { return mFormatBox; }
    CPrefNumberField& GetRateField() { return mRateField; }
    // What the rate comes from, or that no device is open.
    JCLabel& GetRateNote() { return mRateNote; }
    JCTextEditor& GetFolderField() { return mFolderField; }

private:
    CAudioDeviceMgr* mDevices;
    JCLabel mFormatLabel;
    JCBoxSoundFormat mFormatBox;
    JCLabel mRateLabel;
    CPrefNumberField mRateField;
    JCLabel mRateNote;
    JCLabel mFolderLabel;
    JCTextEditor mFolderField;
    juce::TextButton mChooseButton;
    JCLabel mBounceNote;
};
