// The styles file and the path text the program ships: they load without a
// word, every key is one the records know with the value type they read
// (any other is silently ignored by the records, so a typo would go
// unnoticed), every base style and picture they name exists, and every
// path block reads.

#include "foundation/text/AKTextForms.h"
#include "foundation/values/AKDictionary.h"
#include "foundation/values/AKValueTyped.h"
#include "graphics/paths/AGPathGeneric.h"
#include "widgets/appearance/LAppearTimedIndicator.h"
#include "widgets/appearance/LAppearence.h"
#include "widgets/appearance/LAppearenceCenter.h"

#include "graphics/gl/AGLPicture.h"

#include "tests/graphics/support/AGLMesaContext.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ShippedResources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace {

// Loads the shipped styles and path text through LAppearenceCenter and checks that they agree with
// what the records and the drawing code can use. A global test environment finds the resources
// folder and stores it here before the first test runs, so the value must not be read during
// static initialisation. Each test then builds its own center and loads the styles, the paths or
// both before asking for them. Some tests look at every shipped entry, others at particular styles
// by name.
std::string gResources;

// Registered from a namespace-scope initialiser, so GoogleTest knows it before the tests start and
// runs SetUp once ahead of them all. GoogleTest takes ownership of the object and deletes it.
class ShippedResources : public ::testing::Environment
{
public:
    void SetUp() override
    {
        gResources = ShippedResourcesFolder();
        UseShippedResources();
    }
};

::testing::Environment* const gShipped = ::testing::AddGlobalTestEnvironment(new ShippedResources);

// Colours and pictures are plain strings in the styles. They have kinds of their own because their
// content is checked too: a colour must parse and a picture must exist.
enum class Type { kInteger, kReal, kBool, kString, kColor, kPicture };

// Must be kept in step with the keys the records read. A key that is missing here fails the test
// as unknown as soon as a shipped style uses it.
std::map<std::string, Type> const& KnownKeys()
{
    static std::map<std::string, Type> const sKeys = {
        {"BaseStyle", Type::kString},
        {"BorderShape", Type::kInteger},
        {"BorderSize", Type::kReal},
        {"BorderColor", Type::kColor},
        {"ContentInset", Type::kReal},
        {"NormalSize", Type::kReal},
        {"NormalBackColor", Type::kColor},
        {"NormalFillColor", Type::kColor},
        {"NormalStrokeColor", Type::kColor},
        {"TextFontName", Type::kString},
        {"TextFontSize", Type::kReal},
        {"TextAlignHor", Type::kInteger},
        {"TextAlignVer", Type::kInteger},
        {"PictureName", Type::kPicture},
        {"PictureName0", Type::kPicture},
        {"PictureName1", Type::kPicture},
        {"PictureName2", Type::kPicture},
        {"PictureName3", Type::kPicture},
        {"PushedMaskPictureName", Type::kPicture},
        {"PushedMaskColor", Type::kColor},
        {"PushedExpanded", Type::kBool},
        {"RampThickness", Type::kReal},
        {"KnobShape", Type::kInteger},
        {"KnobSize", Type::kReal},
        {"KnobNormalColor", Type::kColor},
        {"KnobPushedColor", Type::kColor},
        {"KnobPictureName", Type::kPicture},
        {"KnobMargin", Type::kReal},
        {"KnobThickness", Type::kReal},
        {"BlinkPeriod", Type::kReal},
        {"HiliteDuration", Type::kReal},
        {"BackPictureName", Type::kPicture},
    };
    return sKeys;
}

bool FileExists(std::string const& path) { return std::ifstream(path).good(); }

TEST(LAppearenceResourcesTest, TheShippedResourcesLoadWithoutAWord)
{
    // Set up before the center exists, so that messages from its construction and from both loads
    // are caught.
    LogCapture log;
    LAppearenceCenter center;
    EXPECT_EQ(center.LoadSettingsFromPListResource(), 0);
    EXPECT_EQ(center.LoadGraphicPathsFromTextResource(), 0);
    // Calling front() is fine here although the list is normally empty: GoogleTest evaluates the
    // streamed message only when the check fails, and then there is at least one line.
    EXPECT_TRUE(log.Lines().empty()) << log.Lines().front();
    EXPECT_FALSE(center.GetAppearenceFromStyle(AKString("SlateCursButTabRubric"), true).IsEmpty());
}

// Counts the blocks in the raw text independently and compares that with what the center kept. Two
// blocks sharing a name make one entry, so 10 blocks would leave 9 paths. The words "static const"
// may therefore appear in the text only where a block begins.
TEST(LAppearenceResourcesTest, EveryPathBlockReads)
{
    LAppearenceCenter center;
    ASSERT_EQ(center.LoadGraphicPathsFromTextResource(), 0);
    std::stringstream text;
    text << std::ifstream(gResources + "/PathResources.txt").rdbuf();
    std::string const all = text.str();
    unsigned int blocks = 0;
    // Searching again from at + 1 steps past the match just counted; starting at the same position
    // would find it for ever.
    for (size_t at = all.find("static const"); at != std::string::npos; at = all.find("static const", at + 1))
        ++blocks;
    EXPECT_EQ(center.GetGenericPathCount(), blocks) << "a block was dropped or two share a name";
}

// The OpenGL back end fills every sub-path as one GL_POLYGON, which is
// rasterised right for convex outlines only (a cross drawn as one outline
// loses an arm): every shipped sub-path turns one way all round.
TEST(LAppearenceResourcesTest, EverySubPathIsConvexForThePolygonFill)
{
    LAppearenceCenter center;
    ASSERT_EQ(center.LoadGraphicPathsFromTextResource(), 0);
    // Without any path the loop below would have nothing to check and the test would pass.
    ASSERT_GT(center.GetGenericPathCount(), 0u);
    for (auto const& pair : center.GetGenericPaths().GetPairs()) {
        AKString const& name = pair.fKey;
        // Flattening replaces curves by straight pieces, so the turn at each point is enough to
        // judge the whole outline.
        AGPathGeneric const& flat = pair.fValue->GetAsFlattened();
        AGPoint const* points = AGArrayData(flat.GetPoints());
        unsigned int first = 0, count = 0;
        uint32_t flags = 0;
        for (unsigned int part = 0; flat.GetElementPart(part, &first, &count, &flags, false); ++part) {
            bool left = false, right = false;
            // The modulo wraps the three points round the end, so the closing edge is tested too:
            // with 4 points, i = 3 looks at points 3, 0 and 1.
            for (unsigned int i = 0; i < count; ++i) {
                AGPoint const& a = points[first + i];
                AGPoint const& b = points[first + (i + 1) % count];
                AGPoint const& c = points[first + (i + 2) % count];
                // The cross product of the edges a to b and b to c; its sign tells the direction
                // of the turn. From (0,0) over (1,0) to (1,1) it is 1 * 1 - 0 * 0 = 1, a left
                // turn; going on to (1,-1) instead gives -1.
                double const turn = (b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x);
                // The small threshold keeps points on a straight line, whose turn is zero but for
                // rounding, from counting as a turn either way.
                left = left || turn > 1e-9;
                right = right || turn < -1e-9;
            }
            EXPECT_FALSE(left && right) << name.c_str() << " sub-path " << part << " is concave";
        }
    }
}

// A button that does something else never wears Play's triangle: a
// musician would press "turn right" to start.
TEST(LAppearenceResourcesTest, OnlyPlayButtonsWearThePlayTriangle)
{
    LAppearenceCenter center;
    ASSERT_EQ(center.LoadSettingsFromPListResource(), 0);
    // Returns the name by value, so the result does not depend on the lifetime of the record it
    // was read from.
    auto picture = [&](char const* style, char const* key) {
        AKDictionary const& record = center.GetAppearenceFromStyle(AKString(style), true);
        return AKValueGetasAKString(record.GetValue(AKString(key))).StdString();
    };
    std::string const play = picture("SlateCursButPlay", "PictureName0");
    ASSERT_FALSE(play.empty());
    // The listed triangles are tested beside Play's own picture, so a button may not wear one of
    // them even if Play itself is given another picture.
    for (char const* triangle : {"ArrowRight.path", "ArrowLeft.path", "RevealClosed.path", "LayerPlay.path"}) {
        struct Button {
            char const* style;
            char const* key;
        } const others[] = {
            {"LayerButRotaLeft", "PictureName"},       {"LayerButRotaRight", "PictureName"},
            {"LayerButDrawerCursOpen", "PictureName"}, {"DrawerCmdsButReveal", "PictureName0"},
            {"DrawerCmdsButReveal", "PictureName1"},
        };
        for (Button const& other : others) {
            std::string const name = picture(other.style, other.key);
            // An empty name would differ from every triangle and satisfy both checks below, so a
            // missing picture has to fail here.
            EXPECT_FALSE(name.empty()) << other.style;
            EXPECT_NE(name, triangle) << other.style << " looks like a play button";
            EXPECT_NE(name, play) << other.style;
        }
    }
}

TEST(LAppearenceResourcesTest, EveryKeyIsKnownAndEveryNamedStyleAndPictureExists)
{
    // Declared first so that it outlives the pictures made further down, which need a GL context.
    AGLMesaContext mesa(16, 16);
    ASSERT_TRUE(mesa.IsReady());
    LAppearenceCenter center;
    ASSERT_EQ(center.LoadSettingsFromPListResource(), 0);
    ASSERT_EQ(center.LoadGraphicPathsFromTextResource(), 0);
    ASSERT_FALSE(center.GetRawStyles().IsEmpty());
    for (auto const& [name, value] : center.GetRawStyles().Entries()) {
        SCOPED_TRACE(name.StdString());
        AKDictionary const* style = value.GetasAKDictionary();
        ASSERT_NE(style, nullptr);
        for (auto const& [key, entry] : style->Entries()) {
            auto const known = KnownKeys().find(key.StdString());
            // Ends the test instead of going on, because the switch below dereferences the
            // iterator.
            ASSERT_NE(known, KnownKeys().end()) << "unknown key " << key.c_str();
            // Null when the entry is no string. The numeric and boolean cases do not use it; the
            // colour and picture cases assert it before dereferencing.
            AKString const* text = entry.GetasAKString();
            switch (known->second) {
            case Type::kInteger:
                EXPECT_TRUE(entry.IsInteger()) << key.c_str();
                break;
            case Type::kReal:
                // Strict on purpose: an integer 2 under "BorderSize" looks right in the file, but
                // the record ignores it and keeps its previous width.
                EXPECT_TRUE(entry.IsFloat()) << key.c_str();
                break;
            case Type::kBool:
                EXPECT_TRUE(entry.IsBool()) << key.c_str();
                break;
            case Type::kString:
                EXPECT_NE(text, nullptr) << key.c_str();
                break;
            case Type::kColor: {
                ASSERT_NE(text, nullptr) << key.c_str();
                AGColor color;
                EXPECT_TRUE(strGetasAGColor(text->c_str(), &color, AGColor())) << key.c_str();
                break;
            }
            case Type::kPicture:
                ASSERT_NE(text, nullptr) << key.c_str();
                // Names come from two sources: a path name must match a block of the loaded path
                // text, and any other name must be a file in the resources folder.
                if (LAppearenceIsPathName(*text)) {
                    EXPECT_NE(center.GetGenericPath(*text), nullptr) << text->c_str();
                } else {
                    EXPECT_TRUE(FileExists(gResources + "/" + text->StdString())) << text->c_str();
                }
                {
                    // And it becomes a picture of the window, without a word.
                    LogCapture log;
                    // The log capture is opened anew for each picture, so a message is reported
                    // against the picture that caused it.
                    AGLPicture picture;
                    EXPECT_TRUE(center.GetPictureFromResources(*text, &picture)) << text->c_str();
                    EXPECT_FALSE(picture.IsEmpty()) << text->c_str();
                    EXPECT_TRUE(log.Lines().empty()) << text->c_str();
                }
                break;
            }
        }
        AKString const* base = style->GetValue("BaseStyle").GetasAKString();
        // A base style is optional; only a style that names one must lead to an existing,
        // non-empty style.
        if (base != nullptr) {
            EXPECT_FALSE(center.GetAppearenceFromStyle(*base, false).IsEmpty()) << "base " << base->c_str();
        }
    }
}

TEST(LAppearenceResourcesTest, TheDocumentViewsStylesAreShippedAndItsPicturesAndDigitsAreLight)
{
    // Styles the document view asks for by name: a missing one leaves its
    // widget with the record's bare defaults (a blink draws a black square).
    LAppearenceCenter center;
    ASSERT_EQ(center.LoadSettingsFromPListResource(), 0);
    for (char const* name :
         {"SlateSequence", "SlateCursor", "SlateSeqRulebar", "BaseStyleSepLine", "SlateCursSepMainLine",
          "LayerButDrawerProvBlink", "LayerButDrawerSuppBlink", "PanelRecButRecordRotor"})
        EXPECT_FALSE(center.GetAppearenceFromStyle(AKString(name), false).IsEmpty()) << name;

    LAppearSimpleBlink blink;
    for (char const* name : {"LayerButDrawerProvBlink", "LayerButDrawerSuppBlink"}) {
        blink.SetAsDictionary(center.GetAppearenceFromStyle(AKString(name), true));
        EXPECT_GE(blink.fNormalFillColor.GetRed(), 150u) << name << ": a coloured dot, not a black one";
    }

    // Pictures and digits drawn in the fill colour on dark buttons and
    // boxes: light, not the base widget's dim fill.
    for (char const* name : {"DrawerSuppButPrefs", "PanelRecButSndLoad", "SlateCursNumBox"}) {
        // A new record for each name, so a style without a fill colour shows the base default,
        // black, and fails the brightness check.
        LAppearBase look;
        look.SetAsDictionary(center.GetAppearenceFromStyle(AKString(name), true));
        AGColor const fill = look.fNormalFillColor;
        // Testing the smallest component asks for a pale colour, not just one strong channel:
        // (255;40;40) fails with 40.
        EXPECT_GE(std::min({fill.GetRed(), fill.GetGreen(), fill.GetBlue()}), 150u) << name;
        // Compares the sums of the components. On a ground of (24;24;32), which adds up to 80, the
        // fill must exceed 380; (150;150;150) gives 450 and passes.
        EXPECT_GT(
            int(fill.GetRed() + fill.GetGreen() + fill.GetBlue()),
            int(look.fNormalBackColor.GetRed() + look.fNormalBackColor.GetGreen() + look.fNormalBackColor.GetBlue()) +
                300)
            << name << ": against its own ground";
    }
}

}  // namespace
