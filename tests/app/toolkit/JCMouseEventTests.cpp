// Exact modifier tests and the mouse event record.

#include "app/toolkit/JCMouseEvent.h"

#include <gtest/gtest.h>

namespace {

using Keys = juce::ModifierKeys;

// Kept unsigned so the masks combine with | in the table below; the toolkit's own constructor
// takes an int, hence the cast back where the event is built.
constexpr unsigned int kShift = Keys::shiftModifier;
constexpr unsigned int kCommand = Keys::commandModifier;  // control on Linux
constexpr unsigned int kAlt = Keys::altModifier;
constexpr unsigned int kLeft = Keys::leftButtonModifier;

TEST(JCModifiers, ExactTestsFailWhenAnotherKeyIsHeldAndIgnoreButtons)
{
    // `held` is the whole modifier state, buttons included; `a` and `b` are the keys asked about,
    // and the three flags are the answers expected for that state.
    struct Case {
        unsigned int held;
        unsigned int a, b;
        bool exactOr, exactXor, exactAnd;
    };
    // With buttons left out, OR wants the held keys to equal a, b or both together, XOR exactly
    // one of them, AND both. Shift, command and alt held against shift and command leaves alt
    // over, so even OR fails. With nothing held and no keys asked, 0 equals 0, so OR and AND hold.
    Case const cases[] = {
        {0, kShift, kCommand, false, false, false},
        {kShift, kShift, kCommand, true, true, false},
        {kCommand, kShift, kCommand, true, true, false},
        {kShift | kCommand, kShift, kCommand, true, false, true},
        {kShift | kCommand | kLeft, kShift, kCommand, true, false, true},  // buttons do not count
        {kShift | kCommand | kAlt, kShift, kCommand, false, false, false},
        {kShift | kAlt, kShift, kAlt, true, false, true},
        {kShift | kAlt, kShift, kCommand, false, false, false},
        {kCommand, kCommand, kCommand, true, false, true},  // XOR of equal keys is never true
        {0, 0, 0, true, false, true},
    };
    for (Case const& c : cases) {
        EXPECT_EQ(JCIsModifiersExactOR(c.held, c.a, c.b), c.exactOr) << c.held << " " << c.a << " " << c.b;
        EXPECT_EQ(JCIsModifiersExactXOR(c.held, c.a, c.b), c.exactXor) << c.held << " " << c.a << " " << c.b;
        EXPECT_EQ(JCIsModifiersExactAND(c.held, c.a, c.b), c.exactAnd) << c.held << " " << c.a << " " << c.b;
    }
}

class JCMouseEventTest : public testing::Test
{
protected:
    // Starts the toolkit before the test body and shuts it down after; the desktop's mouse source
    // and the component need it running.
    juce::ScopedJuceInitialiser_GUI mToolkit;
};

TEST_F(JCMouseEventTest, TheRecordCopiesTheToolkitEventAndTestsItsKeys)
{
    juce::Component component;
    juce::Time const when = juce::Time::getCurrentTime();
    // The current position (12, 34) and the press position (10, 30) differ, so a record that mixed
    // them up would fail below.
    juce::MouseEvent const toolkit(juce::Desktop::getInstance().getMainMouseSource(), {12.0f, 34.0f},
                                   Keys(static_cast<int>(kShift | kCommand | kLeft)), 0.5f, 0.0f, 0.0f, 0.0f, 0.0f,
                                   &component, &component, when, {10.0f, 30.0f}, when, 2, true);
    // The state is a separate argument, not something read from the toolkit event.
    JCMouseEvent const event(toolkit, kJCMouseStateDrag);
    EXPECT_EQ(event.getState(), kJCMouseStateDrag);
    EXPECT_EQ(event.getPosition(), juce::Point<int>(12, 34));
    EXPECT_EQ(event.getNumberOfClicks(), 2);
    EXPECT_EQ(event.getEvent().eventComponent, &component);
    EXPECT_EQ(event.getEvent().getMouseDownPosition(), juce::Point<int>(10, 30));
    // The button stays in the modifiers handed out, although the exact tests below leave it out of
    // their comparison.
    EXPECT_TRUE(event.getModifiers().isLeftButtonDown());
    EXPECT_TRUE(event.isModifiersExactAND(kShift, kCommand));
    EXPECT_TRUE(event.isModifiersExactOR(kShift, kCommand));
    EXPECT_FALSE(event.isModifiersExactXOR(kShift, kCommand));
    // Shift matches, but command is held without being asked for, so the exact test fails.
    EXPECT_FALSE(event.isModifiersExactOR(kShift, kAlt));
}

}  // namespace
