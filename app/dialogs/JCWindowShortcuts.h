#pragma once

// What the application's modal dialogs share: the way a panel is shown in
// a dialog window, the way a panel ends it, and the keys a panel hears
// before its window does. Main thread only.

#include <juce_gui_basics/juce_gui_basics.h>

#include "app/toolkit/JCAutoResizer.h"

#include <functional>
#include <memory>

// Sets the options of a dialog on a panel (the caller sets the content):
// light grey, closed by Escape, centred around the window of the component
// (on the screen without one).
void JCSetPanelDialogOptions(juce::DialogWindow::LaunchOptions* options, juce::String const& title,
                             juce::Component const* parent, bool resizable);

// Creates the dialog of the options, its one native window on the desktop
// in front, not yet shown: made set up whole, as options.create() is not.
std::unique_ptr<juce::DialogWindow> JCCreatePanelDialog(juce::DialogWindow::LaunchOptions& options);

// Creates the dialog, limits its size from the minimum to 8192 square and
// runs it modally; returns its result (0 when closed by its close button).
// The window it was opened from is in front again afterwards.
int JCRunPanelDialog(juce::DialogWindow::LaunchOptions& options, int minWidth, int minHeight);

// The bottom of the dialogs that rename and remove the entries of a list,
// drawn on 500 x 400: the name field widening, "Rename" and "Remove" beside
// it, "Cancel" and "Ok" under them, all kept at the bottom.
void JCPlaceRenameRows(JCAutoResizer const& layout, juce::Component* nameField, juce::Component* rename,
                       juce::Component* remove, juce::Component* cancel, juce::Component* ok);

// Ends the modal dialog holding the panel with that result; nothing without one.
void JCEndPanelDialog(juce::Component& panel, int result);

// Hands the keys pressed in a panel's window to the panel before the window
// hears them (a dialog window closes on Escape on its own).
class JCWindowShortcuts : public juce::KeyListener
{
public:
    // The handler answers whether it took the key.
    explicit JCWindowShortcuts(std::function<bool(juce::KeyPress const&)> handler);
    ~JCWindowShortcuts() override;

    // Listens to the panel's top-level window (none while the panel has
    // none); call from the panel's parentHierarchyChanged.
    void Follow(juce::Component& panel);
    // Stops listening.
    void Forget();

    bool keyPressed(juce::KeyPress const& key, juce::Component* origin) override;

private:
    std::function<bool(juce::KeyPress const&)> mHandler;
    juce::Component::SafePointer<juce::Component> mWindow;
};
