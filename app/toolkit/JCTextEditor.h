#pragma once

// A text field for free text, integers, decimals or times. A numeric field
// takes only the characters of its format as they are typed, and judges the
// whole text when it is read or committed: text that is not a number of the
// field's kind (empty, a lone minus sign, two points, a name pasted in) is
// refused, the field keeps the value it showed and shows it again, rather
// than reading 0. A positive field raises a negative number to 0.

#include <juce_gui_basics/juce_gui_basics.h>

#include "foundation/text/AKString.h"

// The input kind of a text field.
enum JCTextEditFormat : int {
    kJCTextEditFormat_AlphaNum = 0,         // free text, 256 characters
    kJCTextEditFormat_Integer = 1,          // the others 16 characters
    kJCTextEditFormat_IntegerPositive = 2,  //
    kJCTextEditFormat_Float = 3,            //
    kJCTextEditFormat_FloatPositive = 4,    //
    kJCTextEditFormat_TimeHMS = 5,          // h:mm:ss.fff
    kJCTextEditFormat_TimeHMSPositive = 6,  //
};

// The characters a number of each format is written with (empty: any).
extern char const* const kJCTextEditFilter_AlphaNum;
extern char const* const kJCTextEditFilter_Integer;
extern char const* const kJCTextEditFilter_IntegerPositive;
extern char const* const kJCTextEditFilter_Float;
extern char const* const kJCTextEditFilter_FloatPositive;
extern char const* const kJCTextEditFilter_TimeHMS;
extern char const* const kJCTextEditFilter_TimeHMSPositive;

// A component property: a component holding several fields that set with it
// (a from-to range box) carries it as true, and setChildrenFloatPrecision
// leaves its fields alone.
extern juce::Identifier const kJCKeepsFieldPrecision;

class JCTextEditor : public juce::TextEditor
{
public:
    // A maximum length of 0 or less takes the format's default. A format out
    // of the table is free text.
    JCTextEditor(JCTextEditFormat format, int maxLength);

    JCTextEditFormat getFormat() const { return mFormat; }

    // Decimals shown by the decimal and time formats; a negative value gives 3.
    void setFloatPrecision(int precision);
    int getFloatPrecision() const { return mFloatPrecision; }

    // Writes the value as the format shows it: integers rounded to the
    // nearest (halves to even), positive formats show negative values as 0,
    // decimals and times with the precision ("1:02:05.500"). Not a number
    // shows 0. The field remembers the value and its text: it reads that
    // value back while it shows that text, and returns to them when its
    // text is refused.
    void setValueLow(double value, bool notify);
    // The value of the text. Integers are rounded the same way; times read
    // h:m:s, m:s or seconds; "-inf" and "-oo" in a signed decimal field read
    // the lowest value there is (every setter then takes its minimum). Text
    // that is not a number of the field's kind (empty, a negative number in
    // a positive field) reads the value last written, 0 when none was.
    double getValueLow() const;
    // The value as the field would show it (rounded to its precision).
    double valueAsShown(double value) const;
    // Whether the text is a number of the field's kind, and its value.
    bool readValue(double* value) const;
    // Reads text as a field of that format would; false when refused.
    static bool readValueOfFormat(JCTextEditFormat format, juce::String const& text, double* value);

    // The engine string (Mac Roman) as the field's text.
    void setAKString(AKString const& text, bool notify);

    // Sets the precision of every field among the parent's children (and,
    // when recursive, their children), except inside range boxes.
    static void setChildrenFloatPrecision(juce::Component* parent, int precision, bool recursive);

    // A disabled field shows its text in grey.
    void enablementChanged() override;

    // The field's own undo covers only its edit in progress: a commit
    // (Return, focus lost) clears it, and Undo or Redo with nothing of the
    // field's own to take back goes on to the window (the document's Undo
    // and Redo commands), instead of being swallowed by the field.
    bool keyPressed(juce::KeyPress const& key) override;
    // In a dialog (or any modal window) Escape is not the field's alone: its
    // listeners hear it and it goes on to the window, so Escape closes a
    // dialog whatever field has the focus.
    bool keyStateChanged(bool isKeyDown) override;
    // A committed text that is refused gives way to the value's text
    // before the listeners hear of the commit.
    void focusLost(juce::Component::FocusChangeType cause) override;

protected:
    void returnPressed() override;

private:
    bool passesEscapeOn() const;
    void forgetOwnEdits();
    void showWrittenValueWhenRefused();
    juce::String textOfValue(double value) const;

    JCTextEditFormat mFormat;
    int mFloatPrecision = 3;
    juce::Colour mEnabledTextColour;
    // What setValueLow last wrote, while a value was written.
    bool mHasWrittenValue = false;
    juce::String mWrittenText;
};
