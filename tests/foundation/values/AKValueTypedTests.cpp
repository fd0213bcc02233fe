// Typed access to values: the value form of every member type in both
// directions, the conversions the flag allows, the array rules, word tables
// for enumerations and flag sets, and time intervals in text. Every failing
// read must leave the out-parameter as the rules say and never crash.

#include "tests/support/EnvironmentSkip.h"
#include "foundation/values/AKValueTyped.h"

#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <initializer_list>
#include <locale.h>
#include <string>
#include <type_traits>
#include <utility>

namespace {

// --- Building values ---

AKValue Int(long long n) { return AKValueSetasSInt(n); }
AKValue Real(double x) { return AKValueSetasFloat64(x); }
AKValue Str(char const* s) { return AKValueSetasAKString(AKString(s)); }
AKValue Flag(bool b) { return AKValueSetasBool(b); }
AKValue Dict(std::initializer_list<std::pair<char const*, AKValue>> entries)
{
    AKDictionary dictionary;
    for (auto const& entry : entries)
        dictionary.SetValue(AKString(entry.first), entry.second);
    return AKValueSetasAKDictionary(dictionary);
}
AKValue Arr(std::initializer_list<AKValue> items) { return AKValueSetasAKValueArray(AKValueArray(items)); }

// A value that is no string goes through the getter's fallback string, so this text alone does not
// show whether the value held a string.
std::string Text(AKValue const& value) { return AKValueGetasAKString(value).StdString(); }

// A readable name for a value in failure messages.
std::string Describe(AKValue const& value)
{
    // Each branch reads with the flag off: the tag has already settled the kind, so no conversion
    // can slip into a failure message.
    switch (value.GetTag()) {
    case kAKValueTagEmpty:
        return "empty";
    case kAKValueTagBool:
        return AKValueGetasBool(value, false) ? "true" : "false";
    case kAKValueTagInteger:
        // The by-value read returns an int, so a wide integer is shown by its low 32 bits:
        // 0x1FFFFFFFF would print as -1.
        return "int " + std::to_string(AKValueGetasSInt(value, false));
    case kAKValueTagReal:
        // std::to_string prints six decimals, so a real such as 1e-9 shows as 0.000000 here. The
        // text is for messages, not for comparing values.
        return "real " + std::to_string(AKValueGetasFloat64(value, false));
    case kAKValueTagString:
        return "\"" + Text(value) + "\"";
    case kAKValueTagArray:
        return "array";
    case kAKValueTagDictionary:
        return "dict";
    default:
        return "other";
    }
}

// The pointer getters of the number types must not accept a call without the
// flag (it would otherwise reach the by-value getter through pointer-to-bool).
template <class T, class = void>
struct GetasFloat64WithoutFlag : std::false_type {};
// Chosen only when the call with a value and a T* compiles. If it does not, substitution fails
// quietly and the primary template above answers false.
template <class T>
struct GetasFloat64WithoutFlag<
    T, std::void_t<decltype(AKValueGetasFloat64(std::declval<AKValue const&>(), std::declval<T*>()))>>
    : std::true_type {};
// Checked while compiling, so a default argument for the flag, or a two-argument call that turns
// the pointer into a bool, breaks the build. At run time such a call would leave the caller's
// variable unwritten without a word.
static_assert(!GetasFloat64WithoutFlag<double>::value, "the flag is required");

// The getter's name cannot be a template parameter, so the unsigned getter needs a detector of its
// own, built like the one above.
template <class T, class = void>
struct GetasUIntWithoutFlag : std::false_type {};
template <class T>
struct GetasUIntWithoutFlag<T,
                            std::void_t<decltype(AKValueGetasUInt(std::declval<AKValue const&>(), std::declval<T*>()))>>
    : std::true_type {};
static_assert(!GetasUIntWithoutFlag<unsigned int>::value, "the flag is required");

}  // namespace

// ---------------------------------------------------------------------------
// Numbers

TEST(AKValueTypedNumbers, SettersStoreTheKindAndTheNumber)
{
    EXPECT_EQ(AKValueSetasBool(true), Flag(true));
    EXPECT_TRUE(AKValueSetasBool(false).IsBool());

    AKValue sint = AKValueSetasSInt(-7);
    EXPECT_TRUE(sint.IsInteger());
    EXPECT_EQ(AKValueGetasSInt(sint, false), -7);

    AKValue uint = AKValueSetasUInt(300);
    // Unsigned numbers have no kind of their own. They are stored as plain integers and compare
    // equal to them.
    EXPECT_EQ(uint, Int(300));

    // Float32 is widened to a real exactly.
    AKValue f32 = AKValueSetasFloat32(0.1f);
    ASSERT_TRUE(f32.IsFloat());
    // 0.1f is not 0.1: widened it is about 0.100000001. Comparing with the widened float catches a
    // setter that goes through decimal text or rounds.
    EXPECT_EQ(AKValueGetasFloat64(f32, false), static_cast<double>(0.1f));

    // A coordinate is stored as an ordinary real, so the Float64 and AGCoord getters can read each
    // other's values.
    EXPECT_EQ(AKValueSetasAGCoord(2.5), Real(2.5));

    // In place: the previous content is replaced and the pointer returned.
    AKValue value = Dict({{"a", Int(1)}});
    // The value held a dictionary, so the setter must also change the kind, not just write a
    // number.
    EXPECT_EQ(AKValueSetasFloat64(&value, 1.25), &value);
    EXPECT_EQ(value, Real(1.25));
    // A null target is allowed: nothing is stored and the null comes back, so a caller can pass
    // the result on and test it once.
    EXPECT_EQ(AKValueSetasBool(nullptr, true), nullptr);
    EXPECT_EQ(AKValueSetasAKString(nullptr, AKString("x")), nullptr);
}

// The integer kind is a signed 64-bit number. The setter keeps the bit pattern, so the upper half
// of the unsigned range turns negative and is lost to the unsigned reads, while 2^63 - 1 is the
// largest number that comes back.
TEST(AKValueTypedNumbers, UnsignedKeepsAll64Bits)
{
    // 2^63 is stored as the integer -2^63, which every unsigned getter refuses.
    AKValue big = AKValueSetasUInt(0x8000000000000000ull);
    EXPECT_EQ(big, Int(static_cast<long long>(0x8000000000000000ull)));
    unsigned long long u64 = 99;
    EXPECT_FALSE(AKValueGetasUInt(big, &u64, true));
    // The 99 set before the call must survive: a refused read does not write to its out-parameter.
    EXPECT_EQ(u64, 99u);
    unsigned char u8 = 99;
    // The sign has to be tested on the full 64 bits. The low 8 bits of -2^63 are 0, so a test made
    // after narrowing would report success with 0.
    EXPECT_FALSE(AKValueGetasUInt(big, &u8, true));
    EXPECT_EQ(AKValueGetasUInt(big, true), 0u);

    AKValue largest = AKValueSetasUInt(0x7FFFFFFFFFFFFFFFull);
    EXPECT_TRUE(AKValueGetasUInt(largest, &u64, false));
    EXPECT_EQ(u64, 0x7FFFFFFFFFFFFFFFull);
    EXPECT_EQ(AKValueGetasUInt(largest, false), 0xFFFFFFFFu);  // the low 32 bits
}

// One row drives the signed and the unsigned reads. The fields ok and number describe the signed
// read, and the unsigned expectation is worked out from them in the loop.
struct IntegerCase {
    AKValue value;
    bool convert;
    bool ok;
    long long number;  // expected in the wide reads
};

// With the flag, reals round to the nearest integer and halves go up: 2.5 gives 3 and -2.5 gives
// -2, as floor(x + 0.5) would. Text may have leading spaces and trailing characters, so " 42xyz"
// gives 42. The text ".5" has no leading integer and gives 0.5 rounded to 1. Empty values,
// dictionaries and arrays fail even with the flag.
TEST(AKValueTypedNumbers, IntegerReadsFollowTheFlag)
{
    IntegerCase const cases[] = {
        {Int(42), false, true, 42},
        {Int(-5), false, true, -5},
        {Real(2.5), false, false, 0},
        {Real(2.5), true, true, 3},
        {Real(-2.5), true, true, -2},
        {Str(" 42xyz"), true, true, 42},
        {Str(" 42xyz"), false, false, 0},
        {Str(".5"), true, true, 1},
        {Str("abc"), true, false, 0},
        {Flag(true), true, true, 1},
        {Flag(true), false, false, 0},
        {AKValue(), true, false, 0},
        {Dict({{"a", Int(1)}}), true, false, 0},
        {Arr({Int(1)}), true, false, 0},
    };
    for (IntegerCase const& c : cases) {
        SCOPED_TRACE(Describe(c.value) + (c.convert ? " with the flag" : " without the flag"));
        // A start value that no row expects, so that an untouched variable can be told from one
        // set to 0.
        long long sint = -1234;
        EXPECT_EQ(AKValueGetasSInt(c.value, &sint, c.convert), c.ok);
        EXPECT_EQ(sint, c.ok ? c.number : -1234);
        // By value, a failure is 0 and looks the same as a stored 0. Callers who must tell them
        // apart need the pointer form.
        EXPECT_EQ(AKValueGetasSInt(c.value, c.convert), c.ok ? static_cast<int>(c.number) : 0);

        unsigned long long uint = 1234;
        // The sign is judged after the conversion. Int(-5) and Real(-2.5), which becomes -2, both
        // read as signed and both fail as unsigned.
        bool const uok = c.ok && c.number >= 0;
        EXPECT_EQ(AKValueGetasUInt(c.value, &uint, c.convert), uok);
        EXPECT_EQ(uint, uok ? static_cast<unsigned long long>(c.number) : 1234u);
        EXPECT_EQ(AKValueGetasUInt(c.value, c.convert), uok ? static_cast<unsigned int>(c.number) : 0u);
    }
}

// A number too wide for the target does not fail: the read succeeds and the high bits are dropped.
// Only the sign makes an unsigned read fail, so callers who care about the range must read wide
// and check it themselves.
TEST(AKValueTypedNumbers, NarrowReadsKeepTheLowBits)
{
    unsigned char u8 = 0;
    EXPECT_TRUE(AKValueGetasUInt(Int(300), &u8, false));
    // 300 is 0x12C, and its low byte 0x2C is 44.
    EXPECT_EQ(u8, 44);
    unsigned short u16 = 0;
    EXPECT_TRUE(AKValueGetasUInt(Int(0x12345), &u16, false));
    EXPECT_EQ(u16, 0x2345);
    unsigned int u32 = 0;
    EXPECT_TRUE(AKValueGetasUInt(Int(0x100000007ll), &u32, false));
    EXPECT_EQ(u32, 7u);
    EXPECT_EQ(AKValueGetasUInt(Int(0x100000007ll), false), 7u);

    // A negative number fails whatever the width; by value it gives 0.
    u8 = 9;
    // Cut to 8 bits, -1 would be 255. The refusal has to come before the cut, or a negative number
    // would turn into a large one.
    EXPECT_FALSE(AKValueGetasUInt(Int(-1), &u8, true));
    EXPECT_EQ(u8, 9);
    EXPECT_EQ(AKValueGetasUInt(Int(-1), true), 0u);

    short s16 = 0;
    EXPECT_TRUE(AKValueGetasSInt(Int(70000), &s16, false));
    // 70000 - 65536 = 4464.
    EXPECT_EQ(s16, 4464);
    signed char s8 = 0;
    EXPECT_TRUE(AKValueGetasSInt(Int(200), &s8, false));
    // 200 does not fit a signed byte: 200 - 256 = -56. A positive number can therefore come out
    // negative in the signed reads.
    EXPECT_EQ(s8, -56);
    int s32 = 0;
    EXPECT_TRUE(AKValueGetasSInt(Int(0x1FFFFFFFFll), &s32, false));
    // The low 32 bits of 0x1FFFFFFFF are all ones, which is -1 as an int.
    EXPECT_EQ(s32, -1);
    EXPECT_EQ(AKValueGetasSInt(Int(0x1FFFFFFFFll), false), -1);
    long s64 = 0;
    EXPECT_TRUE(AKValueGetasSInt(Int(-3000000000ll), &s64, false));
    // This expects a 64-bit long. Cut to 32 bits, the number would be 1294967296.
    EXPECT_EQ(s64, -3000000000l);
}

// Without the flag each getter takes its own kind alone, even where nothing would be lost, as with
// the integer 3 read as a real. With it, a bool read goes through the integer rules and asks
// whether the result is nonzero.
TEST(AKValueTypedNumbers, BoolAndRealReads)
{
    bool b = false;
    EXPECT_TRUE(AKValueGetasBool(Flag(true), &b, false));
    EXPECT_TRUE(b);
    EXPECT_FALSE(AKValueGetasBool(Int(2), &b, false));
    // Here b is still true from the first read, so the false below shows that this call wrote it.
    EXPECT_TRUE(AKValueGetasBool(Int(0), &b, true));
    EXPECT_FALSE(b);
    // ".5" has no integer in front of the point, so it is read as a real and rounds to 1, which is
    // true. "0.5" on the next line stops at its leading 0.
    EXPECT_TRUE(AKValueGetasBool(Str(".5"), true));
    EXPECT_FALSE(AKValueGetasBool(Str("0.5"), true));  // read as the integer 0
    b = true;
    // Text without a number is a failure, not false, and b keeps its old value.
    EXPECT_FALSE(AKValueGetasBool(Str("no"), &b, true));
    EXPECT_TRUE(b);
    EXPECT_FALSE(AKValueGetasBool(Str("1"), false));

    double d = -1;
    EXPECT_TRUE(AKValueGetasFloat64(Int(3), &d, true));
    EXPECT_EQ(d, 3.0);
    d = -1;
    EXPECT_FALSE(AKValueGetasFloat64(Int(3), &d, false));
    EXPECT_EQ(d, -1.0);
    EXPECT_EQ(AKValueGetasFloat64(Str("1.5"), true), 1.5);
    EXPECT_EQ(AKValueGetasFloat64(Str("1.5"), false), 0.0);
    EXPECT_EQ(AKValueGetasAGCoord(Flag(true), true), 1.0);

    float f = -1;
    // 0.5 is exact in both float and double, so the comparison needs no tolerance.
    EXPECT_TRUE(AKValueGetasFloat32(Real(0.5), &f, false));
    EXPECT_EQ(f, 0.5f);
    // Beyond the float range the read gives an infinity, not undefined bits.
    EXPECT_TRUE(AKValueGetasFloat32(Real(1e300), &f, false));
    EXPECT_TRUE(std::isinf(f) && f > 0);
    EXPECT_TRUE(AKValueGetasFloat32(Real(-1e300), &f, false));
    EXPECT_TRUE(std::isinf(f) && f < 0);
    EXPECT_EQ(AKValueGetasFloat32(Str("x"), true), 0.0f);

    // A null out-parameter still gets the answer.
    EXPECT_TRUE(AKValueGetasFloat64(Real(1), static_cast<double*>(nullptr), false));
    // The cast is needed because the unsigned getter takes pointers to several widths, and a bare
    // nullptr would not say which one. The sign is still tested although there is nowhere to
    // write.
    EXPECT_FALSE(AKValueGetasUInt(Int(-1), static_cast<unsigned int*>(nullptr), false));
}

// ---------------------------------------------------------------------------
// Strings, paths and held objects

TEST(AKValueTypedObjects, StringsAreNeverConverted)
{
    AKValue value = Str("Hello");
    AKString s("old");
    EXPECT_TRUE(AKValueGetasAKString(value, &s));
    EXPECT_EQ(s, AKString("Hello"));
    // The by-value form hands out the held string itself.
    EXPECT_EQ(&AKValueGetasAKString(value), value.GetasAKString());

    s = "old";
    EXPECT_FALSE(AKValueGetasAKString(Int(5), &s));
    // The string getter accepts the flag but does not act on it: a number is not turned into text.
    EXPECT_FALSE(AKValueGetasAKString(Real(1.5), &s, true));
    EXPECT_EQ(s, AKString("old"));
    // A failed by-value read returns the shared null string itself, so a caller can compare
    // addresses to tell a failure from a held empty string.
    EXPECT_EQ(&AKValueGetasAKString(Int(5)), &kAKNullString);
}

TEST(AKValueTypedObjects, PathsUseSlashes)
{
    AKValue value = AKValueSetasAKFilePath(AKFilePath("/Users/me/Sound.wav"));
    EXPECT_EQ(Text(value), "/Users/me/Sound.wav");

    // The empty text is a successful read of an empty path, and a failed read also leaves the path
    // empty. Only the return value separates the two.
    struct Case {
        AKValue value;
        bool ok;
        char const* path;
    } const cases[] = {
        {Str("/a/b/c.aif"), true, "/a/b/c.aif"},
        {Str("C:\\Music\\take.wav"), true, "C:/Music/take.wav"},
        {Str(""), true, ""},
        {Int(3), false, ""},
        {AKValue(), false, ""},
        {Dict({{"Path", Str("/a")}}), false, ""},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(Describe(c.value));
        // The path starts out filled so that the emptying on failure can be seen. The string
        // getter, in contrast, leaves its out-parameter alone.
        AKFilePath path("/previous/path");
        EXPECT_EQ(AKValueGetasAKFilePath(c.value, &path), c.ok);
        EXPECT_EQ(path.String(), AKString(c.path));  // a failed read empties the path
        EXPECT_EQ(AKValueGetasAKFilePath(c.value).String(), AKString(c.path));

        AKFilePath member("/previous/path");
        // The member function must follow the same rules as the free getter, so both run over the
        // same rows.
        EXPECT_EQ(member.ReadFromValue(c.value, true), c.ok);
        EXPECT_EQ(member.String(), AKString(c.path));
    }

    AKValue written;
    AKFilePath("/x/y/").WriteToValue(&written);
    // The trailing slash is kept. Writing does not tidy the path.
    EXPECT_EQ(written, Str("/x/y/"));
}

// The pointer form copies the held object into the caller's, and the by-value form refers to the
// held one. On a wrong kind the first leaves the copy alone and the second refers to a shared null
// object, so neither hands out a null pointer.
TEST(AKValueTypedObjects, HeldObjectsAreCopied)
{
    AKDictionary dictionary;
    dictionary.SetValue(AKString("a.b"), Int(1));
    AKValue value = AKValueSetasAKDictionary(dictionary);
    AKDictionary copy;
    EXPECT_TRUE(AKValueGetasAKDictionary(value, &copy));
    EXPECT_EQ(copy, dictionary);
    EXPECT_EQ(&AKValueGetasAKDictionary(value), value.GetasAKDictionary());
    EXPECT_FALSE(AKValueGetasAKDictionary(Str("x"), &copy));
    EXPECT_EQ(copy, dictionary);  // untouched
    EXPECT_EQ(&AKValueGetasAKDictionary(Str("x")), &kAKNullDictionary);

    // The zero byte in the middle would cut the data short if the block were handled as a C
    // string.
    unsigned char const bytes[] = {1, 0, 2};
    AKMemoryBlock block(bytes, 3);
    AKValue binary = AKValueSetasBinary(block);
    AKMemoryBlock read;
    EXPECT_TRUE(AKValueGetasBinary(binary, &read));
    EXPECT_EQ(read, block);
    EXPECT_FALSE(AKValueGetasBinary(Str("x"), &read));
    EXPECT_EQ(read, block);
    EXPECT_EQ(&AKValueGetasBinary(Int(1)), &kAKNullMemoryBlock);

    AKValue array = Arr({Int(1), Str("two")});
    EXPECT_EQ(&AKValueGetasAKValueArray(array), array.GetasAKValueArray());
    EXPECT_EQ(&AKValueGetasAKValueArray(Int(1)), &kAKNullValueArray);
}

// ---------------------------------------------------------------------------
// Arrays

TEST(AKValueTypedArrays, ElementsInBothDirections)
{
    // The empty string in the middle must stay an element. Dropping it would shift the ones behind
    // it.
    AKStringArray strings{AKString("a"), AKString(""), AKString("c")};
    AKValue value = AKValueSetasAKStringArray(strings);
    EXPECT_EQ(value, Arr({Str("a"), Str(""), Str("c")}));
    EXPECT_EQ(AKValueGetasAKStringArray(value), strings);

    AKUIntArray numbers{0u, 7u, 0xFFFFFFFFu};
    value = AKValueSetasAKUIntArray(numbers);
    // The largest 32-bit number is stored as 4294967295, not as -1. As -1 it would be refused on
    // the way back, since unsigned reads reject negative numbers.
    EXPECT_EQ(value, Arr({Int(0), Int(7), Int(0xFFFFFFFFll)}));
    EXPECT_EQ(AKValueGetasAKUIntArray(value, false), numbers);

    AKFilePathArray paths{AKFilePath("/a/b"), AKFilePath("c/")};
    value = AKValueSetasAKFilePathArray(paths);
    EXPECT_EQ(value, Arr({Str("/a/b"), Str("c/")}));
    AKFilePathArray readPaths;
    // The slash rule for single paths holds for each element: "x\y" is read as "x/y".
    EXPECT_TRUE(AKValueGetasAKFilePathArray(Arr({Str("x\\y"), Str("/z")}), &readPaths));
    // ASSERT rather than EXPECT, because the next lines index the array and must not run if it is
    // shorter.
    ASSERT_EQ(readPaths.Count(), 2u);
    EXPECT_EQ(readPaths[0].String(), AKString("x/y"));
    EXPECT_EQ(readPaths[1].String(), AKString("/z"));

    AGColorArray colors{AGColor(0xFF0000FFu), AGColor(0x80402010u)};
    value = AKValueSetasAGColorArray(colors);
    // The text lists the bytes from the lowest up, padded to three digits. 0x80402010 splits into
    // 0x10, 0x20, 0x40 and 0x80, which gives (016;032;064;128).
    EXPECT_EQ(value, Arr({Str("(255;000;000;255)"), Str("(016;032;064;128)")}));
    EXPECT_EQ(AKValueGetasAGColorArray(value), colors);

    AGPointArray points{AGPoint{1, 2}, AGPoint{-0.5, 1e9}};
    value = AKValueSetasAGPointArray(points);
    ASSERT_EQ(AKValueGetasAKValueArray(value).Count(), 2u);
    EXPECT_EQ(AKValueGetasAKValueArray(value)[1], Dict({{"x", Real(-0.5)}, {"y", Real(1e9)}}));
    EXPECT_EQ(AKValueGetasAGPointArray(value, false), points);

    // Empty arrays are empty value arrays, and read back empty.
    value = AKValueSetasAKStringArray(AKStringArray());
    EXPECT_EQ(value, Arr({}));
    // The old element shows that reading an empty array is a success that clears the target, not a
    // read that does nothing.
    strings = {AKString("old")};
    EXPECT_TRUE(AKValueGetasAKStringArray(value, &strings));
    EXPECT_TRUE(strings.IsEmpty());
}

// The out-array never holds part of a failed read. An empty value is the exception among the
// failures, so contents set beforehand, such as defaults, survive when there is no value.
TEST(AKValueTypedArrays, FailuresEmptyTheOutArrayExceptForTheEmptyValue)
{
    struct Case {
        AKValue value;
        bool ok;
        unsigned int count;  // of the out-array afterwards, which held 2 strings
    } const cases[] = {
        {AKValue(), false, 2},                  // left as it was
        {Arr({Int(1), Str("two")}), false, 0},  // one element is no string
        {Arr({Str("one"), Int(2)}), false, 0},  // a failing element empties again
        {Str("one"), false, 0},                 // not an array
        {Dict({{"a", Str("b")}}), false, 0},
        {Arr({Str("one")}), true, 1},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(Describe(c.value));
        AKStringArray strings{AKString("x"), AKString("y")};
        EXPECT_EQ(AKValueGetasAKStringArray(c.value, &strings), c.ok);
        EXPECT_EQ(strings.Count(), c.count);

        AKValueArray values{Int(8), Int(9)};
        // The untyped array getter does not look at the elements. The row with 1 and "two" fails
        // as strings but succeeds here with both elements.
        bool const isArray = c.value.IsAKValueArray();
        EXPECT_EQ(AKValueGetasAKValueArray(c.value, &values), isArray);
        // The three outcomes in order: an empty value leaves the 2 old elements, an array brings
        // its own count, and other kinds empty the target.
        EXPECT_EQ(values.Count(), c.value.IsEmpty() ? 2u : isArray ? AKValueGetasAKValueArray(c.value).Count() : 0u);
    }
}

TEST(AKValueTypedArrays, ElementsReadWithTheFlag)
{
    AKValue mixed = Arr({Int(1), Str("2"), Real(2.6), Flag(true)});
    AKUIntArray numbers{5u};
    // The first element would pass without the flag. The text behind it fails, and that discards
    // the whole read.
    EXPECT_FALSE(AKValueGetasAKUIntArray(mixed, &numbers, false));
    EXPECT_TRUE(numbers.IsEmpty());
    EXPECT_TRUE(AKValueGetasAKUIntArray(mixed, &numbers, true));
    // 2.6 rounds to 3 and true becomes 1, by the same rules as the single integer reads.
    EXPECT_EQ(numbers, (AKUIntArray{1u, 2u, 3u, 1u}));

    // Elements are cut to 32 bits; a negative element fails the whole read.
    EXPECT_EQ(AKValueGetasAKUIntArray(Arr({Int(0x100000002ll)}), false), AKUIntArray{2u});
    EXPECT_FALSE(AKValueGetasAKUIntArray(Arr({Int(1), Int(-1)}), &numbers, true));
    EXPECT_TRUE(numbers.IsEmpty());

    AKValue point = Dict({{"x", Str("1")}, {"y", Int(2)}});
    AGPointArray points;
    // The flag has to be handed down two levels, from the array through the point's dictionary to
    // the text under "x".
    EXPECT_FALSE(AKValueGetasAGPointArray(Arr({point}), &points, false));
    EXPECT_TRUE(AKValueGetasAGPointArray(Arr({point}), &points, true));
    EXPECT_EQ(points, AGPointArray{(AGPoint{1, 2})});

    AGColorArray colors{AGColor(1u)};
    // The first colour is well formed, so only "red" can fail the read. One bad element is enough
    // to empty the result.
    EXPECT_FALSE(AKValueGetasAGColorArray(Arr({Str("(1;2;3)"), Str("red")}), &colors));
    EXPECT_TRUE(colors.IsEmpty());
    EXPECT_TRUE(AKValueGetasAKFilePathArray(Arr({Str("/a"), Int(1)})).IsEmpty());
}

// ---------------------------------------------------------------------------
// UTF-16 units

TEST(AKValueTypedUniChars, HexadecimalUnits)
{
    // Units are written as four upper-case hexadecimal digits joined by semicolons. Reading is
    // looser: it also takes commas, spaces around a token, lower case, fewer digits and a 0x
    // prefix.
    EXPECT_EQ(AKValueSetasAKUniChars(AKUniChars{0x41, 0xE9}), Str("0041;00E9"));
    EXPECT_EQ(AKValueSetasAKUniChars(AKUniChars{0xFFFF, 0x1}), Str("FFFF;0001"));
    EXPECT_EQ(AKValueSetasAKUniChars(AKUniChars()), Str(""));

    struct Case {
        char const* text;
        bool ok;
        AKUniChars units;
    } const cases[] = {
        {"0041;00E9", true, {0x41, 0xE9}},
        {"", true, {}},
        {" 41 , e9 ;0x20", true, {0x41, 0xE9, 0x20}},
        {"12345", true, {0x2345}},  // the low 16 bits
        {"7FFFFFFF", true, {0xFFFF}},
        {"80000000", false, {}},  // above 0x7FFFFFFF
        {"FFFFFFFFFFFFFFFFFF", false, {}},
        {"0000", false, {}},    // a unit of 0 is refused
        {"41;;42", false, {}},  // an empty token
        {"41;zz", false, {}},
        {"-1", false, {}},
        {"  ", false, {}},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.text);
        AKUniChars units{0x99};
        EXPECT_EQ(AKValueGetasAKUniChars(Str(c.text), &units), c.ok);
        // A failed read keeps the old units even when an earlier token was good, as in "41;zz".
        // The typed array getters empty their target instead.
        EXPECT_EQ(units, c.ok ? c.units : AKUniChars{0x99});
    }
    AKUniChars units{0x99};
    EXPECT_FALSE(AKValueGetasAKUniChars(Int(0x41), &units));
    EXPECT_EQ(units, AKUniChars{0x99});
    // The text sits inside an array, and the getter does not look for it there.
    EXPECT_TRUE(AKValueGetasAKUniChars(Arr({Str("0041")})).IsEmpty());
}

// ---------------------------------------------------------------------------
// Colours

TEST(AKValueTypedColors, TextWithAlpha)
{
    EXPECT_EQ(AKValueSetasAGColor(AGColor(0xFF0000FFu)), Str("(255;000;000;255)"));
    EXPECT_EQ(AKValueSetasAGColor(kAGNullColor), Str("(000;000;000;000)"));

    // In the failing rows the colour is 0, which is also what the by-value read must return, so
    // the last check in the loop needs no case of its own.
    struct Case {
        AKValue value;
        bool ok;
        uint32_t color;
    } const cases[] = {
        {Str("(255;000;000;255)"), true, 0xFF0000FFu},
        {Str("(255;0;0)"), true, 0xFF0000FFu},    // alpha 255
        {Str("(300;0;0;0)"), true, 0x000000FFu},  // capped at 255
        {Str("(1;2;3;4)"), true, 0x04030201u},
        {Str("red"), false, 0},
        {Str(""), false, 0},
        {Int(0x7F), false, 0},
        {AKValue(), false, 0},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(Describe(c.value));
        // Both settings must give the same result: the flag opens no conversion for colours, and
        // Int(0x7F) is not taken as a raw colour.
        for (bool convert : {false, true}) {
            AGColor color(0x12345678u);
            EXPECT_EQ(AKValueGetasAGColor(c.value, &color, convert), c.ok);
            EXPECT_EQ(color.value, c.ok ? c.color : 0x12345678u);
            EXPECT_EQ(AKValueGetasAGColor(c.value, convert).value, c.color);
        }
    }
}

// ---------------------------------------------------------------------------
// Geometry and time intervals

TEST(AKValueTypedGeometry, DictionariesOfReals)
{
    // Whole numbers are stored as reals too. That is why a written point can be read back without
    // the flag.
    EXPECT_EQ(AKValueSetasAGPoint(AGPoint{1, 2.5}), Dict({{"x", Real(1)}, {"y", Real(2.5)}}));
    EXPECT_EQ(AKValueSetasAGSize(AGSize{3, 4}), Dict({{"width", Real(3)}, {"height", Real(4)}}));
    // The keys name two corners, not a corner and a size.
    EXPECT_EQ(AKValueSetasAGRect(AGRect{1, 2, 3, 4}),
              Dict({{"x1", Real(1)}, {"y1", Real(2)}, {"x2", Real(3)}, {"y2", Real(4)}}));
    EXPECT_EQ(AKValueSetasAGInterval(AGInterval{-1, 1}), Dict({{"beg", Real(-1)}, {"end", Real(1)}}));
    EXPECT_EQ(AKValueSetasAKTimeIntv(AKTimeIntv{0.5, 12}), Dict({{"beg", Real(0.5)}, {"end", Real(12)}}));

    // 1e-9 comes back exactly because the numbers are held as reals and do not pass through text.
    EXPECT_EQ(AKValueGetasAGPoint(AKValueSetasAGPoint(AGPoint{-3, 1e-9}), false), (AGPoint{-3, 1e-9}));
    EXPECT_EQ(AKValueGetasAGSize(AKValueSetasAGSize(AGSize{0, 7}), false), (AGSize{0, 7}));
    // The second corner lies before the first. Neither direction sorts the corners, and the
    // reversed interval on the next line is kept as well.
    EXPECT_EQ(AKValueGetasAGRect(AKValueSetasAGRect(AGRect{4, 3, 2, 1}), false), (AGRect{4, 3, 2, 1}));
    EXPECT_EQ(AKValueGetasAGInterval(AKValueSetasAGInterval(AGInterval{2, 1}), false), (AGInterval{2, 1}));
    EXPECT_EQ(AKValueGetasAKTimeIntv(AKValueSetasAKTimeIntv(AKTimeIntv{1, 2}), false), (AKTimeIntv{1, 2}));

    // Setting in place replaces a dictionary that held other keys.
    AKValue value = Dict({{"z", Int(1)}});
    AKValueSetasAGPoint(&value, AGPoint{5, 6});
    EXPECT_FALSE(AKValueGetasAKDictionary(value).ContainsKey(AKString("z")));
}

// A read needs each of its keys with a number under it, and ignores other keys. It writes the
// result only once it is complete, so the caller never sees a half-read point.
TEST(AKValueTypedGeometry, ReadsNeedEveryKey)
{
    AKValue const mixedPoint = Dict({{"x", Int(1)}, {"y", Str("2.5")}});
    struct Case {
        char const* name;
        AKValue value;
        bool convert;
        bool ok;
        AGPoint point;
    } const cases[] = {
        {"reals", Dict({{"x", Real(1)}, {"y", Real(2)}}), false, true, {1, 2}},
        {"int and text, flag", mixedPoint, true, true, {1, 2.5}},
        {"int and text, no flag", mixedPoint, false, false, {}},
        {"extra keys ignored", Dict({{"x", Real(1)}, {"y", Real(2)}, {"z", Str("?")}}), false, true, {1, 2}},
        {"missing y", Dict({{"x", Real(1)}}), true, false, {}},
        {"y not a number", Dict({{"x", Real(1)}, {"y", Str("high")}}), true, false, {}},
        {"y a dictionary", Dict({{"x", Real(1)}, {"y", Dict({{"y", Real(1)}})}}), true, false, {}},
        {"empty dictionary", AKValueSetasAKDictionary(AKDictionary()), true, false, {}},
        {"text", Str("(1;2)"), true, false, {}},
        {"array", Arr({Real(1), Real(2)}), true, false, {}},
        {"empty", AKValue(), true, false, {}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        AGPoint point{-7, -8};
        EXPECT_EQ(AKValueGetasAGPoint(c.value, &point, c.convert), c.ok);
        // In the rows "missing y" and "y not a number" x is a good 1, yet the out-point must still
        // be {-7, -8}. Writing x as soon as it is read would break this.
        EXPECT_EQ(point, c.ok ? c.point : (AGPoint{-7, -8}));
        EXPECT_EQ(AKValueGetasAGPoint(c.value, c.convert), c.ok ? c.point : kAGNullPoint);
    }

    // A rectangle missing "y2" fails and leaves the out-rectangle unchanged.
    AKValue const noY2 = Dict({{"x1", Real(1)}, {"y1", Real(2)}, {"x2", Real(3)}});
    AGRect rect{9, 9, 9, 9};
    EXPECT_FALSE(AKValueGetasAGRect(noY2, &rect, true));
    EXPECT_EQ(rect, (AGRect{9, 9, 9, 9}));
    EXPECT_EQ(AKValueGetasAGRect(noY2, true), kAGNullRect);

    // Intervals and sizes read their own keys only.
    AKValue const interval = Dict({{"beg", Real(1)}, {"end", Real(2)}});
    // The dictionary has two good reals under the wrong keys, so a getter that went by position or
    // count would accept it.
    AGSize size{5, 5};
    EXPECT_FALSE(AKValueGetasAGSize(interval, &size, true));
    EXPECT_EQ(size, (AGSize{5, 5}));
    AKTimeIntv intv{5, 5};
    EXPECT_TRUE(AKValueGetasAKTimeIntv(interval, &intv, false));
    EXPECT_EQ(intv, (AKTimeIntv{1, 2}));
    // Key names must match in full: "begin" is not "beg". The result of the read before has to
    // stay in place.
    EXPECT_FALSE(AKValueGetasAKTimeIntv(Dict({{"begin", Real(1)}, {"end", Real(2)}}), &intv, true));
    EXPECT_EQ(intv, (AKTimeIntv{1, 2}));
    EXPECT_EQ(AKValueGetasAKTimeIntv(Str("(1;2)"), true), kAKNullTimeIntv);
}

// ---------------------------------------------------------------------------
// Placements

TEST(AKValueTypedPlacements, WordsInBothDirections)
{
    // Each axis writes one word, the strongest bit first: stretch, then right or top, then centre,
    // and left or bottom when none is set. So 0x07 writes "Stretch". Stretch reads back with the
    // centre bit added, 0x05 across and 0x50 upwards, so a round trip can change the bits.
    struct Case {
        AGPlacement bits;
        char const* h;
        char const* v;
        AGPlacement readBack;
    } const cases[] = {
        {0x00, "Left", "Bottom", 0x00},    {0x01, "Center", "Bottom", 0x01},
        {0x02, "Right", "Bottom", 0x02},   {0x03, "Right", "Bottom", 0x02},  // right wins over centre
        {0x04, "Stretch", "Bottom", 0x05},                                   // stretch reads back with centre
        {0x07, "Stretch", "Bottom", 0x05}, {0x10, "Left", "Center", 0x10},
        {0x20, "Left", "Top", 0x20},       {0x30, "Left", "Top", 0x20},
        {0x40, "Left", "Stretch", 0x50},   {0x04 | 0x20, "Stretch", "Top", 0x05 | 0x20},
        {0x11, "Center", "Center", 0x11},  {0x100 | 0x08 | 0x80, "Left", "Bottom", 0x00},  // other bits are not stored
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.bits);
        AKValue value = AKValueSetasAGPlacement(c.bits);
        EXPECT_EQ(value, Dict({{"h", Str(c.h)}, {"v", Str(c.v)}}));
        AGPlacement placement = 0xDEAD;
        EXPECT_TRUE(AKValueGetasAGPlacement(value, &placement, false));
        EXPECT_EQ(placement, c.readBack);
    }
}

// A word that is not known counts as no bits, and the read still succeeds. A missing key or a
// number in place of a word is a failure. In the row "mixed", "Right" gives 0x02 and the
// lower-case "stretch" adds nothing.
TEST(AKValueTypedPlacements, ReadingUnknownWordsAndBadValues)
{
    struct Case {
        char const* name;
        AKValue value;
        bool ok;
        AGPlacement placement;
    } const cases[] = {
        {"lower-case words", Dict({{"h", Str("left")}, {"v", Str("top")}}), true, 0x00},
        {"unknown words", Dict({{"h", Str("Middle")}, {"v", Str("")}}), true, 0x00},
        {"mixed", Dict({{"h", Str("Right")}, {"v", Str("stretch")}}), true, 0x02},
        {"extra key", Dict({{"h", Str("Center")}, {"v", Str("Center")}, {"x", Int(1)}}), true, 0x11},
        {"missing v", Dict({{"h", Str("Right")}}), false, 0},
        {"number h", Dict({{"h", Int(2)}, {"v", Str("Top")}}), false, 0},
        {"empty dictionary", AKValueSetasAKDictionary(AKDictionary()), false, 0},
        {"text", Str("Right Top"), false, 0},
        {"number", Int(0x22), false, 0},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        AGPlacement placement = 0xDEAD;
        EXPECT_EQ(AKValueGetasAGPlacement(c.value, &placement, true), c.ok);
        EXPECT_EQ(placement, c.ok ? c.placement : 0xDEADu);
        // The failing rows hold 0, which is the by-value answer to a failure. It cannot be told
        // from a stored "Left" and "Bottom".
        EXPECT_EQ(AKValueGetasAGPlacement(c.value, true), c.placement);
    }
}

// ---------------------------------------------------------------------------
// Enumerations and flag sets

namespace {

// Tables are passed without a length, so the row with the empty word must come last. A number of 0
// does not end a table, since "Line" stands in a row of 0. Both 1 and "Box" appear twice, to test
// which row wins.
AKValueEnums const kShapeWords[] = {
    {0, "Line"}, {1, "Box"}, {2, "Disc"}, {1, "Square"}, {3, "Box"}, {0, ""},
};
// The row of 3 covers the bits of the two rows before it, which matters when the table is used for
// flags.
AKValueEnums const kABWords[] = {{1, "A"}, {2, "B"}, {3, "AB"}, {0, ""}};
AKValueEnums const kStyleWords[] = {{0, "Plain"}, {1, "Bold"}, {2, "Italic"}, {4, "Under"}, {0, ""}};
AKValueEnums const kNoZeroWords[] = {{1, "One"}, {0, ""}};

}  // namespace

// Writing takes the first row with the number, and reading takes the first row with the word. So 3
// writes "Box", which reads back as 1. Later rows can keep old words readable without changing
// what is written.
TEST(AKValueTypedEnums, FirstMatchWinsBothWays)
{
    struct Case {
        unsigned int number;
        char const* word;
        unsigned int readBack;
    } const cases[] = {
        {0, "Line", 0}, {1, "Box", 1},  // first row of 1
        {2, "Disc", 2}, {3, "Box", 1},  // 3 writes its own row's word, which names 1 first
        {7, "", 0},                     // no row: the empty string
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.number);
        AKValue value = AKValueSetasEnum(c.number, kShapeWords);
        EXPECT_EQ(value, Str(c.word));
        unsigned int number = 99;
        // Reading succeeds even for the empty string that 7 wrote: text without a row gives 0.
        EXPECT_TRUE(AKValueGetasEnum(value, &number, kShapeWords));
        EXPECT_EQ(number, c.readBack);
    }
    EXPECT_EQ(AKValueGetasEnum(Str("Square"), kShapeWords), 1u);  // an older word still reads

    // A string of any content is a successful read, and other kinds fail. With this table an
    // unknown word therefore looks the same as "Line", which is also 0.
    struct Read {
        AKValue value;
        bool ok;
        unsigned int number;
    } const reads[] = {
        {Str("Disc"), true, 2},
        {Str("Unknown"), true, 0},
        {Str("disc"), true, 0},  // byte for byte, case
                                 // included
        {Str("Disc "), true, 0},
        {Str(""), true, 0},
        {Int(2), false, 0},
        {AKValue(), false, 0},
        {Arr({Str("Disc")}), false, 0},
    };
    for (Read const& r : reads) {
        SCOPED_TRACE(Describe(r.value));
        unsigned int number = 99;
        EXPECT_EQ(AKValueGetasEnum(r.value, &number, kShapeWords), r.ok);
        EXPECT_EQ(number, r.ok ? r.number : 99u);
        EXPECT_EQ(AKValueGetasEnum(r.value, kShapeWords), r.number);
    }

    // Other integer and enumeration types.
    enum class Shape : unsigned char { Line, Box, Disc };
    Shape shape = Shape::Line;
    EXPECT_TRUE(AKValueGetasEnum(Str("Disc"), &shape, kShapeWords));
    EXPECT_EQ(shape, Shape::Disc);
    int asInt = -1;
    EXPECT_FALSE(AKValueGetasEnum(Int(1), &asInt, kShapeWords));
    EXPECT_EQ(asInt, -1);

    // In place, over any kind; a null table knows no word.
    AKValue value = Real(1.5);
    EXPECT_EQ(AKValueSetasEnum(&value, 2, kShapeWords), &value);
    EXPECT_EQ(value, Str("Disc"));
    EXPECT_EQ(AKValueSetasEnum(2, nullptr), Str(""));
    unsigned int number = 99;
    EXPECT_TRUE(AKValueGetasEnum(Str("Disc"), &number, nullptr));
    EXPECT_EQ(number, 0u);
}

// Writing lists, in table order, each row whose bits are all set, and reading joins the bits of
// the words it knows. With 9 and the first table, bit 8 has no row, "AB" lacks its second bit, and
// "A" is left, which reads back as 1. A row of 0 asks for no bits, so "Plain" appears with every
// set.
TEST(AKValueTypedEnums, FlagSetsAsWords)
{
    struct Case {
        AKValueEnums const* table;
        unsigned int flags;
        char const* words;
        unsigned int readBack;
    } const cases[] = {
        {kABWords, 3, "A B AB", 3},  // a row of several bits is listed when all are set
        {kABWords, 1, "A", 1},
        {kABWords, 2, "B", 2},
        {kABWords, 0, "", 0},  // no row of 0
        {kABWords, 8, "", 0},  // bits without a row are lost
        {kABWords, 9, "A", 1},
        {kStyleWords, 0, "Plain", 0},
        {kStyleWords, 5, "Plain Bold Under", 5},  // the row of 0 is listed too
        {kStyleWords, 7, "Plain Bold Italic Under", 7},
        {kNoZeroWords, 0, "", 0},
        {nullptr, 3, "", 0},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.words);
        AKValue value = AKValueSetasFlags(c.flags, c.table);
        EXPECT_EQ(value, Str(c.words));
        unsigned int flags = 0xDEAD;
        EXPECT_TRUE(AKValueGetasFlags(value, &flags, c.table));
        EXPECT_EQ(flags, c.readBack);
    }

    // 5 is Bold (1) with Under (4), whatever their order in the text. "Bold,Italic" counts as a
    // single unknown word and adds no bits.
    struct Read {
        AKValue value;
        bool ok;
        unsigned int flags;
    } const reads[] = {
        {Str("Bold Under"), true, 5},
        {Str("Under  Bold "), true, 5},       // empty tokens are ignored
        {Str("Bold Heavy Italic"), true, 3},  // unknown words are ignored
        {Str("bold"), true, 0},
        {Str("Bold,Italic"), true, 0},  // only spaces separate words
        {Str(""), true, 0},
        {Int(3), false, 0},
        {AKValue(), false, 0},
    };
    for (Read const& r : reads) {
        SCOPED_TRACE(Describe(r.value));
        unsigned int flags = 0xDEAD;
        EXPECT_EQ(AKValueGetasFlags(r.value, &flags, kStyleWords), r.ok);
        EXPECT_EQ(flags, r.ok ? r.flags : 0xDEADu);
        EXPECT_EQ(AKValueGetasFlags(r.value, kStyleWords), r.flags);
    }
}

// The look-ups report a miss, unlike the enumeration reads built on the same tables, which turn an
// unknown word into 0.
TEST(AKValueTypedEnums, TableLookUps)
{
    EXPECT_EQ(AKValueEnumsGetWord(kShapeWords, 1), AKString("Box"));
    EXPECT_EQ(&AKValueEnumsGetWord(kShapeWords, 9), &kAKNullString);
    EXPECT_EQ(&AKValueEnumsGetWord(nullptr, 0), &kAKNullString);
    unsigned int number = 7;
    EXPECT_FALSE(AKValueEnumsGetValue(kShapeWords, AKString("Hexagon"), &number));
    // The closing row has an empty word, but it is not a match, so the 0 beside it must not reach
    // the caller.
    EXPECT_FALSE(AKValueEnumsGetValue(kShapeWords, AKString(""), &number));
    EXPECT_EQ(number, 7u);
    EXPECT_TRUE(AKValueEnumsGetValue(kShapeWords, AKString("Box"), &number));
    EXPECT_EQ(number, 1u);
}

// ---------------------------------------------------------------------------
// Time intervals

TEST(AKValueTypedTimeIntv, Constants)
{
    EXPECT_EQ(kAKNullTimeIntv, (AKTimeIntv{0, 0}));
    EXPECT_EQ(kAKNullNormIntv, (AKNormIntv{0, 0}));
    EXPECT_EQ(kAKUnaryNormIntv, (AKNormIntv{0, 1}));
    EXPECT_NE(kAKNullNormIntv, kAKUnaryNormIntv);
}

// These text readers reset their out-parameter when they fail, whereas the value getters for
// intervals leave it alone. The order of the two numbers is not checked, so (7;2) is read as it
// stands.
TEST(AKValueTypedTimeIntv, TextForms)
{
    struct Case {
        char const* text;
        bool ok;
        AKTimeIntv intv;
    } const cases[] = {
        {"(1.5;2.25)", true, {1.5, 2.25}},
        {"(-3;1e2) and more", true, {-3, 100}},
        {" (1;2)", false, {0, 0}},  // the form starts at the first character
        {"(7;2)", true, {7, 2}},
        {"(1.5,2.5)", false, {0, 0}},
        {"(1.5;)", false, {0, 0}},
        {"1.5;2.5", false, {0, 0}},
        {"", false, {0, 0}},
        {nullptr, false, {0, 0}},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.text != nullptr ? c.text : "(null)");
        // Starting at {9, 9} makes the reset visible, as a start at {0, 0} would pass without it.
        AKTimeIntv intv{9, 9};
        EXPECT_EQ(strGetasAKTimeIntv(c.text, &intv), c.ok);
        EXPECT_EQ(intv, c.intv);  // a failed read gives {0, 0}
    }
    // Only the first 63 characters are looked at.
    std::string const longText = std::string(60, ' ') + "(1;2)";
    AKTimeIntv intv{9, 9};
    EXPECT_FALSE(strGetasAKTimeIntv(longText.c_str(), &intv));
    EXPECT_EQ(intv, kAKNullTimeIntv);
    // Both arguments are bad: the reset must not write through the null pointer.
    EXPECT_FALSE(strGetasAKTimeIntv("x", nullptr));

    double time = 9;
    EXPECT_TRUE(strGetasAKTime("12.5", &time));
    EXPECT_EQ(time, 12.5);
    EXPECT_FALSE(strGetasAKTime("later", &time));
    EXPECT_EQ(time, 0.0);
}

// In a locale with a decimal comma, strtod stops at the point, so "1.5" would end after the 1 and
// the semicolon would not be found. Stored text has to read the same whatever the user's locale
// is.
TEST(AKValueTypedTimeIntv, TextFormsIgnoreADecimalCommaLocale)
{
    locale_t comma = newlocale(LC_ALL_MASK, "de_DE.UTF-8", (locale_t)0);
    // newlocale returns a null locale when the name is not installed on the machine. That says
    // nothing about the reader, so the test is skipped.
    if (comma == (locale_t)0)
        ORVEL_SKIP_FOR_ENVIRONMENT() << "no locale with a decimal comma is installed";
    // uselocale changes the calling thread only and returns what was set before, which is needed
    // to put it back.
    locale_t const previous = uselocale(comma);
    AKTimeIntv intv{};
    bool const ok = strGetasAKTimeIntv("(1.5;2.5)", &intv);
    // The old locale must be back before the new one is freed, as freeing a locale in use is
    // undefined. The checks come after both steps, so a failing one cannot leave the comma locale
    // set for later tests.
    uselocale(previous);
    freelocale(comma);
    EXPECT_TRUE(ok);
    EXPECT_EQ(intv, (AKTimeIntv{1.5, 2.5}));
}

// ---------------------------------------------------------------------------
// Failures are answers, not errors

TEST(AKValueTyped, FailuresLogNothing)
{
    // The capture has to exist before the first read, since the last line checks that it collected
    // nothing.
    LogCapture capture;
    unsigned int u = 0;
    AGRect rect{};
    AGPlacement placement = 0;
    AKStringArray strings;
    AKUniChars units;
    AKFilePath path;
    // One failing read for each of several kinds of getter. A wrong kind or a bad number is an
    // ordinary answer to a question, so the return value is the only report.
    EXPECT_FALSE(AKValueGetasUInt(Int(-1), &u, true));
    EXPECT_FALSE(AKValueGetasAGRect(Str("x"), &rect, true));
    EXPECT_FALSE(AKValueGetasAGPlacement(Int(1), &placement, true));
    EXPECT_FALSE(AKValueGetasAKStringArray(Arr({Int(1)}), &strings));
    EXPECT_FALSE(AKValueGetasAKUniChars(Str("zz"), &units));
    EXPECT_FALSE(AKValueGetasAKFilePath(Real(1), &path));
    EXPECT_FALSE(AKValueGetasEnum(Int(1), &u, kABWords));
    EXPECT_TRUE(capture.Lines().empty());
}
