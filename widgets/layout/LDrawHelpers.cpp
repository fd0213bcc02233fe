/*
 * Draws selection marks over panels and pairs of small arrows beside a control. SelectedRect picks
 * and insets the rectangle for both selection styles, and DrawSideArrows builds one arrow shape
 * that GetArrowTransform then fits and turns for each side. Brush, pen and colour changes stay in
 * local copies of the context.
 */
#include "widgets/layout/LDrawHelpers.h"

#include "graphics/geometry/AGAffineTransform.h"
#include "graphics/gl/AGLContext.h"
#include "graphics/gl/AGLPath.h"
#include "widgets/panels/LPanel.h"

#include <algorithm>
#include <cmath>

namespace {

// The rectangle a selection mark is drawn in, or false when nothing shows.
bool SelectedRect(LPanel const* panel, AGRect r, AGRect* out)
{
    if (r == kAGNullRect && panel != nullptr)
        r = panel->GetLocalBounds();
    AGRect const inset{r.x1 + 1.0, r.y1 + 1.0, r.x2 - 1.0, r.y2 - 1.0};
    // A rectangle 2 or less wide or high has nothing left after the inset. Written as a negated
    // test, it also refuses NaN.
    if (!(inset.x2 > inset.x1 && inset.y2 > inset.y1))
        return false;
    *out = inset;
    return true;
}

}  // namespace

void LDrawHelpers::DrawPanelSelectedFilled(AGLContext const& context, LPanel const* panel, AGRect const& r)
{
    AGRect rect;
    if (!SelectedRect(panel, r, &rect))
        return;
    AGColor color = kSelectedFillColor;
    if (panel != nullptr) {
        double const s = LTransformScale(panel->GetWindowTransform());
        // At scale 0.8 the boost is 1.25 and alpha goes from 80 to 100; at 0.5 the wanted 2 is cut
        // to 1.5, giving 120. Panels at or above full size stay at 80.
        double const boost = std::clamp(1.0 / s, 1.0, 1.5);
        double const alpha = std::min(255.0, std::round(color.GetAlpha() * boost));
        color.SetAlpha(static_cast<unsigned int>(alpha));
    }
    AGLContext copy(context);
    copy.brush.SetStyleSolid(color);
    copy.pen.SetStyleNone();
    copy.DrawRect(rect);
}

void LDrawHelpers::DrawPanelSelectedStroked(AGLContext const& context, LPanel const* panel, AGRect const& r)
{
    AGRect rect;
    if (!SelectedRect(panel, r, &rect))
        return;
    AGLContext copy(context);
    copy.brush.SetStyleNone();
    copy.pen.SetStyleSolid(kSelectedStrokeColor, 1.5);
    copy.DrawRect(rect);
}

AGAffineTransform LDrawHelpers::GetArrowTransform(AGRect const& pathBounds, AGRect const& box, double angle)
{
    double const pw = pathBounds.x2 - pathBounds.x1;
    double const ph = pathBounds.y2 - pathBounds.y1;
    if (!(pw != 0.0 && ph != 0.0))
        return AGAffineTransform{0, 0, 0, 0, 0, 0};
    double const sx = (box.x2 - box.x1) / pw;
    double const sy = (box.y2 - box.y1) / ph;
    // Scales first, then shifts: a path from 0 to 10 going into 20 to 25 gets sx = 0.5 and an
    // offset of 20, so 10 lands on 25.
    AGAffineTransform const fit{sx, 0.0, 0.0, sy, box.x1 - pathBounds.x1 * sx, box.y1 - pathBounds.y1 * sy};
    double const cx = (box.x1 + box.x2) * 0.5;
    double const cy = (box.y1 + box.y2) * 0.5;
    // Moves the box centre to the origin, turns, and moves it back; without the shifts the arrow
    // would swing around the coordinate origin.
    AGAffineTransform turn =
        AGAffineTransformConcat(AGAffineTransformMakeTranslation(-cx, -cy), AGAffineTransformMakeRotation(angle));
    turn = AGAffineTransformConcat(turn, AGAffineTransformMakeTranslation(cx, cy));
    return AGAffineTransformConcat(fit, turn);
}

void LDrawHelpers::DrawSideArrows(AGLContext const& context, AGRect const& r, AGColor color, bool vertical, bool inside,
                                  AGLPath* arrow)
{
    if (arrow == nullptr)
        return;
    // The caller's path is filled once and then reused as it stands, so it must be empty or hold
    // the shape from an earlier call.
    if (arrow->IsEmpty()) {
        // Pointing right.
        arrow->StartSubPath(AGPoint{0, 0});
        arrow->AddLine(AGPoint{10, 5});
        arrow->AddLine(AGPoint{0, 10});
        arrow->CloseSubPath();
        arrow->Precompute();
    }
    double const length = 2.0 * kHelpArrowSize.width;  // along the arrow
    double const across = 2.0 * kHelpArrowSize.height;
    double const cx = (r.x1 + r.x2) * 0.5;
    double const cy = (r.y1 + r.y2) * 0.5;
    double const gap = 2.0;
    AGRect first;
    AGRect second;
    double firstAngle;
    double secondAngle;
    if (vertical) {
        first = AGRect{cx - across / 2, r.y1 - gap - length, cx + across / 2, r.y1 - gap};
        second = AGRect{cx - across / 2, r.y2 + gap, cx + across / 2, r.y2 + gap + length};
        firstAngle = 3.0 * M_PI / 2.0;
        secondAngle = M_PI / 2.0;
    } else if (inside) {
        first = AGRect{r.x1 + gap, cy - across / 2, r.x1 + gap + length, cy + across / 2};
        second = AGRect{r.x2 - gap - length, cy - across / 2, r.x2 - gap, cy + across / 2};
        firstAngle = M_PI;
        secondAngle = 0.0;
    } else {
        // With r from 20 to 60 the arrows span 8 to 18 and 62 to 72; the inside case above gives
        // 22 to 32 and 48 to 58.
        first = AGRect{r.x1 - gap - length, cy - across / 2, r.x1 - gap, cy + across / 2};
        second = AGRect{r.x2 + gap, cy - across / 2, r.x2 + gap + length, cy + across / 2};
        firstAngle = M_PI;
        secondAngle = 0.0;
    }
    color.SetAlpha(static_cast<unsigned int>(std::min(255.0, std::round(color.GetAlpha() * 0.85))));
    AGLContext copy(context);
    copy.brush.SetStyleSolid(color);
    copy.pen.SetStyleNone();
    AGRect const bounds = arrow->GetBoundingBox();
    copy.DrawPath(*arrow, GetArrowTransform(bounds, first, firstAngle));
    copy.DrawPath(*arrow, GetArrowTransform(bounds, second, secondAngle));
}
