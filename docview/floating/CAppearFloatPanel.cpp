/*
 * Fills a caller's box path with the background's aureola colour, mapped to bounds grown by the
 * aureola's width on each side; an empty path, like a missing centre, draws nothing.
 */
#include "docview/floating/CAppearFloatPanel.h"

#include "graphics/gl/AGLContext.h"
#include "graphics/gl/AGLPath.h"
#include "widgets/appearance/LAppearenceCenter.h"

void CDrawFloatAureola(AGLContext const& context, AGLPath const& path, AGRect const& bounds,
                       LAppearenceCenter const* center)
{
    if (center == nullptr || path.IsEmpty())
        return;
    AGColor color(0u);
    double width = kLAppearAureolaWidth;
    center->GetMainBackgroundAureolaColor(&color, &width);
    AGLContext copy(context);
    copy.pen = kAGNullPen;
    copy.brush.SetStyleSolid(color);
    copy.DrawPath(path, AGRect{bounds.x1 - width, bounds.y1 - width, bounds.x2 + width, bounds.y2 + width}, false);
}
