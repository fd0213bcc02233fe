// Text forms of values: readers, writers, suffix numbers, hex dump, hashes and
// debug formatters. The reader and writer tables also run under a locale
// whose decimal separator is ",", where none of the forms may change.

#include "tests/support/EnvironmentSkip.h"
#include "foundation/text/AKScopedPrintfFloatSepAsDot.h"
#include "foundation/text/AKTextForms.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <langinfo.h>
#include <locale.h>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

// GoogleTest finds these overloads by argument type when a comparison fails, so a failed case
// shows the fields instead of a dump of raw bytes.
static void PrintTo(AGPoint const& v, std::ostream* os) { *os << "{" << v.x << ", " << v.y << "}"; }
static void PrintTo(AGSize const& v, std::ostream* os) { *os << "{" << v.width << ", " << v.height << "}"; }
static void PrintTo(AGInterval const& v, std::ostream* os) { *os << "{" << v.beg << ", " << v.end << "}"; }
static void PrintTo(AGRect const& v, std::ostream* os)
{
    *os << "{" << v.x1 << ", " << v.y1 << ", " << v.x2 << ", " << v.y2 << "}";
}
static void PrintTo(AGColor const& v, std::ostream* os)
{
    // The text takes 11 bytes: "0x", eight digits and the NUL. The value is shown packed, with
    // alpha in the two leftmost digits and red in the two rightmost, so red 0x11 with alpha 0x44
    // starts with 44 and ends with 11.
    char text[16];
    std::snprintf(text, sizeof(text), "0x%08X", v.value);
    *os << text;
}

// ---------------------------------------------------------------------------
// Tables shared by the plain and the comma-locale runs

struct WriteCase {
    // A std::string and not a pointer, because the writers of a table share one buffer. The
    // elements of a braced list are evaluated in order, so each text is copied here before the
    // next writer overwrites it.
    std::string got;
    char const* want;
};

// Comparing a std::string with a C string compares the characters. A mismatch is reported with its
// index and the loop goes on, so one run shows all the wrong cases of a table.
static void ExpectWrites(std::vector<WriteCase> const& cases)
{
    for (size_t i = 0; i < cases.size(); i++)
        EXPECT_EQ(cases[i].got, cases[i].want) << "case " << i;
}

// A plain function rather than a test body, so that the same table can run once as its own test
// and again through CheckAllForms under a comma locale.
static void CheckNumberWriters()
{
    char b[kAKStrSetasMaxLen];
    // Decimals are capped at 9, so a third with 12 asked for shows nine threes. A negative count
    // of any size falls back to six decimals, as -1 and -5 show. Channel counts of 0 or less read
    // "<None>", 1 and 2 have names, and 6 becomes the number followed by "Ch".
    ExpectWrites({
        {strSetasBool(b, true), "1"},
        {strSetasBool(b, false), "0"},
        {strSetasSInt(b, -42), "-42"},
        {strSetasSInt32(b, 2147483647), "2147483647"},
        {strSetasSInt64(b, -9000000000LL), "-9000000000"},
        {strSetasUInt(b, 4294967295u), "4294967295"},
        {strSetasUInt32(b, 7u), "7"},
        {strSetasUInt64(b, 18446744073709551615ULL), "18446744073709551615"},
        {strSetasFloat64(b, 2.5, 2), "2.50"},
        {strSetasFloat64(b, 1.0 / 3.0, 12), "0.333333333"},  // above 9 counts as 9
        {strSetasFloat64(b, 1.5, -1), "1.500000"},           // the C default of 6
        {strSetasFloat64(b, 2.75, 0), "3"},
        {strSetasFloat64(b, -0.125, 3), "-0.125"},
        {strSetasFloat32(b, 0.5f, 3), "0.500"},
        {strSetasFloat32(b, 0.25f, -5), "0.250000"},
        {strSetasChannCount(b, 0), "<None>"},
        {strSetasChannCount(b, -3), "<None>"},
        {strSetasChannCount(b, 1), "Mono"},
        {strSetasChannCount(b, 2), "Stereo"},
        {strSetasChannCount(b, 6), "6Ch"},
    });
}

// The first group covers clock times, the second durations. Both take a number of decimals, but a
// negative one means different things: six unpadded decimals for a clock time, a choice by
// magnitude for a duration.
static void CheckTimeWriters()
{
    char b[kAKStrSetasMaxLen];
    // 3723.5 is 1 * 3600 + 2 * 60 + 3.5. The last argument drops leading fields that are zero, so
    // 75.25 becomes "01:15.25". Rounding must come before the split into fields: 59.96 with one
    // decimal is 60.0 and has to show as one minute. Durations round an exact half up: 5.25 with
    // one decimal gives 5.3, where a printf that rounds halves to even would give 5.2.
    ExpectWrites({
        {strSetasTimeHMS(b, 3723.5, 1, false), "1:02:03.5"},
        {strSetasTimeHMS(b, 3723.5, 1, true), "1:02:03.5"},  // an hour or more: always full
        {strSetasTimeHMS(b, 75.25, 2, false), "0:01:15.25"},
        {strSetasTimeHMS(b, 75.25, 2, true), "01:15.25"},
        {strSetasTimeHMS(b, 12.5, 1, true), "12.5"},  // below a minute: the plain number
        {strSetasTimeHMS(b, -12.5, 1, true), "-12.5"},
        {strSetasTimeHMS(b, 5.5, 8, false), "0:00:05.50000000"},
        {strSetasTimeHMS(b, 5.5, 12, false), "0:00:05.500000000"},
        {strSetasTimeHMS(b, 7.25, 0, false), "0:00:07"},
        {strSetasTimeHMS(b, 3723.5, -1, false), "1:02:3.500000"},  // "%lf", not padded
        {strSetasTimeHMS(b, -90.0, 0, false), "-0:01:30"},
        {strSetasTimeHMS(b, -90.0, 0, true), "-01:30"},
        {strSetasTimeHMS(b, 36000.0, 0, false), "10:00:00"},
        // Rounding carries into the minutes and hours instead of showing 60 seconds.
        {strSetasTimeHMS(b, 59.96, 1, false), "0:01:00.0"},
        {strSetasTimeHMS(b, 59.96, 1, true), "01:00.0"},
        {strSetasTimeHMS(b, 3599.96, 1, true), "1:00:00.0"},
        {strSetasTimeHMS(b, 59.6, 0, false), "0:01:00"},

        {strSetasDuration(b, 0.0, -1), "0s"},
        {strSetasDuration(b, -5.0, -1), "0s"},
        {strSetasDuration(b, 0.0000005, -1), "0s"},
        {strSetasDuration(b, 0.005, -1), "5.000ms"},
        {strSetasDuration(b, 0.05, -1), "0.050s"},
        {strSetasDuration(b, 0.5, -1), "0.500s"},
        {strSetasDuration(b, 5.25, -1), "5.25s"},
        {strSetasDuration(b, 30.25, -1), "30.3s"},
        {strSetasDuration(b, 59.96, -1), "1m00.0s"},  // one decimal kept, rounded up to a minute
        {strSetasDuration(b, 75.3, -1), "1m15s"},
        {strSetasDuration(b, 3725.0, -1), "1h02m05s"},
        {strSetasDuration(b, 5.25, 0), "5s"},
        {strSetasDuration(b, 5.25, 1), "5.3s"},
        {strSetasDuration(b, 5.25, 7), "5.250s"},  // at most 3 decimals
        {strSetasDuration(b, 3725.5, 2), "1h02m05.50s"},
    });
}

// Sizes, geometry and colours share one table because their writers all fill the same kind of
// buffer.
static void CheckMemoryAndGeometryWriters()
{
    char b[kAKStrSetasMaxLen];
    // Units step by 1000, not 1024, so 1500 is 1.5 KB. Decimal colour components are padded to
    // three digits. The hexadecimal form runs red, green, blue, alpha, which is the reverse of the
    // packed value: 255, 128, 0, 128 gives FF800080 as text while the value is 0x800080FF.
    ExpectWrites({
        {strSetasMemory(b, 0), "0 Byte"},
        {strSetasMemory(b, -3), "0 Byte"},
        {strSetasMemory(b, 999), "999 Bytes"},
        {strSetasMemory(b, 1000), "1.0 KB"},
        {strSetasMemory(b, 1500), "1.5 KB"},
        {strSetasMemory(b, 10000), "10.0 KB"},  // no decimals only strictly above 10
        {strSetasMemory(b, 10001), "10 KB"},
        {strSetasMemory(b, 3400000), "3.4 MB"},
        {strSetasMemory(b, 2500000000LL), "2.5 GB"},
        {strSetasMemory(b, 12000000000000LL), "12 TB"},

        {strSetasAGPoint(b, AGPoint{1.5, -2.25}, 2), "(1.50;-2.25)"},
        {strSetasAGSize(b, AGSize{640.0, 480.4}, 0), "(640;480)"},
        {strSetasAGInterval(b, AGInterval{0.0, 1.0}, -1), "(0.000000;1.000000)"},
        {strSetasAGRect(b, AGRect{0.0, 1.0, 2.5, 3.5}, 1), "(0.0;1.0;2.5;3.5)"},
        {strSetasAGColor(b, AGColor::FromRGBA(255, 128, 0, 128), true), "(255;128;000;128)"},
        {strSetasAGColor(b, AGColor::FromRGBA(255, 128, 0, 128), false), "(255;128;000)"},
        {strSetasAGColorHex(b, AGColor::FromRGBA(255, 128, 0, 128), true), "FF800080"},
        {strSetasAGColorHex(b, AGColor::FromRGBA(255, 128, 0, 128), false), "FF8000"},
        {strSetasAGColorHex(b, AGColor::FromRGBA(1, 2, 3, 4), true), "01020304"},
    });
}

template <typename T>
struct ReadCase {
    // May be null: a null text is one of the inputs the readers must refuse.
    char const* text;
    bool ok;
    T value;  // expected on success; the fallback is expected otherwise
};

// T is named at each call, because the nested braces of a table give the compiler nothing to
// deduce it from. Reader is deduced, so it can be a function or a lambda.
template <typename T, typename Reader>
static void ExpectReads(Reader reader, T const& fallback, std::vector<ReadCase<T>> const& cases)
{
    // A failing reader must do two things: return false and store the fallback. Both results are
    // checked for each row.
    for (ReadCase<T> const& c : cases) {
        SCOPED_TRACE(c.text != nullptr ? c.text : "(null)");
        // On a row that must succeed the output starts as the fallback, and on one that must fail
        // it starts as the row's value. A reader that returns the right flag but forgets to store
        // is then noticed wherever the two differ.
        T got = c.ok ? fallback : c.value;  // something other than what must come out
        EXPECT_EQ(reader(c.text, &got, fallback), c.ok);
        EXPECT_EQ(got, c.ok ? c.value : fallback);
    }
}

static void CheckNumberReaders()
{
    // The text is read as an integer and only the results 0 and 1 are accepted. "1.9" stops at the
    // point and gives 1, while "2" and "-1" are numbers but no booleans.
    ExpectReads<bool>(strGetasBool, false,
                      {{"1", true, true},
                       {"0", true, false},
                       {" 1", true, true},
                       {"1.9", true, true},  // the number ends at the point
                       {"2", false, true},
                       {"-1", false, true},
                       {"yes", false, true},
                       {"", false, true},
                       {nullptr, false, true}});
    // The same reader with the opposite fallback. Here "0" has to turn a true into a false, which
    // the table above can't show because its fallback is already false.
    ExpectReads<bool>(strGetasBool, true, {{"2", false, false}, {"0", true, false}});

    // The reader keeps the low 32 bits of a larger number: 4294967297 is 2^32 + 1 and gives 1,
    // 4294967295 has all 32 bits set and gives -1. Text after the digits is ignored, but at least
    // one digit is needed.
    ExpectReads<int>(strGetasSInt, -99,
                     {{"-7", true, -7},
                      {"12abc", true, 12},
                      {"4294967297", true, 1},  // low 32 bits
                      {"4294967295", true, -1},
                      {"abc", false, 0},
                      {"", false, 0},
                      {nullptr, false, 0}});
    // Leading blanks and a plus sign are accepted.
    ExpectReads<int32_t>(strGetasSInt32, 5, {{"  +17", true, 17}, {"x", false, 0}});
    // A negative number is refused rather than wrapped to a large unsigned one, as strtoul would
    // do. "-0" passes because its value is 0.
    ExpectReads<unsigned int>(strGetasUInt, 99u,
                              {{"42", true, 42u}, {"4294967297", true, 1u}, {"-5", false, 0u}, {"-0", true, 0u}});
    ExpectReads<uint32_t>(strGetasUInt32, 3u, {{"8", true, 8u}, {"-1", false, 0u}});
    // The 64-bit readers also have forms over long: name the long long ones.
    auto readSInt64 = [](char const* t, long long* v, long long f) { return strGetasSInt64(t, v, f); };
    // A lambda has one type, so Reader can be deduced from it. The bare name of an overloaded
    // function would leave the choice open.
    auto readUInt64 = [](char const* t, unsigned long long* v, unsigned long long f) {
        return strGetasUInt64(t, v, f);
    };
    // The second row is the largest value a 64-bit signed integer holds, so it must pass without
    // being taken for an overflow.
    ExpectReads<long long>(
        readSInt64, 1LL,
        {{"-9000000000", true, -9000000000LL}, {"9223372036854775807", true, 9223372036854775807LL}, {"q", false, 0}});
    ExpectReads<unsigned long long>(readUInt64, 1ULL, {{"9000000000", true, 9000000000ULL}, {"-1", false, 0}});

    // Reading stops at the first character that can't continue the number, so "-1.25e3xyz" is
    // -1250 and "2,5" is 2. The comma row matters most under a comma locale, where the C library
    // alone would read 2.5.
    ExpectReads<double>(strGetasFloat64, -1.0,
                        {{"2.5", true, 2.5},
                         {"  -1.25e3xyz", true, -1250.0},
                         {"2,5", true, 2.0},  // a comma ends the number in every locale
                         {"3", true, 3.0},
                         {"", false, 0},
                         {nullptr, false, 0},
                         {"abc", false, 0}});
    // A lone point has no digit before or after it and so is no number.
    ExpectReads<float>(strGetasFloat32, -1.0f, {{"0.5", true, 0.5f}, {"-2.25", true, -2.25f}, {".", false, 0}});

    // Only the first 63 characters are looked at.
    std::string far = std::string(63, ' ') + "5";
    // With 62 blanks the digit is the 63rd character and still counts. In the text above it is the
    // 64th, so only blanks are left to read.
    std::string near = std::string(62, ' ') + "5";
    ExpectReads<double>(strGetasFloat64, -1.0, {{far.c_str(), false, 0}, {near.c_str(), true, 5.0}});
}

static void CheckTimeReaders()
{
    // Fields are counted from the right: "90" is seconds and "1:30" is one minute and 30 seconds.
    // The sign comes from the start of the text and applies to the whole time, so "-0:30" is -30
    // although the first field is zero. A minus inside a later field is dropped: "0:-5:00" is 300,
    // and "-1:-2:-3" is -(3600 + 120 + 3).
    ExpectReads<double>(strGetasTimeHMS, -1.0,
                        {{"1:02:03.5", true, 3723.5},
                         {"-0:30", true, -30.0},
                         {"-1:30", true, -90.0},
                         {"1:30", true, 90.0},
                         {"90", true, 90.0},
                         {"2.5", true, 2.5},
                         {"0:-5:00", true, 300.0},  // sign from the hour field; the text starts with a digit
                         {"-1:-2:-3", true, -3723.0},
                         {" \t-0:00:05.5", true, -5.5},
                         {"-0:0:10", true, -10.0},
                         {"0:0:1,5", true, 1.0},
                         {"abc", false, 0},
                         {"", false, 0},
                         {nullptr, false, 0}});
}

static void CheckGeometryReaders()
{
    // The fallback differs from the points in the table, so a refused text can't be mistaken for
    // one that was read.
    AGPoint const p0 = {9.0, 9.0};
    // The parentheses and the semicolon are part of the form. In "(1,5;2)" the first number ends
    // at the comma, where a semicolon is needed, so the text is refused instead of giving a wrong
    // point. Text after a complete form is ignored.
    ExpectReads<AGPoint>(strGetasAGPoint, p0,
                         {{"(1.5;-2)", true, {1.5, -2.0}},
                          {"(1.5;-2)trailing", true, {1.5, -2.0}},
                          {"(1.5)", false, {}},
                          {"1.5;2", false, {}},
                          {"(1,5;2)", false, {}},
                          {nullptr, false, {}}});
    ExpectReads<AGSize>(strGetasAGSize, AGSize{1.0, 1.0}, {{"(640;480.5)", true, {640.0, 480.5}}, {"", false, {}}});
    // A separator with no number behind it is refused. Exponents are accepted, so 1e3 gives 1000.
    ExpectReads<AGInterval>(strGetasAGInterval, AGInterval{0.0, 0.0},
                            {{"(0.25;1e3)", true, {0.25, 1000.0}}, {"(0.25;)", false, {}}});
    // All four coordinates are needed; three give the fallback and not a partly filled rectangle.
    ExpectReads<AGRect>(strGetasAGRect, AGRect{1.0, 1.0, 1.0, 1.0},
                        {{"(0;1;2.5;3.5)", true, {0.0, 1.0, 2.5, 3.5}}, {"(0;1;2.5)", false, {}}});

    AGColor const c0 = kAGColorCyan;
    // Components above 255 are cut to 255. That is also why -1 gives 255: as an unsigned number it
    // is huge. A missing alpha counts as 255. Leading zeros don't mean octal: "010" is ten, which
    // the decimal writer's padding relies on.
    ExpectReads<AGColor>(strGetasAGColor, c0,
                         {{"(300;0;0)", true, AGColor::FromRGBA(255, 0, 0, 255)},
                          {"(1;2;3;4)", true, AGColor::FromRGBA(1, 2, 3, 4)},
                          {"(010;020;030)", true, AGColor::FromRGBA(10, 20, 30, 255)},
                          {"(-1;0;0;0)", true, AGColor::FromRGBA(255, 0, 0, 0)},  // negative read as unsigned
                          {"(1;2)", false, {}},
                          {"1;2;3", false, {}},
                          {"", false, {}},
                          {nullptr, false, {}}});
    // Exactly six or eight digits are accepted, in either case. " FF800" and "12345G" do have six
    // characters, so the length alone isn't enough: each character has to be a hexadecimal digit.
    ExpectReads<AGColor>(strGetasAGColorHex, c0,
                         {{"FF8000", true, AGColor::FromRGBA(255, 128, 0, 255)},
                          {"FF800080", true, AGColor::FromRGBA(255, 128, 0, 128)},
                          {"ff8000", true, AGColor::FromRGBA(255, 128, 0, 255)},
                          {"#FF8000", false, {}},
                          {"FF80", false, {}},
                          {"FF80001", false, {}},
                          {"12345G", false, {}},  // not a short number: the whole text must be hexadecimal
                          {" FF800", false, {}},
                          {"", false, {}},
                          {nullptr, false, {}}});
}

// This is what the comma-locale tests run. It holds the forms that read or write numbers through
// the tables; dates, suffix numbers, dumps and hashes are tested elsewhere, outside it.
static void CheckAllForms()
{
    CheckNumberWriters();
    CheckTimeWriters();
    CheckMemoryAndGeometryWriters();
    CheckNumberReaders();
    CheckTimeReaders();
    CheckGeometryReaders();
}

// ---------------------------------------------------------------------------
// Plain runs

TEST(AKTextForms, NumberWriters) { CheckNumberWriters(); }
TEST(AKTextForms, TimeAndDurationWriters) { CheckTimeWriters(); }
TEST(AKTextForms, MemoryGeometryAndColourWriters) { CheckMemoryAndGeometryWriters(); }
TEST(AKTextForms, NumberReaders) { CheckNumberReaders(); }
TEST(AKTextForms, TimeReaders) { CheckTimeReaders(); }
TEST(AKTextForms, GeometryAndColourReaders) { CheckGeometryReaders(); }

// What a writer produces must be accepted by the matching reader and give the same value. The
// values are chosen so that the decimals asked for lose nothing.
TEST(AKTextForms, WrittenFormsReadBack)
{
    char b[kAKStrSetasMaxLen];
    AGRect r = {};
    // These four numbers are exact in binary and need at most three decimals, so the rectangle can
    // be compared with == and no tolerance.
    ASSERT_TRUE(strGetasAGRect(strSetasAGRect(b, AGRect{-1.5, 2.25, 1e6, 0.125}, 3), &r, kAGNullRect));
    EXPECT_EQ(r, (AGRect{-1.5, 2.25, 1e6, 0.125}));
    AGColor c;
    // 0x80FF0201 is alpha 128, blue 255, green 2 and red 1, so the text in between is
    // "(001;002;255;128)". Four different components would expose a swapped order.
    ASSERT_TRUE(strGetasAGColor(strSetasAGColor(b, AGColor(0x80FF0201u), true), &c, kAGNullColor));
    EXPECT_EQ(c, AGColor(0x80FF0201u));
    ASSERT_TRUE(strGetasAGColorHex(strSetasAGColorHex(b, AGColor(0x80FF0201u), true), &c, kAGNullColor));
    EXPECT_EQ(c, AGColor(0x80FF0201u));
    double t = 0.0;
    // The text is "-1:02:03.25". The reader has to apply the minus to all three fields to get back
    // to -3723.25.
    ASSERT_TRUE(strGetasTimeHMS(strSetasTimeHMS(b, -3723.25, 2, false), &t, 0.0));
    EXPECT_DOUBLE_EQ(t, -3723.25);
    // The short form has no hour field, so "-01:15.5" must be read as minutes and seconds, not as
    // hours and minutes.
    ASSERT_TRUE(strGetasTimeHMS(strSetasTimeHMS(b, -75.5, 1, true), &t, 0.0));
    EXPECT_DOUBLE_EQ(t, -75.5);
}

TEST(AKTextForms, ReadersAcceptNullOutput)
{
    // A null output means the caller only wants to know whether the text is valid; the return
    // value still tells success from failure.
    EXPECT_TRUE(strGetasFloat64("1.5", nullptr, 0.0));
    EXPECT_FALSE(strGetasAGColorHex("xyz", nullptr, kAGNullColor));
}

// Writers never pass their bound, however long the number.
TEST(AKTextForms, RealReadersRefuseNaNAndInfinities)
{
    // Every way the C library reads a value that is no number: the words,
    // and numbers beyond the range that read as infinities.
    for (char const* text : {"nan", "-NaN", "nan(0x7ff)", "inf", "-Infinity", "+INF", "1e999", "-1e400"}) {
        SCOPED_TRACE(text);
        ExpectReads<double>(strGetasFloat64, -1.0, {{text, false, 0}});
        // The single-precision reader gets the same texts, since a check made for doubles alone
        // wouldn't prove that it refuses them too.
        ExpectReads<float>(strGetasFloat32, -1.0f, {{text, false, 0}});
        ExpectReads<double>(strGetasTimeHMS, -1.0, {{text, false, 0}});
    }
    // 1e39 fits a double but exceeds the largest float, about 3.4e38, so the range must be checked
    // for float itself. 3e38 lies just below that limit and passes.
    ExpectReads<float>(strGetasFloat32, -1.0f, {{"1e39", false, 0}, {"3e38", true, 3e38f}});
    // One bad field refuses the whole time, even after valid hours and minutes. The last row is
    // the counterpart that must pass: 5 * 60 + 1.5 is 301.5.
    ExpectReads<double>(strGetasTimeHMS, -1.0,
                        {{"1:02:nan", false, 0}, {"5:inf", false, 0}, {"-0:1e999", false, 0}, {"5:1.5", true, 301.5}});
    // A bad component is refused in first or last place; the valid one beside it isn't stored.
    ExpectReads<AGPoint>(strGetasAGPoint, AGPoint{9.0, 9.0}, {{"(nan;1)", false, {}}, {"(1;-inf)", false, {}}});
    ExpectReads<AGSize>(strGetasAGSize, AGSize{1.0, 1.0}, {{"(inf;480)", false, {}}});
    ExpectReads<AGInterval>(strGetasAGInterval, AGInterval{0.0, 0.0}, {{"(0.25;NAN)", false, {}}});
    ExpectReads<AGRect>(strGetasAGRect, AGRect{1.0, 1.0, 1.0, 1.0},
                        {{"(0;1;2.5;infinity)", false, {}}, {"(1e400;1;2;3)", false, {}}});
    // Numbers too small to hold read as 0, which is a number.
    ExpectReads<double>(strGetasFloat64, -1.0, {{"1e-400", true, 0.0}});
}

TEST(AKTextForms, WritersStayWithinTheirBuffer)
{
    // Both members are char arrays, so no padding lies between them and the first byte written
    // past text lands in canary.
    struct Guarded {
        char text[kAKStrSetasMaxLen];
        char canary[16];
    } g;
    // The fill leaves no NUL in the text, so strlen below gives a sensible length only if the
    // writer has ended its text itself.
    std::memset(&g, '#', sizeof(g));
    strSetasFloat64(g.text, 1e300, 9);
    // 1e300 with nine decimals needs 311 characters. The text is cut to the buffer size less one,
    // which leaves room for the NUL.
    EXPECT_EQ(std::strlen(g.text), kAKStrSetasMaxLen - 1);
    // The cut falls at the end: the leading digits are kept.
    EXPECT_EQ(std::string(g.text, 10), "1000000000");

    std::memset(&g, '#', sizeof(g));
    // Here the first number alone fills the buffer, so the remaining parts of the form must be
    // added without running past the end.
    strSetasAGRect(g.text, AGRect{1e300, -1e300, 1e300, 1e300}, 9);
    EXPECT_EQ(std::strlen(g.text), kAKStrSetasMaxLen - 1);

    std::memset(&g, '#', sizeof(g));
    strSetasTimeHMS(g.text, 1e15, 9, false);
    // This time has about 278 thousand million hours, yet its text may still fit, so only the
    // upper bound is checked and no exact length.
    EXPECT_LT(std::strlen(g.text), size_t(kAKStrSetasMaxLen));

    // Nothing may have been written past the text since the last fill.
    for (char c : g.canary)
        EXPECT_EQ(c, '#');
}

TEST(AKTextForms, PrepareFloatScanfCopiesAtMost63Characters)
{
    // The eight extra bytes lie beyond the size the function may use, so a write past its bound
    // shows up as a lost '#'.
    char work[kAKStrPrepareFloatScanfLen + 8];
    std::memset(work, '#', sizeof(work));
    std::string text(100, '7');
    // The work buffer itself is returned, so the call can stand directly as an argument of a scan.
    EXPECT_EQ(strPrepareFloatScanf(work, text.c_str()), work);
    EXPECT_EQ(std::string(work), std::string(63, '7'));
    EXPECT_EQ(work[kAKStrPrepareFloatScanfLen], '#');
    EXPECT_STREQ(strPrepareFloatScanf(work, "1.5"), "1.5");  // the separator stays a dot
    // Null becomes an empty text, so a scan that follows finds nothing to read instead of a null
    // pointer.
    EXPECT_STREQ(strPrepareFloatScanf(work, nullptr), "");
}

TEST(AKTextForms, ScanfAsDotCountsItems)
{
    double a = 0.0;
    double b = 0.0;
    // As with sscanf, the result counts the items stored, so a caller compares it with the number
    // of conversions in its format.
    EXPECT_EQ(strScanfAsDot("(1.5;2.5)", "(%lf;%lf)", &a, &b), 2);
    EXPECT_DOUBLE_EQ(a, 1.5);
    EXPECT_DOUBLE_EQ(b, 2.5);
    // The C sscanf returns EOF, which is negative, when the text ends before the first conversion.
    // Here blank text and null both give 0, so a count can be compared without a special case.
    EXPECT_EQ(strScanfAsDot("   ", "%lf", &a), 0);
    EXPECT_EQ(strScanfAsDot(nullptr, "%lf", &a), 0);
}

// ---------------------------------------------------------------------------
// Dates (local time: the test pins the zone to UTC)

class AKTextFormsDate : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The variable belongs to the whole process, so its state is saved here and put back in
        // TearDown for the tests that follow.
        char const* tz = std::getenv("TZ");
        // Kept apart from the text because an unset TZ and an empty one are different settings,
        // and each has to be restored as it was.
        mHadTZ = tz != nullptr;
        if (mHadTZ)
            mTZ = tz;
        // The POSIX form with a name and an offset needs no zone database on the machine. With the
        // zone fixed, the expected local times hold anywhere.
        setenv("TZ", "UTC0", 1);
        // Makes the C library read TZ again. Without it a conversion could go on using the zone it
        // had loaded before.
        tzset();
    }
    void TearDown() override
    {
        if (mHadTZ)
            setenv("TZ", mTZ.c_str(), 1);
        else
            unsetenv("TZ");
        // Needed after the restore as well, or later tests would keep running in the pinned zone.
        tzset();
    }

private:
    bool mHadTZ = false;
    // A copy, because setenv may invalidate the pointer that getenv returned.
    std::string mTZ;
};

TEST_F(AKTextFormsDate, FlagsBuildTheFormat)
{
    char b[kAKStrSetasDateMaxLen];
    // 1700000000 is Tuesday 14 November 2023, 22:13:20 UTC. The three flags ask for the weekday,
    // the hours and minutes, and the seconds.
    EXPECT_STREQ(strSetasSysDate(b, 1700000000LL, false, false, false), "14/11/2023");
    EXPECT_STREQ(strSetasSysDate(b, 1700000000LL, false, true, false), "14/11/2023 22:13");
    // Seconds alone would make no sense, so asking for them brings the hours and minutes along.
    EXPECT_STREQ(strSetasSysDate(b, 1700000000LL, false, false, true), "14/11/2023 22:13:20");
    EXPECT_STREQ(strSetasSysDate(b, 1700000000LL, false, true, true), "14/11/2023 22:13:20");
    EXPECT_STREQ(strSetasSysDate(b, 1700000000LL, true, true, true), "Tue 14/11/2023 22:13:20");
    EXPECT_STREQ(strSetasSysDate(b, -5LL, false, true, false), "01/01/1970 00:00");  // negative counts as 0
}

// ---------------------------------------------------------------------------
// Scope guard

TEST(AKScopedPrintfFloatSepAsDot, NothingToDoWhenTheThreadUsesDot)
{
    // The precondition of the test: if the separator weren't a dot already, the guard would have
    // something to switch.
    ASSERT_STREQ(nl_langinfo(RADIXCHAR), ".");
    // Called with a null locale, uselocale only returns the thread's current one and changes
    // nothing, so it can be used to compare before and after.
    locale_t before = uselocale((locale_t)0);
    {
        AKScopedPrintfFloatSepAsDot dot;
        EXPECT_FALSE(dot.IsSwitched());
        // The very same locale handle is still in force inside the scope: the guard hasn't
        // installed an equivalent one of its own.
        EXPECT_EQ(uselocale((locale_t)0), before);
    }
    EXPECT_EQ(uselocale((locale_t)0), before);
}

// ---------------------------------------------------------------------------
// Comma locale: the process (or the thread) switched to a locale that writes
// "1,5". The forms must not change.

static char const* const kCommaLocales[] = {
    "de_DE.UTF-8", "de_DE.utf8",  "fr_FR.UTF-8", "fr_FR.utf8",  "de_DE",       "fr_FR",       "de_DE@euro",
    "it_IT.UTF-8", "es_ES.UTF-8", "nl_NL.UTF-8", "pt_BR.UTF-8", "ru_RU.UTF-8", "sv_SE.UTF-8", "de_AT.UTF-8",
};

static char const* const kNoCommaLocaleHint =
    "no locale with a decimal comma is installed (e.g. generate de_DE.UTF-8 with locale-gen)";

// Prints through plain snprintf, so the result shows which separator is in force for the calling
// thread: "1,5" or "1.5".
static std::string Print15()
{
    char text[16];
    std::snprintf(text, sizeof(text), "%.1f", 1.5);
    return text;
}

// Switches the whole process to the first locale in the list that really prints a decimal comma,
// and skips the test when there is none.
class AKTextFormsCommaLocale : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The returned pointer refers to storage that a later setlocale call may overwrite, so the
        // name is copied into a string before the first switch.
        mPrevious = std::setlocale(LC_ALL, nullptr);
        for (char const* name : kCommaLocales) {
            // A locale that can be set may still print a dot, so the separator itself is tried out
            // before the locale is accepted.
            if (std::setlocale(LC_ALL, name) != nullptr && Print15() == "1,5")
                return;
        }
        // The loop may have left the process in a locale that was set but printed no comma, so the
        // old one is put back before skipping.
        std::setlocale(LC_ALL, mPrevious.c_str());
        ORVEL_SKIP_FOR_ENVIRONMENT() << kNoCommaLocaleHint;
    }
    // setlocale acts on the whole process; tests that expect a dot would fail later if the comma
    // stayed in force.
    void TearDown() override { std::setlocale(LC_ALL, mPrevious.c_str()); }

private:
    std::string mPrevious;
};

TEST_F(AKTextFormsCommaLocale, FormsDoNotChange)
{
    // The same tables with the same expected texts as in the plain runs: a comma in any written
    // form or a number cut at its dot fails here.
    CheckAllForms();
    EXPECT_EQ(Print15(), "1,5");  // the forms left the locale as they found it
}

TEST_F(AKTextFormsCommaLocale, GuardSwitchesOnlyForItsScope)
{
    {
        AKScopedPrintfFloatSepAsDot dot;
        EXPECT_TRUE(dot.IsSwitched());
        EXPECT_EQ(Print15(), "1.5");
        {
            AKScopedPrintfFloatSepAsDot inner;  // nests
            // The outer guard has already put a dot in force, so the inner one finds nothing to
            // do, just as in a thread that used a dot from the start.
            EXPECT_FALSE(inner.IsSwitched());
            EXPECT_EQ(Print15(), "1.5");
        }
        // The end of the inner guard must not bring the comma back while the outer one is still in
        // scope.
        EXPECT_EQ(Print15(), "1.5");
        double v = 0.0;
        // The count alone proves little: with a comma separator the scan would stop at the dot and
        // still store one item, 2. The value check that follows tells the two apart.
        EXPECT_EQ(std::sscanf("2.5", "%lf", &v), 1);
        EXPECT_DOUBLE_EQ(v, 2.5);
    }
    EXPECT_EQ(Print15(), "1,5");
}

TEST_F(AKTextFormsCommaLocale, GuardLeavesOtherThreadsAlone)
{
    AKScopedPrintfFloatSepAsDot dot;
    std::string other;
    // The thread starts while the guard is active. It uses the process locale, because a locale
    // set for one thread isn't inherited. The join makes sure its text is complete before it is
    // compared.
    std::thread([&other] { other = Print15(); }).join();
    EXPECT_EQ(other, "1,5");
    EXPECT_EQ(Print15(), "1.5");
}

// A thread that chose a comma locale for itself alone.
TEST(AKTextFormsCommaThreadLocale, FormsDoNotChange)
{
    // Null until a locale could be loaded, which the skip below relies on.
    locale_t comma = (locale_t)0;
    for (char const* name : kCommaLocales) {
        // Loading a locale doesn't put it in force: neither the process nor this thread changes
        // until uselocale is called.
        comma = newlocale(LC_ALL_MASK, name, (locale_t)0);
        if (comma != (locale_t)0)
            break;
    }
    if (comma == (locale_t)0)
        ORVEL_SKIP_FOR_ENVIRONMENT() << kNoCommaLocaleHint;
    // The old setting is kept because it may be the special handle that means "follow the process
    // locale", which has to go back as it was.
    locale_t previous = uselocale(comma);
    // The loop took the first locale that loaded, so its separator is tried out here before the
    // forms are checked.
    if (Print15() == "1,5") {
        CheckAllForms();
        EXPECT_EQ(Print15(), "1,5");
    }
    // The thread has to leave the locale before it is freed, since freeing one that is still in
    // use is undefined.
    uselocale(previous);
    freelocale(comma);
}

// ---------------------------------------------------------------------------
// Suffix numbers

TEST(AKStringSuffixNumber, Find)
{
    // At most the last eight digits are taken, so "Take123456789" gives 23456789 and the 1 stays
    // with the name. Digits must end the text: "7a" has no suffix number. Without one, value and
    // digits are both 0.
    struct {
        char const* text;
        bool found;
        unsigned int value;
        unsigned int digits;
    } const cases[] = {
        {"Take 07", true, 7, 2},   {"Take123456789", true, 23456789, 8},
        {"123", true, 123, 3},     {"Take", false, 0, 0},
        {"", false, 0, 0},         {"7a", false, 0, 0},
        {"x00000000", true, 0, 8},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.text);
        // Both start at 99 so that a 0 in the result is known to have been stored.
        unsigned int value = 99;
        unsigned int digits = 99;
        EXPECT_EQ(AKStringSuffixNumberFind(AKString(c.text), &value, &digits), c.found);
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(digits, c.digits);
    }
    // Either output may be null when only the answer matters.
    EXPECT_TRUE(AKStringSuffixNumberFind(AKString("a1"), nullptr, nullptr));
}

TEST(AKStringSuffixNumber, AddAndReplace)
{
    struct {
        char const* text;
        bool replace;         // else add
        unsigned int number;  // the new number, or the delta
        // Takes the place of the missing number when text without a suffix is forced to get one:
        // "Take " with base 1 and delta 1 ends in 2.
        unsigned int base;
        // Without it, text that has no suffix number is left alone and the call returns false.
        bool force;
        bool result;
        char const* want;
    } const cases[] = {
        {"Take 07", false, 1, 0, false, true, "Take 08"},
        {"Take 99", false, 1, 0, false, true, "Take 100"},
        {"Take", false, 1, 1, false, false, "Take"},
        {"Take ", false, 1, 1, true, true, "Take 2"},
        {"Take123456789", false, 1, 0, false, true, "Take123456790"},
        {"Take00000001", false, 1, 0, false, true, "Take0000002"},  // padding keeps at most 7 digits
        {"Shot 0042", true, 7, 0, false, true, "Shot 0007"},
        {"Shot 9", true, 12, 0, false, true, "Shot 12"},
        {"Shot", true, 7, 0, false, false, "Shot"},
        {"Shot", true, 7, 0, true, true, "Shot7"},
        {"", true, 3, 0, true, true, "3"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.text);
        // A new string for each row, since the call changes it in place.
        AKString s(c.text);
        bool result = c.replace ? AKStringSuffixNumberReplace(&s, c.number, c.force)
                                : AKStringSuffixNumberAdd(&s, c.number, c.base, c.force);
        // The flag and the text are checked together, so a refused call must also leave the text
        // as it was. Padding follows the old width: "Shot 0042" replaced by 7 is "Shot 0007",
        // while 99 + 1 simply grows to 100.
        EXPECT_EQ(result, c.result);
        EXPECT_STREQ(s.c_str(), c.want);
    }
    EXPECT_FALSE(AKStringSuffixNumberAdd(nullptr, 1, 1, true));
}

// ---------------------------------------------------------------------------
// Hexadecimal dump and hashes

TEST(AKTextForms, HexaDump)
{
    // Includes a zero, which must not end the dump, and bytes above 0x7F, which must not be
    // widened with their sign.
    unsigned char const bytes[] = {0x00, 0xAB, 0x7F, 0xF0};
    EXPECT_STREQ(AKStringHexaFromBinaryData(bytes, 4, AKString("0x")).c_str(), "0x00AB7FF0");
    EXPECT_STREQ(AKStringHexaFromBinaryData(bytes, 1, AKString()).c_str(), "00");
    // With no data the result is empty, without even the prefix, so a caller can tell it from a
    // dump.
    EXPECT_TRUE(AKStringHexaFromBinaryData(nullptr, 4, AKString("0x")).IsEmpty());
    EXPECT_TRUE(AKStringHexaFromBinaryData(bytes, 0, AKString("0x")).IsEmpty());
}

TEST(AKTextForms, Hashes)
{
    // The value equals (97 * 128 + 98) * 128 + 99, from the codes of the three letters. It fits in
    // 32 bits, so both widths agree on it.
    EXPECT_EQ(AKStringComputeHashCode32(AKString("abc")), 1601891u);
    EXPECT_EQ(AKStringComputeHashCode64(AKString("abc")), 1601891ull);
    EXPECT_EQ(AKStringComputeHashCode32(AKString()), 0u);
    EXPECT_EQ(AKStringComputeHashCode64(AKString()), 0ull);
    // Every byte counts, a NUL inside the string included.
    EXPECT_NE(AKStringComputeHashCode32(AKString("a\0b", 3)), AKStringComputeHashCode32(AKString("a")));
    EXPECT_NE(AKStringComputeHashCode64(AKString("a\0b", 3)), AKStringComputeHashCode64(AKString("a")));
    // The widths part once the rotation wraps around 32 bits.
    AKString longer("abcdefghij");
    EXPECT_NE(static_cast<unsigned long long>(AKStringComputeHashCode32(longer)), AKStringComputeHashCode64(longer));
}

// ---------------------------------------------------------------------------
// Debug formatters

TEST(AKTextFormsDebug, EightResultsOfOneFormLiveTogether)
{
    // One pointer more than a ring has slots, so that the reuse of the first slot can be seen.
    char const* results[9];
    for (int i = 0; i < 9; i++)
        results[i] = _akstr(AGPoint{static_cast<double>(i), 0.0}, 0);
    // Starts at 1 because the ninth call has already replaced the text in slot 0.
    for (int i = 1; i < 8; i++) {
        char want[32];
        std::snprintf(want, sizeof(want), "(%d;0)", i);
        EXPECT_STREQ(results[i], want);
    }
    EXPECT_EQ(results[8], results[0]);  // the ninth reuses the first slot
    EXPECT_STREQ(results[0], "(8;0)");

    // Each form has a ring of its own.
    char const* point = _akstr(AGPoint{1.0, 2.0}, 1);
    // With three components given, alpha is 255. This call and the next two must leave the point's
    // text, taken just before, as it was.
    EXPECT_STREQ(_akstr(AGColor::FromRGBA(1, 2, 3)), "(001;002;003;255)");
    EXPECT_STREQ(_akstr(AGSize{3.0, 4.0}, 0), "(3;4)");
    EXPECT_STREQ(_akstr(AGRect{1.0, 2.0, 3.0, 4.0}, 2), "(1.00;2.00;3.00;4.00)");
    EXPECT_STREQ(point, "(1.0;2.0)");
}

TEST(AKTextFormsDebug, SlotsAreBoundedAndPerThread)
{
    char const* mine = _akstr(AGPoint{1.0, 2.0}, 0);
    // Eight calls go once round a whole ring. If the threads shared their slots, the text held
    // here would now read "(7;7)".
    std::thread([] {
        for (int i = 0; i < 8; i++)
            _akstr(AGPoint{7.0, 7.0}, 0);
    }).join();
    EXPECT_STREQ(mine, "(1;2)");

    // Too long a text is cut to its slot: 31 characters for a point or a size and 63 for a
    // rectangle, each with room for the NUL.
    EXPECT_EQ(std::strlen(_akstr(AGPoint{1e300, 1e300}, 9)), 31u);
    EXPECT_EQ(std::strlen(_akstr(AGSize{1e300, 1e300}, 9)), 31u);
    EXPECT_EQ(std::strlen(_akstr(AGRect{1e300, 1e300, 1e300, 1e300}, 9)), 63u);
}

// ---------------------------------------------------------------------------
// Graphics value types

TEST(AGTypes, ColourComponents)
{
    AGColor c = AGColor::FromRGBA(0x11, 0x22, 0x33, 0x44);
    // Red is the lowest byte and alpha the highest, so the hexadecimal value reads in the reverse
    // order of the arguments.
    EXPECT_EQ(c.value, 0x44332211u);
    EXPECT_EQ(c.GetRed(), 0x11u);
    EXPECT_EQ(c.GetGreen(), 0x22u);
    EXPECT_EQ(c.GetBlue(), 0x33u);
    EXPECT_EQ(c.GetAlpha(), 0x44u);
    c.SetGreen(0x1FF);  // only the low 8 bits count
    c.SetAlpha(0);
    // Only green and alpha have changed. The excess bit of 0x1FF must not spill into blue, which
    // is still 0x33.
    EXPECT_EQ(c.value, 0x0033FF11u);
    unsigned char bytes[4];
    // Copies the value's bytes as they lie in memory, the order that pixel data uses. It matches
    // red as the lowest byte on a little-endian machine.
    std::memcpy(bytes, &kAGColorRed, 4);  // red first in memory
    EXPECT_EQ(bytes[0], 0xFF);
    EXPECT_EQ(bytes[3], 0xFF);
    EXPECT_EQ(bytes[1], 0x00);
}
