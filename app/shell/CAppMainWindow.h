#pragma once

// CAppMainWindow: the window that exists for the whole run. It carries the
// application menu bar (this platform has no system menu bar), the one
// tooltip window of the program, and the application command target, so the
// application commands and their keys work while no document window is
// open. It is shown while no document window is open; its close button asks
// to quit. Main thread only.

#include <juce_gui_basics/juce_gui_basics.h>

#include "app/commands/CAppCommandTarget.h"

#include <memory>

class CCommonMenuBar;

class CAppMainWindow : public juce::DocumentWindow, public CAppCommandTarget
{
public:
    // The size of the window, title and menu bars included.
    static constexpr int kWidth = 560;
    static constexpr int kHeight = 110;

    // Titled with the application's name, placed at the centre of the main
    // display's work area; not shown yet.
    CAppMainWindow();
    ~CAppMainWindow() override;

    CCommonMenuBar* GetMenuBar() const { return mMenuBar.get(); }

    // Asks the application to quit, as the system would.
    void closeButtonPressed() override;

private:
    std::unique_ptr<CCommonMenuBar> mMenuBar;
    juce::TooltipWindow mTooltipWindow{nullptr, 700};
};
