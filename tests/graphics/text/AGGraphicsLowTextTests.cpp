// Text measures: one line is the sum of its glyphs' advances by the font
// size; several lines are the ink of all lines, a line height apart, with
// every CR and every LF ending a line; the line height of the font.

#include "graphics/text/AGGraphicsLowText.h"

#include "graphics/text/AGFont.h"
#include "graphics/text/internal/AGTextLayout.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

AKUniChars Units(std::initializer_list<unsigned short> units) { return AKUniChars(units); }

class TextMeasureTest : public ::testing::Test
{
protected:
    void SetUp() override { AGFont::LowInitialize(0x07); }
    void TearDown() override { AGFont::LowTerminate(); }

    AGFont fFont{AKString("Lucida Grande"), 12};
};

TEST(AGGraphicsLowText, LineBreaksAreCarriageReturnsAndLineFeeds)
{
    struct Case {
        AKUniChars text;
        bool multiLine;
    };
    Case const cases[] = {
        {Units({}), false},  {Units({'a', 'b'}), false},        {Units({'a', 10}), true},
        {Units({13}), true}, {Units({'a', 13, 10, 'b'}), true}, {Units({0x2028}), false},  // only CR and LF count
    };
    for (Case const& c : cases)
        EXPECT_EQ(AGGraphicsLow::IsOneAtLeastCharCR(c.text), c.multiLine) << c.text.Count() << " units";
}

TEST_F(TextMeasureTest, OneLineIsTheSumOfAdvancesByTheSize)
{
    AGSize abc = fFont.GetTextExtent(AKString("abc"));
    double sum = 0.0;
    for (char const* one : {"a", "b", "c"}) {
        AGSize size = fFont.GetTextExtent(AKString(one));
        EXPECT_EQ(size.height, 12.0);
        EXPECT_GT(size.width, 0.0);
        sum += size.width;
    }
    EXPECT_DOUBLE_EQ(abc.width, sum);
    EXPECT_EQ(abc.height, 12.0);
    EXPECT_DOUBLE_EQ(fFont.GetTextExtent(AKString("a b")).width,
                     sum - fFont.GetTextExtent(AKString("c")).width + fFont.GetTextExtent(AKString(" ")).width);

    AGFont twice(fFont);
    twice.SetSize(24);
    EXPECT_DOUBLE_EQ(twice.GetTextExtent(AKString("abc")).width, 2 * abc.width);
    EXPECT_EQ(twice.GetTextExtent(AKString("abc")).height, 24.0);

    EXPECT_EQ(fFont.GetTextExtent(AKString("")), (AGSize{0, 0}));
    EXPECT_EQ(AGGraphicsLow::AGFontGetUTextExtent(AGFont(), Units({'a'})), (AGSize{0, 0}));
}

TEST_F(TextMeasureTest, EngineTextIsMeasuredAsItsUnicodeCharacters)
{
    // Mac Roman 0x8E is e acute.
    AGSize engine = fFont.GetTextExtent(AKString("\x8E"));
    EXPECT_GT(engine.width, 0.0);
    EXPECT_EQ(engine, fFont.GetUTextExtent(Units({0xE9})));
}

TEST_F(TextMeasureTest, SurrogatePairsMapToOneGlyph)
{
    AGNativeFont native = fFont.NativeFont();
    unsigned short const units[] = {'A', 0xD83D, 0xDE00, 0xDC00, 0xD800, 'B'};
    AGTextLayout layout;
    layout.Layout(native, units, 6, false);
    std::vector<unsigned int> const& glyphs = layout.Glyphs();
    ASSERT_EQ(glyphs.size(), 5u) << "the pair is one character";
    EXPECT_EQ(glyphs[0], AGNativeFontGetGlyph(native, 'A'));
    EXPECT_EQ(glyphs[1], AGNativeFontGetGlyph(native, 0x1F600));
    EXPECT_EQ(glyphs[2], 0u) << "a lone low surrogate";
    EXPECT_EQ(glyphs[3], 0u) << "a high surrogate without its pair";
    EXPECT_EQ(glyphs[4], AGNativeFontGetGlyph(native, 'B'));
    EXPECT_NE(glyphs[4], 0u);
}

TEST_F(TextMeasureTest, SeveralLinesAreTheInkOfAllLines)
{
    double lineHeight = fFont.GetLineHeight();
    ASSERT_GT(lineHeight, 0.0);
    // "x" then a line feed: one inked line (the second is empty).
    AGSize x = fFont.GetUTextExtent(Units({'x', 10}));
    EXPECT_GT(x.width, 0.0);
    EXPECT_LT(x.width, fFont.GetTextExtent(AKString("x")).width) << "ink, not advance";
    EXPECT_GT(x.height, 0.0);
    EXPECT_LT(x.height, 12.0);

    struct Case {
        AKUniChars text;
        double height;  // in ink heights of x plus line heights
        double lines;
    };
    Case const cases[] = {
        {Units({10, 'x'}), 1, 0},           // the empty first line has no ink
        {Units({'x', 10, 'x'}), 1, 1},      // LF
        {Units({'x', 13, 'x'}), 1, 1},      // CR
        {Units({'x', 13, 10, 'x'}), 1, 2},  // CR LF: an empty line between
        {Units({'x', 10, 10, 10, 'x', 10}), 1, 3},
    };
    for (Case const& c : cases) {
        AGSize size = fFont.GetUTextExtent(c.text);
        EXPECT_DOUBLE_EQ(size.height, c.height * x.height + c.lines * lineHeight) << c.text.Count() << " units";
        EXPECT_DOUBLE_EQ(size.width, x.width);
    }
    EXPECT_EQ(fFont.GetUTextExtent(Units({10})), (AGSize{0, 0}));
    EXPECT_EQ(fFont.GetUTextExtent(Units({' ', 13, ' '})), (AGSize{0, 0}));

    // The widest line sets the width.
    AGSize wide = fFont.GetUTextExtent(Units({'x', 10, 'x', 'x', 'x'}));
    EXPECT_GT(wide.width, 2.5 * x.width);
}

TEST_F(TextMeasureTest, LineHeightFollowsTheMetrics)
{
    EXPECT_DOUBLE_EQ(AGGraphicsLow::AGFontGetLineHeight(fFont),
                     fFont.GetAscent() + fFont.GetDescent() + fFont.GetLeading());
    EXPECT_EQ(AGGraphicsLow::AGFontGetLineHeight(AGFont()), 0.0);
    EXPECT_EQ(AGGraphicsLow::AGFontGetLineHeight(AGFont(AKString("Lucida Grande"), 0)), 0.0);
}

}  // namespace
