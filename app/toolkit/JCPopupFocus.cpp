#include "app/toolkit/JCPopupFocus.h"

namespace {

// Watches one menu window; deletes itself with it.
class FocusReturn : private juce::ComponentListener
{
public:
    FocusReturn(juce::Component& menuWindow, juce::Component* focused) : mMenu(menuWindow), mFocused(focused)
    {
        mMenu.addComponentListener(this);
    }

private:
    void componentBeingDeleted(juce::Component&) override
    {
        mMenu.removeComponentListener(this);
        Return();
        delete this;
    }

    void Return()
    {
        juce::Component* const focused = mFocused.getComponent();
        if (focused == nullptr || !focused->isShowing() || juce::Component::getCurrentlyFocusedComponent() != nullptr)
            return;
        // The menu was closed because another application took the focus,
        // or it was a submenu and its menu is still open.
        if (!juce::Process::isForegroundProcess() || AnotherMenuShows())
            return;
        juce::Component* const window = focused->getTopLevelComponent();
        // A command of the menu brought another window to the front: it
        // keeps the focus.
        if (window == nullptr || !IsFrontWindow(*window))
            return;
        window->toFront(true);
        if (!focused->hasKeyboardFocus(false))
            focused->grabKeyboardFocus();
    }

    // A popup window that takes clicks (tooltips take none) other than this
    // menu's.
    bool AnotherMenuShows() const
    {
        juce::Desktop const& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i) {
            juce::Component* const c = desktop.getComponent(i);
            juce::ComponentPeer* const peer = c != nullptr ? c->getPeer() : nullptr;
            if (c == &mMenu || peer == nullptr || !c->isVisible())
                continue;
            int const flags = peer->getStyleFlags();
            if ((flags & juce::ComponentPeer::windowIsTemporary) != 0 &&
                (flags & juce::ComponentPeer::windowIgnoresMouseClicks) == 0)
                return true;
        }
        return false;
    }

    // Whether the window is the front one of the application's windows
    // (popups and windows kept on top aside).
    bool IsFrontWindow(juce::Component const& window) const
    {
        juce::Desktop const& desktop = juce::Desktop::getInstance();
        for (int i = desktop.getNumComponents(); i-- > 0;) {
            juce::Component* const c = desktop.getComponent(i);
            juce::ComponentPeer* const peer = c != nullptr ? c->getPeer() : nullptr;
            if (c == &mMenu || peer == nullptr || !c->isVisible() || c->isAlwaysOnTop() ||
                (peer->getStyleFlags() & juce::ComponentPeer::windowIsTemporary) != 0)
                continue;
            return c == &window;
        }
        return false;
    }

    juce::Component& mMenu;
    juce::Component::SafePointer<juce::Component> mFocused;
};

}  // namespace

void JCReturnFocusAfterPopup(juce::Component& menuWindow)
{
    juce::Component* const focused = juce::Component::getCurrentlyFocusedComponent();
    if (focused == nullptr)
        return;
    new FocusReturn(menuWindow, focused);
}
