/*
 * Edits the parameters of the part scale and repeat commands through one record per dialog. An
 * edit changes the record, and a refresh then derives the coefficient, transposition and result
 * fields from it, so the three stay in agreement. The shared base handles the common rows, while
 * the derived dialogs supply the record and the duration arithmetic. The command's options are
 * written from the record, not from the fields.
 */
#include "inspector/dialogs/CInspMiniDialogsZxper.h"

#include "control/commands/QVCommands.h"
#include "engine/environment/QVLocale.h"

#include <cmath>

namespace {

juce::String Loc(char const* text) { return juce::String(QVLocaleGetString(text)); }

// Item IDs start at 1 because a JUCE combo box reports 0 when nothing is selected.
constexpr int kItemReduce = 1;
constexpr int kItemExpand = 2;

}  // namespace

// --- Shared rows ---

CInspMiniDialogZxperCoeff::CInspMiniDialogZxperCoeff(CInspMiniDialogHost* host, QVCommandInfo const& command,
                                                     QVTrackParamZxperScaleBase* record,
                                                     juce::String const& reversedText)
    : CInspMiniDialog(host, command, true), mRecord(record)
{
    // The record belongs to the derived dialog and is not constructed yet at this point, so this
    // body must not read or write it.
    mDirectionCombo.addItem(Loc("Reduce By"), kItemReduce);
    mDirectionCombo.addItem(Loc("Expand By"), kItemExpand);
    LowSetupCombo(mDirectionCombo);
    LowSetupField(mCoeffField);
    LowSetupLabel(mTransposeLabel, Loc("Transposition"));
    LowSetupField(mTransposeField);
    LowSetupLabel(mResultLabel, Loc("Result"));
    LowSetupField(mResultField);
    LowSetupLabel(mReversedLabel, reversedText);
    LowSetupToggle(mReversedToggle, {});
}

void CInspMiniDialogZxperCoeff::RefreshAllParams()
{
    QVTrackParamZxperScaleBase const& r = *mRecord;
    // Factor on the length: a coefficient of 2 gives 2 when expanding and 0.5 when reducing, shown
    // as -12 and +12 semitones.
    double const k = r.expanded ? r.absCoeff : 1.0 / r.absCoeff;
    mDirectionCombo.setSelectedId(r.expanded ? kItemExpand : kItemReduce, juce::dontSendNotification);
    mCoeffField.setValueLow(r.absCoeff, false);
    double const semitones = -12.0 * std::log2(k);
    // A coefficient of 1 gives a logarithm of 0, which times -12 is negative zero; it compares
    // equal to 0.0 and is replaced.
    mTransposeField.setValueLow(semitones == 0.0 ? 0.0 : semitones, false);  // never "-0"
    mResultField.setValueLow(LowResultDuration(LowPartDuration()), false);
    mReversedToggle.setToggleState(r.reversed, juce::dontSendNotification);
    GetApplyButton().setEnabled(LowCanApply());
}

void CInspMiniDialogZxperCoeff::GetCommandParameters(AKDictionary* options) const
{
    mRecord->WriteToDictionary(options);
}

void CInspMiniDialogZxperCoeff::buttonClicked(juce::Button* button)
{
    if (button == &mReversedToggle) {
        mRecord->reversed = mReversedToggle.getToggleState();
        RefreshAllParams();
        return;
    }
    CInspMiniDialog::buttonClicked(button);
}

void CInspMiniDialogZxperCoeff::comboBoxChanged(juce::ComboBox* combo)
{
    // With no item selected the ID is 0, which would otherwise be taken for a reduction.
    if (combo != &mDirectionCombo || mDirectionCombo.getSelectedId() <= 0)
        return;
    // The coefficient is kept when the direction flips, so 2 turns from half the length into
    // double.
    mRecord->expanded = mDirectionCombo.getSelectedId() == kItemExpand;
    mRecord->Check();
    RefreshAllParams();
}

void CInspMiniDialogZxperCoeff::textEditorChanged(juce::TextEditor* editor, bool returnKey)
{
    if (editor == &mCoeffField) {
        mRecord->absCoeff = mCoeffField.getValueLow();
        mRecord->Check();
    } else if (editor == &mTransposeField) {
        mRecord->WantTranspose(mTransposeField.getValueLow());
    } else if (editor == &mResultField) {
        // The part's duration goes along because a wanted length only yields a coefficient
        // relative to it.
        LowWantResultDuration(mResultField.getValueLow(), LowPartDuration());
    } else {
        return;
    }
    LowAfterFieldChange(returnKey);
}

void CInspMiniDialogZxperCoeff::resized()
{
    CInspMiniDialog::resized();
    // Rows are 32 apart, and the repeat dialog continues the series at 140.
    LowPlaceLine(mDirectionCombo, mCoeffField, 12);
    LowPlaceLine(mTransposeLabel, mTransposeField, 44);
    LowPlaceLine(mResultLabel, mResultField, 76);
    LowPlaceLine(mReversedLabel, mReversedToggle, 108);
}

// --- Scale ---

CInspMiniDialogZxperScale::CInspMiniDialogZxperScale(CInspMiniDialogHost* host)
    : CInspMiniDialogZxperCoeff(host, kQVCmd_TrackPartZxperScale, &mScale, Loc("Reversed"))
{
    LowSetupFloatPrecision();
}

double CInspMiniDialogZxperScale::LowResultDuration(double part) const
{
    // A part of 10 with coefficient 4 gives 40 expanded or 2.5 reduced.
    return part * (mScale.expanded ? mScale.absCoeff : 1.0 / mScale.absCoeff);
}

void CInspMiniDialogZxperScale::LowWantResultDuration(double wanted, double part)
{
    mScale.WantResultDur(wanted, part);
}

// --- Repeat ---

CInspMiniDialogZxperRepeat::CInspMiniDialogZxperRepeat(CInspMiniDialogHost* host)
    : CInspMiniDialogZxperCoeff(host, kQVCmd_TrackPartZxperRepeat, &mRepeat, Loc("Reverse 1 on 2"))
{
    // The base constructor has already set this row up; its refresh still fills the field while it
    // is disabled.
    mResultLabel.setEnabled(false);
    mResultField.setEnabled(false);  // display only
    LowSetupLabel(mCountLabel, Loc("Repeat Count"));
    LowSetupField(mCountField);
    LowSetupFloatPrecision();
}

void CInspMiniDialogZxperRepeat::RefreshAllParams()
{
    CInspMiniDialogZxperCoeff::RefreshAllParams();
    mCountField.setValueLow(mRepeat.repeatCount, false);
}

void CInspMiniDialogZxperRepeat::textEditorChanged(juce::TextEditor* editor, bool returnKey)
{
    if (editor == &mCountField) {
        double const count = mCountField.getValueLow();
        // Zero, negative and NaN input all give 0, and fractions are cut, so 2.7 becomes 2. The
        // cap comes before the cast because converting a double beyond the uint32_t range is
        // undefined.
        mRepeat.repeatCount = count > 0.0 ? static_cast<uint32_t>(std::min(count, 1e9)) : 0;
        mRepeat.Check();
        LowAfterFieldChange(returnKey);
        return;
    }
    // The other fields belong to the base, which also does their follow-up.
    CInspMiniDialogZxperCoeff::textEditorChanged(editor, returnKey);
}

void CInspMiniDialogZxperRepeat::resized()
{
    CInspMiniDialogZxperCoeff::resized();
    LowPlaceLine(mCountLabel, mCountField, 140);
}
