// Rule bars: styles and their conversions and texts, where ticks go and
// which carry labels on linear and logarithmic axes, degenerate bars and
// pages that must give up at once, and the drawn bar probed pixel by pixel.

#include "graphics/rulebars/AGRulebarRender.h"
#include "graphics/rulebars/AGRulebarStyle.h"

#include "graphics/cairo/AGBitmap.h"
#include "graphics/cairo/AGContext.h"
#include "graphics/text/AGFont.h"

#include "tests/graphics/support/AGPixelProbe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace {

// Labelled ticks as (position, label), and the unlabelled ticks counted
// between each label and the next.
struct TickSummary {
    std::vector<std::pair<double, std::string>> labels;
    std::vector<unsigned int> between;
};

TickSummary Summarise(ATArray<LRulerTick> const& ticks)
{
    TickSummary summary;
    unsigned int run = 0;
    for (LRulerTick const& tick : ticks) {
        if (tick.label[0] == 0) {
            ++run;
            continue;
        }
        if (!summary.labels.empty())
            summary.between.push_back(run);
        run = 0;
        summary.labels.emplace_back(tick.position, tick.label);
    }
    return summary;
}

ATArray<LRulerTick> Ticks(AGRulebarStyle const& style, double width, AGInterval visible, double digit = 7.0)
{
    ATArray<LRulerTick> ticks;
    AGRulebarRender::ComputeTicks(style, AGSize{width, 20}, visible, digit, &ticks);
    return ticks;
}

TEST(AGRulebarStyle, PredefinedStyles)
{
    struct Case {
        AGRulebarStyle const& style;
        char const* name;
        char const* unit;
        AGRulebarFormat format;
        int decimals;
        double factor;
    };
    Case const cases[] = {
        {kAGRulebarStyle_Raw, "Unit", "", 3, 2, 1},
        {kAGRulebarStyle_TimeSec, "Seconds", "[sec]", 3, 2, 0.01},
        {kAGRulebarStyle_TimeMillisec, "Milliseconds", "[ms]", 3, 1, 10},
        {kAGRulebarStyle_TimeTick, "Ticks", "[tick]", 3, 0, 0.6},
        {kAGRulebarStyle_TimeSample, "Samples", "[sample]", 1, 0, 441},
        {kAGRulebarStyle_TimeHMS, "HH:MM:SS", "[HMS]", 2, 2, 0.01},
        {kAGRulebarStyle_FreqHertz, "Hertz", "[Hz]", 3, 0, 50},
        {kAGRulebarStyle_FreqKHertz, "KiloHertz", "[kHz]", 3, 3, 0.05},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.style.GetName(), AKString(c.name));
        EXPECT_EQ(c.style.GetUnitLabel(), AKString(c.unit));
        EXPECT_EQ(c.style.GetFormat(), c.format);
        EXPECT_EQ(c.style.GetDecimals(), c.decimals);
        EXPECT_DOUBLE_EQ(c.style.GetFactor(), c.factor);
        EXPECT_EQ(c.style.GetOffset(), 0.0);
    }
    EXPECT_EQ(kAGRulebarStyle_TimeDefault, kAGRulebarStyle_TimeHMS);
    EXPECT_EQ(kAGRulebarStyle_FreqDefault, kAGRulebarStyle_FreqHertz);
    EXPECT_NE(kAGRulebarStyle_TimeSec, kAGRulebarStyle_TimeMillisec);

    // The logarithmic ones run from 50 Hz at map 0 to 20 kHz at map 441.
    for (AGRulebarStyle const* log : {&kAGRulebarStyle_LogFreqHertz, &kAGRulebarStyle_LogFreqKHertz}) {
        double const scale = log->GetUnitLabel() == AKString("[kHz]") ? 0.001 : 1.0;
        EXPECT_EQ(log->GetFormat(), kAGRulebarFormatLogarithmic);
        EXPECT_NEAR(log->FuncMapToRulerUnit(0), 50 * scale, 1e-12);
        EXPECT_NEAR(log->FuncMapToRulerUnit(441), 20000 * scale, 1e-9);
    }
    EXPECT_EQ(kAGRulebarStyle_LogFreqKHertz.GetDecimals(), 3);
}

TEST(AGRulebarStyle, ConversionsBothWays)
{
    AGRulebarStyle const shifted(AKString("Shifted"), AKString(""), 3, 1, 2.0, 10.0);
    AGRulebarStyle const log(AKString("Log"), AKString(""), 4, 0, 10.0, 100.0, 1000.0);  // x10 per 50 map units
    struct Case {
        AGRulebarStyle const& style;
        double map, ruler;
    };
    Case const cases[] = {
        {kAGRulebarStyle_TimeSec, 250, 2.5},
        {kAGRulebarStyle_FreqKHertz, 100, 5},
        {shifted, 0, 10},
        {shifted, -5, 0},
        {log, 0, 10},
        {log, 50, 100},
        {log, 100, 1000},
        {log, -50, 1},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << c.style.GetName().c_str() << " " << c.map);
        EXPECT_NEAR(c.style.FuncMapToRulerUnit(c.map), c.ruler, 1e-9);
        EXPECT_NEAR(c.style.FuncRulerToMapUnit(c.ruler), c.map, 1e-9);
    }
    // Logarithmic ruler values below 1 convert like 1.
    EXPECT_DOUBLE_EQ(log.FuncRulerToMapUnit(0.25), log.FuncRulerToMapUnit(1));
    EXPECT_DOUBLE_EQ(log.FuncRulerToMapUnit(-3), log.FuncRulerToMapUnit(1));
    // The low end is kept at 0.001 or more.
    EXPECT_EQ(AGRulebarStyle(AKString("L"), AKString(""), 4, 0, 0.0, 10.0, 1.0).GetOffset(), 0.001);
}

TEST(AGRulebarStyle, DefaultLogarithmicFrequencies)
{
    AGRulebarStyle const byDefault = AGRulebarStyle::CreateDefaultLogFreq(0);
    EXPECT_EQ(byDefault, AGRulebarStyle::CreateDefaultLogFreq(44100));
    EXPECT_EQ(byDefault, AGRulebarStyle::CreateDefaultLogFreq(-1));
    EXPECT_EQ(byDefault.GetName(), AKString("Hertz"));
    EXPECT_EQ(byDefault.GetUnitLabel(), AKString("[Hz]"));
    EXPECT_EQ(byDefault.GetDecimals(), 0);
    EXPECT_NEAR(byDefault.FuncMapToRulerUnit(0), 50, 1e-12);
    EXPECT_NEAR(byDefault.FuncMapToRulerUnit(430.6640625), 20000, 1e-9);
    EXPECT_NEAR(byDefault.FuncRulerToMapUnit(20000), 430.6640625, 1e-9);

    AGRulebarStyle const at96k = AGRulebarStyle::CreateDefaultLogFreq(96000);
    double const k = 96000 / 44100.0;
    EXPECT_NEAR(at96k.FuncMapToRulerUnit(0), 50 * k, 1e-9);
    EXPECT_NEAR(at96k.FuncMapToRulerUnit(48000 * 0.02 * 0.9765625), 20000 * k, 1e-7);
}

TEST(AGRulebarStyle, Texts)
{
    AGRulebarStyle const unknown(AKString("?"), AKString(""), 9, 2, 1, 0);
    struct Case {
        char const* what;
        AKString text;
        char const* expected;
    };
    Case const cases[] = {
        {"format 1 ignores decimals", kAGRulebarStyle_TimeSample.GetFormattedStringOfRulerValue(12.7, 3), "13"},
        {"style's decimals", kAGRulebarStyle_TimeSec.GetFormattedStringOfRulerValue(3.14159, -1), "3.14"},
        {"asked decimals", kAGRulebarStyle_TimeSec.GetFormattedStringOfRulerValue(3.14159, 3), "3.142"},
        {"hours, minutes, seconds", kAGRulebarStyle_TimeHMS.GetFormattedStringOfRulerValue(3725.5, -1), "1:02:05.50"},
        {"logarithmic", kAGRulebarStyle_LogFreqHertz.GetFormattedStringOfRulerValue(440, -1), "440"},
        {"map value", kAGRulebarStyle_FreqHertz.GetFormattedStringOfMapValue(10, -1), "500"},
        {"unknown format", unknown.GetFormattedStringOfRulerValue(1, 1), ""},
        {"delta as duration", kAGRulebarStyle_TimeHMS.GetFormattedStringOfDeltaRulerValue(75, 2), "1m15s"},
        {"delta of map value", kAGRulebarStyle_TimeHMS.GetFormattedStringOfDeltaMapValue(525, 0), "5.25s"},
        {"delta, other formats", kAGRulebarStyle_TimeSec.GetFormattedStringOfDeltaMapValue(150, 1), "1.5"},
    };
    for (Case const& c : cases)
        EXPECT_EQ(std::string(c.text.c_str()), c.expected) << c.what;
}

TEST(AGRulebarTicks, LinearAxesLabelByTheRoomOfALabel)
{
    // Digits 7 pixels wide: a label needs at least 40 pixels.
    struct Case {
        char const* name;
        double width;
        AGInterval visible;
        std::vector<std::pair<double, std::string>> labels;
        unsigned int between;  // unlabelled ticks between two labels
    };
    Case const cases[] = {
        {"600 px over 10 s: every second",
         600,
         {0, 1000},
         {{0, "0"},
          {60, "1"},
          {120, "2"},
          {180, "3"},
          {240, "4"},
          {300, "5"},
          {360, "6"},
          {420, "7"},
          {480, "8"},
          {540, "9"},
          {600, "10"}},
         0},
        {"100 px over 10 s: every 5 s", 100, {0, 1000}, {{0, "0"}, {50, "5"}, {100, "10"}}, 4},
        {"60 px over 1000 s: every 1000 s", 60, {0, 100000}, {{0, "0"}, {60, "1000"}}, 9},
        // Tens of steps per label's room: the coarser steps' table is read
        // within its ten entries.
        {"20 px over 10 s: every 50 s", 20, {0, 1000}, {{0, "0"}, {100, "50"}}, 4},
        {"a page not starting on a label: 1.5 s to 5.5 s over 200 px",
         200,
         {150, 550},
         {{-25, "1.0"}, {25, "2.0"}, {75, "3.0"}, {125, "4.0"}, {175, "5.0"}, {225, "6.0"}},
         9},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        ATArray<LRulerTick> const ticks = Ticks(kAGRulebarStyle_TimeSec, c.width, c.visible);
        TickSummary const summary = Summarise(ticks);
        EXPECT_EQ(summary.labels, c.labels);
        for (unsigned int n : summary.between)
            EXPECT_EQ(n, c.between);
        // The ticks between labels are evenly spread, and so many follow the
        // last label.
        EXPECT_EQ(ticks.Count(), c.labels.size() * (c.between + 1));
        if (c.between > 0) {
            double const spacing = (c.labels[1].first - c.labels[0].first) / (c.between + 1);
            EXPECT_NEAR(ticks[1].position, ticks[0].position + spacing, 0.5);
        }
    }
}

TEST(AGRulebarTicks, LogarithmicAxes)
{
    // One decade per 100 map units, from 1 to 1e8.
    AGRulebarStyle const log(AKString("Hertz"), AKString("[Hz]"), 4, 0, 1.0, 800.0, 1e8);

    // 200 pixels a decade: a tick at every unit of every decade, labels at 1
    // and 5 times each decade while 5 times it stays below a million.
    ATArray<LRulerTick> const wide = Ticks(log, 1600, {0, 800});
    TickSummary const summary = Summarise(wide);
    std::vector<std::string> labels;
    for (auto const& label : summary.labels)
        labels.push_back(label.second);
    EXPECT_EQ(labels, (std::vector<std::string>{"1", "5", "10", "50", "100", "500", "1000", "5000", "10000", "50000",
                                                "100000", "500000", "10e6", "10e7", "10e8"}));
    EXPECT_EQ(wide.Count(), 9u * 9u);
    auto tickAt = [&](double value) {
        double const position = std::floor(log.FuncRulerToMapUnit(value) * 2 + 0.5);
        for (LRulerTick const& tick : wide) {
            if (tick.position == position)
                return std::string(tick.label);
        }
        return std::string("(none)");
    };
    EXPECT_EQ(tickAt(1e6), "10e6");
    EXPECT_EQ(tickAt(5e5), "500000");
    EXPECT_EQ(tickAt(5e6), "") << "5 000 000 has a tick but no label";
    EXPECT_EQ(tickAt(3e2), "");

    // 20 pixels a decade: one label every p decades (p from the room a label
    // needs), unlabelled ticks at the decades between.
    ATArray<LRulerTick> const narrow = Ticks(log, 160, {0, 800});
    TickSummary const few = Summarise(narrow);
    std::vector<std::pair<double, std::string>> const expected = {{0, "1"}, {60, "1000"}, {120, "10e6"}, {180, "10e9"}};
    EXPECT_EQ(few.labels, expected);
    EXPECT_EQ(few.between, (std::vector<unsigned int>{2, 2, 2}));

    // Less than a decade and a bit (100 to 794) is drawn as a linear axis:
    // labels every 100 on the bar.
    ATArray<LRulerTick> const close = Ticks(log, 400, {200, 290});
    TickSummary const linear = Summarise(close);
    std::vector<std::string> values;
    for (auto const& label : linear.labels) {
        if (label.first >= 0 && label.first <= 400)
            values.push_back(label.second);
    }
    EXPECT_EQ(values, (std::vector<std::string>{"100", "200", "300", "400", "500", "600", "700"}));
}

TEST(AGRulebarTicks, DegenerateBarsAndPagesGiveUpAtOnce)
{
    double const nan = std::numeric_limits<double>::quiet_NaN();
    double const far = 1e9;
    double const next = std::nextafter(far, 2e9);
    AGRulebarStyle const flat(AKString("Flat"), AKString(""), 4, 0, 100.0, 10.0, 100.0);  // factor 1
    struct Case {
        char const* name;
        AGRulebarStyle const& style;
        double width;
        AGInterval visible;
        unsigned int atMost;
    };
    Case const cases[] = {
        {"under one pixel", kAGRulebarStyle_TimeSec, 0.3, {0, 1000}, 0},
        {"no width", kAGRulebarStyle_TimeSec, 0, {0, 1000}, 0},
        {"reversed page", kAGRulebarStyle_TimeSec, 100, {1000, 0}, 0},
        {"empty page", kAGRulebarStyle_TimeSec, 100, {5, 5}, 0},
        {"page of 1e-12 at 1e9", kAGRulebarStyle_Raw, 600, {far, far + 1e-12}, 0},
        {"page of one step at 1e9", kAGRulebarStyle_Raw, 600, {far, next}, 302},
        {"seconds, one step at 1e9", kAGRulebarStyle_TimeSec, 600, {far, next}, 302},
        {"not a number", kAGRulebarStyle_TimeSec, 600, {nan, 100}, 0},
        {"a logarithmic axis that does not grow", flat, 600, {0, 10}, 0},
        {"a huge bar", kAGRulebarStyle_TimeSec, 1e12, {0, 1000}, 1000},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        ATArray<LRulerTick> ticks;
        AGRulebarRender::ComputeTicks(c.style, AGSize{c.width, 20}, c.visible, 7, &ticks);
        EXPECT_LE(ticks.Count(), c.atMost);
    }
    ATArray<LRulerTick> ticks;
    AGRulebarRender::ComputeTicks(kAGRulebarStyle_TimeSec, AGSize{600, 0}, {0, 1000}, 7, &ticks);
    EXPECT_TRUE(ticks.IsEmpty()) << "no height";
}

// --- The drawn bar ---

class RulebarDrawTest : public ::testing::Test
{
protected:
    void SetUp() override { AGFont::LowInitialize(0x07); }
    void TearDown() override { AGFont::LowTerminate(); }

    static constexpr unsigned int kWidth = 400, kHeight = 24;
    static constexpr AGColor kText = 0xFF000080u;        // dark red
    static constexpr AGColor kTickColor = 0xFF804000u;   // dark blue-green
    static constexpr AGColor kBackground = 0xFFFFFFFFu;  // white
    static constexpr AGColor kHighlight = 0xFFC8C8C8u;   // light grey
    AGRulebarColors const fColors = {kText, kTickColor, kBackground, kHighlight};

    std::unique_ptr<AGBitmap> Draw(unsigned int flags, AGInterval highlight = {250, 500})
    {
        auto bitmap = std::make_unique<AGBitmap>(kWidth, kHeight, kAGBitmapOptionClear);
        AGRulebarRender::DrawHorizontalRulebar(bitmap->GetContextOfBitmap(), kAGRulebarStyle_TimeSec,
                                               AGRect{0, 0, kWidth, kHeight}, AGInterval{0, 1000}, highlight, flags,
                                               kAGRulebarTextFontDefault, fColors);
        return bitmap;
    }
};

// Whether any pixel of the rectangle (x2, y2 excluded) has the colour.
bool AnyPixel(AGBitmapBase const& bitmap, AGRect r, AGColor color)
{
    for (int y = int(r.y1); y < int(r.y2); ++y) {
        for (int x = int(r.x1); x < int(r.x2); ++x) {
            if (x >= 0 && y >= 0 && bitmap.GetPixelColor(unsigned(x), unsigned(y)) == color)
                return true;
        }
    }
    return false;
}

// The pixels of the rectangle drawn darker than the background by text.
unsigned int InkPixels(AGBitmapBase const& bitmap, AGRect r)
{
    unsigned int n = 0;
    for (int y = std::max(0, int(r.y1)); y < int(r.y2); ++y) {
        for (int x = std::max(0, int(r.x1)); x < std::min(int(bitmap.GetWidth()), int(r.x2)); ++x)
            n += bitmap.GetPixelColor(unsigned(x), unsigned(y)).GetGreen() < 160 ? 1 : 0;
    }
    return n;
}

TEST_F(RulebarDrawTest, BackgroundHighlightTicksAndLabels)
{
    auto bar = Draw(0);
    DumpForViewing(*bar, "rulebar");
    // 400 pixels over 10 s with digits of 7 pixels: labels every 2 s (80
    // pixels), an unlabelled tick every second between.
    AGFont const& font = kAGRulebarTextFontDefault;
    ASSERT_EQ(std::ceil(font.GetTextExtent(AKString("0")).width), 7.0);

    // The background, and the highlight from map 250 to 500: pixels 100 to 199.
    EXPECT_PIXEL(*bar, 60, 3, kBackground);
    EXPECT_PIXEL(*bar, 99, 3, kBackground);
    EXPECT_PIXEL(*bar, 100, 3, kHighlight);
    EXPECT_PIXEL(*bar, 150, 12, kHighlight);
    EXPECT_PIXEL(*bar, 199, 3, kHighlight);
    EXPECT_PIXEL(*bar, 200, 3, kBackground);

    // Ticks hang from the top: 5 pixels at the labels, 2 between.
    for (double x : {80.0, 160.0, 240.0}) {
        SCOPED_TRACE(x);
        EXPECT_TRUE(AnyPixel(*bar, AGRect{x - 1, 19, x + 1, 20}, kTickColor));
        EXPECT_TRUE(AnyPixel(*bar, AGRect{x - 1, 21, x + 1, 22}, kTickColor));
        EXPECT_FALSE(AnyPixel(*bar, AGRect{x - 1, 17, x + 1, 19}, kTickColor));
    }
    for (double x : {40.0, 120.0, 200.0}) {
        SCOPED_TRACE(x);
        EXPECT_TRUE(AnyPixel(*bar, AGRect{x - 1, 22, x + 1, 23}, kTickColor));
        EXPECT_FALSE(AnyPixel(*bar, AGRect{x - 1, 19, x + 1, 22}, kTickColor));
    }

    // Each label is centred on its tick, its baseline at (24 - 11) / 2 + 1;
    // the first one slides in to be whole: nothing is written left of the
    // bar's first pixel column but the frame.
    double const baseline = 7.5;
    double const zeroHalf = font.GetTextExtent(AKString("0")).width / 2.0;
    for (int seconds = 0; seconds <= 8; seconds += 2) {
        SCOPED_TRACE(seconds);
        double const centre = seconds == 0 ? zeroHalf + 1.0 : seconds * 40 + 1;
        EXPECT_GT(InkPixels(*bar, AGRect{centre - 5, baseline, centre + 5, baseline + 9}), 6u);
        // Nothing written between two labels (the unit label follows 8).
        if (seconds < 8) {
            EXPECT_EQ(InkPixels(*bar, AGRect{centre + 14, 1, centre + 66, 18}), 0u);
        }
    }

    // The unit label at the right end, and the frame round the bar.
    double const unitWidth = font.GetTextExtent(AKString("[sec]")).width;
    double const unitX = 400 - unitWidth - 8;
    EXPECT_GT(InkPixels(*bar, AGRect{unitX, baseline - 3, unitX + unitWidth, baseline + 10}), 10u);
    EXPECT_EQ(InkPixels(*bar, AGRect{399, 2, 400, 6}), 4u);
    EXPECT_EQ(InkPixels(*bar, AGRect{50, 0, 52, 1}), 2u);
}

TEST_F(RulebarDrawTest, FlagsLeaveOutTheUnitLabelAndTheFrame)
{
    double const unitWidth = kAGRulebarTextFontDefault.GetTextExtent(AKString("[sec]")).width;
    // Left of the last label ("10", slid in to end at the bar's edge).
    double const lastLabel = kAGRulebarTextFontDefault.GetTextExtent(AKString("10")).width;
    AGRect const unitBox = {400 - unitWidth - 8, 4, 400 - lastLabel - 3, 18};
    // The frame's one-pixel line is centred on the bar's edges.
    AGRect const rightEdge = {399, 2, 400, 6};
    AGRect const bottomEdge = {50, 0, 52, 1};
    struct Case {
        unsigned int flags;
        bool unit, frame;
    };
    Case const cases[] = {{0, true, true}, {1, true, false}, {2, false, true}, {3, false, false}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.flags);
        auto bar = Draw(c.flags);
        EXPECT_EQ(InkPixels(*bar, unitBox) > 10, c.unit);
        EXPECT_EQ(InkPixels(*bar, rightEdge) > 0, c.frame);
        EXPECT_EQ(InkPixels(*bar, bottomEdge) > 0, c.frame);
    }
    // No highlight for an empty interval or one off the page.
    for (AGInterval none : {AGInterval{300, 300}, AGInterval{500, 250}, AGInterval{2000, 3000}}) {
        auto bar = Draw(0, none);
        EXPECT_FALSE(AnyPixel(*bar, AGRect{0, 1, 400, 23}, kHighlight));
    }
}

TEST_F(RulebarDrawTest, TheLabelsAtBothEndsSlideInWhole)
{
    // Without unit label and frame: "0" at the left end and "10" at the
    // right end would be cut in half by the bar's edges.
    auto bar = Draw(3);
    DumpForViewing(*bar, "rulebar-ends");
    EXPECT_EQ(InkPixels(*bar, AGRect{0, 1, 1, 18}), 0u) << "the first label starts inside the bar";
    EXPECT_GT(InkPixels(*bar, AGRect{1, 1, 12, 18}), 6u) << "the first label shows";
    EXPECT_EQ(InkPixels(*bar, AGRect{399, 1, 400, 18}), 0u) << "the last label ends inside the bar";
    EXPECT_GT(InkPixels(*bar, AGRect{380, 1, 399, 18}), 10u) << "the last label shows";
    // A bar too narrow for two labels keeps the first.
    AGBitmap narrow(30, kHeight, kAGBitmapOptionClear);
    AGRulebarRender::DrawHorizontalRulebar(narrow.GetContextOfBitmap(), kAGRulebarStyle_TimeSec,
                                           AGRect{0, 0, 30, kHeight}, AGInterval{0, 1000}, AGInterval{}, 3,
                                           kAGRulebarTextFontDefault, fColors);
    EXPECT_EQ(InkPixels(narrow, AGRect{0, 1, 1, 18}), 0u);
}

// A label reads the time of its own tick: pages that start or end just
// before or after a labelled tick, at several zooms, never show a label
// whose tick lies outside the bar, nor slide one away from its tick, and
// the first labelled tick inside the bar keeps its label.
TEST_F(RulebarDrawTest, EveryLabelStandsAtTheTickOfTheTimeItReads)
{
    AGFont const& font = kAGRulebarTextFontDefault;
    double const digit = font.GetTextExtent(AKString("0")).width;
    struct Page {
        double width;
        double from, to;  // map units: a hundredth of a second
    };
    Page const pages[] = {
        {400, 620, 1220},  {400, 590, 1190},  {400, 601, 1201},   {400, 599, 1199},  // near 6 s
        {600, 130, 1330},  {600, 0, 700},     {600, 0, 701},      {600, 1, 699},     // near 0 s and the end
        {300, 6150, 6450}, {900, 20, 120020}, {250, 9990, 12010}, {1000, 5, 2995},   // other zooms
    };
    for (AGRulebarStyle const& style : {kAGRulebarStyle_TimeHMS, kAGRulebarStyle_TimeSec}) {
        for (Page const& page : pages) {
            SCOPED_TRACE(::testing::Message() << style.GetName().StdString() << " " << page.width << " px over ["
                                              << page.from << ", " << page.to << "]");
            ATArray<LRulerTick> ticks;
            AGRulebarRender::ComputeTicks(style, AGSize{page.width, kHeight}, AGInterval{page.from, page.to}, digit,
                                          &ticks);
            AKStringArray labels;
            AGPointArray centres;
            AGRulebarRender::PlaceLabels(ticks, page.width, font, &labels, &centres);
            ASSERT_EQ(labels.Count(), centres.Count());
            for (unsigned int i = 0; i < labels.Count(); ++i) {
                LRulerTick const* own = nullptr;
                for (LRulerTick const& tick : ticks) {
                    if (labels[i].StdString() == tick.label)
                        own = &tick;
                }
                ASSERT_NE(own, nullptr) << labels[i].StdString();
                double const half = font.GetTextExtent(labels[i]).width / 2.0;
                EXPECT_GE(own->position, 0.0) << labels[i].StdString();
                EXPECT_LE(own->position, page.width) << labels[i].StdString();
                // The tick lies under its label, to a pixel.
                EXPECT_LE(std::fabs(centres[i].x - own->position), half + 1.0) << labels[i].StdString();
                EXPECT_GE(centres[i].x - half, 0.0) << labels[i].StdString();
                EXPECT_LE(centres[i].x + half, page.width) << labels[i].StdString();
            }
            for (LRulerTick const& tick : ticks) {
                if (tick.label[0] != 0 && tick.position >= 0.0 && tick.position <= page.width) {
                    ASSERT_GT(labels.Count(), 0u);
                    EXPECT_EQ(labels[0].StdString(), tick.label) << "the first labelled tick inside keeps its label";
                    break;
                }
            }
        }
    }

    // Drawn: a page from 6.2 s shows nothing at its left edge, where 6 s is not.
    AGBitmap bar(400, kHeight, kAGBitmapOptionClear);
    AGRulebarRender::DrawHorizontalRulebar(bar.GetContextOfBitmap(), kAGRulebarStyle_TimeHMS,
                                           AGRect{0, 0, 400, kHeight}, AGInterval{620, 1220}, AGInterval{}, 3, font,
                                           fColors);
    DumpForViewing(bar, "rulebar-page-from-6.2s");
    EXPECT_EQ(InkPixels(bar, AGRect{0, 1, 20, 18}), 0u);
}

// A scrolled rule bar is drawn as tiles of one page put side by side: over
// a strip of four pages, every label shows once, whole and beside its own
// tick, also those on the edges between tiles; only the strip's own ends
// slide their labels in.
TEST_F(RulebarDrawTest, TilesSideBySideShowEachLabelOnceBesideItsTick)
{
    AGFont const& font = kAGRulebarTextFontDefault;
    double const digit = font.GetTextExtent(AKString("0")).width;
    constexpr int kTiles = 4, kPage = 400;
    for (AGRulebarStyle const& style : {kAGRulebarStyle_TimeHMS, kAGRulebarStyle_TimeSec}) {
        SCOPED_TRACE(style.GetName().StdString());
        // Ink per column of the strip, in the labels' rows, and the centres
        // the labelled ticks give their labels.
        std::vector<unsigned int> ink(kTiles * kPage, 0);
        std::vector<double> ticks;
        std::vector<double> widths;
        for (int t = 0; t < kTiles; ++t) {
            AGInterval const content = {double(t * kPage), double((t + 1) * kPage)};
            unsigned int flags = kAGRulebarFlagNoFrame | kAGRulebarFlagNoUnitLabel;
            flags |= t > 0 ? kAGRulebarFlagContinuesBefore : 0;
            flags |= t + 1 < kTiles ? kAGRulebarFlagContinuesAfter : 0;
            AGBitmap tile(kPage, kHeight, kAGBitmapOptionClear);
            AGRulebarRender::DrawHorizontalRulebar(tile.GetContextOfBitmap(), style, AGRect{0, 0, kPage, kHeight},
                                                   content, AGInterval{}, flags, font, fColors);
            DumpForViewing(tile, ("rulebar-tile-" + std::to_string(t)).c_str());
            for (int x = 0; x < kPage; ++x)
                ink[size_t(t * kPage + x)] = InkPixels(tile, AGRect{double(x), 1, double(x + 1), 18});
            ATArray<LRulerTick> own;
            AGRulebarRender::ComputeTicks(style, AGSize{kPage, kHeight}, content, digit, &own);
            for (LRulerTick const& tick : own) {
                // A tick on the edge between two tiles belongs to the later one.
                bool const owned = tick.position >= 0.0 && (tick.position < kPage || t + 1 == kTiles);
                if (tick.label[0] != 0 && owned && tick.position <= kPage) {
                    ticks.push_back(t * kPage + tick.position);
                    widths.push_back(font.GetTextExtent(AKString(tick.label)).width);
                }
            }
        }
        // The runs of inked columns: one per label (the gaps inside a label
        // are a few pixels; between labels, tens).
        std::vector<std::pair<int, int>> runs;
        for (int x = 0; x < kTiles * kPage; ++x) {
            if (ink[size_t(x)] == 0)
                continue;
            if (!runs.empty() && x - runs.back().second <= 6)
                runs.back().second = x + 1;
            else
                runs.push_back({x, x + 1});
        }
        ASSERT_GE(ticks.size(), size_t(2 * kTiles));
        ASSERT_EQ(runs.size(), ticks.size()) << "one label for each labelled tick";
        for (size_t i = 0; i < runs.size(); ++i) {
            SCOPED_TRACE(::testing::Message() << "tick at " << ticks[i]);
            double const centre = (runs[i].first + runs[i].second) / 2.0;
            EXPECT_LE(runs[i].second - runs[i].first, widths[i] + 2.0) << "one label, not two run together";
            if (i == 0) {
                EXPECT_GE(runs[i].first, 1) << "the strip's first label slides in whole";
                EXPECT_LE(runs[i].first, 3) << "the strip's first label slides in whole";
            } else if (i + 1 == runs.size()) {
                EXPECT_LE(runs[i].second, kTiles * kPage - 1) << "the strip's last label slides in whole";
                EXPECT_GE(runs[i].second, kTiles * kPage - 3) << "the strip's last label slides in whole";
            } else {
                EXPECT_LE(std::fabs(centre - (ticks[i] + 1.0)), 2.0) << "each label centred on its tick";
            }
        }
    }
}

TEST_F(RulebarDrawTest, VerticalBarRunsUpwardsWithItsTopOnTheLeft)
{
    AGBitmap bitmap(kHeight, kWidth, kAGBitmapOptionClear);
    AGRulebarRender::DrawVerticalRulebar(bitmap.GetContextOfBitmap(), kAGRulebarStyle_TimeSec,
                                         AGRect{0, 0, kHeight, kWidth}, AGInterval{0, 1000}, AGInterval{250, 500}, 0,
                                         kAGRulebarTextFontDefault, fColors);
    DumpForViewing(bitmap, "rulebar-vertical");
    // Bar point (x, y) is pixel (24 - y, x).
    EXPECT_PIXEL(bitmap, 21, 60, kBackground);
    EXPECT_PIXEL(bitmap, 21, 150, kHighlight);
    EXPECT_PIXEL(bitmap, 21, 210, kBackground);
    EXPECT_TRUE(AnyPixel(bitmap, AGRect{2, 79, 4, 81}, kTickColor)) << "a labelled tick hangs from the left side";
    EXPECT_FALSE(AnyPixel(bitmap, AGRect{6, 79, 8, 81}, kTickColor));
}

TEST_F(RulebarDrawTest, NothingForADegenerateBar)
{
    AGBitmap bitmap(kWidth, kHeight, kAGBitmapOptionClear);
    AGContext context = bitmap.GetContextOfBitmap();
    for (AGRect r : {AGRect{0, 0, 0.3, 24}, AGRect{0, 0, 400, 0}, AGRect{400, 0, 0, 24}})
        AGRulebarRender::DrawHorizontalRulebar(context, kAGRulebarStyle_TimeSec, r, AGInterval{0, 1000},
                                               AGInterval{0, 0}, 0, kAGRulebarTextFontDefault, fColors);
    EXPECT_EQ(CountPixels(bitmap, kProbeClear), kWidth * kHeight);
}

}  // namespace
