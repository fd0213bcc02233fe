// One scene drawn on a 1024 x 768 bitmap through the drawing context and
// through plain Cairo calls doing the same work on the same surface: solid
// rectangles, rounded rectangles, ellipses, star and spline paths, pattern
// and gradient fills, then polylines, rounded rectangles and ellipses
// stroked with every cap and join. The fills, the strokes and the whole
// scene are timed apart.
//
// The plain version builds its paths with Cairo's own calls each time, as
// the context builds its temporary paths; the star and spline paths are
// kept by both, as a caller keeps a path it draws often.

#include "graphics/cairo/AGBitmap.h"
#include "graphics/cairo/AGContext.h"
#include "graphics/cairo/AGPath.h"
#include "graphics/geometry/AGAngle.h"

#include <benchmark/benchmark.h>
#include <cairo/cairo.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// Measures what the drawing context costs over direct Cairo calls when both draw one shared random
// scene. MakeScene turns the numbers of Dice into lists of shapes, and TheScene keeps the result
// for the rest of the run. The two fill functions walk those lists in the same order, as do the
// two stroke functions, so a change to one side needs the same change to the other or the times
// stop being comparable. ThroughContext and ThroughCairo own the bitmap and the timed loop, and
// take the drawing function as a parameter.
constexpr unsigned int kWidth = 1024;
constexpr unsigned int kHeight = 768;

// A small fixed generator, so that both versions draw the same scene.
class Dice
{
public:
    // Steps a 64-bit linear congruential generator, whose overflow wraps by the rules of unsigned
    // arithmetic. The low 11 bits, the least random ones of such a generator, are shifted out; the
    // 53 that remain fit a double exactly, so the result is at least 0 and below 1.
    double Next()
    {
        fState = fState * 6364136223846793005ull + 1442695040888963407ull;
        return double(fState >> 11) / double(1ull << 53);
    }
    double In(double low, double high) { return low + (high - low) * Next(); }
    AGColor Color(unsigned int alpha = 255)
    {
        return AGColor::FromRGBA(unsigned(In(0, 255)), unsigned(In(0, 255)), unsigned(In(0, 255)), alpha);
    }

private:
    // The fixed seed makes the scene repeatable from run to run; another seed, or one more number
    // drawn on the way, changes the shapes that follow and with them the times.
    uint64_t fState = 42;
};

struct Filled {
    AGRect rect;
    AGColor color;
    AGColor color2;
};

struct Stroked {
    std::vector<AGPoint> points;
    AGColor color;
    double width;
    AGPenLineCap cap;
    AGPenLineJoin join;
};

struct Scene {
    std::vector<Filled> rects, rounded, ellipses, patterns, linear, radial;
    std::vector<AGPath> paths;
    // Runs parallel to paths: pathColors[i] fills paths[i], so the two must be pushed together.
    std::vector<AGColor> pathColors;
    std::vector<Stroked> polylines;
    std::vector<Stroked> outlines;  // rounded rectangles (even) and ellipses (odd) on their points' box
};

AGRect RandomRect(Dice& dice, double minSide, double maxSide)
{
    // The size is drawn before the position because it limits it: with w = 100, x stays below 924,
    // so the rectangle lies inside the bitmap. This holds as long as maxSide is no larger than the
    // bitmap's height.
    double const w = dice.In(minSide, maxSide), h = dice.In(minSide, maxSide);
    double const x = dice.In(0, kWidth - w), y = dice.In(0, kHeight - h);
    return AGRect{x, y, x + w, y + h};
}

Scene MakeScene()
{
    Dice dice;
    Scene scene;
    auto filled = [&](std::vector<Filled>* list, int n, double minSide, double maxSide, unsigned int alpha) {
        for (int i = 0; i < n; ++i)
            list->push_back(Filled{RandomRect(dice, minSide, maxSide), dice.Color(alpha), dice.Color()});
    };
    filled(&scene.rects, 60, 10, 160, 255);
    filled(&scene.rounded, 20, 30, 140, 200);
    filled(&scene.ellipses, 20, 20, 140, 200);
    filled(&scene.patterns, 10, 40, 160, 255);
    filled(&scene.linear, 10, 40, 200, 255);
    filled(&scene.radial, 10, 40, 200, 255);

    for (int i = 0; i < 10; ++i) {
        AGPoint const c = {dice.In(60, kWidth - 60), dice.In(60, kHeight - 60)};
        double const r = dice.In(20, 60);
        AGPointArray star;
        for (int k = 0; k < 10; ++k) {
            // Ten corners 36 degrees apart alternate between the full radius and 0.45 of it, which
            // gives a star with five tips. With r = 40 the inner corners lie 18 from the centre.
            double const a = k * kAGPi / 5, rk = k % 2 == 0 ? r : r * 0.45;
            star.Push(AGPoint{c.x + rk * std::cos(a), c.y + rk * std::sin(a)});
        }
        AGPath path;
        path.AddLines(star, true);
        scene.paths.push_back(path);
        scene.pathColors.push_back(dice.Color(220));

        AGPointArray blob;
        for (int k = 0; k < 6; ++k) {
            // Six points 60 degrees apart, each at its own distance, give an uneven closed shape.
            // A point can be nearly 1.2 * 60 = 72 from a centre that is 60 from the edge, so part
            // of a shape may be clipped.
            double const a = k * kAGPi / 3, rk = r * dice.In(0.6, 1.2);
            blob.Push(AGPoint{c.x + rk * std::cos(a), c.y + rk * std::sin(a)});
        }
        AGPath spline;
        spline.AddSplineCurves(blob, 0.6, true);
        scene.paths.push_back(spline);
        scene.pathColors.push_back(dice.Color(220));
    }

    AGPenLineCap const caps[3] = {kAGPenLineCapButt, kAGPenLineCapSquare, kAGPenLineCapRound};
    AGPenLineJoin const joins[3] = {kAGPenLineJoinMiter, kAGPenLineJoinBevel, kAGPenLineJoinRound};
    for (int i = 0; i < 40; ++i) {
        // The cap changes with each line and the join with every third, so nine lines in a row
        // cover the nine pairs: i = 5 takes caps[2], round, and joins[1], bevel.
        Stroked line{{}, dice.Color(), dice.In(1, 8), caps[i % 3], joins[(i / 3) % 3]};
        AGPoint p = {dice.In(0, kWidth), dice.In(0, kHeight)};
        for (int k = 0; k < 8; ++k) {
            line.points.push_back(p);
            p = AGPoint{std::fmin(kWidth, std::fmax(0, p.x + dice.In(-80, 80))),
                        std::fmin(kHeight, std::fmax(0, p.y + dice.In(-80, 80)))};
        }
        scene.polylines.push_back(line);
    }
    for (int i = 0; i < 20; ++i) {
        AGRect const r = RandomRect(dice, 30, 160);
        // Two opposite corners are enough to store. As i % 2 picks the shape and i % 3 the join,
        // six outlines in a row show both shapes with all three joins.
        scene.outlines.push_back(
            Stroked{{{r.x1, r.y1}, {r.x2, r.y2}}, dice.Color(), dice.In(1, 6), caps[i % 3], joins[i % 3]});
    }
    return scene;
}

Scene const& TheScene()
{
    // A function-local static is built on the first call and not again, so both versions get the
    // same shapes.
    static Scene const scene = MakeScene();
    return scene;
}

// --- Through the context ---

void FillsThroughContext(AGContext const& base)
{
    Scene const& scene = TheScene();
    AGContext context = base;
    for (Filled const& f : scene.rects) {
        context.brush.SetStyleSolid(f.color);
        context.DrawRect(f.rect);
    }
    for (Filled const& f : scene.rounded) {
        context.brush.SetStyleSolid(f.color);
        context.DrawRoundedRect(f.rect, 0.4);
    }
    for (Filled const& f : scene.ellipses) {
        context.brush.SetStyleSolid(f.color);
        context.DrawEllipseInRect(f.rect);
    }
    for (size_t i = 0; i < scene.paths.size(); ++i) {
        context.brush.SetStyleSolid(scene.pathColors[i]);
        context.DrawPath(scene.paths[i]);
    }
    for (Filled const& f : scene.patterns) {
        context.brush.SetStylePattern(f.color, f.color2, 23);
        context.DrawRect(f.rect);
    }
    for (Filled const& f : scene.linear) {
        context.brush.SetStyleLinearGradient(f.color, f.color2, 0.5, 0.0);
        context.DrawRect(f.rect);
    }
    for (Filled const& f : scene.radial) {
        context.brush.SetStyleRadialGradient(f.color, f.color2, 0.5, 0.5, 0.5);
        context.DrawEllipseInRect(f.rect);
    }
}

void StrokesThroughContext(AGContext const& base)
{
    Scene const& scene = TheScene();
    AGContext context = base;
    // Without a brush the shapes below are outlined and not filled, as the plain version only
    // strokes them.
    context.brush.SetStyleNone();
    for (Stroked const& s : scene.polylines) {
        context.pen.SetStyleSolid(s.color, s.width, kAGPenSizeModeAbsolute);
        context.pen.SetLineCap(s.cap);
        context.pen.SetLineJoin(s.join);
        AGPointArray points;
        for (AGPoint const& p : s.points)
            points.Push(p);
        context.DrawLines(points, false);
    }
    for (size_t i = 0; i < scene.outlines.size(); ++i) {
        Stroked const& s = scene.outlines[i];
        context.pen.SetStyleSolid(s.color, s.width, kAGPenSizeModeAbsolute);
        context.pen.SetLineJoin(s.join);
        AGRect const r = {s.points[0].x, s.points[0].y, s.points[1].x, s.points[1].y};
        if (i % 2 == 0)
            context.DrawRoundedRect(r, 0.3);
        else
            context.DrawEllipseInRect(r);
    }
}

// --- Plain Cairo, the same work ---

void SetColor(cairo_t* cr, AGColor c)
{
    cairo_set_source_rgba(cr, c.GetRed() / 255.0, c.GetGreen() / 255.0, c.GetBlue() / 255.0, c.GetAlpha() / 255.0);
}

void RoundedRect(cairo_t* cr, AGRect const& r, double roundness)
{
    // At roundness 1 the radius is half the shorter side. A 100 x 50 rectangle with roundness 0.4
    // gets 50 * 0.4 * 0.5 = 10.
    double const radius = std::fmin(r.x2 - r.x1, r.y2 - r.y1) * roundness * 0.5;
    cairo_new_sub_path(cr);
    // cairo_arc joins the current point to the start of its arc with a line, so the four quarter
    // circles, taken in order of rising angle, bring three straight sides along and the close adds
    // the fourth.
    cairo_arc(cr, r.x2 - radius, r.y2 - radius, radius, 0, kAGPi / 2);
    cairo_arc(cr, r.x1 + radius, r.y2 - radius, radius, kAGPi / 2, kAGPi);
    cairo_arc(cr, r.x1 + radius, r.y1 + radius, radius, kAGPi, 1.5 * kAGPi);
    cairo_arc(cr, r.x2 - radius, r.y1 + radius, radius, 1.5 * kAGPi, 2 * kAGPi);
    cairo_close_path(cr);
}

void Ellipse(cairo_t* cr, AGRect const& r)
{
    // The unit circle is drawn under a translated and scaled matrix. Cairo's save and restore do
    // not cover the path, so it survives the restore, and a later stroke has an even width instead
    // of one stretched with the ellipse. Neither side may be 0, which would make the matrix
    // singular.
    cairo_save(cr);
    cairo_translate(cr, (r.x1 + r.x2) / 2, (r.y1 + r.y2) / 2);
    cairo_scale(cr, (r.x2 - r.x1) / 2, (r.y2 - r.y1) / 2);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kAGPi);
    cairo_close_path(cr);
    cairo_restore(cr);
}

void KeptPath(cairo_t* cr, AGPath const& path)
{
    // The native path's points are relative to the path's origin, which is therefore added to each
    // of them.
    AGPoint const o = path.Origin();
    cairo_new_path(cr);
    // A move or line carries one point in q, a cubic two control points and its end, and a close
    // none.
    path.NativePath().ForEach([&](AGNativePath::Element element, AGPoint const* q) {
        switch (element) {
        case AGNativePath::kMove:
            cairo_move_to(cr, q[0].x + o.x, q[0].y + o.y);
            break;
        case AGNativePath::kLine:
            cairo_line_to(cr, q[0].x + o.x, q[0].y + o.y);
            break;
        case AGNativePath::kCubic:
            cairo_curve_to(cr, q[0].x + o.x, q[0].y + o.y, q[1].x + o.x, q[1].y + o.y, q[2].x + o.x, q[2].y + o.y);
            break;
        case AGNativePath::kClose:
            cairo_close_path(cr);
            break;
        default:
            break;
        }
    });
}

cairo_pattern_t* PatternCell(AGColor a, AGColor b)
{
    cairo_surface_t* cell = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 8);
    cairo_surface_flush(cell);
    unsigned char* data = cairo_image_surface_get_data(cell);
    // ARGB32 wants premultiplied colours in native byte order; with the alpha forced to 255 the
    // channels can go in as they are.
    auto word = [](AGColor c) { return 0xFF000000u | (c.GetRed() << 16) | (c.GetGreen() << 8) | c.GetBlue(); };
    for (int y = 0; y < 8; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(data + y * cairo_image_surface_get_stride(cell));
        // Diagonal stripes, one pixel in three. As 8 is no multiple of 3, they break at the seams
        // of the cells: row 0 has a at 0, 3 and 6 and then at 8, the next cell's first pixel.
        for (int x = 0; x < 8; ++x)
            row[x] = (x + y) % 3 == 0 ? word(a) : word(b);
    }
    cairo_surface_mark_dirty(cell);
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(cell);
    // The pattern holds its own reference, so the cell lives until the pattern goes.
    cairo_surface_destroy(cell);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_NEAREST);
    return pattern;
}

void AddStops(cairo_pattern_t* gradient, AGColor a, AGColor b)
{
    auto stop = [gradient](double at, AGColor c) {
        cairo_pattern_add_color_stop_rgba(gradient, at, c.GetRed() / 255.0, c.GetGreen() / 255.0, c.GetBlue() / 255.0,
                                          c.GetAlpha() / 255.0);
    };
    stop(0, a);
    stop(1, b);
    cairo_pattern_set_extend(gradient, CAIRO_EXTEND_PAD);
}

// One fill between a save and a restore, as every fill of the context is.
template <class Build, class Source>
void Fill(cairo_t* cr, Build build, Source source)
{
    cairo_save(cr);
    source();
    build();
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    // Filling also clears the path, which the restore would not do, so the next shape starts
    // empty.
    cairo_fill(cr);
    cairo_restore(cr);
}

void FillsThroughCairo(cairo_t* cr)
{
    Scene const& scene = TheScene();
    for (Filled const& f : scene.rects)
        Fill(
            cr, [&] { cairo_rectangle(cr, f.rect.x1, f.rect.y1, f.rect.x2 - f.rect.x1, f.rect.y2 - f.rect.y1); },
            [&] { SetColor(cr, f.color); });
    for (Filled const& f : scene.rounded)
        Fill(
            cr, [&] { RoundedRect(cr, f.rect, 0.4); }, [&] { SetColor(cr, f.color); });
    for (Filled const& f : scene.ellipses)
        Fill(
            cr, [&] { Ellipse(cr, f.rect); }, [&] { SetColor(cr, f.color); });
    for (size_t i = 0; i < scene.paths.size(); ++i)
        Fill(
            cr, [&] { KeptPath(cr, scene.paths[i]); }, [&] { SetColor(cr, scene.pathColors[i]); });
    for (Filled const& f : scene.patterns)
        Fill(
            cr, [&] { cairo_rectangle(cr, f.rect.x1, f.rect.y1, f.rect.x2 - f.rect.x1, f.rect.y2 - f.rect.y1); },
            [&] {
                cairo_pattern_t* pattern = PatternCell(f.color, f.color2);
                cairo_set_source(cr, pattern);
                cairo_pattern_destroy(pattern);
            });
    for (Filled const& f : scene.linear)
        Fill(
            cr, [&] { cairo_rectangle(cr, f.rect.x1, f.rect.y1, f.rect.x2 - f.rect.x1, f.rect.y2 - f.rect.y1); },
            [&] {
                cairo_pattern_t* gradient = cairo_pattern_create_linear(f.rect.x1, f.rect.y1, f.rect.x2, f.rect.y1);
                AddStops(gradient, f.color, f.color2);
                cairo_set_source(cr, gradient);
                cairo_pattern_destroy(gradient);
            });
    for (Filled const& f : scene.radial)
        Fill(
            cr, [&] { Ellipse(cr, f.rect); },
            [&] {
                // The circle through the corners, stretched onto the rectangle.
                double const w = f.rect.x2 - f.rect.x1, h = f.rect.y2 - f.rect.y1, side = std::fmin(w, h);
                // Half the diagonal of a square is about 0.707 times its side, so the last stop
                // falls on the square's corners. For a 100 x 50 rectangle side is 50 and the
                // radius 35.35; the scale of 2 x 1 then carries that circle through the
                // rectangle's corners, and the ellipse's rim, 25 / 35.35 along the radius, shows
                // about 71 percent of the blend.
                cairo_pattern_t* gradient = cairo_pattern_create_radial(0, 0, 0, 0, 0, side * 0.707);
                AddStops(gradient, f.color, f.color2);
                cairo_matrix_t m;
                cairo_matrix_init_translate(&m, (f.rect.x1 + f.rect.x2) / 2, (f.rect.y1 + f.rect.y2) / 2);
                // The scale is added last but acts first on a point, so the circle is stretched
                // about its own centre before it is moved.
                cairo_matrix_scale(&m, w / side, h / side);
                // Cairo's pattern matrix leads from user space to pattern space, the opposite of
                // the way m was built.
                cairo_matrix_invert(&m);
                cairo_pattern_set_matrix(gradient, &m);
                cairo_set_source(cr, gradient);
                cairo_pattern_destroy(gradient);
            });
}

cairo_line_cap_t CapOf(AGPenLineCap cap)
{
    return cap == kAGPenLineCapRound    ? CAIRO_LINE_CAP_ROUND
           : cap == kAGPenLineCapSquare ? CAIRO_LINE_CAP_SQUARE
                                        : CAIRO_LINE_CAP_BUTT;
}

cairo_line_join_t JoinOf(AGPenLineJoin join)
{
    return join == kAGPenLineJoinRound   ? CAIRO_LINE_JOIN_ROUND
           : join == kAGPenLineJoinBevel ? CAIRO_LINE_JOIN_BEVEL
                                         : CAIRO_LINE_JOIN_MITER;
}

// Strokes the path that build makes. The cap is passed apart from s because the outlines do not
// use the one stored in theirs.
template <class Build>
void Stroke(cairo_t* cr, Stroked const& s, AGPenLineCap cap, Build build)
{
    cairo_save(cr);
    SetColor(cr, s.color);
    cairo_set_line_width(cr, s.width);
    cairo_set_line_cap(cr, CapOf(cap));
    cairo_set_line_join(cr, JoinOf(s.join));
    build();
    cairo_stroke(cr);
    cairo_restore(cr);
}

void StrokesThroughCairo(cairo_t* cr)
{
    Scene const& scene = TheScene();
    for (Stroked const& s : scene.polylines)
        Stroke(cr, s, s.cap, [&] {
            cairo_move_to(cr, s.points[0].x, s.points[0].y);
            for (size_t k = 1; k < s.points.size(); ++k)
                cairo_line_to(cr, s.points[k].x, s.points[k].y);
        });
    for (size_t i = 0; i < scene.outlines.size(); ++i) {
        Stroked const& s = scene.outlines[i];
        AGRect const r = {s.points[0].x, s.points[0].y, s.points[1].x, s.points[1].y};
        // The context's pen keeps the last polyline's cap; closed outlines
        // have no ends, so the cap does not matter.
        Stroke(cr, s, kAGPenLineCapButt, [&] {
            if (i % 2 == 0)
                RoundedRect(cr, r, 0.3);
            else
                Ellipse(cr, r);
        });
    }
}

// --- Benchmarks ---

template <class Draw>
void ThroughContext(benchmark::State& state, Draw draw)
{
    // The bitmap is made once, outside the timed loop, and is not cleared between iterations, so
    // from the second one on the scene is drawn over its own earlier result.
    AGBitmap bitmap(kWidth, kHeight, kAGBitmapOptionClear);
    AGContext const context = bitmap.GetContextOfBitmap();
    for (auto _ : state) {
        draw(context);
        // Cairo may hold drawing back, so the flush puts its cost inside the iteration that caused
        // it.
        cairo_surface_flush(cairo_get_target(bitmap.GetNativePort()));
        benchmark::DoNotOptimize(bitmap.GetPixels());
    }
}

template <class Draw>
void ThroughCairo(benchmark::State& state, Draw draw)
{
    AGBitmap bitmap(kWidth, kHeight, kAGBitmapOptionClear);
    cairo_t* cr = bitmap.GetNativePort();
    for (auto _ : state) {
        draw(cr);
        cairo_surface_flush(cairo_get_target(cr));
        benchmark::DoNotOptimize(bitmap.GetPixels());
    }
}

void BM_FillsContext(benchmark::State& state) { ThroughContext(state, FillsThroughContext); }
void BM_FillsPlainCairo(benchmark::State& state) { ThroughCairo(state, FillsThroughCairo); }
void BM_StrokesContext(benchmark::State& state) { ThroughContext(state, StrokesThroughContext); }
void BM_StrokesPlainCairo(benchmark::State& state) { ThroughCairo(state, StrokesThroughCairo); }

void BM_SceneContext(benchmark::State& state)
{
    ThroughContext(state, [](AGContext const& context) {
        FillsThroughContext(context);
        StrokesThroughContext(context);
    });
}

void BM_ScenePlainCairo(benchmark::State& state)
{
    ThroughCairo(state, [](cairo_t* cr) {
        FillsThroughCairo(cr);
        StrokesThroughCairo(cr);
    });
}

// Each context row is followed by its plain counterpart, so the pair to compare stands together in
// the output.
BENCHMARK(BM_FillsContext)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FillsPlainCairo)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StrokesContext)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StrokesPlainCairo)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SceneContext)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScenePlainCairo)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
