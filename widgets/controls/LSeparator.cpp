/*
 * Draws one straight line along the longer side of the panel, midway across the shorter one.
 * SetPlaceInBounds makes the panel a strip one unit thick, and DrawPanelSelf derives the direction
 * from the bounds alone, so no orientation is stored.
 */
#include "widgets/controls/LSeparator.h"

#include "graphics/gl/AGLContext.h"
#include "widgets/controls/LControlSupport.h"

LSeparator::LSeparator(LPanel* parent, AKString const& style) : LPanel(parent, 0), LAppearenceClient(fAppearence, style)
{
    UpdatePanelFromAppearence();
}

void LSeparator::ListenToAppearenceChanged() { SetShouldRefresh(); }

// One edge wins even when several bits are set. For r from 0 to 200 in x, the x2 edge gives a
// strip from 199 to 200 over the full height of r, which then draws as a vertical line.
void LSeparator::SetPlaceInBounds(AGRect const& r, unsigned int edges)
{
    if ((edges & kLSeparatorEdgeX1) != 0)
        SetBounds(AGRect{r.x1, r.y1, r.x1 + 1.0, r.y2});
    else if ((edges & kLSeparatorEdgeX2) != 0)
        SetBounds(AGRect{r.x2 - 1.0, r.y1, r.x2, r.y2});
    else if ((edges & kLSeparatorEdgeY2) != 0)
        SetBounds(AGRect{r.x1, r.y2 - 1.0, r.x2, r.y2});
    else if ((edges & kLSeparatorEdgeY1) != 0)
        SetBounds(AGRect{r.x1, r.y1, r.x2, r.y1 + 1.0});
    else
        SetBounds(kAGNullRect);
}

void LSeparator::DrawPanelSelf(AGLContext const& context) const
{
    AGRect const& b = GetLocalBounds();
    double const inset = fAppearence.fContentInset;
    AGLContext copy(context);
    copy.brush = kAGNullBrush;
    copy.pen.SetStyleSolid(fAppearence.fNormalStrokeColor, fAppearence.fNormalSize);
    // Equal sides count as horizontal. In a strip from 199 to 200 the line runs at 199.5, the
    // strip's middle.
    if (b.y2 - b.y1 > b.x2 - b.x1) {
        double const x = (b.x1 + b.x2) * 0.5;
        copy.DrawSegment(AGPoint{x, b.y1 + inset}, AGPoint{x, b.y2 - inset});
    } else {
        double const y = (b.y1 + b.y2) * 0.5;
        copy.DrawSegment(AGPoint{b.x1 + inset, y}, AGPoint{b.x2 - inset, y});
    }
}
