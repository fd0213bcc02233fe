// Metrics of a font and what follows from them: extents, placing a line in a
// box and shortening a text to a width.

#include "graphics/text/AGFont.h"

#include "graphics/text/AGGraphicsLowText.h"

#include "foundation/files/AKFileSystemText.h"

#include <algorithm>
#include <cmath>

double AGFont::GetAscent() const { return IsValid() ? AGNativeFontGetAscent(fNative) : 0.0; }

double AGFont::GetDescent() const { return IsValid() ? AGNativeFontGetDescent(fNative) : 0.0; }

double AGFont::GetLeading() const { return IsValid() ? AGNativeFontGetLeading(fNative) : 0.0; }

double AGFont::GetLineHeight() const
{
    if (!IsValid())
        return 0.0;
    // A negative value marks the height as not measured yet. The first call on a valid font stores
    // it, and later calls return the stored one.
    if (fLineHeight < 0.0)
        fLineHeight = AGGraphicsLow::AGFontGetLineHeight(*this);
    return fLineHeight;
}

AGSize AGFont::GetTextExtent(AKString const& text) const { return GetUTextExtent(AKDisplayUniCharsOfEngineText(text)); }

AGSize AGFont::GetUTextExtent(AKUniChars const& text) const { return AGGraphicsLow::AGFontGetUTextExtent(*this, text); }

// The result is a baseline origin with y growing upwards, so y1 is the lower edge. In a box from y
// 0 to 20 with ascent 9 and descent 3, the baseline goes to 3 at the bottom, 11 at the top and 7
// in the middle, where the line covers 4 to 16.
AGPoint AGFont::LowTextPosInBounds(AGRect const& bounds, int horizontal, int vertical, double ascent, double descent)
{
    AGPoint at;
    if (horizontal < 0)
        at.x = bounds.x1;
    else if (horizontal > 0)
        at.x = bounds.x2;
    else
        at.x = std::floor((bounds.x1 + bounds.x2) / 2.0 + 0.5);
    if (vertical < 0)
        at.y = bounds.y1 + descent;
    else if (vertical > 0)
        at.y = bounds.y2 - ascent;
    else
        at.y = std::floor((bounds.y1 + bounds.y2) / 2.0 - (ascent - descent) / 2.0 + 0.5);
    return at;
}

AGPoint AGFont::GetTextPosInBounds(AGRect const& bounds, int horizontal, int vertical) const
{
    return LowTextPosInBounds(bounds, horizontal, vertical, GetAscent(), GetDescent());
}

AKString AGFont::GetTextTruncated(AKString const& text, double width) const
{
    static AKString const kEllipsis("...");
    width = std::max(width, 0.0);
    double w = GetTextExtent(text).width;
    if (w <= width)
        return text;
    unsigned int n = text.Length();
    // w exceeds width here, so it is above zero. The cut treats all characters as equally wide: 20
    // characters measuring 200 keep 5 for a width of 50.
    unsigned int c = static_cast<unsigned int>(n * std::clamp(width / w, 0.0, 1.0));
    // With room for two characters or fewer, the dots stand alone.
    if (c <= 2)
        return kEllipsis;
    if (c >= n)
        return text;
    return text.SubString(0, c) + kEllipsis;
}
