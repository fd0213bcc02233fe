// The toolkit's header brings the X server's calls with it (before any
// other inclusion of it).
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "app/dialogs/JCModalReturn.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace {

// The window that takes the input now: a modal window shows, the front one
// does; else the active window; else the window of the focused component.
juce::Component* WindowTakingInput()
{
    if (juce::Component* const modal = juce::Component::getCurrentlyModalComponent(0)) {
        if (modal->isShowing())
            return modal->getTopLevelComponent();
    }
    if (juce::TopLevelWindow* const active = juce::TopLevelWindow::getActiveTopLevelWindow())
        return active;
    if (juce::Component* const focused = juce::Component::getCurrentlyFocusedComponent())
        return focused->getTopLevelComponent();
    return nullptr;
}

// Raises the window over its siblings on the X server. The toolkit's own
// raising asks the window manager for it and does nothing without one.
void RaiseOnServer(juce::Component& window)
{
    juce::ComponentPeer* const peer = window.getPeer();
    juce::XWindowSystem* const system = juce::XWindowSystem::getInstanceWithoutCreating();
    ::Display* const display = system != nullptr ? system->getDisplay() : nullptr;
    if (peer == nullptr || display == nullptr)
        return;
    juce::XWindowSystemUtilities::ScopedXLock lock;
    XRaiseWindow(display, reinterpret_cast<::Window>(peer->getNativeHandle()));
    XFlush(display);
}

}  // namespace

JCModalReturn::JCModalReturn() : mWindow(WindowTakingInput())
{
    juce::Component* const focused = juce::Component::getCurrentlyFocusedComponent();
    if (mWindow != nullptr && focused != nullptr && mWindow->isParentOf(focused))
        mFocused = focused;
}

JCModalReturn::~JCModalReturn()
{
    juce::Component* const window = mWindow.getComponent();
    if (window == nullptr || !window->isShowing() || window->getPeer() == nullptr)
        return;
    // Still under another modal window: the modal windows come to the front
    // in their order instead, the front one with the focus. (The toolkit's
    // own way stacks each one under the window it should lie on.)
    if (window->isCurrentlyBlockedByAnotherModalComponent()) {
        JCBringModalWindowsToFront();
        return;
    }
    // A window the toolkit thinks blocked would bring the modal windows
    // forward its own way: this one is not.
    window->toFront(true);
    RaiseOnServer(*window);
    juce::Component* const focused = mFocused.getComponent();
    if (focused != nullptr && focused->isShowing() && !focused->hasKeyboardFocus(false))
        focused->grabKeyboardFocus();
}

void JCBringWindowToFront(juce::Component& window)
{
    window.toFront(true);
    RaiseOnServer(window);
}

void JCBringModalWindowsToFront()
{
    juce::ModalComponentManager* const modals = juce::ModalComponentManager::getInstance();
    juce::Component* front = nullptr;
    // From the lowest modal window up: each one raised lies over the last.
    for (int i = modals->getNumModalComponents(); i-- > 0;) {
        juce::Component* const modal = modals->getModalComponent(i);
        juce::Component* const window = modal != nullptr ? modal->getTopLevelComponent() : nullptr;
        if (window == nullptr || !window->isShowing() || window->getPeer() == nullptr || window == front)
            continue;
        RaiseOnServer(*window);
        front = window;
    }
    if (front != nullptr)
        front->toFront(true);
}
