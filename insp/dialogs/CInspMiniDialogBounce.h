#pragma once

// The mini dialog of the bounce: the sound file's format and depth, its
// channel count, sample rate and duration (empty: as long as the bounced
// part sounds). Applying asks the user for the file, then closes.
//
// Format, depth, channels and rate start from the preferences (the record
// format, the output device) and follow them: each time the dialog opens, a
// value the preferences changed since it was last taken replaces the one
// shown; the others keep what the user chose.

#include "app/toolkit/JCBoxSoundFormat.h"
#include "engine/bounce/QVBounceParam.h"
#include "insp/dialogs/CInspMiniDialog.h"

class CInspMiniDialogBounce : public CInspMiniDialog
{
public:
    explicit CInspMiniDialogBounce(CInspMiniDialogHost* host);

    void ActivateMiniDialog(bool on) override;
    void RefreshAllParams() override;
    // "Bounce": "SoundFormat", "SoundFormatInfo", "ChannelCount",
    // "SampleRate", "Duration"; no "ExportPath", so the user is asked.
    void GetCommandParameters(AKDictionary* options) const override;
    void comboBoxChanged(juce::ComboBox* combo) override;
    void textEditorChanged(juce::TextEditor* editor, bool returnKey) override;
    void resized() override;

    JCBoxSoundFormat& GetFormatBox() { return mFormatBox; }
    JCBoxChannelCount& GetChannelBox() { return mChannelBox; }
    JCBoxSampleRate& GetRateBox() { return mRateBox; }
    JCTextEditor& GetDurationField() { return mDurationField; }
    QVBounceParam const& GetRecord() const { return mBounce; }

private:
    void TakeChangedPrefs();

    QVBounceParam mBounce;
    // The values as the preferences gave them when last taken.
    QVBounceParam mFromPrefs;
    JCLabel mFormatLabel;
    JCBoxSoundFormat mFormatBox{true};
    JCLabel mChannelLabel;
    JCBoxChannelCount mChannelBox;
    JCLabel mRateLabel;
    JCBoxSampleRate mRateBox;
    JCLabel mDurationLabel;
    JCTextEditor mDurationField{kJCTextEditFormat_TimeHMSPositive, 0};
};
