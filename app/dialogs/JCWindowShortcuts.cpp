/*
 * Builds a dialog window around a panel, runs it modally and passes the window's keys to the
 * panel. The caller fills the options with JCSetPanelDialogOptions, adds the content, then calls
 * JCRunPanelDialog, which blocks until JCEndPanelDialog gives a result or the window is closed.
 * JCWindowShortcuts works apart from this: it listens to one window at a time and changes over
 * when Follow finds the panel in another.
 */
#include "app/dialogs/JCWindowShortcuts.h"

#include "app/dialogs/JCModalReturn.h"
#include "app/shell/CAppLookAndFeel.h"
#include "app/toolkit/JCWindowOnDesktop.h"

#include <memory>
#include <utility>

namespace {

constexpr int kLargestDialogSide = 8192;

// A dialog on a panel, set up whole before it goes on the desktop (see
// JCWindowOnDesktop.h), then centred around the window it was opened from.
class JCPanelDialogWindow : public juce::DialogWindow
{
public:
    explicit JCPanelDialogWindow(juce::DialogWindow::LaunchOptions& options)
        : juce::DialogWindow(
              options.dialogTitle, options.dialogBackgroundColour, options.escapeKeyTriggersCloseButton, false,
              options.componentToCentreAround != nullptr
                  ? juce::Component::getApproximateScaleFactorForComponent(options.componentToCentreAround)
                  : 1.0f)
    {
        // release() hands the content over, so the options hold none afterwards and need new
        // content before another dialog. Both calls size the window to the content.
        if (options.content.willDeleteObject())
            setContentOwned(options.content.release(), true);
        else
            setContentNonOwned(options.content.release(), true);
        setResizable(options.resizable, options.useBottomRightCornerResizer);
        setUsingNativeTitleBar(options.useNativeTitleBar);
        setAlwaysOnTop(JCAnyWindowStaysOnTop());
        juce::Component* const around = options.componentToCentreAround;
        JCPutOnDesktopOnceInFront(*this, [this, around] { centreAroundComponent(around, getWidth(), getHeight()); });
    }

    // Hidden, it leaves its modal loop.
    void closeButtonPressed() override { setVisible(false); }
};

}  // namespace

std::unique_ptr<juce::DialogWindow> JCCreatePanelDialog(juce::DialogWindow::LaunchOptions& options)
{
    return std::make_unique<JCPanelDialogWindow>(options);
}

void JCSetPanelDialogOptions(juce::DialogWindow::LaunchOptions* options, juce::String const& title,
                             juce::Component const* parent, bool resizable)
{
    options->dialogTitle = title;
    options->dialogBackgroundColour = juce::Colours::lightgrey;
    options->componentToCentreAround =
        parent != nullptr ? const_cast<juce::Component*>(parent)->getTopLevelComponent() : nullptr;
    options->escapeKeyTriggersCloseButton = true;
    options->useNativeTitleBar = kJCAppUseNativeWindows;
    options->resizable = resizable;
}

int JCRunPanelDialog(juce::DialogWindow::LaunchOptions& options, int minWidth, int minHeight)
{
    // Made before the dialog and so destroyed after it: what its destructor does happens once the
    // dialog is gone.
    JCModalReturn const back;
    std::unique_ptr<juce::DialogWindow> const dialog = JCCreatePanelDialog(options);
    dialog->setResizeLimits(minWidth, minHeight, kLargestDialogSide, kLargestDialogSide);
    // Entering the loop shows the dialog. Hiding it ends the loop with 0, so a panel's result must
    // differ from 0 to be told apart from a close.
    return dialog->runModalLoop();
}

void JCPlaceRenameRows(JCAutoResizer const& layout, juce::Component* nameField, juce::Component* rename,
                       juce::Component* remove, juce::Component* cancel, juce::Component* ok)
{
    unsigned int const corner = kJCAnchorRight | kJCAnchorBottom;
    // On a width of 500 the gaps are 12 (268 to 280, 376 to 388) and the right margin is 16 (484
    // to 500).
    layout.SetBounds(nameField, 16, 300, 252, 24, kJCAnchorLeft | kJCAnchorRight | kJCAnchorBottom);
    layout.SetBounds(rename, 280, 300, 96, 24, corner);
    layout.SetBounds(remove, 388, 300, 96, 24, corner);
    layout.SetBounds(cancel, 280, 360, 96, 24, corner);
    layout.SetBounds(ok, 388, 360, 96, 24, corner);
}

void JCEndPanelDialog(juce::Component& panel, int result)
{
    if (auto* dialog = panel.findParentComponentOfClass<juce::DialogWindow>())
        dialog->exitModalState(result);
}

// --- Window shortcuts ---

JCWindowShortcuts::JCWindowShortcuts(std::function<bool(juce::KeyPress const&)> handler) : mHandler(std::move(handler))
{}

// The window holds a plain pointer to this listener, so it must be taken off before this object
// goes.
JCWindowShortcuts::~JCWindowShortcuts() { Forget(); }

void JCWindowShortcuts::Follow(juce::Component& panel)
{
    juce::Component* const window = panel.getTopLevelComponent();
    if (window == mWindow.getComponent())
        return;
    Forget();
    // A panel with no parent is its own top-level component; that counts as no window.
    mWindow = window != &panel ? window : nullptr;
    if (mWindow != nullptr)
        mWindow->addKeyListener(this);
}

void JCWindowShortcuts::Forget()
{
    // The safe pointer is null once the window is deleted, so a window that went first is not
    // touched.
    if (mWindow != nullptr)
        mWindow->removeKeyListener(this);
    mWindow = nullptr;
}

bool JCWindowShortcuts::keyPressed(juce::KeyPress const& key, juce::Component*) { return mHandler(key); }
