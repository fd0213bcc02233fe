#include "app/documents/CDocWindow.h"

#include "app/commands/CCommands.h"
#include "app/dialogs/JCModalReturn.h"
#include "app/documents/CDocWindowView.h"
#include "app/documents/CDocument.h"
#include "app/menus/CCommonMenuBar.h"
#include "app/menus/CMenuBarHelpers.h"
#include "app/shell/CAppLookAndFeel.h"
#include "app/toolkit/JCStrings.h"
#include "app/toolkit/JCWindowDrawingHold.h"
#include "app/toolkit/JCWindowOnDesktop.h"
#include "app/toolkit/JCWindowOnScreen.h"
#include "control/commands/QVCommands.h"
#include "control/handler/QVGandler.h"
#include "control/handler/QVGandlerParam.h"
#include "engine/documents/QVDocumentMgr.h"
#include "foundation/values/AKDictionary.h"

#include <algorithm>

char const kDocWindowID[] = "Window";
char const kKey_PosX[] = "PosX";
char const kKey_PosY[] = "PosY";
char const kKey_Width[] = "Width";
char const kKey_Height[] = "Height";

namespace {

constexpr long long kBoundsLimit = 1000000;

// The integer under the key, when there is one.
bool GetInteger(AKDictionary const& dictionary, char const* key, int* value)
{
    AKString const name(key);
    if (!dictionary.ContainsKey(name))
        return false;
    long long number = 0;
    if (!dictionary.GetValue(name).GetasInteger(&number, true))
        return false;
    // Numbers far off any screen are kept within a range whose sums cannot
    // overflow; placing the window then brings it onto its screen.
    *value = static_cast<int>(std::clamp<long long>(number, -kBoundsLimit, kBoundsLimit));
    return true;
}

void SetInteger(AKDictionary* dictionary, char const* key, int value)
{
    AKValue number;
    number.SetasInteger(value);
    dictionary->SetValue(AKString(key), number);
}

}  // namespace

CDocWindow::CDocWindow(CDocument* document)
    : juce::DocumentWindow(JCLocalised("Untitled"), juce::Colours::lightgrey, juce::DocumentWindow::allButtons, false),
      CDocCommandTarget(document), mDocument(document), mTitle(JCLocalised("Untitled"))
{
    setUsingNativeTitleBar(kJCAppUseNativeWindows);
    setResizable(true, false);
    JCMarkWorkWindow(*this);
    // On the desktop only now, hidden: the toolkit brings a window on the
    // desktop to the front (mapping it) whenever its title bar or resizing
    // is set up, hidden or not. The window then stays unmapped until the
    // document's new or open succeeds, so a document that fails to open
    // shows no blank window behind its alert.
    JCPutOnDesktopOnce(*this);
    {
        // Drawn once built, not at each step.
        JCWindowDrawingHold const drawnOnce(*this);
        // Three quarters of the screen, at its top left (place bits 1 and 2).
        JCWindowOnScreen::SetBoundsWithScreenRatio(this, 0.75, 0.75, 3, kMinimumWidth, kMinimumHeight, true);

        mView = new CDocWindowView(document, this);
        setContentOwned(mView, false);

        mMenuBar = std::make_unique<CCommonMenuBar>(kCMenuBarModeDocument);
        mMenuBar->AttachToWindow(this);
        FinishSetupCommandTarget();
        CMenuBarHelpers::sShared.AddToMenuWindows(this);
        // Placed with its menu bar: stepped from the windows already there.
        CascadeFromOtherDocWindows();
    }
}

CDocWindow::~CDocWindow()
{
    SetFullScreen(false);
    CMenuBarHelpers::sShared.RemoveFromMenuWindows(this);
    if (mMenuBar != nullptr)
        mMenuBar->DetachFromWindow(this);
    mMenuBar.reset();
    // The view goes while the window is whole.
    clearContentComponent();
    mView = nullptr;
}

CDocViewBridge* CDocWindow::GetRendererBridge() const
{
    return mView != nullptr ? mView->GetRendererBridge() : nullptr;
}

void CDocWindow::SetFullScreen(bool fullScreen)
{
    juce::Desktop& desktop = juce::Desktop::getInstance();
    if (fullScreen) {
        if (desktop.getKioskModeComponent() != nullptr)
            return;
        desktop.setKioskModeComponent(this, false);
    } else {
        if (desktop.getKioskModeComponent() != this)
            return;
        desktop.setKioskModeComponent(nullptr, true);
        toFront(true);
    }
    // The margins depend on full screen even when the size does not change.
    if (mView != nullptr)
        mView->UpdateSizeOfSubViews();
}

bool CDocWindow::IsFullScreen() const { return juce::Desktop::getInstance().getKioskModeComponent() == this; }

void CDocWindow::SetDocumentTitle(juce::String const& name)
{
    mTitle = name;
    UpdateTitle();
}

void CDocWindow::SetEditedMark(bool edited)
{
    mEdited = edited;
    // The native mark, where the platform has one.
    if (juce::ComponentPeer* peer = getPeer())
        peer->setDocumentEditedStatus(edited);
    UpdateTitle();
}

void CDocWindow::UpdateTitle()
{
    juce::String const title = mEdited ? "*" + mTitle : mTitle;
    if (getName() != title)
        setName(title);
}

void CDocWindow::NotifyGandlerListeners(AKTreeActionParam const& action)
{
    if (mView != nullptr)
        mView->NotifyGandlerListeners(action);
}

void CDocWindow::NotifyMidiViewNeedsUpdate(QVMidiResult const& result)
{
    if (mView != nullptr)
        mView->NotifyMidiViewNeedsUpdate(result);
}

juce::Rectangle<int> CDocWindow::GetContentBounds() const
{
    // The toolkit's accessor of the border changes nothing but is not const.
    return const_cast<CDocWindow*>(this)->getContentComponentBorder().subtractedFrom(getBounds());
}

void CDocWindow::ApplyUserSettingsToDocWindow(AKDictionary const& settings)
{
    AKString const key(kDocWindowID);
    AKDictionary const* window = settings.ContainsKey(key) ? settings.GetValue(key).GetasAKDictionary() : nullptr;
    if (window != nullptr && !window->IsEmpty()) {
        juce::Rectangle<int> bounds = GetContentBounds();
        int value = 0;
        if (GetInteger(*window, kKey_PosX, &value))
            bounds.setX(value);
        if (GetInteger(*window, kKey_PosY, &value))
            bounds.setY(value);
        if (GetInteger(*window, kKey_Width, &value))
            bounds.setWidth(value);
        if (GetInteger(*window, kKey_Height, &value))
            bounds.setHeight(value);
        JCWindowOnScreen::SetBounds(this, bounds);
        CascadeFromOtherDocWindows();
    }
    if (mView != nullptr)
        mView->ApplyUserSettingsToWindow(settings);
}

void CDocWindow::CascadeFromOtherDocWindows()
{
    // A window that would open exactly over another document's window is
    // moved down and right by a title bar's height until its corner is free,
    // so that no document hides another.
    constexpr int kStep = 24;
    constexpr int kMostSteps = 16;
    auto const taken = [this](juce::Point<int> corner) {
        juce::Desktop const& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i) {
            auto const* other = dynamic_cast<CDocWindow const*>(desktop.getComponent(i));
            if (other != nullptr && other != this && other->isVisible() && other->getPosition() == corner)
                return true;
        }
        return false;
    };
    int steps = 0;
    while (steps < kMostSteps && taken(getPosition() + juce::Point<int>(kStep, kStep) * steps))
        ++steps;
    if (steps > 0)
        JCWindowOnScreen::SetBounds(this, GetContentBounds().translated(kStep * steps, kStep * steps));
}

void CDocWindow::GrabUserSettingsFromDocWindow(AKDictionary* settings) const
{
    if (settings == nullptr)
        return;
    if (mView != nullptr)
        mView->GrabUserSettingsFromWindow(settings);
    juce::Rectangle<int> const bounds = GetContentBounds();
    AKDictionary window;
    SetInteger(&window, kKey_PosX, bounds.getX());
    SetInteger(&window, kKey_PosY, bounds.getY());
    SetInteger(&window, kKey_Width, bounds.getWidth());
    SetInteger(&window, kKey_Height, bounds.getHeight());
    AKValue value;
    value.SetasAKDictionary(std::move(window));
    settings->SetValue(AKString(kDocWindowID), value);
}

void CDocWindow::broughtToFront()
{
    juce::DocumentWindow::broughtToFront();
    QVDocumentMgr::sShared.SetActiveDocument(mDocument);
}

void CDocWindow::focusGained(FocusChangeType cause)
{
    juce::DocumentWindow::focusGained(cause);
    juce::Component* renderer = mView != nullptr ? mView->GetRendererComponent() : nullptr;
    if (renderer != nullptr && renderer->isShowing() && renderer->getWantsKeyboardFocus())
        renderer->grabKeyboardFocus();
}

void CDocWindow::closeButtonPressed()
{
    // Refused while a dialog or a chooser is open, as quitting is: what it
    // was opened for (a Save As) must outlive it.
    if (juce::Component::getNumCurrentlyModalComponents() > 0) {
        JCBringModalWindowsToFront();
        return;
    }
    QVGandlerParam param(mDocument);
    QVGandler::sShared.DoCmd_DocumentClose(param, true);
}

void CDocWindow::getAllCommands(juce::Array<juce::CommandID>& commands)
{
    CDocCommandTarget::getAllCommands(commands);
    commands.add(kQVCmdID_ViewToggleFullScreen, kQVCmdID_ViewShowHideInspector, kQVCmdID_ViewShowHideInspectorMidi,
                 kQVCmdID_ViewShowHideInstantHelp);
}

void CDocWindow::getCommandInfo(juce::CommandID commandID, juce::ApplicationCommandInfo& info)
{
    bool ticked = false;
    switch (commandID) {
    case kQVCmdID_ViewToggleFullScreen:
        break;
    case kQVCmdID_ViewShowHideInspector:
        ticked = mView != nullptr && mView->IsInspectorViewVisible();
        break;
    case kQVCmdID_ViewShowHideInspectorMidi:
        ticked = mView != nullptr && mView->IsInspectorMidiViewVisible();
        break;
    case kQVCmdID_ViewShowHideInstantHelp:
        ticked = mView != nullptr && mView->IsInstantHelpViewVisible();
        break;
    default:
        CDocCommandTarget::getCommandInfo(commandID, info);
        return;
    }
    CCommands::SetupCommandInfo(commandID, info, false);
    info.setActive(true);
    info.setTicked(ticked);
    ApplySilence(info);
}

bool CDocWindow::perform(InvocationInfo const& info)
{
    if (AreCommandsSilent())
        return false;
    switch (info.commandID) {
    case kQVCmdID_ViewToggleFullScreen:
        DoToggleFullScreen();
        return true;
    case kQVCmdID_ViewShowHideInspector:
        if (mView != nullptr)
            mView->DoInspectorViewVisible(kCDocViewToggle);
        return true;
    case kQVCmdID_ViewShowHideInspectorMidi:
        if (mView != nullptr)
            mView->DoInspectorMidiViewVisible(kCDocViewToggle);
        return true;
    case kQVCmdID_ViewShowHideInstantHelp:
        if (mView != nullptr)
            mView->DoInstantHelpViewVisible(kCDocViewToggle);
        return true;
    default:
        return CDocCommandTarget::perform(info);
    }
}
