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
    // Every text the toolkit draws takes its typeface here: a character the
    // font lacks is drawn from an installed font that has it, never as a box.
    juce::Typeface::Ptr getTypefaceForFont(juce::Font const& font) override;
    // Every control that holds the keyboard focus shows it with the same
    // ring inside its edge (CAppDrawFocusRing), so that Space, Return or the
    // arrows never change a control that cannot be seen.
    void drawButtonBackground(juce::Graphics& g, juce::Button& button, juce::Colour const& backgroundColour,
                              bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawToggleButton(juce::Graphics& g, juce::ToggleButton& button, bool shouldDrawButtonAsHighlighted,
                          bool shouldDrawButtonAsDown) override;
    void drawComboBox(juce::Graphics& g, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                      int buttonW, int buttonH, juce::ComboBox& box) override;
    void drawLinearSlider(juce::Graphics& g, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                          float maxSliderPos, juce::Slider::SliderStyle style, juce::Slider& slider) override;
    void drawRotarySlider(juce::Graphics& g, int x, int y, int width, int height, float sliderPosProportional,
                          float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider) override;
    void drawTextEditorOutline(juce::Graphics& g, int width, int height, juce::TextEditor& textEditor) override;
    // The alert's icon lies inside its box, in the column left of the text.
    void drawAlertBox(juce::Graphics& g, juce::AlertWindow& alert, juce::Rectangle<int> const& textArea,
                      juce::TextLayout& textLayout) override;
};

// The colour of the ring of the control that holds the keyboard focus.
constexpr juce::uint32 kCAppFocusRingColour = 0xff1f5fd8;
// The ring's thickness and its inset from the control's edge.
constexpr int kCAppFocusRingThickness = 2;
constexpr int kCAppFocusRingInset = 2;

// Draws the ring over the control while it holds the keyboard focus;
// nothing otherwise.
void CAppDrawFocusRing(juce::Graphics& g, juce::Component const& control);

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
