/*
 * Maps child rectangles designed for a reference container into the current one. Bind works out
 * the rectangle from the flags, either by scaling or by anchoring, and the panel overloads of
 * SetBounds apply it and optionally hide what falls outside. The separator overload bypasses Bind
 * and hands over the current container itself.
 */
#include "widgets/layout/LAutoResizer.h"

#include "widgets/controls/LSeparator.h"

#include "widgets/panels/LPanel.h"

#include <algorithm>
#include <cmath>

namespace {

double Width(AGRect const& r) { return r.x2 - r.x1; }
double Height(AGRect const& r) { return r.y2 - r.y1; }

}  // namespace

AGRect LAutoResizer::Bind(AGRect const& r, unsigned int flags) const
{
    double x = r.x1 + fCurrent.x1 - fReference.x1;
    double y = r.y1 + fCurrent.y1 - fReference.y1;
    double w = Width(r);
    double h = Height(r);
    if ((flags & kLAutoResizeScaleMask) != 0) {
        double sx = Width(fCurrent) / Width(fReference);
        double sy = Height(fCurrent) / Height(fReference);
        // Needs all three bits, as a single bit also passes the mask test. Factors of 1 and 7 give
        // sqrt((1 + 49) / 2) = 5 on both axes.
        if ((flags & kLAutoResizeScaleUniform) == kLAutoResizeScaleUniform) {
            // The root mean square, so that an unchanged container keeps
            // its children's size.
            sx = sy = std::sqrt((sx * sx + sy * sy) * 0.5);
        }
        if ((flags & kLAutoResizeScaleH) != 0) {
            x *= sx;
            w *= sx;
        }
        if ((flags & kLAutoResizeScaleV) != 0) {
            y *= sy;
            h *= sy;
        }
    } else {
        double const dW = Width(fCurrent) - Width(fReference);
        double const dH = Height(fCurrent) - Height(fReference);
        // With a container widened from 200 to 260, a child at 10 to 190 anchored on both sides
        // becomes 10 to 250 and keeps its margin of 10. Left alone needs no branch, because x
        // already follows the left edge.
        if ((flags & kLAutoResizeLeft) != 0 && (flags & kLAutoResizeRight) != 0)
            w += dW;
        else if ((flags & kLAutoResizeRight) != 0)
            x += dW;
        else if ((flags & kLAutoResizeHCenter) != 0)
            x += dW * 0.5;
        // Here the far edge is the top: growing from 100 to 150 moves a top-anchored child from y
        // = 80 to 130. Bottom alone changes nothing.
        if ((flags & kLAutoResizeTop) != 0 && (flags & kLAutoResizeBottom) != 0)
            h += dH;
        else if ((flags & kLAutoResizeTop) != 0)
            y += dH;
        else if ((flags & kLAutoResizeVCenter) != 0)
            y += dH * 0.5;
    }
    return AGRect{x, y, x + std::max(0.0, w), y + std::max(0.0, h)};
}

AGRect LAutoResizer::Bind(double x, double y, double width, double height, unsigned int flags) const
{
    return Bind(AGRect{x, y, x + width, y + height}, flags);
}

void LAutoResizer::SetBounds(LPanel* panel, AGRect const& r, unsigned int flags) const
{
    if (panel == nullptr)
        return;
    AGRect const bounds = Bind(r, flags);
    panel->SetBounds(bounds);
    if ((fOptions & kLAutoResizerHideOutside) != 0) {
        double const t = kLAutoResizerOutsideTolerance;
        bool const inside = bounds.x1 >= fCurrent.x1 - t && bounds.y1 >= fCurrent.y1 - t &&
                            bounds.x2 <= fCurrent.x2 + t && bounds.y2 <= fCurrent.y2 + t;
        // Sets visibility both ways on each call, so it replaces whatever SetVisible was given
        // elsewhere.
        panel->SetVisible(inside);
    }
}

void LAutoResizer::SetBounds(LPanel* panel, double x, double y, double width, double height, unsigned int flags) const
{
    SetBounds(panel, AGRect{x, y, x + width, y + height}, flags);
}

void LAutoResizer::SetBounds(LSeparator* separator, unsigned int edges) const
{
    if (separator != nullptr)
        separator->SetPlaceInBounds(fCurrent, edges);
}
