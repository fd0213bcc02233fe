#pragma once

// The platform's text measures that AGFont takes: the extent of a text and
// the distance between two baselines. The text drawing adds to these.

#include "foundation/geometry/AGTypes.h"
#include "foundation/text/AKUniString.h"

class AGFont;

namespace AGGraphicsLow {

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
