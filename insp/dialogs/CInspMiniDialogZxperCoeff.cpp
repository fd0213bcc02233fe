/*
 * Edits the parameters of three transforms that change the timing of a track part. Scale and
 * Repeat share a base that works on the derived dialog's record through mRecord and shows one
 * coefficient as a factor, a transposition and a resulting duration; editing one of these changes
 * the record, from which a refresh derives the others. Mingle has its own record and rows. Each
 * refresh also estimates where the tracks would end and turns Apply off, with a note, when that is
 * too late.
 */
#include "insp/dialogs/CInspMiniDialogZxperCoeff.h"

#include "control/commands/QVCommands.h"
#include "engine/environment/QVLocale.h"
#include "engine/objects/QVPlayableConstants.h"
#include "insp/view/CInspHeadTitle.h"

#include <algorithm>
#include <cmath>

namespace {

juce::String Loc(char const* text) { return juce::String(QVLocaleGetString(text)); }

// IDs start at 1 because JUCE uses 0 for "nothing selected".
constexpr int kItemReduce = 1;
constexpr int kItemExpand = 2;

}  // namespace

// --- Shared rows ---

CInspMiniDialogZxperCoeff::CInspMiniDialogZxperCoeff(CInspMiniDialogHost* host, QVCommandInfo const& command,
                                                     QVTrackParamZxperScaleBase* record,
                                                     juce::String const& reversedText)
    : CInspMiniDialog(host, command, true), mRecord(record)
{
    // mRecord points to a member of the derived object, which is constructed only after this
    // constructor, so nothing here may read through it. The first values are filled in by
    // RefreshAllParams.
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
    // k is the result's length over the part's: a factor of 2 gives 2.0 when expanding and 0.5
    // when reducing. absCoeff must be above zero, for the division here and the logarithm below.
    double const k = r.expanded ? r.absCoeff : 1.0 / r.absCoeff;
    mDirectionCombo.setSelectedId(r.expanded ? kItemExpand : kItemReduce, juce::dontSendNotification);
    LowSetFieldValue(mCoeffField, r.absCoeff);
    // Longer means lower: k = 2 gives -12 semitones, k = 0.5 gives +12. At k = 1 the product is a
    // negative zero, which the next line replaces.
    double const semitones = -12.0 * std::log2(k);
    LowSetFieldValue(mTransposeField, semitones == 0.0 ? 0.0 : semitones);  // never "-0"
    // Goes through the virtual method, so each derived dialog decides how its result length
    // follows from the part.
    LowSetFieldValue(mResultField, LowResultDuration(LowPartDuration()));
    mReversedToggle.setToggleState(r.reversed, juce::dontSendNotification);
    // A transform that would change nothing needs no word.
    std::string const note = LowResultEndNote();
    LowSetApplyState(LowCanApply() && note.empty(), note);
}

std::string CInspMiniDialogZxperCoeff::LowResultEndNote() const
{
    // The result takes the part's place (or follows it), and what the
    // tracks hold after the part moves by as much.
    AKTimeIntv const part = mHost->GetCurrentTimeSelOrFullIntv();
    // With tracks ending at 60 and a part from 10 to 20, 40 remains after it. Expanded by 2 and
    // starting at 10, the result gives 10 + 20 + 40 = 70. The lower bound of 0 covers a part that
    // ends past the tracks.
    double const after = std::max(0.0, mHost->GetTracksEnd() - part.end);
    return LowTracksEndNote(LowResultBegin(part) + LowResultDuration(CInspIntvDuration(part)) + after);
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
    if (combo != &mDirectionCombo || mDirectionCombo.getSelectedId() <= 0)
        return;
    // Only the direction changes, the factor is kept: going from "Reduce By" 2 to "Expand By" 2
    // turns a half length into a double one.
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
        // This field and the result field state a target, not a factor, so the record is asked to
        // work out its coefficient from it. The result also needs the part's duration, as the same
        // target means another factor for another part.
        mRecord->WantTranspose(mTransposeField.getValueLow());
    } else if (editor == &mResultField) {
        LowWantResultDuration(mResultField.getValueLow(), LowPartDuration());
    } else {
        // A field of a derived dialog has to be handled there before this method is called, or its
        // change is dropped here.
        return;
    }
    LowAfterFieldChange(returnKey);
}

void CInspMiniDialogZxperCoeff::resized()
{
    CInspMiniDialog::resized();
    LowPlaceLine(mDirectionCombo, mCoeffField, 12);
    LowPlaceLine(mTransposeLabel, mTransposeField, 44);
    LowPlaceLine(mResultLabel, mResultField, 76);
    LowPlaceLine(mReversedLabel, mReversedToggle, 108);
}

// --- Scale ---

CInspMiniDialogZxperScale::CInspMiniDialogZxperScale(CInspMiniDialogHost* host)
    : CInspMiniDialogZxperCoeff(host, kQVCmd_TrackPartZxperScale, &mScale, Loc("Reversed"))
{
    // Called by each final class once its last field is set up, not by the shared constructor,
    // which runs before the derived fields are added.
    LowSetupFloatPrecision();
}

double CInspMiniDialogZxperScale::LowResultDuration(double part) const
{
    // A part of 10 seconds reduced by 4 gives 10 * 0.25 = 2.5 seconds.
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
    // The shared refresh still fills this field; only typing into it is ruled out.
    mResultLabel.setEnabled(false);
    mResultField.setEnabled(false);  // display only
    LowSetupLabel(mCountLabel, Loc("Repeat Count"));
    LowSetupField(mCountField);
    LowSetupFloatPrecision();
}

void CInspMiniDialogZxperRepeat::RefreshAllParams()
{
    // The base fills the shared rows and sets the Apply state; the count is the one row it does
    // not know.
    CInspMiniDialogZxperCoeff::RefreshAllParams();
    LowSetFieldValue(mCountField, mRepeat.repeatCount);
}

void CInspMiniDialogZxperRepeat::textEditorChanged(juce::TextEditor* editor, bool returnKey)
{
    if (editor == &mCountField) {
        double const count = mCountField.getValueLow();
        // Fractions are cut off, so 2.7 becomes 2; negative input and NaN become 0. The cap of 1e9
        // fits in 32 bits and matters because converting a larger double than the type can hold is
        // undefined. Check then has the last word on the count.
        mRepeat.repeatCount = count > 0.0 ? static_cast<uint32_t>(std::min(count, 1e9)) : 0;
        mRepeat.Check();
        LowAfterFieldChange(returnKey);
        return;
    }
    CInspMiniDialogZxperCoeff::textEditorChanged(editor, returnKey);
}

void CInspMiniDialogZxperRepeat::resized()
{
    CInspMiniDialogZxperCoeff::resized();
    LowPlaceLine(mCountLabel, mCountField, 140);
}

// --- Mingle ---

CInspMiniDialogZxperMingle::CInspMiniDialogZxperMingle(CInspMiniDialogHost* host)
    : CInspMiniDialog(host, kQVCmd_TrackPartZxperMingle, true)
{
    LowSetupLabel(mDistribLabel, Loc("Distribution"));
    // IDs run from 1, but the record holds the item's index from 0, so "Uniform" has ID 3 and is
    // stored as 2. The order of these texts must therefore match the values of distrib.
    for (char const* const text : {"More Littlest", "More Littles", "Uniform", "More Biggers", "More Biggest"})
        mDistribCombo.addItem(Loc(text), mDistribCombo.getNumItems() + 1);
    LowSetupCombo(mDistribCombo);
    LowSetupLabel(mCutLabel, Loc("Cut") + Loc(" (sec)"));
    mCutRange.addListener(this);
    addAndMakeVisible(mCutRange);
    // Stored by index as well: the order must match the scale modes, with "Fixed" at the index of
    // kQVZxperMingleFixed.
    for (char const* const text : {"Fixed", "Scaled", "Reversed", "All Reversed"})
        mScaleModeCombo.addItem(Loc(text), mScaleModeCombo.getNumItems() + 1);
    LowSetupCombo(mScaleModeCombo);
    mCoeffRange.addListener(this);
    addAndMakeVisible(mCoeffRange);
    LowSetupLabel(mJumpLabel, Loc("Jump Max"));
    LowSetupField(mJumpField);
    LowSetupFloatPrecision();
}

void CInspMiniDialogZxperMingle::RefreshAllParams()
{
    mDistribCombo.setSelectedItemIndex(static_cast<int>(mMingle.distrib), juce::dontSendNotification);
    mScaleModeCombo.setSelectedItemIndex(static_cast<int>(mMingle.scaleMode), juce::dontSendNotification);
    LowSetFieldValue(mCutRange.getFromField(), mMingle.cutDurMin);
    LowSetFieldValue(mCutRange.getToField(), mMingle.cutDurMax);
    LowSetFieldValue(mCoeffRange.getFromField(), mMingle.scaleCoeffMin);
    LowSetFieldValue(mCoeffRange.getToField(), mMingle.scaleCoeffMax);
    // Fixed pieces keep their scale: the range does not apply.
    JCInspEditorEnabled(mCoeffRange, mMingle.scaleMode != kQVZxperMingleFixed, "1.000");
    LowSetFieldValue(mJumpField, mMingle.jumpMax);
    // Scaled pieces last up to the largest coefficient times as long: the
    // tracks could end that much later, which the command refuses beyond
    // the playable limit.
    AKTimeIntv const part = mHost->GetCurrentTimeSelOrFullIntv();
    double const after = std::max(0.0, mHost->GetTracksEnd() - part.end);
    // The end is an upper estimate, so the largest coefficient counts, not the range's average.
    // Fixed pieces count as 1.0, whatever range the record still holds.
    double const longest = mMingle.scaleMode == kQVZxperMingleFixed ? 1.0 : mMingle.scaleCoeffMax;
    // For a part from 10 to 20, tracks ending at 60 and a largest coefficient of 1.5, this is 10 +
    // 15 + 40 = 65.
    std::string const note = LowTracksEndNote(part.beg + CInspIntvDuration(part) * longest + after);
    LowSetApplyState(note.empty(), note);
}

void CInspMiniDialogZxperMingle::GetCommandParameters(AKDictionary* options) const
{
    mMingle.WriteToDictionary(options);
}

void CInspMiniDialogZxperMingle::comboBoxChanged(juce::ComboBox* combo)
{
    // Without a selected item the index is -1, which the unsigned casts below would turn into a
    // huge value.
    int const index = combo->getSelectedItemIndex();
    if (index < 0)
        return;
    if (combo == &mDistribCombo)
        mMingle.distrib = static_cast<uint32_t>(index);
    else if (combo == &mScaleModeCombo)
        mMingle.scaleMode = static_cast<uint32_t>(index);
    else
        return;
    mMingle.Check();
    RefreshAllParams();
}

void CInspMiniDialogZxperMingle::textEditorChanged(juce::TextEditor* editor, bool returnKey)
{
    // The range boxes report through their inner fields, so the sender is compared with these and
    // not with the box. Each bound is stored alone, and Check then sees the record with both.
    if (editor == &mCutRange.getFromField()) {
        mMingle.cutDurMin = mCutRange.getFromField().getValueLow();
    } else if (editor == &mCutRange.getToField()) {
        mMingle.cutDurMax = mCutRange.getToField().getValueLow();
    } else if (editor == &mCoeffRange.getFromField()) {
        mMingle.scaleCoeffMin = mCoeffRange.getFromField().getValueLow();
    } else if (editor == &mCoeffRange.getToField()) {
        mMingle.scaleCoeffMax = mCoeffRange.getToField().getValueLow();
    } else if (editor == &mJumpField) {
        double const jump = mJumpField.getValueLow();
        // Cut to a whole number and capped like the repeat count: 3.9 gives 3, zero or less gives
        // 0.
        mMingle.jumpMax = jump > 0.0 ? static_cast<uint32_t>(std::min(jump, 1e9)) : 0;
    } else {
        return;
    }
    mMingle.Check();
    LowAfterFieldChange(returnKey);
}

void CInspMiniDialogZxperMingle::resized()
{
    CInspMiniDialog::resized();
    LowPlaceLine(mDistribLabel, mDistribCombo, 12);
    LowPlaceLine(mCutLabel, mCutRange, 44);
    LowPlaceLine(mScaleModeCombo, mCoeffRange, 76);
    JCAutoResizer const r = LowResizer();
    r.SetBounds(&mJumpLabel, 12, 108, 100, 24, kJCAnchorLeft | kJCAnchorTop);
    // As wide as one field of the range box above.
    int const fieldWidth = (mCutRange.getWidth() - JCBoxValueRange::kLabelWidth) / 2;
    // Left edge and width come from the cut range box, so that box must be placed first; only the
    // height on the page comes from the resizer. A box 230 wide with a label of 30 would give a
    // field of 100, and one narrower than its label gives 0, not a negative width.
    mJumpField.setBounds(mCutRange.getX(), r.Bind(124, 108, 104, 24, kJCAnchorLeft | kJCAnchorTop).getY(),
                         std::max(0, fieldWidth), 24);
}
