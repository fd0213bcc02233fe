#pragma once

// CInspRubricSelection: the block of the inspector column for tracks of one
// sequence (one track, several, or the sequence itself for all its tracks).
// It shows and edits the sequence's time selection (its playhead time and
// span, read as an interval centred on the time) as Begin, End, Center and
// Duration, and offers a popup of track-part commands that run on the
// selected tracks over the command interval: the time selection, or the
// sequence's full interval without one. Commands that take options open a
// mini dialog in the page's place; the block is their only gateway to the
// engine. Which commands the popup offers is set by the block alone, when
// it refreshes and again each time the popup is about to offer them (it
// opens, or an arrow key steps through it): Paste... follows the pasteboard,
// which any door (a key, a menu, a script) changes without telling the
// block, so the popup opened by the click right after a copy offers it.
//
// Below its page or its open mini dialog, the block shows in red why the
// last command it ran was refused, or why the open dialog's Apply is off;
// the block is then taller by the notice, which stays until the next
// command, until a dialog opens or closes, or until another sequence is
// inspected.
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
#include <string>
#include <vector>

class QVGandlerParam;

class CInspRubricSelection : public CInspRubric, public CInspMiniDialogHost
{
public:
    explicit CInspRubricSelection(QVDocument* document);
    ~CInspRubricSelection() override;

    void SetCurrentTreeSel(AKTreeSel const& selection) override;
    bool IsRubricActive() const override { return GetSequence() != nullptr && !GetTracks().IsEmpty(); }
    static constexpr int kNoticeHeight = 40;
    int GetExpectedHeight() const override { return 244 + (mNoticeText.empty() ? 0 : kNoticeHeight); }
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
    double GetTracksEnd() const override;
    std::string WhyCommandRefuses(int commandID, AKDictionary const& options) const override;
    int ExecuteCommand(int commandID, AKDictionary const& options, std::string* refusal) override;
    void ExecuteCommandUndo() override;
    void CloseMiniDialog() override;
    void UpdateMiniDialogNotice() override;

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
    // The red notice under the page or dialog ("" when none shows).
    std::string const& GetNoticeText() const { return mNoticeText; }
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
    // Shows the refusal of the last command, else the open dialog's note.
    void LowUpdateNotice();
    // A command's parameter on the tracks and the range the block shows.
    void LowFillCommandParam(QVGandlerParam* param, AKDictionary const& options) const;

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
    std::string mRefusal;
    std::string mNoticeText;
    JCLabel mNotice;
};
