#pragma once

// The window that takes the input again when a modal window closes.
//
// A modal window (a dialog, an alert, a file or folder chooser) is opened
// from another window: the dialog under it when dialogs are nested, else the
// active window. When it closes, that window must be in front and hold the
// keyboard focus, for it alone takes the input while it is modal itself.
// Left alone, the X server hands the focus back to the root window and a
// window manager raises and focuses a window of its own choice: a dialog
// could then stand behind a window it blocks, whose clicks went nowhere,
// while the keys pressed went to the hidden dialog.
//
// A JCModalReturn notes that window when it is made and brings it to the
// front with the keyboard focus (on the component that had it) when it ends:
// make it before the modal window shows and end it once the window is
// hidden or deleted. Main thread only.

#include <juce_gui_basics/juce_gui_basics.h>

class JCModalReturn
{
public:
    JCModalReturn();
    ~JCModalReturn();

    JCModalReturn(JCModalReturn const&) = delete;
    JCModalReturn& operator=(JCModalReturn const&) = delete;

private:
    // The window noted: the front modal window's, else the active window,
    // else the window of the focused component; null without any.
    juce::Component::SafePointer<juce::Component> mWindow;
    juce::Component::SafePointer<juce::Component> mFocused;
};

// Raises the modal windows in their order, the last one opened in front
// with the keyboard focus.
void JCBringModalWindowsToFront();

// Brings a window to the front with the keyboard focus, raised on the X
// server too: without a window manager the toolkit's own raising does
// nothing, and the keys would go to a window hidden under another.
void JCBringWindowToFront(juce::Component& window);
