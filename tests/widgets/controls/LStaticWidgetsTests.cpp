// Static widgets and number formatters: texts, numbers in any locale,
// picture states, separator placement, drawing under and over 8 units, and
// touches falling through to the panel behind.

#include "widgets/controls/LNumberFormater.h"
#include "widgets/controls/LSeparator.h"
#include "widgets/controls/LStaticPanel.h"
#include "widgets/controls/LStaticPicture.h"
#include "widgets/controls/LStaticText.h"

#include "tests/support/LogCapture.h"
#include "tests/widgets/controls/LControlFixtures.h"

#include <clocale>

namespace {

// Tests number formatting and the widgets that show something: texts, pictures, separators and
// panels. The formatter tests need no renderer and compare strings, while the others build their
// widgets on the fixture's renderer. Where a setter reports a change, its return value is checked
// together with the getter. Only the drawing test looks at pixels: it sets up its widgets, calls
// Draw() once and probes that frame. These two colours are the back and border colours of the
// style it uses.
constexpr AGColor kRed = AGColor::FromRGBA(255, 0, 0, 255);
constexpr AGColor kGreen = AGColor::FromRGBA(0, 255, 0, 255);

std::string Text(AKString const& s) { return std::string(s.c_str()); }

// Switches the numeric locale to one with a decimal comma while it lives.
class CommaLocale
{
public:
    // With nullptr, setlocale only returns the current name. The name is copied into a string at
    // once, because the next setlocale call may overwrite the storage behind the returned pointer.
    CommaLocale() : fSaved(std::setlocale(LC_NUMERIC, nullptr))
    {
        // When the locale is not installed, setlocale returns nullptr and changes nothing, so the
        // test then runs under the locale it found.
        fSwitched = std::setlocale(LC_NUMERIC, "de_DE.utf8") != nullptr;
    }
    // The locale belongs to the whole process, so without this later tests would also format with
    // a comma.
    ~CommaLocale() { std::setlocale(LC_NUMERIC, fSaved.c_str()); }
    bool IsSwitched() const { return fSwitched; }

private:
    std::string fSaved;
    bool fSwitched;
};

using LStaticWidgetsTest = LControlTest;

}  // namespace

TEST(LNumberFormaterTest, FormatsTakeOneNumberWithADotInAnyLocale)
{
    CommaLocale comma;
    SCOPED_TRACE(comma.IsSwitched() ? "under a decimal-comma locale" : "no decimal-comma locale installed");
    // In "%+08.2f dB" the zeros fill up after the sign to 8 characters, so -3.25 gives "-0003.25".
    // "%%" prints a percent sign and takes no argument, and a format without any conversion counts
    // as valid.
    struct Case {
        char const* format;
        double value;
        char const* text;
    } const cases[] = {
        {"%.3lf", 1.5, "1.500"}, {"x %.3lf", 1.5, "x 1.500"},     {"%+08.2f dB", -3.25, "-0003.25 dB"},
        {"%g%%", 12.5, "12.5%"}, {"no number", 7.0, "no number"},
    };
    for (Case const& c : cases) {
        LNumberFormaterStandard formatter{AKString(c.format)};
        EXPECT_TRUE(formatter.IsFormatValid()) << c.format;
        EXPECT_EQ(Text(formatter.GetFormatted(c.value)), c.text) << c.format;
    }
    EXPECT_EQ(Text(LFormatValueDefault(2.0)), "2.000000");
}

TEST(LNumberFormaterTest, FormatsThatWouldReadMoreThanOneDoubleAreRefused)
{
    // Has to exist before the first formatter is built, or the lines logged by the constructors
    // would be missed.
    LogCapture log;
    // "%s" and "%n" want pointers, "%d" an int, "%Lf" a long double and "%f %f" a second number;
    // "%" and "%.2" lack their conversion letter.
    for (char const* format : {"%s", "%d", "%f %f", "%Lf", "%n", "%", "%.2"}) {
        LNumberFormaterStandard formatter{AKString(format)};
        EXPECT_FALSE(formatter.IsFormatValid()) << format;
        // A refused format falls back to the default one, with six decimals.
        EXPECT_EQ(Text(formatter.GetFormatted(1.0)), "1.000000") << format;
    }
    // One line for each of the seven formats: formatting with a refused one logs nothing more.
    EXPECT_EQ(log.Lines().size(), 7u);
}

TEST_F(LStaticWidgetsTest, NumericTextShowsItsValueThroughItsFormatter)
{
    LStaticTextNum number(renderer.Main(), AKString("TestNumber"));
    EXPECT_TRUE(number.GetText().IsEmpty());
    // An unchanged value is not formatted, so the text stays empty instead of becoming "0.000000".
    EXPECT_FALSE(number.SetValue(0.0)) << "the value is 0 already";
    EXPECT_TRUE(number.GetText().IsEmpty());
    EXPECT_TRUE(number.SetValue(1.0));
    EXPECT_EQ(Text(number.GetText()), "1.000000");

    // Setting a formatter formats the held value again, without a new SetValue.
    number.SetNumberFormater(AKString("x %.3lf"));
    EXPECT_EQ(Text(number.GetText()), "x 1.000");
    number.SetValue(1.5);
    EXPECT_EQ(Text(number.GetText()), "x 1.500");
    // The cast selects the pointer overload, since the same name also takes a format string. Null
    // brings the default format back.
    number.SetNumberFormater(static_cast<LNumberFormater*>(nullptr));
    EXPECT_EQ(Text(number.GetText()), "1.500000");
}

TEST_F(LStaticWidgetsTest, TextExtentIsMeasuredOncePerChange)
{
    LStaticText text(renderer.Main(), AKString("TestText"));
    EXPECT_EQ(text.GetTextExtent().width, 0.0);
    EXPECT_TRUE(text.SetText(AKString("Hello")));
    EXPECT_FALSE(text.SetText(AKString("Hello")));
    AGSize const hello = text.GetTextExtent();
    EXPECT_GT(hello.width, 0.0);
    text.SetText(AKString("Hello, world"));
    // A measurement kept from "Hello" would give equal widths here, so this shows that a new text
    // discards the old one.
    EXPECT_GT(text.GetTextExtent().width, hello.width);
}

TEST_F(LStaticWidgetsTest, PictureStatesAndSeparatorPlaces)
{
    LStaticPicture picture(renderer.Main(), AKString("TestPicture"));
    EXPECT_TRUE(picture.SetState(9));
    // States above 3 are held at 3, which is why setting 3 next reports no change.
    EXPECT_EQ(picture.GetState(), 3u);
    EXPECT_FALSE(picture.SetState(3));

    LSeparator separator(renderer.Main(), AKString("TestSeparator"));
    AGRect const r{10, 20, 110, 60};
    // The edges are bits, and one unit of thickness lies inside the bounds. 0x5 holds 0x1 and 0x4,
    // and 0x1 wins with x 10 to 11; 0x4 alone gives 109 to 110. Likewise 0x2 wins over 0x8 in 0xA,
    // with y 59 to 60. Without a bit the bounds are null.
    struct Case {
        unsigned int edges;
        AGRect bounds;
    } const cases[] = {
        {0x5, AGRect{10, 20, 11, 60}},
        {0x4, AGRect{109, 20, 110, 60}},
        {0xA, AGRect{10, 59, 110, 60}},
        {0x8, AGRect{10, 20, 110, 21}},
        {0x0, kAGNullRect},
    };
    for (Case const& c : cases) {
        separator.SetPlaceInBounds(r, c.edges);
        EXPECT_EQ(separator.GetBounds(), c.bounds) << c.edges;
    }
}

TEST_F(LStaticWidgetsTest, DrawingUnderAndOverEightUnits)
{
    AKDictionary const look = LStyle({{"NormalBackColor", LText("(255;0;0;255)")},
                                      {"NormalFillColor", LText("(255;255;255;255)")},
                                      {"BorderColor", LText("(0;255;0;255)")},
                                      {"BorderSize", LReal(2.0)}});
    LStaticText small(renderer.Main(), AKString("TestText"));
    // Only 6 units wide but 30 high: being under 8 in one direction is enough to count as small.
    small.SetBounds(AGRect{10, 10, 16, 40});
    small.SetAppearence(look);
    small.SetText(AKString("Label"));
    LStaticText big(renderer.Main(), AKString("TestText"));
    big.SetBounds(AGRect{40, 10, 120, 40});
    big.SetAppearence(look);
    big.SetText(AKString("Label"));

    // A square separator draws a horizontal line at its middle.
    LSeparator separator(renderer.Main(), AKString("TestSeparator"));
    separator.SetBounds(AGRect{140, 20, 180, 60});
    separator.SetAppearence(LStyle({{"NormalStrokeColor", LText("(0;0;255;255)")}, {"NormalSize", LReal(2.0)}}));

    LStaticPanel panel(renderer.Main(), AKString("TestPanel"));
    panel.SetBounds(AGRect{185, 80, 195, 90});
    panel.SetAppearence(look);

    AGLPixels const frame = Draw();
    EXPECT_EQ(frame.At(13, 25), kRed) << "a small text shows its back colour";
    // The scan reaches 2 units beyond the text on each side, so a border drawn around the outside
    // would be found too.
    for (int y = 8; y < 42; ++y) {
        for (int x = 8; x < 18; ++x)
            ASSERT_NE(frame.At(x, y), kGreen) << "and no border, at " << x << ", " << y;
    }
    EXPECT_EQ(small.GetContentCache().GetCachedImage(), nullptr);
    EXPECT_NE(big.GetContentCache().GetCachedImage(), nullptr) << "a large one draws its text";
    EXPECT_EQ(frame.At(40, 25), kGreen) << "and its border";

    AGColor const blue = AGColor::FromRGBA(0, 0, 255, 255);
    EXPECT_EQ(frame.At(160, 40), blue);
    EXPECT_EQ(frame.At(160, 30), kLAppearDefaultMainBackgroundColor) << "not a vertical line";
    EXPECT_EQ(frame.At(140, 40), kLAppearDefaultMainBackgroundColor) << "stopping 2 units short of the ends";
    EXPECT_EQ(frame.At(190, 85), kRed);
}

TEST_F(LStaticWidgetsTest, TouchesFallThroughToThePanelBehind)
{
    // Created first, so that the text lies in front of it. The click at (30, 30) is over the text,
    // its child picture and this panel.
    LTestPanel behind(renderer.Main(), AGRect{0, 0, 200, 100});
    behind.catchesTouch = true;
    LStaticText text(renderer.Main(), AKString("TestText"));
    text.SetBounds(AGRect{20, 20, 120, 60});
    LStaticPicture picture(&text, AKString("TestPicture"));
    picture.SetBounds(AGRect{0, 0, 40, 40});
    Click(AGPoint{30, 30});
    EXPECT_EQ(behind.TouchStates(), (std::vector<LTouchState>{kLTouchDown, kLTouchUp}));
}
