// The simple list: its warning icon, drawn here with the graphics layer
// once (the committed "LayIconWarning.png" must be what this drawing makes;
// ORVEL_DRAW_DOCVIEW_IMAGES=<folder> writes it there instead), its page
// when the rows are replaced, the window point of
// a row's drag, what touches on the rows report (press-and-hold, sideways
// flick, double clicks on warned and unwarned rows, an empty list), and
// what it draws, read back under OSMesa: alternating stripes that continue
// below the rows, the loading overlay over the part still to load, the
// tag squares moving the names, and the warning icon of warned rows.

#include "tests/support/EnvironmentSkip.h"
#include "docview/drawers/CSimpleList.h"

#include "foundation/files/AKFilePath.h"
#include "graphics/brushes/AGBrush.h"
#include "graphics/brushes/AGPen.h"
#include "graphics/cairo/AGBitmap.h"
#include "graphics/cairo/AGContext.h"
#include "graphics/images/AGImage.h"
#include "widgets/scales/LSharedScale.h"

#include "tests/graphics/support/AGImageFixtures.h"
#include "tests/graphics/support/AGLMesaContext.h"
#include "tests/support/ShippedResources.h"
#include "tests/widgets/support/LWidgetFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The program's resources (the warning icon) are the repository's, named
// before anything looks the folder up.
class ResourcesEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { UseShippedResources(); }
};

::testing::Environment* const kResources = ::testing::AddGlobalTestEnvironment(new ResourcesEnvironment());

constexpr AGColor kOpaqueBlack = AGColor::FromRGBA(0, 0, 0, 255);

constexpr unsigned int kIconSide = 32;

std::string Resources() { return ShippedResourcesFolder(); }

// The warning icon: an amber triangle with a dark rim and an exclamation
// mark, on a transparent ground (y up).
void DrawWarningIcon(AGContext const& context)
{
    AGColor const amber = AGColor::FromRGBA(240, 192, 32);
    AGColor const rim = AGColor::FromRGBA(128, 96, 0);
    AGColor const ink = AGColor::FromRGBA(0, 0, 0);
    AGContext triangle(context);
    triangle.brush = AGBrush(kAGBrushStyleSolid, amber, amber);
    triangle.pen = AGPen(kAGBrushStyleSolid, rim, rim, 1.5, kAGPenSizeModeAbsolute);
    AGPointArray corners;
    corners.Push(AGPoint{16, 30});
    corners.Push(AGPoint{30.5, 2.5});
    corners.Push(AGPoint{1.5, 2.5});
    triangle.DrawLines(corners, true);
    AGContext mark(context);
    mark.brush = AGBrush(kAGBrushStyleSolid, ink, ink);
    mark.pen = AGPen();
    mark.DrawRect(AGRect{14.5, 11, 17.5, 23});
    mark.DrawRect(AGRect{14.5, 5.5, 17.5, 8.5});
}

// Straight alpha, rows from the top, as the file stores them.
AGFixtureImage ToFileImage(AGBitmap const& bitmap)
{
    AGFixtureImage image{bitmap.GetWidth(), bitmap.GetHeight(), {}};
    for (unsigned int y = 0; y < image.height; ++y) {
        for (unsigned int x = 0; x < image.width; ++x) {
            AGColor const c = bitmap.GetPixelColor(x, image.height - 1 - y);
            unsigned int const a = c.GetAlpha();
            auto straight = [a](unsigned int v) { return a == 0 ? 0u : std::min(255u, (v * 255 + a / 2) / a); };
            image.pixels.push_back(
                AGColor::FromRGBA(straight(c.GetRed()), straight(c.GetGreen()), straight(c.GetBlue()), a));
        }
    }
    return image;
}

CSimpleListRowArray Rows(std::vector<CSimpleListRow> const& rows)
{
    CSimpleListRowArray array;
    for (CSimpleListRow const& row : rows)
        array.Push(row);
    return array;
}

CSimpleListRowArray NamedRows(unsigned int count)
{
    CSimpleListRowArray array;
    for (unsigned int k = 0; k < count; ++k) {
        CSimpleListRow row;
        row.name.Assignf("Row %u", k);
        array.Push(row);
    }
    return array;
}

class CSimpleListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!mesa.IsReady())
            ORVEL_SKIP_FOR_ENVIRONMENT() << "no OSMesa context";
        ground = new LTestPanel(renderer.Main(), AGRect{0, 0, 400, 400}, kOpaqueBlack);
        list = new CSimpleList(renderer.Main(), AKString(""));
        list->SetDelegate(&delegate);
    }

    void Place(AGRect const& bounds) { list->SetBounds(bounds); }
    void Swap(CSimpleListRowArray rows)
    {
        EXPECT_TRUE(list->SwapList(&rows));
        EXPECT_TRUE(rows.IsEmpty()) << "the caller's array comes back empty";
    }
    AGInterval Page() const { return list->GetScaleY()->GetPageInterval(); }

    void Touch(LTouchState state, AGPoint p, unsigned int clicks = 1)
    {
        services.now += 0.05;
        renderer.DoTouchEvent(state, clicks, 0, p, services.now);
    }
    void Frames(double seconds)
    {
        double const end = services.now + seconds;
        while (services.now < end) {
            services.now += 1.0 / 60.0;
            renderer.DoScheduleAll(services.now, 0);
        }
    }
    std::vector<std::pair<unsigned int, int>> Messages() const
    {
        std::vector<std::pair<unsigned int, int>> out;
        for (LRecordedMessage const& m : delegate.messages)
            out.emplace_back(m.code, int(m.x));
        return out;
    }
    AGLPixels Draw()
    {
        AGLContext context(static_cast<AGLNativePort*>(nullptr), AGSize{400.0, 400.0});
        context.options = 0;
        renderer.DrawRenderer(context);
        return mesa.Read();
    }

    AGLMesaContext mesa{400, 400};
    AGLStartedLayer layer;
    LFakeServices services;
    LTestRenderer renderer{400.0, 400.0};
    LRecordingDelegate delegate;
    LTestPanel* ground = nullptr;
    CSimpleList* list = nullptr;
};

}  // namespace

TEST(CSimpleListIconTest, TheCommittedWarningIconIsTheDrawingOfTheGraphicsLayer)
{
    AGBitmap drawn(kIconSide, kIconSide, kAGBitmapOptionClear);
    ASSERT_TRUE(drawn.HasPixels());
    DrawWarningIcon(drawn.GetContextOfBitmap());
    std::string const name = kCSimpleListWarningIconName;
    char const* drawInto = std::getenv("ORVEL_DRAW_DOCVIEW_IMAGES");
    if (drawInto != nullptr && drawInto[0] != '\0') {
        EXPECT_TRUE(WriteFixturePNG(std::string(drawInto) + "/" + name, ToFileImage(drawn)));
        return;
    }
    AGImage committed;
    ASSERT_TRUE(committed.SetupFromFile(AKFilePath((Resources() + "/" + name).c_str())));
    AGBitmap const read(committed, kAGBitmapOptionClear);
    ASSERT_EQ(read.GetWidth(), kIconSide);
    ASSERT_EQ(read.GetHeight(), kIconSide);
    unsigned int inked = 0;
    for (unsigned int y = 0; y < kIconSide; ++y) {
        for (unsigned int x = 0; x < kIconSide; ++x) {
            AGColor const a = drawn.GetPixelColor(x, y);
            AGColor const b = read.GetPixelColor(x, y);
            inked += a.GetAlpha() != 0 ? 1 : 0;
            ASSERT_LE(std::abs(int(a.GetAlpha()) - int(b.GetAlpha())), 1) << x << "," << y;
            ASSERT_LE(std::abs(int(a.GetRed()) - int(b.GetRed())), 3) << x << "," << y;
        }
    }
    EXPECT_GT(inked, 200u);
    EXPECT_LT(inked, kIconSide * kIconSide) << "a transparent ground";
}

TEST_F(CSimpleListTest, AGrowingListKeepsItsPageAndAShrinkingOneShowsItsTop)
{
    Place(AGRect{0, 0, 200, 160});  // five rows in view
    EXPECT_FALSE(list->ResetList()) << "already empty";
    EXPECT_EQ(Page(), (AGInterval{-128, 32})) << "an empty list: one empty pitch, the page held at its top";

    Swap(NamedRows(10));
    EXPECT_EQ(list->GetScaleY()->GetFullInterval(), (AGInterval{0, 352}));
    EXPECT_EQ(Page(), (AGInterval{192, 352})) << "a first fill shows the top";
    ASSERT_TRUE(list->GetScaleY()->SetPageInterval(AGInterval{96, 256}));

    Swap(NamedRows(12));
    EXPECT_EQ(Page(), (AGInterval{96, 256})) << "growing keeps the rows in view";
    Swap(NamedRows(8));
    EXPECT_EQ(Page(), (AGInterval{128, 288})) << "shrinking jumps to the top";
    Swap(NamedRows(2));
    EXPECT_EQ(Page(), (AGInterval{-64, 96})) << "a list seen whole stands at its top";
    Swap(NamedRows(12));
    EXPECT_EQ(Page(), (AGInterval{256, 416})) << "a list seen whole grown past its page shows its top";

    // A resize keeps the page's top.
    ASSERT_TRUE(list->GetScaleY()->SetPageInterval(AGInterval{64, 224}));
    Place(AGRect{0, 0, 200, 96});
    EXPECT_EQ(Page(), (AGInterval{128, 224}));

    EXPECT_TRUE(list->ResetList());
    EXPECT_EQ(list->GetRows().Count(), 0u);
    EXPECT_EQ(Page(), (AGInterval{-64, 32}));
}

TEST_F(CSimpleListTest, DragPointsLieNearTheRowsLeftEndAtTheirCentre)
{
    list->SetBounds(AGRect{10, 20, 210, 180});
    Swap(NamedRows(10));
    // Row 0's centre, map (2, 336), is 144 above the page's bottom (192).
    EXPECT_EQ(list->GetDragSourceWindowPos(0), (AGPoint{12, 164}));
    EXPECT_EQ(list->GetDragSourceWindowPos(3), (AGPoint{12, 68}));
    for (int row : {10, 11, -1})
        EXPECT_EQ(list->GetDragSourceWindowPos(row), kAGNullPoint) << row;
}

TEST_F(CSimpleListTest, AHoldOrASidewaysFlickPressesARowAndASingleClickDoesNothing)
{
    Place(AGRect{0, 0, 200, 320});
    Swap(NamedRows(4));  // row k's centre at y = 304 - 32 k

    Touch(kLTouchDown, AGPoint{100, 272});
    Touch(kLTouchUp, AGPoint{100, 272});
    Frames(1.0);
    EXPECT_TRUE(Messages().empty()) << "a click alone";

    Touch(kLTouchDown, AGPoint{100, 240});
    Frames(0.6);
    Touch(kLTouchUp, AGPoint{100, 240});
    EXPECT_EQ(Messages(), (std::vector<std::pair<unsigned int, int>>{{kCSimpleListMsgPress, 2}})) << "a hold";

    delegate.messages.clear();
    Touch(kLTouchDown, AGPoint{100, 304});
    Touch(kLTouchDrag, AGPoint{112, 305});
    Touch(kLTouchUp, AGPoint{120, 305});
    EXPECT_EQ(Messages(), (std::vector<std::pair<unsigned int, int>>{{kCSimpleListMsgPress, 0}})) << "a flick";

    // A flick that leaves its row sideways and a little up or down still
    // presses the row it started on: the first and the last one included.
    for (auto const& [row, dy] : {std::pair<int, double>{0, 20}, {1, -20}, {3, -20}, {3, 20}}) {
        delegate.messages.clear();
        double const y = 304 - 32 * row;
        Touch(kLTouchDown, AGPoint{100, y});
        Touch(kLTouchDrag, AGPoint{70, y + dy});
        Touch(kLTouchUp, AGPoint{40, y + 2 * dy});
        EXPECT_EQ(Messages(), (std::vector<std::pair<unsigned int, int>>{{kCSimpleListMsgPress, row}}))
            << "a flick from row " << row << " leaving by " << dy;
    }

    delegate.messages.clear();
    Touch(kLTouchDown, AGPoint{100, 210});
    Touch(kLTouchDrag, AGPoint{101, 150});
    Touch(kLTouchUp, AGPoint{101, 150});
    EXPECT_TRUE(Messages().empty()) << "a vertical drag scrolls";

    // Below the rows: the empty pitch and the stripes press nothing.
    Touch(kLTouchDown, AGPoint{100, 100});
    Frames(0.6);
    Touch(kLTouchUp, AGPoint{100, 100});
    EXPECT_TRUE(Messages().empty());
}

TEST_F(CSimpleListTest, OnlyWarnedRowsTakeDoubleClicks)
{
    Place(AGRect{0, 0, 200, 320});
    CSimpleListRowArray rows = NamedRows(3);
    rows[1].warned = true;
    Swap(rows);

    auto doubleClick = [&](AGPoint p) {
        Touch(kLTouchDown, p, 1);
        Touch(kLTouchUp, p, 1);
        Touch(kLTouchDown, p, 2);
        Touch(kLTouchUp, p, 2);
        Touch(kLTouchRepeatedClick, p, 2);
        Touch(kLTouchUp, p, 2);
        Frames(0.2);
    };
    doubleClick(AGPoint{100, 304});  // row 0
    EXPECT_TRUE(Messages().empty()) << "the scroller's strip takes it";
    doubleClick(AGPoint{100, 272});  // row 1, warned
    EXPECT_EQ(Messages(),
              (std::vector<std::pair<unsigned int, int>>{{kCSimpleListMsgPress, 1}, {kCSimpleListMsgDoubleClick, 1}}));
}

TEST_F(CSimpleListTest, AnEmptyListIgnoresTouches)
{
    Place(AGRect{0, 0, 200, 320});
    Touch(kLTouchDown, AGPoint{100, 300}, 1);
    Frames(0.6);
    Touch(kLTouchUp, AGPoint{100, 300}, 1);
    Touch(kLTouchDown, AGPoint{100, 300}, 2);
    Touch(kLTouchUp, AGPoint{100, 300}, 2);
    Touch(kLTouchRepeatedClick, AGPoint{100, 300}, 2);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(CSimpleListTest, StripesAlternateBelowTheRowsAndLoadingRowsAreDimmedFromTheirProgress)
{
    Place(AGRect{0, 0, 200, 320});
    // Four unnamed rows (no text in the probes): row k lies from
    // y = 288 - 32 k to 319 - 32 k; the empty pitch and eight more stripes
    // fill the page below them.
    std::vector<CSimpleListRow> rows(4);
    rows[0].progress = 0.25;
    rows[1].progress = 1.5;
    rows[2].progress = -1.0;
    rows[3].progress = 0.0;
    Swap(Rows(rows));
    AGLPixels p = Draw();

    auto red = [&](int x, int y) { return p.At(x, y).GetRed(); };
    // Stripes: even pitches lighter than odd ones, one unit of ground
    // between pitches, continuing below the rows.
    EXPECT_GT(red(0, 300), red(0, 270));
    EXPECT_EQ(red(0, 270), red(0, 206));
    EXPECT_EQ(p.At(100, 319), kOpaqueBlack) << "the gap above row 0";
    EXPECT_EQ(p.At(100, 287), kOpaqueBlack) << "the gap between rows 0 and 1";
    EXPECT_EQ(red(0, 140), red(0, 270)) << "pitch 5, odd";
    EXPECT_EQ(red(0, 110), red(0, 300)) << "pitch 6, even";
    EXPECT_GT(red(0, 110), 0u);

    // Row 0 at a quarter: dimmed from x = 1 + 197 / 4 to 199, inset by one
    // unit at the right, the top and the bottom.
    unsigned int const bright0 = red(0, 300);
    EXPECT_EQ(red(30, 300), bright0);
    EXPECT_GT(red(60, 300), bright0);
    EXPECT_GT(red(198, 300), bright0);
    EXPECT_EQ(red(199, 300), bright0);
    EXPECT_EQ(red(100, 288), bright0) << "bottom inset";
    EXPECT_GT(red(100, 289), bright0);
    EXPECT_EQ(red(100, 318), bright0) << "top inset";
    // Row 1 above complete: no overlay.
    EXPECT_EQ(red(100, 270), red(0, 270));
    // Rows 2 and 3 (negative and 0): dimmed whole, inset by one unit.
    for (int y : {240, 208}) {
        EXPECT_EQ(red(0, y), red(0, y == 240 ? 300 : 270)) << y;
        EXPECT_GT(red(1, y), red(0, y)) << y;
        EXPECT_GT(red(198, y), red(0, y)) << y;
    }

    // Progress is drawn live: a new value shows at the next frame.
    CSimpleListProgressArray values;
    values.Push(1.0);
    EXPECT_TRUE(list->SetProgresses(values));
    EXPECT_EQ(list->GetRows()[0].progress, 1.0);
    EXPECT_EQ(list->GetRows()[1].progress, 1.5) << "only the values given";
    p = Draw();
    EXPECT_EQ(red(100, 300), red(0, 300));
}

TEST_F(CSimpleListTest, TagSquaresMoveTheNamesAndWarnedRowsShowTheIcon)
{
    Place(AGRect{0, 0, 240, 320});
    std::vector<CSimpleListRow> rows(2);
    rows[0].name = AKString("HHHH");
    rows[0].tagColor = AGColor::FromRGBA(255, 0, 0, 255);
    rows[1].name = AKString("HHHH");
    rows[1].warned = true;
    Swap(Rows(rows));

    // The first light pixel of the text, left to right, along row 0's
    // middle; -1 when none.
    auto firstText = [](AGLPixels const& p, int y) {
        for (int x = 0; x < 200; ++x) {
            AGColor const c = p.At(x, y);
            if (c.GetRed() > 150 && c.GetGreen() > 150 && c.GetBlue() > 150)
                return x;
        }
        return -1;
    };
    auto countRed = [](AGLPixels const& p, int y) {
        unsigned int n = 0;
        for (int x = 0; x < 240; ++x) {
            AGColor const c = p.At(x, y);
            n += c.GetRed() > 200 && c.GetGreen() < 60 ? 1 : 0;
        }
        return n;
    };

    AGLPixels p = Draw();
    int const plain = firstText(p, 303);
    EXPECT_GE(plain, 14);
    EXPECT_LT(plain, 20);
    EXPECT_EQ(countRed(p, 303), 0u) << "no tag without left tags";

    EXPECT_TRUE(list->SetShowLeftTags(true));
    EXPECT_FALSE(list->SetShowLeftTags(true));
    p = Draw();
    int const tagged = firstText(p, 303);
    EXPECT_GE(tagged, 37) << "14 + a 15-unit square + 8";
    EXPECT_LT(tagged, 43);
    EXPECT_EQ(tagged - plain, 23);
    EXPECT_GE(countRed(p, 303), 12u) << "the square's inside";
    EXPECT_LE(countRed(p, 303), 15u);

    // The icon (16 × 16 at half its size) ends 8 units from the right,
    // centred in the pitch: from x = 216 to 231 and y = 264 to 279 in row 1.
    auto yellow = [](AGColor c) { return c.GetRed() > 180 && c.GetGreen() > 130 && c.GetBlue() < 90; };
    ASSERT_FALSE(list->GetRowsPanel()->GetWarningIcon().IsEmpty());
    EXPECT_TRUE(yellow(p.At(220, 268)));
    EXPECT_FALSE(yellow(p.At(234, 266)));
    EXPECT_FALSE(yellow(p.At(224, 300))) << "row 0 is not warned";
}
