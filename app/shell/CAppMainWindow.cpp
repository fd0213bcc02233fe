#include "app/shell/CAppMainWindow.h"

#include "app/dialogs/JCModalReturn.h"
#include "app/menus/CCommonMenuBar.h"
#include "app/shell/CApplication.h"
#include "app/toolkit/JCWindowDrawnWhenShown.h"

CAppMainWindow::CAppMainWindow()
    : juce::DocumentWindow(
          CApplication::sShared != nullptr ? CApplication::sShared->getApplicationName() : juce::String("Orvel-Player"),
          juce::Colours::lightgrey, juce::DocumentWindow::closeButton | juce::DocumentWindow::minimiseButton, true)
{
    // The toolkit's own title bar: the window looks the same with or
    // without a window manager.
    setUsingNativeTitleBar(false);
    setResizable(false, false);
    setDraggable(true);
    mMenuBar = std::make_unique<CCommonMenuBar>(kCMenuBarModeApplication);
    mMenuBar->AttachToWindow(this);
    FinishSetupCommandTarget();
    setWantsKeyboardFocus(true);
    // While no document window is open, the keys come back here.
    JCMarkWorkWindow(*this);

    juce::Rectangle<int> area(0, 0, 1024, 768);
    if (juce::Displays::Display const* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        area = display->userArea;
    setBounds(area.getX() + area.getWidth() / 2 - kWidth / 2, area.getY() + area.getHeight() / 4 - kHeight / 2, kWidth,
              kHeight);
    // On the desktop from its construction: it maps drawn as every window.
    JCDrawWindowWhenShown(*this);
}

CAppMainWindow::~CAppMainWindow()
{
    if (mMenuBar != nullptr)
        mMenuBar->DetachFromWindow(this);
    mMenuBar.reset();
}

void CAppMainWindow::closeButtonPressed()
{
    if (CApplication::sShared != nullptr)
        CApplication::sShared->systemRequestedQuit();
}
