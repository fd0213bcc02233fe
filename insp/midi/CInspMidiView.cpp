/*
 * Ties the MIDI strip to the document's selection. Showing and hiding go through
 * visibilityChanged, which switches the select mode, the idle calls and the mShown flag together.
 * While shown, each idle pass compares the selector's change stamp with the last one seen and,
 * when it differs, has UpdateTreeSelInfo turn the selection into an object, its patcher, a message
 * and a rebuilt table. The view itself remembers the shown object by its ID, not by a pointer.
 */
#include "insp/midi/CInspMidiView.h"

#include "app/documents/CDocument.h"
#include "app/toolkit/JCAutoResizer.h"
#include "app/toolkit/JCStrings.h"
#include "control/midi/QVMidiGandler.h"
#include "control/midi/QVMidiPatcher.h"
#include "viewhost/bridge/CRendererBridge.h"
#include "docview/selection/CTreeSelector.h"
#include "engine/objects/QVObjectPoolable.h"
#include "insp/rubrics/CInspRubric.h"
#include "insp/view/CInspTreeSelectorLookup.h"
#include "tree/AKTree.h"

namespace {

constexpr int kReferenceWidth = 800;
constexpr int kReferenceHeight = 400;

}  // namespace

CInspMidiView::CInspMidiView(CDocument* document, CRendererBridge* bridge)
    : CInspMidiView(document, bridge != nullptr ? &bridge->GetRendererTreeSelector() : nullptr)
{}

// The table is declared before the scrolling view and the options, which both take its address
// here, so it is constructed before them and destroyed after them.
CInspMidiView::CInspMidiView(QVDocument* document, CTreeSelector* selector)
    : mDocument(document), mSelector(selector), mHeadTitle(JCLocalised("MIDI"), 255), mTable(document),
      mPatcherView(&mTable), mOptions(document, &mTable)
{
    setName("MidiInspector");
    setVisible(false);
    setInterceptsMouseClicks(true, true);
    if (mHeadTitle.hasClose())
        mHeadTitle.getCloseButton().addListener(this);
    if (mHeadTitle.hasReveal())
        mHeadTitle.getRevealButton().addListener(this);
    mInfo.setColour(juce::Label::textColourId, juce::Colours::grey);
    mInfo.setJustificationType(juce::Justification::centred);
    addAndMakeVisible(mHeadTitle);
    addAndMakeVisible(mPatcherView);
    addAndMakeVisible(mOptions);
    addAndMakeVisible(mInfo);
}

CInspMidiView::~CInspMidiView()
{
    mShown.store(false);
    giveMeIdling(false);
    mHeadTitle.getCloseButton().removeListener(this);
    mHeadTitle.getRevealButton().removeListener(this);
}

CTreeSelector* CInspMidiView::LowFindTreeSelector()
{
    // A selector not found yet is looked for again on the next call; once found it is kept.
    if (mSelector == nullptr)
        mSelector = CInspFindTreeSelector(mDocument);
    return mSelector;
}

void CInspMidiView::OpenView(bool show)
{
    if (show == isVisible())
        return;
    setVisible(show);  // visibilityChanged does the rest
}

void CInspMidiView::visibilityChanged()
{
    bool const shown = isVisible();
    // mHoldsSelectMode is the state last applied, so a repeated notification does not set the mode
    // or the idle calls twice.
    if (shown == mHoldsSelectMode)
        return;
    mHoldsSelectMode = shown;
    if (CTreeSelector* const selector = LowFindTreeSelector())
        selector->SetTreeSelectMode(kCTreeSelectModeMidi, shown);
    giveMeIdling(shown);
    mShown.store(shown);
    if (!shown) {
        // The empty selection gives a null ID, which differs from the ID of an object shown, so
        // that object's learning ends and the rows let go of their patches.
        UpdateTreeSelInfo(false);
        // The first pass after showing again rereads the selection.
        mLastSelStamp = kAKNullStampSync;
    }
}

void CInspMidiView::NotifyMidiViewNeedsUpdate(QVMidiResult const& result)
{
    if (mShown.load())
        mTable.NotifyMidiViewNeedsUpdate(result);
}

void CInspMidiView::UpdateTreeSelInfo(bool useSelection)
{
    CTreeSelector* const selector = LowFindTreeSelector();
    AKTreeSel const& selection = useSelection && selector != nullptr && selector->GetTreeSelectMode() != 0
                                     ? selector->GetCurrentTreeSel()
                                     : kAKNullTreeSel;
    auto* const object =
        static_cast<QVObjectPoolable*>(CInspSingleObjectOfQCast(selection, QVObjectPoolable::_ClassQCastFlag()));
    AKNodeID const id = object != nullptr ? object->GetID() : kAKNullNodeID;
    QVMidiPatcher* const patcher = object != nullptr ? QVMidiGetPatcher(object) : nullptr;

    // Learning is reset only when the object changes, so rereading the same object leaves a
    // running learn alone. The previous object is looked up by ID, since it may have left the tree
    // meanwhile.
    if (id != mShownID) {
        AKTree* const tree = mDocument != nullptr ? mDocument->GetTree() : nullptr;
        if (mShownID != kAKNullNodeID && tree != nullptr) {
            if (auto* const previous = tree->GetObjectT<QVObjectPoolable>(mShownID)) {
                if (QVMidiPatcher* const old = QVMidiPeekPatcher(previous))
                    old->ResetAllModeLearn();
            }
        }
        mShownID = id;
    }

    // The message depends on the node count alone: one selected node that yields no patcher still
    // hides it and leaves the table without rows.
    unsigned int const count = selection.CountNodes();
    if (count >= 2) {
        mInfo.setText(JCLocalised("<Multiple Selection>"), juce::dontSendNotification);
        mInfo.setVisible(true);
    } else if (count == 0) {
        mInfo.setText(JCLocalised("Select an Object to Inspect"), juce::dontSendNotification);
        mInfo.setVisible(true);
    } else {
        mInfo.setVisible(false);
    }
    mTable.RebuildTable(patcher);
    mOptions.RefreshAllOptions();
}

void CInspMidiView::idlingCallback()
{
    CTreeSelector* const selector = LowFindTreeSelector();
    // Without a selector the stamp is one off the null stamp that mLastSelStamp starts from, so
    // the first pass still shows the empty state and later passes find it unchanged.
    unsigned int const stamp = selector != nullptr ? selector->GetChangeStamp() : kAKNullStampSync + 1;
    if (stamp != mLastSelStamp) {
        mLastSelStamp = stamp;
        UpdateTreeSelInfo(true);
    }
    // The rows come after the reread, so they work on the patches of the current selection.
    mTable.OnIdlingCallback();
    mOptions.OnIdlingCallback();
}

void CInspMidiView::buttonClicked(juce::Button* button)
{
    auto* const document = dynamic_cast<CDocument*>(mDocument);
    if (button == &mHeadTitle.getCloseButton()) {
        // The window hides its strip; a strip outside a window hides itself.
        if (document != nullptr)
            document->DoCmd_DocumentShowDialogOrView(kCDocumentViewInspectorMidi, 0);
        if (isVisible())
            OpenView(false);
    } else if (button == &mHeadTitle.getRevealButton()) {
        if (document != nullptr)
            document->RevealCurrentSelectionInRenderer();
    }
}

void CInspMidiView::resized()
{
    JCAutoResizer const resizer(juce::Rectangle<int>(0, 0, kReferenceWidth, kReferenceHeight), getLocalBounds());
    resizer.SetBounds(&mHeadTitle, 0, 0, 800, 28, kJCAnchorLeft | kJCAnchorTop | kJCAnchorRight);
    // Starts one pixel above the end of the title bar (27 against 28) and reaches 27 + 373 = 400,
    // the reference height; 720 is the table's row width.
    resizer.SetBounds(&mPatcherView, 0, 27, 720, 373, kJCAnchorLeft | kJCAnchorTop | kJCAnchorBottom);
    resizer.SetBounds(&mOptions, 732, 28, 440, 372, kJCAnchorLeft | kJCAnchorTop | kJCAnchorBottom);
    resizer.SetBounds(&mInfo, 0, 40, 720, 24, kJCAnchorLeft | kJCAnchorTop);
}

juce::Component* CInspMidiViewCreate(CDocument* document, CDocWindow*)
{
    return new CInspMidiView(static_cast<QVDocument*>(document), static_cast<CTreeSelector*>(nullptr));
}
