#pragma once

// The mini dialogs of the experimental transforms: Scale (a time
// coefficient, shown also as a transposition and a resulting duration),
// Repeat (copies of the part at growing coefficients) and Mingle (random
// pieces, rescaled and shuffled). Each edits its
// engine record in place and lets it clamp itself.

#include "app/toolkit/JCComboBox.h"
#include "app/toolkit/JCBoxSoundFormat.h"
#include "engine/tracks/QVTrackParamZxperMingle.h"
#include "engine/tracks/QVTrackParamZxperScale.h"
#include "insp/dialogs/CInspMiniDialog.h"

// The shared rows of Scale and Repeat: direction and coefficient,
// transposition, result, reversed toggle.
class CInspMiniDialogZxperCoeff : public CInspMiniDialog
{
public:
    CInspMiniDialogZxperCoeff(CInspMiniDialogHost* host, QVCommandInfo const& command,
                              QVTrackParamZxperScaleBase* record, juce::String const& reversedText);

    void RefreshAllParams() override;
    // "ZxperScale": "AbsCoeff", "Expanded", "Reversed", "RepeatCount".
    void GetCommandParameters(AKDictionary* options) const override;
    void buttonClicked(juce::Button* button) override;
    void comboBoxChanged(juce::ComboBox* combo) override;
    void textEditorChanged(juce::TextEditor* editor, bool returnKey) override;
    void resized() override;

    JCComboBox& GetDirectionCombo() { return mDirectionCombo; }
    JCTextEditor& GetCoeffField() { return mCoeffField; }
    JCTextEditor& GetTransposeField() { return mTransposeField; }
    JCTextEditor& GetResultField() { return mResultField; }
    juce::ToggleButton& GetReversedToggle() { return mReversedToggle; }

protected:
    // The part's length: the command interval.
    double LowPartDuration() const { return CInspIntvDuration(mHost->GetCurrentTimeSelOrFullIntv()); }
    virtual double LowResultDuration(double part) const = 0;
    // Where the result starts: the part's begin (Scale) or end (Repeat).
    virtual double LowResultBegin(AKTimeIntv part) const = 0;
    virtual void LowWantResultDuration(double wanted, double part) = 0;
    virtual bool LowCanApply() const = 0;
    // Why the tracks could not play the result ("" when they can): they
    // would end beyond the playable limit, infinitely or at no number.
    std::string LowResultEndNote() const;

    QVTrackParamZxperScaleBase* mRecord;
    JCComboBox mDirectionCombo;
    JCTextEditor mCoeffField{kJCTextEditFormat_FloatPositive, 0};
    JCLabel mTransposeLabel;
    JCTextEditor mTransposeField{kJCTextEditFormat_Float, 0};
    JCLabel mResultLabel;
    JCTextEditor mResultField{kJCTextEditFormat_TimeHMSPositive, 0};
    JCLabel mReversedLabel;
    juce::ToggleButton mReversedToggle;
};

class CInspMiniDialogZxperScale : public CInspMiniDialogZxperCoeff
{
public:
    explicit CInspMiniDialogZxperScale(CInspMiniDialogHost* host);

    QVTrackParamZxperScale const& GetRecord() const { return mScale; }

private:
    double LowResultDuration(double part) const override;
    double LowResultBegin(AKTimeIntv part) const override { return part.beg; }
    void LowWantResultDuration(double wanted, double part) override;
    bool LowCanApply() const override { return mScale.CanApply(); }

    QVTrackParamZxperScale mScale;
};

class CInspMiniDialogZxperRepeat : public CInspMiniDialogZxperCoeff
{
public:
    explicit CInspMiniDialogZxperRepeat(CInspMiniDialogHost* host);

    void RefreshAllParams() override;
    void textEditorChanged(juce::TextEditor* editor, bool returnKey) override;
    void resized() override;

    JCTextEditor& GetCountField() { return mCountField; }
    QVTrackParamZxperRepeat const& GetRecord() const { return mRepeat; }

private:
    double LowResultDuration(double part) const override { return mRepeat.ResultDur(part); }
    double LowResultBegin(AKTimeIntv part) const override { return part.end; }
    void LowWantResultDuration(double, double) override {}
    bool LowCanApply() const override { return mRepeat.CanApply(); }

    QVTrackParamZxperRepeat mRepeat;
    JCLabel mCountLabel;
    JCTextEditor mCountField{kJCTextEditFormat_IntegerPositive, 4};
};

class CInspMiniDialogZxperMingle : public CInspMiniDialog
{
public:
    explicit CInspMiniDialogZxperMingle(CInspMiniDialogHost* host);

    void RefreshAllParams() override;
    // "ZxperMingle": "Distrib", "ScaleMode", "JumpMax", "CutDurMin",
    // "CutDurMax", "ScaleCoeffMin", "ScaleCoeffMax".
    void GetCommandParameters(AKDictionary* options) const override;
    void comboBoxChanged(juce::ComboBox* combo) override;
    void textEditorChanged(juce::TextEditor* editor, bool returnKey) override;
    void resized() override;

    JCComboBox& GetDistribCombo() { return mDistribCombo; }
    JCComboBox& GetScaleModeCombo() { return mScaleModeCombo; }
    JCBoxValueRange& GetCutRange() { return mCutRange; }
    JCBoxValueRange& GetCoeffRange() { return mCoeffRange; }
    JCTextEditor& GetJumpField() { return mJumpField; }
    QVTrackParamZxperMingle const& GetRecord() const { return mMingle; }

private:
    QVTrackParamZxperMingle mMingle;
    JCLabel mDistribLabel;
    JCComboBox mDistribCombo;
    JCLabel mCutLabel;
    JCBoxValueRange mCutRange{kJCTextEditFormat_FloatPositive, 0};
    JCComboBox mScaleModeCombo;
    JCBoxValueRange mCoeffRange{kJCTextEditFormat_FloatPositive, 0};
    JCLabel mJumpLabel;
    JCTextEditor mJumpField{kJCTextEditFormat_IntegerPositive, 4};
};
