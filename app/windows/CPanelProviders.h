#pragma once

// CPanelProviders: the content of the "Loaded Sounds" window. It lists every
// sound file the provider manager holds for the open documents, sorted by
// file name, with its format, load state and memory charge, and runs the
// engine's sound commands: load, purge unused, retrieve lost, replace one
// sound, and reveal a file (on this system the file's folder opens: the
// file itself cannot be selected there). Sound files dropped on the panel
// are loaded. It follows the manager's stamps every 200 ms while it shows.
// Main thread only.

#include <juce_gui_basics/juce_gui_basics.h>

#include "app/toolkit/JCIdlingCenter.h"
#include "app/toolkit/JCImageButton.h"
#include "app/toolkit/JCLabel.h"
#include "app/toolkit/JCPathsDropTarget.h"
#include "app/toolkit/JCTableListBox.h"
#include "app/windows/CUtilSoundColumns.h"
#include "audio/providers/QVProviderID.h"
#include "foundation/files/AKFilePath.h"

class QVProvider;
class QVProviderMgr;

// Stripes, separators, scroll bar, last column fitted, selection painted.
constexpr int kCPanelProvidersTableStyle =
    kJCTableStripes | kJCTableSeparators | kJCTableScrollBar | kJCTableFitLastColumn | kJCTablePaintSelection;
constexpr int kCPanelProvidersIdlingPeriod = 200;

class CPanelProviders : public juce::Component,
                        public juce::Button::Listener,
                        public JCTableListBoxModel,
                        public JCPathsDropTarget,
                        public JCIdlingClient,
                        public CUtilSoundColumns
{
public:
    // After the sound columns:
    enum : int {
        kColumnReader = kColumnOwn,
        kColumnStatus,
        kColumnCharge,
        kColumnPath,
    };

    explicit CPanelProviders(QVProviderMgr const& manager);
    ~CPanelProviders() override;

    // Reloads the table and paints again the rows in view that changed,
    // selects the remembered sound again when it is still listed, writes
    // the status, the buttons' states, takes the stamps.
    void RefreshAll();

    // The sound of a table row; null outside the list.
    QVProvider* GetProviderOfRow(int row) const;
    QVProviderID GetSelectedProvider() const { return mSelected; }

    int getNumRows() override;
    void getCellContent(int row, int columnId, int* kind, juce::String* text, juce::Justification* justification,
                        juce::Colour* colour) override;
    void selectedRowsChanged(int lastRowSelected) override;

    void buttonClicked(juce::Button* button) override;
    void visibilityChanged() override;
    void idlingCallback() override;
    void paint(juce::Graphics& g) override;
    void resized() override;

    JCTableListBox& getTable() { return mTable; }
    JCLabel& getStatus() { return mStatus; }
    juce::Button& getPlusButton() { return mPlus; }
    juce::Button& getMinusButton() { return mMinus; }
    juce::TextButton& getReplaceButton() { return mReplace; }
    juce::TextButton& getRevealButton() { return mReveal; }
    juce::TextButton& getRetrieveButton() { return mRetrieve; }

private:
    // Loads the dropped sounds; selects the one sound dropped alone.
    void PathsDropped(AKFilePathArray const& paths) override;

    QVProviderMgr const& mManager;
    QVProviderID mSelected = kQVNullProviderID;
    unsigned int mListStamp;
    unsigned int mStateStamp;
    JCTableListBox mTable;
    JCImageButton mPlus;
    JCImageButton mMinus;
    JCLabel mStatus;
    JCLabel mHint;
    juce::TextButton mReplace;
    juce::TextButton mReveal;
    juce::TextButton mRetrieve;
};

// The panel of the shared window, null before its first showing.
CPanelProviders* CGetPanelProviders();
