/*
 * Builds a document window's content from the components CDocViewFactory makes, lays them out, and
 * routes keys, commands, settings and notices to them. The document's view is reached mostly
 * through mBridge, a second interface of the component mRenderer owns, and MIDI results go through
 * mMidiLink, found the same way on the MIDI inspector. Both are borrowed pointers and may be null.
 * For commands the bridge is asked first and CViewCommandTarget serves as the fallback. A change
 * of a side view's visibility ends in UpdateSizeOfSubViews, which resized also calls.
 */
#include "app/documents/CDocWindowView.h"

#include "app/commands/CCommands.h"
#include "app/documents/CDocMidiViewLink.h"
#include "app/documents/CDocViewBridge.h"
#include "app/documents/CDocViewFactory.h"
#include "app/documents/CDocWindow.h"
#include "app/documents/CDocument.h"
#include "control/commands/QVCommands.h"
#include "control/handler/QVGandlerParam.h"
#include "tree/selection/AKTreeSel.h"

#include <algorithm>

namespace {

// The view's own commands beyond the view set: the document's view answers
// them (selection, drawers, layer lock, zoom, tooltips).
juce::Array<juce::CommandID> const& ViewOwnCommandIDs()
{
    // One list serves both getAllCommands and getCommandInfo, so an ID added here is both offered
    // and shown inactive when the bridge does not answer for it.
    static juce::Array<juce::CommandID> const sIDs = {
        kQVCmdID_EditSelectAll,        kQVCmdID_EditSelectNone,      kQVCmdID_ViewShowHideCommands,
        kQVCmdID_ViewShowHideSupplies, kQVCmdID_ViewLockUnlockLayer, kQVCmdID_ViewSequenceToFit,
        kQVCmdID_ViewZoomDefault,      kQVCmdID_ViewZoomIn,          kQVCmdID_ViewZoomOut,
        kQVCmdID_ViewShowHideTooltips,
    };
    return sIDs;
}

}  // namespace

CDocWindowView::CDocWindowView(CDocument* document, CDocWindow* window) : mWindow(window)
{
    setInterceptsMouseClicks(true, false);
    CDocViewFactory& factory = CDocViewFactory::Get();
    mRenderer.reset(factory.CreateDocumentView(document, window));
    // The cast gives null when the factory's component does not implement the bridge, hence the
    // null check before each use.
    mBridge = dynamic_cast<CDocViewBridge*>(mRenderer.get());
    addAndMakeVisible(mRenderer.get());
    mInspector.reset(factory.CreateInspectorView(document, window));
    mInspectorMidi.reset(factory.CreateInspectorMidiView(document, window));
    // addChildComponent, unlike addAndMakeVisible, leaves a component hidden, so the first layout
    // gives both side views no room.
    addChildComponent(mInspector.get());
    addChildComponent(mInspectorMidi.get());
    mMidiLink = dynamic_cast<CDocMidiViewLink*>(mInspectorMidi.get());
    FinishSetupCommandTarget();
}

CDocWindowView::~CDocWindowView()
{
    // The borrowed pointers are cleared before the components they point into are deleted, and the
    // side views go while the document's view still exists.
    mMidiLink = nullptr;
    mInspectorMidi.reset();
    mInspector.reset();
    mBridge = nullptr;
    mRenderer.reset();
}

void CDocWindowView::UpdateSizeOfSubViews()
{
    bool const left = IsInspectorViewVisible();
    bool const bottom = IsInspectorMidiViewVisible();
    bool const fullScreen = mWindow != nullptr && mWindow->IsFullScreen();
    // With the inspector shown in a 1000 by 700 view, m is 1 and the document's view gets x 281, y
    // 1, width 718 and height 698.
    int const m = fullScreen && !left && !bottom ? 0 : 1;
    juce::Rectangle<int> const r = getLocalBounds();
    int const leftWidth = left ? kInspectorWidth : 0;
    int const bottomHeight = bottom ? kInspectorMidiHeight : 0;
    // The sizes are clamped at 0, since a window smaller than the side views and margins would
    // otherwise give negative ones.
    if (mRenderer != nullptr)
        mRenderer->setBounds(r.getX() + leftWidth + m, r.getY() + m, std::max(0, r.getWidth() - leftWidth - 2 * m),
                             std::max(0, r.getHeight() - bottomHeight - 2 * m));
    if (left)
        mInspector->setBounds(r.getX() + m, r.getY() + m, std::max(0, kInspectorWidth - 2 * m),
                              std::max(0, r.getHeight() - 2 * m));
    // The strip starts right of the inspector, which keeps the full height. In a view 700 high its
    // top is at 399 and its height is 300.
    if (bottom)
        mInspectorMidi->setBounds((left ? kInspectorWidth : r.getX()) + m, r.getY() + r.getHeight() - bottomHeight + m,
                                  std::max(0, r.getWidth() - leftWidth - 2 * m), std::max(0, bottomHeight - 2 * m));
}

bool CDocWindowView::IsInspectorViewVisible() const { return mInspector != nullptr && mInspector->isVisible(); }

bool CDocWindowView::IsInspectorMidiViewVisible() const
{
    return mInspectorMidi != nullptr && mInspectorMidi->isVisible();
}

bool CDocWindowView::WantedVisibility(unsigned int mode, bool current)
{
    // Mode 0 gives false and 1 gives true whatever the current state; only 2 and above depend on
    // it.
    return mode >= kCDocViewToggle ? !current : mode == kCDocViewShow;
}

void CDocWindowView::DoInspectorViewVisible(unsigned int mode)
{
    bool const wanted = WantedVisibility(mode, IsInspectorViewVisible());
    if (wanted == IsInspectorViewVisible())
        return;
    mInspector->setVisible(wanted);
    if (mBridge != nullptr)
        mBridge->SetCanBeOutlined(wanted);
    // Showing a child does not resize this component, so resized will not run and the layout must
    // be asked for here.
    UpdateSizeOfSubViews();
}

void CDocWindowView::DoInspectorMidiViewVisible(unsigned int mode)
{
    bool const wanted = WantedVisibility(mode, IsInspectorMidiViewVisible());
    if (wanted == IsInspectorMidiViewVisible())
        return;
    mInspectorMidi->setVisible(wanted);
    if (mBridge != nullptr)
        mBridge->SetCanBeOutlined(wanted);
    UpdateSizeOfSubViews();
}

void CDocWindowView::NotifyGandlerListeners(AKTreeActionParam const& action)
{
    if (mBridge != nullptr)
        mBridge->NotifyGandlerListeners(action);
}

void CDocWindowView::NotifyMidiViewNeedsUpdate(QVMidiResult const& result)
{
    // MIDI input thread: the strip itself knows whether it is shown, and no
    // component may be touched from here.
    if (CDocMidiViewLink* const link = mMidiLink)
        link->NotifyMidiViewNeedsUpdate(result);
}

void CDocWindowView::ApplyUserSettingsToWindow(AKDictionary const& settings)
{
    if (mBridge != nullptr)
        mBridge->ApplyUserSettingsToRenderer(settings);
}

void CDocWindowView::GrabUserSettingsFromWindow(AKDictionary* settings) const
{
    // Without a bridge the dictionary is left as the caller passed it.
    if (mBridge != nullptr)
        mBridge->GrabUserSettingsFromRenderer(settings);
}

bool CDocWindowView::keyPressed(juce::KeyPress const& key)
{
    juce::ModifierKeys const modifiers = key.getModifiers();
    // Keys reach this view from whichever of its parts has the focus: the
    // document's view takes only its own, not those a side view left.
    bool const fromView = mRenderer != nullptr && mRenderer->hasKeyboardFocus(true);
    if (fromView && mBridge != nullptr && mBridge->DoKeyPressedOrReleased(true, key.getKeyCode(), modifiers))
        return true;
    // Escape together with Shift, Ctrl, Alt or Command does not count, so such combinations never
    // leave full screen here.
    bool const plainEscape =
        key.getKeyCode() == juce::KeyPress::escapeKey && !modifiers.withoutMouseButtons().isAnyModifierKeyDown();
    if (plainEscape && mWindow != nullptr && mWindow->IsFullScreen()) {
        mWindow->SetFullScreen(false);
        return true;
    }
    // False tells JUCE the key was not used, so it can go on to the parent components.
    return false;
}

bool CDocWindowView::keyStateChanged(bool isKeyDown)
{
    // JUCE does not say here which key was released, so the bridge gets key code 0 and no
    // modifiers. Unlike a press, a release is passed on without checking the focus.
    if (!isKeyDown && mBridge != nullptr)
        mBridge->DoKeyPressedOrReleased(false, 0, juce::ModifierKeys());
    return false;
}

QVGandlerParam const& CDocWindowView::GetCurrentGandlerParamForCommandTarget() const
{
    if (mBridge != nullptr) {
        if (QVGandlerParam const* param = mBridge->GetCurrentGandlerParam())
            return *param;
    }
    // The function returns a reference, so a shared null object stands in when there is no bridge
    // or it has no current parameter.
    return kQVNullGandlerParam;
}

AKTreeSel const& CDocWindowView::GetCurrentTreeSelForCommandTarget() const
{
    if (mBridge != nullptr) {
        if (AKTreeSel const* selection = mBridge->GetCurrentTreeSel())
            return *selection;
    }
    return kAKNullTreeSel;
}

void CDocWindowView::getAllCommands(juce::Array<juce::CommandID>& commands)
{
    CViewCommandTarget::getAllCommands(commands);
    commands.addArray(ViewOwnCommandIDs());
}

void CDocWindowView::getCommandInfo(juce::CommandID commandID, juce::ApplicationCommandInfo& info)
{
    bool active = false;
    bool ticked = false;
    // A false result means the bridge does not answer for this command, and the two flags are then
    // not used.
    if (mBridge != nullptr && mBridge->GetMenuCommandInfo(commandID, &active, &ticked)) {
        CCommands::SetupCommandInfo(commandID, info, false);
        info.setActive(active);
        info.setTicked(ticked);
        ApplySilence(info);
        return;
    }
    if (ViewOwnCommandIDs().contains(commandID)) {
        // Only the document's view knows these.
        CCommands::SetupCommandInfo(commandID, info, false);
        // These commands stay listed but inactive and never reach the base class's getCommandInfo.
        info.setActive(false);
        info.setTicked(false);
        return;
    }
    CViewCommandTarget::getCommandInfo(commandID, info);
}

bool CDocWindowView::perform(InvocationInfo const& info)
{
    // Checked before the bridge, so silence also holds back the commands the document's view would
    // perform.
    if (AreCommandsSilent())
        return false;
    // The same order as in getCommandInfo: whoever describes a command should also be the first
    // offered it.
    if (mBridge != nullptr && mBridge->DoMenuCommand(info.commandID))
        return true;
    return CViewCommandTarget::perform(info);
}
