#pragma once

// CCommonMenuBar: the program's menu-bar model: eight menus whose items are
// the command targets' commands (their labels, keys, enabling and ticks come
// from the command manager, which the model watches), plus the generated
// recent documents, windows and scripts (CMenuBarHelpers). This platform has
// no system menu bar: every window that shows menus carries a model of its
// own in its title area, the main window one in application mode, each
// document window one in document mode. Main thread only.

#include <juce_gui_basics/juce_gui_basics.h>

enum CMenuBarMode : unsigned int {
    kCMenuBarModeApplication = 1,
    kCMenuBarModeDocument = 2,
};

class CCommonMenuBar : public juce::MenuBarModel
{
public:
    // Watches the application's command manager when it is ready.
    explicit CCommonMenuBar(unsigned int mode);
    ~CCommonMenuBar() override;

    CCommonMenuBar(CCommonMenuBar const&) = delete;
    CCommonMenuBar& operator=(CCommonMenuBar const&) = delete;

    // Shows the menus in the window's title area, in a CMenuBarComponent;
    // detaching removes them.
    void AttachToWindow(juce::DocumentWindow* window);
    void DetachFromWindow(juce::DocumentWindow* window);

    // The eight titles in both modes; none in any other mode.
    juce::StringArray getMenuBarNames() override;
    // The menu whose title is `name`; an unknown title gives an empty menu.
    juce::PopupMenu getMenuForIndex(int index, juce::String const& name) override;
    // The generated items; command items reach their targets directly.
    void menuItemSelected(int itemID, int menuIndex) override;

private:
    unsigned int mMode;
};
