#pragma once

// The "Plugins Preset" dialog: lists the presets saved for each audio
// plug-in and lets the user rename and remove them. It edits the preset
// manager directly; "Cancel" puts back the copy taken when it opened.
//
// Keys, wherever the focus is in the window: backspace (and delete in the
// table) removes the selected presets, except while the name field takes
// it; Return in the name field renames; Escape cancels.

#include <juce_gui_basics/juce_gui_basics.h>

#include "app/dialogs/JCWindowShortcuts.h"
#include "app/toolkit/JCComboBox.h"
#include "app/toolkit/JCLabel.h"
#include "app/toolkit/JCTableListBox.h"
#include "audio/plugins/QVPluginDesc.h"
#include "foundation/containers/ATNumberArray.h"
#include "foundation/text/AKStringArray.h"
#include "foundation/values/AKDictionary.h"

class QVPluginPresetMgr;

// The table's style: stripes, separators, scroll bar, last column fitted,
// multiple selection.
constexpr int kCPanelPluginPresetsTableStyle =
    kJCTableStripes | kJCTableSeparators | kJCTableScrollBar | kJCTableFitLastColumn | kJCTableMultipleSelection;

class CPanelPluginPresets : public juce::Component,
                            public juce::Button::Listener,
                            public juce::ComboBox::Listener,
                            public juce::TextEditor::Listener,
                            public JCTableListBoxModel
{
public:
    explicit CPanelPluginPresets(QVPluginPresetMgr& manager);
    ~CPanelPluginPresets() override;

    // Reloads the current plug-in's names and dates, redraws the table with
    // no row selected, then UpdateButtons.
    void UpdateTable();
    // The name field and "Rename" only with exactly one row selected (the
    // field then shows its name, else it is emptied), "Remove" with at least
    // one; the message hidden.
    void UpdateButtons();

    int getNumRows() override;
    void getCellContent(int row, int columnId, int* kind, juce::String* text, juce::Justification* justification,
                        juce::Colour* colour) override;
    void selectedRowsChanged(int lastRowSelected) override;
    void deleteKeyPressed(int lastRowSelected) override;

    void buttonClicked(juce::Button* button) override;
    void comboBoxChanged(juce::ComboBox* box) override;
    void textEditorReturnKeyPressed(juce::TextEditor& editor) override;
    // Backspace and Escape, as the window's shortcuts; false for other keys.
    bool HandleShortcut(juce::KeyPress const& key);
    void parentHierarchyChanged() override;
    void resized() override;

    QVPluginDescUID getCurrentPlugin() const { return mCurrentPlugin; }

    // The controls, for tests.
    JCComboBox& getChooser() { return mChooser; }
    JCTableListBox& getTable() { return mTable; }
    juce::TextEditor& getNameField() { return mNameField; }
    JCLabel& getMessage() { return mMessage; }
    juce::TextButton& getRenameButton() { return mRenameButton; }
    juce::TextButton& getRemoveButton() { return mRemoveButton; }
    juce::TextButton& getOkButton() { return mOkButton; }

private:
    void DoRename();
    void DoRemove();
    // Writes the presets file, then ends the dialog.
    void DoOk();
    void DoCancel();

    QVPluginPresetMgr& mManager;
    AKDictionary mSavedPresets;
    QVPluginDescUID mCurrentPlugin = kQVNullPluginDescUID;
    QVPluginDescArray mPlugins;
    AKStringArray mNames;
    ATNumberArray<unsigned int, unsigned int, 32> mDates;
    JCComboBox mChooser;
    JCTableListBox mTable;
    juce::TextEditor mNameField;
    JCLabel mMessage;
    juce::TextButton mRenameButton;
    juce::TextButton mRemoveButton;
    juce::TextButton mCancelButton;
    juce::TextButton mOkButton;
    // The panel's shortcuts, heard by its window before the window itself
    // (which would close on Escape without restoring) and before anything
    // else when no component inside has the focus.
    JCWindowShortcuts mShortcuts{[this](juce::KeyPress const& key) { return HandleShortcut(key); }};
};

// Runs the dialog modally on the shared preset manager, centred on the
// screen. True when it ended with "Ok".
bool DoDialogPluginPresets();
