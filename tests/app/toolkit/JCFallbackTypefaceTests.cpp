// The toolkit typeface that draws a character its font lacks from another
// installed font: "音" (which DejaVu Sans lacks) is a real glyph of a
// fallback font, not the missing-glyph box; characters the font has stay
// its own, measured and drawn exactly as before; advances add up across the
// runs of each font; and the program's look and feel hands this typeface to
// every text the toolkit draws.

#include "app/shell/CAppLookAndFeel.h"
#include "app/toolkit/JCFallbackTypeface.h"

#include "tests/app/support/JCWindowTestEnvironmentRegistered.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

juce::juce_wchar const kIdeograph = 0x97F3;  // 音
// "Łódź ♫" and "Łódź 音 ♫".
juce::String const kLatin = juce::String::fromUTF8("\xC5\x81\xC3\xB3"
                                                   "d\xC5\xBA \xE2\x99\xAB");
juce::String const kMixed = juce::String::fromUTF8("\xC5\x81\xC3\xB3"
                                                   "d\xC5\xBA \xE9\x9F\xB3 \xE2\x99\xAB");

// The toolkit's own typeface of its default sans-serif font (DejaVu Sans here).
juce::Typeface::Ptr SansTypeface()
{
    return juce::Font::getDefaultTypefaceForFont(
        juce::Font(juce::Font::getDefaultSansSerifFontName(), 20.0f, juce::Font::plain));
}

struct Positions {
    juce::Array<int> glyphs;
    juce::Array<float> offsets;
};

Positions PositionsOf(juce::Typeface& typeface, juce::String const& text)
{
    Positions p;
    typeface.getGlyphPositions(text, p.glyphs, p.offsets);
    return p;
}

// The closed contours of a path and its bounds' aspect: a glyph's shape
// whatever its scale.
struct Shape {
    int contours = 0;
    float aspect = 0.0f;
};

Shape ShapeOf(juce::Path const& path)
{
    Shape shape;
    for (juce::Path::Iterator i(path); i.next();)
        shape.contours += i.elementType == juce::Path::Iterator::closePath ? 1 : 0;
    juce::Rectangle<float> const bounds = path.getBounds();
    shape.aspect = bounds.getHeight() > 0.0f ? bounds.getWidth() / bounds.getHeight() : 0.0f;
    return shape;
}

juce::Path OutlineOfCharacter(juce::Typeface& typeface, juce::juce_wchar c)
{
    Positions const p = PositionsOf(typeface, juce::String::charToString(c));
    juce::Path path;
    EXPECT_EQ(p.glyphs.size(), 1);
    if (p.glyphs.size() == 1)
        typeface.getOutlineForGlyph(p.glyphs[0], path);
    return path;
}

// A text drawn black on white with that font, at the same place.
juce::Image Drawn(juce::Font const& font, juce::String const& text)
{
    juce::Image image(juce::Image::RGB, 240, 40, true);
    juce::Graphics g(image);
    g.fillAll(juce::Colours::white);
    g.setColour(juce::Colours::black);
    g.setFont(font);
    g.drawSingleLineText(text, 4, 28);
    return image;
}

std::vector<juce::uint32> PixelsOf(juce::Image const& image)
{
    std::vector<juce::uint32> pixels;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            pixels.push_back(image.getPixelAt(x, y).getARGB());
    return pixels;
}

// The fallback typeface over the default sans-serif one; fails the test when
// none could be made.
JCFallbackTypeface* WrapSans(juce::Typeface::Ptr* holder)
{
    *holder = JCFallbackTypeface::Wrap(SansTypeface());
    return dynamic_cast<JCFallbackTypeface*>(holder->get());
}

TEST(JCFallbackTypeface, ACharacterTheFontLacksIsTheGlyphOfAnInstalledFontThatHasIt)
{
    juce::Typeface::Ptr holder;
    JCFallbackTypeface* const typeface = WrapSans(&holder);
    ASSERT_NE(typeface, nullptr) << "the sans-serif font's file was not found through fontconfig";
    juce::Typeface::Ptr const primary = typeface->GetPrimary();

    juce::String const family = typeface->GetFamilyOfCharacter(kIdeograph);
    ASSERT_NE(family, primary->getName()) << "no installed font has 音 (scripts/install-deps.sh installs one)";
    ASSERT_TRUE(family.isNotEmpty());

    // The box the font draws for it, and the glyph of the font that has it.
    Shape const box = ShapeOf(OutlineOfCharacter(*primary, kIdeograph));
    juce::Typeface::Ptr const fallback =
        juce::Font::getDefaultTypefaceForFont(juce::Font(family, 20.0f, juce::Font::plain));
    Shape const own = ShapeOf(OutlineOfCharacter(*fallback, kIdeograph));
    juce::Path const drawn = OutlineOfCharacter(*typeface, kIdeograph);
    Shape const shape = ShapeOf(drawn);
    EXPECT_EQ(shape.contours, own.contours);
    EXPECT_NEAR(shape.aspect, own.aspect, 0.01f);
    EXPECT_NE(shape.contours, box.contours) << "音 is drawn as the missing-glyph box";

    // It stands on the font's baseline within the line, and its advance
    // holds it.
    Positions const alone = PositionsOf(*typeface, juce::String::charToString(kIdeograph));
    juce::Rectangle<float> const ink = drawn.getBounds();
    EXPECT_GT(ink.getHeight(), 0.5f * typeface->getAscent());
    EXPECT_GE(ink.getY(), -typeface->getAscent() - 0.01f);
    EXPECT_LE(ink.getBottom(), typeface->getDescent() + 0.01f);
    EXPECT_GE(alone.offsets[1], ink.getRight());
    EXPECT_FLOAT_EQ(typeface->getStringWidth(juce::String::charToString(kIdeograph)), alone.offsets[1]);
}

TEST(JCFallbackTypeface, TextTheFontHasWhollyIsMeasuredAndDrawnByTheFontAlone)
{
    juce::Typeface::Ptr holder;
    JCFallbackTypeface* const typeface = WrapSans(&holder);
    ASSERT_NE(typeface, nullptr);
    juce::Typeface::Ptr const primary = typeface->GetPrimary();
    // Latin letters with accents, a music sign, a line break and a tab, and
    // a character no installed font has (it keeps the font's box).
    juce::String const unknown = juce::String::charToString(juce::juce_wchar(0x10FFFD));
    for (juce::String const& text : {kLatin, juce::String("Mix 12\ttrack\n2"), unknown, "AV" + unknown + "AV"}) {
        SCOPED_TRACE(text);
        for (auto t = text.getCharPointer(); !t.isEmpty(); ++t)
            EXPECT_EQ(typeface->GetFamilyOfCharacter(*t), primary->getName()) << int(*t);
        Positions const mine = PositionsOf(*typeface, text);
        Positions const its = PositionsOf(*primary, text);
        EXPECT_EQ(mine.glyphs, its.glyphs);
        EXPECT_EQ(mine.offsets, its.offsets);
        EXPECT_FLOAT_EQ(typeface->getStringWidth(text), primary->getStringWidth(text));
    }
    EXPECT_EQ(typeface->getAscent(), primary->getAscent());
    EXPECT_EQ(typeface->getDescent(), primary->getDescent());
    EXPECT_EQ(typeface->getHeightToPointsFactor(), primary->getHeightToPointsFactor());
}

TEST(JCFallbackTypeface, TheAdvancesOfAMixedTextAddUpRunByRun)
{
    juce::Typeface::Ptr holder;
    JCFallbackTypeface* const typeface = WrapSans(&holder);
    ASSERT_NE(typeface, nullptr);
    juce::Typeface::Ptr const primary = typeface->GetPrimary();
    ASSERT_NE(typeface->GetFamilyOfCharacter(kIdeograph), primary->getName());

    Positions const mixed = PositionsOf(*typeface, kMixed);
    ASSERT_EQ(mixed.glyphs.size(), kMixed.length());
    ASSERT_EQ(mixed.offsets.size(), kMixed.length() + 1);
    // "Łódź " as the font places it, then 音 as alone, then " ♫" as the font
    // places it, each run starting where the one before ends.
    Positions const head = PositionsOf(*primary, kLatin.substring(0, 5));
    Positions const ideograph = PositionsOf(*typeface, juce::String::charToString(kIdeograph));
    Positions const tail = PositionsOf(*primary, kLatin.substring(4));
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(mixed.glyphs[i], head.glyphs[i]) << i;
        EXPECT_FLOAT_EQ(mixed.offsets[i + 1], head.offsets[i + 1]) << i;
    }
    EXPECT_EQ(mixed.glyphs[5], ideograph.glyphs[0]);
    EXPECT_FLOAT_EQ(mixed.offsets[6], head.offsets[5] + ideograph.offsets[1]);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(mixed.glyphs[6 + i], tail.glyphs[i]) << i;
        EXPECT_FLOAT_EQ(mixed.offsets[7 + i], mixed.offsets[6] + tail.offsets[i + 1]) << i;
    }
    EXPECT_FLOAT_EQ(typeface->getStringWidth(kMixed), mixed.offsets.getLast());
    // Each glyph number draws its own character: the primary's the font's,
    // the ideograph's the fallback's.
    juce::Path a, b;
    ASSERT_TRUE(typeface->getOutlineForGlyph(mixed.glyphs[0], a));
    ASSERT_TRUE(primary->getOutlineForGlyph(head.glyphs[0], b));
    EXPECT_EQ(a.getBounds(), b.getBounds());
    ASSERT_TRUE(typeface->getOutlineForGlyph(mixed.glyphs[5], a));
    EXPECT_EQ(a.getBounds(), OutlineOfCharacter(*typeface, kIdeograph).getBounds());
}

TEST(JCFallbackTypeface, TheProgramsLookGivesEveryFontTheFallbackAndLeavesLatinTextAsItWas)
{
    CAppLookAndFeel look;
    juce::LookAndFeel& before = juce::LookAndFeel::getDefaultLookAndFeel();
    juce::LookAndFeel::setDefaultLookAndFeel(&look);
    juce::Typeface::clearTypefaceCache();
    juce::Font const font(juce::Font::getDefaultSansSerifFontName(), 20.0f, juce::Font::plain);
    juce::Font const bold(juce::Font::getDefaultSansSerifFontName(), 20.0f, juce::Font::bold);
    auto* const fallback = dynamic_cast<JCFallbackTypeface*>(font.getTypefacePtr().get());
    bool const boldFallback = dynamic_cast<JCFallbackTypeface*>(bold.getTypefacePtr().get()) != nullptr;
    juce::Typeface::Ptr const primary = fallback != nullptr ? fallback->GetPrimary() : nullptr;
    juce::Image latin, latinBefore, mixed, mixedBefore;
    if (primary != nullptr) {
        latin = Drawn(font, kLatin + " Mix 12");
        latinBefore = Drawn(juce::Font(primary).withHeight(20.0f), kLatin + " Mix 12");
        mixed = Drawn(font, kMixed);
        mixedBefore = Drawn(juce::Font(primary).withHeight(20.0f), kMixed);
    }
    juce::LookAndFeel::setDefaultLookAndFeel(&before == &look ? nullptr : &before);
    juce::Typeface::clearTypefaceCache();

    ASSERT_NE(fallback, nullptr) << "the look's fonts draw without a fallback";
    EXPECT_TRUE(boldFallback);
    EXPECT_EQ(PixelsOf(latin), PixelsOf(latinBefore)) << "Latin text changed its look";
    // The mixed text shows the same "Łódź " and a different ideograph.
    EXPECT_NE(PixelsOf(mixed), PixelsOf(mixedBefore));
    int const headWidth =
        juce::roundToInt(juce::Font(primary).withHeight(20.0f).getStringWidthFloat(kLatin.substring(0, 4))) + 4;
    juce::Rectangle<int> const head(0, 0, headWidth, 40);
    EXPECT_EQ(PixelsOf(mixed.getClippedImage(head)), PixelsOf(mixedBefore.getClippedImage(head)));
}

}  // namespace
