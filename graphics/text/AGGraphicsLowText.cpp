#include "graphics/text/AGGraphicsLowText.h"

#include "graphics/text/AGFont.h"

#include <algorithm>
#include <vector>

namespace {

constexpr unsigned short kCR = 13;
constexpr unsigned short kLF = 10;

bool IsLineBreak(unsigned short unit) { return unit == kCR || unit == kLF; }

bool IsEmptyRect(AGRect const& r) { return r.x2 <= r.x1 || r.y2 <= r.y1; }

void GrowRect(AGRect* total, AGRect const& r)
{
    if (IsEmptyRect(*total)) {
        *total = r;
        return;
    }
    total->x1 = std::min(total->x1, r.x1);
    total->y1 = std::min(total->y1, r.y1);
    total->x2 = std::max(total->x2, r.x2);
    total->y2 = std::max(total->y2, r.y2);
}

// The ink of left-aligned lines with the first baseline at (0, 0) and each
// next one a line height lower. Each character is mapped to a glyph alone;
// a line's break character is part of it and has no ink and no advance.
AGRect InkOfLines(AGFont const& font, AKUniChars const& text)
{
    AGNativeFont native = font.NativeFont();
    unsigned int count = text.Count();
    std::vector<unsigned int> lineEnds;
    for (unsigned int i = 0; i < count; ++i) {
        if (IsLineBreak(text[i]))
            lineEnds.push_back(i);
    }
    lineEnds.push_back(count - 1);
    double step = lineEnds.size() > 1 ? font.GetLineHeight() : 0.0;

    AGRect total{0.0, 0.0, 0.0, 0.0};
    unsigned int first = 0;
    for (size_t k = 0; k < lineEnds.size(); ++k) {
        double pen = 0.0;
        AGRect ink{0.0, 0.0, 0.0, 0.0};
        for (unsigned int i = first; i <= lineEnds[k] && i < count; ++i) {
            if (IsLineBreak(text[i]))
                continue;
            unsigned int glyph = AGNativeFontGetGlyph(native, text[i]);
            AGRect bounds;
            if (AGNativeFontGetGlyphBounds(native, glyph, &bounds))
                GrowRect(&ink, AGRect{bounds.x1 + pen, bounds.y1, bounds.x2 + pen, bounds.y2});
            pen += AGNativeFontGetAdvance(native, glyph);
        }
        if (!IsEmptyRect(ink)) {
            double dy = -double(k) * step;
            GrowRect(&total, AGRect{ink.x1, ink.y1 + dy, ink.x2, ink.y2 + dy});
        }
        first = lineEnds[k] + 1;
    }
    return total;
}

}  // namespace

namespace AGGraphicsLow {

bool IsOneAtLeastCharCR(AKUniChars const& text)
{
    for (unsigned short unit : text) {
        if (IsLineBreak(unit))
            return true;
    }
    return false;
}

AGSize AGFontGetUTextExtent(AGFont const& font, AKUniChars const& text)
{
    if (text.IsEmpty() || !font.IsValid())
        return AGSize{0.0, 0.0};
    if (IsOneAtLeastCharCR(text)) {
        AGRect ink = InkOfLines(font, text);
        return AGSize{ink.x2 - ink.x1, ink.y2 - ink.y1};
    }
    AGNativeFont native = font.NativeFont();
    std::vector<unsigned int> glyphs(text.Count());
    AGNativeFontGetGlyphs(native, text.Data(), text.Count(), glyphs.data());
    double width = 0.0;
    for (unsigned int glyph : glyphs)
        width += AGNativeFontGetAdvance(native, glyph);
    return AGSize{width, font.GetSize()};
}

double AGFontGetLineHeight(AGFont const& font)
{
    if (!font.IsValid())
        return 0.0;
    // Lines follow each other by the font's ascent, descent and gap.
    AGNativeFont native = font.NativeFont();
    return AGNativeFontGetAscent(native) + AGNativeFontGetDescent(native) + AGNativeFontGetLeading(native);
}

}  // namespace AGGraphicsLow
