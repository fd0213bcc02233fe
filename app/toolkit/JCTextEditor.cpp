#include "app/toolkit/JCTextEditor.h"

#include "app/toolkit/JCStrings.h"
#include "foundation/text/AKTextForms.h"

#include <cctype>
#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <utility>

char const* const kJCTextEditFilter_AlphaNum = "";
char const* const kJCTextEditFilter_Integer = "0123456789-";
char const* const kJCTextEditFilter_IntegerPositive = "0123456789";
// Decimals and seconds may be typed with an exponent ("1e-3"): its letter
// and signs reach the reader, which takes or refuses the whole text, rather
// than being dropped, which made "1e-3" read as 13. A positive field keeps
// a minus sign only right after the exponent's letter.
char const* const kJCTextEditFilter_Float = "0123456789.-eE+";
char const* const kJCTextEditFilter_FloatPositive = "0123456789.eE+-";
char const* const kJCTextEditFilter_TimeHMS = "0123456789.:-eE+";
char const* const kJCTextEditFilter_TimeHMSPositive = "0123456789.:eE+-";

juce::Identifier const kJCKeepsFieldPrecision("JCKeepsFieldPrecision");

namespace {

struct FormatInput {
    char const* const* filter;
    int defaultLength;
};

// The characters a person may type into a field of the format, and its
// longest text; the whole text is judged again when it is read.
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

int DefaultLength(JCTextEditFormat format) { return Input(format).defaultLength; }

bool IsNumericFormat(JCTextEditFormat format) { return DefaultLength(format) == 16; }

bool IsPositiveFormat(JCTextEditFormat format)
{
    return format == kJCTextEditFormat_IntegerPositive || format == kJCTextEditFormat_FloatPositive ||
           format == kJCTextEditFormat_TimeHMSPositive;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Skips digits from at; how many there were.
std::size_t SkipDigits(std::string const& t, std::size_t* at)
{
    std::size_t const from = *at;
    while (*at < t.size() && IsDigit(t[*at]))
        ++*at;
    return *at - from;
}

// Whether t from `at` to its end is digits with at most one point, at least
// one digit, and, when allowed, an exponent.
bool IsUnsignedDecimal(std::string const& t, std::size_t at, bool exponent)
{
    std::size_t digits = SkipDigits(t, &at);
    if (at < t.size() && t[at] == '.') {
        ++at;
        digits += SkipDigits(t, &at);
    }
    if (digits == 0)
        return false;
    if (exponent && at < t.size() && (t[at] == 'e' || t[at] == 'E')) {
        ++at;
        if (at < t.size() && (t[at] == '+' || t[at] == '-'))
            ++at;
        if (SkipDigits(t, &at) == 0)
            return false;
    }
    return at == t.size();
}

std::size_t SignLength(std::string const& t) { return !t.empty() && (t[0] == '+' || t[0] == '-') ? 1 : 0; }

// A decimal number as people type it: "-1.5", ".5", "+2", "1e3".
bool ReadDecimal(std::string const& t, double* value)
{
    if (!IsUnsignedDecimal(t, SignLength(t), true))
        return false;
    return strGetasFloat64(t.c_str(), value, 0.0);
}

// The lowest value as the program writes it ("-oo" by the volume read-outs).
bool IsMinusInfinity(std::string const& t)
{
    std::string lower;
    for (char c : t)
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower == "-inf" || lower == "-infinity" || lower == "-oo";
}

// A time: h:m:s, m:s or seconds, with one sign in front; hours and minutes
// whole numbers. Seconds alone may carry an exponent.
bool ReadTime(std::string const& t, double* value)
{
    if (t.find(':') == std::string::npos)
        return ReadDecimal(t, value);
    std::size_t at = SignLength(t);
    for (int colons = 0; colons < 2; ++colons) {
        std::size_t const colon = t.find(':', at);
        if (colon == std::string::npos)
            break;
        std::size_t digitsEnd = at;
        if (SkipDigits(t, &digitsEnd) == 0 || digitsEnd != colon)
            return false;
        at = colon + 1;
    }
    if (!IsUnsignedDecimal(t, at, false))
        return false;
    return strGetasTimeHMS(t.c_str(), value, 0.0);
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

// What typing or pasting may put into a field: the format's characters, up
// to its longest text; in a positive field a minus sign only where it is an
// exponent's ("1e-3"), so that a sign typed in front is dropped as before.
class FieldInputFilter : public juce::TextEditor::InputFilter
{
public:
    FieldInputFilter(int maxLength, juce::String allowed, bool minusInExponentOnly)
        : mMaxLength(maxLength), mAllowed(std::move(allowed)), mMinusInExponentOnly(minusInExponentOnly)
    {}

    juce::String filterNewText(juce::TextEditor& editor, juce::String const& input) override
    {
        juce::Range<int> const selected = editor.getHighlightedRegion();
        int const at = selected.isEmpty() ? editor.getCaretPosition() : selected.getStart();
        juce::juce_wchar previous = at > 0 ? editor.getText()[at - 1] : 0;
        juce::String kept;
        for (juce::juce_wchar const c : input) {
            if (mAllowed.isNotEmpty() && !mAllowed.containsChar(c))
                continue;
            if (c == '-' && mMinusInExponentOnly && previous != 'e' && previous != 'E')
                continue;
            kept += juce::String::charToString(c);
            previous = c;
        }
        if (mMaxLength > 0)
            kept = kept.substring(0, mMaxLength - (editor.getTotalNumChars() - selected.getLength()));
        return kept;
    }

private:
    int mMaxLength;
    juce::String mAllowed;
    bool mMinusInExponentOnly;
};

}  // namespace

JCTextEditor::JCTextEditor(JCTextEditFormat format, int maxLength)
    : juce::TextEditor(juce::String(), 0), mFormat(format),
      mEnabledTextColour(findColour(juce::TextEditor::textColourId))
{
    FormatInput const input = Input(format);
    juce::String filter(*input.filter);
    // A decimal comma reaches the reader, which refuses it, rather than being
    // dropped: "0,002" would otherwise read as 2.
    if (format == kJCTextEditFormat_Float || format == kJCTextEditFormat_FloatPositive)
        filter += ",";
    bool const minusInExponentOnly =
        format == kJCTextEditFormat_FloatPositive || format == kJCTextEditFormat_TimeHMSPositive;
    setInputFilter(new FieldInputFilter(maxLength > 0 ? maxLength : input.defaultLength, filter, minusInExponentOnly),
                   true);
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
    std::string const t = text.trim().toStdString();
    double read = 0.0;
    bool ok = false;
    switch (format) {
    case kJCTextEditFormat_Integer:
    case kJCTextEditFormat_IntegerPositive:
        ok = ReadDecimal(t, &read);
        read = RoundHalfEven(read);
        break;
    case kJCTextEditFormat_FloatPositive:
        ok = ReadDecimal(t, &read);
        break;
    case kJCTextEditFormat_TimeHMS:
    case kJCTextEditFormat_TimeHMSPositive:
        ok = ReadTime(t, &read);
        break;
    default:
        ok = ReadDecimal(t, &read);
        if (!ok && IsMinusInfinity(t)) {
            read = std::numeric_limits<double>::lowest();
            ok = true;
        }
        break;
    }
    if (!ok)
        return false;
    // A positive field raises a negative number to 0.
    if (IsPositiveFormat(format) && read < 0.0)
        read = 0.0;
    *value = read;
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

void JCTextEditor::showWrittenValueWhenRefused()
{
    double value = 0.0;
    if (!IsNumericFormat(mFormat) || !mHasWrittenValue || isReadOnly() || readValue(&value))
        return;
    juce::TextEditor::setText(mWrittenText, false);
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
    showWrittenValueWhenRefused();
    juce::TextEditor::focusLost(cause);
    forgetOwnEdits();
}

void JCTextEditor::returnPressed()
{
    showWrittenValueWhenRefused();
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
