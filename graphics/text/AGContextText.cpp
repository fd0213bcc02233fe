// The drawing context's text operations: they pick the anchor and hand the
// drawing to the text primitives.

#include "graphics/cairo/AGContext.h"

#include "graphics/text/AGFont.h"
#include "graphics/text/AGGraphicsLowText.h"

namespace {

// Only the sign counts: -3 gives left, 0 centre and 2 right, the same sign rule GetTextPosInBounds
// takes for its horizontal argument.
AGTextAlignment AlignmentOfSign(int hAlign)
{
    if (hAlign < 0)
        return kAGTextAlignLeft;
    return hAlign > 0 ? kAGTextAlignRight : kAGTextAlignCenter;
}

}  // namespace

// Fills the AKString slot and passes kAKNullUniChars in the other, so one primitive serves both
// encodings; DrawUText does the reverse.
bool AGContext::DrawText(AKString const& text, AGFont const& font, AGPoint const& point,
                         AGAffineTransform const& transform, AGTextAlignment alignment) const
{
    return AGGraphicsLow::AGContextDrawUText(*this, font, text, kAKNullUniChars, point, transform, alignment);
}

bool AGContext::DrawUText(AKUniChars const& text, AGFont const& font, AGPoint const& point,
                          AGAffineTransform const& transform, AGTextAlignment alignment) const
{
    return AGGraphicsLow::AGContextDrawUText(*this, font, kAKNullString, text, point, transform, alignment);
}

// GetTextPosInBounds is given no text width, so it can only choose an anchor in the rectangle; the
// alignment then places the text about that anchor. Both must come from the same hAlign: a
// right-hand anchor with left alignment would start the text at the rectangle's right edge.
bool AGContext::DrawText(AKString const& text, AGFont const& font, AGRect const& rect, int hAlign, int vAlign) const
{
    return DrawText(text, font, font.GetTextPosInBounds(rect, hAlign, vAlign), kAGAffineTransformIdentity,
                    AlignmentOfSign(hAlign));
}

bool AGContext::DrawUText(AKUniChars const& text, AGFont const& font, AGRect const& rect, int hAlign, int vAlign) const
{
    return DrawUText(text, font, font.GetTextPosInBounds(rect, hAlign, vAlign), kAGAffineTransformIdentity,
                     AlignmentOfSign(hAlign));
}

bool AGContext::DrawStrings(AKStringArray const& strings, AGFont const& font, AGPointArray const& points,
                            AGAffineTransform const& transform, AGTextAlignment alignment) const
{
    return AGGraphicsLow::AGContextDrawStrings(*this, font, strings, points, transform, alignment);
}
