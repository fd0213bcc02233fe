#pragma once

// Which window takes the keys and the front when a window of the program
// closes, and how the modal windows stay stacked in their order.
//
// The windows people work in are the document windows (and the main window
// while none is open): they mark themselves with JCMarkWorkWindow. When a
// window closes, the keys and the front go back to the window that opened
// it when that is a work window (or a modal window still open under it),
// else to the front work window: never to the console, another tool window
// or no window at all. Left alone, the X server hands the focus back to the
// root window and a window manager raises and focuses a window of its own
// choice: the next shortcut would go nowhere, or to the console.
//
// A modal window (a dialog, an alert, a file or folder chooser) is run under
// a JCModalReturn: made before the window shows, it notes the window then
// taking the input; ended once the window is hidden or deleted, it gives
// that one (on the component that had the focus) or the front work window
// the keys. While it lives, the modal windows are kept stacked in their
// order, the last one opened in front. Main thread only.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class JCModalReturn : private juce::FocusChangeListener
{
public:
    JCModalReturn();
    ~JCModalReturn() override;

    JCModalReturn(JCModalReturn const&) = delete;
    JCModalReturn& operator=(JCModalReturn const&) = delete;

private:
    // The toolkit brings the modal windows forward when a window they
    // block takes the focus, stacking each one under the window it should
    // lie on: they are put back in their order.
    void globalFocusChanged(juce::Component* focused) override;

    // The window noted: the front modal window's, else the active window,
    // else the window of the focused component; null without any.
    juce::Component::SafePointer<juce::Component> mWindow;
    juce::Component::SafePointer<juce::Component> mFocused;
};

// Marks a top-level window as one people work in (a document window).
void JCMarkWorkWindow(juce::Component& window);

// The front one of the work windows shown (on the X server's stacking
// order); null when none shows.
juce::Component* JCFrontWorkWindow();

// Gives the keys and the front back after a window closed: to the modal
// windows when one is still open, else to `opener` (on `focused` when it
// lies inside) when it is a work window that shows, else to the front work
// window. Either may be null.
void JCGiveKeysBack(juce::Component* opener, juce::Component* focused);

// Hides a non-modal window (a tool window, a plug-in window); when it held
// the keys, they go back as JCGiveKeysBack says. `remove` is run in place of
// hiding it when given (a window deleted).
void JCHideWindowGivingKeysBack(juce::Component& window, std::function<void()> const& remove = nullptr);

// Raises the modal windows in their order, the last one opened in front
// with the keyboard focus.
void JCBringModalWindowsToFront();

// Raises the modal windows in their order, over the program's other
// windows, when the X server stacks them otherwise; the focus is left as it
// is.
void JCKeepModalWindowsInOrder();

// Tells the window manager which window each modal window that shows is
// kept above, so that a click on a window it blocks never raises that
// window over it: the lowest modal window is transient for the program's
// window group (WM_TRANSIENT_FOR the root window), to which every other
// window of the program belongs (WM_HINTS), each later one transient for
// the modal window under it. A window modal no more is transient for
// nothing again. Set here alone, on the main thread: as a modal window
// shows (JCAlertWindow, before its native window maps), as the focus moves
// while a JCModalReturn lives, and as that ends.
void JCMarkModalWindowsTransient();

// Brings a window to the front with the keyboard focus, raised on the X
// server too: without a window manager the toolkit's own raising does
// nothing, and the keys would go to a window hidden under another.
void JCBringWindowToFront(juce::Component& window);

// Places a window opened over a work window (a plug-in window): over the
// parent (the front work window when null), below the parent's menu bar, and
// whole inside the work area of the parent's screen, as far as its size
// allows.
void JCPlaceOverWorkWindow(juce::Component& window, juce::Component* parent);
