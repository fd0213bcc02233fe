#include "app/dialogs/JCWindowShortcuts.h"

#include "app/dialogs/JCModalReturn.h"
#include "app/shell/CAppLookAndFeel.h"

#include <memory>
#include <utility>

namespace {

constexpr int kLargestDialogSide = 8192;

}  // namespace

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
    JCModalReturn const back;
    std::unique_ptr<juce::DialogWindow> const dialog(options.create());
    dialog->setResizeLimits(minWidth, minHeight, kLargestDialogSide, kLargestDialogSide);
    return dialog->runModalLoop();
}

void JCPlaceRenameRows(JCAutoResizer const& layout, juce::Component* nameField, juce::Component* rename,
                       juce::Component* remove, juce::Component* cancel, juce::Component* ok)
{
    unsigned int const corner = kJCAnchorRight | kJCAnchorBottom;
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

JCWindowShortcuts::~JCWindowShortcuts() { Forget(); }

void JCWindowShortcuts::Follow(juce::Component& panel)
{
    juce::Component* const window = panel.getTopLevelComponent();
    if (window == mWindow.getComponent())
        return;
    Forget();
    mWindow = window != &panel ? window : nullptr;
    if (mWindow != nullptr)
        mWindow->addKeyListener(this);
}

void JCWindowShortcuts::Forget()
{
    if (mWindow != nullptr)
        mWindow->removeKeyListener(this);
    mWindow = nullptr;
}

bool JCWindowShortcuts::keyPressed(juce::KeyPress const& key, juce::Component*) { return mHandler(key); }
