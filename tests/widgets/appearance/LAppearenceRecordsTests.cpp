// Appearance records: strict value typing, clamps, defaults of each kind,
// picture keys and the written-back dictionaries.

#include "foundation/text/AKTextForms.h"
#include "foundation/values/AKDictionary.h"
#include "graphics/text/AGFont.h"
#include "widgets/appearance/LAppearRecords.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

// Exercises the appearance records from outside: a style dictionary goes in through
// SetAsDictionary, and the result is read from what GetAsDictionary writes back or, in a few
// tests, from the record's fields. Small builders give each value an explicit type, because a
// record treats an integer and a real as different things. A table of factories lets the general
// rules run over many record kinds, while case tables pin down single defaults, limits and picture
// keys. Records are made fresh inside each test, so the tests share nothing that changes and can
// run in any order.
AKValue Real(double x)
{
    AKValue v;
    v.SetasFloat(x);
    return v;
}

// Takes a long long so that cases can hand over numbers wider than 32 bits, such as 1LL << 32. It
// is not interchangeable with Real: Integer(2) given for "BorderSize" is ignored, where Real(2.0)
// is stored.
AKValue Integer(long long x)
{
    AKValue v;
    v.SetasInteger(x);
    return v;
}

AKValue String(char const* s)
{
    AKValue v;
    v.SetasAKString(AKString(s));
    return v;
}

AKValue Bool(bool b)
{
    AKValue v;
    v.SetasBool(b);
    return v;
}

// Builds a style with a single key. Because a record leaves fields alone when their key is absent,
// any change after passing this in comes from that one key.
AKDictionary One(char const* key, AKValue const& value)
{
    AKDictionary d;
    d.SetValue(key, value);
    return d;
}

// Starts from an empty dictionary, since GetAsDictionary adds to its target and leaves foreign
// keys there. Two results can therefore be compared as wholes, with nothing in them but the
// record's own keys.
AKDictionary Written(LAppearence const& record)
{
    AKDictionary d;
    record.GetAsDictionary(&d);
    return d;
}

// Holds a factory rather than a record, so that a test can make several independent records of one
// kind, as the read-back test does for its source and its copy. The name serves only to label
// failures.
struct Kind {
    char const* name;
    std::function<std::unique_ptr<LAppearence>()> make;
};

// Feeds the tests that must hold for all kinds, so a new record class needs a row here to be
// covered by them. The button appears with one and with three pictures because its keys differ:
// one picture is written as "PictureName", three as "PictureName0" to "PictureName2".
std::vector<Kind> const& AllKinds()
{
    static std::vector<Kind> const sKinds = {
        {"Base", [] { return std::make_unique<LAppearBase>(); }},
        {"WithText", [] { return std::make_unique<LAppearWithText>(); }},
        {"Button1", [] { return std::make_unique<LAppearButton>(1); }},
        {"Button3", [] { return std::make_unique<LAppearButton>(3); }},
        {"PopupMenu", [] { return std::make_unique<LAppearPopupMenu>(); }},
        {"StaticText", [] { return std::make_unique<LAppearStaticText>(); }},
        {"NumericBox", [] { return std::make_unique<LAppearNumericBox>(); }},
        {"StaticPicture", [] { return std::make_unique<LAppearStaticPicture>(); }},
        {"Slider", [] { return std::make_unique<LAppearSlider>(); }},
        {"SandwichScroller", [] { return std::make_unique<LAppearSandwichScroller>(); }},
        {"SimpleBlink", [] { return std::make_unique<LAppearSimpleBlink>(); }},
        {"SimpleHilite", [] { return std::make_unique<LAppearSimpleHilite>(); }},
        {"Slate", [] { return std::make_unique<LAppearSlate>(); }},
        {"Scrollbar", [] { return std::make_unique<LAppearScrollbar>(); }},
        {"Rulebar", [] { return std::make_unique<LAppearRulebar>(); }},
        {"Separator", [] { return std::make_unique<LAppearSeparator>(); }},
        {"Drawer", [] { return std::make_unique<LAppearDrawer>(); }},
    };
    return sKinds;
}

TEST(LAppearenceRecordsTest, AnEmptyDictionaryLeavesEveryKindAsItWas)
{
    for (Kind const& kind : AllKinds()) {
        SCOPED_TRACE(kind.name);
        std::unique_ptr<LAppearence> record = kind.make();
        // Taken before any update, so the expectation is whatever this kind starts with and needs
        // no list of its defaults here.
        AKDictionary const defaults = Written(*record);
        record->SetAsDictionary(AKDictionary());
        EXPECT_EQ(Written(*record), defaults);

        // Values read earlier stay too: an empty update is no reset.
        AKDictionary changed;
        // 2.5 lies inside the 0 to 3 range and differs from the usual 1.0, so it is stored
        // unclamped and a reset would show.
        changed.SetValue("BorderSize", Real(2.5));
        changed.SetValue("BaseStyle", String("Other"));
        record->SetAsDictionary(changed);
        AKDictionary const before = Written(*record);
        record->SetAsDictionary(AKDictionary());
        EXPECT_EQ(Written(*record), before);
        // Keeps the comparison above from passing for nothing: had the first update been ignored,
        // before and after would be equal as well.
        EXPECT_EQ(before.GetValue("BorderSize"), Real(2.5));
    }
}

TEST(LAppearenceRecordsTest, EveryKindReadsBackWhatItWrites)
{
    // One large style serves all the kinds, since a record ignores the keys it does not know. The
    // check walks the written keys, not the style's, so those extra entries are never looked at.
    for (Kind const& kind : AllKinds()) {
        SCOPED_TRACE(kind.name);
        std::unique_ptr<LAppearence> source = kind.make();
        // A style setting every known key to a value inside its range and
        // away from every default.
        AKDictionary style;
        style.SetValue("BaseStyle", String("Parent"));
        style.SetValue("BorderShape", Integer(1));
        style.SetValue("BorderSize", Real(2.5));
        style.SetValue("BorderColor", String("(1;2;3;4)"));
        style.SetValue("ContentInset", Real(7.0));
        style.SetValue("NormalSize", Real(0.5));
        style.SetValue("NormalBackColor", String("(5;6;7)"));
        style.SetValue("NormalFillColor", String("(8;9;10;11)"));
        style.SetValue("NormalStrokeColor", String("(12;13;14;15)"));
        style.SetValue("TextFontName", String("Helvetica"));
        style.SetValue("TextFontSize", Real(17.0));
        style.SetValue("TextAlignHor", Integer(0));
        // The static text defaults are -1 horizontally and 1 vertically, so 0 and -1 differ from
        // both and still lie within the allowed -1 to 1.
        style.SetValue("TextAlignVer", Integer(-1));
        // "PictureName" is left out on purpose: if present it would be read for the first picture
        // in place of "PictureName0", and "A.path" would never be used.
        style.SetValue("PictureName0", String("A.path"));
        style.SetValue("PictureName1", String("B.png"));
        style.SetValue("PictureName2", String("C.png"));
        style.SetValue("PictureName3", String("D.png"));
        style.SetValue("PushedMaskPictureName", String("Mask.path"));
        style.SetValue("PushedMaskColor", String("(16;17;18;19)"));
        style.SetValue("PushedExpanded", Bool(true));
        style.SetValue("RampThickness", Real(20.0));
        style.SetValue("KnobShape", Integer(2));
        style.SetValue("KnobSize", Real(40.0));
        style.SetValue("KnobNormalColor", String("(20;21;22;23)"));
        style.SetValue("KnobPushedColor", String("(24;25;26;27)"));
        style.SetValue("KnobPictureName", String("Knob.path"));
        style.SetValue("KnobMargin", Real(3.0));
        style.SetValue("KnobThickness", Real(9.0));
        style.SetValue("BlinkPeriod", Real(1.5));
        style.SetValue("HiliteDuration", Real(0.25));
        style.SetValue("BackPictureName", String("Back.png"));
        source->SetAsDictionary(style);
        AKDictionary const written = Written(*source);

        // Every written key holds what the style gave it.
        AKKeyValueIterator it(written);
        AKString const* key = nullptr;
        AKValue const* value = nullptr;
        while (it.NextInPlace(&key, &value)) {
            // A record with a single picture reads "A.path" from "PictureName0" but writes it as
            // "PictureName". The style has no such key, so the lookup below would find nothing to
            // compare with.
            if (*key == AKString("PictureName")) {
                EXPECT_EQ(*value, String("A.path"));
                continue;
            }
            // Any key that a record writes needs an entry in the style above, otherwise there is
            // no expected value for it here.
            AKValue expected = style.GetValue(*key);
            AKString const* text = expected.GetasAKString();
            // The opening parenthesis is how colours are told from names, so no plain string in
            // the style may begin with one.
            if (text != nullptr && text->StartsWith("(")) {
                // Colours come back in the four-component, three-digit form.
                AGColor c;
                // Parsing fills in what the style left out: "(5;6;7)" has no alpha and is expected
                // back as "(005;006;007;255)". An assertion is used because the colour is of no
                // use if its text did not parse.
                ASSERT_TRUE(strGetasAGColor(text->c_str(), &c, AGColor()));
                char buffer[kAKStrSetasMaxLen];
                expected = String(strSetasAGColor(buffer, c, true));
            }
            EXPECT_EQ(*value, expected) << key->c_str();
        }

        // Feeds a record's own output to a fresh one of the same kind. This proves that the
        // written form can be read, including its changed parts: the padded colours and, for one
        // picture, "PictureName" instead of "PictureName0".
        std::unique_ptr<LAppearence> copy = kind.make();
        copy->SetAsDictionary(written);
        EXPECT_EQ(Written(*copy), written);
    }
}

TEST(LAppearenceRecordsTest, DefaultsOfEachKind)
{
    struct Case {
        char const* kind;
        // Owning the record makes a case movable but not copyable. That works in a plain array
        // built in place, while a std::vector filled from a braced list would have to copy its
        // elements.
        std::unique_ptr<LAppearence> record;
        char const* key;
        AKValue expected;
    };
    Case cases[] = {
        {"Base", std::make_unique<LAppearBase>(), "BorderShape", Integer(0)},
        {"Base", std::make_unique<LAppearBase>(), "BorderSize", Real(1.0)},
        {"Base", std::make_unique<LAppearBase>(), "BorderColor", String("(000;000;000;000)")},
        {"Base", std::make_unique<LAppearBase>(), "ContentInset", Real(2.0)},
        {"Base", std::make_unique<LAppearBase>(), "NormalSize", Real(1.0)},
        {"Base", std::make_unique<LAppearBase>(), "NormalBackColor", String("(000;000;000;255)")},
        {"Base", std::make_unique<LAppearBase>(), "NormalFillColor", String("(000;000;000;255)")},
        {"Base", std::make_unique<LAppearBase>(), "NormalStrokeColor", String("(255;255;255;255)")},
        {"Base", std::make_unique<LAppearBase>(), "BaseStyle", String("")},
        {"WithText", std::make_unique<LAppearWithText>(), "TextFontName", String("Lucida Grande")},
        {"WithText", std::make_unique<LAppearWithText>(), "TextFontSize", Real(12.0)},
        {"Button", std::make_unique<LAppearButton>(1), "PushedMaskColor", String("(255;255;255;080)")},
        {"Button", std::make_unique<LAppearButton>(1), "PushedExpanded", Bool(false)},
        {"Button", std::make_unique<LAppearButton>(1), "PictureName", String("")},
        {"PopupMenu", std::make_unique<LAppearPopupMenu>(), "ContentInset", Real(6.0)},
        {"StaticText", std::make_unique<LAppearStaticText>(), "TextAlignHor", Integer(-1)},
        {"StaticText", std::make_unique<LAppearStaticText>(), "TextAlignVer", Integer(1)},
        {"Slider", std::make_unique<LAppearSlider>(), "RampThickness", Real(12.0)},
        {"Slider", std::make_unique<LAppearSlider>(), "KnobShape", Integer(0)},
        {"Slider", std::make_unique<LAppearSlider>(), "KnobSize", Real(32.0)},
        {"Slider", std::make_unique<LAppearSlider>(), "KnobNormalColor", String("(160;160;160;255)")},
        {"Slider", std::make_unique<LAppearSlider>(), "KnobPushedColor", String("(255;255;255;255)")},
        {"Slider", std::make_unique<LAppearSlider>(), "KnobPictureName", String("")},
        {"SandwichScroller", std::make_unique<LAppearSandwichScroller>(), "BorderShape", Integer(2)},
        {"SandwichScroller", std::make_unique<LAppearSandwichScroller>(), "NormalFillColor",
         String("(255;255;255;220)")},
        {"SandwichScroller", std::make_unique<LAppearSandwichScroller>(), "KnobMargin", Real(2.0)},
        {"SandwichScroller", std::make_unique<LAppearSandwichScroller>(), "KnobThickness", Real(12.0)},
        {"SimpleBlink", std::make_unique<LAppearSimpleBlink>(), "BorderShape", Integer(2)},
        {"SimpleBlink", std::make_unique<LAppearSimpleBlink>(), "NormalFillColor", String("(255;255;255;255)")},
        {"SimpleBlink", std::make_unique<LAppearSimpleBlink>(), "BlinkPeriod", Real(0.4)},
        {"SimpleHilite", std::make_unique<LAppearSimpleHilite>(), "BorderShape", Integer(2)},
        {"SimpleHilite", std::make_unique<LAppearSimpleHilite>(), "NormalFillColor", String("(255;255;255;255)")},
        {"SimpleHilite", std::make_unique<LAppearSimpleHilite>(), "HiliteDuration", Real(0.4)},
        {"Slate", std::make_unique<LAppearSlate>(), "BorderColor", String("(255;255;255;040)")},
        {"Slate", std::make_unique<LAppearSlate>(), "NormalBackColor", String("(020;020;020;255)")},
        {"Slate", std::make_unique<LAppearSlate>(), "BackPictureName", String("")},
        {"Rulebar", std::make_unique<LAppearRulebar>(), "NormalBackColor", String("(020;020;020;255)")},
        {"Separator", std::make_unique<LAppearSeparator>(), "NormalStrokeColor", String("(040;040;040;255)")},
        {"Drawer", std::make_unique<LAppearDrawer>(), "BorderColor", String("(255;255;255;040)")},
        {"Drawer", std::make_unique<LAppearDrawer>(), "NormalBackColor", String("(024;024;032;255)")},
    };
    for (Case const& c : cases)
        EXPECT_EQ(Written(*c.record).GetValue(c.key), c.expected) << c.kind << " " << c.key;
}

// One key given to a record whose previous state is its defaults: what the
// record then writes under that key.
struct ReadCase {
    char const* what;
    std::function<std::unique_ptr<LAppearence>()> make;
    char const* key;
    AKValue given;
    // Equals the record's default when the given value is refused, and the nearest limit when it
    // is clamped. For "BorderSize", Integer(2) leaves 1.0 while Real(5.0) becomes 3.0.
    AKValue stored;
};

// Separates two outcomes. A value of the wrong type, a NaN or an infinity is refused and the field
// stays as it was; a finite real outside its range moves to the nearest limit. Nothing is
// converted on the way: the string "2.0" is no real, and Integer(1) is not true.
TEST(LAppearenceRecordsTest, ValuesAreStrictlyTypedAndClamped)
{
    // These return the concrete record types; storing them in the std::function member converts
    // each result to a pointer to the common base.
    auto base = [] { return std::make_unique<LAppearBase>(); };
    auto text = [] { return std::make_unique<LAppearStaticText>(); };
    auto slider = [] { return std::make_unique<LAppearSlider>(); };
    auto scroller = [] { return std::make_unique<LAppearSandwichScroller>(); };
    auto blink = [] { return std::make_unique<LAppearSimpleBlink>(); };
    auto hilite = [] { return std::make_unique<LAppearSimpleHilite>(); };
    auto button = [] { return std::make_unique<LAppearButton>(1); };
    // NaN compares false with every bound, so a clamp made of plain comparisons could let it
    // through. Both special values are expected to be refused, so an infinite inset leaves 2.0 and
    // does not turn into a limit.
    double const nan = std::numeric_limits<double>::quiet_NaN();
    double const inf = std::numeric_limits<double>::infinity();
    // Some rows guard less obvious rules. 1LL << 40 has only zeros in its low 32 bits, so
    // narrowing it before the clamp would give alignment 0 instead of 1. Border shape 7 is kept
    // although it is unknown, while a negative shape becomes 0. In "(300;0;0)" the red is cut to
    // 255 and the missing alpha becomes 255. "DEFAULT" turns into Futura only in capitals;
    // "Default" is stored as an ordinary name.
    ReadCase const cases[] = {
        {"border width above 3", base, "BorderSize", Real(5.0), Real(3.0)},
        {"negative border width", base, "BorderSize", Real(-1.0), Real(0.0)},
        {"integer for a real key", base, "BorderSize", Integer(2), Real(1.0)},
        {"string for a real key", base, "BorderSize", String("2.0"), Real(1.0)},
        {"NaN border width", base, "BorderSize", Real(nan), Real(1.0)},
        {"infinite inset", base, "ContentInset", Real(inf), Real(2.0)},
        {"negative inset", base, "ContentInset", Real(-4.0), Real(0.0)},
        {"line width above 3", base, "NormalSize", Real(3.5), Real(3.0)},
        {"negative border shape", base, "BorderShape", Integer(-1), Integer(0)},
        {"border shape beyond 32 bits", base, "BorderShape", Integer(1LL << 32), Integer(0)},
        {"real for an integer key", base, "BorderShape", Real(1.0), Integer(0)},
        {"unknown border shape", base, "BorderShape", Integer(7), Integer(7)},
        {"colour with a red above 255", base, "BorderColor", String("(300;0;0)"), String("(255;000;000;255)")},
        {"colour given as a word", base, "BorderColor", String("red"), String("(000;000;000;000)")},
        {"colour given as a number", base, "BorderColor", Integer(255), String("(000;000;000;000)")},
        {"font size below 1", text, "TextFontSize", Real(0.5), Real(1.0)},
        {"font size above 256", text, "TextFontSize", Real(300.0), Real(256.0)},
        {"DEFAULT font", text, "TextFontName", String("DEFAULT"), String("Futura")},
        {"font name in another case", text, "TextFontName", String("Default"), String("Default")},
        {"font name given as a number", text, "TextFontName", Integer(3), String("Lucida Grande")},
        {"horizontal alignment 5", text, "TextAlignHor", Integer(5), Integer(1)},
        {"horizontal alignment -9", text, "TextAlignHor", Integer(-9), Integer(-1)},
        {"huge vertical alignment", text, "TextAlignVer", Integer(1LL << 40), Integer(1)},
        {"real alignment", text, "TextAlignHor", Real(1.0), Integer(-1)},
        {"integer for a boolean key", button, "PushedExpanded", Integer(1), Bool(false)},
        {"boolean key", button, "PushedExpanded", Bool(true), Bool(true)},
        {"thin ramp", slider, "RampThickness", Real(0.2), Real(1.0)},
        {"small knob", slider, "KnobSize", Real(1.0), Real(2.0)},
        {"large knob", slider, "KnobSize", Real(1000.0), Real(256.0)},
        {"negative knob shape", slider, "KnobShape", Integer(-2), Integer(0)},
        {"wide knob margin", scroller, "KnobMargin", Real(100.0), Real(64.0)},
        {"negative knob margin", scroller, "KnobMargin", Real(-1.0), Real(0.0)},
        {"thin knob", scroller, "KnobThickness", Real(1.0), Real(2.0)},
        {"fast blink", blink, "BlinkPeriod", Real(0.01), Real(0.05)},
        {"slow blink", blink, "BlinkPeriod", Real(100.0), Real(60.0)},
        {"short hilite", hilite, "HiliteDuration", Real(0.0), Real(0.05)},
        {"long hilite", hilite, "HiliteDuration", Real(61.0), Real(60.0)},
    };
    for (ReadCase const& c : cases) {
        // A new record for each row keeps an earlier case from supplying the previous value that a
        // refused one falls back on.
        std::unique_ptr<LAppearence> record = c.make();
        record->SetAsDictionary(One(c.key, c.given));
        EXPECT_EQ(Written(*record).GetValue(c.key), c.stored) << c.what;
    }
}

// Needs two updates on one record, because on a fresh one the previous value and the default are
// the same and could not be told apart.
TEST(LAppearenceRecordsTest, AValueOfTheWrongTypeKeepsThePreviousValueNotTheDefault)
{
    LAppearBase record;
    record.SetAsDictionary(One("BorderSize", Real(2.0)));
    // A converted integer would give 1.0, and so would a fall back to the default, so either
    // mistake shows against the expected 2.0.
    record.SetAsDictionary(One("BorderSize", Integer(1)));
    EXPECT_EQ(record.fBorderSize, 2.0);
    record.SetAsDictionary(One("BorderColor", String("(10;20;30;40)")));
    // This one has the right type but only two components, so it does not read as a colour and
    // must leave the earlier one whole.
    record.SetAsDictionary(One("BorderColor", String("(10;20)")));
    EXPECT_EQ(record.fBorderColor, AGColor::FromRGBA(10, 20, 30, 40));
}

// Shape 1 gives 0.2 and shape 2 gives 1.0, while the others tried here, the unknown 3 and 7
// included, give square corners. The knob shape follows the same table as the border shape, so
// changing one mapping means changing both. The comparison is exact, without a tolerance.
TEST(LAppearenceRecordsTest, ShapesGiveTheirRoundings)
{
    struct Case {
        long long shape;
        double rounding;
    };
    Case const cases[] = {{0, 0.0}, {1, 0.2}, {2, 1.0}, {3, 0.0}, {7, 0.0}};
    for (Case const& c : cases) {
        LAppearBase base;
        base.SetAsDictionary(One("BorderShape", Integer(c.shape)));
        EXPECT_EQ(base.GetBorderRounding(), c.rounding) << c.shape;
        LAppearSlider slider;
        slider.SetAsDictionary(One("KnobShape", Integer(c.shape)));
        EXPECT_EQ(slider.GetKnobRounding(), c.rounding) << c.shape;
        EXPECT_EQ(slider.GetBorderRounding(), 0.0) << "the knob shape leaves the border alone";
    }
}

// What decides is whether "PictureName" is present, not whether its value can be used;
// "PictureName0" is consulted only when it is absent. Buttons and static pictures share this rule.
TEST(LAppearenceRecordsTest, TheFirstPictureComesFromPictureNameWhenTheStyleHasIt)
{
    AKDictionary both;
    both.SetValue("PictureName", String("Plain.path"));
    both.SetValue("PictureName0", String("Zero.path"));
    LAppearButton button(1);
    button.SetAsDictionary(both);
    EXPECT_EQ(button.fPictureNames[0], AKString("Plain.path"));
    LAppearStaticPicture picture;
    picture.SetAsDictionary(both);
    EXPECT_EQ(picture.fPictureNames[0], AKString("Plain.path"));

    // "PictureName" holding no string still takes the place of "PictureName0".
    AKDictionary wrongKind;
    wrongKind.SetValue("PictureName", Integer(1));
    wrongKind.SetValue("PictureName0", String("Zero.path"));
    LAppearButton other(1);
    other.SetAsDictionary(wrongKind);
    // The integer is refused and the name keeps its empty default; "Zero.path" does not step in.
    EXPECT_TRUE(other.fPictureNames[0].IsEmpty());

    LAppearStaticPicture zero;
    zero.SetAsDictionary(One("PictureName0", String("Zero.path")));
    EXPECT_EQ(zero.fPictureNames[0], AKString("Zero.path"));
}

// The number asked for is brought into 1 to 3, so 0 gives one picture and 9 gives three. That
// count then governs both directions: which names are taken from a style and which keys are
// written.
TEST(LAppearenceRecordsTest, ButtonsReadAndWriteOnlyTheirPictures)
{
    AKDictionary style;
    style.SetValue("PictureName0", String("P0.path"));
    style.SetValue("PictureName1", String("P1.path"));
    style.SetValue("PictureName2", String("P2.path"));

    struct Case {
        uint32_t asked;
        uint32_t count;
        // The complete set of picture keys expected in the output; any other key from allKeys must
        // be absent.
        std::vector<char const*> written;
    };
    Case const cases[] = {
        {0, 1, {"PictureName"}},
        {1, 1, {"PictureName"}},
        {2, 2, {"PictureName0", "PictureName1"}},
        {3, 3, {"PictureName0", "PictureName1", "PictureName2"}},
        {9, 3, {"PictureName0", "PictureName1", "PictureName2"}},
    };
    char const* const allKeys[] = {"PictureName", "PictureName0", "PictureName1", "PictureName2", "PictureName3"};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.asked);
        LAppearButton button(c.asked);
        EXPECT_EQ(button.GetPictureCount(), c.count);
        button.SetAsDictionary(style);
        // The style always offers three names, so the slots beyond the count show whether the
        // button held back. With a count of 2, slots 0 and 1 are filled and slot 2 stays empty.
        for (uint32_t i = 0; i < 3; ++i)
            EXPECT_EQ(button.fPictureNames[i].IsEmpty(), i >= c.count) << i;
        AKDictionary const written = Written(button);
        // Going through all five keys also catches surplus ones: a button with two pictures must
        // not write "PictureName" beside its numbered keys.
        for (char const* key : allKeys) {
            // Wrapping the key in a std::string makes std::find compare characters; two char const
            // pointers would be compared by address.
            bool const expected = std::find(c.written.begin(), c.written.end(), std::string(key)) != c.written.end();
            EXPECT_EQ(written.ContainsKey(key), expected) << key;
        }
    }

    // A popup menu has the picture slots but a count of zero, so it neither reads nor writes them.
    // It still writes the pushed mask colour, which shows that only the pictures are left out.
    LAppearPopupMenu popup;
    EXPECT_EQ(popup.GetPictureCount(), 0u);
    popup.SetAsDictionary(style);
    EXPECT_TRUE(popup.fPictureNames[0].IsEmpty());
    AKDictionary const written = Written(popup);
    for (char const* key : allKeys)
        EXPECT_FALSE(written.ContainsKey(key)) << key;
    EXPECT_TRUE(written.ContainsKey("PushedMaskColor"));
}

// The written form depends on which slots are filled. A name in the first slot alone goes out as
// "PictureName"; once a later slot is used, all four numbered keys are written.
TEST(LAppearenceRecordsTest, StaticPicturesWriteOneNameAloneAndFourOtherwise)
{
    LAppearStaticPicture only;
    only.SetAsDictionary(One("PictureName", String("Only.png")));
    AKDictionary const single = Written(only);
    EXPECT_EQ(single.GetValue("PictureName"), String("Only.png"));
    EXPECT_FALSE(single.ContainsKey("PictureName0"));
    EXPECT_FALSE(single.ContainsKey("PictureName3"));

    LAppearStaticPicture gap;
    // Only the last slot is filled, so the three before it must be written as empty strings. That
    // way each name keeps its position when the dictionary is read again.
    gap.SetAsDictionary(One("PictureName3", String("Last.png")));
    AKDictionary const four = Written(gap);
    EXPECT_FALSE(four.ContainsKey("PictureName"));
    EXPECT_EQ(four.GetValue("PictureName0"), String(""));
    EXPECT_EQ(four.GetValue("PictureName1"), String(""));
    EXPECT_EQ(four.GetValue("PictureName2"), String(""));
    EXPECT_EQ(four.GetValue("PictureName3"), String("Last.png"));
}

TEST(LAppearenceRecordsTest, WritingReplacesEntriesAndKeepsOtherKeys)
{
    AKDictionary target;
    // Starts as a string where the record writes a real, so the entry must be replaced whole, type
    // included.
    target.SetValue("BorderSize", String("old"));
    target.SetValue("MeterPeakColor", String("(1;2;3)"));
    LAppearBase record;
    record.GetAsDictionary(&target);
    EXPECT_EQ(target.GetValue("BorderSize"), Real(1.0));
    EXPECT_EQ(target.GetValue("MeterPeakColor"), String("(1;2;3)")) << "keys of other records stay";
}

// The "DEFAULT" name is resolved before the font is made, so GetFont never sees the keyword. It
// leads to Futura, which is not the Lucida Grande a record starts with when no name is given at
// all.
TEST(LAppearenceRecordsTest, TheTextRecordGivesItsFont)
{
    LAppearWithText record;
    AKDictionary style;
    style.SetValue("TextFontName", String("DEFAULT"));
    style.SetValue("TextFontSize", Real(18.0));
    record.SetAsDictionary(style);
    AGFont const font = record.GetFont();
    EXPECT_EQ(font.GetName(), AKString("Futura"));
    EXPECT_EQ(font.GetSize(), 18.0);
}

}  // namespace
