/*
 * Two blocks own their controls as plain members and keep stamps, not copies, of the values they
 * show. A refresh reads the object afresh and records its stamp; the idle callback compares stamps
 * to decide whether another refresh is due. The getters hand out the controls themselves, so code
 * outside can read or drive a block through them.
 */
#pragma once

// Two blocks of the inspector column: the selected sequence's own
// parameters (volume, panoramic, mute, solo, preset recall duration), set
// straight on the sequence; and the audio plug-in of the selected sequence
// or player, attached, changed and removed as undoable commands.

#include "app/toolkit/JCComboBox.h"
#include "app/toolkit/JCLabel.h"
#include "app/toolkit/JCTextEditor.h"
#include "engine/objects/QVObjectPlayable.h"
#include "engine/objects/QVObjectSequence.h"
#include "foundation/values/AKStamps.h"
#include "insp/rubrics/CInspRubric.h"

// Volume, panoramic, mute and solo share one path, QVPlayerControlAct; the recall duration has its
// own setter on the sequence.
class CInspRubricSeqParams : public CInspRubricObjectT<QVObjectSequence>
{
public:
    explicit CInspRubricSeqParams(QVDocument* document);

    // Tied to the lines that resized() lays out: one more line there needs 32 more here.
    int GetExpectedHeight() const override { return 212; }
    void RefreshAllDatas() override;
    void OnIdlingCallback() override;
    void buttonClicked(juce::Button* button) override;
    void textEditorChanged(juce::TextEditor* editor, bool fromReturnKey) override;
    void resized() override;

    JCTextEditor& GetVolumeField() { return mVolumeField; }
    JCTextEditor& GetPanoraField() { return mPanoraField; }
    JCTextEditor& GetPresetDurField() { return mPresetDurField; }
    juce::ToggleButton& GetMuteToggle() { return mMuteToggle; }
    juce::ToggleButton& GetSoloToggle() { return mSoloToggle; }

private:
    // The sequence's state stamp at the last refresh. The idle callback refreshes when the two
    // differ.
    unsigned int mStateStamp = kAKNullStampSync;
    JCLabel mVolumeLabel;
    JCTextEditor mVolumeField{kJCTextEditFormat_Float, 0};
    JCLabel mPanoraLabel;
    JCTextEditor mPanoraField{kJCTextEditFormat_Float, 0};
    JCLabel mMuteLabel;
    juce::ToggleButton mMuteToggle;
    JCLabel mSoloLabel;
    juce::ToggleButton mSoloToggle;
    JCLabel mPresetDurLabel;
    JCTextEditor mPresetDurField{kJCTextEditFormat_Float, 0};
};

// The block has three looks, chosen in RefreshAllDatas: row 0 with the lines below disabled, a
// listed plug-in with its lines enabled, and a plug-in absent from the list, where the missing
// label and Reset replace the combo and Show Window.
class CInspRubricPlugin : public CInspRubricObjectT<QVObjectPlayable>
{
public:
    explicit CInspRubricPlugin(QVDocument* document);

    // The last line starts at 138 and is 24 high, so it ends at 162 and leaves 18 below it.
    int GetExpectedHeight() const override { return 180; }
    void RefreshAllDatas() override;
    void OnIdlingCallback() override;
    void buttonClicked(juce::Button* button) override;
    void comboBoxChanged(juce::ComboBox* combo) override;
    void resized() override;

    JCComboBox& GetPluginCombo() { return mPluginCombo; }
    JCLabel& GetMissingLabel() { return mMissingLabel; }
    juce::ToggleButton& GetBypassToggle() { return mBypassToggle; }
    juce::TextButton& GetShowWindowButton() { return mShowWindowButton; }
    juce::TextButton& GetResetButton() { return mResetButton; }
    juce::TextButton& GetLogInfoButton() { return mLogInfoButton; }

private:
    // Called by the constructor and by a refresh that finds mListStamp out of date; it records
    // that stamp itself.
    void LowBuildPopupPlugins();

    // Follows the object's plug-in and is what the idle callback watches. mListStamp follows the
    // manager's list and is compared during a refresh.
    unsigned int mPluginStamp = kAKNullStampSync;
    unsigned int mListStamp = kAKNullStampSync;
    // Read once in the constructor, and false as well when there is no shared application. Without
    // a console the log line stays disabled whatever the plug-in.
    bool mHasConsole;
    JCLabel mPluginLabel;
    JCComboBox mPluginCombo;
    JCLabel mMissingLabel;
    JCLabel mBypassLabel;
    juce::ToggleButton mBypassToggle;
    JCLabel mShowWindowLabel;
    juce::TextButton mShowWindowButton;
    juce::TextButton mResetButton;
    JCLabel mLogInfoLabel;
    juce::TextButton mLogInfoButton;
};
