#pragma once

// CInspRubricSelection: the block of the inspector column for tracks of one
// sequence (one track, several, or the sequence itself for all its tracks).
// It shows and edits the sequence's time selection (its playhead time and
// span, read as an interval centred on the time) as Begin, End, Center and
// Duration, and offers a popup of track-part commands that run on the
// selected tracks over the command interval: the time selection, or the
// sequence's full interval without one. Commands that take options open a
// mini dialog in the page's place; the block is their only gateway to the
// engine.
//
// Message thread only.

#include "app/toolkit/JCComboBox.h"
#include "app/toolkit/JCLabel.h"
#include "app/toolkit/JCTextEditor.h"
#include "engine/objects/QVObjectSequence.h"
#include "engine/tracks/QVObjectTrack.h"
#include "foundation/values/AKStamps.h"
#include "insp/dialogs/CInspMiniDialogHost.h"
#include "insp/rubrics/CInspRubric.h"

#include <memory>
#include <vector>

class CInspRubricSelection : public CInspRubric, public CInspMiniDialogHost
{
public:
    explicit CInspRubricSelection(QVDocument* document);
    ~CInspRubricSelection() override;

    void SetCurrentTreeSel(AKTreeSel const& selection) override;
    bool IsRubricActive() const override { return GetSequence() != nullptr && !GetTracks().IsEmpty(); }
    int GetExpectedHeight() const override { return 244; }
    void RefreshAllDatas() override;
    void OnIdlingCallback() override;
    void buttonClicked(juce::Button* button) override;
    void comboBoxChanged(juce::ComboBox* combo) override;
    void textEditorChanged(juce::TextEditor* editor, bool fromReturnKey) override;
    void resized() override;

    AKTimeIntv GetCurrentTimeSel() const override;
    AKTimeIntv GetCurrentTimeSelOrFullIntv() const override;
    double GetCurrentInsertTimeForMode(int mode) const override;
    unsigned int GetCurrentHistoryActionIndex() const override;
    int GetHistoryActionCommandID(unsigned int index) const override;
    void ExecuteCommand(int commandID, AKDictionary const& options) override;
    void ExecuteCommandUndo() override;
    void CloseMiniDialog() override;

    // The mini dialog of a command; null when the command has none.
    CInspMiniDialogSlot* GetMiniDialog(int commandID) const;

    // Looked up in the tree on each call: what left it is left out.
    QVObjectSequence* GetSequence() const { return mSequence.Find(); }
    QVObjectTrackArray GetTracks() const { return mTracks.Get(); }
    CInspMiniDialogSlot* GetCurrentMiniDialog() const { return mCurrentDialog; }
    JCComboBox& GetPopup() { return mPopup; }
    JCTextEditor& GetBeginField() { return mBeginField; }
    JCTextEditor& GetEndField() { return mEndField; }
    JCTextEditor& GetCenterField() { return mCenterField; }
    JCTextEditor& GetDurationField() { return mDurationField; }
    // Chooses a popup row by its command ID, as the user does.
    void ChoosePopupCommand(int commandID);

private:
    // Takes a mini dialog (owned, added hidden); the block opens it for its
    // command ID instead of running the command at once.
    void AddMiniDialog(std::unique_ptr<CInspMiniDialogSlot> dialog);
    bool StartMiniDialog(int commandID);
    void LowBuildPopupCommands();
    void LowUpdatePopupCommands();
    void LowSetTimeSel(double begin, double end);

    QVObjectLink<QVObjectSequence> mSequence;
    CInspHeldObjects<QVObjectTrack> mTracks;
    unsigned int mStateStamp = kAKNullStampSync;
    JCLabel mApplyLabel;
    JCComboBox mPopup;
    JCLabel mBeginLabel;
    JCTextEditor mBeginField{kJCTextEditFormat_TimeHMS, 0};
    JCLabel mEndLabel;
    JCTextEditor mEndField{kJCTextEditFormat_TimeHMS, 0};
    JCLabel mCenterLabel;
    JCTextEditor mCenterField{kJCTextEditFormat_TimeHMS, 0};
    JCLabel mDurationLabel;
    JCTextEditor mDurationField{kJCTextEditFormat_TimeHMSPositive, 0};
    std::vector<juce::Component*> mPageControls;
    std::vector<std::unique_ptr<CInspMiniDialogSlot>> mDialogs;
    CInspMiniDialogSlot* mCurrentDialog = nullptr;
};
