#pragma once

// The player block of the inspector column: transport and sound parameters
// of one selected player (a standalone single-player, a sub of a
// multi-player, or a multi-player), set straight on the player. Lines that
// do not apply to the kind of player are disabled with a fixed text; a
// multi-player's phase row offers "RePhase", or "Fix Phases" while Alt is
// held. The Time field follows the playhead while the player runs.
//
// Each field and button is a link to the player's node ID in the table the
// player strip uses too, so a field sets what the strip's control of the
// same value sets, through the same user operation.

#include "app/toolkit/JCLabel.h"
#include "app/toolkit/JCTextEditor.h"
#include "engine/objects/QVObjectPlayable.h"
#include "engine/objects/QVPlayerLink.h"
#include "foundation/values/AKStamps.h"
#include "insp/rubrics/CInspRubric.h"

class CInspRubricPlayer : public CInspRubricObjectT<QVObjectZlayer>
{
public:
    explicit CInspRubricPlayer(QVDocument* document);

    int GetExpectedHeight() const override { return 436; }
    void RefreshAllDatas() override;
    void OnIdlingCallback() override;
    void buttonClicked(juce::Button* button) override;
    void textEditorChanged(juce::TextEditor* editor, bool fromReturnKey) override;
    void resized() override;

    // The Alt state as the toolkit reports it; tests may replace it.
    static bool (*sIsAltDown)();

    JCTextEditor& GetTimeField() { return mTimeField; }
    JCTextEditor& GetSpanField() { return mSpanField; }
    JCTextEditor& GetVolumeField() { return mVolumeField; }
    JCTextEditor& GetFadioField() { return mFadioField; }
    JCTextEditor& GetSpeedField() { return mSpeedField; }
    JCTextEditor& GetSpeedWowField() { return mSpeedWowField; }
    JCTextEditor& GetSpeedSubxField() { return mSpeedSubxField; }
    JCTextEditor& GetPhaseField() { return mPhaseField; }
    juce::ToggleButton& GetLoopToggle() { return mLoopToggle; }
    juce::ToggleButton& GetMuteToggle() { return mMuteToggle; }
    juce::TextButton& GetPeekButton() { return mPeekButton; }
    juce::TextButton& GetPokeButton() { return mPokeButton; }

private:
    void BuildLinks();
    // The inspected player, with the links bound to it; null without one.
    QVObjectZlayer* LinkedPlayer();
    // The value the control shows, from the table.
    double Shown(QVPlayerControl control) const;

    unsigned int mStateStamp = kAKNullStampSync;
    bool mAltDown = false;
    JCLabel mTimeLabel;
    JCTextEditor mTimeField{kJCTextEditFormat_TimeHMS, 0};
    JCLabel mSpanLabel;
    JCTextEditor mSpanField{kJCTextEditFormat_TimeHMSPositive, 0};
    JCLabel mLoopLabel;
    juce::ToggleButton mLoopToggle;
    JCLabel mVolumeLabel;
    JCTextEditor mVolumeField{kJCTextEditFormat_Float, 0};
    JCLabel mPanoraLabel;
    JCTextEditor mPanoraField{kJCTextEditFormat_Float, 0};
    JCLabel mFadioLabel;
    JCTextEditor mFadioField{kJCTextEditFormat_Float, 0};
    JCLabel mMuteLabel;
    juce::ToggleButton mMuteToggle;
    JCLabel mSoloLabel;
    juce::ToggleButton mSoloToggle;
    JCLabel mSpeedLabel;
    JCTextEditor mSpeedField{kJCTextEditFormat_Float, 0};
    JCLabel mSpeedWowLabel;
    JCTextEditor mSpeedWowField{kJCTextEditFormat_FloatPositive, 0};
    JCLabel mSpeedSubxLabel;
    JCTextEditor mSpeedSubxField{kJCTextEditFormat_Float, 0};
    JCLabel mPhaseLabel;
    JCTextEditor mPhaseField{kJCTextEditFormat_FloatPositive, 0};
    JCLabel mPeekLabel;
    juce::TextButton mPeekButton;
    JCLabel mPokeLabel;
    juce::TextButton mPokeButton;
    QVPlayerLinks<juce::Component> mLinks{nullptr, kAKNullNodeID};
};
