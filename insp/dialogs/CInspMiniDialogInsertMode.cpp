/*
 * Offers the settings of commands that insert into, replace or crop track time, and writes them as
 * command options. Paste and Silent share a base that owns the mode and the insertion time; its
 * RefreshAllParams corrects the mode, fills the shared rows, calls LowRefreshModeRows for the
 * derived rows, and last decides whether Apply is on. LowInsertEnd lets a derived dialog add the
 * length it knows to that decision. Crop stands apart, with a single toggle. User changes go into
 * the members first, and the controls are set from these.
 */
#include "insp/dialogs/CInspMiniDialogInsertMode.h"

#include "control/commands/QVCommands.h"
#include "engine/environment/QVLocale.h"
#include "engine/handler/QVTreeHandler.h"
#include "engine/objects/QVPlayableConstants.h"
#include "foundation/values/AKValueTyped.h"

#include <algorithm>

namespace {

juce::String Loc(char const* text) { return juce::String(QVLocaleGetString(text)); }

// Modes run from 1 to this number and double as the combo's item IDs.
constexpr int kModeCount = 6;

}  // namespace

// --- Insert modes ---

CInspMiniDialogInsertMode::CInspMiniDialogInsertMode(CInspMiniDialogHost* host, QVCommandInfo const& command,
                                                     juce::String const& mode6Text)
    : CInspMiniDialog(host, command, true)
{
    char const* const texts[] = {"Insert in Track(s)", "Prepend to Track(s)", "Append to Track(s)",
                                 "Prepend to Selection", "Append to Selection"};
    // Item IDs are the modes themselves, so the selected ID can be stored as mMode directly; mode
    // 1 takes texts[0]. JUCE keeps ID 0 for "nothing selected".
    for (int mode = 1; mode <= 5; ++mode)
        mModeCombo.addItem(Loc(texts[mode - 1]), mode);
    mModeCombo.addItem(mode6Text, kQVInsertModeReplace);
    LowSetupCombo(mModeCombo);
    LowSetupLabel(mInsertLabel, Loc("Insert At"));
    LowSetupField(mInsertField);
}

void CInspMiniDialogInsertMode::RefreshAllParams()
{
    // The modes of the selection need one.
    bool const hasSelection = CInspIntvDuration(mHost->GetCurrentTimeSel()) > 0.0;
    // mMode starts at 6, so without a time selection the dialog opens on the append mode. The
    // stored mode itself changes: selecting time later enables the items again but does not bring
    // the former mode back.
    if (!hasSelection && mMode > kQVInsertModeAppend)
        mMode = kQVInsertModeAppend;
    for (int mode = kQVInsertModePrependToSpan; mode <= kModeCount; ++mode)
        mModeCombo.setItemEnabled(mode, hasSelection);
    mModeCombo.setSelectedId(mMode, juce::dontSendNotification);
    bool const atTime = mMode == kQVInsertModeAt;
    // Outside the insert-at-time mode the disabled field shows the host's time, with -1
    // (undefined) shown as 0. mInsertTime is left alone, so the typed time returns with its mode.
    double shown = mInsertTime;
    if (!atTime) {
        shown = mHost->GetCurrentInsertTimeForMode(mMode);
        if (shown < 0.0)
            shown = 0.0;
    }
    LowSetFieldValue(mInsertField, shown);
    mInsertField.setEnabled(atTime);
    LowRefreshModeRows();
    // An insertion moves the tracks' ends: one the tracks could not play is
    // not offered (the track ends where it ended, or at the insertion past
    // it, plus what is inserted).
    bool const inserting = mMode < kQVInsertModeReplace;
    // With tracks ending at 60 and an insertion at 70, the end counted is 70; a silence of 5 makes
    // it 75. Paste adds nothing, as the base LowInsertEnd returns the end unchanged. Replacing
    // skips the test and leaves Apply on.
    std::string const note = inserting ? LowTracksEndNote(LowInsertEnd(std::max(mHost->GetTracksEnd(), shown))) : "";
    LowSetApplyState(note.empty(), note);
}

void CInspMiniDialogInsertMode::comboBoxChanged(juce::ComboBox* combo)
{
    if (combo != &mModeCombo || mModeCombo.getSelectedId() <= 0)
        return;
    mMode = mModeCombo.getSelectedId();
    // The mode decides the enabled field, the visible rows and the Apply state, so everything is
    // refreshed; the refresh selects the item without notification and does not come back here.
    RefreshAllParams();
}

void CInspMiniDialogInsertMode::textEditorChanged(juce::TextEditor* editor, bool returnKey)
{
    if (editor != &mInsertField)
        return;
    // The field is enabled only in the insert-at-time mode, so typing sets the stored time only
    // there.
    mInsertTime = mInsertField.getValueLow();
    LowAfterFieldChange(returnKey);
}

void CInspMiniDialogInsertMode::resized()
{
    CInspMiniDialog::resized();
    LowPlaceRow(mModeCombo, 12);
    LowPlaceLine(mInsertLabel, mInsertField, 44);
}

// --- Paste ---

CInspMiniDialogPaste::CInspMiniDialogPaste(CInspMiniDialogHost* host)
    : CInspMiniDialogInsertMode(host, kQVCmd_TrackPartPaste, Loc("Replace Selection"))
{
    LowSetupToggle(mKeepToggle, Loc("Keep Clipboard Duration"));
    LowSetupFloatPrecision();
}

void CInspMiniDialogPaste::LowRefreshModeRows()
{
    // The insert row and the toggle are shown in turn, one for inserting and one for replacing.
    bool const replace = mMode == kQVInsertModeReplace;
    mInsertLabel.setVisible(!replace);
    mInsertField.setVisible(!replace);
    mKeepToggle.setVisible(replace);
    mKeepToggle.setToggleState(mKeepDuration, juce::dontSendNotification);
}

void CInspMiniDialogPaste::buttonClicked(juce::Button* button)
{
    if (button == &mKeepToggle) {
        mKeepDuration = mKeepToggle.getToggleState();
        RefreshAllParams();
        return;
    }
    CInspMiniDialogInsertMode::buttonClicked(button);
}

void CInspMiniDialogPaste::GetCommandParameters(AKDictionary* options) const
{
    // The combo has no item for keeping the duration: mMode stays 6 and becomes 7 only in the
    // options sent. With the toggle off 6 is sent, and in other modes the toggle has no effect.
    int const mode = mMode == kQVInsertModeReplace && mKeepDuration ? kQVInsertModeReplaceKeepDur : mMode;
    options->SetValue("Mode", AKValueSetasSInt(mode));
    options->SetValue("TimeAt", AKValueSetasFloat64(mInsertTime));
}

void CInspMiniDialogPaste::resized()
{
    CInspMiniDialogInsertMode::resized();
    // Same height as the insert row; LowRefreshModeRows keeps the two from being visible together.
    LowPlaceRow(mKeepToggle, 44);
}

// --- Silent ---

CInspMiniDialogSilent::CInspMiniDialogSilent(CInspMiniDialogHost* host)
    : CInspMiniDialogInsertMode(host, kQVCmd_TrackPartSilent, Loc("Erase Selection"))
{
    LowSetupLabel(mDurationLabel, Loc("Duration"));
    LowSetupField(mDurationField);
    LowSetupFloatPrecision();
}

void CInspMiniDialogSilent::LowRefreshModeRows()
{
    // Erasing takes its place from the selection, so neither a time nor a duration is asked for.
    bool const erase = mMode == kQVInsertModeReplace;
    for (juce::Component* row :
         std::initializer_list<juce::Component*>{&mInsertLabel, &mInsertField, &mDurationLabel, &mDurationField})
        row->setVisible(!erase);
    LowSetFieldValue(mDurationField, mDuration);
}

void CInspMiniDialogSilent::textEditorChanged(juce::TextEditor* editor, bool returnKey)
{
    // The duration is this class's own field; the base handles the insert field and ignores
    // others.
    if (editor == &mDurationField) {
        mDuration = mDurationField.getValueLow();
        LowAfterFieldChange(returnKey);
        return;
    }
    CInspMiniDialogInsertMode::textEditorChanged(editor, returnKey);
}

void CInspMiniDialogSilent::GetCommandParameters(AKDictionary* options) const
{
    options->SetValue("Mode", AKValueSetasSInt(mMode));
    options->SetValue("TimeAt", AKValueSetasFloat64(mInsertTime));
    // Sent in erase mode too, although its row is hidden then.
    options->SetValue("Duration", AKValueSetasFloat64(mDuration));
}

void CInspMiniDialogSilent::resized()
{
    CInspMiniDialogInsertMode::resized();
    LowPlaceLine(mDurationLabel, mDurationField, 76);
}

// --- Crop ---

CInspMiniDialogCrop::CInspMiniDialogCrop(CInspMiniDialogHost* host) : CInspMiniDialog(host, kQVCmd_TrackPartCrop, false)
{
    LowSetupToggle(mInPlaceToggle, Loc("Keep Result in Place"));
}

void CInspMiniDialogCrop::RefreshAllParams() { mInPlaceToggle.setToggleState(mInPlace, juce::dontSendNotification); }

void CInspMiniDialogCrop::buttonClicked(juce::Button* button)
{
    // JUCE has already flipped the toggle when the click arrives, so its state is the new value.
    // Other buttons go to the base class.
    if (button == &mInPlaceToggle) {
        mInPlace = mInPlaceToggle.getToggleState();
        RefreshAllParams();
        return;
    }
    CInspMiniDialog::buttonClicked(button);
}

void CInspMiniDialogCrop::GetCommandParameters(AKDictionary* options) const
{
    options->SetValue("InPlace", AKValueSetasBool(mInPlace));
}

void CInspMiniDialogCrop::resized()
{
    CInspMiniDialog::resized();
    LowPlaceRow(mInPlaceToggle, 12);
}
