#pragma once

// CInspMidiView: the MIDI strip along the bottom of a document window:
// the MIDI patcher of the one selected object (a row per mappable
// parameter), the options panel beside it, and a message over the table
// when nothing or several objects are selected. It follows the selection of
// the window's tree selector as the inspector column does: shown, it holds
// select-mode bit 4 and receives idle calls; hidden, neither, and the object
// it showed stops learning.
//
// Learning never outlives the object shown: selecting another object or
// hiding the strip switches learning off on the one shown before.
//
// Threads: NotifyMidiViewNeedsUpdate runs on the MIDI input thread and only
// raises the table's atomic "learned" flag while the strip is shown; the
// rows catch up on the message thread's next idle pass. Everything else
// runs on the message thread.

#include "app/documents/CDocMidiViewLink.h"
#include "app/toolkit/JCIdlingCenter.h"
#include "app/toolkit/JCLabel.h"
#include "app/toolkit/JCComponentHilitable.h"
#include "foundation/values/AKStamps.h"
#include "insp/midi/CInspMidiPatcherOptions.h"
#include "insp/midi/CInspMidiPatcherTable.h"
#include "insp/view/CInspHeadTitle.h"
#include "tree/nodes/AKNodeID.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

class AKTreeActionParam;
class CDocWindow;
class CDocument;
class CRendererBridge;
class CTreeSelector;
class QVDocument;

class CInspMidiView : public JCComponentHilitable,
                      public juce::Button::Listener,
                      public JCIdlingClient,
                      public CDocMidiViewLink
{
public:
    // The strip of a window's document view: the selector is the bridge's.
    CInspMidiView(CDocument* document, CRendererBridge* bridge);
    // The strip on a given selector (not owned; null: found later through
    // the document's view).
    CInspMidiView(QVDocument* document, CTreeSelector* selector);
    ~CInspMidiView() override;

    // Shows or hides the strip (select-mode bit, idle calls and the end of
    // learning follow the visibility).
    void OpenView(bool show);
    void visibilityChanged() override;
    void resized() override;
    void idlingCallback() override;
    void buttonClicked(juce::Button* button) override;
    // Command results are not used: the selection's stamp carries changes.
    void ListenToGandler(AKTreeActionParam const&) {}
    void NotifyMidiViewNeedsUpdate(QVMidiResult const& result) override;

    // Rereads the selection (the empty one without useSelection): the object
    // shown, the message, the table and the options.
    void UpdateTreeSelInfo(bool useSelection);

    CInspHeadTitle& GetHeadTitle() { return mHeadTitle; }
    CInspMidiPatcherView& GetPatcherView() { return mPatcherView; }
    CInspMidiPatcherTable& GetTable() { return mTable; }
    CInspMidiPatcherOptions& GetOptions() { return mOptions; }
    JCLabel& GetInfoLabel() { return mInfo; }

private:
    CTreeSelector* LowFindTreeSelector();

    QVDocument* mDocument;
    CTreeSelector* mSelector;
    unsigned int mLastSelStamp = kAKNullStampSync;
    AKNodeID mShownID = kAKNullNodeID;
    CInspHeadTitle mHeadTitle;
    CInspMidiPatcherTable mTable;
    CInspMidiPatcherView mPatcherView;
    CInspMidiPatcherOptions mOptions;
    JCLabel mInfo;
    bool mHoldsSelectMode = false;
    std::atomic<bool> mShown{false};
};

// What the document view's factory returns for a window's MIDI strip: a new
// strip owned by the caller, which takes its tree selector from the
// document's view when first shown or idled.
juce::Component* CInspMidiViewCreate(CDocument* document, CDocWindow* window);
