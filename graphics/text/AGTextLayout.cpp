/*
 * Turns a text into placed glyphs in two steps. AGTextUnits supplies UTF-16 units, borrowed from
 * the caller or held in its own buffer, and AGTextLayout walks them once with a running pen,
 * filling parallel arrays of glyphs, fonts and positions that each line indexes by first and
 * count. AGTextLineDrawOffset then gives the x shift that aligns a finished line.
 */
#include "graphics/text/internal/AGTextLayout.h"

#include "foundation/files/AKFileSystemText.h"

#include <algorithm>

namespace {

constexpr unsigned short kCR = 13;
constexpr unsigned short kLF = 10;

// A high unit followed by a low one makes one code point: D83D DE00 gives 0x10000 + 0xF400 + 0x200
// = 0x1F600.
bool IsHighSurrogate(unsigned int unit) { return unit >= 0xD800 && unit < 0xDC00; }
bool IsLowSurrogate(unsigned int unit) { return unit >= 0xDC00 && unit < 0xE000; }

}  // namespace

AGTextUnits::AGTextUnits(AKString const& text, AKUniChars const& utext)
{
    if (text.IsEmpty()) {
        // Nothing is copied here, so utext must outlive this object.
        fData = utext.Data();
        fCount = utext.Count();
        return;
    }
    // Names made from file names carry path escapes: they show as the
    // file's own characters.
    if (text.StdString().find(static_cast<char>(kAKPathEscapeIntroducer)) != std::string::npos) {
        AKUniChars const units = AKDisplayUniCharsOfEngineText(text);
        fHeap.assign(units.Data(), units.Data() + units.Count());
        fData = fHeap.data();
        fCount = units.Count();
        return;
    }
    unsigned int const length = text.Length();
    unsigned short* buffer = fLocal;
    // One extra unit is reserved beyond the text: 127 characters still fit fLocal, 128 go to the
    // heap.
    if (length + 1 > kLocalUnits) {
        fHeap.resize(size_t(length) + 1);
        buffer = fHeap.data();
    }
    fCount = AKUniStringFromAsciiString(buffer, length + 1, text.c_str(), length);
    fData = buffer;
}

void AGTextLayout::StartLine() { fLines.push_back(AGTextLine{unsigned(fGlyphs.size()), 0, 0.0, kAGNullRect, false}); }

void AGTextLayout::Layout(AGNativeFont font, unsigned short const* units, unsigned int count, bool breakLines)
{
    fLines.clear();
    fGlyphs.clear();
    fFonts.clear();
    fPositions.clear();
    StartLine();
    double pen = 0.0;
    for (unsigned int i = 0; i < count; ++i) {
        unsigned int codePoint = units[i];
        // CR and LF each break on their own, so a CR LF pair leaves an empty line between its
        // neighbours.
        if (codePoint == kCR || codePoint == kLF) {
            if (breakLines) {
                fLines.back().width = pen;
                StartLine();
                pen = 0.0;
            }
            continue;
        }
        // A surrogate pair is one character; a lone surrogate finds no glyph.
        if (IsHighSurrogate(codePoint) && i + 1 < count && IsLowSurrogate(units[i + 1]))
            codePoint = 0x10000 + ((codePoint - 0xD800) << 10) + (units[++i] - 0xDC00u);
        unsigned int glyph = AGNativeFontGetGlyph(font, codePoint);
        AGNativeFont const from = glyph != 0 ? font : AGNativeFontForCharacter(font, codePoint);
        if (from != font)
            glyph = AGNativeFontGetGlyph(from, codePoint);
        AGTextLine& line = fLines.back();
        fGlyphs.push_back(glyph);
        fFonts.push_back(from);
        fPositions.push_back(pen);
        ++line.count;
        AGRect bounds;
        if (AGNativeFontGetGlyphBounds(from, glyph, &bounds)) {
            // Glyph bounds start at the glyph's own origin; adding the pen puts them in line
            // coordinates before the union.
            AGRect const at = {bounds.x1 + pen, bounds.y1, bounds.x2 + pen, bounds.y2};
            if (!line.hasInk) {
                line.ink = at;
                line.hasInk = true;
            } else {
                line.ink = AGRect{std::min(line.ink.x1, at.x1), std::min(line.ink.y1, at.y1),
                                  std::max(line.ink.x2, at.x2), std::max(line.ink.y2, at.y2)};
            }
        }
        pen += AGNativeFontGetAdvance(from, glyph);
    }
    // No break character closes the last line, so its width is stored here.
    fLines.back().width = pen;
}

double AGTextLineDrawOffset(AGTextLine const& line, bool multiLine, AGTextAlignment alignment)
{
    if (alignment != kAGTextAlignCenter && alignment != kAGTextAlignRight)
        return 0.0;
    // A lone line with ink from 1 to 21 moves by -10 when centred and -20 when right aligned.
    double const width = multiLine ? line.width : line.ink.x2 - line.ink.x1;
    return alignment == kAGTextAlignCenter ? -width / 2.0 : -width;
}
