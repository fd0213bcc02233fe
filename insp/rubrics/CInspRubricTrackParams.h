#pragma once

// Three blocks of the inspector column for one selected track, shown
// together: its volume; how its channels go to the outputs; and its zones
// as a table of regions whose row selection follows the time selection of
// the track's sequence and sets it in return. Volume and routing are set
// straight on the track, without a command and without undo.
//
// Message thread only.

#include "app/toolkit/JCComboBox.h"
#include "app/toolkit/JCLabel.h"
#include "app/toolkit/JCTableListBox.h"
#include "app/toolkit/JCTextEditor.h"
#include "engine/objects/QVObjectSequence.h"
#include "engine/tracks/QVObjectTrack.h"
#include "foundation/values/AKStamps.h"
#include "insp/rubrics/CInspRubric.h"

class CInspRubricTrackParams : public CInspRubricObjectT<QVObjectTrack>
{
public:
    explicit CInspRubricTrackParams(QVDocument* document);

    int GetExpectedHeight() const override { return 84; }
    void RefreshAllDatas() override;
    void OnIdlingCallback() override;
    void textEditorChanged(juce::TextEditor* editor, bool fromReturnKey) override;
    void resized() override;

    JCTextEditor& GetVolumeField() { return mVolumeField; }

private:
    unsigned int mStateStamp = kAKNullStampSync;
    JCLabel mVolumeLabel;
    JCTextEditor mVolumeField{kJCTextEditFormat_Float, 0};
};

class CInspRubricTrackRoute : public CInspRubricObjectT<QVObjectTrack>
{
public:
    static constexpr int kOutputCount = 16;

    explicit CInspRubricTrackRoute(QVDocument* document);

    int GetExpectedHeight() const override { return 148; }
    void RefreshAllDatas() override;
    void OnIdlingCallback() override;
    void buttonClicked(juce::Button* button) override;
    void comboBoxChanged(juce::ComboBox* combo) override;
    void resized() override;

    juce::ToggleButton& GetMixInToggle() { return mMixInToggle; }
    juce::ToggleButton& GetFillOutToggle() { return mFillOutToggle; }
    JCComboBox& GetOutputCombo() { return mOutputCombo; }

private:
    unsigned int mStateStamp = kAKNullStampSync;
    JCLabel mMixInLabel;
    juce::ToggleButton mMixInToggle;
    JCLabel mFillOutLabel;
    juce::ToggleButton mFillOutToggle;
    JCLabel mOutputLabel;
    JCComboBox mOutputCombo;
};

// The regions table: one row per zone of the track's current zones.
class CInspRubricTrackRegionsTable : public juce::Component, public JCTableListBoxModel
{
public:
    static constexpr int kStyleFlags = kJCTableCompact | kJCTableStripes | kJCTableSeparators | kJCTableScrollBar |
                                       kJCTableFitLastColumn | kJCTableMultipleSelection;

    CInspRubricTrackRegionsTable();

    // The track and the sequence holding it, of that tree (null for none).
    void SetTrack(AKTree const* tree, QVObjectTrack* track, QVObjectSequence* sequence);
    // Reselects the rows from the time selection when the sequence changed.
    void OnIdlingCallback();

    int getNumRows() override;
    void getCellContent(int row, int columnId, int* kind, juce::String* text, juce::Justification* justification,
                        juce::Colour* colour) override;
    void selectedRowsChanged(int lastRowSelected) override;
    void resized() override;

    JCTableListBox& GetTable() { return mTable; }

private:
    void LowUpdateTableFromTimeSel(QVObjectTrack const* track, QVObjectSequence const* sequence);
    void LowUpdateTimeSelFromTable(QVObjectTrack const* track, QVObjectSequence* sequence);

    QVObjectLink<QVObjectTrack> mTrack;
    QVObjectLink<QVObjectSequence> mSequence;
    unsigned int mSequenceStamp = kAKNullStampSync;
    JCTableListBox mTable;
    bool mSelecting = false;
};

class CInspRubricTrackRegions : public CInspRubricObjectT<QVObjectTrack>
{
public:
    explicit CInspRubricTrackRegions(QVDocument* document);

    int GetExpectedHeight() const override { return -1; }
    void RefreshAllDatas() override;
    void OnIdlingCallback() override;
    void resized() override;

    CInspRubricTrackRegionsTable& GetRegionsTable() { return mRegions; }

private:
    unsigned int mChangeStamp = kAKNullStampSync;
    CInspRubricTrackRegionsTable mRegions;
};
