#pragma once

// Text as glyph outlines in a path. The outlines are handed to a sink one
// element at a time; AGGlyphOutlineInto feeds them to any path through the
// path builders every path kind has (StartSubPath, AddLine, AddQuadBezier,
// AddCubicBezier, CloseSubPath), so the back end's paths and the generic
// paths get the same outlines.

#include "foundation/geometry/AGRect.h"
#include "foundation/text/AKUniString.h"
#include "graphics/text/AGTextAlignment.h"

class AGFont;
class AGPath;

class AGGlyphOutlineSink
{
public:
    virtual ~AGGlyphOutlineSink() = default;
    virtual void MoveTo(AGPoint const& p) = 0;
    virtual void LineTo(AGPoint const& p) = 0;
    virtual void QuadTo(AGPoint const& control, AGPoint const& end) = 0;
    virtual void CubicTo(AGPoint const& control1, AGPoint const& control2, AGPoint const& end) = 0;
    virtual void Close() = 0;
};

// Outlines into a path, in the path's own coordinates.
template <class Path>
class AGGlyphOutlineInto : public AGGlyphOutlineSink
{
public:
    explicit AGGlyphOutlineInto(Path* path) : fPath(path) {}
    void MoveTo(AGPoint const& p) override { fPath->StartSubPath(p); }
    void LineTo(AGPoint const& p) override { fPath->AddLine(p); }
    void QuadTo(AGPoint const& control, AGPoint const& end) override { fPath->AddQuadBezier(control, end); }
    void CubicTo(AGPoint const& control1, AGPoint const& control2, AGPoint const& end) override
    {
        fPath->AddCubicBezier(control1, control2, end);
    }
    void Close() override { fPath->CloseSubPath(); }

private:
    Path* fPath;
};

namespace AGGraphicsLow {

// The outline builder. Every CR and every LF ends a line; each character is
// mapped alone to a glyph (no shaping); the first baseline is at `point`
// and each next one a line height lower. Each line is aligned by its ink:
// centre puts the middle of its ink on point.x, right the right edge of its
// ink. The outlines go to the sink when there is one; `bounds`, when given,
// receives the ink box of all lines (all zero when there is no ink). False,
// with nothing added, for an empty text or an invalid font. No underline.
bool _LowAGNativePathAddUText(AGGlyphOutlineSink* sink, AGRect* bounds, AGPoint const& point, AKUniChars const& text,
                              AGFont const& font, AGTextAlignment alignment);

// The outlines of the text into any path with the path builders.
template <class Path>
bool AGPathAddGlyphOutlines(Path* path, AGFont const& font, AKUniChars const& text, AGPoint const& point,
                            AGTextAlignment alignment)
{
    AGGlyphOutlineInto<Path> sink(path);
    return _LowAGNativePathAddUText(&sink, nullptr, point, text, font, alignment);
}

// The back end's path: its origin, when unset, becomes the point. False for
// an empty text or an invalid font (the path is left as it is).
bool AGPathAddUText(AGPath* path, AGFont const& font, AKUniChars const& text, AGPoint const& point,
                    AGTextAlignment alignment);

}  // namespace AGGraphicsLow
