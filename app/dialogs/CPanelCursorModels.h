#pragma once

// CPanelCursorModels: the "Custom Players" dialog. It lists the custom
// players (the selection models of the shared model manager) with their
// creation dates and renames and removes them at once in the manager;
// "Cancel" (or Escape) puts back what the manager held when the dialog
// opened, "Ok" keeps every change, and so does the window's close button.
// Backspace removes the selected players unless the name field takes it;
// Return in the name field renames. Main thread only.

#include <juce_gui_basics/juce_gui_basics.h>

#include "app/dialogs/JCWindowShortcuts.h"
#include "app/toolkit/JCTableListBox.h"
#include "foundation/values/AKDictionary.h"

class AKTreeSelModel;
class AKTreeSelModelMgr;

// Stripes, separators, scroll bar, last column fitted, multiple selection.
constexpr int kCPanelCursorModelsTableStyle =
    kJCTableStripes | kJCTableSeparators | kJCTableScrollBar | kJCTableFitLastColumn | kJCTableMultipleSelection;
constexpr int kCPanelCursorModelsNameLength = 64;

class CPanelCursorModels : public juce::Component,
                           public juce::Button::Listener,
                           public juce::TextEditor::Listener,
                           public JCTableListBoxModel
{
public:
    enum : int { kColumnName = 1, kColumnDate = 2 };

    explicit CPanelCursorModels(AKTreeSelModelMgr& manager);
    ~CPanelCursorModels() override;

    // The name field and "Rename" with exactly one row selected (the field
    // then shows its name, else it is emptied), "Remove" with at least one.
    void UpdateButtons();
    // The model of a row; null outside the list.
    AKTreeSelModel* GetModelOfRow(int row) const;

    int getNumRows() override;
    void getCellContent(int row, int columnId, int* kind, juce::String* text, juce::Justification* justification,
                        juce::Colour* colour) override;
    void selectedRowsChanged(int lastRowSelected) override;

    void buttonClicked(juce::Button* button) override;
    void textEditorReturnKeyPressed(juce::TextEditor& editor) override;
    // Backspace and Escape, as the window's shortcuts; false for other keys.
    bool HandleShortcut(juce::KeyPress const& key);
    void parentHierarchyChanged() override;
    void resized() override;

    // A creation date as the table shows it: local date, hours and minutes.
    static juce::String FormatDate(unsigned long long date);

    JCTableListBox& getTable() { return mTable; }
    juce::TextEditor& getNameField() { return mNameField; }
    juce::TextButton& getRenameButton() { return mRename; }
    juce::TextButton& getRemoveButton() { return mRemove; }

private:
    void DoRename();
    void DoRemove();

    AKTreeSelModelMgr& mManager;
    AKDictionary mBackup;
    JCTableListBox mTable;
    juce::TextEditor mNameField;
    juce::TextButton mRename;
    juce::TextButton mRemove;
    juce::TextButton mCancel;
    juce::TextButton mOk;
    // Heard by the dialog window before the window itself, which would close
    // on Escape without restoring.
    JCWindowShortcuts mShortcuts{[this](juce::KeyPress const& key) { return HandleShortcut(key); }};
};
