// Drawing text with Cairo over FreeType faces.
//
// The glyphs come from our own layout (internal/AGTextLayout.h) and are
// drawn with cairo_show_glyphs (fill) and cairo_glyph_path (outline). The
// drawing space has y growing upwards, so the font matrix is flipped
// (size, -size) to keep glyphs upright. Outlines are stroked in target
// pixels, as every stroke of the back end is: the path is built under the
// text's matrix and stroked under the base one.

#include "graphics/text/AGGraphicsLowText.h"

#include "graphics/cairo/AGContext.h"
#include "graphics/cairo/AGGraphicsLow.h"
#include "graphics/cairo/internal/AGCairo.h"
#include "graphics/cairo/internal/_LowCGShadingRobot.h"
#include "graphics/geometry/AGAffineTransform.h"
#include "graphics/text/AGFont.h"
#include "graphics/text/internal/AGNativeFontCairo.h"
#include "graphics/text/internal/AGTextLayout.h"

#include <cmath>
#include <vector>

namespace {

// What a text is painted with: fill and outline, each only when wanted.
struct TextPaint {
    bool fill = false;
    bool stroke = false;
    AGColor fillColor;
    AGColor strokeColor;
    double lineWidth = 0.0;
};

TextPaint PaintOf(AGContext const& context)
{
    TextPaint paint;
    bool const visible = context.opacity >= kAGContextMinOpacity;
    paint.fill = visible && context.brush.Appears();
    paint.stroke = visible && context.pen.Appears();
    if (paint.fill)
        paint.fillColor = AGTintedColor(context.brush.GetColor(), context.tint);
    if (paint.stroke) {
        paint.strokeColor = AGTintedColor(context.pen.GetBrush().GetColor(), context.tint);
        paint.lineWidth = context.pen.GetSize();
        if (context.pen.GetSizeMode() == kAGPenSizeModeRelative) {
            AGAffineTransform const& t = context.transform;
            paint.lineWidth *= std::sqrt((t.a * t.a + t.b * t.b + t.c * t.c + t.d * t.d) / 2.0);
        }
        paint.stroke = std::isfinite(paint.lineWidth);
    }
    return paint;
}

cairo_font_options_t* MakeFontOptions(cairo_antialias_t antiAlias)
{
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, antiAlias);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    return options;
}

// Font options shared by every text, made once: unhinted outlines and
// metrics (glyphs land where they were measured), grey anti-aliasing or none.
cairo_font_options_t const* FontOptions(bool antiAlias)
{
    static cairo_font_options_t* const kSharp = MakeFontOptions(CAIRO_ANTIALIAS_NONE);
    static cairo_font_options_t* const kSmooth = MakeFontOptions(CAIRO_ANTIALIAS_GRAY);
    return antiAlias ? kSmooth : kSharp;
}

// One text drawing: saves the state, sets anti-aliasing, installs the clip,
// and draws through a group faded as one when the opacity is below 1;
// restores everything at the end.
class TextScope
{
public:
    TextScope(AGContext const& context) : fCr(context.port), fOpacity(context.opacity)
    {
        cairo_save(fCr);
        bool const antiAlias = (context.options & kAGContextOptionAntiAlias) != 0;
        cairo_set_antialias(fCr, antiAlias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
        if (context.HasClip())
            AGGraphicsLow::_LowAGContextInstallClipPath(context, fCr);
        if (fOpacity < 1.0)
            cairo_push_group(fCr);
        cairo_get_matrix(fCr, &fBase);
    }
    ~TextScope()
    {
        if (fOpacity < 1.0) {
            cairo_pop_group_to_source(fCr);
            cairo_paint_with_alpha(fCr, fOpacity);
        }
        cairo_restore(fCr);
    }

    // Sets the font under the text's matrix m (glyph positions are in m's
    // space); false when m flattens everything or the face cannot be had.
    bool SetFont(AGContext const& context, AGNativeFont native, AGAffineTransform const& m)
    {
        if (AGNativeFontGetCairoFace(native) == nullptr || !AGCairo::Concat(fCr, m))
            return false;
        fAntiAlias = (context.options & kAGContextOptionAntiAlias) != 0;
        fFont = nullptr;
        return UseFont(native);
    }

    // Fills the glyphs and the underline rectangles, then outlines both.
    // Each run of glyphs of one font is drawn with that font (a character
    // the text's font lacks comes from a fallback font).
    void Paint(TextPaint const& paint, std::vector<cairo_glyph_t> const& glyphs, std::vector<AGNativeFont> const& fonts,
               std::vector<AGRect> const& underlines)
    {
        if (paint.fill) {
            AGCairo::SetSourceColor(fCr, paint.fillColor);
            ForEachRun(glyphs, fonts,
                       [this](cairo_glyph_t const* run, int count) { cairo_show_glyphs(fCr, run, count); });
            if (!underlines.empty()) {
                AddRects(underlines);
                cairo_fill(fCr);
            }
        }
        if (paint.stroke) {
            cairo_new_path(fCr);
            ForEachRun(glyphs, fonts,
                       [this](cairo_glyph_t const* run, int count) { cairo_glyph_path(fCr, run, count); });
            AddRects(underlines);
            // The path is kept in device space: the width is taken in the
            // target's pixels once the text's matrix is gone.
            cairo_set_matrix(fCr, &fBase);
            AGCairo::SetSourceColor(fCr, paint.strokeColor);
            cairo_set_line_width(fCr, paint.lineWidth);
            cairo_stroke(fCr);
        }
    }

private:
    template <class Draw>
    void ForEachRun(std::vector<cairo_glyph_t> const& glyphs, std::vector<AGNativeFont> const& fonts, Draw&& draw)
    {
        for (size_t first = 0; first < glyphs.size();) {
            size_t end = first + 1;
            while (end < glyphs.size() && fonts[end] == fonts[first])
                ++end;
            if (UseFont(fonts[first]))
                draw(glyphs.data() + first, int(end - first));
            first = end;
        }
    }

    bool UseFont(AGNativeFont native)
    {
        if (native == fFont)
            return true;
        cairo_font_face_t* face = AGNativeFontGetCairoFace(native);
        if (face == nullptr)
            return false;
        fFont = native;
        double const size = AGNativeFontGetSize(native);
        cairo_matrix_t fontMatrix;
        cairo_matrix_init(&fontMatrix, size, 0.0, 0.0, -size, 0.0, 0.0);
        cairo_set_font_face(fCr, face);
        cairo_set_font_matrix(fCr, &fontMatrix);
        cairo_set_font_options(fCr, FontOptions(fAntiAlias));
        return true;
    }

    void AddRects(std::vector<AGRect> const& rects)
    {
        for (AGRect const& r : rects)
            cairo_rectangle(fCr, r.x1, r.y1, r.x2 - r.x1, r.y2 - r.y1);
    }

    cairo_t* fCr;
    double fOpacity;
    cairo_matrix_t fBase;
    bool fAntiAlias = false;
    AGNativeFont fFont = nullptr;  // the font set last
};

// Appends the glyphs of a line with its origin at (x, y), and its underline
// (the whole typographic width) when asked.
void AppendLine(AGTextLayout const& layout, AGTextLine const& line, double x, double y, AGNativeFont underlined,
                std::vector<cairo_glyph_t>* glyphs, std::vector<AGNativeFont>* fonts, std::vector<AGRect>* underlines)
{
    for (unsigned int g = line.first; g < line.first + line.count; ++g) {
        glyphs->push_back(cairo_glyph_t{layout.Glyphs()[g], x + layout.Positions()[g], y});
        fonts->push_back(layout.Fonts()[g]);
    }
    if (underlined != nullptr && line.width > 0.0) {
        double const middle = y + AGNativeFontGetUnderlinePosition(underlined);
        double const half = AGNativeFontGetUnderlineThickness(underlined) / 2.0;
        underlines->push_back(AGRect{x, middle - half, x + line.width, middle + half});
    }
}

}  // namespace

namespace AGGraphicsLow {

bool AGContextDrawUText(AGContext const& context, AGFont const& font, AKString const& text, AKUniChars const& utext,
                        AGPoint const& point, AGAffineTransform const& transform, AGTextAlignment alignment)
{
    TextPaint const paint = PaintOf(context);
    if ((!paint.fill && !paint.stroke) || context.port == nullptr || (text.IsEmpty() && utext.IsEmpty()) ||
        !font.IsValid())
        return false;
    AGTextUnits const units(text, utext);
    if (units.Count() == 0)
        return false;
    AGNativeFont native = font.NativeFont();
    AGTextLayout layout;
    layout.Layout(native, units.Data(), units.Count(), true);

    // The first baseline on the anchor, the next ones a line height lower.
    bool const multiLine = layout.IsMultiLine();
    double const step = multiLine ? font.GetLineHeight() : 0.0;
    AGNativeFont const underlined = font.IsUnderline() ? native : nullptr;
    std::vector<cairo_glyph_t> glyphs;
    std::vector<AGNativeFont> fonts;
    std::vector<AGRect> underlines;
    glyphs.reserve(layout.Glyphs().size());
    fonts.reserve(layout.Glyphs().size());
    std::vector<AGTextLine> const& lines = layout.Lines();
    for (size_t k = 0; k < lines.size(); ++k) {
        AppendLine(layout, lines[k], AGTextLineDrawOffset(lines[k], multiLine, alignment), -double(k) * step,
                   underlined, &glyphs, &fonts, &underlines);
    }

    TextScope scope(context);
    AGAffineTransform const m = AGAffineTransformConcat(
        AGAffineTransformConcat(AGAffineTransformMakeTranslation(point.x, point.y), transform), context.transform);
    if (!scope.SetFont(context, native, m))
        return false;
    scope.Paint(paint, glyphs, fonts, underlines);
    return true;
}

bool AGContextDrawStrings(AGContext const& context, AGFont const& font, AKStringArray const& strings,
                          AGPointArray const& points, AGAffineTransform const& transform, AGTextAlignment alignment)
{
    unsigned int const count = std::min(strings.Count(), points.Count());
    TextPaint const paint = PaintOf(context);
    if (context.port == nullptr || (!paint.fill && !paint.stroke) || count == 0 || !font.IsValid())
        return false;
    AGNativeFont native = font.NativeFont();
    AGNativeFont const underlined = font.IsUnderline() ? native : nullptr;
    // Every label is one line: line breaks are left out.
    AGTextLayout layout;
    std::vector<cairo_glyph_t> glyphs;
    std::vector<AGNativeFont> fonts;
    std::vector<AGRect> underlines;
    for (unsigned int i = 0; i < count; ++i) {
        AGTextUnits const units(strings[i], kAKNullUniChars);
        layout.Layout(native, units.Data(), units.Count(), false);
        AGTextLine const& line = layout.Lines().front();
        AGPoint const at = points[i];
        AppendLine(layout, line, at.x + AGTextLineDrawOffset(line, false, alignment), at.y, underlined, &glyphs, &fonts,
                   &underlines);
    }

    TextScope scope(context);
    if (!scope.SetFont(context, native, AGAffineTransformConcat(transform, context.transform)))
        return false;
    scope.Paint(paint, glyphs, fonts, underlines);
    return true;
}

}  // namespace AGGraphicsLow
