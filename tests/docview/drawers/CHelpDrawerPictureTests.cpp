// The help drawer's picture of the keyboard and mouse shortcuts, drawn here
// with the graphics layer from the table below: the committed
// "DrawerHelpShortcuts.png" must be what this drawing makes
// (ORVEL_DRAW_DOCVIEW_IMAGES=<folder> writes it there instead). Each line
// says what its key or gesture does in the document view, and every text
// fits its column.

#include "foundation/files/AKFilePath.h"
#include "graphics/brushes/AGBrush.h"
#include "graphics/brushes/AGPen.h"
#include "graphics/cairo/AGBitmap.h"
#include "graphics/cairo/AGContext.h"
#include "graphics/images/AGGraphicsMgr.h"
#include "graphics/images/AGImage.h"
#include "graphics/text/AGFont.h"

#include "tests/graphics/support/AGImageFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Draws the table of shortcuts into a bitmap and compares it with the committed picture, after
// checking wording and text widths. Lines() is the one source: the drawing walks it from top to
// bottom, and the tests search and measure the same entries. A change to a text, font, colour or
// distance therefore changes the picture, and the file has to be written again with the
// environment variable set. The graphics manager starts in this environment's SetUp, before the
// tests run, and everything that draws or measures relies on it.
class GraphicsEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { AGGraphicsMgr::Initialize(0x107); }
    void TearDown() override { AGGraphicsMgr::Terminate(); }
};

::testing::Environment* const kGraphics = ::testing::AddGlobalTestEnvironment(new GraphicsEnvironment());

// Twice the drawer's 336 x 640 picture slot, for a sharp picture on a
// scaled view.
constexpr unsigned int kWidth = 672;
constexpr unsigned int kHeight = 1280;
constexpr double kMargin = 24.0;
// Keys get the column from 24 to 330, meanings the one from 330 to the right edge at 672.
constexpr double kMeaningX = 330.0;
constexpr double kLinePitch = 44.0;

constexpr AGColor kHeadingColour = AGColor::FromRGBA(232, 232, 240);
constexpr AGColor kKeyColour = AGColor::FromRGBA(140, 195, 250);
constexpr AGColor kMeaningColour = AGColor::FromRGBA(215, 215, 228);

// A heading has no meaning.
struct ShortcutLine {
    char const* keys;
    char const* meaning;
};

// The order here is the order of drawing. The height is nearly used up: 8 at the top, two headings
// of 60, a gap of 24 and 25 rows of 44 make 1252 of 1280. One more row would reach 16 below the
// bottom edge.
std::vector<ShortcutLine> const& Lines()
{
    static std::vector<ShortcutLine> const lines = {
        {"Keyboard", nullptr},
        {"Space", "Play / pause the focused player"},
        {"Left / Right", "Rewind / forward"},
        {"Ctrl+Left / Right", "To the beginning / end"},
        {"Alt+Ctrl+Left / Right", "Jump back / on 5, 10 or 30 s"},
        {"Tab / Shift+Tab", "Next / previous parameter tab"},
        {"A to Z", "Play what has that starter key"},
        {"Esc", "Cancel the drag, close a drawer"},
        {"Ctrl+Z / Shift+Ctrl+Z", "Undo / redo"},
        {"Ctrl+A / Shift+Ctrl+A", "Select all / deselect"},
        {"Ctrl+D / Del", "Duplicate / delete"},
        {"Ctrl+K / Shift+Ctrl+K", "New player / sequence"},
        {"Ctrl+G", "Group players"},
        {"Ctrl++ / Ctrl+-", "Zoom in / out"},
        {"Ctrl+L", "Lock or unlock the layer"},
        {"Ctrl+M / Ctrl+U", "Commands / supplies drawer"},
        {"Ctrl+I / Ctrl+J", "Inspector / MIDI inspector"},
        {"Ctrl+T", "Tooltips"},
        {"Shift+Ctrl+.", "Stop all players"},
        {"Mouse", nullptr},
        {"Drag the layer", "Move the view"},
        {"Hold still, then drag", "Select with a rectangle"},
        {"Click a slate", "Select it (inspector open)"},
        {"Hold a title, then drag", "Move it, or drop on a command"},
        {"Drop sound files", "New sequences"},
        {"Hold a zoom button", "Zoom or turn the layer"},
        {"Double click panic", "Stop all players"},
    };
    return lines;
}

// The fonts are made at their first use. As globals they would be built before SetUp has started
// the graphics manager.
AGFont const& HeadingFont()
{
    static AGFont const font(AKString("Lucida Grande"), 30.0, kAGFontStyleBold);
    return font;
}
AGFont const& KeyFont()
{
    static AGFont const font(AKString("Lucida Grande"), 21.0, kAGFontStyleBold);
    return font;
}
AGFont const& MeaningFont()
{
    static AGFont const font(AKString("Lucida Grande"), 20.0);
    return font;
}

// Returns a changed copy, so the caller's context keeps its brush and pen while the text still
// lands in the same bitmap.
AGContext Ink(AGContext const& context, AGColor colour)
{
    AGContext copy(context);
    copy.brush = AGBrush(kAGBrushStyleSolid, colour, colour);
    copy.pen = AGPen();
    return copy;
}

// Lines from the top, a gap before each heading but the first (y up).
void DrawShortcuts(AGContext const& context)
{
    // The upper edge of the next line, moving down from 1272 as lines are drawn.
    double top = kHeight - 8.0;
    bool first = true;
    for (ShortcutLine const& line : Lines()) {
        if (line.meaning == nullptr) {
            // The second heading follows 18 rows: 1212 - 18 * 44 = 420, less the gap gives 396.
            top -= first ? 0.0 : 24.0;
            first = false;
            Ink(context, kHeadingColour)
                .DrawText(AKString(line.keys), HeadingFont(), AGRect{kMargin, top - 48.0, double(kWidth), top}, -1, 0);
            // The heading's box is 48 high and the step 60, which leaves 12 before the first row:
            // the box spans 1224 to 1272, and the row below starts at 1212.
            top -= 60.0;
            continue;
        }
        // The box runs to the right edge rather than to the end of the key column, so it does not
        // keep a long key text off the meaning; the width test does.
        AGRect const row{kMargin, top - kLinePitch, double(kWidth), top};
        Ink(context, kKeyColour).DrawText(AKString(line.keys), KeyFont(), row, -1, 0);
        Ink(context, kMeaningColour)
            .DrawText(AKString(line.meaning), MeaningFont(), AGRect{kMeaningX, row.y1, double(kWidth), row.y2}, -1, 0);
        top -= kLinePitch;
    }
}

// The variable must be set, as a string cannot be made from a null pointer. The picture test
// asserts this before calling.
std::string Resources() { return std::string(std::getenv("ORVEL_TEST_DATA")) + "/../../resources"; }

AGFixtureImage ToFileImage(AGBitmap const& bitmap)
{
    AGFixtureImage image{bitmap.GetWidth(), bitmap.GetHeight(), {}};
    for (unsigned int y = 0; y < image.height; ++y) {
        for (unsigned int x = 0; x < image.width; ++x) {
            // The bitmap counts rows from the bottom and the file from the top, so file row 0 is
            // read from bitmap row 1279.
            AGColor const c = bitmap.GetPixelColor(x, image.height - 1 - y);
            unsigned int const a = c.GetAlpha();
            // Turns a colour multiplied by its alpha back into a straight one, rounded to nearest:
            // 64 at alpha 128 gives (16320 + 64) / 128 = 128. Alpha 0 would divide by zero and
            // gives 0; the minimum keeps rounding from passing 255.
            auto straight = [a](unsigned int v) { return a == 0 ? 0u : std::min(255u, (v * 255 + a / 2) / a); };
            image.pixels.push_back(
                AGColor::FromRGBA(straight(c.GetRed()), straight(c.GetGreen()), straight(c.GetBlue()), a));
        }
    }
    return image;
}

// Null means the table has no such keys, while a heading gives an empty text, so a lookup can tell
// the two apart.
char const* MeaningOf(std::string const& keys)
{
    for (ShortcutLine const& line : Lines())
        if (keys == line.keys)
            return line.meaning != nullptr ? line.meaning : "";
    return nullptr;
}

}  // namespace

TEST(CHelpDrawerPicture, EachLineSaysWhatItsGestureDoesAndFitsItsColumn)
{
    // Alt+Ctrl and the arrows move the focused player by 5, 10 or 30 s, as
    // long as its sequence and the page it shows are (none under 20 s);
    // Tab steps the parameter tabs of the focused player's sequence; a plain
    // drag on the empty layer moves the view, and the rectangle needs a hold
    // first; a click selects only while the inspector (or the commands
    // drawer, or the MIDI inspector) is open.
    struct Pinned {
        char const* keys;
        char const* meaning;
    };
    // These texts are repeated here on purpose: rewording one in the table fails until it is
    // changed here too.
    for (Pinned const& pinned :
         {Pinned{"Alt+Ctrl+Left / Right", "Jump back / on 5, 10 or 30 s"},
          Pinned{"Tab / Shift+Tab", "Next / previous parameter tab"}, Pinned{"Drag the layer", "Move the view"},
          Pinned{"Hold still, then drag", "Select with a rectangle"},
          Pinned{"Click a slate", "Select it (inspector open)"}, Pinned{"Double click panic", "Stop all players"},
          Pinned{"Shift+Ctrl+.", "Stop all players"}}) {
        char const* meaning = MeaningOf(pinned.keys);
        ASSERT_NE(meaning, nullptr) << pinned.keys;
        EXPECT_STREQ(meaning, pinned.meaning) << pinned.keys;
    }
    for (ShortcutLine const& line : Lines()) {
        std::string const keys = line.keys;
        EXPECT_EQ(keys.find("Next player"), std::string::npos);
        EXPECT_NE(keys, "Drag outside slates") << "a plain drag pans the layer";
        // Headings have no second column, so their width is not held to the first.
        if (line.meaning == nullptr)
            continue;
        // The text starts at 24 and must end before 322, so a key text has to be narrower than
        // 298.
        EXPECT_LT(kMargin + KeyFont().GetTextExtent(AKString(line.keys)).width, kMeaningX - 8.0) << line.keys;
        // From 330 to before 668: a meaning has to be narrower than 338.
        EXPECT_LT(kMeaningX + MeaningFont().GetTextExtent(AKString(line.meaning)).width, double(kWidth) - 4.0)
            << line.meaning;
    }
}

TEST(CHelpDrawerPicture, TheCommittedPictureIsTheDrawingOfTheGraphicsLayer)
{
    ASSERT_NE(std::getenv("ORVEL_TEST_DATA"), nullptr) << "run through ctest, which says where the sources are";
    // The bitmap starts out clear, so any alpha found later comes from the drawing.
    AGBitmap drawn(kWidth, kHeight, kAGBitmapOptionClear);
    ASSERT_TRUE(drawn.HasPixels());
    DrawShortcuts(drawn.GetContextOfBitmap());
    std::string const name = "DrawerHelpShortcuts.png";
    char const* drawInto = std::getenv("ORVEL_DRAW_DOCVIEW_IMAGES");
    // An empty value counts as unset. Otherwise the picture is written and the test returns
    // without comparing, so a second run without the variable is needed to check the file.
    if (drawInto != nullptr && drawInto[0] != '\0') {
        EXPECT_TRUE(WriteFixturePNG(std::string(drawInto) + "/" + name, ToFileImage(drawn)));
        return;
    }
    AGImage committed;
    ASSERT_TRUE(committed.SetupFromFile(AKFilePath((Resources() + "/" + name).c_str())));
    // The file is painted into a cleared bitmap of its own, so both sides are read through the
    // same pixel access.
    AGBitmap const read(committed, kAGBitmapOptionClear);
    // Fatal, because the loops below read both bitmaps with the same coordinates.
    ASSERT_EQ(read.GetWidth(), kWidth);
    ASSERT_EQ(read.GetHeight(), kHeight);
    unsigned int inked = 0;
    for (unsigned int y = 0; y < kHeight; ++y) {
        for (unsigned int x = 0; x < kWidth; ++x) {
            AGColor const a = drawn.GetPixelColor(x, y);
            AGColor const b = read.GetPixelColor(x, y);
            inked += a.GetAlpha() != 0 ? 1 : 0;
            // Small differences are allowed, since storing straight colours and multiplying them
            // again rounds twice.
            ASSERT_LE(std::abs(int(a.GetAlpha()) - int(b.GetAlpha())), 2) << x << "," << y;
            // Fainter pixels are compared by alpha only. For the rest blue stands for the colour,
            // being the strongest channel of all three text colours (240, 250 and 228).
            if (a.GetAlpha() >= 16) {
                ASSERT_LE(std::abs(int(a.GetBlue()) - int(b.GetBlue())), 4) << x << "," << y;
            }
        }
    }
    // Two empty pictures would match everywhere, so a minimum of drawn pixels is required as well.
    EXPECT_GT(inked, 10000u);
}
