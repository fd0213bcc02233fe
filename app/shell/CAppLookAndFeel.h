#pragma once

// The program's looks: CAppLookAndFeel, its default look and feel, and
// CAppLookAndFeelSmall, the compact one that dialogs may pick. The
// application owns one of each. Main thread only.

#include <juce_gui_basics/juce_gui_basics.h>

// Windows and alerts use the system's own when it has them.
constexpr bool kJCAppUseNativeWindows = true;

class CAppLookAndFeel : public juce::LookAndFeel_V3
{
public:
    CAppLookAndFeel();

    bool areScrollbarButtonsVisible() override { return false; }
    // Each menu gives the focus back to where it was when it closes.
    void preparePopupMenuWindow(juce::Component& newWindow) override;
    // Played when a window under a modal one is clicked, once the toolkit
    // has brought the modal windows forward: they are put back in their
    // order, which the toolkit reverses.
    void playAlertSound() override;
    int getDefaultScrollbarWidth() override { return 18; }
    // The alert's icon lies inside its box, in the column left of the text.
    void drawAlertBox(juce::Graphics& g, juce::AlertWindow& alert, juce::Rectangle<int> const& textArea,
                      juce::TextLayout& textLayout) override;
};

// Where an alert box of that size draws its icon, the text area given.
juce::Rectangle<int> CAppAlertIconBounds(juce::Rectangle<int> const& box, juce::Rectangle<int> const& textArea);

class CAppLookAndFeelSmall : public CAppLookAndFeel
{
public:
    CAppLookAndFeelSmall() = default;
};

// Kind 1 gives the component the small look and feel, any other kind the
// standard one (the application's; nothing without the application).
void CAppLookAndFeelSetup(juce::Component* component, int kind);
