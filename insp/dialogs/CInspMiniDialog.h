#pragma once

// CInspMiniDialog: the panel of a track-part command that needs options
// before it runs. It keeps its own option values for the life of its
// block, shows what they will do on the current time selection, and on
// Apply hands its command ID and an option dictionary to the block, which
// runs the command on the selected tracks.
//
// A dialog that stays open after applying shows an Undo button, but only
// while the document's latest history entry is its own command: after any
// other edit (the document view, OSC, a script) the button hides, so it
// never undoes someone else's edit.
//
// Message thread only.

#include "app/toolkit/JCAutoResizer.h"
#include "app/toolkit/JCLabel.h"
#include "app/toolkit/JCTextEditor.h"
#include "insp/dialogs/CInspMiniDialogHost.h"
#include "tree/history/QVCommandInfo.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>

class CInspMiniDialog : public CInspMiniDialogSlot,
                        public juce::Button::Listener,
                        public juce::ComboBox::Listener,
                        public juce::TextEditor::Listener
{
public:
    static constexpr int kReferenceWidth = 240;
    static constexpr int kReferenceHeight = 400;

    CInspMiniDialog(CInspMiniDialogHost* host, QVCommandInfo const& command, bool staysOpen);

    int GetCommandID() const override { return mCommandID; }
    void ActivateMiniDialog(bool on) override;
    // Runs the command with the dialog's options (apply), then shows the
    // Undo button or closes; without apply only closes. A dialog whose
    // command was refused stays open, its block telling why.
    void FinalizeMiniDialog(bool apply);
    void UpdateButtonApplyState() override;
    // The option dictionary of the command.
    virtual void GetCommandParameters(AKDictionary* options) const = 0;

    void buttonClicked(juce::Button* button) override;
    void comboBoxChanged(juce::ComboBox*) override {}
    // A committed field: Return (apply) or focus loss (refresh). Only a
    // field whose text the user changed since the dialog wrote it is
    // committed: a value shown rounded is never read back rounded. Return
    // in an unchanged field applies the options as they are.
    virtual void textEditorChanged(juce::TextEditor*, bool /*returnKey*/) {}
    void textEditorFocusLost(juce::TextEditor& editor) override;
    void textEditorReturnKeyPressed(juce::TextEditor& editor) override;

    void paint(juce::Graphics& g) override;
    void resized() override;

    juce::TextButton& GetApplyButton() { return mApplyButton; }
    juce::TextButton& GetUndoButton() { return mUndoButton; }

protected:
    JCAutoResizer LowResizer() const;
    // A label at (12, y) with its control at (124, y); a control over the
    // whole row at (12, y).
    void LowPlaceLine(juce::Component& label, juce::Component& control, int y) const;
    void LowPlaceRow(juce::Component& control, int y) const;
    void LowSetupLabel(juce::Label& label, juce::String const& text);
    void LowSetupField(juce::TextEditor& field, juce::String const& placeholder = {});
    void LowSetupCombo(juce::ComboBox& combo);
    void LowSetupToggle(juce::ToggleButton& toggle, juce::String const& text);
    // The inspector's precision for the dialog's own number fields.
    void LowSetupFloatPrecision();
    // Rewrite a field and remember the text written (see textEditorChanged).
    void LowSetFieldValue(JCTextEditor& field, double value);
    void LowSetFieldText(juce::TextEditor& field, juce::String const& text);
    // Whether the field's text differs from what the dialog last wrote.
    bool IsFieldEdited(juce::TextEditor const& field) const;
    // After a field commit: apply on Return, else refresh.
    void LowAfterFieldChange(bool returnKey);
    // Enables Apply, or not with the reason a person reads under the dialog;
    // an Apply the dialog would enable stays off, with the command's own
    // reason, for a result the command refuses (the host asks it).
    void LowSetApplyState(bool enabled, std::string const& whyNot = {});
    // The reason of an edit whose tracks would end at that time, "" when
    // they can play it.
    static std::string LowTracksEndNote(double end);
    // Whether the latest history entry is this dialog's own command,
    // applied since it was opened.
    bool IsOwnCommandLatest() const;

    CInspMiniDialogHost* mHost;

private:
    int mCommandID;
    bool mStaysOpen;
    unsigned int mActivationPosition = 0;
    unsigned int mAppliedPosition = 0;
    juce::TextButton mApplyButton;
    juce::TextButton mUndoButton;
    std::map<juce::TextEditor const*, juce::String> mWritten;
};

// The length of an interval, 0 when it is empty or reversed.
double CInspIntvDuration(AKTimeIntv const& intv);
