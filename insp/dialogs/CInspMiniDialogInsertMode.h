#pragma once

// The mini dialogs of the commands that insert or remove: Paste and Silent
// (where to insert: in the tracks at a time, before or after them, before
// or after the time selection, or in its place) and Crop.

#include "app/toolkit/JCComboBox.h"
#include "insp/dialogs/CInspMiniDialog.h"

// The shared insert-mode row and "Insert At" row of Paste and Silent.
class CInspMiniDialogInsertMode : public CInspMiniDialog
{
public:
    CInspMiniDialogInsertMode(CInspMiniDialogHost* host, QVCommandInfo const& command, juce::String const& mode6Text);

    void RefreshAllParams() override;
    void comboBoxChanged(juce::ComboBox* combo) override;
    void textEditorChanged(juce::TextEditor* editor, bool returnKey) override;
    void resized() override;

    int GetMode() const { return mMode; }
    JCComboBox& GetModeCombo() { return mModeCombo; }
    JCTextEditor& GetInsertField() { return mInsertField; }

protected:
    // The rows below the insert row, shown or hidden for the mode.
    virtual void LowRefreshModeRows() = 0;
    // Where tracks ending at that time end once the insertion is made, as
    // far as the dialog knows (the pasted length is the pasteboard's).
    virtual double LowInsertEnd(double end) const { return end; }

    int mMode = 6;
    double mInsertTime = 0.0;
    JCComboBox mModeCombo;
    JCLabel mInsertLabel;
    JCTextEditor mInsertField{kJCTextEditFormat_TimeHMSPositive, 0};
};

class CInspMiniDialogPaste : public CInspMiniDialogInsertMode
{
public:
    explicit CInspMiniDialogPaste(CInspMiniDialogHost* host);

    // "Mode" (7 for a replacement keeping the pasted duration), "TimeAt".
    void GetCommandParameters(AKDictionary* options) const override;
    void buttonClicked(juce::Button* button) override;
    void resized() override;

    juce::ToggleButton& GetKeepDurationToggle() { return mKeepToggle; }

private:
    void LowRefreshModeRows() override;

    bool mKeepDuration = true;
    juce::ToggleButton mKeepToggle;
};

class CInspMiniDialogSilent : public CInspMiniDialogInsertMode
{
public:
    explicit CInspMiniDialogSilent(CInspMiniDialogHost* host);

    // "Mode" (6 erases the selection), "TimeAt", "Duration".
    void GetCommandParameters(AKDictionary* options) const override;
    void textEditorChanged(juce::TextEditor* editor, bool returnKey) override;
    void resized() override;

    JCTextEditor& GetDurationField() { return mDurationField; }

private:
    double LowInsertEnd(double end) const override { return end + mDuration; }
    void LowRefreshModeRows() override;

    double mDuration = 1.0;
    JCLabel mDurationLabel;
    JCTextEditor mDurationField{kJCTextEditFormat_TimeHMSPositive, 0};
};

class CInspMiniDialogCrop : public CInspMiniDialog
{
public:
    explicit CInspMiniDialogCrop(CInspMiniDialogHost* host);

    void RefreshAllParams() override;
    // "InPlace".
    void GetCommandParameters(AKDictionary* options) const override;
    void buttonClicked(juce::Button* button) override;
    void resized() override;

    juce::ToggleButton& GetInPlaceToggle() { return mInPlaceToggle; }

private:
    bool mInPlace = true;
    juce::ToggleButton mInPlaceToggle;
};
