/*
 * Shows one plug-in editor under a bar of buttons and keeps a browsing list of instance IDs.
 * SetCurrentEditor is the way in: it deletes the old editor, records the new ID, updates the list,
 * places the editor and sets the bypass picture. The previous and next buttons only choose an ID
 * from the list and ask the manager to show it. The view stores the ID rather than a pointer to
 * the instance, so every header action looks the instance or its owner up again.
 */
#include "app/plugins/CPluginWindowView.h"

#include <algorithm>

#include "app/plugins/CPluginInstance.h"
#include "app/plugins/CPluginWindow.h"
#include "app/plugins/CPluginWindowLinks.h"
#include "app/plugins/CPluginWindowMgr.h"
#include "app/shell/CAppResources.h"
#include "app/toolkit/JCAutoResizer.h"
#include "app/toolkit/JCEasyCtrlSetup.h"
#include "engine/objects/QVObjectPlayable.h"
#include "audio/plugins/QVPluginMgr.h"

juce::Colour const CPluginWindowView::kBarColor(31, 31, 41);
juce::Colour const CPluginWindowView::kTextColor(255, 255, 255);
char const* const CPluginWindowView::kFontName = "Futura";

namespace {

// The header is designed for this width and height; controls anchored right
// move with the view's right edge.
constexpr int kDesignWidth = 400;
constexpr int kHeaderHeight = 28;
constexpr unsigned int kLeftTop = kJCAnchorLeft | kJCAnchorTop;
constexpr unsigned int kRightTop = kJCAnchorRight | kJCAnchorTop;

// The editor sits below the header bar inside a 1-pixel border.
constexpr int kEditorTop = 30;

// An application image, read from the resources at the first use.
juce::Image const& AppImage(juce::Image const& image)
{
    // The parameter is a reference to the global image, so it can be taken before the load and
    // still be read after it.
    CAppResources::LoadResourceBitmapsOnce();
    return image;
}

}  // namespace

// The buttons take their images in the initialiser list, before the body runs, so the loading has
// to happen there too, through AppImage.
CPluginWindowView::CPluginWindowView(CPluginWindowMgr* manager, CPluginWindow* window, bool hold)
    : mManager(manager), mWindow(window), mHoldMode(hold), mPrevButton(AppImage(kJCImage_PlugWindPrev)),
      mNextButton(AppImage(kJCImage_PlugWindNext)), mHoldButton(AppImage(kJCImage_PlugWindHold)),
      mRevealButton(AppImage(kJCImage_PlugWindReveal)), mBypassButton(AppImage(kJCImage_PlugWindBypass0)),
      mPresetsButton(AppImage(kJCImage_PlugWindPresets))
{
    mNavList.Reserve(8);
    juce::Button* const buttons[] = {&mRevealButton, &mHoldButton,    &mPrevButton,
                                     &mNextButton,   &mPresetsButton, &mBypassButton};
    for (juce::Button* button : buttons) {
        button->addListener(this);
        addAndMakeVisible(button);
    }
    mPositionLabel.setFont(juce::Font(kFontName, 16.0f, juce::Font::plain));
    JCEasyCtrlSetup(this, mPositionLabel, kTextColor);
    // The size change calls resized, which lays out the header at its design width; there is no
    // editor to place yet.
    setSize(400, 200);
    LowUpdateNavigationButtons();
}

// Left to the unique_ptr alone, the editor would be deleted without its processor being told.
CPluginWindowView::~CPluginWindowView() { LowDeleteEditor(); }

void CPluginWindowView::LowDeleteEditor()
{
    if (mEditor == nullptr)
        return;
    removeChildComponent(mEditor.get());
    // The plug-in forgets its editor first: the next one asked for would
    // otherwise be this deleted one.
    mEditor->processor.editorBeingDeleted(mEditor.get());
    mEditor.reset();
}

CPluginInstance* CPluginWindowView::LowCurrentInstance() const
{
    // Null when the ID no longer resolves and also when the object found is of another class:
    // dynamic_cast passes a null through, so callers need a single test.
    return dynamic_cast<CPluginInstance*>(QVPluginMgr::sShared.GetPluginInstance(mInstanceID));
}

void CPluginWindowView::SetCurrentEditor(juce::AudioProcessorEditor* editor, CPluginInstance* instance)
{
    // Passing the editor already shown must stop here, because the deletion below would destroy
    // the very object about to be shown. In hold mode the view does not take the editor over.
    if (mHoldMode || (editor != nullptr && editor == mEditor.get()))
        return;
    LowDeleteEditor();
    if (editor == nullptr || instance == nullptr) {
        // An editor that comes without an instance is still the view's to delete, and its
        // processor is told first, as in LowDeleteEditor.
        if (editor != nullptr)
            editor->processor.editorBeingDeleted(editor);
        delete editor;
        mInstanceID = kQVNullInstanceID;
        SetBypassButtonState(false);
        return;
    }
    mEditor.reset(editor);
    // The ID must be set before DoNavigationStackCurrent, which enters mInstanceID in the list.
    mInstanceID = instance->GetInstanceID();
    DoNavigationStackCurrent();
    addAndMakeVisible(editor);
    // Called directly because adding a child does not trigger resized when the view keeps its
    // size.
    UpdateSizeOfSubComponents();
    SetBypassButtonState(instance->IsBypassed());
}

void CPluginWindowView::SetBypassButtonState(bool bypassed)
{
    mBypassOn = bypassed;
    // Changes the picture only, never the plug-in. The images need no AppImage here, as the
    // constructor has already loaded them.
    JCSetupImageButtonStandard(mBypassButton, bypassed ? kJCImage_PlugWindBypass1 : kJCImage_PlugWindBypass0);
    mBypassButton.repaint();
}

void CPluginWindowView::EnterHoldMode()
{
    // Set before the button update below, which hides the controls only when it finds this flag.
    // Nothing in this class clears it again.
    mHoldMode = true;
    mNavList.Clear();
    mNavIndex = 0;
    mNavigating = false;
    LowUpdateNavigationButtons();
}

void CPluginWindowView::resized() { UpdateSizeOfSubComponents(); }

void CPluginWindowView::UpdateSizeOfSubComponents()
{
    int const width = getWidth();
    int const height = getHeight();
    // Both rectangles have the same height, so controls shift only sideways. The bypass button
    // starts at 400 - 69 = 331; in a view 600 wide it starts at 531, still 69 from the right edge.
    JCAutoResizer const header({0, 0, kDesignWidth, kHeaderHeight}, {0, 0, width, kHeaderHeight});
    header.SetBounds(&mRevealButton, 11, 5, 20, 20, kLeftTop);
    header.SetBounds(&mHoldButton, 43, 5, 20, 20, kLeftTop);
    header.SetBounds(&mPrevButton, 75, 5, 20, 20, kLeftTop);
    header.SetBounds(&mNextButton, 99, 5, 20, 20, kLeftTop);
    header.SetBounds(&mPositionLabel, 129, 5, 60, 20, kLeftTop);
    header.SetBounds(&mPresetsButton, kDesignWidth - 135, 6, 60, 18, kRightTop);
    header.SetBounds(&mBypassButton, kDesignWidth - 69, 6, 60, 18, kRightTop);
    // These minimums leave the editor at least one pixel each way: 3 - 2 = 1 and 32 - 30 - 1 = 1.
    // A 400 by 200 view gives it 398 by 169.
    if (mEditor != nullptr && width >= 3 && height >= kEditorTop + 2) {
        // The editor's move is the view's own doing, not the editor's resize.
        mSelfResizing = true;
        mEditor->setBounds(1, kEditorTop, width - 2, height - kEditorTop - 1);
        mSelfResizing = false;
    }
}

void CPluginWindowView::childBoundsChanged(juce::Component* child)
{
    // setBounds reports back here before it returns, so without the flag the view's own layout
    // would ask the window to resize again.
    if (child != nullptr && child == mEditor.get() && !mSelfResizing)
        mWindow->AdjustSizeToEditor(mEditor.get());
}

void CPluginWindowView::paint(juce::Graphics& g)
{
    g.setColour(kBarColor);
    // Fills rows 1 to 28; row 29 stays free above the editor, which starts at 30.
    g.fillRect(1, 1, std::max(0, getWidth() - 2), kHeaderHeight);
}

void CPluginWindowView::buttonClicked(juce::Button* button)
{
    if (button == &mPrevButton)
        DoNavigationPrevNext(-1);
    else if (button == &mNextButton)
        DoNavigationPrevNext(1);
    else if (button == &mHoldButton) {
        // The manager's call acts on the current window, so from a held view it would freeze a
        // different one.
        if (!mHoldMode)
            mManager->HoldCurrentPluginWindow();
    } else if (button == &mRevealButton)
        DoRevealPlugedPanelInRenderer();
    else if (button == &mBypassButton)
        DoPluginInstanceBypass();
    else if (button == &mPresetsButton)
        DoShowInstantMenuPreset();
}

// --- Navigation ---

void CPluginWindowView::LowUpdateNavigationList()
{
    // Runs from the end so that a removal does not shift entries still to be checked. The lookup
    // leaves out the current window, otherwise the instance shown here would drop out of its own
    // list.
    for (unsigned int i = mNavList.Count(); i-- > 0;) {
        QVInstanceID const id = mNavList[i];
        if (QVPluginMgr::sShared.GetPluginInstance(id) != nullptr && mManager->GetPluginWindow(id, false) == nullptr)
            continue;
        mNavList.Remove(i);
        // Keeps the index on the same entry: with 4, 7, 9 and index 2, removing 4 makes it 1,
        // still on 9.
        if (i < mNavIndex)
            --mNavIndex;
    }
    // Needed when the entry under the index was itself the last one and has been removed.
    if (mNavIndex >= mNavList.Count())
        mNavIndex = mNavList.IsEmpty() ? 0 : mNavList.Count() - 1;
}

void CPluginWindowView::LowUpdateNavigationButtons()
{
    if (mHoldMode) {
        mPrevButton.setVisible(false);
        mNextButton.setVisible(false);
        mHoldButton.setVisible(false);
        mPositionLabel.setVisible(false);
        mPositionLabel.setText(juce::String(), juce::dontSendNotification);
        return;
    }
    unsigned int const count = mNavList.Count();
    mPrevButton.setEnabled(mNavIndex > 0);
    // Written as an addition because count - 1 would wrap round on an empty list. Index 1 of 3
    // enables both buttons and shows "2/3".
    mNextButton.setEnabled(mNavIndex + 1 < count);
    juce::String const position = count == 0 ? juce::String() : juce::String(mNavIndex + 1) + "/" + juce::String(count);
    mPositionLabel.setText(position, juce::dontSendNotification);
}

void CPluginWindowView::DoNavigationStackCurrent()
{
    // During a previous or next step the index already stands on the instance, so the list is left
    // alone.
    if (mHoldMode || mNavigating || mInstanceID == kQVNullInstanceID)
        return;
    LowUpdateNavigationList();
    unsigned int index = 0;
    // An instance already listed keeps its place, so no ID is entered twice: showing 4, 7, 9 and
    // then 4 again leaves 4, 7, 9 at "1/3". A new one goes to the end, wherever the index stands.
    if (mNavList.Find(mInstanceID, &index)) {
        mNavIndex = index;
    } else {
        mNavList.Push(mInstanceID);
        mNavIndex = mNavList.Count() - 1;
    }
    LowUpdateNavigationButtons();
}

bool CPluginWindowView::DoNavigationPrevNext(int direction)
{
    if (mHoldMode || mNavList.IsEmpty())
        return false;
    LowUpdateNavigationList();
    bool shown = false;
    // Tested again because the update above may have emptied the list.
    if (!mNavList.IsEmpty()) {
        // The ends do not wrap: a step past one leaves the index where it is, and usually nothing
        // is shown.
        if (direction < 0 && mNavIndex > 0)
            --mNavIndex;
        else if (direction > 0 && mNavIndex + 1 < mNavList.Count())
            ++mNavIndex;
        QVInstanceID const id = mNavList[mNavIndex];
        if (id != mInstanceID) {
            // Shown through the manager, keeping the list's order.
            mNavigating = true;
            shown = mManager->ShowPluginWindow(id, true);
            mNavigating = false;
        }
    }
    // Also needed when nothing was shown, since the update may have changed the count or the
    // index.
    LowUpdateNavigationButtons();
    return shown;
}

// --- Header actions ---

void CPluginWindowView::DoRevealPlugedPanelInRenderer()
{
    QVDocument* document = nullptr;
    QVObjectPlayable* playable = nullptr;
    if (QVPluginMgr::sShared.RetrieveOwnerObject(mInstanceID, &document, &playable, nullptr) && document != nullptr &&
        playable != nullptr)
        RevealPanelInRenderer(document, playable->NodeOwnerID());
}

void CPluginWindowView::DoPluginInstanceBypass()
{
    QVObjectPlayable* playable = nullptr;
    // The request goes to the owning object, and the button's picture is not changed here; that is
    // left to SetBypassButtonState.
    if (QVPluginMgr::sShared.RetrieveOwnerObject(mInstanceID, nullptr, &playable, nullptr) && playable != nullptr)
        playable->SetPluginBypass(2);
}
