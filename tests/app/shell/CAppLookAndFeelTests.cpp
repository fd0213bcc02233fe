// The program's look of alerts (run under xvfb-run): the icon of an
// information, question or warning alert lies whole inside the box, clear of
// its edges and left of the text, which keeps its own column.

#include "app/shell/CAppLookAndFeel.h"

#include "tests/app/support/JCWindowTestEnvironment.h"
#include "tests/app/support/JCWindowTestEnvironmentRegistered.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The bounding box of the pixels that differ from the alert's ground in
// the left column, where only the icon is drawn.
juce::Rectangle<int> IconInk(juce::Image const& image, juce::Colour ground, int columnWidth)
{
    int x1 = image.getWidth(), y1 = image.getHeight(), x2 = -1, y2 = -1;
    for (int y = 1; y < image.getHeight() - 1; ++y) {
        for (int x = 1; x < std::min(columnWidth, image.getWidth() - 1); ++x) {
            juce::Colour const c = image.getPixelAt(x, y);
            int const d = std::abs(c.getRed() - ground.getRed()) + std::abs(c.getGreen() - ground.getGreen()) +
                          std::abs(c.getBlue() - ground.getBlue());
            if (d > 30) {
                x1 = std::min(x1, x);
                y1 = std::min(y1, y);
                x2 = std::max(x2, x);
                y2 = std::max(y2, y);
            }
        }
    }
    return x2 < 0 ? juce::Rectangle<int>() : juce::Rectangle<int>(x1, y1, x2 - x1 + 1, y2 - y1 + 1);
}

TEST(CAppLookAndFeel, AnAlertsIconLiesInsideItsBoxLeftOfTheText)
{
    JC_SKIP_WITHOUT_DISPLAY();
    CAppLookAndFeel look;
    for (juce::MessageBoxIconType type : {juce::MessageBoxIconType::InfoIcon, juce::MessageBoxIconType::QuestionIcon,
                                          juce::MessageBoxIconType::WarningIcon}) {
        SCOPED_TRACE(int(type));
        juce::AlertWindow alert("Orvel-Player", "Do you want to save the changes made to \"Concert\"?", type);
        alert.setLookAndFeel(&look);
        alert.addButton("Save", 1);
        alert.addButton("Cancel", 0);
        alert.setSize(420, 130);
        juce::Image const shot = alert.createComponentSnapshot(alert.getLocalBounds(), true, 1.0f);
        juce::Colour const ground = alert.findColour(juce::AlertWindow::backgroundColourId);
        juce::Rectangle<int> const ink = IconInk(shot, ground, 88);
        ASSERT_FALSE(ink.isEmpty()) << "no icon";
        EXPECT_GE(ink.getX(), 8) << "the icon touches the box's left edge";
        EXPECT_GE(ink.getY(), 8) << "the icon touches the box's top edge";
        EXPECT_LE(ink.getBottom(), alert.getHeight() - 8);
        EXPECT_LE(ink.getRight(), 88) << "the icon runs into the text's column";
        EXPECT_GE(ink.getWidth(), 32) << "the icon is too small to see";
        juce::Rectangle<int> const bounds =
            CAppAlertIconBounds(alert.getLocalBounds(), juce::Rectangle<int>(10, 10, 400, 110));
        EXPECT_TRUE(alert.getLocalBounds().reduced(8).contains(bounds));
        alert.setLookAndFeel(nullptr);
    }
}

}  // namespace
