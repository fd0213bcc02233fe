/*
 * Edits one bounce record, mBounce, through a row of controls for each value, and hands it to the
 * command as a dictionary. A combo's change is written into the record, the record checks itself,
 * and the controls are filled again from it, so they show what would be sent. On opening,
 * preference changes are merged into the record before the base class shows the dialog. mFromPrefs
 * serves only to tell which preferences have changed.
 */
#include "insp/dialogs/CInspMiniDialogBounce.h"

#include "control/commands/QVCommands.h"
#include "engine/environment/QVLocale.h"

namespace {

juce::String Loc(char const* text) { return juce::String(QVLocaleGetString(text)); }

}  // namespace

CInspMiniDialogBounce::CInspMiniDialogBounce(CInspMiniDialogHost* host)
    : CInspMiniDialog(host, kQVCmd_TrackPartBounce, false)
{
    mBounce.SetupFromCurrentPrefs();
    // Both records start equal, so the first opening takes over only what the preferences changed
    // since construction.
    mFromPrefs = mBounce;
    GetApplyButton().setButtonText(Loc("Bounce..."));
    LowSetupLabel(mFormatLabel, Loc("Format"));
    mFormatBox.addListener(this);
    addAndMakeVisible(mFormatBox);
    LowSetupLabel(mChannelLabel, Loc("Channels"));
    mChannelBox.addListener(this);
    addAndMakeVisible(mChannelBox);
    LowSetupLabel(mRateLabel, Loc("Sample Rate"));
    mRateBox.addListener(this);
    addAndMakeVisible(mRateBox);
    LowSetupLabel(mDurationLabel, Loc("Duration"));
    LowSetupField(mDurationField, Loc("<Auto>"));
    mDurationField.setEmptyAllowed(true);  // empty: the bounced part's own length
    LowSetupFloatPrecision();
}

void CInspMiniDialogBounce::ActivateMiniDialog(bool on)
{
    // Has to come before the base call, which shows the dialog with fresh values.
    if (on)
        TakeChangedPrefs();
    CInspMiniDialog::ActivateMiniDialog(on);
}

void CInspMiniDialogBounce::TakeChangedPrefs()
{
    QVBounceParam current;
    current.SetupFromCurrentPrefs();
    // Format and PCM info are compared and taken as a pair, so one is not combined with an older
    // value of the other.
    if (current.soundFormat != mFromPrefs.soundFormat || current.pcmInfo != mFromPrefs.pcmInfo) {
        mBounce.soundFormat = current.soundFormat;
        mBounce.pcmInfo = current.pcmInfo;
    }
    if (current.channelCount != mFromPrefs.channelCount)
        mBounce.channelCount = current.channelCount;
    // If the user chose 96000 and the preference stays at 44100, 96000 stays; if the preference
    // goes from 44100 to 48000, 48000 replaces it.
    if (current.sampleRate != mFromPrefs.sampleRate)
        mBounce.sampleRate = current.sampleRate;
    // Stored on each opening, so that one preference change is taken once and does not overwrite a
    // later choice again.
    mFromPrefs = current;
}

void CInspMiniDialogBounce::RefreshAllParams()
{
    mFormatBox.setSoundFormat(mBounce.soundFormat, mBounce.pcmInfo);
    mChannelBox.setChannelCount(mBounce.channelCount, juce::dontSendNotification);
    mRateBox.setSampleRate(mBounce.sampleRate, juce::dontSendNotification);
    if (mBounce.duration > 0.0)
        LowSetFieldValue(mDurationField, mBounce.duration);
    else
        LowSetFieldText(mDurationField, {});  // the "<Auto>" placeholder
    GetApplyButton().setEnabled(mBounce.CanApply(nullptr));
}

void CInspMiniDialogBounce::GetCommandParameters(AKDictionary* options) const { mBounce.WriteToDictionary(options); }

void CInspMiniDialogBounce::comboBoxChanged(juce::ComboBox* combo)
{
    // The format box holds two inner combos and they are the senders; either one rereads both
    // values.
    if (combo == &mFormatBox.getFormatCombo() || combo == &mFormatBox.getDepthCombo()) {
        mBounce.soundFormat = mFormatBox.getSoundFormat();
        mBounce.pcmInfo = mFormatBox.getSoundPCMInfo();
    } else if (combo == &mChannelBox) {
        mBounce.channelCount = mChannelBox.getChannelCount();
    } else if (combo == &mRateBox) {
        mBounce.sampleRate = mRateBox.getSampleRate();
    } else {
        return;
    }
    mBounce.Check();
    RefreshAllParams();
}

void CInspMiniDialogBounce::textEditorChanged(juce::TextEditor* editor, bool returnKey)
{
    if (editor != &mDurationField)
        return;
    // Empty text is caught before the field is read as a number and stored as 0.0, which
    // RefreshAllParams shows as the placeholder.
    mBounce.duration = mDurationField.getText().trim().isEmpty() ? 0.0 : mDurationField.getValueLow();
    mBounce.Check();
    LowAfterFieldChange(returnKey);
}

void CInspMiniDialogBounce::resized()
{
    CInspMiniDialog::resized();
    LowPlaceLine(mFormatLabel, mFormatBox, 12);
    LowPlaceLine(mChannelLabel, mChannelBox, 44);
    LowPlaceLine(mRateLabel, mRateBox, 76);
    LowPlaceLine(mDurationLabel, mDurationField, 108);
}
