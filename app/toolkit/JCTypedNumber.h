#pragma once

// JCTypedNumber: how the program reads a number a person typed into one of
// its fields, the one reading every numeric field passes (the inspector's
// blocks and mini dialogs, the preferences, the MIDI patcher, the dialogs).
//
// The whole text is judged, never a part of it: a character that is not
// the format's makes the text refused rather than being dropped (dropping
// made "1e3" read as 13 and "0,5" as 5). A text is either taken, with its
// number, or refused with a reason a person can read; it never reads as
// another number.
//
// - Decimals: an optional sign, digits with at most one point, an optional
//   exponent ("-1.5", ".5", "+2", "1e-3"). The decimal separator is "."
//   whatever the locale: "0,5" is refused (it could be a thousands group).
// - Integers: a decimal, rounded to the nearest whole number, halves to the
//   even neighbour ("12.6" reads 13, "1e3" 1000).
// - Times: h:m:s, m:s or seconds (hours and minutes whole, of any size,
//   seconds a decimal; seconds alone may carry an exponent), one sign in
//   front.
// - The text is read whole, however long ("1.000...0e-3" of 68 characters
//   is 0.001): no part of it is left unread.
// - Positive formats refuse a negative number (its minus sign is not
//   dropped, nor the number raised to 0); "-0" reads 0.
// - No number, infinity or a number beyond the doubles is refused, except
//   "-inf" and "-oo" in a signed decimal field, the lowest value there is
//   (the volume read-outs write "-oo"; every setter takes its minimum).
// - Free text (and any format out of the table) reads as a signed decimal.

#include <string>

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

// Why a typed text is not a number of its field.
enum JCTypedNumberRefusal : int {
    kJCTypedNumberTaken = 0,
    kJCTypedNumberEmpty,         // nothing but blanks
    kJCTypedNumberNotANumber,    // "abc", "1.2.3", "5-", "1:"
    kJCTypedNumberDecimalComma,  // "0,5": the decimal point is "."
    kJCTypedNumberNegative,      // a minus sign in a positive field
    kJCTypedNumberNotFinite,     // "inf", "nan", "1e999"
};

struct JCTypedNumber {
    JCTypedNumberRefusal refusal = kJCTypedNumberEmpty;
    double value = 0.0;  // when taken

    bool IsTaken() const { return refusal == kJCTypedNumberTaken; }

    // Reads the text as a field of that format does.
    static JCTypedNumber Read(JCTextEditFormat format, std::string const& text);
};

// What a person reads when a text is refused ("" when taken).
std::string JCTypedNumberRefusalText(JCTextEditFormat format, JCTypedNumberRefusal refusal);

// Whether the format is one of numbers (not free text).
bool JCIsNumericFormat(JCTextEditFormat format);
// Whether the format takes no negative number.
bool JCIsPositiveFormat(JCTextEditFormat format);
