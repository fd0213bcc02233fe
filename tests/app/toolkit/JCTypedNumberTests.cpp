// The one reading of typed numbers: each text is taken with the number it
// says, or refused with its reason, for every format; never read as
// another number (the characters a format does not take are judged with
// the rest, not dropped).

#include "app/toolkit/JCTypedNumber.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

constexpr JCTextEditFormat kInt = kJCTextEditFormat_Integer;
constexpr JCTextEditFormat kPosInt = kJCTextEditFormat_IntegerPositive;
constexpr JCTextEditFormat kDec = kJCTextEditFormat_Float;
constexpr JCTextEditFormat kPosDec = kJCTextEditFormat_FloatPositive;
constexpr JCTextEditFormat kTime = kJCTextEditFormat_TimeHMS;
constexpr JCTextEditFormat kPosTime = kJCTextEditFormat_TimeHMSPositive;
constexpr JCTextEditFormat kFree = kJCTextEditFormat_AlphaNum;

constexpr JCTypedNumberRefusal kTaken = kJCTypedNumberTaken;
constexpr JCTypedNumberRefusal kEmpty = kJCTypedNumberEmpty;
constexpr JCTypedNumberRefusal kNaN = kJCTypedNumberNotANumber;
constexpr JCTypedNumberRefusal kComma = kJCTypedNumberDecimalComma;
constexpr JCTypedNumberRefusal kNegative = kJCTypedNumberNegative;
constexpr JCTypedNumberRefusal kInfinite = kJCTypedNumberNotFinite;

TEST(JCTypedNumber, EachTextIsTakenWithItsNumberOrRefusedWithItsReason)
{
    double const lowest = std::numeric_limits<double>::lowest();
    struct Case {
        JCTextEditFormat format;
        char const* text;
        JCTypedNumberRefusal refusal;
        double value;  // when taken
    };
    Case const cases[] = {
        // Whole numbers (Repeat Count, Jump Max, ports, the MIDI number):
        // exponents and points are read, and rounded halves to even.
        {kPosInt, "1e3", kTaken, 1000.0},
        {kPosInt, "1e10", kTaken, 1e10},
        {kPosInt, "100000000", kTaken, 1e8},
        {kPosInt, "1.5", kTaken, 2.0},
        {kPosInt, "2.5", kTaken, 2.0},
        {kPosInt, "12.6", kTaken, 13.0},
        {kPosInt, " 7 ", kTaken, 7.0},
        {kPosInt, "-2", kNegative, 0.0},
        {kPosInt, "-0.4", kNegative, 0.0},
        {kPosInt, "-0", kTaken, 0.0},
        {kPosInt, "1,5", kComma, 0.0},
        {kPosInt, "1x", kNaN, 0.0},
        {kPosInt, "", kEmpty, 0.0},
        {kPosInt, "inf", kInfinite, 0.0},
        {kInt, "-2", kTaken, -2.0},
        {kInt, "-2.5", kTaken, -2.0},
        {kInt, "1-2", kNaN, 0.0},
        {kInt, "-inf", kInfinite, 0.0},
        // Decimals (volumes, Scale, Speed, Wow, Phase, cuts).
        {kDec, "-1.5", kTaken, -1.5},
        {kDec, ".5", kTaken, 0.5},
        {kDec, "+2", kTaken, 2.0},
        {kDec, "1e-3", kTaken, 0.001},
        {kDec, "0,5", kComma, 0.0},
        {kDec, "1,000", kComma, 0.0},
        {kDec, "1.2.3", kNaN, 0.0},
        {kDec, "-", kNaN, 0.0},
        {kDec, "5-", kNaN, 0.0},
        {kDec, "e3", kNaN, 0.0},
        {kDec, "1e", kNaN, 0.0},
        {kDec, "inf", kInfinite, 0.0},
        {kDec, "nan", kInfinite, 0.0},
        {kDec, "-nan", kInfinite, 0.0},
        {kDec, "1e999", kInfinite, 0.0},
        {kDec, "-inf", kTaken, lowest},
        {kDec, "-oo", kTaken, lowest},
        {kDec, " -OO ", kTaken, lowest},
        {kPosDec, "-2", kNegative, 0.0},
        {kPosDec, "-1", kNegative, 0.0},
        {kPosDec, "-inf", kNegative, 0.0},
        {kPosDec, "inf", kInfinite, 0.0},
        {kPosDec, "nan", kInfinite, 0.0},
        {kPosDec, "0,002", kComma, 0.0},
        {kPosDec, "2.5e-1", kTaken, 0.25},
        {kPosDec, "-0.0", kTaken, 0.0},
        // Times (Time, Span, Duration, Insert At, Begin, End).
        {kTime, "1:02:05.5", kTaken, 3725.5},
        {kTime, "2:30", kTaken, 150.0},
        {kTime, "-0:00:01", kTaken, -1.0},
        {kTime, "-2.5E+1", kTaken, -25.0},
        {kTime, "0,5", kComma, 0.0},
        {kTime, "1:02,5", kComma, 0.0},
        {kTime, "1:", kNaN, 0.0},
        {kTime, "1::5", kNaN, 0.0},
        {kTime, "1.5:3", kNaN, 0.0},
        {kTime, "1:2:3:4", kNaN, 0.0},
        {kTime, "1:1e2", kNaN, 0.0},
        {kTime, "2s", kNaN, 0.0},
        {kTime, "1e999", kInfinite, 0.0},
        {kTime, "-inf", kInfinite, 0.0},
        {kPosTime, "0.5", kTaken, 0.5},
        {kPosTime, "1e-3", kTaken, 0.001},
        {kPosTime, "-0.25", kNegative, 0.0},
        {kPosTime, "-0:00:01", kNegative, 0.0},
        {kPosTime, "0,5", kComma, 0.0},
        {kPosTime, "  ", kEmpty, 0.0},
        // Free text reads as a signed decimal.
        {kFree, "-1.5", kTaken, -1.5},
        {kFree, "Strings", kNaN, 0.0},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE("format " + std::to_string(c.format) + " text \"" + c.text + "\"");
        JCTypedNumber const number = JCTypedNumber::Read(c.format, c.text);
        EXPECT_EQ(number.refusal, c.refusal);
        EXPECT_EQ(number.IsTaken(), c.refusal == kTaken);
        if (c.refusal == kTaken) {
            EXPECT_EQ(number.value, c.value);
            EXPECT_FALSE(std::signbit(number.value) && number.value == 0.0) << "-0 reads 0";
            EXPECT_EQ(JCTypedNumberRefusalText(c.format, number.refusal), "");
        } else {
            EXPECT_NE(JCTypedNumberRefusalText(c.format, number.refusal), "");
        }
    }
}

// Texts past what a C number reader holds: hours and minutes beyond a
// 32-bit whole number, and texts longer than 63 characters, are read
// whole, never as another number.
TEST(JCTypedNumber, LongTextsAndLargeHoursAreReadWhole)
{
    std::string const zeros(60, '0');
    struct Case {
        JCTextEditFormat format;
        std::string text;
        double value;
    };
    Case const cases[] = {
        {kTime, "3000000000:00:00", 3000000000.0 * 3600.0},
        {kPosTime, "1:4294967296:00", 3600.0 + 4294967296.0 * 60.0},
        {kTime, "-2147483648:00:00", -2147483648.0 * 3600.0},
        {kTime, "4294967297:30", 4294967297.0 * 60.0 + 30.0},
        {kPosDec, "1." + zeros + "e-3", 0.001},
        {kDec, "-" + zeros + "2.5", -2.5},
        {kPosTime, "0:00:" + zeros + "1.5", 1.5},
        {kPosTime, "1" + zeros + "e-60", 1.0},
        {kPosInt, "00000" + zeros + "7.6", 8.0},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE("format " + std::to_string(c.format) + " text \"" + c.text + "\"");
        JCTypedNumber const number = JCTypedNumber::Read(c.format, c.text);
        ASSERT_TRUE(number.IsTaken()) << JCTypedNumberRefusalText(c.format, number.refusal);
        EXPECT_DOUBLE_EQ(number.value, c.value);
    }
}

TEST(JCTypedNumber, TheReasonSaysWhatIsWanted)
{
    EXPECT_EQ(JCTypedNumberRefusalText(kDec, kComma), "Not a number: the decimal point is \".\"");
    EXPECT_EQ(JCTypedNumberRefusalText(kPosDec, kNegative), "A number of 0 or more is needed");
    EXPECT_EQ(JCTypedNumberRefusalText(kTime, kNaN), "Not a time: seconds, m:s or h:m:s are needed");
    EXPECT_EQ(JCTypedNumberRefusalText(kInt, kInfinite), "Not a finite number");
}

}  // namespace
