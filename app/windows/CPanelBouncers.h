#pragma once

// CPanelBouncers: the content of the "Current Bounces" window. It lists the
// bounce manager's jobs, newest first, with the format of the file each
// writes, its state (its speed once done), its creation time and its path,
// and lets the user abort one job or all unfinished ones, reveal or import
// a finished job's file and clear the history of finished jobs. With the
// Alt key alone held, "Abort All" and "Import" take the places of "Abort"
// and "Reveal". The panel follows the manager's stamps every 200 ms while
// it shows; the buttons leave the refresh to that pass. Main thread only.

#include <juce_gui_basics/juce_gui_basics.h>

#include "app/toolkit/JCIdlingCenter.h"
#include "app/toolkit/JCLabel.h"
#include "app/toolkit/JCTableListBox.h"
#include "app/windows/CUtilSoundColumns.h"
#include "engine/bounce/QVBouncer.h"

class QVBounceMgr;

// Stripes, separators, scroll bar, last column fitted, selection painted.
constexpr int kCPanelBouncersTableStyle =
    kJCTableStripes | kJCTableSeparators | kJCTableScrollBar | kJCTableFitLastColumn | kJCTablePaintSelection;
constexpr int kCPanelBouncersIdlingPeriod = 200;

class CPanelBouncers : public juce::Component,
                       public juce::Button::Listener,
                       public JCTableListBoxModel,
                       public JCIdlingClient,
                       public CUtilSoundColumns
{
public:
    // After the sound columns:
    enum : int {
        kColumnStatus = kColumnOwn,
        kColumnCreation,
        kColumnPath,
    };

    explicit CPanelBouncers(QVBounceMgr& manager);
    ~CPanelBouncers() override;

    // Reloads the table, selects the remembered job again when it is still
    // listed, writes the status and the buttons' states, takes the stamps.
    void RefreshAll();
    void RefreshButtons();

    // The job of a table row (the newest first); null outside the list.
    QVBouncer* GetBouncerOfRow(int row) const;

    int getNumRows() override;
    void getCellContent(int row, int columnId, int* kind, juce::String* text, juce::Justification* justification,
                        juce::Colour* colour) override;
    void selectedRowsChanged(int lastRowSelected) override;

    void buttonClicked(juce::Button* button) override;
    // Alt alone shows "Abort All" and "Import"; anything else the others.
    void modifierKeysChanged(juce::ModifierKeys const& modifiers) override;
    void visibilityChanged() override;
    void idlingCallback() override;
    void resized() override;

    // "Done (RT)", "Done (x3.0)", "Done (x30)": the speed of a job that wrote
    // that many seconds of sound in that many seconds (0: not measured).
    static juce::String FormatDone(double secondsWritten, double secondsElapsed);
    // The local time of a date in seconds since 1970 as "14h05".
    static juce::String FormatCreation(long long date);

    JCTableListBox& getTable() { return mTable; }
    JCLabel& getStatus() { return mStatus; }
    juce::TextButton& getAbortButton() { return mAbort; }
    juce::TextButton& getAbortAllButton() { return mAbortAll; }
    juce::TextButton& getRevealButton() { return mReveal; }
    juce::TextButton& getImportButton() { return mImport; }
    juce::TextButton& getClearButton() { return mClear; }

private:
    QVBounceMgr& mManager;
    QVBouncerID mSelected = kQVNullBouncerID;
    unsigned int mListStamp;
    unsigned int mStateStamp;
    JCTableListBox mTable;
    JCLabel mStatus;
    juce::TextButton mAbort;
    juce::TextButton mAbortAll;
    juce::TextButton mReveal;
    juce::TextButton mImport;
    juce::TextButton mClear;
    JCLabel mHint;
};

// The panel of the shared window, null before its first showing.
CPanelBouncers* CGetPanelBouncers();
