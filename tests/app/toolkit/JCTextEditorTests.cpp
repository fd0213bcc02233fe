// Text fields: input filters, refused texts, values written and read by format, precision
// and the disabled colour.

#include "app/toolkit/JCTextEditor.h"

#include "tests/app/support/JCToolkitEnvironmentRegistered.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

namespace {

class JCTextEditorTest : public testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI mToolkit;
};

TEST_F(JCTextEditorTest, ANumericFieldKeepsAllThatIsTypedAndFreeTextItsLength)
{
    // Nothing typed into a numeric field is dropped, whatever its length:
    // the whole text is judged when it is read ("1e3" never becomes 13,
    // "100000000" never 1000, "-2" never 2).
    struct Case {
        JCTextEditFormat format;
        int maxLength;
        char const* typed;
        char const* kept;
    };
    Case const cases[] = {
        {kJCTextEditFormat_AlphaNum, 0, "Take 1: -0.5s", "Take 1: -0.5s"},
        {kJCTextEditFormat_IntegerPositive, 4, "1e3", "1e3"},
        {kJCTextEditFormat_IntegerPositive, 4, "100000000", "100000000"},
        {kJCTextEditFormat_IntegerPositive, 4, "1.5", "1.5"},
        {kJCTextEditFormat_FloatPositive, 0, "-2", "-2"},
        {kJCTextEditFormat_FloatPositive, 0, "inf", "inf"},
        {kJCTextEditFormat_TimeHMSPositive, 0, "0,5", "0,5"},
        {kJCTextEditFormat_TimeHMS, 0, "-1:02:03.5x", "-1:02:03.5x"},
        {kJCTextEditFormat_Integer, 0, "12345678901234567890", "12345678901234567890"},
        {kJCTextEditFormat_AlphaNum, 3, "12345", "123"},
        {static_cast<JCTextEditFormat>(42), 0, "any text", "any text"},
    };
    for (Case const& c : cases) {
        JCTextEditor field(c.format, c.maxLength);
        field.insertTextAtCaret(c.typed);
        EXPECT_EQ(field.getText(), c.kept) << "format " << c.format << " typed " << c.typed;
    }
    JCTextEditor free(kJCTextEditFormat_AlphaNum, -1);
    free.insertTextAtCaret(juce::String::repeatedString("x", 300));
    EXPECT_EQ(free.getText().length(), 256);
}

TEST_F(JCTextEditorTest, ValuesAreWrittenByFormat)
{
    struct Case {
        JCTextEditFormat format;
        int precision;
        double value;
        char const* shown;
    };
    double const nan = std::numeric_limits<double>::quiet_NaN();
    Case const cases[] = {
        {kJCTextEditFormat_IntegerPositive, 3, -3.7, "0"},
        {kJCTextEditFormat_IntegerPositive, 3, 2.5, "2"},  // halves go to the even neighbour
        {kJCTextEditFormat_IntegerPositive, 3, 3.5, "4"},
        {kJCTextEditFormat_Integer, 3, -2.5, "-2"},
        {kJCTextEditFormat_Integer, 3, -3.7, "-4"},
        {kJCTextEditFormat_Integer, 3, 1e12, "2147483647"},
        {kJCTextEditFormat_Integer, 3, nan, "0"},
        {kJCTextEditFormat_FloatPositive, 2, -0.004, "0.00"},
        {kJCTextEditFormat_FloatPositive, 2, 1.005, "1.00"},
        {kJCTextEditFormat_Float, 2, -0.25, "-0.25"},
        {kJCTextEditFormat_Float, 0, 2.5, "2"},
        {kJCTextEditFormat_TimeHMS, 3, 3725.5, "1:02:05.500"},
        {kJCTextEditFormat_TimeHMS, 0, 59.0, "0:00:59"},
        {kJCTextEditFormat_TimeHMS, 2, -61.25, "-0:01:01.25"},
        {kJCTextEditFormat_TimeHMSPositive, 3, -61.25, "0:00:00.000"},
        {kJCTextEditFormat_AlphaNum, 1, 0.25, "0.2"},
    };
    for (Case const& c : cases) {
        JCTextEditor field(c.format, 0);
        field.setFloatPrecision(c.precision);
        field.setValueLow(c.value, false);
        EXPECT_EQ(field.getText(), c.shown) << "format " << c.format << " value " << c.value;
    }
}

TEST_F(JCTextEditorTest, TextsAreReadByFormat)
{
    struct Case {
        JCTextEditFormat format;
        char const* text;
        double value;
    };
    Case const cases[] = {
        {kJCTextEditFormat_IntegerPositive, "12.6", 13.0},
        {kJCTextEditFormat_IntegerPositive, "-5", 0.0},
        {kJCTextEditFormat_Integer, "-5", -5.0},
        {kJCTextEditFormat_Integer, "4.5", 4.0},
        {kJCTextEditFormat_Integer, "", 0.0},
        {kJCTextEditFormat_Float, "-1.25", -1.25},
        {kJCTextEditFormat_FloatPositive, "-1.25", 0.0},
        {kJCTextEditFormat_Float, "abc", 0.0},
        {kJCTextEditFormat_TimeHMS, "1:02:05.5", 3725.5},
        {kJCTextEditFormat_TimeHMS, "2:30", 150.0},
        {kJCTextEditFormat_TimeHMS, "-0:00:01", -1.0},
        {kJCTextEditFormat_TimeHMSPositive, "-0:00:01", 0.0},
        {kJCTextEditFormat_TimeHMS, "", 0.0},
    };
    for (Case const& c : cases) {
        JCTextEditor field(c.format, 0);
        field.setText(c.text, false);
        EXPECT_EQ(field.getValueLow(), c.value) << "format " << c.format << " text " << c.text;
    }
}

TEST_F(JCTextEditorTest, TextThatIsNotANumberOfTheFieldsKindIsRefusedAndTheValueKept)
{
    // Each field first shows a value; then the text is put in (as a paste or
    // the program would: typing keeps only the format's characters). A refused text
    // reads the value shown before, and a commit (Return, focus lost) shows
    // that value again before anyone hears of it.
    double const lowest = std::numeric_limits<double>::lowest();
    struct Case {
        JCTextEditFormat format;
        double shown;
        char const* typed;
        bool taken;
        double value;  // when taken
    };
    Case const cases[] = {
        {kJCTextEditFormat_Float, -40.0, "abc", false, 0.0},
        {kJCTextEditFormat_Float, -40.0, "x", false, 0.0},
        {kJCTextEditFormat_Float, -40.0, "", false, 0.0},
        {kJCTextEditFormat_Float, -40.0, "-", false, 0.0},
        {kJCTextEditFormat_Float, -40.0, "-6x", false, 0.0},
        {kJCTextEditFormat_Float, -40.0, "1.2.3", false, 0.0},
        {kJCTextEditFormat_Float, -40.0, "0,5", false, 0.0},
        {kJCTextEditFormat_Float, -40.0, "1e999", false, 0.0},
        {kJCTextEditFormat_Float, -40.0, "nan", false, 0.0},
        {kJCTextEditFormat_Float, -40.0, "inf", false, 0.0},
        {kJCTextEditFormat_Float, -40.0, "-inf", true, lowest},
        {kJCTextEditFormat_Float, -40.0, "-oo", true, lowest},
        {kJCTextEditFormat_Float, -40.0, " -OO ", true, lowest},
        {kJCTextEditFormat_Float, -40.0, "-20", true, -20.0},
        {kJCTextEditFormat_Float, -40.0, " +2.5 ", true, 2.5},
        {kJCTextEditFormat_Float, -40.0, ".5", true, 0.5},
        {kJCTextEditFormat_Float, -40.0, "1e-3", true, 0.001},
        {kJCTextEditFormat_FloatPositive, 0.01, "0,002", false, 0.0},
        {kJCTextEditFormat_FloatPositive, 0.01, "-0.002", false, 0.0},  // no minus in a positive field
        {kJCTextEditFormat_FloatPositive, 0.01, "-inf", false, 0.0},
        {kJCTextEditFormat_FloatPositive, 0.01, "0.002", true, 0.002},
        {kJCTextEditFormat_IntegerPositive, 7000, "-5", false, 0.0},
        {kJCTextEditFormat_IntegerPositive, 7000, "1e3", true, 1000.0},
        {kJCTextEditFormat_IntegerPositive, 7000, "1.5", true, 2.0},
        {kJCTextEditFormat_IntegerPositive, 7000, "5a", false, 0.0},
        {kJCTextEditFormat_IntegerPositive, 7000, "9000", true, 9000.0},
        {kJCTextEditFormat_Integer, 3, "-5", true, -5.0},
        {kJCTextEditFormat_Integer, 3, "4.5", true, 4.0},
        {kJCTextEditFormat_Integer, 3, "four", false, 0.0},
        {kJCTextEditFormat_TimeHMS, 1.5, "1:02:05.5", true, 3725.5},
        {kJCTextEditFormat_TimeHMS, 1.5, "-2:30", true, -150.0},
        {kJCTextEditFormat_TimeHMS, 1.5, "1:", false, 0.0},
        {kJCTextEditFormat_TimeHMS, 1.5, "1::5", false, 0.0},
        {kJCTextEditFormat_TimeHMS, 1.5, "1.5:3", false, 0.0},
        {kJCTextEditFormat_TimeHMS, 1.5, "1:2:3:4", false, 0.0},
        {kJCTextEditFormat_TimeHMS, 1.5, "2s", false, 0.0},
        {kJCTextEditFormat_TimeHMSPositive, 1.5, "-1", false, 0.0},
        {kJCTextEditFormat_TimeHMSPositive, 1.5, "0,5", false, 0.0},
        {kJCTextEditFormat_TimeHMSPositive, 1.5, "2.25", true, 2.25},
        {kJCTextEditFormat_TimeHMSPositive, 1.5, "1e-3", true, 0.001},
        {kJCTextEditFormat_TimeHMS, 1.5, "-2.5E+1", true, -25.0},
        {kJCTextEditFormat_TimeHMS, 1.5, "1:1e2", false, 0.0},
        {kJCTextEditFormat_TimeHMS, 1.5, "1e999", false, 0.0},
        {kJCTextEditFormat_FloatPositive, 0.01, "1e-3", true, 0.001},
        {kJCTextEditFormat_FloatPositive, 0.01, "1e-", false, 0.0},
        {kJCTextEditFormat_FloatPositive, 0.01, "e3", false, 0.0},
    };
    struct ReturnCount : juce::TextEditor::Listener {
        void textEditorReturnKeyPressed(juce::TextEditor&) override { ++returns; }
        int returns = 0;
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(std::string("format ") + std::to_string(c.format) + " text \"" + c.typed + "\"");
        JCTextEditor field(c.format, 0);
        ReturnCount listener;
        field.addListener(&listener);
        field.setValueLow(c.shown, false);
        juce::String const shownText = field.getText();
        double const shown = field.getValueLow();
        field.setText(c.typed, false);
        double read = 0.0;
        EXPECT_EQ(field.readValue(&read), c.taken);
        if (c.taken) {
            EXPECT_EQ(read, c.value);
            EXPECT_EQ(field.getValueLow(), c.value);
        } else {
            EXPECT_EQ(field.getValueLow(), shown) << "a refused text keeps the value shown";
        }
        // Return commits: a refused text gives way to the value's, the
        // field says why, and the listeners do not hear Return (nothing
        // runs with a value not typed).
        field.keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
        juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
        EXPECT_EQ(field.getText(), c.taken ? juce::String(c.typed) : shownText);
        EXPECT_EQ(field.isRefused(), !c.taken);
        EXPECT_EQ(field.getTooltip(), field.getRefusalText());
        juce::String const typed = juce::String(c.typed).trim();
        if (!c.taken && typed.isNotEmpty()) {
            EXPECT_TRUE(field.getRefusalText().startsWith("\"" + typed + "\" is refused. ")) << field.getRefusalText();
        } else if (!c.taken) {
            EXPECT_EQ(field.getRefusalText(), "A number is needed.");
        }
        EXPECT_EQ(listener.returns, c.taken ? 1 : 0);
        // An edit takes the mark back.
        field.insertTextAtCaret("1");
        EXPECT_FALSE(field.isRefused());
        field.removeListener(&listener);
    }

    // A field that never showed a value reads 0 from a refused text.
    JCTextEditor fresh(kJCTextEditFormat_Float, 0);
    fresh.setText("abc", false);
    EXPECT_EQ(fresh.getValueLow(), 0.0);
    // Free text is never replaced.
    JCTextEditor name(kJCTextEditFormat_AlphaNum, 0);
    name.setValueLow(2.0, false);
    name.setText("Strings", false);
    name.keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    EXPECT_EQ(name.getText(), "Strings");
}

// A value taken from the field is its value until the program writes it
// back, which comes later, and not while the field is typed in: a text
// refused meanwhile returns to the value taken (what the document holds),
// never to the one shown before it, whichever door took or refused it.
TEST_F(JCTextEditorTest, ATextRefusedAfterAValueTakenReturnsToTheValueTaken)
{
    enum class Door { kReturn, kFocusLost };
    struct Case {
        Door takenBy;
        Door refusedBy;
    };
    Case const cases[] = {
        {Door::kReturn, Door::kReturn},
        {Door::kReturn, Door::kFocusLost},
        {Door::kFocusLost, Door::kReturn},
        {Door::kFocusLost, Door::kFocusLost},
    };
    auto const commit = [](JCTextEditor& field, Door door) {
        if (door == Door::kReturn)
            field.keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
        else
            field.focusLost(juce::Component::focusChangedByTabKey);
        juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(std::string(c.takenBy == Door::kReturn ? "taken by Return" : "taken as the field is left") +
                     (c.refusedBy == Door::kReturn ? ", refused by Return" : ", refused as the field is left"));
        JCTextEditor field(kJCTextEditFormat_Float, 0);
        field.setValueLow(-40.0, false);
        field.setText("-25", false);
        commit(field, c.takenBy);
        EXPECT_EQ(field.getText(), "-25");
        field.setText("-", false);
        commit(field, c.refusedBy);
        EXPECT_TRUE(field.isRefused());
        EXPECT_EQ(field.getText(), "-25");
        EXPECT_EQ(field.getValueLow(), -25.0);
        // The program writing the value again is the value from then on.
        field.setValueLow(-30.0, false);
        field.setText("x", false);
        commit(field, c.refusedBy);
        EXPECT_EQ(field.getValueLow(), -30.0);
    }
}

// Return reaches the listeners before the key press ends, once: a command
// or a click typed ahead (Return, then Ctrl+S, both waiting in the
// display's queue) then runs with the value committed. A field that a
// listener deletes on Return (a dialog closing) is not touched again.
TEST_F(JCTextEditorTest, ReturnIsHeardBeforeTheNextKeyOrClick)
{
    struct Document : juce::TextEditor::Listener {
        void textEditorReturnKeyPressed(juce::TextEditor& field) override
        {
            value = field.getText();
            ++returns;
            if (deletes)
                owned.reset();
        }
        juce::String value = "0";
        int returns = 0;
        bool deletes = false;
        std::unique_ptr<JCTextEditor> owned;
    };
    for (bool const deletes : {false, true}) {
        SCOPED_TRACE(deletes ? "a listener deletes the field" : "the field stays");
        Document document;
        document.deletes = deletes;
        document.owned = std::make_unique<JCTextEditor>(kJCTextEditFormat_Float, 0);
        JCTextEditor& field = *document.owned;
        field.addListener(&document);
        int onReturnKey = 0;
        field.onReturnKey = [&onReturnKey] { ++onReturnKey; };
        field.setValueLow(0.0, false);
        field.setText("0.25", false);

        EXPECT_TRUE(field.keyPressed(juce::KeyPress(juce::KeyPress::returnKey)));
        EXPECT_EQ(document.value.toStdString(), "0.25") << "the key press ended before the listeners heard Return";
        EXPECT_EQ(document.returns, 1);
        EXPECT_EQ(document.owned == nullptr, deletes);
        juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
        EXPECT_EQ(document.returns, 1) << "Return was heard again when the toolkit's message came";
        EXPECT_EQ(onReturnKey, deletes ? 0 : 1);
        if (!deletes)
            field.removeListener(&document);
    }
}

// A field left by Tab or by a click elsewhere is heard leaving before that
// key or click ends, as Return: a Ctrl+S typed right after then saves the
// value typed. The toolkit's own message, which comes after, commits
// nothing more; a listener that deletes the field on it is safe. Focus
// given away by code (a window or the field going) is told by the message
// alone, once what goes has gone.
TEST_F(JCTextEditorTest, AFieldLeftByTabOrAClickIsHeardBeforeTheNextKeyOrClick)
{
    // Commits a text that differs from the one it last wrote, as the
    // inspector does.
    struct Document : juce::TextEditor::Listener {
        void textEditorFocusLost(juce::TextEditor& field) override
        {
            if (field.getText() != written) {
                value = written = field.getText();
                ++commits;
            }
            if (deletes)
                owned.reset();
        }
        juce::String written = "0.000";
        juce::String value = "0.000";
        int commits = 0;
        bool deletes = false;
        std::unique_ptr<JCTextEditor> owned;
    };
    struct Case {
        char const* leaving;
        juce::Component::FocusChangeType cause;
        bool deletes;
        bool heardAtOnce;
    };
    Case const cases[] = {
        {"Tab", juce::Component::focusChangedByTabKey, false, true},
        {"a click elsewhere", juce::Component::focusChangedByMouseClick, false, true},
        {"a click; the listener deletes the field", juce::Component::focusChangedByMouseClick, true, true},
        {"given away by code", juce::Component::focusChangedDirectly, false, false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.leaving);
        Document document;
        document.deletes = c.deletes;
        document.owned = std::make_unique<JCTextEditor>(kJCTextEditFormat_Float, 0);
        JCTextEditor& field = *document.owned;
        field.addListener(&document);
        field.setValueLow(0.0, false);
        field.setText("0.25", false);

        field.focusLost(c.cause);
        EXPECT_EQ(document.value.toStdString(), c.heardAtOnce ? "0.25" : "0.000");
        EXPECT_EQ(document.owned == nullptr, c.deletes && c.heardAtOnce);
        juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
        EXPECT_EQ(document.value.toStdString(), "0.25");
        EXPECT_EQ(document.commits, 1) << "the toolkit's message committed again";
        if (document.owned != nullptr)
            document.owned->removeListener(&document);
    }
}

TEST_F(JCTextEditorTest, PrecisionIsNeverNegativeAndReachesNestedFieldsButNotRangeBoxes)
{
    JCTextEditor field(kJCTextEditFormat_Float, 0);
    EXPECT_EQ(field.getFloatPrecision(), 3);
    field.setFloatPrecision(-1);
    EXPECT_EQ(field.getFloatPrecision(), 3);

    juce::Component panel, group, rangeBox;
    JCTextEditor direct(kJCTextEditFormat_Float, 0), nested(kJCTextEditFormat_Float, 0),
        from(kJCTextEditFormat_Float, 0);
    panel.addChildComponent(direct);
    panel.addChildComponent(group);
    group.addChildComponent(nested);
    panel.addChildComponent(rangeBox);
    rangeBox.addChildComponent(from);
    rangeBox.getProperties().set(kJCKeepsFieldPrecision, true);

    JCTextEditor::setChildrenFloatPrecision(&panel, 1, false);
    EXPECT_EQ(direct.getFloatPrecision(), 1);
    EXPECT_EQ(nested.getFloatPrecision(), 3);
    JCTextEditor::setChildrenFloatPrecision(&panel, 5, true);
    EXPECT_EQ(direct.getFloatPrecision(), 5);
    EXPECT_EQ(nested.getFloatPrecision(), 5);
    EXPECT_EQ(from.getFloatPrecision(), 3);
    JCTextEditor::setChildrenFloatPrecision(&panel, -4, true);
    EXPECT_EQ(nested.getFloatPrecision(), 3);
    JCTextEditor::setChildrenFloatPrecision(nullptr, 2, true);
}

// The brightest red level drawn by the field.
int BrightestRed(juce::Component& component)
{
    juce::Image const image = component.createComponentSnapshot(component.getLocalBounds());
    int brightest = 0;
    for (int y = 0; y < image.getHeight(); ++y) {
        for (int x = 0; x < image.getWidth(); ++x)
            brightest = std::max(brightest, static_cast<int>(image.getPixelAt(x, y).getRed()));
    }
    return brightest;
}

TEST_F(JCTextEditorTest, ADisabledFieldShowsItsTextInGrey)
{
    // White text on black: the colour is noted when the field is made.
    juce::LookAndFeel_V4 look;
    look.setColour(juce::TextEditor::textColourId, juce::Colours::white);
    look.setColour(juce::TextEditor::backgroundColourId, juce::Colours::black);
    look.setColour(juce::TextEditor::outlineColourId, juce::Colours::black);
    juce::LookAndFeel::setDefaultLookAndFeel(&look);
    {
        JCTextEditor field(kJCTextEditFormat_AlphaNum, 0);
        field.setBounds(0, 0, 120, 30);
        field.setAKString(AKString("MMM Caf\x8E"), false);
        EXPECT_EQ(field.getText(), juce::String::fromUTF8("MMM Caf\xC3\xA9"));
        EXPECT_GT(BrightestRed(field), 200);

        // The text already there turns grey too.
        field.setEnabled(false);
        EXPECT_EQ(field.findColour(juce::TextEditor::textColourId), juce::Colours::grey);
        EXPECT_LE(BrightestRed(field), juce::Colours::grey.getRed() + 4);
        field.setEnabled(true);
        EXPECT_EQ(field.findColour(juce::TextEditor::textColourId), juce::Colours::white);
        EXPECT_GT(BrightestRed(field), 200);
    }
    juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
}

// Undo in a field takes back only the edit in progress: once the field is
// committed (Return, focus lost) Undo and Redo are the window's (the
// document's commands), not swallowed by the field.
TEST_F(JCTextEditorTest, UndoTakesBackOnlyTheEditInProgressThenGoesOnToTheWindow)
{
    juce::KeyPress const undo('z', juce::ModifierKeys::commandModifier, 0);
    juce::KeyPress const redo('z', juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier, 0);
    juce::KeyPress const redoY('y', juce::ModifierKeys::commandModifier, 0);
    for (bool byReturn : {true, false}) {
        SCOPED_TRACE(byReturn ? "Return" : "focus lost");
        JCTextEditor field(kJCTextEditFormat_AlphaNum, 0);
        field.setBounds(0, 0, 120, 30);
        field.setText("Strings", false);
        EXPECT_FALSE(field.keyPressed(undo)) << "nothing typed: Undo is the window's";
        EXPECT_EQ(field.getText(), "Strings");

        // Typing is the field's own edit until it is committed.
        field.selectAll();
        field.insertTextAtCaret("Brass");
        EXPECT_TRUE(field.keyPressed(undo));
        EXPECT_EQ(field.getText(), "Strings");
        EXPECT_TRUE(field.keyPressed(redo));
        EXPECT_EQ(field.getText(), "Brass");

        field.setCaretPosition(2);
        if (byReturn)
            field.keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
        else
            field.focusLost(juce::Component::focusChangedDirectly);
        EXPECT_EQ(field.getText(), "Brass");
        EXPECT_EQ(field.getCaretPosition(), 2) << "the caret stays where it was";
        for (juce::KeyPress const& key : {undo, redo, redoY}) {
            EXPECT_FALSE(field.keyPressed(key)) << key.getTextDescription();
            EXPECT_EQ(field.getText(), "Brass") << key.getTextDescription();
        }
    }

    // An edit that emptied the field is forgotten too.
    JCTextEditor field(kJCTextEditFormat_AlphaNum, 0);
    field.setText("Strings", false);
    field.selectAll();
    field.insertTextAtCaret("");
    field.focusLost(juce::Component::focusChangedDirectly);
    EXPECT_FALSE(field.keyPressed(undo));
    EXPECT_EQ(field.getText(), "");
}

}  // namespace
