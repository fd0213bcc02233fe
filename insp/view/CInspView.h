#pragma once

// CInspView: the inspector column of a document window: a stack of
// blocks (rubrics), each showing and editing one aspect of the window's
// current selection. It reads the selection of the window's tree selector
// and never selects anything itself; it follows the selector's change
// stamp and the blocks follow their objects' stamps on every idle pass
// while the column is shown. The blocks hold their objects by node ID: one
// whose object left the tree (an undo, a deletion) is taken away on the
// next idle pass, even while the selection says nothing new.
//
// The blocks stand one under the other in a scrolled content: a column
// shorter than its blocks scrolls, so that every control of the last block
// can be reached; a column taller than them gives the rest to the block
// that asks for it.
//
// Shown, the column holds select-mode bit 2 of the selector and receives
// idle calls; hidden, neither. Both follow the component's visibility, so
// a window that shows or hides the column directly gets the same effect
// as OpenView.
//
// Message thread only.

#include "app/toolkit/JCIdlingCenter.h"
#include "app/toolkit/JCComponentHilitable.h"
#include "foundation/values/AKStamps.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class AKTreeActionParam;
class CDocWindow;
class CDocument;
class CInspRubric;
class CRendererBridge;
class CTreeSelector;
class QVDocument;

// Indexes of the blocks in the column, top to bottom.
enum CInspRubricIndex : unsigned int {
    kCInspRubricEmpty = 0,
    kCInspRubricObject = 1,
    kCInspRubricSelection = 2,
    kCInspRubricSeqParams = 3,
    kCInspRubricPlayer = 4,
    kCInspRubricTrackParams = 5,
    kCInspRubricTrackRoute = 6,
    kCInspRubricTrackRegions = 7,
    kCInspRubricPlugin = 8,
    kCInspRubricCount = 9
};

class CInspView : public JCComponentHilitable, public JCIdlingClient
{
public:
    // 6 decimals in the blocks' number fields instead of 3; taken once from
    // the preferences before the first column is made (CInspViewCreate).
    static bool sIsFloatHighPrecision;

    // The column of a window's document view: the selector is the bridge's.
    CInspView(CDocument* document, CRendererBridge* bridge);
    // The column on a given selector (not owned; null: found later through
    // the document's view, see CInspViewCreate).
    CInspView(QVDocument* document, CTreeSelector* selector);
    ~CInspView() override;

    // Shows or hides the column (select-mode bit and idle calls follow).
    void OpenView(bool show);
    void visibilityChanged() override;
    void resized() override;
    void idlingCallback() override;
    // Rereads the selection into every block and lays them out.
    void UpdateTreeSelInfo();
    // Command results are not used: the stamps carry every change.
    void ListenToGandler(AKTreeActionParam const&) {}

    CInspRubric* GetRubric(unsigned int index) const;
    unsigned int GetRubricCount() const { return static_cast<unsigned int>(mRubrics.size()); }
    // The scrolled frame of the blocks.
    juce::Viewport& GetViewport() { return mViewport; }

private:
    void LowCreateRubrics();
    void LowSetPlaceOfRubrics();
    // Refreshes and shows the active rubrics (the Empty one when the Object
    // rubric is not), hides the others and lays them out.
    void LowShowActiveRubrics();
    // Takes the selector from the document's view when it was not given.
    CTreeSelector* LowFindTreeSelector();

    QVDocument* mDocument;
    CTreeSelector* mSelector;
    unsigned int mLastSelStamp = kAKNullStampSync;
    juce::Viewport mViewport;
    juce::Component mContent;
    std::vector<std::unique_ptr<CInspRubric>> mRubrics;
    CInspRubric* mRubricEmpty = nullptr;
    CInspRubric* mRubricObject = nullptr;
    bool mHoldsSelectMode = false;
};

// What the document view's factory returns for a window's inspector column:
// a new column owned by the caller. The window's document view may not be
// made yet: the column takes its tree selector from the document's view
// (a CRendererBridge) when first shown or idled. The first call copies the
// preference General.InspFloatHighPrec into sIsFloatHighPrecision.
juce::Component* CInspViewCreate(CDocument* document, CDocWindow* window);
