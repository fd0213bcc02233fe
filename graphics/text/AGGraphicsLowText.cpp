/*
 * Turns laid-out text into glyph outlines and sizes. One pass over the lines feeds the sink and
 * gathers the ink box, and either can be left out. A text with line breaks is measured by running
 * that pass without a sink, while a single line takes its width straight from the layout.
 */
#include "graphics/text/AGGraphicsLowText.h"

#include "graphics/cairo/AGPath.h"
#include "graphics/text/AGFont.h"
#include "graphics/text/AGGlyphOutlineSink.h"
#include "graphics/text/internal/AGTextLayout.h"

#include <algorithm>

namespace {

bool IsLineBreak(unsigned short unit) { return unit == 13 || unit == 10; }

// The first box replaces the total instead of joining it, so the starting rectangle never
// stretches the result.
void GrowBox(AGRect* total, bool* any, AGRect const& r)
{
    if (!*any) {
        *total = r;
        *any = true;
        return;
    }
    total->x1 = std::min(total->x1, r.x1);
    total->y1 = std::min(total->y1, r.y1);
    total->x2 = std::max(total->x2, r.x2);
    total->y2 = std::max(total->y2, r.y2);
}

// The outline builder's alignment: the middle or the right edge of the
// line's ink goes on the anchor.
double OutlineOffset(AGTextLine const& line, AGTextAlignment alignment)
{
    if (!line.hasInk)
        return 0.0;
    // Ink from 2 to 12 gives 7; the caller subtracts it, so the ink runs from 5 left of the anchor
    // to 5 right.
    if (alignment == kAGTextAlignCenter)
        return (line.ink.x1 + line.ink.x2) / 2.0;
    if (alignment == kAGTextAlignRight)
        return line.ink.x2;
    return 0.0;
}

}  // namespace

namespace AGGraphicsLow {

bool IsOneAtLeastCharCR(AKUniChars const& text) { return std::any_of(text.begin(), text.end(), IsLineBreak); }

bool _LowAGNativePathAddUText(AGGlyphOutlineSink* sink, AGRect* bounds, AGPoint const& point, AKUniChars const& text,
                              AGFont const& font, AGTextAlignment alignment)
{
    // Cleared before the early return, so the caller's box is set even when the result is false.
    if (bounds != nullptr)
        *bounds = kAGNullRect;
    if (text.IsEmpty() || !font.IsValid())
        return false;
    AGNativeFont native = font.NativeFont();
    AGTextLayout layout;
    layout.Layout(native, text.Data(), text.Count(), true);
    double const step = layout.IsMultiLine() ? font.GetLineHeight() : 0.0;

    AGRect total = kAGNullRect;
    bool any = false;
    std::vector<AGTextLine> const& lines = layout.Lines();
    for (size_t k = 0; k < lines.size(); ++k) {
        AGTextLine const& line = lines[k];
        double const x = point.x - OutlineOffset(line, alignment);
        // y grows upwards: with a step of 14, the third line lies 28 below the point.
        double const y = point.y - double(k) * step;
        if (sink != nullptr) {
            for (unsigned int g = line.first; g < line.first + line.count; ++g)
                AGNativeFontAddGlyphOutline(layout.Fonts()[g], layout.Glyphs()[g],
                                            AGPoint{x + layout.Positions()[g], y}, sink);
        }
        // The layout's ink is relative to the line's origin, so it is moved by the same x and y as
        // the glyphs.
        if (line.hasInk)
            GrowBox(&total, &any, AGRect{line.ink.x1 + x, line.ink.y1 + y, line.ink.x2 + x, line.ink.y2 + y});
    }
    if (bounds != nullptr)
        *bounds = total;
    return true;
}

bool AGPathAddUText(AGPath* path, AGFont const& font, AKUniChars const& text, AGPoint const& point,
                    AGTextAlignment alignment)
{
    // Tested here as well as in the builder, because the origin must not change when nothing is
    // added.
    if (path == nullptr || text.IsEmpty() || !font.IsValid())
        return false;
    path->UpdateOrigin(point);
    return AGPathAddGlyphOutlines(path, font, text, point, alignment);
}

AGSize AGFontGetUTextExtent(AGFont const& font, AKUniChars const& text)
{
    if (text.IsEmpty() || !font.IsValid())
        return AGSize{0.0, 0.0};
    if (IsOneAtLeastCharCR(text)) {
        AGRect ink;
        _LowAGNativePathAddUText(nullptr, &ink, kAGNullPoint, text, font, kAGTextAlignLeft);
        return AGSize{ink.x2 - ink.x1, ink.y2 - ink.y1};
    }
    AGTextLayout layout;
    // No breaks remain at this point, so the front line holds the whole text.
    layout.Layout(font.NativeFont(), text.Data(), text.Count(), false);
    return AGSize{layout.Lines().front().width, font.GetSize()};
}

double AGFontGetLineHeight(AGFont const& font)
{
    if (!font.IsValid())
        return 0.0;
    // Lines follow each other by the font's ascent, descent and gap.
    AGNativeFont native = font.NativeFont();
    // Descent counts as positive below the baseline, so 9, 3 and 2 add up to 14.
    // AGFont::GetLineHeight calls this function to fill its stored value; calling it from here
    // would recurse.
    return AGNativeFontGetAscent(native) + AGNativeFontGetDescent(native) + AGNativeFontGetLeading(native);
}

}  // namespace AGGraphicsLow
