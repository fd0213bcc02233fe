// The waveform's bars and line reduced to the pixel columns they cover:
// drawn through Cairo, the reduced shapes light the pixels the originals
// light (exactly for the bars filled without anti-aliasing, within the
// stroke's half pixel for the line), with far fewer edges.

#include "docview/tracks/CTrackPixelColumns.h"
#include "graphics/cairo/AGBitmap.h"
#include "graphics/cairo/AGContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <random>

namespace {

constexpr unsigned int kWidth = 120;
constexpr unsigned int kHeight = 48;
constexpr AGColor kInk = 0xFFFFFFFFu;

struct Mapping {
    char const* name;
    AGAffineTransform toPixels;
};

// The tile's mapping (flipped, as the image cache renders it) at the image
// scales it takes, and a plain one.
Mapping const kMappings[] = {
    {"plain", AGAffineTransform{1.0, 0.0, 0.0, 1.0, 0.0, 0.0}},
    {"tile at scale 1", AGAffineTransform{1.0, 0.0, 0.0, -1.0, 0.0, double(kHeight)}},
    {"tile at scale 0.75", AGAffineTransform{0.75, 0.0, 0.0, -0.75, 0.0, double(kHeight)}},
    {"tile at scale 0.5, shifted", AGAffineTransform{0.5, 0.0, 0.0, -0.5, 0.37, double(kHeight)}},
};

std::unique_ptr<AGBitmap> Draw(AGAffineTransform const& toPixels, std::function<void(AGContext&)> const& draw)
{
    auto bitmap = std::make_unique<AGBitmap>(kWidth, kHeight, kAGBitmapOptionClear);
    AGContext context = bitmap->GetContextOfBitmap();
    context.transform = toPixels;
    draw(context);
    return bitmap;
}

std::unique_ptr<AGBitmap> FillBars(AGAffineTransform const& toPixels, AGRectArray const& bars)
{
    return Draw(toPixels, [&](AGContext& context) {
        context.pen = AGPen();
        context.brush = AGBrush(kAGBrushStyleSolid, kInk, kInk);
        context.brush.SetFillMode(kAGBrushFillModeNonZero);
        context.options &= ~kAGContextOptionAntiAlias;
        context.DrawRects(bars);
    });
}

std::unique_ptr<AGBitmap> StrokeLine(AGAffineTransform const& toPixels, AGPointArray const& points)
{
    return Draw(toPixels, [&](AGContext& context) {
        context.pen = AGPen(kAGBrushStyleSolid, kInk, kInk, 1.0, kAGPenSizeModeAbsolute);
        context.brush = AGBrush();
        context.DrawLines(points, false);
    });
}

// The units a mapping shows over the bitmap's width and height.
AGRect UnitsShown(AGAffineTransform const& t)
{
    double const x1 = -t.tx / t.a, x2 = (kWidth - t.tx) / t.a;
    double const y1 = -t.ty / t.d, y2 = (kHeight - t.ty) / t.d;
    return AGRect{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
}

TEST(CTrackPixelColumnsTest, BarsLightExactlyThePixelsTheyLightOneByOne)
{
    std::mt19937 random(7);
    for (Mapping const& mapping : kMappings) {
        SCOPED_TRACE(mapping.name);
        AGRect const shown = UnitsShown(mapping.toPixels);
        double const unit = 1.0 / mapping.toPixels.a;
        // As the engine's entries come: a few to a pixel, each at least a
        // pixel wide, overlapping their neighbours or not, with runs that
        // leave columns empty and bars that cross the right edge.
        std::uniform_real_distribution<double> step(0.05 * unit, 0.5 * unit);
        std::uniform_real_distribution<double> level(shown.y1, shown.y2);
        std::uniform_real_distribution<double> chance(0.0, 1.0);
        AGRectArray bars;
        for (double x = shown.x1 - 2.0 * unit; x < shown.x2 + unit; x += step(random)) {
            if (chance(random) < 0.05) {
                x += 6.0 * unit;
                continue;
            }
            double const a = level(random), b = level(random);
            double const width = unit * (chance(random) < 0.2 ? 3.0 : 1.0);
            bars.Push(AGRect{x, std::min(a, b), x + width, std::max(a, b)});
        }
        AGRectArray columns;
        ASSERT_TRUE(CTrackBarsInPixelColumns(bars, mapping.toPixels, shown.x1, shown.x2, &columns));
        EXPECT_LT(columns.Count(), bars.Count() / 2);

        std::unique_ptr<AGBitmap> original = FillBars(mapping.toPixels, bars);
        std::unique_ptr<AGBitmap> reduced = FillBars(mapping.toPixels, columns);
        unsigned int lit = 0, differing = 0;
        for (unsigned int y = 0; y < kHeight; ++y)
            for (unsigned int x = 0; x < kWidth; ++x) {
                lit += original->GetPixelColor(x, y).GetAlpha() != 0 ? 1 : 0;
                differing += original->GetPixelColor(x, y) != reduced->GetPixelColor(x, y) ? 1 : 0;
            }
        EXPECT_GT(lit, kWidth * kHeight / 4);
        EXPECT_EQ(differing, 0u);
    }
}

TEST(CTrackPixelColumnsTest, EmptyBarsAndMappingsThatTurnAreLeftAlone)
{
    AGRectArray bars;
    bars.Push(AGRect{10.0, 5.0, 10.2, 20.0});   // lights no column centre
    bars.Push(AGRect{30.0, 10.2, 31.0, 10.4});  // lights no row centre
    bars.Push(AGRect{NAN, 0.0, 4.0, 10.0});
    AGRectArray columns;
    columns.Push(AGRect{1.0, 1.0, 2.0, 2.0});
    ASSERT_TRUE(CTrackBarsInPixelColumns(bars, kMappings[0].toPixels, 0.0, kWidth, &columns));
    EXPECT_EQ(columns.Count(), 0u);

    AGAffineTransform const turned{0.0, 1.0, -1.0, 0.0, 0.0, 0.0};
    AGAffineTransform const flat{1.0, 0.0, 0.0, 0.0, 0.0, 0.0};
    AGPointArray points, line;
    points.Push(AGPoint{0.0, 0.0});
    for (AGAffineTransform const& t : {turned, flat}) {
        columns.Push(AGRect{1.0, 1.0, 2.0, 2.0});
        EXPECT_FALSE(CTrackBarsInPixelColumns(bars, t, 0.0, kWidth, &columns));
        EXPECT_EQ(columns.Count(), 1u);
        EXPECT_FALSE(CTrackPolylineInPixelColumns(points, t, &line));
        columns.Clear();
    }
}

// Pixels well lit by one drawing with nothing lit in the other within a
// pixel of them, and the ink of each drawing (the sum of its coverage).
struct LineDifference {
    unsigned int strays = 0;
    double inkA = 0.0;
    double inkB = 0.0;
};

unsigned int StraysOf(AGBitmap const& a, AGBitmap const& b)
{
    unsigned int strays = 0;
    for (int y = 0; y < int(kHeight); ++y)
        for (int x = 0; x < int(kWidth); ++x) {
            if (a.GetPixelColor(x, y).GetAlpha() < 192)
                continue;
            bool near = false;
            for (int dy = -1; dy <= 1 && !near; ++dy)
                for (int dx = -1; dx <= 1 && !near; ++dx) {
                    int const u = x + dx, v = y + dy;
                    near = u >= 0 && v >= 0 && u < int(kWidth) && v < int(kHeight) &&
                           b.GetPixelColor(u, v).GetAlpha() >= 64;
                }
            strays += near ? 0 : 1;
        }
    return strays;
}

LineDifference Compare(AGBitmap const& a, AGBitmap const& b)
{
    LineDifference d;
    d.strays = StraysOf(a, b) + StraysOf(b, a);
    for (unsigned int y = 0; y < kHeight; ++y)
        for (unsigned int x = 0; x < kWidth; ++x) {
            d.inkA += a.GetPixelColor(x, y).GetAlpha() / 255.0;
            d.inkB += b.GetPixelColor(x, y).GetAlpha() / 255.0;
        }
    return d;
}

TEST(CTrackPixelColumnsTest, ALineOfManyPointsAPixelKeepsItsLookWithFewPointsAColumn)
{
    struct Line {
        char const* name;
        // Points (or pairs) per pixel; the part of a period a pair spans,
        // 0 for one point a sample.
        double density;
        double span;
    } const lines[] = {
        {"pairs over their own step, 2 a pixel", 2.0, 1.0 / 18.0},
        {"pairs over their own step, 7 a pixel", 7.0, 1.0 / 63.0},
        {"pairs over most of a period, 3 a pixel", 3.0, 0.64},
        {"pairs over most of a period, 7 a pixel", 7.0, 0.64},
        {"one point a sample, 6 a pixel", 6.0, 0.0},
        {"one point a sample, 2.5 a pixel", 2.5, 0.0},
    };
    for (Mapping const& mapping : kMappings) {
        SCOPED_TRACE(mapping.name);
        AGRect const shown = UnitsShown(mapping.toPixels);
        double const mid = (shown.y1 + shown.y2) * 0.5, amplitude = (shown.y2 - shown.y1) * 0.35;
        for (Line const& line : lines) {
            SCOPED_TRACE(line.name);
            // A sine of 9 pixels a period, its amplitude swelling from 0.
            AGPointArray points;
            double const dx = 1.0 / (mapping.toPixels.a * line.density);
            unsigned int const count = unsigned((shown.x2 - shown.x1) / dx);
            for (unsigned int i = 0; i < count; ++i) {
                double const x = shown.x1 + i * dx;
                double const phase = 2.0 * M_PI * (x - shown.x1) * mapping.toPixels.a / 9.0;
                double const swell = amplitude * double(i) / count;
                if (line.span > 0.0) {
                    double low = 1.0, high = -1.0;
                    for (int k = 0; k <= 16; ++k) {
                        double const v = std::sin(phase + k * 2.0 * M_PI * line.span / 16.0);
                        low = std::min(low, v);
                        high = std::max(high, v);
                    }
                    points.Push(AGPoint{x, mid + swell * low});
                    points.Push(AGPoint{x, mid + swell * high});
                } else {
                    points.Push(AGPoint{x, mid + swell * std::sin(phase)});
                }
            }
            AGPointArray reduced;
            ASSERT_TRUE(CTrackPolylineInPixelColumns(points, mapping.toPixels, &reduced));
            // At most seven points a column that holds points.
            EXPECT_LE(reduced.Count(), 7u * (kWidth + 2));
            if (line.density > 4.0) {
                EXPECT_LT(reduced.Count(), points.Count());
            }

            LineDifference const d =
                Compare(*StrokeLine(mapping.toPixels, points), *StrokeLine(mapping.toPixels, reduced));
            // Where many thin pairs climb steeply, the chord that stands for
            // them is a pixel wide across the slope and their staircase a
            // little wider: the reduced line may be up to a fifth lighter.
            EXPECT_LE(d.strays, 2u);
            EXPECT_NEAR(d.inkB, d.inkA, 0.2 * d.inkA);
        }
    }
}

TEST(CTrackPixelColumnsTest, SparseLinesAndStraightRunsKeepTheirPoints)
{
    AGAffineTransform const plain = kMappings[0].toPixels;
    // Two points a column at most: nothing changes.
    AGPointArray sparse;
    for (unsigned int i = 0; i < 40; ++i)
        sparse.Push(AGPoint{i * 0.6, i % 3 == 0 ? 5.0 : 30.0});
    AGPointArray reduced;
    ASSERT_TRUE(CTrackPolylineInPixelColumns(sparse, plain, &reduced));
    ASSERT_EQ(reduced.Count(), sparse.Count());
    for (unsigned int i = 0; i < sparse.Count(); ++i) {
        EXPECT_EQ(reduced[i].x, sparse[i].x);
        EXPECT_EQ(reduced[i].y, sparse[i].y);
    }
    // A steep rise of eight points in one column keeps its two ends: a
    // thin line stays thin.
    AGPointArray rise;
    for (unsigned int i = 0; i < 8; ++i)
        rise.Push(AGPoint{10.05 + i * 0.12, 4.0 + i * 5.0});
    ASSERT_TRUE(CTrackPolylineInPixelColumns(rise, plain, &reduced));
    ASSERT_EQ(reduced.Count(), 2u);
    EXPECT_EQ(reduced[0].y, 4.0);
    EXPECT_EQ(reduced[1].y, 39.0);
}

}  // namespace
