// The colour dialog and the colour swatch that opens it, on a display (run
// under xvfb-run).

#include "app/dialogs/CPanelChooseColor.h"
#include "app/toolkit/JCController.h"
#include "tests/app/support/JCModalDriver.h"
#include "tests/app/support/JCWindowTestEnvironment.h"
#include "tests/app/support/JCWindowTestEnvironmentRegistered.h"

#include <vector>

namespace {

// Keeps the selector's colours in the order they were told. A change message arrives later than
// the change and several may be merged into one, so each entry is the colour at the time of the
// call, not necessarily every colour that was set.
struct HeardColours : juce::ChangeListener {
    void changeListenerCallback(juce::ChangeBroadcaster* source) override
    {
        if (auto* selector = dynamic_cast<juce::ColourSelector*>(source))
            colours.push_back(selector->getCurrentColour());
    }
    std::vector<juce::Colour> colours;
};

// Answers the colour dialog in steps: the first sets the selector's colour
// (which the listeners hear once the loop runs), the next ends the dialog.
JCModalDriver Answer(juce::Colour picked, std::function<void(juce::Component&, CPanelChooseColor&)> end,
                     char const* snapshot = nullptr)
{
    // Shared and on the heap because a value captured by copy can't be changed in a lambda that
    // isn't mutable; copies of the lambda also go on with the same count.
    auto step = std::make_shared<int>(0);
    return JCModalDriver([=](juce::Component& modal) {
        auto* panel = JCFindComponent<CPanelChooseColor>(modal);
        if (panel == nullptr)
            return false;
        // Returning false after setting the colour hands control back to the message loop, which
        // delivers the change before the driver calls again. Ending the dialog in the same call
        // could close it before the listeners heard anything.
        if ((*step)++ == 0) {
            panel->getSelector().setCurrentColour(picked);
            return false;
        }
        if (snapshot != nullptr)
            JCSaveSnapshot(modal, snapshot);
        end(modal, *panel);
        return true;
    });
}

TEST(JCColorDialog, EscapeLeavesTheColourThoughTheListenerHeardTheChanges)
{
    JC_SKIP_WITHOUT_DISPLAY();
    juce::Colour colour = juce::Colours::green;
    HeardColours heard;
    JCModalDriver const driver = Answer(juce::Colours::red, [](juce::Component& modal, CPanelChooseColor&) {
        JCPressKey(modal, juce::KeyPress(juce::KeyPress::escapeKey));
    });
    EXPECT_FALSE(JCDialogChooseColor(&colour, false, &heard, nullptr));
    EXPECT_TRUE(driver.HasActed());
    EXPECT_EQ(colour, juce::Colours::green);
    // An ASSERT, since back() on an empty vector is undefined.
    ASSERT_FALSE(heard.colours.empty());
    EXPECT_EQ(heard.colours.back(), juce::Colours::red);
}

TEST(JCColorDialog, OkTakesTheChosenColourAndTheCloseBoxDoesNot)
{
    JC_SKIP_WITHOUT_DISPLAY();
    juce::Colour colour = juce::Colours::green;
    juce::Rectangle<int> bounds;
    {
        JCModalDriver const driver = Answer(
            juce::Colour::fromRGBA(10, 20, 30, 128),
            [&](juce::Component& modal, CPanelChooseColor& panel) {
                // Noted while the dialog is still open, as it is gone when the call returns.
                bounds = modal.getBounds();
                // triggerClick() posts the click, so the dialog closes after this function has
                // returned.
                panel.getOkButton().triggerClick();
            },
            "color-dialog");
        EXPECT_TRUE(JCDialogChooseColor(&colour, true, nullptr, nullptr));
    }
    // The alpha of 128 comes back too, as this dialog was asked for with alpha.
    EXPECT_EQ(colour, juce::Colour::fromRGBA(10, 20, 30, 128));
    EXPECT_GE(bounds.getWidth(), 480);

    // The colour is now the one accepted above, with red 10. Blue has red 0, so the last check
    // would notice if closing the window had taken it.
    JCModalDriver const driver = Answer(juce::Colours::blue, [](juce::Component& modal, CPanelChooseColor&) {
        if (auto* window = dynamic_cast<juce::DocumentWindow*>(&modal))
            window->closeButtonPressed();
    });
    EXPECT_FALSE(JCDialogChooseColor(&colour, true, nullptr, nullptr));
    EXPECT_EQ(colour.getRed(), 10);
}

TEST(JCColorDialog, TheContentKeepsItsButtonsAtTheBottomRight)
{
    JC_SKIP_WITHOUT_DISPLAY();
    CPanelChooseColor panel(false, nullptr);
    panel.setSize(480, 320);
    // At 480 by 320 the selector leaves 40 pixels below it. The buttons, 24 high, have 8 pixels
    // above and below, 12 between them and 16 to the right edge.
    EXPECT_EQ(panel.getSelector().getBounds(), juce::Rectangle<int>(0, 0, 480, 280));
    EXPECT_EQ(panel.getCancelButton().getBounds(), juce::Rectangle<int>(260, 288, 96, 24));
    EXPECT_EQ(panel.getOkButton().getBounds(), juce::Rectangle<int>(368, 288, 96, 24));
    panel.setSize(960, 640);
    // The same margins in a larger panel: 960 - 16 - 96 = 848 across and 640 - 8 - 24 = 608 down.
    EXPECT_EQ(panel.getOkButton().getBounds(), juce::Rectangle<int>(848, 608, 96, 24));
    EXPECT_EQ(panel.getCancelButton().getButtonText(), "Cancel");
}

// --- The swatch's colour dialog ---

juce::MouseEvent DoubleClickOn(juce::Component& component)
{
    // The event is made by hand and passed straight to mouseDoubleClick(), so no real mouse is
    // needed. The 2 near the end is the number of clicks, and false says the mouse wasn't dragged.
    juce::Time const now = juce::Time::getCurrentTime();
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {5.0f, 5.0f},
                            juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier), 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                            &component, &component, now, {5.0f, 5.0f}, now, 2, false);
}

struct ChangeCounter : JCController::Listener {
    void controllerHasChanged(JCController*) override { ++count; }
    int count = 0;
};

class JCColorPickerDialogTest : public testing::Test
{
protected:
    void SetUp() override
    {
        JC_SKIP_WITHOUT_DISPLAY();
        mPicker.setBounds(0, 0, 40, 20);
        mPicker.addListener(&mChanges);
        // The false keeps this silent: the listener is already added, and the tests count their
        // changes from 0.
        mPicker.setColorValue(mStart, false);
    }
    // mChanges is declared after mPicker and so destroyed before it; the picker must not be left
    // with a listener that is gone.
    void TearDown() override { mPicker.removeListener(&mChanges); }

    // The alpha of 90 differs from the 255 of the named colours, so a test can see whether it was
    // kept or replaced.
    juce::Colour const mStart{juce::Colour::fromRGBA(200, 100, 0, 90)};
    JCColorPicker mPicker{0};
    ChangeCounter mChanges;
};

TEST_F(JCColorPickerDialogTest, AnAcceptedColourKeepsTheAlphaWithoutAlphaEditing)
{
    mPicker.setOption(kJCColorPickerLive, true);
    bool followed = false;
    // The swatch follows the dialog once the selector's change is told, a
    // message later: waited for within the driver's bound (a swatch that
    // never follows leaves the dialog to time out, unanswered).
    JCModalDriver const driver([&, step = 0](juce::Component& modal) mutable {
        auto* const panel = JCFindComponent<CPanelChooseColor>(modal);
        if (panel == nullptr)
            return false;
        if (step++ == 0) {
            panel->getSelector().setCurrentColour(juce::Colours::blue);
            return false;
        }
        // Compares with the opaque blue: while the dialog is open the swatch shows the selector's
        // colour as it is. The old alpha of 90 returns only with the accepted colour.
        if (mPicker.getColorValue() != juce::Colours::blue)
            return false;
        followed = true;
        panel->getOkButton().triggerClick();
        return true;
    });
    // Returns once the dialog has closed, so the driver has to exist before this call.
    mPicker.mouseDoubleClick(DoubleClickOn(mPicker));
    EXPECT_TRUE(followed);
    EXPECT_EQ(mPicker.getColorValue(), juce::Colours::blue.withAlpha(static_cast<juce::uint8>(90)));
    EXPECT_EQ(mChanges.count, 2);  // one live change, one at the end
}

TEST_F(JCColorPickerDialogTest, ACancelledDialogBringsTheColourBack)
{
    for (unsigned int options : {0u, static_cast<unsigned int>(kJCColorPickerLive)}) {
        // Both rounds share the fixture's counter.
        mChanges.count = 0;
        mPicker.setOptions(options | kJCColorPickerAlpha);
        JCModalDriver const driver = Answer(juce::Colours::yellow, [](juce::Component& modal, CPanelChooseColor&) {
            JCPressKey(modal, juce::KeyPress(juce::KeyPress::escapeKey));
        });
        mPicker.mouseDoubleClick(DoubleClickOn(mPicker));
        EXPECT_TRUE(driver.HasActed());
        // The whole starting colour returns, its alpha of 90 included, even though alpha editing
        // is on.
        EXPECT_EQ(mPicker.getColorValue(), mStart);
        // Live: the change and the return were told; otherwise nothing.
        EXPECT_EQ(mChanges.count, options == 0 ? 0 : 2) << options;
    }
}

TEST_F(JCColorPickerDialogTest, AnUnchangedColourIsToldOnlyWhenAlwaysAskedFor)
{
    mPicker.setOptions(kJCColorPickerAlpha);
    {
        // Picks the colour the swatch already has, so Ok changes nothing and no listener is
        // called.
        JCModalDriver const driver =
            Answer(mStart, [](juce::Component&, CPanelChooseColor& panel) { panel.getOkButton().triggerClick(); });
        mPicker.mouseDoubleClick(DoubleClickOn(mPicker));
    }
    EXPECT_EQ(mChanges.count, 0);
    // Adds this one option and leaves the others, unlike setOptions(), which takes the whole set.
    mPicker.setOption(kJCColorPickerAlwaysNotify, true);
    {
        JCModalDriver const driver =
            Answer(mStart, [](juce::Component&, CPanelChooseColor& panel) { panel.getOkButton().triggerClick(); });
        mPicker.mouseDoubleClick(DoubleClickOn(mPicker));
    }
    EXPECT_EQ(mChanges.count, 1);
    // A disabled swatch opens nothing.
    mPicker.setEnabled(false);
    // No driver is waiting here, so a dialog that opened would have nobody to answer it. The count
    // also stays at 1 although the swatch is still set to notify always.
    mPicker.mouseDoubleClick(DoubleClickOn(mPicker));
    EXPECT_EQ(mChanges.count, 1);
}

}  // namespace
