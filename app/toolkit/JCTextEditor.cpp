#include "app/toolkit/JCTextEditor.h"

#include "app/toolkit/JCStrings.h"
#include "foundation/text/AKTextForms.h"

#include <climits>
#include <cmath>

char const* const kJCTextEditFilter_AlphaNum = "";
char const* const kJCTextEditFilter_Integer = "0123456789-";
char const* const kJCTextEditFilter_IntegerPositive = "0123456789";
char const* const kJCTextEditFilter_Float = "0123456789.-";
char const* const kJCTextEditFilter_FloatPositive = "0123456789.";
char const* const kJCTextEditFilter_TimeHMS = "0123456789.:-";
char const* const kJCTextEditFilter_TimeHMSPositive = "0123456789.:";

juce::Identifier const kJCKeepsFieldPrecision("JCKeepsFieldPrecision");

namespace {

struct FormatInput {
    char const* const* filter;
    int defaultLength;
};

FormatInput Input(JCTextEditFormat format)
{
    switch (format) {
    case kJCTextEditFormat_Integer:
        return {&kJCTextEditFilter_Integer, 16};
    case kJCTextEditFormat_IntegerPositive:
        return {&kJCTextEditFilter_IntegerPositive, 16};
    case kJCTextEditFormat_Float:
        return {&kJCTextEditFilter_Float, 16};
    case kJCTextEditFormat_FloatPositive:
        return {&kJCTextEditFilter_FloatPositive, 16};
    case kJCTextEditFormat_TimeHMS:
        return {&kJCTextEditFilter_TimeHMS, 16};
    case kJCTextEditFormat_TimeHMSPositive:
        return {&kJCTextEditFilter_TimeHMSPositive, 16};
    default:
        return {&kJCTextEditFilter_AlphaNum, 256};
    }
}

// Nearest integer, halves to the even neighbour; kept within the int range,
// not a number gives 0.
int RoundHalfEven(double value)
{
    if (std::isnan(value))
        return 0;
    if (value <= static_cast<double>(INT_MIN))
        return INT_MIN;
    if (value >= static_cast<double>(INT_MAX))
        return INT_MAX;
    // The process keeps the default rounding, to nearest with ties to even.
    return static_cast<int>(std::nearbyint(value));
}

double AtLeastZero(double value) { return value < 0.0 ? 0.0 : value; }

}  // namespace

JCTextEditor::JCTextEditor(JCTextEditFormat format, int maxLength)
    : juce::TextEditor(juce::String(), 0), mFormat(format),
      mEnabledTextColour(findColour(juce::TextEditor::textColourId))
{
    FormatInput const input = Input(format);
    setInputRestrictions(maxLength > 0 ? maxLength : input.defaultLength, *input.filter);
}

void JCTextEditor::setFloatPrecision(int precision) { mFloatPrecision = precision < 0 ? 3 : precision; }

void JCTextEditor::setValueLow(double value, bool notify)
{
    if (std::isnan(value))
        value = 0.0;
    char buffer[kAKStrSetasMaxLen];
    switch (mFormat) {
    case kJCTextEditFormat_Integer:
        strSetasSInt(buffer, RoundHalfEven(value));
        break;
    case kJCTextEditFormat_IntegerPositive:
        strSetasSInt(buffer, RoundHalfEven(value) < 0 ? 0 : RoundHalfEven(value));
        break;
    case kJCTextEditFormat_FloatPositive:
        strSetasFloat64(buffer, AtLeastZero(value), mFloatPrecision);
        break;
    case kJCTextEditFormat_TimeHMS:
        strSetasTimeHMS(buffer, value, mFloatPrecision, false);
        break;
    case kJCTextEditFormat_TimeHMSPositive:
        strSetasTimeHMS(buffer, AtLeastZero(value), mFloatPrecision, false);
        break;
    default:
        strSetasFloat64(buffer, value, mFloatPrecision);
        break;
    }
    setText(juce::String(buffer), notify);
}

double JCTextEditor::getValueLow() const
{
    juce::String const text = getText();
    switch (mFormat) {
    case kJCTextEditFormat_Integer:
        return RoundHalfEven(text.getDoubleValue());
    case kJCTextEditFormat_IntegerPositive:
        return RoundHalfEven(AtLeastZero(text.getDoubleValue()));
    case kJCTextEditFormat_FloatPositive:
        return AtLeastZero(text.getDoubleValue());
    case kJCTextEditFormat_TimeHMS:
    case kJCTextEditFormat_TimeHMSPositive: {
        double seconds = 0.0;
        strGetasTimeHMS(JC2AKString(text).c_str(), &seconds, 0.0);
        return mFormat == kJCTextEditFormat_TimeHMSPositive ? AtLeastZero(seconds) : seconds;
    }
    default:
        return text.getDoubleValue();
    }
}

void JCTextEditor::setAKString(AKString const& text, bool notify) { setText(AK2JCString(text), notify); }

void JCTextEditor::setChildrenFloatPrecision(juce::Component* parent, int precision, bool recursive)
{
    if (parent == nullptr)
        return;
    for (juce::Component* child : parent->getChildren()) {
        if (auto* field = dynamic_cast<JCTextEditor*>(child))
            field->setFloatPrecision(precision);
        else if (recursive && child->getNumChildComponents() > 0 && !child->getProperties()[kJCKeepsFieldPrecision])
            setChildrenFloatPrecision(child, precision, recursive);
    }
}

void JCTextEditor::enablementChanged()
{
    juce::Colour const colour = isEnabled() ? mEnabledTextColour : juce::Colours::grey;
    setColour(juce::TextEditor::textColourId, colour);
    // The text already typed takes the colour too.
    applyColourToAllText(colour, true);
    juce::TextEditor::enablementChanged();
}

bool JCTextEditor::passesEscapeOn() const
{
    juce::Component const* const window = getTopLevelComponent();
    return window != this && (dynamic_cast<juce::DialogWindow const*>(window) != nullptr || window->isCurrentlyModal());
}

bool JCTextEditor::keyPressed(juce::KeyPress const& key)
{
    if (key.isKeyCode(juce::KeyPress::escapeKey) && passesEscapeOn()) {
        // The field's listeners hear Escape, then it goes on to the dialog,
        // which closes on it (or to the button whose shortcut it is).
        juce::TextEditor::keyPressed(key);
        return false;
    }
    int const command = juce::ModifierKeys::commandModifier;
    if (key == juce::KeyPress('z', command, 0))
        return undo();
    if (key == juce::KeyPress('y', command, 0) ||
        key == juce::KeyPress('z', command | juce::ModifierKeys::shiftModifier, 0))
        return redo();
    return juce::TextEditor::keyPressed(key);
}

bool JCTextEditor::keyStateChanged(bool isKeyDown)
{
    // The toolkit's field keeps every key going down from its parents, and
    // a button with Escape for shortcut clicks when it saw its key go down.
    if (isKeyDown && passesEscapeOn() && juce::KeyPress(juce::KeyPress::escapeKey).isCurrentlyDown())
        return false;
    return juce::TextEditor::keyStateChanged(isKeyDown);
}

void JCTextEditor::focusLost(juce::Component::FocusChangeType cause)
{
    juce::TextEditor::focusLost(cause);
    forgetOwnEdits();
}

void JCTextEditor::returnPressed()
{
    forgetOwnEdits();
    juce::TextEditor::returnPressed();
}

void JCTextEditor::forgetOwnEdits()
{
    if (isReadOnly())
        return;
    // The toolkit clears a field's undo history when its text is replaced
    // by another: the text is replaced twice, without notification, and put
    // back where it was.
    juce::String const text = getText();
    int const caret = getCaretPosition();
    juce::TextEditor::setText(text.isEmpty() ? juce::String(" ") : juce::String(), false);
    juce::TextEditor::setText(text, false);
    setCaretPosition(caret);
}
