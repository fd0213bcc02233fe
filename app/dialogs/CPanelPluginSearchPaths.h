#pragma once

// CPanelPluginSearchPaths: the "Plugins Search Paths" dialog. It edits a
// copy of the folders searched for plug-ins: the plug-in formats' standard
// folders, which cannot be removed, and the user's own, each switched on or
// off by its check box. Folders are added with the folder chooser or by
// dropping folders on the dialog. "Ok" writes the copy to the preferences;
// "Cancel", Escape and the close button forget it. Main thread only.

#include <juce_gui_basics/juce_gui_basics.h>

#include "app/toolkit/JCImageButton.h"
#include "app/toolkit/JCLabel.h"
#include "app/toolkit/JCPathsDropTarget.h"
#include "app/toolkit/JCTableListBox.h"
#include "audio/plugins/QVPluginSearchPath.h"
#include "foundation/files/AKFilePath.h"

// Stripes, separators, scroll bar, last column fitted, multiple selection.
constexpr int kCPanelPluginSearchPathsTableStyle =
    kJCTableStripes | kJCTableSeparators | kJCTableScrollBar | kJCTableFitLastColumn | kJCTableMultipleSelection;

class CPanelPluginSearchPaths;

// The check box of a row's first cell.
class CCustomTableCheckBox : public juce::Component, public juce::Button::Listener
{
public:
    explicit CCustomTableCheckBox(CPanelPluginSearchPaths& owner);
    ~CCustomTableCheckBox() override;

    void SetRowAndColumn(int row, int columnId);
    juce::ToggleButton& GetToggle() { return mToggle; }

    void buttonClicked(juce::Button* button) override;
    void resized() override;

private:
    CPanelPluginSearchPaths& mOwner;
    int mRow = -1;
    int mColumnId = 0;
    juce::ToggleButton mToggle;
};

class CPanelPluginSearchPaths : public juce::Component,
                                public juce::Button::Listener,
                                public JCTableListBoxModel,
                                public JCPathsDropTarget
{
public:
    enum : int { kColumnEnabled = 1, kColumnType = 2, kColumnPath = 3 };

    // On the plug-in manager's current list.
    CPanelPluginSearchPaths();
    // On a list of the caller's (tests).
    explicit CPanelPluginSearchPaths(QVPluginSearchPathArray const& paths);
    ~CPanelPluginSearchPaths() override;

    QVPluginSearchPathArray const& GetPaths() const { return mPaths; }
    // A row's check box: its folder is scanned or not.
    void SetRowEnabled(int row, bool enabled);

    // Reloads the table with no row selected, writes the count, UpdateButtons.
    void UpdateTable();
    // Minus and "Reveal" with at least one row selected.
    void UpdateButtons();
    // Adds the folders as enabled user folders; the table then selects them.
    // False when none was added.
    bool AddFolders(AKFilePathArray const& folders);
    // Asks for folders, then AddFolders.
    void DoPathAdd();
    // Removes the selected user folders; beeps when nothing is selected or
    // only standard folders are. Returns how many were removed.
    int DoPathRemove();
    // Reveals the folder of the one selected row; false otherwise.
    bool DoPathReveal();
    // Gives the plug-in manager the paths, writes the preferences file and
    // ends the dialog.
    void DoOk();
    void SelectRows(AKFilePathArray const& folders);

    int getNumRows() override;
    void getCellContent(int row, int columnId, int* kind, juce::String* text, juce::Justification* justification,
                        juce::Colour* colour) override;
    juce::Component* refreshComponentForCell(int row, int columnId, bool selected, juce::Component* existing) override;
    void selectedRowsChanged(int lastRowSelected) override;

    void buttonClicked(juce::Button* button) override;
    void paint(juce::Graphics& g) override;
    void resized() override;

    JCTableListBox& getTable() { return mTable; }
    JCLabel& getCount() { return mCount; }
    juce::Button& getMinusButton() { return mMinus; }

private:
    void PathsDropped(AKFilePathArray const& paths) override;

    QVPluginSearchPathArray mPaths;
    JCTableListBox mTable;
    JCImageButton mPlus;
    JCImageButton mMinus;
    JCLabel mCount;
    JCLabel mHint;
    juce::TextButton mReveal;
    juce::TextButton mCancel;
    juce::TextButton mOk;
};

// Runs the dialog modally, centred around the component's window (on the
// screen without one); on "Ok" the folders are written to the preferences.
// True when it ended with "Ok".
bool DoDialogPluginSearchPaths(juce::Component const* parent);
