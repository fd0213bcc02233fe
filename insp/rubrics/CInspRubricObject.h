#pragma once

// The two blocks that head the inspector column: the Empty block when
// nothing inspectable is selected, and the Object block with the selected
// object's name (renamed as one undoable command), node ID, duration,
// colour label, starter key and starter behaviour. Both carry a close and a
// reveal button in their title bar.

#include "app/toolkit/JCComboBox.h"
#include "app/toolkit/JCLabel.h"
#include "app/toolkit/JCTextEditor.h"
#include "engine/objects/QVObjectSequence.h"
#include "engine/objects/QVObjectPoolable.h"
#include "foundation/values/AKStamps.h"
#include "insp/rubrics/CInspRubric.h"

// The close button hides the column, the reveal button moves the document
// view to the selection; false for any other button.
bool CInspRubricHeadButtonClicked(CInspRubric& rubric, juce::Button* button);

class CInspRubricEmpty : public CInspRubric
{
public:
    explicit CInspRubricEmpty(QVDocument* document);

    void SetCurrentTreeSel(AKTreeSel const& selection) override;
    bool IsRubricActive() const override { return mActive; }
    int GetExpectedHeight() const override { return 84; }
    void RefreshAllDatas() override;
    void OnIdlingCallback() override {}
    void buttonClicked(juce::Button* button) override { CInspRubricHeadButtonClicked(*this, button); }
    void resized() override;

    // Only the column makes this block active.
    void SetForcedActive(bool active) { mActive = active; }
    juce::String GetMessage() const { return mMessage.getText(); }

private:
    bool mActive = false;
    unsigned int mSelectedNodes = 0;
    JCLabel mMessage;
};

class CInspRubricObject : public CInspRubricObjectT<QVObjectPoolable>
{
public:
    explicit CInspRubricObject(QVDocument* document);

    void SetCurrentTreeSel(AKTreeSel const& selection) override;
    bool IsRubricActive() const override { return GetObject() != nullptr || !mTracks.IsEmpty(); }
    int GetExpectedHeight() const override { return 180; }
    void RefreshAllDatas() override;
    void OnIdlingCallback() override;
    void buttonClicked(juce::Button* button) override { CInspRubricHeadButtonClicked(*this, button); }
    void comboBoxChanged(juce::ComboBox* combo) override;
    void textEditorChanged(juce::TextEditor* editor, bool fromReturnKey) override;
    void resized() override;

    JCTextEditor& GetNameField() { return mNameField; }
    JCTextEditor& GetIDField() { return mIDField; }
    JCTextEditor& GetDurationField() { return mDurationField; }
    JCLabel& GetIDLabel() { return mIDLabel; }
    JCLabel& GetDurationLabel() { return mDurationLabel; }
    JCComboBox& GetColorCombo() { return mColorCombo; }
    JCComboBox& GetKeyCombo() { return mKeyCombo; }
    JCComboBox& GetBehaviorCombo() { return mBehaviorCombo; }

private:
    void LowRefreshObject(QVObjectPoolable* object);
    void LowRefreshTracks();

    unsigned int mObjectStamp = kAKNullStampSync;
    unsigned int mUIStamp = kAKNullStampSync;
    CInspHeldObjects<QVObjectTrack> mTracks;
    JCLabel mNameLabel;
    JCTextEditor mNameField{kJCTextEditFormat_AlphaNum, 256};
    JCLabel mIDLabel;
    JCTextEditor mIDField{kJCTextEditFormat_IntegerPositive, 16};
    JCLabel mDurationLabel;
    JCTextEditor mDurationField{kJCTextEditFormat_TimeHMSPositive, 0};
    JCLabel mColorLabel;
    JCComboBox mColorCombo;
    JCLabel mStarterLabel;
    JCComboBox mKeyCombo;
    JCComboBox mBehaviorCombo;
};
