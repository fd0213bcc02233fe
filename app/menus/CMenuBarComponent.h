#pragma once

// CMenuBarComponent: the menu bar a window shows in its title area (see
// CCommonMenuBar::AttachToWindow), the toolkit's bar with the end of a
// shortcut's flash made right.
//
// A shortcut highlights the title of its command's menu for a moment (the
// flash), whichever way the command goes on: a modal window opened by the
// command takes the input while the flash ends. The highlighted title is
// then the one under the pointer only when the bar hears that pointer: its
// window is blocked by no modal window and the pointer lies over the bar in
// it (no window of this program or another lies between). Otherwise no
// title is highlighted: the bar would hear no exit of a pointer it cannot
// hear, and the title would stay highlighted until the pointer crossed the
// bar again.
//
// Who writes the highlighted title, on the main thread: the toolkit's bar
// on the pointer's moves, clicks and open menus it hears; the flash when a
// command of one of its menus is invoked through the command manager (a
// shortcut's key) and when it ends.

#include <juce_gui_basics/juce_gui_basics.h>

class CMenuBarComponent : public juce::MenuBarComponent
{
public:
    explicit CMenuBarComponent(juce::MenuBarModel* model);
    ~CMenuBarComponent() override;

    CMenuBarComponent(CMenuBarComponent const&) = delete;
    CMenuBarComponent& operator=(CMenuBarComponent const&) = delete;

    // Flashes the title of the first menu holding the command, unless the
    // command asks for no visual feedback.
    void menuCommandInvoked(juce::MenuBarModel* model,
                            juce::ApplicationCommandTarget::InvocationInfo const& info) override;

    // Ends the flash now (the flash's timer calls it): the title under the
    // pointer when the bar hears the pointer, else none.
    void EndFlash();

    // The flash's length, as the toolkit's.
    static constexpr int kFlashMilliseconds = 200;

private:
    // Highlights the title at that point of the bar (none outside the
    // titles), as the toolkit's bar does for a pointer there.
    void HighlightTitleAt(juce::Point<int> point);

    class FlashEnd : public juce::Timer
    {
    public:
        explicit FlashEnd(CMenuBarComponent& bar) : mBar(bar) {}
        void timerCallback() override
        {
            stopTimer();
            mBar.EndFlash();
        }

    private:
        CMenuBarComponent& mBar;
    };

    FlashEnd mFlashEnd{*this};
};
