// The controls kit: combo box and popup menu look-ups, plain components,
// the one-call setup of dialog controls, the mouse-driven control base and
// the colour swatch.

#include "app/toolkit/JCComboBox.h"
#include "app/toolkit/JCController.h"
#include "app/toolkit/JCEasyCtrlSetup.h"
#include "app/toolkit/JCLabel.h"
#include "app/toolkit/JCComponentHilitable.h"

#include "tests/app/support/JCToolkitEnvironmentRegistered.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace {

// Drives the controls without a window: mouse events are made by hand, and painting is checked by
// reading pixels of a snapshot. The fixture keeps the toolkit initialised while a test's controls
// live, since they are made after it and destroyed before it. Combo box, slider and text field
// changes arrive through the message loop, so those tests run it for a moment before counting,
// whereas controller listeners are counted straight after the call. The colour picker tests extend
// the fixture with a picker and a counting listener.
class JCControlsTest : public testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI mToolkit;
};

// Writes each item as text=id, so one comparison covers texts, ids, order and count.
juce::StringArray ItemTexts(juce::ComboBox const& box)
{
    juce::StringArray texts;
    for (int i = 0; i < box.getNumItems(); ++i)
        texts.add(box.getItemText(i) + "=" + juce::String(box.getItemId(i)));
    return texts;
}

TEST_F(JCControlsTest, AComboBoxIsFilledUpToTheFirstEmptyText)
{
    JCComboBox box;
    // This item must be gone afterwards, as filling replaces the old content.
    box.addItem("old", 99);
    // Ids count up from the first argument, giving A=10 and B=11. The empty third text ends the
    // list, so "D" is not added although it has a text.
    box.setItemList(10, "A", "B", "", "D");
    EXPECT_EQ(ItemTexts(box), juce::StringArray({"A=10", "B=11"}));
    box.setItemList(1, "1", "2", "3", "4", "5", "6", "7", "8");
    EXPECT_EQ(box.getNumItems(), 8);
    EXPECT_EQ(box.getItemId(7), 8);
}

TEST_F(JCControlsTest, ItemsAreSelectedByTheirExactText)
{
    struct Changes : juce::ComboBox::Listener {
        void comboBoxChanged(juce::ComboBox*) override { ++count; }
        int count = 0;
    } changes;
    JCComboBox box;
    box.addListener(&changes);
    // The ids are 5, 6 and 7, so both 6 and 7 read "Stereo" and the id tells which one was chosen.
    box.setItemList(5, "Mono", "Stereo", "Stereo");
    EXPECT_FALSE(box.setSelectedItemText("stereo"));  // letter case counts
    EXPECT_EQ(box.getSelectedId(), 0);
    EXPECT_TRUE(box.setSelectedItemText("Stereo"));
    EXPECT_EQ(box.getSelectedId(), 6);  // the first of the two
    EXPECT_EQ(changes.count, 0);        // told later, not during the call
    // Selecting only posts the change message; running the loop for 50 ms lets it be delivered.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
    EXPECT_EQ(changes.count, 1);
    // A text that is not found returns false and leaves the earlier selection in place.
    EXPECT_FALSE(box.setSelectedItemText("Quad"));
    EXPECT_EQ(box.getSelectedId(), 6);
    box.removeListener(&changes);
}

TEST_F(JCControlsTest, AMenuLookUpStaysOnItsOwnLevel)
{
    JCPopupMenu menu;
    menu.addItem(1, "One");
    // Id 2 exists only inside the submenu, so looking it up in the outer menu must give null.
    juce::PopupMenu sub;
    sub.addItem(2, "Two");
    menu.addSubMenu("More", sub);
    menu.addItem(3, "Three");
    // With the id used twice, the look-up returns the item added first.
    menu.addItem(3, "Three again");
    ASSERT_NE(menu.findItemByID(3), nullptr);
    EXPECT_EQ(menu.findItemByID(3)->text, "Three");
    EXPECT_EQ(menu.findItemByID(2), nullptr);
    EXPECT_EQ(JCPopupMenu().findItemByID(1), nullptr);
}

// The colour of a pixel of the component as drawn.
juce::Colour PixelOf(juce::Component& component, int x, int y)
{
    // The whole component is drawn into an image. Where a component that is not opaque paints
    // nothing, alpha stays 0, and the tests read that as nothing drawn.
    return component.createComponentSnapshot(component.getLocalBounds()).getPixelAt(x, y);
}

TEST_F(JCControlsTest, AHilitableComponentFramesItselfWhenHilited)
{
    JCComponentHilitable frame;
    frame.setBounds(0, 0, 20, 20);
    // The frame covers x 0 and 1 on the left side, so x 1 is its inner edge and x 2 is already
    // inside.
    EXPECT_EQ(PixelOf(frame, 1, 10).getAlpha(), 0);
    frame.setHilited(true);
    EXPECT_EQ(PixelOf(frame, 1, 10), JCComponentHilitable::kDefaultHiliteColor);
    EXPECT_EQ(PixelOf(frame, 2, 10).getAlpha(), 0);  // two pixels thick
    frame.setHiliteColor(juce::Colours::orange);
    EXPECT_EQ(PixelOf(frame, 19, 0), juce::Colours::orange);
    frame.setHilited(false);
    // The option ties the highlight to keyboard focus. With the direct highlight switched off and
    // no focus, nothing is left to show it.
    frame.setOptionHilitedWhenFocus(true);
    EXPECT_FALSE(frame.isShowingHilite());  // no focus
}

TEST_F(JCControlsTest, ASeparatorDrawsOneInsetLineAcrossItsLongSide)
{
    JCSeparator separator;
    // The thickness is held within 1 to 4, so 0 becomes 1 and 9 becomes 4.
    separator.setSeparatorThickness(0);
    EXPECT_EQ(separator.getSeparatorThickness(), 1);
    separator.setSeparatorThickness(9);
    EXPECT_EQ(separator.getSeparatorThickness(), 4);
    // At a thickness of 3 the line itself is still one pixel wide, as the clear pixels at y 4 and
    // y 6 show, while 3 pixels stay clear at either end.
    separator.setSeparatorThickness(3);
    separator.setSeparatorColor(juce::Colours::red);

    separator.setBounds(0, 0, 40, 10);  // horizontal at y 5, x 3 to 36
    EXPECT_EQ(PixelOf(separator, 3, 5), juce::Colours::red);
    EXPECT_EQ(PixelOf(separator, 36, 5), juce::Colours::red);
    EXPECT_EQ(PixelOf(separator, 2, 5).getAlpha(), 0);
    EXPECT_EQ(PixelOf(separator, 37, 5).getAlpha(), 0);
    EXPECT_EQ(PixelOf(separator, 20, 4).getAlpha(), 0);
    EXPECT_EQ(PixelOf(separator, 20, 6).getAlpha(), 0);

    // Taller than wide, so the line now runs downwards; its x is 9 / 2 rounded down.
    separator.setBounds(0, 0, 9, 30);  // vertical at x 4
    EXPECT_EQ(PixelOf(separator, 4, 15), juce::Colours::red);
    EXPECT_EQ(PixelOf(separator, 4, 2).getAlpha(), 0);
    EXPECT_EQ(PixelOf(separator, 5, 15).getAlpha(), 0);

    JCBlankComponent blank;
    blank.setBounds(0, 0, 4, 4);
    EXPECT_EQ(PixelOf(blank, 0, 0), juce::Colours::lightgrey);
    blank.setBackgroundColor(juce::Colours::navy);
    EXPECT_EQ(PixelOf(blank, 3, 3), juce::Colours::navy);
}

TEST_F(JCControlsTest, AProgressBarShowsItsValueAsAFractionOfItsMaximum)
{
    // Progress is value / maximum, so 50 of 200 gives 0.25. Values are held within 0 and the
    // maximum, and a maximum of 0 is replaced by 1, which keeps the division defined.
    JCProgressBar bar(200.0);
    EXPECT_EQ(bar.getProgress(), 0.0);
    bar.setValue(50.0);
    EXPECT_EQ(bar.getProgress(), 0.25);
    bar.setValue(500.0);
    EXPECT_EQ(bar.getValue(), 200.0);
    EXPECT_EQ(bar.getProgress(), 1.0);
    bar.setValue(-1.0);
    EXPECT_EQ(bar.getProgress(), 0.0);
    EXPECT_EQ(JCProgressBar(0.0).getMaximum(), 1.0);

    JCImageComponent image;
    EXPECT_EQ(image.getImagePlacement().getFlags(), 292);
}

// A dialog panel that listens to its controls.
struct Panel : juce::Component, juce::TextEditor::Listener, juce::Slider::Listener, juce::ComboBox::Listener {
    void sliderValueChanged(juce::Slider*) override { ++changes; }
    void comboBoxChanged(juce::ComboBox*) override { ++changes; }
    void textEditorTextChanged(juce::TextEditor&) override { ++changes; }
    // One count serves all three kinds of control, so it tells how many messages came but not from
    // which control.
    int changes = 0;
};

TEST_F(JCControlsTest, DialogControlsAreSetUpInOneCall)
{
    Panel panel;
    juce::TextEditor field;
    // The panel is passed once and becomes both the parent and the listener; the last argument
    // makes the field read-only.
    JCEasyCtrlSetup(&panel, field, "Name", true);
    EXPECT_EQ(field.getTextToShowWhenEmpty(), "Name");
    EXPECT_TRUE(field.isReadOnly());
    EXPECT_TRUE(field.isVisible());
    EXPECT_EQ(field.getParentComponent(), &panel);

    juce::Slider slider;
    // Without an interval argument the slider gets 0, which means no steps, so 1.25 is kept
    // exactly.
    JCEasyCtrlSetup(&panel, slider, -6.0, 6.0);
    EXPECT_EQ(slider.getMinimum(), -6.0);
    EXPECT_EQ(slider.getInterval(), 0.0);
    slider.setValue(1.25);
    EXPECT_EQ(slider.getValue(), 1.25);

    JCComboBox filled, empty;
    // The ids are 3 and 4 and nothing is selected yet; the set-up then selects the first item, id
    // 3.
    filled.setItemList(3, "A", "B");
    JCEasyCtrlSetup(&panel, filled, "None");
    EXPECT_EQ(filled.getSelectedId(), 3);
    EXPECT_TRUE(filled.isEnabled());
    // A box without items is disabled, and the text is used both for no selection and for no
    // choices.
    JCEasyCtrlSetup(&panel, empty, "No device");
    EXPECT_FALSE(empty.isEnabled());
    EXPECT_EQ(empty.getTextWhenNothingSelected(), "No device");
    EXPECT_EQ(empty.getTextWhenNoChoicesAvailable(), "No device");
    // The field and the slider tell the panel; the combo boxes were set silently.
    field.setText("x", true);
    juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
    EXPECT_EQ(panel.changes, 2);

    JCLabel label("1/2");
    // The constructor argument is the shown text, not the component name.
    EXPECT_TRUE(label.getName().isEmpty());
    JCEasyCtrlSetup(&panel, label, juce::Colours::white, juce::Justification::centredRight);
    EXPECT_EQ(label.findColour(juce::Label::textColourId), juce::Colours::white);
    EXPECT_EQ(label.getJustificationType(), juce::Justification::centredRight);
    EXPECT_EQ(label.getParentComponent(), &panel);
}

// --- Mouse-driven controls ---

juce::MouseEvent MouseAt(juce::Component& component, int x, int y, int flags = 0, int clicks = 1)
{
    juce::Time const now = juce::Time::getCurrentTime();
    // The press position is given as 0, 0 whatever x and y are, so a control that measures a drag
    // must remember where its own press was.
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(),
                            {static_cast<float>(x), static_cast<float>(y)}, juce::ModifierKeys(flags), 0.0f, 0.0f, 0.0f,
                            0.0f, 0.0f, &component, &component, now, {0.0f, 0.0f}, now, clicks, false);
}

constexpr int kLeft = juce::ModifierKeys::leftButtonModifier;

// Records the states in order, in two lists: one for press, drag, release and double click, the
// other for enter, move and exit. A state sent to the wrong method would show up in the wrong
// list.
class RecordingControl : public JCController
{
public:
    void mouseEvent(JCMouseEvent const& event) override { mStates.push_back(event.getState()); }
    void mouseMoved(JCMouseEvent const& event) override { mMoves.push_back(event.getState()); }
    std::vector<JCMouseState> mStates;
    std::vector<JCMouseState> mMoves;
};

TEST_F(JCControlsTest, DragsThatDoNotMoveNeverReachTheControl)
{
    RecordingControl control;
    control.mouseDown(MouseAt(control, 5, 5, kLeft));
    control.mouseDrag(MouseAt(control, 5, 5, kLeft));  // same integer position
    // A drag is compared with the last position passed on, not with the press: 5 to 6 gets
    // through, and the second event at 6 is dropped.
    control.mouseDrag(MouseAt(control, 6, 5, kLeft));
    control.mouseDrag(MouseAt(control, 6, 5, kLeft));
    control.mouseUp(MouseAt(control, 6, 5));
    control.mouseDoubleClick(MouseAt(control, 6, 5, kLeft, 2));
    EXPECT_EQ(control.mStates, (std::vector<JCMouseState>{kJCMouseStateDown, kJCMouseStateDrag, kJCMouseStateUp,
                                                          kJCMouseStateDoubleClick}));
    control.mouseEnter(MouseAt(control, 1, 1));
    control.mouseMove(MouseAt(control, 1, 1));
    control.mouseExit(MouseAt(control, 1, 1));
    EXPECT_EQ(control.mMoves, (std::vector<JCMouseState>{kJCMouseStateEnter, kJCMouseStateMove, kJCMouseStateExit}));
}

struct ChangeCounter : JCController::Listener {
    void controllerHasChanged(JCController*) override { ++count; }
    int count = 0;
};

TEST_F(JCControlsTest, ListenersStopHearingWhenAListenerDeletesTheControl)
{
    // Made with new because a listener deletes it. After the message is sent the pointer is
    // dangling, so the test reads only the counters.
    auto* control = new RecordingControl();
    struct Deleter : JCController::Listener {
        void controllerHasChanged(JCController* c) override { delete c; }
    } deleter;
    ChangeCounter first, last;
    // Called in reverse order of adding: first counts 1, the deleter destroys the control, and
    // last must not be reached.
    control->addListener(&last);
    control->addListener(&deleter);
    control->addListener(&first);
    control->sendHasChangedMessage();  // the list is called last-added first
    EXPECT_EQ(first.count, 1);
    EXPECT_EQ(last.count, 0);
}

class JCColorPickerTest : public JCControlsTest
{
protected:
    void SetUp() override
    {
        mPicker.setBounds(0, 0, 44, 20);
        mPicker.addListener(&mChanges);
        // Set silently, so the counter starts at 0 and the alpha at 100.
        mPicker.setColorValue(juce::Colour::fromRGBA(10, 20, 30, 100), false);
    }
    // The counter is declared after the picker and so destroyed before it; without this the picker
    // would be left with a pointer to a dead listener.
    void TearDown() override { mPicker.removeListener(&mChanges); }

    void Drag(int fromY, int toY)
    {
        mPicker.mouseDown(MouseAt(mPicker, 5, fromY, kLeft));
        mPicker.mouseDrag(MouseAt(mPicker, 5, toY, kLeft));
        mPicker.mouseUp(MouseAt(mPicker, 5, toY, kLeft));
    }

    JCColorPicker mPicker{kJCColorPickerAlpha};
    ChangeCounter mChanges;
};

TEST_F(JCColorPickerTest, DraggingChangesTheAlphaOneStepPerTwoPixels)
{
    // Half the upward distance is added to the alpha: 100 + (50 - 40) / 2 = 105.
    Drag(50, 40);  // up by 10 pixels
    EXPECT_EQ(mPicker.getColorValue().getAlpha(), 105);
    EXPECT_EQ(mChanges.count, 1);  // at the end of the drag only
    EXPECT_EQ(mPicker.getColorValue().getRed(), 10);
    // 105 - 150 would be negative and stops at 0; the next drag adds 650 and stops at 255. Each
    // drag sends one message, which makes 3.
    Drag(0, 300);
    EXPECT_EQ(mPicker.getColorValue().getAlpha(), 0);
    Drag(300, -1000);
    EXPECT_EQ(mPicker.getColorValue().getAlpha(), 255);
    EXPECT_EQ(mChanges.count, 3);

    // Back where it started: no message, unless always asked for.
    mPicker.mouseDown(MouseAt(mPicker, 5, 10, kLeft));
    // The alpha falls from 255 to 245 and then returns, so at the release it equals the value at
    // the press.
    mPicker.mouseDrag(MouseAt(mPicker, 5, 30, kLeft));
    mPicker.mouseDrag(MouseAt(mPicker, 5, 10, kLeft));
    mPicker.mouseUp(MouseAt(mPicker, 5, 10, kLeft));
    EXPECT_EQ(mChanges.count, 3);
    // The count goes from 3 to 6: two live messages, one for each change, and one at the release
    // although the alpha ends where it began.
    mPicker.setOption(kJCColorPickerAlwaysNotify | kJCColorPickerLive, true);
    mPicker.mouseDown(MouseAt(mPicker, 5, 10, kLeft));
    mPicker.mouseDrag(MouseAt(mPicker, 5, 30, kLeft));  // live: one message per change
    mPicker.mouseDrag(MouseAt(mPicker, 5, 10, kLeft));
    mPicker.mouseUp(MouseAt(mPicker, 5, 10, kLeft));
    EXPECT_EQ(mChanges.count, 6);
}

TEST_F(JCColorPickerTest, TheWheelChangesTheAlphaWhenAllowed)
{
    // A full unit of wheel movement is worth 25 alpha steps, and a positive delta lowers the
    // alpha: 0.1 takes off 2.5.
    juce::MouseWheelDetails wheel{0.0f, 0.1f, false, false, false};
    mPicker.mouseWheelMove(MouseAt(mPicker, 5, 5), wheel);
    EXPECT_EQ(mPicker.getColorValue().getAlpha(), 98);  // floor(100 - 2.5 + 0.5)
    EXPECT_EQ(mChanges.count, 1);
    wheel.deltaY = 0.0f;
    wheel.deltaX = -0.2f;  // the horizontal delta when there is no vertical one
    // The negative delta raises the alpha: 98 + 0.2 * 25 = 103.
    mPicker.mouseWheelMove(MouseAt(mPicker, 5, 5), wheel);
    EXPECT_EQ(mPicker.getColorValue().getAlpha(), 103);

    // A wild delta is clamped, not a number is ignored.
    wheel.deltaY = 1e9f;
    mPicker.mouseWheelMove(MouseAt(mPicker, 5, 5), wheel);
    EXPECT_EQ(mPicker.getColorValue().getAlpha(), 0);
    wheel.deltaY = std::numeric_limits<float>::quiet_NaN();
    mPicker.mouseWheelMove(MouseAt(mPicker, 5, 5), wheel);
    EXPECT_EQ(mPicker.getColorValue().getAlpha(), 0);
    // Restored without a message, so any later change from 103, or a count above 3, would mean
    // that a blocked input got through.
    mPicker.setColorValue(mPicker.getColorValue().withAlpha(static_cast<juce::uint8>(103)), false);
    // The horizontal delta of -0.2 applies again, so each wheel move below would add 5 if it were
    // let through.
    wheel.deltaY = 0.0f;

    mPicker.setOption(kJCColorPickerNoWheel, true);
    mPicker.mouseWheelMove(MouseAt(mPicker, 5, 5), wheel);
    // Clearing the options also clears the wheel ban, so now only the missing alpha option holds
    // the wheel back.
    mPicker.setOptions(0);
    mPicker.mouseWheelMove(MouseAt(mPicker, 5, 5), wheel);
    Drag(50, 40);  // without alpha editing a drag does nothing either
    // Alpha editing is allowed again, which leaves the disabled state as the only thing blocking
    // the input.
    mPicker.setOptions(kJCColorPickerAlpha);
    mPicker.setEnabled(false);
    mPicker.mouseWheelMove(MouseAt(mPicker, 5, 5), wheel);
    Drag(50, 40);
    EXPECT_EQ(mPicker.getColorValue().getAlpha(), 103);
    EXPECT_EQ(mChanges.count, 3);
}

TEST_F(JCColorPickerTest, TheSwatchShowsTheOpaqueColourAndItsAlphaAsGrey)
{
    mPicker.setAGColorValue(AGColor::FromRGBA(200, 0, 0, 55), false);
    EXPECT_EQ(mPicker.getColorValue(), juce::Colour::fromRGBA(200, 0, 0, 55));
    // The border is two pixels, black outside and white inside, which leaves 44 - 4 = 40 for the
    // swatch.
    EXPECT_EQ(PixelOf(mPicker, 0, 10), juce::Colours::black);
    EXPECT_EQ(PixelOf(mPicker, 1, 10), juce::Colours::white);
    // Inner area 40 wide: 30 pixels of colour, then the alpha.
    EXPECT_EQ(PixelOf(mPicker, 2, 10), juce::Colour(200, 0, 0));
    EXPECT_EQ(PixelOf(mPicker, 31, 10), juce::Colour(200, 0, 0));
    // The grey is 255 - 55 = 200, so a more opaque colour shows a darker grey. The colour part
    // ends at x 31, as 2 + 30 = 32.
    EXPECT_EQ(PixelOf(mPicker, 32, 10), juce::Colour(200, 200, 200));
    EXPECT_TRUE(mPicker.getTooltip().contains("[Click-Drag] to Change Alpha"));

    // Without alpha editing the colour fills the alpha part too, and the tooltip loses its drag
    // hint.
    mPicker.setOptions(0);
    EXPECT_EQ(PixelOf(mPicker, 35, 10), juce::Colour(200, 0, 0));
    EXPECT_EQ(mPicker.getTooltip(), "[Double-Click] to Edit Color");
    EXPECT_EQ(mChanges.count, 0);
    mPicker.setColorValue(mPicker.getColorValue(), true);  // unchanged, but told
    EXPECT_EQ(mChanges.count, 1);
}

}  // namespace
