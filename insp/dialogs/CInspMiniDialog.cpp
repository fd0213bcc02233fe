/*
 * Runs one command from a small option panel and tracks whether its result can still be undone
 * from there. Field commits go through textEditorChanged, which a derived dialog overrides; Apply,
 * or Return in an unedited field, reaches FinalizeMiniDialog, which collects the options and has
 * the host execute them. Two history positions, one taken at activation and one after each
 * successful apply, decide when Undo shows. Layout helpers place controls on a 240 by 400
 * reference that follows the panel's size.
 */
#include "insp/dialogs/CInspMiniDialog.h"

#include "app/toolkit/JCStrings.h"
#include "engine/environment/QVLocale.h"
#include "engine/objects/QVPlayableConstants.h"
#include "insp/view/CInspView.h"

#include <cstdio>

CInspMiniDialog::CInspMiniDialog(CInspMiniDialogHost* host, QVCommandInfo const& command, bool staysOpen)
    : mHost(host), mCommandID(command.GetCommandID()), mStaysOpen(staysOpen)
{
    mApplyButton.setButtonText(AK2JCString(command.GetButtonLabel()));
    mApplyButton.addShortcut(juce::KeyPress(juce::KeyPress::returnKey));
    mApplyButton.addListener(this);
    addAndMakeVisible(mApplyButton);
    mUndoButton.setButtonText(juce::String(QVLocaleGetString("Undo")));
    mUndoButton.addListener(this);
    // Added without being made visible: Undo appears once UpdateButtonApplyState finds an own
    // command to undo.
    addChildComponent(mUndoButton);
    setVisible(false);
}

double CInspIntvDuration(AKTimeIntv const& intv) { return intv.end > intv.beg ? intv.end - intv.beg : 0.0; }

void CInspMiniDialog::ActivateMiniDialog(bool on)
{
    if (on) {
        // Both marks start at the current position, so entries made before this opening never
        // count as the dialog's own, even with the same command ID.
        mActivationPosition = mHost->GetCurrentHistoryActionIndex();
        mAppliedPosition = mActivationPosition;
        mUndoButton.setVisible(false);
        RefreshAllParams();
    }
    setVisible(on);
}

// Opened at position 5, an apply moves history to 6 and entry 5 is checked for the command ID. A
// later edit elsewhere gives 7, past the applied mark, and hides Undo; undoing back to 5 hides it
// too. The first test also keeps position - 1 from wrapping below zero.
bool CInspMiniDialog::IsOwnCommandLatest() const
{
    unsigned int const position = mHost->GetCurrentHistoryActionIndex();
    return position > mActivationPosition && position <= mAppliedPosition &&
           mHost->GetHistoryActionCommandID(position - 1) == mCommandID;
}

void CInspMiniDialog::UpdateButtonApplyState() { mUndoButton.setVisible(IsOwnCommandLatest()); }

void CInspMiniDialog::FinalizeMiniDialog(bool apply)
{
    if (apply) {
        AKDictionary options;
        GetCommandParameters(&options);
        unsigned int const before = mHost->GetCurrentHistoryActionIndex();
        int const status = mHost->ExecuteCommand(mCommandID, options, nullptr);
        unsigned int const after = mHost->GetCurrentHistoryActionIndex();
        // A command that adds no history entry leaves the mark where it was, so a refused apply
        // does not claim entries.
        if (after > before)
            mAppliedPosition = after;
        if (mStaysOpen || status < 0) {
            UpdateButtonApplyState();
            return;
        }
    }
    mHost->CloseMiniDialog();
}

void CInspMiniDialog::buttonClicked(juce::Button* button)
{
    if (button == &mApplyButton) {
        FinalizeMiniDialog(true);
    } else if (button == &mUndoButton) {
        // Only the dialog's own command: an edit made elsewhere since stays.
        if (IsOwnCommandLatest())
            mHost->ExecuteCommandUndo();
        // Checked again after the undo: with two applies in a row, the earlier one is now the
        // latest entry and the button stays.
        UpdateButtonApplyState();
    }
}

void CInspMiniDialog::textEditorFocusLost(juce::TextEditor& editor)
{
    if (IsFieldEdited(editor))
        textEditorChanged(&editor, false);
}

void CInspMiniDialog::textEditorReturnKeyPressed(juce::TextEditor& editor)
{
    // An edited field leaves the apply to the textEditorChanged override, since the base version
    // does nothing; an unedited one applies directly.
    if (IsFieldEdited(editor))
        textEditorChanged(&editor, true);
    else
        LowAfterFieldChange(true);
}

void CInspMiniDialog::LowSetFieldValue(JCTextEditor& field, double value)
{
    field.setValueLow(value, false);
    // The text is read back from the field rather than built from the value, so later comparisons
    // use exactly what the field shows, rounding included.
    mWritten[&field] = field.getText();
}

void CInspMiniDialog::LowSetFieldText(juce::TextEditor& field, juce::String const& text)
{
    field.setText(text, false);
    mWritten[&field] = field.getText();
}

bool CInspMiniDialog::IsFieldEdited(juce::TextEditor const& field) const
{
    auto const written = mWritten.find(&field);
    // A field the dialog has never written counts as edited, so its content is committed even if
    // the user left it alone.
    return written == mWritten.end() || written->second != field.getText();
}

void CInspMiniDialog::LowAfterFieldChange(bool returnKey)
{
    if (returnKey)
        FinalizeMiniDialog(true);
    else
        RefreshAllParams();
}

// The host is asked about the current options only when the caller would enable Apply. Its refusal
// then replaces whyNot as the note; whyNot is used when the caller itself disables the button.
void CInspMiniDialog::LowSetApplyState(bool enabled, std::string const& whyNot)
{
    std::string refused;
    if (enabled) {
        AKDictionary options;
        GetCommandParameters(&options);
        refused = mHost->WhyCommandRefuses(mCommandID, options);
        enabled = refused.empty();
    }
    GetApplyButton().setEnabled(enabled);
    std::string const note = enabled ? std::string() : !refused.empty() ? "Apply is off: " + refused + "." : whyNot;
    // An unchanged note ends here, sparing the host a notice update on every refresh.
    if (note == mApplyNote)
        return;
    mApplyNote = note;
    mHost->UpdateMiniDialogNotice();
}

std::string CInspMiniDialog::LowTracksEndNote(double end)
{
    // An end exactly at the limit is still accepted.
    if (end <= kQVPlayableTimeFar)
        return std::string();
    char text[160];
    std::snprintf(text, sizeof(text), "Apply is off: the tracks would end beyond %.0f seconds, the most a track plays.",
                  kQVPlayableTimeFar);
    return text;
}

void CInspMiniDialog::paint(juce::Graphics& g)
{
    g.setColour(juce::Colours::black.withAlpha(0.25f));
    g.fillRect(getLocalBounds().reduced(2));
}

JCAutoResizer CInspMiniDialog::LowResizer() const
{
    return JCAutoResizer(juce::Rectangle<int>(0, 0, kReferenceWidth, kReferenceHeight), getLocalBounds(), 0);
}

void CInspMiniDialog::resized()
{
    JCAutoResizer const r = LowResizer();
    r.SetBounds(&mUndoButton, 12, 364, 100, 24, kJCAnchorLeft | kJCAnchorBottom);
    // On the reference width of 240, the button ends at 124 + 104 = 228, leaving the same margin
    // of 12 as on the left; anchored to both sides, it takes up the change in width.
    r.SetBounds(&mApplyButton, 124, 364, 104, 24, kJCAnchorLeft | kJCAnchorRight | kJCAnchorBottom);
}

void CInspMiniDialog::LowPlaceLine(juce::Component& label, juce::Component& control, int y) const
{
    JCAutoResizer const r = LowResizer();
    r.SetBounds(&label, 12, y, 100, 24, kJCAnchorLeft | kJCAnchorTop);
    r.SetBounds(&control, 124, y, 104, 24, kJCAnchorLeft | kJCAnchorRight | kJCAnchorTop);
}

void CInspMiniDialog::LowPlaceRow(juce::Component& control, int y) const
{
    LowResizer().SetBounds(&control, 12, y, 216, 24, kJCAnchorLeft | kJCAnchorRight | kJCAnchorTop);
}

void CInspMiniDialog::LowSetupLabel(juce::Label& label, juce::String const& text)
{
    label.setText(text, juce::dontSendNotification);
    label.setColour(juce::Label::textColourId, juce::Colours::black);
    addAndMakeVisible(label);
}

void CInspMiniDialog::LowSetupField(juce::TextEditor& field, juce::String const& placeholder)
{
    if (placeholder.isNotEmpty())
        field.setTextToShowWhenEmpty(placeholder, juce::Colours::grey);
    field.setReadOnly(false);
    field.addListener(this);
    addAndMakeVisible(field);
}

void CInspMiniDialog::LowSetupCombo(juce::ComboBox& combo)
{
    // The first item is preselected silently and before the listener is added; items must
    // therefore be in the combo before this call, or nothing is selected.
    if (combo.getNumItems() > 0)
        combo.setSelectedItemIndex(0, juce::dontSendNotification);
    combo.addListener(this);
    addAndMakeVisible(combo);
}

void CInspMiniDialog::LowSetupToggle(juce::ToggleButton& toggle, juce::String const& text)
{
    toggle.setButtonText(text);
    toggle.addListener(this);
    addAndMakeVisible(toggle);
}

void CInspMiniDialog::LowSetupFloatPrecision()
{
    JCTextEditor::setChildrenFloatPrecision(this, CInspView::sIsFloatHighPrecision ? 6 : 3, false);
}
