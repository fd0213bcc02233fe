#pragma once

// Text drawing and the platform's text measures that AGFont takes: the
// extent of a text and the distance between two baselines. Text is laid
// out by our own line layout and drawn with Cairo from FreeType faces; the
// glyph outlines for paths are in graphics/text/AGGlyphOutlineSink.h.

#include "foundation/geometry/AGRect.h"
#include "foundation/text/AKString.h"
#include "foundation/text/AKStringArray.h"
#include "foundation/text/AKUniString.h"
#include "graphics/geometry/AGGeometryArrays.h"
#include "graphics/text/AGTextAlignment.h"

class AGContext;
class AGFont;

namespace AGGraphicsLow {

// Draws one text at an anchor: the engine (Mac Roman) text when it is not
// empty, otherwise the UTF-16 text. Filled with the brush's first colour
// when the brush appears, outlined with the pen's first colour at the pen's
// size (in target pixels) when the pen appears, both tinted; underlined
// when the font's style asks for it. The anchor, the call's transform and
// then the context's transform place it.
//
// One line has its baseline origin at the anchor; centre and right
// alignment move it left by half or all of the width of its ink. Every CR
// and every LF ends a line: the first baseline is at the anchor, each next
// one a line height lower, and each line is aligned by its typographic
// width. False, drawing nothing, without port, fill or outline, for an
// empty text or an invalid font.
bool AGContextDrawUText(AGContext const& context, AGFont const& font, AKString const& text, AKUniChars const& utext,
                        AGPoint const& point, AGAffineTransform const& transform, AGTextAlignment alignment);

// Draws string i as one line at point i (line breaks are left out), for the
// first min(strings, points) of them, aligned as a single line above;
// through the call's transform and the context's.
bool AGContextDrawStrings(AGContext const& context, AGFont const& font, AKStringArray const& strings,
                          AGPointArray const& points, AGAffineTransform const& transform, AGTextAlignment alignment);

// {0, 0} for an empty text or an invalid font. One line: the sum of the
// glyphs' advances by the font size. Several lines: the size of the ink of
// all lines, the first baseline at 0 and each next one a line height lower.
AGSize AGFontGetUTextExtent(AGFont const& font, AKUniChars const& text);

// The distance between the baselines of two lines of the font; 0 for an
// invalid font.
double AGFontGetLineHeight(AGFont const& font);

// Whether the text holds a carriage return or a line feed (it is multi-line).
bool IsOneAtLeastCharCR(AKUniChars const& text);

}  // namespace AGGraphicsLow
