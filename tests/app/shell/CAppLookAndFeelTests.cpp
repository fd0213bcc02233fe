// The program's look (run under xvfb-run): the icon of an information,
// question or warning alert lies whole inside the box, clear of its edges and
// left of the text, which keeps its own column; every kind of control that
// holds the keyboard focus shows the one ring inside its edge, and none
// without it.

#include "app/shell/CAppLookAndFeel.h"

#include "tests/app/support/JCModalDriver.h"
#include "tests/app/support/JCWindowTestEnvironment.h"
#include "tests/app/support/JCWindowTestEnvironmentRegistered.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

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

// The pixels of the ring's colour on each side of the ring's place, inside
// the control's edge.
struct RingSides {
    int top = 0, bottom = 0, left = 0, right = 0;
    int Total() const { return top + bottom + left + right; }
};

RingSides RingPixels(juce::Image const& shot)
{
    juce::Rectangle<int> const ring =
        juce::Rectangle<int>(shot.getWidth(), shot.getHeight()).reduced(kCAppFocusRingInset);
    auto const isRing = [&](int x, int y) { return shot.getPixelAt(x, y).getARGB() == kCAppFocusRingColour; };
    RingSides sides;
    for (int t = 0; t < kCAppFocusRingThickness; ++t) {
        for (int x = ring.getX(); x < ring.getRight(); ++x) {
            sides.top += isRing(x, ring.getY() + t) ? 1 : 0;
            sides.bottom += isRing(x, ring.getBottom() - 1 - t) ? 1 : 0;
        }
        for (int y = ring.getY(); y < ring.getBottom(); ++y) {
            sides.left += isRing(ring.getX() + t, y) ? 1 : 0;
            sides.right += isRing(ring.getRight() - 1 - t, y) ? 1 : 0;
        }
    }
    return sides;
}

// Every pixel of the ring's colour anywhere in the picture.
int AnyRingPixels(juce::Image const& shot)
{
    int count = 0;
    for (int y = 0; y < shot.getHeight(); ++y)
        for (int x = 0; x < shot.getWidth(); ++x)
            count += shot.getPixelAt(x, y).getARGB() == kCAppFocusRingColour ? 1 : 0;
    return count;
}

bool PumpUntil(std::function<bool()> const& done)
{
    for (int i = 0; i < 500 && !done(); ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
    return done();
}

// Each kind of control the keys reach in a dialog, on a window of its own:
// without the focus it draws no pixel of the ring's colour; given the focus
// it shows the whole ring, two pixels thick along each side; and when the
// focus leaves, the ring goes.
TEST(CAppLookAndFeel, EveryControlThatHoldsTheKeysShowsTheRingAndNoOtherDoes)
{
    JC_SKIP_WITHOUT_DISPLAY();
    CAppLookAndFeel look;
    struct Case {
        char const* name;
        std::function<std::unique_ptr<juce::Component>()> make;
        int width, height;
    };
    auto const slider = [](juce::Slider::SliderStyle style) {
        auto s = std::make_unique<juce::Slider>(style, juce::Slider::NoTextBox);
        s->setRange(0.0, 16.0, 0.0);
        s->setValue(4.0);
        // The toolkit's sliders take no focus of their own.
        s->setWantsKeyboardFocus(true);
        return s;
    };
    Case const cases[] = {
        {"text button", [] { return std::make_unique<juce::TextButton>("Don't Save"); }, 120, 26},
        {"check box",
         [] {
             auto b = std::make_unique<juce::ToggleButton>("Show the gauges");
             b->setToggleState(true, juce::dontSendNotification);
             return b;
         },
         220, 24},
        {"check box off", [] { return std::make_unique<juce::ToggleButton>("Don't ask again"); }, 160, 22},
        {"combo box",
         [] {
             auto c = std::make_unique<juce::ComboBox>();
             c->addItemList({"100%", "150%", "200%"}, 1);
             c->setSelectedItemIndex(0, juce::dontSendNotification);
             return c;
         },
         140, 24},
        {"linear slider", [&] { return slider(juce::Slider::LinearHorizontal); }, 200, 24},
        {"rotary slider", [&] { return slider(juce::Slider::RotaryHorizontalVerticalDrag); }, 48, 48},
        {"text field",
         [] {
             auto t = std::make_unique<juce::TextEditor>();
             t->setText("48000");
             return t;
         },
         160, 24},
        {"read-only text field",
         [] {
             auto t = std::make_unique<juce::TextEditor>();
             t->setText("/home/user/Recordings");
             t->setReadOnly(true);
             return t;
         },
         240, 24},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        juce::Component window;
        window.setLookAndFeel(&look);
        window.setBounds(100, 100, c.width + 40, c.height + 20);
        // A second control, for the focus to leave to.
        juce::TextButton other("Cancel");
        other.setBounds(c.width + 20, 0, 20, 20);
        window.addAndMakeVisible(other);
        std::unique_ptr<juce::Component> const control = c.make();
        control->setBounds(10, 10, c.width, c.height);
        window.addAndMakeVisible(*control);
        window.addToDesktop(0);
        window.setVisible(true);
        auto const shot = [&] { return control->createComponentSnapshot(control->getLocalBounds(), true, 1.0f); };

        other.grabKeyboardFocus();
        ASSERT_TRUE(PumpUntil([&] { return other.hasKeyboardFocus(false); }));
        EXPECT_EQ(AnyRingPixels(shot()), 0) << "a ring without the keys";

        control->grabKeyboardFocus();
        ASSERT_TRUE(PumpUntil([&] { return control->hasKeyboardFocus(false); }));
        juce::Image const focused = shot();
        JCSaveSnapshot(*control, juce::String("focus-ring-") + juce::String(c.name).replace(" ", "-"));
        RingSides const sides = RingPixels(focused);
        int const across = c.width - 2 * kCAppFocusRingInset;
        int const down = c.height - 2 * kCAppFocusRingInset;
        EXPECT_EQ(sides.top, kCAppFocusRingThickness * across);
        EXPECT_EQ(sides.bottom, kCAppFocusRingThickness * across);
        EXPECT_EQ(sides.left, kCAppFocusRingThickness * down);
        EXPECT_EQ(sides.right, kCAppFocusRingThickness * down);
        // Nothing else of its colour: the ring is all there is.
        EXPECT_EQ(AnyRingPixels(focused), sides.Total() - 4 * kCAppFocusRingThickness * kCAppFocusRingThickness);

        other.grabKeyboardFocus();
        ASSERT_TRUE(PumpUntil([&] { return other.hasKeyboardFocus(false); }));
        EXPECT_EQ(AnyRingPixels(shot()), 0) << "the ring stays when the keys have gone";
        window.removeFromDesktop();
        window.setLookAndFeel(nullptr);
    }
}

}  // namespace
