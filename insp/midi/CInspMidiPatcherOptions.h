#pragma once

// CInspMidiPatcherOptions: the panel beside the MIDI patcher table: the
// global MIDI preferences (advanced rows, learning on any channel, learning
// that ends by itself, raw MIDI to the console), copy, paste and reset of
// the shown patcher, the state of the MIDI input devices and the way to
// their setup. Alt swaps "Paste Settings" for "Reset Settings".
//
// The options stamp, shared by the panels of every document, moves with
// every option and every copy to the MIDI pasteboard, so each panel
// refreshes on its next idle step. Message thread only.

#include "app/toolkit/JCLabel.h"

#include <juce_gui_basics/juce_gui_basics.h>

class CInspMidiPatcherTable;
class QVDocument;

class CInspMidiPatcherOptions : public juce::Component, public juce::Button::Listener
{
public:
    static unsigned int sOptionsStamp;
    // Whether the application has a console to log raw MIDI into; tests
    // put their own.
    static bool (*sHasConsoleWindow)();

    CInspMidiPatcherOptions(QVDocument* document, CInspMidiPatcherTable* table);
    ~CInspMidiPatcherOptions() override;

    void RefreshAllOptions();
    // Refreshes when the options stamp, the Alt key or the count of active
    // MIDI inputs changed.
    void OnIdlingCallback();

    void buttonClicked(juce::Button* button) override;
    void resized() override;

    juce::ToggleButton& GetShowAdvancedToggle() { return mShowAdvanced; }
    juce::ToggleButton& GetAnyChannelToggle() { return mAnyChannel; }
    juce::ToggleButton& GetAutoDisableToggle() { return mAutoDisable; }
    juce::ToggleButton& GetLogRawToggle() { return mLogRaw; }
    juce::TextButton& GetCopyButton() { return mCopy; }
    juce::TextButton& GetPasteButton() { return mPaste; }
    juce::TextButton& GetResetButton() { return mReset; }
    JCLabel& GetDeviceLabel() { return mDevice; }
    JCLabel& GetHintLabel() { return mHint; }

private:
    CInspMidiPatcherTable* mTable;
    unsigned int mLastStamp;
    bool mAltDown = false;
    unsigned int mDeviceCount = 0;
    juce::ToggleButton mShowAdvanced;
    juce::ToggleButton mAnyChannel;
    juce::ToggleButton mAutoDisable;
    juce::ToggleButton mLogRaw;
    juce::TextButton mCopy;
    juce::TextButton mPaste;
    juce::TextButton mReset;
    juce::TextButton mSetup;
    JCLabel mDevice;
    JCLabel mHint;
};
