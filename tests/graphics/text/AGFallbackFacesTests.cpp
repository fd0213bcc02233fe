// Where a character a font's face lacks is drawn from, for the document
// view's fonts and the toolkit's typefaces alike: the installed fonts in
// fontconfig's order for the face's family and traits, so that a bold or
// italic face falls back on a bold or italic face that has the character,
// and on a plainer one when only that has it. The fonts are those the install
// script brings (DejaVu, the URW fonts, Droid Sans Fallback).

#include "graphics/text/AGFallbackFaces.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string FileName(std::string const& path) { return path.substr(path.rfind('/') + 1); }

struct FallbackCase {
    char const* family;
    char const* style;
    AGNativeFontTraits traits;  // of the face found for the family and style
    char const* face;           // its file
    unsigned int character;
    char const* fallback;  // the file the character is drawn from; empty: none
};

TEST(AGFallbackFaces, TheFaceOfAFamilyAndStyleFallsBackOnTheFirstFaceOfItsWeightAndSlantThatHasTheCharacter)
{
    unsigned int const kAlef = 0x5D0;        // in DejaVu Sans' four faces only
    unsigned int const kIdeograph = 0x97F3;  // 音, in Droid Sans Fallback's one face only
    unsigned int const kNowhere = 0x10FFFD;
    AGNativeFontTraits const kBold = kAGNativeFontTraitBold;
    AGNativeFontTraits const kItalic = kAGNativeFontTraitItalic;
    FallbackCase const cases[] = {
        {"DejaVu Serif", "Book", 0, "DejaVuSerif.ttf", kAlef, "DejaVuSans.ttf"},
        {"DejaVu Serif", "Bold", kBold, "DejaVuSerif-Bold.ttf", kAlef, "DejaVuSans-Bold.ttf"},
        {"DejaVu Serif", "Italic", kItalic, "DejaVuSerif-Italic.ttf", kAlef, "DejaVuSans-Oblique.ttf"},
        {"DejaVu Serif", "Bold Italic", kBold | kItalic, "DejaVuSerif-BoldItalic.ttf", kAlef,
         "DejaVuSans-BoldOblique.ttf"},
        // A style the family lacks is its "Regular" face.
        {"Nimbus Sans", "Black", 0, "NimbusSans-Regular.pfb", kAlef, "DejaVuSans.ttf"},
        {"Nimbus Sans", "Bold", kBold, "NimbusSans-Bold.pfb", kAlef, "DejaVuSans-Bold.ttf"},
        // URW Gothic's "Demi" is bold, its "Book Oblique" italic.
        {"URW Gothic", "Demi", kBold, "URWGothic-Demi.pfb", kAlef, "DejaVuSans-Bold.ttf"},
        {"URW Gothic", "Book Oblique", kItalic, "URWGothic-BookOblique.pfb", kAlef, "DejaVuSans-Oblique.ttf"},
        // Only a plain face has it: bold and italic take that one.
        {"DejaVu Sans", "Book", 0, "DejaVuSans.ttf", kIdeograph, "DroidSansFallbackFull.ttf"},
        {"DejaVu Sans", "Bold", kBold, "DejaVuSans-Bold.ttf", kIdeograph, "DroidSansFallbackFull.ttf"},
        {"DejaVu Sans", "Bold Oblique", kBold | kItalic, "DejaVuSans-BoldOblique.ttf", kIdeograph,
         "DroidSansFallbackFull.ttf"},
        {"DejaVu Sans", "Book", 0, "DejaVuSans.ttf", kNowhere, ""},
    };
    for (FallbackCase const& c : cases) {
        SCOPED_TRACE(std::string(c.family) + " " + c.style + " U+" + std::to_string(c.character));
        AGFaceFile primary;
        ASSERT_TRUE(AGFaceFile::OfFamilyAndStyle(nullptr, c.family, c.style, &primary))
            << "the family is not installed (scripts/install-deps.sh installs it)";
        EXPECT_EQ(FileName(primary.path), c.face);
        EXPECT_EQ(primary.traits, c.traits);
        ASSERT_FALSE(primary.families.empty());
        EXPECT_EQ(primary.families[0], c.family);

        AGFallbackFaces fallbacks(nullptr, c.family, primary);
        std::vector<std::string> offered;
        bool const taken = fallbacks.Find(c.character, [&](AGFaceFile const& face) {
            offered.push_back(FileName(face.path));
            EXPECT_FALSE(face.IsSameFace(primary));
            return true;
        });
        EXPECT_EQ(taken, *c.fallback != '\0');
        EXPECT_EQ(offered.empty() ? std::string() : offered[0], c.fallback);
    }
}

TEST(AGFallbackFaces, AFaceTheCallerCannotUseGivesWayToTheNextThatHasTheCharacter)
{
    AGFaceFile primary;
    ASSERT_TRUE(AGFaceFile::OfFamilyAndStyle(nullptr, "DejaVu Serif", "Bold", &primary));
    AGFallbackFaces fallbacks(nullptr, "DejaVu Serif", primary);
    std::vector<std::string> offered;
    EXPECT_TRUE(fallbacks.Find(0x5D0, [&](AGFaceFile const& face) {
        offered.push_back(FileName(face.path));
        return offered.size() == 2;
    }));
    ASSERT_EQ(offered.size(), 2u);
    EXPECT_EQ(offered[0], "DejaVuSans-Bold.ttf");
    EXPECT_NE(offered[1], offered[0]);
    // Nothing taken: every face of the order that has it was offered.
    offered.clear();
    EXPECT_FALSE(fallbacks.Find(0x5D0, [&](AGFaceFile const& face) {
        offered.push_back(FileName(face.path));
        return false;
    }));
    EXPECT_GE(offered.size(), 2u);
    for (std::string const& file : offered)
        EXPECT_EQ(file.rfind("DejaVuSans", 0), 0u) << file;
    // A family no font has is no face.
    AGFaceFile none;
    EXPECT_FALSE(AGFaceFile::OfFamilyAndStyle(nullptr, "No Such Family Here", "Bold", &none));
}

}  // namespace
