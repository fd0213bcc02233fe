/*
 * Adds to what the JUCE V3 look draws: each focus override lets the base paint, then calls
 * CAppDrawFocusRing, which alone decides whether a ring appears. Typefaces, popup menus and the
 * alert sound are handled likewise, with the base call first and the program's step around or
 * after it. The alert box is the exception, painted here from start to finish with its icon placed
 * by CAppAlertIconBounds. CAppLookAndFeelSetup attaches one of the application's two looks to a
 * component.
 */
#include "app/shell/CAppLookAndFeel.h"

#include "app/dialogs/JCModalReturn.h"
#include "app/shell/CApplication.h"
#include "app/toolkit/JCFallbackTypeface.h"
#include "app/toolkit/JCPopupFocus.h"

#include <algorithm>

namespace {

// The column the text leaves for the icon, and the icon's side.
constexpr int kAlertIconColumn = 80;
constexpr int kAlertIconSide = 48;
constexpr int kAlertIconMargin = 12;

}  // namespace

CAppLookAndFeel::CAppLookAndFeel() { setUsingNativeAlertWindows(kJCAppUseNativeWindows); }

void CAppLookAndFeel::preparePopupMenuWindow(juce::Component& newWindow)
{
    juce::LookAndFeel_V3::preparePopupMenuWindow(newWindow);
    JCReturnFocusAfterPopup(newWindow);
}

juce::Typeface::Ptr CAppLookAndFeel::getTypefaceForFont(juce::Font const& font)
{
    return JCFallbackTypeface::Wrap(juce::LookAndFeel_V3::getTypefaceForFont(font));
}

void CAppLookAndFeel::drawButtonBackground(juce::Graphics& g, juce::Button& button,
                                           juce::Colour const& backgroundColour, bool shouldDrawButtonAsHighlighted,
                                           bool shouldDrawButtonAsDown)
{
    // The base paints first, as its background would otherwise cover the ring; the other ring
    // overrides keep this order.
    juce::LookAndFeel_V3::drawButtonBackground(g, button, backgroundColour, shouldDrawButtonAsHighlighted,
                                               shouldDrawButtonAsDown);
    CAppDrawFocusRing(g, button);
}

void CAppLookAndFeel::drawToggleButton(juce::Graphics& g, juce::ToggleButton& button,
                                       bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    juce::LookAndFeel_V3::drawToggleButton(g, button, shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);
    CAppDrawFocusRing(g, button);
}

void CAppLookAndFeel::drawComboBox(juce::Graphics& g, int width, int height, bool isButtonDown, int buttonX,
                                   int buttonY, int buttonW, int buttonH, juce::ComboBox& box)
{
    juce::LookAndFeel_V3::drawComboBox(g, width, height, isButtonDown, buttonX, buttonY, buttonW, buttonH, box);
    CAppDrawFocusRing(g, box);
}

void CAppLookAndFeel::drawLinearSlider(juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                       float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                                       juce::Slider& slider)
{
    juce::LookAndFeel_V3::drawLinearSlider(g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style,
                                           slider);
    // The ring follows the slider's whole bounds, not the x, y, width and height given here for
    // the track, so it also encloses a text box.
    CAppDrawFocusRing(g, slider);
}

void CAppLookAndFeel::drawRotarySlider(juce::Graphics& g, int x, int y, int width, int height,
                                       float sliderPosProportional, float rotaryStartAngle, float rotaryEndAngle,
                                       juce::Slider& slider)
{
    juce::LookAndFeel_V3::drawRotarySlider(g, x, y, width, height, sliderPosProportional, rotaryStartAngle,
                                           rotaryEndAngle, slider);
    CAppDrawFocusRing(g, slider);
}

// Drawn over the field's text, after its outline: a read-only field has no
// caret, and the toolkit's own outline is too pale to see.
void CAppLookAndFeel::drawTextEditorOutline(juce::Graphics& g, int width, int height, juce::TextEditor& textEditor)
{
    juce::LookAndFeel_V3::drawTextEditorOutline(g, width, height, textEditor);
    CAppDrawFocusRing(g, textEditor);
}

void CAppDrawFocusRing(juce::Graphics& g, juce::Component const& control)
{
    // False leaves out child components: while an editor inside a combo box has the focus, the box
    // itself draws no ring.
    if (!control.hasKeyboardFocus(false))
        return;
    // Whole pixels, clear of the rounded corners: the ring reads as one
    // plain colour at any size.
    g.setColour(juce::Colour(kCAppFocusRingColour));
    // The thickness grows inwards, so the ring takes the third and fourth pixels from each edge: a
    // 100 by 24 control gets a 96 by 20 rectangle at (2, 2).
    g.drawRect(control.getLocalBounds().reduced(kCAppFocusRingInset), kCAppFocusRingThickness);
}

void CAppLookAndFeel::playAlertSound()
{
    juce::LookAndFeel_V3::playAlertSound();
    JCKeepModalWindowsInOrder();
}

juce::Rectangle<int> CAppAlertIconBounds(juce::Rectangle<int> const& box, juce::Rectangle<int> const& textArea)
{
    // A box 200 high gives a side of 48, one 60 high gives 36, and one of 24 or less gives 0. The
    // column limit, 80 - 12 = 68, matters only if kAlertIconSide is raised above it.
    int const side = std::max(
        0, std::min({kAlertIconSide, box.getHeight() - 2 * kAlertIconMargin, kAlertIconColumn - kAlertIconMargin}));
    // Centred in the column, then moved 8 left, away from the text: a text area at x 10 and a side
    // of 48 give 10 + 16 - 8 = 18, so the icon ends at 66 and the text starts at 90.
    int const x = std::max(box.getX() + kAlertIconMargin, textArea.getX() + (kAlertIconColumn - side) / 2 - 8);
    // The icon's top follows the text's top within the margins: in a box 200 high at y 0, a side
    // of 48 may start anywhere from 12 to 140.
    int const y = std::clamp(textArea.getY(), box.getY() + kAlertIconMargin, box.getBottom() - kAlertIconMargin - side);
    return {x, y, side, side};
}

// As the toolkit draws an alert, but with the icon's disc or triangle
// whole inside the box (the toolkit's own hangs over its top-left corner).
void CAppLookAndFeel::drawAlertBox(juce::Graphics& g, juce::AlertWindow& alert, juce::Rectangle<int> const& textArea,
                                   juce::TextLayout& textLayout)
{
    g.fillAll(alert.findColour(juce::AlertWindow::backgroundColourId));
    int iconSpace = 0;
    juce::MessageBoxIconType const type = alert.getAlertType();
    if (type != juce::MessageBoxIconType::NoIcon) {
        juce::Rectangle<float> const r = CAppAlertIconBounds(alert.getLocalBounds(), textArea).toFloat();
        juce::Path icon;
        juce::Colour colour;
        char character = '?';
        if (type == juce::MessageBoxIconType::WarningIcon) {
            character = '!';
            colour = juce::Colour(0xc0e0a020);
            icon.addTriangle(r.getCentreX(), r.getY(), r.getRight(), r.getBottom(), r.getX(), r.getBottom());
            icon = icon.createPathWithRoundedCorners(4.0f);
        } else {
            character = type == juce::MessageBoxIconType::InfoIcon ? 'i' : '?';
            colour = juce::Colour(0xc04060c0);
            icon.addEllipse(r);
        }
        g.setColour(colour);
        g.fillPath(icon);
        // The triangle is narrow at its top, so the mark is centred in the lower 70 percent: for a
        // side of 48 its font is about 23.5 high, against 33.6 in the disc.
        juce::Rectangle<float> const glyph =
            type == juce::MessageBoxIconType::WarningIcon ? r.withTrimmedTop(r.getHeight() * 0.3f) : r;
        g.setColour(juce::Colours::white);
        g.setFont(juce::Font(glyph.getHeight() * 0.7f, juce::Font::bold));
        g.drawText(juce::String::charToString(juce::juce_wchar(character)), glyph, juce::Justification::centred, false);
        // The full column is kept even when a low box shrinks the icon; without an icon the text
        // starts at the area's left edge.
        iconSpace = kAlertIconColumn;
    }
    g.setColour(alert.findColour(juce::AlertWindow::textColourId));
    textLayout.draw(g, textArea.withTrimmedLeft(iconSpace).toFloat());
    g.setColour(alert.findColour(juce::AlertWindow::outlineColourId));
    g.drawRect(0, 0, alert.getWidth(), alert.getHeight());
}

void CAppLookAndFeelSetup(juce::Component* component, int kind)
{
    if (component == nullptr || CApplication::sShared == nullptr)
        return;
    // The component refers to the look without owning it, so it must be destroyed or given another
    // look before the application's looks go.
    component->setLookAndFeel(kind == 1 ? &CApplication::sShared->GetLookAndFeelSmall()
                                        : &CApplication::sShared->GetLookAndFeel());
}
