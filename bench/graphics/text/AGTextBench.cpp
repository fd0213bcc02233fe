// 200 short labels on a 1024 x 768 bitmap, drawn through the drawing
// context and by plain Cairo doing the same work: the same face, glyphs
// mapped and placed by their advances, shown with cairo_show_glyphs. Once as
// one call for all labels, once as one call per label.

#include "graphics/cairo/AGBitmap.h"
#include "graphics/cairo/AGContext.h"
#include "graphics/text/AGFont.h"

#include <benchmark/benchmark.h>
#include <cairo/cairo-ft.h>
#include <cairo/cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include <cstdio>
#include <vector>

namespace {

// Times the context's text drawing against plain Cairo code that draws the same labels in the same
// font. TheLabels and LabelFont are built on first use and shared by the four benchmarks, so both
// sides work on equal input. The context side hands whole strings over, while Plain maps
// characters to glyphs itself and collects them in a buffer. Its methods belong in a fixed order:
// Begin, AddLabel for one or more labels, Show, then End, because Show draws with the font state
// that End takes away.
constexpr unsigned int kWidth = 1024, kHeight = 768, kLabels = 200;
constexpr double kSize = 11.0;

struct Labels {
    // strings[i] is drawn at points[i], so the two arrays must keep equal lengths.
    AKStringArray strings;
    AGPointArray points;
};

// Ruler-like labels on a grid of 10 columns and 20 rows.
Labels const& TheLabels()
{
    static Labels const labels = [] {
        Labels l;
        char const* const units[] = {"s", "Hz", "dB", ""};
        for (unsigned int i = 0; i < kLabels; ++i) {
            char text[32];
            // Label 5 reads "35.5 Hz": 5 * 7, then 5 % 10, then units[1]. The first number stays
            // below 1000, so 32 bytes are ample.
            std::snprintf(text, sizeof text, "%u.%u %s", i * 7 % 1000, i % 10, units[i % 4]);
            l.strings.Push(AKString(text));
            // The last label, i = 199, lands at 10 + 9 * 100 = 910 and 10 + 19 * 37 = 713, still
            // on the bitmap.
            l.points.Push(AGPoint{10.0 + (i % 10) * 100.0, 10.0 + (i / 10) * 37.0});
        }
        return l;
    }();
    return labels;
}

AGFont const& LabelFont()
{
    static AGFont const font = [] {
        // Comes before the font is made and, being inside the static's initialiser, runs once.
        AGFont::LowInitialize(0x07);
        return AGFont(AKString("Lucida Grande"), kSize);
    }();
    return font;
}

AGContext LabelContext(AGBitmap const& bitmap)
{
    AGContext context = bitmap.GetContextOfBitmap();
    context.brush.SetStyleSolid(kAGColorBlack);
    return context;
}

void BM_ContextDrawStrings(benchmark::State& state)
{
    AGBitmap bitmap(kWidth, kHeight, kAGBitmapOptionClear);
    AGContext const context = LabelContext(bitmap);
    Labels const& labels = TheLabels();
    for (auto _ : state) {
        context.DrawStrings(labels.strings, LabelFont(), labels.points, kAGAffineTransformIdentity, kAGTextAlignLeft);
        benchmark::DoNotOptimize(bitmap.GetPixels());
    }
}

void BM_ContextDrawTextEach(benchmark::State& state)
{
    AGBitmap bitmap(kWidth, kHeight, kAGBitmapOptionClear);
    AGContext const context = LabelContext(bitmap);
    Labels const& labels = TheLabels();
    for (auto _ : state) {
        for (unsigned int i = 0; i < kLabels; ++i)
            context.DrawText(labels.strings[i], LabelFont(), labels.points[i], kAGAffineTransformIdentity,
                             kAGTextAlignLeft);
        benchmark::DoNotOptimize(bitmap.GetPixels());
    }
}

// Plain Cairo over the same FreeType face, set up the way the context sets
// it up: y-up space, flipped font matrix, unhinted, grey anti-aliasing.
class Plain
{
public:
    Plain() : fBitmap(kWidth, kHeight, kAGBitmapOptionClear)
    {
        fFace = AGNativeFontGetFace(LabelFont().NativeFont());
        FT_Reference_Face(fFace);  // kept for Cairo's caches until the end
        fCairoFace = cairo_ft_font_face_create_for_ft_face(fFace, FT_LOAD_NO_HINTING);
        fOptions = cairo_font_options_create();
        cairo_font_options_set_antialias(fOptions, CAIRO_ANTIALIAS_GRAY);
        cairo_font_options_set_hint_style(fOptions, CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_hint_metrics(fOptions, CAIRO_HINT_METRICS_OFF);
        // Turns font units into user units: with 2048 units per em, an advance of 1024 becomes
        // 1024 * 11 / 2048 = 5.5.
        fScale = kSize / fFace->units_per_EM;
    }
    ~Plain()
    {
        cairo_font_options_destroy(fOptions);
        cairo_font_face_destroy(fCairoFace);
    }

    void Begin()
    {
        cairo_t* cr = fBitmap.GetNativePort();
        cairo_save(cr);
        cairo_set_font_face(cr, fCairoFace);
        cairo_matrix_t matrix;
        // In a space whose y axis points up, glyphs would come out mirrored with a positive
        // vertical scale; the negative one sets them upright.
        cairo_matrix_init(&matrix, kSize, 0, 0, -kSize, 0, 0);
        cairo_set_font_matrix(cr, &matrix);
        cairo_set_font_options(cr, fOptions);
        cairo_set_source_rgba(cr, 0, 0, 0, 1);
    }
    void End() { cairo_restore(fBitmap.GetNativePort()); }

    // The glyphs of one label at its point, mapped and placed by advances.
    void AddLabel(AKString const& text, AGPoint at)
    {
        double x = at.x;
        for (unsigned int i = 0; i < text.Length(); ++i) {
            // The byte is taken as a character code, which suits the ASCII labels; the cast keeps
            // bytes above 127 from turning negative.
            unsigned int const glyph = FT_Get_Char_Index(fFace, static_cast<unsigned char>(text.c_str()[i]));
            fGlyphs.push_back(cairo_glyph_t{glyph, x, at.y});
            FT_Fixed advance = 0;
            // Unscaled advances are in font units and do not depend on the size set on the face.
            // If the call fails, advance stays 0 and the next glyph falls on this one.
            FT_Get_Advance(fFace, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING, &advance);
            x += advance * fScale;
        }
    }
    void Show()
    {
        cairo_show_glyphs(fBitmap.GetNativePort(), fGlyphs.data(), int(fGlyphs.size()));
        // Clearing keeps the vector's capacity, so later batches need no new memory unless they
        // are larger.
        fGlyphs.clear();
    }
    uint32_t* Pixels() const { return fBitmap.GetPixels(); }

private:
    AGBitmap fBitmap;
    FT_Face fFace = nullptr;
    cairo_font_face_t* fCairoFace = nullptr;
    cairo_font_options_t* fOptions = nullptr;
    double fScale = 0.0;
    std::vector<cairo_glyph_t> fGlyphs;
};

void BM_PlainCairoLabels(benchmark::State& state)
{
    Plain plain;
    Labels const& labels = TheLabels();
    for (auto _ : state) {
        plain.Begin();
        for (unsigned int i = 0; i < kLabels; ++i)
            plain.AddLabel(labels.strings[i], labels.points[i]);
        plain.Show();
        plain.End();
        benchmark::DoNotOptimize(plain.Pixels());
    }
}

void BM_PlainCairoLabelEach(benchmark::State& state)
{
    Plain plain;
    Labels const& labels = TheLabels();
    for (auto _ : state) {
        // State is set up and put back for each label here, to match one DrawText per label;
        // BM_PlainCairoLabels does it once for all 200.
        for (unsigned int i = 0; i < kLabels; ++i) {
            plain.Begin();
            plain.AddLabel(labels.strings[i], labels.points[i]);
            plain.Show();
            plain.End();
        }
        benchmark::DoNotOptimize(plain.Pixels());
    }
}

BENCHMARK(BM_ContextDrawStrings);
BENCHMARK(BM_PlainCairoLabels);
BENCHMARK(BM_ContextDrawTextEach);
BENCHMARK(BM_PlainCairoLabelEach);

}  // namespace

BENCHMARK_MAIN();
