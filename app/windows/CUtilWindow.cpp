/*
 * Builds a tool window, registers it with the shared manager and menu bar, and undoes both on
 * destruction. The close button, Command-W, Escape and CloseFloatingWindow end in Show(false),
 * which leaves the window registered. The menu's window list follows visibilityChanged instead. At
 * shut-down the manager relies on each destructor to take its window off the list.
 */
#include "app/windows/CUtilWindow.h"

#include "app/dialogs/JCModalReturn.h"
#include "app/menus/CCommonMenuBar.h"
#include "app/menus/CMenuBarHelpers.h"
#include "app/shell/CAppLookAndFeel.h"
#include "app/shell/CApplication.h"
#include "app/toolkit/JCWindowOnDesktop.h"

#include <algorithm>

CUtilWindowMgr CUtilWindowMgr::sShared;

namespace {

int TitleButtons(bool resizable)
{
    int buttons = juce::DocumentWindow::closeButton | juce::DocumentWindow::minimiseButton;
    if (resizable)
        buttons |= juce::DocumentWindow::maximiseButton;
    return buttons;
}

}  // namespace

CUtilWindow::CUtilWindow(juce::String const& title, bool resizable)
    : juce::DocumentWindow(title, juce::Colours::lightgrey, TitleButtons(resizable), false)
{
    // The base constructor got false as its last argument, so the window is not on the desktop yet
    // and its title bar style is chosen first.
    FinishSetup(resizable);
    JCPutOnDesktopOnce(*this);
    CUtilWindowMgr::sShared.AddWindow(this);
}

CUtilWindow::CUtilWindow(juce::Component* content, juce::String const& title, int width, int height, bool resizable)
    : juce::DocumentWindow(title, juce::Colours::lightgrey, TitleButtons(resizable), false)
{
    FinishSetup(resizable);
    // The window owns the content; false stops it from resizing to fit, as centreWithSize sets the
    // size below.
    if (content != nullptr)
        setContentOwned(content, false);
    JCPutOnDesktopOnce(*this);
    centreWithSize(width, height);
    CUtilWindowMgr::sShared.AddWindow(this);
}

void CUtilWindow::FinishSetup(bool resizable)
{
    setUsingNativeTitleBar(kJCAppUseNativeWindows);
    setResizable(resizable, false);
    if (CApplication::sShared != nullptr) {
        if (CCommonMenuBar* menuBar = CApplication::sShared->GetAppMenuBar())
            menuBar->AttachToWindow(this);
    }
    FinishSetupCommandTarget();
}

CUtilWindow::~CUtilWindow()
{
    CUtilWindowMgr::sShared.RemoveWindow(this);
    CMenuBarHelpers::sShared.RemoveFromMenuWindows(this);
    if (CApplication::sShared != nullptr) {
        if (CCommonMenuBar* menuBar = CApplication::sShared->GetAppMenuBar())
            menuBar->DetachFromWindow(this);
    }
    // A menu bar attached while the application was not there goes too.
    if (getMenuBarComponent() != nullptr)
        setMenuBar(nullptr);
}

void CUtilWindow::Show(bool show)
{
    if (!show) {
        // The keys it held go back to the window people work in.
        JCHideWindowGivingKeysBack(*this);
        return;
    }
    setVisible(true);
    JCBringWindowToFront(*this);
}

void CUtilWindow::visibilityChanged()
{
    juce::DocumentWindow::visibilityChanged();
    if (isVisible())
        CMenuBarHelpers::sShared.AddToMenuWindows(this);
    else
        CMenuBarHelpers::sShared.RemoveFromMenuWindows(this);
    // JUCE tells a component about changes to its own visible flag, not its parent's, so the
    // content is told here.
    if (juce::Component* content = getContentComponent())
        content->visibilityChanged();
}

void CUtilWindow::closeButtonPressed() { Show(false); }

bool CUtilWindow::CloseFloatingWindow()
{
    Show(false);
    return true;
}

bool CUtilWindow::keyPressed(juce::KeyPress const& key)
{
    juce::ModifierKeys const mods = key.getModifiers();
    // Upper-casing lets 'w' and 'W' both match. The modifiers must equal Command exactly, so
    // Command-Shift-W is left to other handlers.
    bool const commandW =
        juce::CharacterFunctions::toUpperCase(static_cast<juce::juce_wchar>(key.getKeyCode())) == 'W' &&
        mods.withoutMouseButtons().getRawFlags() == juce::ModifierKeys::commandModifier;
    bool const escape = key.getKeyCode() == juce::KeyPress::escapeKey && !mods.isAnyModifierKeyDown();
    if (!commandW && !escape)
        return false;
    Show(false);
    return true;
}

void CUtilWindowMgr::AddWindow(CUtilWindow* window)
{
    // RemoveWindow erases one entry, so a window listed twice would leave a dangling pointer after
    // its deletion.
    if (window != nullptr && std::find(mWindows.begin(), mWindows.end(), window) == mWindows.end())
        mWindows.push_back(window);
}

void CUtilWindowMgr::RemoveWindow(CUtilWindow* window)
{
    auto const found = std::find(mWindows.begin(), mWindows.end(), window);
    if (found != mWindows.end())
        mWindows.erase(found);
}

void CUtilWindowMgr::CloseAndDeleteAllWindows()
{
    // The destructor calls RemoveWindow, which shortens the list and ends the loop. Listed windows
    // must therefore come from new.
    while (!mWindows.empty())
        delete mWindows.back();
}
