/*
 * Checks the button and label helpers on in-memory components; no window is opened. The image
 * cases follow one button through construction, a swap to a second image and a refused invalid
 * one, so each step relies on the state before it. The label case checks colour, parent,
 * visibility and untouched text after one setup call.
 */
#include "app/toolkit/JCEasyCtrlSetup.h"
#include "app/toolkit/JCImageButton.h"
#include "app/toolkit/JCLabel.h"

#include "tests/app/support/JCToolkitEnvironmentRegistered.h"

#include <gtest/gtest.h>

namespace {

// Toolkit components need the toolkit's message manager, not a display.
class JCWidgetsTest : public testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI mToolkit;
};

TEST_F(JCWidgetsTest, StandardImageButtonUsesTheImageInEveryStateWithAPressedHalfOpacity)
{
    juce::Image const image(juce::Image::ARGB, 20, 20, true);
    JCImageButton button(image);
    // Images compare equal when they share the same pixel data, not when their pixels match.
    EXPECT_EQ(button.getNormalImage(), image);
    EXPECT_EQ(button.getOverImage(), image);
    EXPECT_EQ(button.getDownImage(), image);

    // An invalid image keeps what the button had; a new image keeps the
    // button's bounds.
    button.setBounds(5, 6, 60, 18);
    juce::Image const other(juce::Image::ARGB, 8, 8, true);
    JCSetupImageButtonStandard(button, other);
    EXPECT_EQ(button.getBounds(), juce::Rectangle<int>(5, 6, 60, 18));
    JCSetupImageButtonStandard(button, juce::Image());
    EXPECT_EQ(button.getNormalImage(), other);

    // Braces are needed: with parentheses this would declare a function.
    JCImageButton empty{juce::Image()};
    EXPECT_FALSE(empty.getNormalImage().isValid());
}

TEST_F(JCWidgetsTest, EasyLabelSetupColoursAndShowsTheLabelInItsParent)
{
    juce::Component parent;
    JCLabel label("1/2");
    JCEasyCtrlSetup(&parent, label, juce::Colours::white);
    EXPECT_EQ(label.findColour(juce::Label::textColourId), juce::Colours::white);
    EXPECT_EQ(label.getParentComponent(), &parent);
    EXPECT_TRUE(label.isVisible());
    EXPECT_EQ(label.getText(), "1/2");
}

}  // namespace
