/*
 * Makes the providers and bouncers windows on first request, shows the same ones again later, and
 * asks about running bounces before a quit. Each window is held by a SafePointer that turns null
 * when the window is deleted, with a plain pointer to its panel beside it. The show functions
 * build a new pair when that SafePointer is null, and the getters test it before giving out the
 * panel.
 */
#include "app/windows/CAppWindows.h"

#include "app/dialogs/JCAlertWindow.h"
#include "app/toolkit/JCStrings.h"
#include "app/windows/CPanelBouncers.h"
#include "app/windows/CPanelProviders.h"
#include "app/windows/CUtilWindow.h"
#include "audio/providers/QVProviderMgr.h"
#include "engine/bounce/QVBounceMgr.h"

namespace {

constexpr int kWindowWidth = 1024;
constexpr int kWindowHeight = 640;
// Equal to the opening width, so a window can be made lower than it opens (640 down to 320) but
// not narrower.
constexpr int kWindowMinWidth = 1024;
constexpr int kWindowMinHeight = 320;
constexpr int kWindowMax = 8192;

// The windows are deleted by the utility window manager at shut-down: these
// pointers only find them again while they live.
juce::Component::SafePointer<CUtilWindow> sBouncersWindow;
CPanelBouncers* sBouncersPanel = nullptr;
juce::Component::SafePointer<CUtilWindow> sProvidersWindow;
CPanelProviders* sProvidersPanel = nullptr;

CUtilWindow* MakeWindow(juce::Component* panel, char const* title)
{
    auto* const window = new CUtilWindow(panel, JCLocalised(title), kWindowWidth, kWindowHeight, true);
    window->setResizeLimits(kWindowMinWidth, kWindowMinHeight, kWindowMax, kWindowMax);
    return window;
}

}  // namespace

// The panel pointer is not reset when its window goes, so the window's SafePointer decides whether
// it may be used.
CPanelProviders* CGetPanelProviders() { return sProvidersWindow != nullptr ? sProvidersPanel : nullptr; }

void DoShowWindowProviders()
{
    if (sProvidersWindow == nullptr) {
        sProvidersPanel = new CPanelProviders(QVProviderMgr::sShared);
        sProvidersWindow = MakeWindow(sProvidersPanel, "Loaded Sounds");
    }
    sProvidersWindow->Show(true);
}

CPanelBouncers* CGetPanelBouncers() { return sBouncersWindow != nullptr ? sBouncersPanel : nullptr; }

void DoShowWindowBouncers()
{
    if (sBouncersWindow == nullptr) {
        sBouncersPanel = new CPanelBouncers(QVBounceMgr::sShared);
        sBouncersWindow = MakeWindow(sBouncersPanel, "Current Bounces");
    }
    sBouncersWindow->Show(true);
}

void DoShowWindowBouncersAndAlertWhenQuit(bool* cancelled)
{
    if (cancelled != nullptr)
        *cancelled = false;
    if (!QVBounceMgr::sShared.IsWorkerRunning())
        return;
    // Comes before the alert, which takes sBouncersWindow as its parent: the window may not exist
    // until this call.
    DoShowWindowBouncers();
    int const answer = JCAlertCustom(JCLocalised("Are you sure you want to quit ? Some bounce(s) are currently in "
                                                 "progress. If you quit now, those bounce(s) will be lost."),
                                     JCLocalised("Don't Quit"), JCLocalised("Quit"), juce::String(), juce::String(),
                                     true, sBouncersWindow.getComponent());
    if (cancelled != nullptr)
        *cancelled = answer != kJCAlertSecondButton;
}
