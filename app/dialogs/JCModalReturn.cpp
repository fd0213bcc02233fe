// The toolkit's header brings the X server's calls with it (before any
// other inclusion of it).
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "app/dialogs/JCModalReturn.h"

#include "app/toolkit/JCWindowOnScreen.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <functional>
#include <map>
#include <vector>

namespace {

juce::Identifier const kWorkWindow("JCWorkWindow");

// Room between a window placed over a work window and the parent's menu bar.
constexpr int kPlacedMargin = 8;

::Display* ServerDisplay()
{
    juce::XWindowSystem* const system = juce::XWindowSystem::getInstanceWithoutCreating();
    return system != nullptr ? system->getDisplay() : nullptr;
}

::Window NativeWindow(juce::Component const& window)
{
    juce::ComponentPeer* const peer = window.getPeer();
    return peer != nullptr ? reinterpret_cast<::Window>(peer->getNativeHandle()) : 0;
}

// The screen's top-level windows from the bottom up, each with its place;
// a window manager's frame stands for the window it holds.
class ServerStacking
{
public:
    ServerStacking()
    {
        mDisplay = ServerDisplay();
        if (mDisplay == nullptr)
            return;
        juce::XWindowSystemUtilities::ScopedXLock lock;
        mRoot = DefaultRootWindow(mDisplay);
        ::Window root = 0, parent = 0;
        ::Window* children = nullptr;
        unsigned int count = 0;
        if (XQueryTree(mDisplay, mRoot, &root, &parent, &children, &count) == 0)
            return;
        for (unsigned int i = 0; i < count; ++i)
            mPlaces[children[i]] = static_cast<int>(i);
        if (children != nullptr)
            XFree(children);
    }

    // The window's place from the bottom; -1 when unknown.
    int PlaceOf(juce::Component const& window) const
    {
        ::Window w = NativeWindow(window);
        if (mDisplay == nullptr || w == 0)
            return -1;
        juce::XWindowSystemUtilities::ScopedXLock lock;
        for (int depth = 0; depth < 8 && w != 0; ++depth) {
            auto const found = mPlaces.find(w);
            if (found != mPlaces.end())
                return found->second;
            ::Window root = 0, parent = 0;
            ::Window* children = nullptr;
            unsigned int count = 0;
            if (XQueryTree(mDisplay, w, &root, &parent, &children, &count) == 0)
                return -1;
            if (children != nullptr)
                XFree(children);
            w = parent;
        }
        return -1;
    }

private:
    ::Display* mDisplay = nullptr;
    ::Window mRoot = 0;
    std::map<::Window, int> mPlaces;
};

// Raises the window over its siblings on the X server. The toolkit's own
// raising asks the window manager for it and does nothing without one.
void RaiseOnServer(juce::Component& window)
{
    ::Display* const display = ServerDisplay();
    ::Window const native = NativeWindow(window);
    if (native == 0 || display == nullptr)
        return;
    juce::XWindowSystemUtilities::ScopedXLock lock;
    XRaiseWindow(display, native);
    XFlush(display);
}

bool Shows(juce::Component const* window) { return window != nullptr && window->isShowing() && window->getPeer(); }

bool IsWorkWindow(juce::Component const* window)
{
    return window != nullptr && static_cast<bool>(window->getProperties()[kWorkWindow]);
}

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

// The windows of the modal components that show, the lowest first.
std::vector<juce::Component*> ModalWindows()
{
    std::vector<juce::Component*> windows;
    juce::ModalComponentManager* const modals = juce::ModalComponentManager::getInstance();
    for (int i = modals->getNumModalComponents(); i-- > 0;) {
        juce::Component* const modal = modals->getModalComponent(i);
        juce::Component* const window = modal != nullptr ? modal->getTopLevelComponent() : nullptr;
        if (Shows(window) && std::find(windows.begin(), windows.end(), window) == windows.end())
            windows.push_back(window);
    }
    return windows;
}

// Set on a window marked transient as a modal one.
juce::Identifier const kMarkedTransient("JCMarkedTransient");

// The leader of the program's window group: an unmapped window of its own,
// which no window that comes and goes takes with it.
::Window GroupLeader(::Display* display)
{
    static ::Display* made = nullptr;
    static ::Window leader = 0;
    if (made != display) {
        made = display;
        leader = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    }
    return leader;
}

void JoinGroup(::Display* display, ::Window window, ::Window leader)
{
    XWMHints* const hints = XGetWMHints(display, window);
    XWMHints fresh = {};
    XWMHints* const set = hints != nullptr ? hints : &fresh;
    if ((set->flags & WindowGroupHint) == 0 || set->window_group != leader) {
        set->flags |= WindowGroupHint;
        set->window_group = leader;
        XSetWMHints(display, window, set);
    }
    if (hints != nullptr)
        XFree(hints);
}

::Window TransientTarget(::Display* display, ::Window window)
{
    ::Window target = 0;
    return XGetTransientForHint(display, window, &target) != 0 ? target : 0;
}

// Whether the window holds the keys: the toolkit's focus is inside it, or
// the X server's focus is on it.
bool HoldsTheKeys(juce::Component& window)
{
    juce::ComponentPeer* const peer = window.getPeer();
    return window.hasKeyboardFocus(true) || (peer != nullptr && peer->isFocused());
}

}  // namespace

JCModalReturn::JCModalReturn() : mWindow(WindowTakingInput())
{
    juce::Component* const focused = juce::Component::getCurrentlyFocusedComponent();
    if (mWindow != nullptr && focused != nullptr && mWindow->isParentOf(focused))
        mFocused = focused;
    juce::Desktop::getInstance().addFocusChangeListener(this);
}

JCModalReturn::~JCModalReturn()
{
    juce::Desktop::getInstance().removeFocusChangeListener(this);
    JCMarkModalWindowsTransient();
    JCGiveKeysBack(mWindow.getComponent(), mFocused.getComponent());
}

void JCModalReturn::globalFocusChanged(juce::Component*)
{
    JCMarkModalWindowsTransient();
    JCKeepModalWindowsInOrder();
}

void JCMarkWorkWindow(juce::Component& window) { window.getProperties().set(kWorkWindow, true); }

juce::Component* JCFrontWorkWindow()
{
    ServerStacking const stacking;
    juce::Component* front = nullptr;
    int frontPlace = -2;
    juce::Desktop const& desktop = juce::Desktop::getInstance();
    // In the toolkit's order (the front last) where the server cannot tell.
    for (int i = 0; i < desktop.getNumComponents(); ++i) {
        juce::Component* const window = desktop.getComponent(i);
        if (!IsWorkWindow(window) || !Shows(window))
            continue;
        int const place = stacking.PlaceOf(*window);
        if (place >= frontPlace) {
            front = window;
            frontPlace = place;
        }
    }
    return front;
}

void JCGiveKeysBack(juce::Component* opener, juce::Component* focused)
{
    // Still under another modal window: the modal windows come to the front
    // in their order instead, the front one with the focus.
    if (!ModalWindows().empty()) {
        JCBringModalWindowsToFront();
        return;
    }
    juce::Component* target = opener != nullptr ? opener->getTopLevelComponent() : nullptr;
    if (!IsWorkWindow(target) || !Shows(target))
        target = JCFrontWorkWindow();
    if (target == nullptr)
        return;
    JCBringWindowToFront(*target);
    if (focused != nullptr && target->isParentOf(focused) && focused->isShowing()) {
        if (!focused->hasKeyboardFocus(false))
            focused->grabKeyboardFocus();
    } else if (!target->hasKeyboardFocus(true)) {
        target->grabKeyboardFocus();
    }
}

void JCHideWindowGivingKeysBack(juce::Component& window, std::function<void()> const& remove)
{
    bool const held = HoldsTheKeys(window);
    if (remove)
        remove();
    else
        window.setVisible(false);
    if (held)
        JCGiveKeysBack(nullptr, nullptr);
}

void JCBringWindowToFront(juce::Component& window)
{
    window.toFront(true);
    RaiseOnServer(window);
}

void JCBringModalWindowsToFront()
{
    std::vector<juce::Component*> const windows = ModalWindows();
    // From the lowest modal window up: each one raised lies over the last.
    for (juce::Component* window : windows)
        RaiseOnServer(*window);
    if (!windows.empty())
        windows.back()->toFront(true);
}

void JCKeepModalWindowsInOrder()
{
    std::vector<juce::Component*> const windows = ModalWindows();
    if (windows.empty())
        return;
    ServerStacking const stacking;
    // Above every other window of the program (popups and tooltips aside),
    // each one over the one opened before it.
    int highest = -1;
    juce::Desktop const& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i) {
        juce::Component* const window = desktop.getComponent(i);
        if (!Shows(window) || std::find(windows.begin(), windows.end(), window) != windows.end() ||
            (window->getPeer()->getStyleFlags() & juce::ComponentPeer::windowIsTemporary) != 0)
            continue;
        highest = std::max(highest, stacking.PlaceOf(*window));
    }
    bool inOrder = true;
    for (juce::Component* window : windows) {
        int const place = stacking.PlaceOf(*window);
        inOrder = inOrder && place > highest;
        highest = std::max(highest, place);
    }
    if (inOrder)
        return;
    for (juce::Component* window : windows)
        RaiseOnServer(*window);
}

void JCMarkModalWindowsTransient()
{
    ::Display* const display = ServerDisplay();
    if (display == nullptr)
        return;
    std::vector<juce::Component*> const modals = ModalWindows();
    juce::XWindowSystemUtilities::ScopedXLock lock;
    ::Window const leader = GroupLeader(display);
    juce::Desktop const& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i) {
        juce::Component* const window = desktop.getComponent(i);
        ::Window const native = window != nullptr ? NativeWindow(*window) : 0;
        if (native == 0 || (window->getPeer()->getStyleFlags() & juce::ComponentPeer::windowIsTemporary) != 0)
            continue;
        JoinGroup(display, native, leader);
        if (window->getProperties()[kMarkedTransient] &&
            std::find(modals.begin(), modals.end(), window) == modals.end()) {
            XDeleteProperty(display, native, XA_WM_TRANSIENT_FOR);
            window->getProperties().remove(kMarkedTransient);
        }
    }
    // From the lowest modal window up, each above the one before it.
    ::Window under = DefaultRootWindow(display);
    for (juce::Component* window : modals) {
        ::Window const native = NativeWindow(*window);
        if (native == 0)
            continue;
        if (TransientTarget(display, native) != under)
            XSetTransientForHint(display, native, under);
        window->getProperties().set(kMarkedTransient, true);
        under = native;
    }
    XFlush(display);
}

void JCPlaceOverWorkWindow(juce::Component& window, juce::Component* parent)
{
    parent = parent != nullptr ? parent->getTopLevelComponent() : JCFrontWorkWindow();
    juce::Displays const& displays = juce::Desktop::getInstance().getDisplays();
    juce::Displays::Display const* const display =
        parent != nullptr ? displays.getDisplayForRect(parent->getScreenBounds()) : displays.getPrimaryDisplay();
    if (display == nullptr)
        return;
    juce::Rectangle<int> const area = display->userArea;
    int top = area.getY();
    int centre = area.getCentreX();
    if (parent != nullptr) {
        centre = parent->getScreenBounds().getCentreX();
        top = std::max(top, parent->getScreenY());
        if (auto* const document = dynamic_cast<juce::DocumentWindow*>(parent)) {
            if (juce::Component* const bar = document->getMenuBarComponent())
                top = std::max(top, bar->getScreenBounds().getBottom());
        }
    }
    // The window goes below the menu bar, or higher up when that is what
    // keeps it whole: frame, title bar and bottom edge on the screen.
    juce::BorderSize<int> const frame = JCWindowOnScreen::GetFrame(window);
    top += kPlacedMargin + frame.getTop();
    juce::Rectangle<int> const wanted(centre - window.getWidth() / 2, top, window.getWidth(), window.getHeight());
    window.setBounds(JCWindowOnScreen::KeepWhole(wanted, frame, area));
}
