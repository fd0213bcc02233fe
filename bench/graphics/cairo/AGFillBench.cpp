// Filling a 48 x 48 rectangle on a 64 x 64 bitmap through the drawing
// context, against plain Cairo doing the same fill on the same surface: a
// solid colour, an 8 x 8 two-colour pattern and a linear gradient (the
// reference uses two colour stops, the context its 512-step blend table).

#include "graphics/cairo/AGBitmap.h"
#include "graphics/cairo/AGContext.h"

#include <benchmark/benchmark.h>
#include <cairo/cairo.h>

#include <cstdint>

namespace {

AGRect const kRect = {8, 8, 56, 56};

void Context(benchmark::State& state, AGBrush const& brush)
{
    AGBitmap bitmap(64u, 64u, kAGBitmapOptionClear);
    AGContext context = bitmap.GetContextOfBitmap();
    context.brush = brush;
    for (auto _ : state) {
        context.DrawRect(kRect);
        benchmark::DoNotOptimize(bitmap.GetPixels());
    }
}

void BM_ContextSolid(benchmark::State& state)
{
    Context(state, AGBrush(kAGBrushStyleSolid, kAGColorRed, kAGColorBlue));
}

void BM_ContextPattern(benchmark::State& state)
{
    AGBrush brush;
    brush.SetStylePattern(kAGColorRed, kAGColorBlue, 23);
    Context(state, brush);
}

void BM_ContextLinearGradient(benchmark::State& state)
{
    AGBrush brush;
    brush.SetStyleLinearGradient(kAGColorRed, kAGColorBlue, 0.5, 0.3);
    Context(state, brush);
}

// Plain Cairo on the same kind of surface, with the source made per fill as
// the context does.
template <class MakeSource>
void Plain(benchmark::State& state, MakeSource makeSource)
{
    AGBitmap bitmap(64u, 64u, kAGBitmapOptionClear);
    cairo_t* cr = bitmap.GetNativePort();
    for (auto _ : state) {
        cairo_save(cr);
        cairo_pattern_t* source = makeSource();
        cairo_set_source(cr, source);
        cairo_pattern_destroy(source);
        cairo_rectangle(cr, kRect.x1, kRect.y1, kRect.x2 - kRect.x1, kRect.y2 - kRect.y1);
        cairo_fill(cr);
        cairo_restore(cr);
        benchmark::DoNotOptimize(bitmap.GetPixels());
    }
}

void BM_PlainCairoSolid(benchmark::State& state)
{
    Plain(state, [] { return cairo_pattern_create_rgba(1, 0, 0, 1); });
}

void BM_PlainCairoPattern(benchmark::State& state)
{
    Plain(state, [] {
        cairo_surface_t* cell = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 8);
        cairo_surface_flush(cell);
        unsigned char* data = cairo_image_surface_get_data(cell);
        for (int y = 0; y < 8; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(data + y * cairo_image_surface_get_stride(cell));
            for (int x = 0; x < 8; ++x)
                row[x] = (x + y) % 3 == 0 ? 0xFFFF0000u : 0xFF0000FFu;
        }
        cairo_surface_mark_dirty(cell);
        cairo_pattern_t* pattern = cairo_pattern_create_for_surface(cell);
        cairo_surface_destroy(cell);
        cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
        cairo_pattern_set_filter(pattern, CAIRO_FILTER_NEAREST);
        return pattern;
    });
}

void BM_PlainCairoLinearGradient(benchmark::State& state)
{
    Plain(state, [] {
        cairo_pattern_t* gradient = cairo_pattern_create_linear(8, 8, 56, 40);
        cairo_pattern_add_color_stop_rgba(gradient, 0, 1, 0, 0, 1);
        cairo_pattern_add_color_stop_rgba(gradient, 1, 0, 0, 1, 1);
        cairo_pattern_set_extend(gradient, CAIRO_EXTEND_PAD);
        return gradient;
    });
}

BENCHMARK(BM_ContextSolid);
BENCHMARK(BM_PlainCairoSolid);
BENCHMARK(BM_ContextPattern);
BENCHMARK(BM_PlainCairoPattern);
BENCHMARK(BM_ContextLinearGradient);
BENCHMARK(BM_PlainCairoLinearGradient);

}  // namespace

BENCHMARK_MAIN();
