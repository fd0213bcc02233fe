#include "app/toolkit/JCTextEditor.h"

#include "app/toolkit/JCStrings.h"
#include "foundation/text/AKTextForms.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <utility>

juce::Identifier const kJCKeepsFieldPrecision("JCKeepsFieldPrecision");

namespace {

constexpr int kFreeTextLength = 256;

// The toolkit's id of the command message that tells a field's listeners
// of Return (its TextEditorDefs).
constexpr int kToolkitReturnMessage = 0x10003002;
// And of the one that tells them of a focus loss.
constexpr int kToolkitFocusLossMessage = 0x10003004;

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

// Free text: at most its length, cut where it passes it.
class FreeTextInputFilter : public juce::TextEditor::InputFilter
{
public:
    explicit FreeTextInputFilter(int maxLength) : mMaxLength(maxLength) {}

    juce::String filterNewText(juce::TextEditor& editor, juce::String const& input) override
    {
        int const room = mMaxLength - (editor.getTotalNumChars() - editor.getHighlightedRegion().getLength());
        return input.substring(0, std::max(0, room));
    }

private:
    int mMaxLength;
};

}  // namespace

// A numeric field keeps all that is typed or pasted (the reader judges the
// whole text); an edit takes back the mark of a refused text.
class JCTextEditor::NumberInputFilter : public juce::TextEditor::InputFilter
{
public:
    juce::String filterNewText(juce::TextEditor& editor, juce::String const& input) override
    {
        if (auto* field = dynamic_cast<JCTextEditor*>(&editor))
            field->setRefusal({});
        return input;
    }
};

JCTextEditor::JCTextEditor(JCTextEditFormat format, int maxLength)
    : juce::TextEditor(juce::String(), 0), mFormat(format),
      mEnabledTextColour(findColour(juce::TextEditor::textColourId))
{
    if (JCIsNumericFormat(format))
        setInputFilter(new NumberInputFilter(), true);
    else
        setInputFilter(new FreeTextInputFilter(maxLength > 0 ? maxLength : kFreeTextLength), true);
}

void JCTextEditor::setFloatPrecision(int precision) { mFloatPrecision = precision < 0 ? 3 : precision; }

juce::String JCTextEditor::textOfValue(double value) const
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
    return juce::String(buffer);
}

void JCTextEditor::setValueLow(double value, bool notify)
{
    setRefusal({});
    mEdited = false;
    mWrittenText = textOfValue(value);
    mHasWrittenValue = true;
    setText(mWrittenText, notify);
}

double JCTextEditor::valueAsShown(double value) const
{
    double shown = 0.0;
    return readValueOfFormat(mFormat, textOfValue(value), &shown) ? shown : value;
}

bool JCTextEditor::readValueOfFormat(JCTextEditFormat format, juce::String const& text, double* value)
{
    JCTypedNumber const number = JCTypedNumber::Read(format, text.toStdString());
    if (!number.IsTaken())
        return false;
    *value = number.value;
    return true;
}

bool JCTextEditor::readValue(double* value) const { return readValueOfFormat(mFormat, getText(), value); }

double JCTextEditor::getValueLow() const
{
    double value = 0.0;
    if (readValue(&value))
        return value;
    // Refused: the value the field showed.
    if (mHasWrittenValue && readValueOfFormat(mFormat, mWrittenText, &value))
        return value;
    return 0.0;
}

void JCTextEditor::setRefusal(juce::String const& reason)
{
    if (reason == mRefusal)
        return;
    mRefusal = reason;
    juce::Colour const red = juce::Colours::red;
    if (reason.isNotEmpty()) {
        setColour(juce::TextEditor::outlineColourId, red);
        setColour(juce::TextEditor::focusedOutlineColourId, red);
    } else {
        removeColour(juce::TextEditor::outlineColourId);
        removeColour(juce::TextEditor::focusedOutlineColourId);
    }
    setTooltip(reason);
    repaint();
}

bool JCTextEditor::takeOrRefuseCommittedText()
{
    if (!JCIsNumericFormat(mFormat) || isReadOnly())
        return true;
    juce::String const text = getText();
    if (mEmptyAllowed && text.trim().isEmpty())
        return true;
    JCTypedNumber const number = JCTypedNumber::Read(mFormat, text.toStdString());
    if (number.IsTaken()) {
        // The value taken is the field's value from now on, before the
        // program writes it back (later, and not while the field is typed
        // in): a text refused meanwhile returns to it, never to an older one.
        mWrittenText = text;
        mHasWrittenValue = true;
        return true;
    }
    juce::String const typed = text.trim();
    if (mHasWrittenValue)
        juce::TextEditor::setText(mWrittenText, false);
    juce::String reason(JCTypedNumberRefusalText(mFormat, number.refusal));
    if (typed.isNotEmpty())
        reason = "\"" + typed + "\" is refused. " + reason + ".";
    else
        reason += ".";
    setRefusal(reason);
    return false;
}

void JCTextEditor::setAKString(AKString const& text, bool notify)
{
    mEdited = false;
    setText(AK2JCString(text), notify);
}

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
    juce::String const before = getText();
    bool const used = juce::TextEditor::keyPressed(key);
    // A deletion is an edit too: the mark of a refused text goes (Return
    // puts the value back, which is no edit).
    if (!key.isKeyCode(juce::KeyPress::returnKey) && getText() != before) {
        setRefusal({});
        mEdited = true;
    }
    // Last: a listener may delete the field.
    deliverPendingReturn();
    return used;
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
    takeOrRefuseCommittedText();
    juce::TextEditor::focusLost(cause);
    forgetOwnEdits();
    // Left by Tab or a click, the listeners hear it now (last: a listener
    // may delete the field). Focus given away otherwise (the field or its
    // window going, code moving it) is told by the toolkit's message alone,
    // when what goes has gone: its listeners may be going too.
    if (cause == focusChangedByTabKey || cause == focusChangedByMouseClick)
        static_cast<juce::Component*>(this)->handleCommandMessage(kToolkitFocusLossMessage);
}

void JCTextEditor::performPopupMenuAction(int menuItemID)
{
    juce::String const before = getText();
    juce::TextEditor::performPopupMenuAction(menuItemID);
    if (getText() != before) {
        setRefusal({});
        mEdited = true;
    }
}

void JCTextEditor::commitFieldHoldingTheKeys()
{
    if (!juce::MessageManager::existsAndIsCurrentThread())
        return;
    auto* const field = dynamic_cast<JCTextEditor*>(juce::Component::getCurrentlyFocusedComponent());
    if (field == nullptr || field->isReadOnly() || !field->isShowing())
        return;
    // A Return typed ahead is told first; its listeners may delete the field.
    juce::Component::SafePointer<JCTextEditor> const held(field);
    field->deliverPendingReturn();
    if (held == nullptr)
        return;
    field->takeOrRefuseCommittedText();
    field->forgetOwnEdits();
    // Last: a listener may delete the field.
    static_cast<juce::Component*>(field)->handleCommandMessage(kToolkitFocusLossMessage);
}

bool JCTextEditor::isEditInProgressWithin(juce::Component const* window)
{
    if (window == nullptr || !juce::MessageManager::existsAndIsCurrentThread())
        return false;
    auto const* const field = dynamic_cast<JCTextEditor const*>(juce::Component::getCurrentlyFocusedComponent());
    return field != nullptr && field->mEdited && !field->isReadOnly() && window->isParentOf(field);
}

void JCTextEditor::returnPressed()
{
    bool const taken = takeOrRefuseCommittedText();
    forgetOwnEdits();
    // A refused text commits nothing: the listeners do not hear Return.
    if (!taken)
        return;
    // Told at the end of the key press (keyPressed): the toolkit's code
    // around this call still uses the field, which a listener may delete (a
    // dialog closing on Return). A Return from elsewhere is told by a
    // message, as the toolkit does.
    mReturnPending = true;
    juce::MessageManager::callAsync([field = juce::Component::SafePointer<JCTextEditor>(this)] {
        if (field != nullptr)
            field->deliverPendingReturn();
    });
}

void JCTextEditor::deliverPendingReturn()
{
    if (!mReturnPending)
        return;
    mReturnPending = false;
    // The toolkit's own handling: the listeners, then onReturnKey.
    static_cast<juce::Component*>(this)->handleCommandMessage(kToolkitReturnMessage);
}

void JCTextEditor::forgetOwnEdits()
{
    mEdited = false;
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
