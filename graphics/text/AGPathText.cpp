// The back end's paths take text as glyph outlines.

#include "graphics/cairo/AGPath.h"

#include "foundation/files/AKFileSystemText.h"

#include "graphics/text/AGGlyphOutlineSink.h"

bool AGPath::AddText(AKString const& text, AGFont const& font, AGPoint const& point, AGTextAlignment alignment)
{
    // Engine text is first turned into the UTF-16 units it is displayed with, so both forms reach
    // the outline code through AddUText and share its result.
    return AddUText(AKDisplayUniCharsOfEngineText(text), font, point, alignment);
}

bool AGPath::AddUText(AKUniChars const& text, AGFont const& font, AGPoint const& point, AGTextAlignment alignment)
{
    return AGGraphicsLow::AGPathAddUText(this, font, text, point, alignment);
}
