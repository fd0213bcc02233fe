// Fonts: the shared native-font cache and its keys, families and the options
// that accept or refuse them, metrics of invalid fonts, changes of name, size
// and style, placement in a box, truncation, the family list, and the
// pre-start list across start and stop (fonts destroyed before the start
// must leave nothing behind).

#include "graphics/text/AGFont.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Drives AGFont through start, use and stop, and compares cache entries, families, measures and
// text fitting with fixed values. The options, the cache and the list of early fonts are static
// state shared by the whole process, so FontTest stops the machinery on both sides of a test and
// StartedFontTest adds a start with these options. Tests on plain FontTest start it themselves
// where they need it, or run stopped. Order matters throughout: a font made before LowInitialize
// is served by the start and emptied by the stop, while one made after it keeps what it has.
constexpr AGFontOptions kStartOptions = 0x07;

// Every test leaves the machinery stopped, with its cache and lists empty.
class FontTest : public ::testing::Test
{
protected:
    // Stopping before as well as after keeps out state left by code that does not use this
    // fixture. LowTerminate therefore has to bear being called when nothing is started, and twice
    // in a row.
    void SetUp() override { AGFont::LowTerminate(); }
    void TearDown() override { AGFont::LowTerminate(); }
};

// The same, started with the program's options.
class StartedFontTest : public FontTest
{
protected:
    void SetUp() override
    {
        // gtest calls only the most derived SetUp, so the base one must be called by hand. It has
        // to come first: on a running machinery LowInitialize would only store the options and
        // leave the old cache in place.
        FontTest::SetUp();
        AGFont::LowInitialize(kStartOptions);
    }
};

// The value 1 adds B, 2 adds I, and 4 leaves no trace, so 5 gives the key of 1. A bit from 8
// upwards turns the suffix into a question mark whatever the low bits say: 0x100 and 0xFFFFFFFF
// both end that way. No start is needed, as the key comes from the arguments alone.
TEST(AGFontCacheKey, SuffixFollowsBoldAndItalicOnly)
{
    struct Case {
        AGFontStyle style;
        char const* key;
    };
    Case const cases[] = {
        {0, "Lucida Grande"},   {1, "Lucida Grande B"}, {2, "Lucida Grande I"},     {3, "Lucida Grande IB"},
        {4, "Lucida Grande"},   {5, "Lucida Grande B"}, {6, "Lucida Grande I"},     {7, "Lucida Grande IB"},
        {8, "Lucida Grande ?"}, {9, "Lucida Grande ?"}, {0x100, "Lucida Grande ?"}, {0xFFFFFFFF, "Lucida Grande ?"},
    };
    for (Case const& c : cases)
        EXPECT_EQ(AGFont::LowCacheKey(AKString("Lucida Grande"), c.style), AKString(c.key)) << "style " << c.style;
}

TEST_F(StartedFontTest, FontsOfOneFamilyAndStyleShareOneCacheEntry)
{
    // The start made the default font, "Lucida Grande" 24, under the plain name.
    ASSERT_EQ(AGFont::LowCacheCount(), 1u);
    AGNativeFont regular = AGFont::LowCachedNativeFont(AKString("Lucida Grande"));
    ASSERT_NE(regular, nullptr);
    EXPECT_EQ(AGNativeFontGetSize(regular), 24.0);

    // The 12 point font must be made before the 30 point one, because the check on the cached size
    // below expects the first font made under the bold key.
    AGFont bold12(AKString("Lucida Grande"), 12, kAGFontStyleBold);
    AGFont bold30(AKString("Lucida Grande"), 30, kAGFontStyleBold);
    AGFont underlined(AKString("Lucida Grande"), 12, kAGFontStyleBold | kAGFontStyleUnderline);
    ASSERT_TRUE(bold12.IsValid());
    ASSERT_TRUE(bold30.IsValid());
    ASSERT_TRUE(underlined.IsValid());

    // One entry from the start plus one for all three bold fonts makes 2. The size is not part of
    // the key, and the underline bit drops out of it, so bold30 and underlined find the entry
    // bold12 made.
    EXPECT_EQ(AGFont::LowCacheCount(), 2u);
    AGNativeFont cached = AGFont::LowCachedNativeFont(AKString("Lucida Grande B"));
    ASSERT_NE(cached, nullptr);
    EXPECT_EQ(AGNativeFontGetSize(cached), 12.0) << "the cache keeps the first font made under a key";
    EXPECT_EQ(AGNativeFontGetTraits(cached), kAGNativeFontTraitBold);
    // The key keeps the name that was asked for, while the native font reports the family that
    // stands in for it.
    EXPECT_EQ(AGNativeFontFamilyName(cached), AKString("DejaVu Sans"));

    // Each font holds its own size over the one shared face.
    EXPECT_EQ(AGNativeFontGetSize(bold30.NativeFont()), 30.0);
    EXPECT_EQ(AGNativeFontGetSize(underlined.NativeFont()), 12.0);
    EXPECT_EQ(AGNativeFontGetFace(bold30.NativeFont()), AGNativeFontGetFace(cached));
    EXPECT_EQ(AGNativeFontGetFace(underlined.NativeFont()), AGNativeFontGetFace(cached));
    EXPECT_NE(AGNativeFontGetFace(regular), AGNativeFontGetFace(cached));
}

TEST_F(FontTest, FamiliesAreAcceptedOrRefusedByTheOptions)
{
    struct Case {
        char const* name;
        AGFontStyle style;
        AGFontOptions options;
        bool valid;
        char const* family;  // of the native font when valid
        AGNativeFontTraits traits;
    };
    // Futura passes with 0x03, so its replacement by URW Gothic needs neither option 4 nor option
    // 8. The last case asks for italic and expects no traits, because the fallback takes the
    // default font's plain face and the style is lost. A null family in a valid case means that
    // the found family depends on the system and is not compared.
    Case const cases[] = {
        {"Lucida Grande", 0, 0x07, true, "DejaVu Sans", 0},
        {"Lucida Grande", kAGFontStyleBold | kAGFontStyleItalic, 0x07, true, "DejaVu Sans",
         kAGNativeFontTraitBold | kAGNativeFontTraitItalic},
        {"Futura", 0, 0x07, true, "URW Gothic", 0},
        {"Futura", kAGFontStyleBold, 0x03, true, "URW Gothic", kAGNativeFontTraitBold},
        {"DejaVu Sans", kAGFontStyleItalic, 0x00, true, "DejaVu Sans", kAGNativeFontTraitItalic},
        // Without option 8 the family must come back exactly as asked.
        {"dejavu sans", 0, 0x03, false, nullptr, 0},
        {"No Such Family", 0, 0x03, false, nullptr, 0},
        {"No Such Family", kAGFontStyleBold, 0x00, false, nullptr, 0},
        // Option 8 takes whatever the system finds.
        {"No Such Family", 0, 0x0B, true, nullptr, 0},
        // Option 4 falls back to the default font's face at the font's own size.
        {"No Such Family", 0, 0x07, true, "DejaVu Sans", 0},
        {"No Such Family", kAGFontStyleItalic, 0x05, true, "DejaVu Sans", 0},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " style " << c.style << " options " << c.options);
        AGFont::LowInitialize(c.options);
        // The size 17 differs from the default font's 24, so a fallback that handed out the
        // default font unchanged would fail the size check.
        AGFont font{AKString(c.name), 17.0, c.style};
        EXPECT_EQ(font.IsValid(), c.valid);
        if (c.valid) {
            EXPECT_EQ(AGNativeFontGetSize(font.NativeFont()), 17.0);
            EXPECT_EQ(AGNativeFontGetTraits(font.NativeFont()), c.traits);
            if (c.family) {
                EXPECT_EQ(AGNativeFontFamilyName(font.NativeFont()), AKString(c.family));
            }
            EXPECT_GT(font.GetAscent(), 0.0);
        } else {
            EXPECT_EQ(font.NativeFont(), nullptr);
            EXPECT_EQ(font.GetAscent(), 0.0);
        }
        // The stop empties the cache, so a font made for "No Such Family" under 0x0B is not
        // waiting there when the same name is tried under 0x07. It also makes the next
        // LowInitialize a full start instead of a mere change of options.
        AGFont::LowTerminate();
    }
}

TEST_F(StartedFontTest, FontsWithoutNameOrSizeAreInvalidWithZeroMeasures)
{
    // The start options include the fallback, which would give "No Such Family" the default face
    // and make that font valid.
    AGFont::SetOption(kAGFontOptionFallbackToDefault, false);
    AGFont const fonts[] = {
        AGFont(AKString(""), 12),
        AGFont(),
        kAGNullFont,
        AGFont(AKString("Lucida Grande"), 0),
        AGFont(AKString("Lucida Grande"), -3),
        AGFont(AKString("No Such Family"), 12),
    };
    for (AGFont const& font : fonts) {
        SCOPED_TRACE(testing::Message() << "\"" << font.GetName().c_str() << "\" " << font.GetSize());
        EXPECT_FALSE(font.IsValid());
        EXPECT_EQ(font.GetAscent(), 0.0);
        EXPECT_EQ(font.GetDescent(), 0.0);
        EXPECT_EQ(font.GetLeading(), 0.0);
        EXPECT_EQ(font.GetLineHeight(), 0.0);
        EXPECT_EQ(font.GetTextExtent(AKString("abc")), (AGSize{0, 0}));
        // An invalid font hands the text back whole, without dots, even though a width of 1 would
        // cut it with a valid one.
        EXPECT_EQ(font.GetTextTruncated(AKString("abcdefghij"), 1.0), AKString("abcdefghij"));
    }
}

TEST_F(FontTest, MetricsAreTheFacesScaledToTheSize)
{
    AGFont::LowInitialize(kStartOptions);
    // At 2048 points one point is one design unit of the face.
    AGFont units(AKString("DejaVu Sans"), 2048);
    EXPECT_DOUBLE_EQ(units.GetAscent(), 1901.0);
    EXPECT_DOUBLE_EQ(units.GetDescent(), 483.0);
    EXPECT_DOUBLE_EQ(units.GetLeading(), 0.0);
    // The sum of the three values above: 1901 + 483 + 0 = 2384.
    EXPECT_DOUBLE_EQ(units.GetLineHeight(), 2384.0);

    AGFont font(AKString("Lucida Grande"), 10);
    // Lucida Grande is served by the DejaVu Sans face, so the same design units apply: 1901 x 10 /
    // 2048 is about 9.28.
    EXPECT_DOUBLE_EQ(font.GetAscent(), 1901.0 * 10 / 2048);
    EXPECT_DOUBLE_EQ(font.GetLineHeight(), font.GetAscent() + font.GetDescent() + font.GetLeading());
}

TEST_F(StartedFontTest, ChangesRemakeOrResizeTheNativeFont)
{
    AGFont font(AKString("Lucida Grande"), 10);
    ASSERT_TRUE(font.IsNativeComputed()) << "option 2 makes it at once";
    AGNativeFont native = font.NativeFont();
    ASSERT_NE(native, nullptr);
    // Read before the size changes, so that the font has already measured itself once at 10
    // points. Measures kept from then would show up as an undoubled line height after SetSize.
    double lineHeight = font.GetLineHeight();

    font.SetName(AKString("Lucida Grande"));
    EXPECT_EQ(font.NativeFont(), native) << "the same name changes nothing";

    font.SetSize(20);
    EXPECT_TRUE(font.IsNativeComputed());
    ASSERT_NE(font.NativeFont(), nullptr);
    EXPECT_EQ(AGNativeFontGetSize(font.NativeFont()), 20.0);
    EXPECT_DOUBLE_EQ(font.GetLineHeight(), 2 * lineHeight) << "a size change measures again";

    font.SetBold();
    EXPECT_EQ(AGNativeFontGetTraits(font.NativeFont()), kAGNativeFontTraitBold);
    EXPECT_EQ(AGNativeFontGetSize(font.NativeFont()), 20.0);
    // Underline is set while bold is still on, so that SetBold(false) has another bit to spare:
    // bold with underline must become underline alone. The native font then has no traits, since
    // the underline is not one of them.
    font.SetUnderline();
    font.SetBold(false);
    EXPECT_EQ(AGNativeFontGetTraits(font.NativeFont()), 0u);
    EXPECT_EQ(font.GetStyle(), kAGFontStyleUnderline);

    font.SetName(AKString("Futura"), 14);
    EXPECT_EQ(AGNativeFontFamilyName(font.NativeFont()), AKString("URW Gothic"));
    EXPECT_EQ(AGNativeFontGetSize(font.NativeFont()), 14.0);

    font.Clear();
    EXPECT_EQ(font.GetName(), AKString(""));
    EXPECT_FALSE(font.IsValid());
}

TEST_F(FontTest, WithoutOption2NativeFontsAreMadeOnFirstUse)
{
    // Only sharing is on here, so neither the constructor nor a change of style makes a native
    // font.
    AGFont::LowInitialize(kAGFontOptionShareNative);
    AGFont font(AKString("Lucida Grande"), 10);
    EXPECT_FALSE(font.IsNativeComputed());
    font.SetStyle(kAGFontStyleItalic);
    EXPECT_FALSE(font.IsNativeComputed());
    // The order of these checks is the test. IsNativeComputed only looks, while IsValid needs the
    // native font and so makes it; asking IsValid any earlier would spoil the two checks before
    // it.
    EXPECT_TRUE(font.IsValid());
    EXPECT_TRUE(font.IsNativeComputed());
    AGFont copy(font);
    EXPECT_TRUE(copy.IsNativeComputed());
    EXPECT_EQ(copy.NativeFont(), font.NativeFont()) << "copies share the native font";
}

// Runs with the machinery stopped, so comparing, copying and assigning have to work on fonts that
// have no native font yet.
TEST_F(FontTest, EqualityAndCopies)
{
    AGFont a(AKString("Lucida Grande"), 12, kAGFontStyleBold);
    AGFont b(a);
    EXPECT_TRUE(a.IsEqual(b));
    b.SetSize(13);
    EXPECT_NE(a, b);
    b = a;
    EXPECT_EQ(a, b);
    b.SetName(AKString("lucida grande"));
    EXPECT_NE(a, b) << "names compare byte-wise";
    // Going through a reference makes the next line a self-assignment. An operator that cleared
    // its own fields before copying would lose the name here.
    AGFont& same = a;
    a = same;
    EXPECT_EQ(a.GetName(), AKString("Lucida Grande"));
}

TEST_F(FontTest, MulSizeRoundsToWholePointsWhenAsked)
{
    struct Case {
        double size, factor;
        bool round;
        double expected;
    };
    // Halves go up: 10 x 1.25 = 12.5 becomes 13 and 7 x 0.5 = 3.5 becomes 4, while 12.4 becomes
    // 12. Without rounding 12.6 stays as it is.
    Case const cases[] = {
        {10, 1.26, true, 13}, {10, 1.26, false, 12.6}, {10, 1.24, true, 12},
        {10, 1.25, true, 13}, {7, 0.5, true, 4},       {12, 1.0, true, 12},
    };
    for (Case const& c : cases) {
        AGFont font(AKString("Lucida Grande"), c.size);
        font.MulSize(c.factor, c.round);
        EXPECT_DOUBLE_EQ(font.GetSize(), c.expected) << c.size << " x " << c.factor;
    }
    AGFont font(AKString("Lucida Grande"), 10);
    font.MulSize(1.26);
    EXPECT_EQ(font.GetSize(), 13.0) << "rounding is the default";
}

// Boxes are given as x1, y1, x2, y2 with y growing upwards. Negative h and v mean left and bottom,
// 0 the middle, positive right and top, whatever their size. In the 20 by 20 box with ascent 9 and
// descent 3 the baseline lies at 0 + 3 = 3 for the bottom, 20 - 9 = 11 for the top, and 10 - (9 -
// 3) / 2 = 7 for the middle.
TEST(AGFontPlacement, BaselineStartInABox)
{
    struct Case {
        AGRect box;
        int h, v;
        double ascent, descent;
        AGPoint expected;
    };
    Case const cases[] = {
        {{0, 0, 20, 20}, 0, 0, 9, 3, {10, 7}},  {{0, 0, 20, 20}, -1, -1, 9, 3, {0, 3}},
        {{0, 0, 20, 20}, 1, 1, 9, 3, {20, 11}}, {{0, 0, 20, 20}, -5, 7, 9, 3, {0, 11}},
        {{0, 0, 5, 5}, 0, 0, 2, 1, {3, 2}},      // 2.5 rounds up; 2.5 - 0.5 = 2
        {{-5, -5, 0, 0}, 0, 0, 0, 0, {-2, -2}},  // -2.5 rounds towards +inf
        {{10, 0, 0, 20}, 0, 0, 9, 3, {5, 7}},    // reversed corners are not normalised
    };
    for (Case const& c : cases) {
        AGPoint at = AGFont::LowTextPosInBounds(c.box, c.h, c.v, c.ascent, c.descent);
        EXPECT_EQ(at, c.expected) << "h " << c.h << " v " << c.v << " -> " << at.x << ", " << at.y;
    }
}

TEST_F(StartedFontTest, PlacementUsesTheFontsMetrics)
{
    AGFont font(AKString("Lucida Grande"), 12);
    AGRect box{0, 0, 100, 40};
    for (int v : {-1, 0, 1}) {
        // The expected value gets the font's own ascent and descent, about 11.14 and 2.83 at 12
        // points, so a placement that used the size or the line height instead would differ.
        EXPECT_EQ(font.GetTextPosInBounds(box, 0, v),
                  AGFont::LowTextPosInBounds(box, 0, v, font.GetAscent(), font.GetDescent()));
    }
}

TEST_F(StartedFontTest, NamesMadeFromFileNamesMeasureAsTheirOwnCharacters)
{
    // "Łódź ♫" as engine path text measures as its UTF-16 characters, not
    // as the bytes of its escapes.
    AGFont font(AKString("Lucida Grande"), 12);
    AKUniChars units;
    for (unsigned short unit : {0x141, 0xF3, 0x64, 0x17A, 0x20, 0x266B})
        units.Push(unit);
    // The literal is split because a hex escape in C++ takes every hex digit that follows: the
    // digits 141 would run into \xF0, and the d into \x97.
    AGSize const shown = font.GetTextExtent(AKString("\xF0"
                                                     "141;\x97"
                                                     "d\xF0"
                                                     "17A; \xF0"
                                                     "266B;"));
    EXPECT_EQ(shown, font.GetUTextExtent(units));
    // Here the last group ends in a colon instead of a semicolon, and the text must come out wider
    // than the one where all groups are read as characters.
    EXPECT_LT(shown.width, font.GetTextExtent(AKString("\xF0"
                                                       "141;\x97"
                                                       "d\xF0"
                                                       "17A; \xF0"
                                                       "266A:"))
                               .width);
}

TEST_F(StartedFontTest, TruncationCutsInProportionOnce)
{
    AGFont font(AKString("Lucida Grande"), 12);
    AKString const ten("abcdefghij");
    double w = font.GetTextExtent(ten).width;
    ASSERT_GT(w, 0.0);
    struct Case {
        AKString text;
        double fraction;  // of the text's width
        char const* expected;
    };
    // The kept count is the length times the fraction, cut down: 10 x 0.99 gives 9 characters. At
    // 0.25 the count is 2 and only the dots remain, while the 3 of "abcd" at 0.75 are kept. The
    // dots come on top of the kept characters and are not measured again, so the result can be
    // wider than the width asked for. A width equal to the text's own cuts nothing.
    Case const cases[] = {
        {ten, 0.5, "abcde..."},  {ten, 0.25, "..."}, {ten, 1.0, "abcdefghij"},    {ten, 2.0, "abcdefghij"},
        {ten, 0.0, "..."},       {ten, -1.0, "..."}, {ten, 0.99, "abcdefghi..."}, {AKString("abcd"), 0.75, "abc..."},
        {AKString(""), 0.0, ""},
    };
    for (Case const& c : cases) {
        double textWidth = c.text.IsEmpty() ? 0.0 : font.GetTextExtent(c.text).width;
        // A negative fraction is only a marker for a fixed negative width; it is not multiplied.
        double width = c.fraction < 0 ? -5.0 : textWidth * c.fraction;
        EXPECT_EQ(font.GetTextTruncated(c.text, width), AKString(c.expected)) << c.text.c_str() << " at " << c.fraction;
    }
}

TEST_F(StartedFontTest, FamilyListIsSortedUniqueAndEveryNameCanBeMade)
{
    AKStringArray const& names = AGFont::GetFontNameList();
    ASSERT_FALSE(names.IsEmpty());
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    // adjacent_find sees only equal neighbours, so it proves the names unique only together with
    // the sort check above.
    EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end());
    EXPECT_NE(names.FindItemIndex(AKString("DejaVu Sans")), ATArray<AKString>::kNotFound);
    EXPECT_NE(names.FindItemIndex(AKString("URW Gothic")), ATArray<AKString>::kNotFound);
    // Lucida Grande can be asked for but is not listed, since it is a name that another family
    // answers to.
    EXPECT_EQ(names.FindItemIndex(AKString("Lucida Grande")), ATArray<AKString>::kNotFound);
    // The same address means that later calls return the same list object, so a caller may keep
    // the reference.
    EXPECT_EQ(&AGFont::GetFontNameList(), &names);

    // Listed families are found again under their own name, even with option 8 clear.
    AGFont::SetOption(kAGFontOptionAcceptOtherFamily | kAGFontOptionFallbackToDefault, false);
    for (AKString const& name : names) {
        EXPECT_TRUE(AGFont(name, 12).IsValid()) << name.c_str();
    }
}

// --- Start, stop and the pre-start list ---

TEST_F(FontTest, FontsMadeBeforeStartGetTheirNativeFontAtStartAndLoseItAtStop)
{
    // The machinery is stopped here, so the font has to be remembered for the start. The copy and
    // the assigned font below need places of their own, as each is checked by itself after the
    // start.
    AGFont early(AKString("Futura"), 11);
    AGFont copied(early);
    AGFont assigned;
    assigned = early;
    assigned = early;  // a second registration of the same font
    EXPECT_FALSE(AGFont::LowOutOfGlobalScopeFontsSmartHandler(kAGFontListQuery, nullptr));
    EXPECT_FALSE(early.IsNativeComputed());

    AGFont::LowInitialize(0x107);
    EXPECT_EQ(AGFont::GetOptions(), 0x07u) << "the low byte only";
    EXPECT_TRUE(AGFont::LowOutOfGlobalScopeFontsSmartHandler(kAGFontListQuery, nullptr));
    for (AGFont const* font : {&early, &copied, &assigned}) {
        EXPECT_TRUE(font->IsNativeComputed());
        EXPECT_NE(font->NativeFont(), nullptr);
    }
    EXPECT_TRUE(kAGFontDefault.IsValid());
    EXPECT_EQ(AGNativeFontGetSize(kAGFontDefault.NativeFont()), 24.0);

    // A second start only stores the options.
    AGFont::LowInitialize(0x0F);
    EXPECT_EQ(AGFont::GetOptions(), 0x0Fu);

    // The stop must reach the three early fonts as well as the cache. The font assigned twice must
    // come through this like the others.
    AGFont::LowTerminate();
    EXPECT_EQ(AGFont::GetOptions(), 0u);
    EXPECT_EQ(AGFont::LowCacheCount(), 0u);
    EXPECT_FALSE(AGFont::LowOutOfGlobalScopeFontsSmartHandler(kAGFontListQuery, nullptr));
    for (AGFont const* font : {&early, &copied, &assigned})
        EXPECT_FALSE(font->IsNativeComputed());
}

TEST_F(FontTest, FontsDestroyedBeforeStartAreForgotten)
{
    // Temporaries of every kind: constructed, copied, assigned, on the heap
    // (a pointer left on the list would be read after free by the start).
    {
        AGFont temporary(AKString("Lucida Grande"), 12);
    }
    {
        AGFont copy(kAGFontDefaultMini);
    }
    {
        AGFont assigned;
        assigned = kAGFontDefaultMini;
    }
    auto heap = std::make_unique<AGFont>(AKString("Futura"), 9, kAGFontStyleBold);
    // Copied while the heap font still lives and kept after it is gone, so its place on the list
    // must be its own and not its source's.
    AGFont kept(*heap);
    heap.reset();
    // The vector copies one temporary 40 times, so many fonts join and leave the list together, in
    // an order that need not match the one they came in.
    std::vector<AGFont> many(40, AGFont(AKString("Lucida Grande"), 10));
    many.clear();

    AGFont::LowInitialize(kStartOptions);
    EXPECT_TRUE(kept.IsNativeComputed());
    EXPECT_TRUE(kept.IsValid());
    AGFont::LowTerminate();
    EXPECT_FALSE(kept.IsNativeComputed());
}

TEST_F(FontTest, FontsMadeAfterStartAreNotRemembered)
{
    AGFont::LowInitialize(kStartOptions);
    // Made while the machinery runs, so it gets its native font at once and has no need of the
    // list. That is why the stop below does not touch it, unlike the early fonts of the tests
    // above.
    AGFont late(AKString("Lucida Grande"), 12);
    ASSERT_TRUE(late.IsNativeComputed());
    AGFont::LowTerminate();
    // It keeps its own native font; only the cache and the early fonts let go.
    EXPECT_TRUE(late.IsNativeComputed());
    EXPECT_TRUE(late.IsValid());
}

}  // namespace
