// The layout, marks and drawing of a slate.

#include "graphics/geometry/AGAffineTransform.h"
#include "graphics/gl/AGLContext.h"
#include "widgets/appearance/LAppearenceCenter.h"
#include "widgets/renderer/LRenderer.h"
#include "widgets/slates/LSlate.h"

#include <algorithm>
#include <cmath>

namespace {

// Both the side of the square resize marks in LayoutMarks and the depth of the band GetContentRect
// takes off the content. The two must stay equal, or the content would lie over the marks.
constexpr double kMarkSide = 16.0;
// Used twice: as the last value of the rounded shape, and in CoversWindowRect, which takes the
// corner radius as half this share of the shorter side (2.5 for a 200 x 100 body). The covering
// test is only right while both describe the same corner.
constexpr double kBorderRounding = 0.05;
// The marks' pen: light grey, partly transparent.
constexpr AGColor kMarkColor = AGColor(0xa0dcdcdcu);
// Scales the picture's opacity or the alpha of the back colour, never the border or the aureola.
constexpr double kTranslucentShare = 0.6;

// A negative distance shrinks the rectangle and can turn it inside out, so CoversWindowRect tests
// the result before using it.
AGRect Grown(AGRect const& r, double d) { return AGRect{r.x1 - d, r.y1 - d, r.x2 + d, r.y2 + d}; }

// The shapes of a slate are shared by every slate that draws them alike
// (through the renderer's appearance centre): a document of many slates of
// one size compiles each once.

// Three vertical strokes at x = 0, 10, 20 of the first three lengths,
// turned by the angle in the fourth.
void BuildStrokes(AGLPath* path, LAppearShapeValues const& v)
{
    for (int i = 0; i < 3; ++i)
        path->AddSegment(AGPoint{10.0 * i, 0.0}, AGPoint{10.0 * i, v[i]});
    if (v[3] != 0.0)
        path->ApplyTransform(AGAffineTransformMakeRotation(v[3]));
}

// A ring with a tick: turn and pull.
void BuildRotaMark(AGLPath* path, LAppearShapeValues const&)
{
    path->AddEllipseInRect(AGRect{0.0, 0.0, 10.0, 10.0}, true);
    path->AddSegment(AGPoint{5.0, 5.0}, AGPoint{10.0, 10.0});
}

void BuildEllipse(AGLPath* path, LAppearShapeValues const& v)
{
    path->AddEllipseInRect(AGRect{v[0], v[1], v[2], v[3]}, true);
}

void BuildRoundedRect(AGLPath* path, LAppearShapeValues const& v)
{
    path->AddRoundedRect(AGRect{v[0], v[1], v[2], v[3]}, v[4], true);
}

void BuildRect(AGLPath* path, LAppearShapeValues const& v) { path->AddRect(AGRect{v[0], v[1], v[2], v[3]}, true); }

}  // namespace

// The spare length is split evenly on the longer axis: bounds of 300 x 200 at the origin give {50,
// 0, 250, 200}.
AGRect LSlate::GetCircleRect() const
{
    AGRect const& b = GetLocalBounds();
    double const w = b.x2 - b.x1;
    double const h = b.y2 - b.y1;
    double const side = std::min(w, h);
    double const x = b.x1 + (w - side) * 0.5;
    double const y = b.y1 + (h - side) * 0.5;
    return AGRect{x, y, x + side, y + side};
}

// Const because drawing calls it, hence the mutable paths and flag. It makes only the shapes;
// their rectangles come from LayoutMarks, which tests the same options, so a new case has to be
// added to both.
void LSlate::BuildMarksIfStale() const
{
    if (!fMarksStale)
        return;
    fMarksStale = false;
    unsigned int const options = GetOptions();
    bool const circle = (options & kLSlateOptionCircle) != 0;
    bool const h = (options & kLSlateOptionResizeH) != 0;
    bool const v = (options & kLSlateOptionResizeV) != 0;
    // A mark given its shape again keeps the shared one it holds: cleared
    // first, it would take lists of its own only to let them go (a slate
    // rebuilds its marks when made and when its appearance is read).
    if (!circle && h && v) {
        // The two angles lie half a turn apart, so the same strokes face opposite ways at the two
        // opposite corners.
        LAppearShareShape(*this, &BuildStrokes, {50.0, 34.0, 18.0, -M_PI / 4.0}, &fMarkPath1);
        LAppearShareShape(*this, &BuildStrokes, {50.0, 34.0, 18.0, 3.0 * M_PI / 4.0}, &fMarkPath2);
    } else if (!circle && (h || v)) {
        // Exactly one of the two options is set here. The strokes are built along y, so they stay
        // as they are for a horizontal resize and take a quarter turn for a vertical one.
        LAppearShapeValues const straight{50.0, 50.0, 50.0, v ? M_PI / 2.0 : 0.0};
        LAppearShareShape(*this, &BuildStrokes, straight, &fMarkPath1);
        LAppearShareShape(*this, &BuildStrokes, straight, &fMarkPath2);
    } else {
        // An empty path is what makes DrawPanelSelf skip the marks.
        fMarkPath1.Clear();
        fMarkPath2.Clear();
    }
    if ((options & (kLSlateOptionScalable | kLSlateOptionRotatable)) != 0)
        LAppearShareShape(*this, &BuildRotaMark, {}, &fRotaMarkPath);
    else
        fRotaMarkPath.Clear();
}

// Works in local coordinates taken from the bounds, so it has to run again whenever these change;
// ResizePanelSelf does that.
void LSlate::LayoutMarks()
{
    unsigned int const options = GetOptions();
    bool const circle = (options & kLSlateOptionCircle) != 0;
    bool const h = (options & kLSlateOptionResizeH) != 0;
    bool const v = (options & kLSlateOptionResizeV) != 0;
    AGRect const area = circle ? GetCircleRect() : GetLocalBounds();
    double const x = area.x1;
    double const y = area.y1;
    double const w = area.x2 - area.x1;
    double const hh = area.y2 - area.y1;
    // Cleared first, so that a slate which lost its resize options keeps no old rectangles.
    fMarkRect1 = fMarkRect2 = kAGNullRect;
    if (!circle && h && v) {
        // Opposite corners: a 300 x 200 slate gets {284, 0, 300, 16} and {0, 184, 16, 200}. The
        // corner at x2, y2 stays free for the rotate-scale mark.
        fMarkRect1 = AGRect{x + w - kMarkSide, y, x + w, y + kMarkSide};
        fMarkRect2 = AGRect{x, y + hh - kMarkSide, x + kMarkSide, y + hh};
    } else if (!circle && v) {
        // The 8.0 here and in the horizontal case is half of kMarkSide and must follow it if it
        // changes.
        double const cx = x + w * 0.5;
        fMarkRect1 = AGRect{cx - 8.0, y, cx + 8.0, y + kMarkSide};
        fMarkRect2 = AGRect{cx - 8.0, y + hh - kMarkSide, cx + 8.0, y + hh};
    } else if (!circle && h) {
        double const cy = y + hh * 0.5;
        fMarkRect1 = AGRect{x, cy - 8.0, x + kMarkSide, cy + 8.0};
        fMarkRect2 = AGRect{x + w - kMarkSide, cy - 8.0, x + w, cy + 8.0};
    }
    fRotaMarkRect = kAGNullRect;
    if ((options & (kLSlateOptionScalable | kLSlateOptionRotatable)) != 0) {
        if (circle) {
            double const cy = y + hh * 0.5;
            // On a circle the mark sits at mid-height by the edge: the corners of the circle's
            // rectangle lie outside the disc, where DoTouchCatchSelf refuses touches.
            fRotaMarkRect = AGRect{x + w - 12.0, cy - 4.0, x + w - 4.0, cy + 4.0};
        } else {
            fRotaMarkRect = AGRect{x + w - 12.0, y + hh - 12.0, x + w - 4.0, y + hh - 4.0};
        }
    }
    // The circle option wins over the rounded border when both are set.
    LAppearShapeBuilder const build = circle                                        ? &BuildEllipse
                                      : (options & kLSlateOptionRoundedBorder) != 0 ? &BuildRoundedRect
                                                                                    : &BuildRect;
    // The rounding is passed for all three shapes, but only BuildRoundedRect reads it.
    LAppearShareShape(*this, build, {area.x1, area.y1, area.x2, area.y2, kBorderRounding}, &fBorderPath);
}

AGRect LSlate::GetContentRect() const
{
    unsigned int const options = GetOptions();
    bool const circle = (options & kLSlateOptionCircle) != 0;
    AGRect content = circle ? GetCircleRect() : GetLocalBounds();
    // Vertical is tested first, and with both options only the y sides are cut, since the corner
    // marks already lie within those two bands: 300 x 200 gives {0, 16, 300, 184}. With horizontal
    // resizing alone it gives {16, 0, 284, 200}.
    if (!circle && (options & kLSlateOptionResizeV) != 0) {
        content.y1 += kMarkSide;
        content.y2 -= kMarkSide;
    } else if (!circle && (options & kLSlateOptionResizeH) != 0) {
        content.x1 += kMarkSide;
        content.x2 -= kMarkSide;
    }
    return content;
}

// Only the first child, the content, is fitted here; other children keep their bounds.
void LSlate::ResizePanelSelf()
{
    LayoutMarks();
    ATArray<LPanel*> const& children = GetChildren();
    if (!children.IsEmpty())
        children[0]->SetBounds(GetContentRect());
    SetShouldRefresh();
}

bool LSlate::DoTouchCatchSelf(AGPoint const& local, unsigned int, LKeyModifier, LTouchEventRequire* require) const
{
    *require = 0;
    // Any other slate takes every point it is asked about, rounded corners included.
    if ((GetOptions() & kLSlateOptionCircle) == 0)
        return true;
    AGRect const c = GetCircleRect();
    double const r = (c.x2 - c.x1) * 0.5;
    double const dx = local.x - (c.x1 + r);
    double const dy = local.y - (c.y1 + r);
    // Squared lengths spare a root, and the rim itself counts as inside. In a 200 x 200 circle
    // slate the point {10, 10} is refused: 90² + 90² = 16200 exceeds 100² = 10000.
    return dx * dx + dy * dy <= r * r;
}

bool LSlate::IsDrawnOpaque(double opacity) const
{
    unsigned int const options = GetOptions();
    // Each of these would let something show through or leave the body undrawn. The given opacity
    // is multiplied by the slate's own, so 1.0 on a slate at 0.5 fails.
    if (!CanDraw() || (options & (kLSlateOptionCircle | kLSlateOptionTranslucent)) != 0 || !fBackImage.IsEmpty() ||
        fBorderPath.IsEmpty() || fAppear.fNormalBackColor.GetAlpha() < 255 ||
        std::clamp(opacity * GetOpacity(), 0.0, 1.0) < 1.0)
        return false;
    AGAffineTransform const& t = GetWindowTransform();
    // Without b and c the body's sides stay parallel to the window's. A quarter turn fails too, as
    // its a and d vanish; CoversWindowRect divides by them, so ask this first.
    return t.b == 0.0 && t.c == 0.0 && t.a != 0.0 && t.d != 0.0;
}

bool LSlate::CoversWindowRect(AGRect const& rect) const
{
    AGAffineTransform const& t = GetWindowTransform();
    // One window pixel in local units, taken from the smaller scale so that the margin suffices on
    // both axes: at zoom 0.5 it is 2 units.
    double const pixel = 1.0 / std::min(std::fabs(t.a), std::fabs(t.d));
    // The aureola, when opaque, paints the body grown by its width; the
    // back colour fills it over that.
    AGRect body = GetLocalBounds();
    LAppearenceCenter const* center = AppearCenter();
    if (center != nullptr) {
        AGColor aureola;
        double width = 0.0;
        center->GetMainBackgroundAureolaColor(&aureola, &width, LTransformScale(t));
        // A partly transparent aureola hides nothing, so only the body itself counts then.
        if (aureola.GetAlpha() == 255)
            body = Grown(body, width);
    }
    double radius = 0.0;
    // Measured after the growth, because DrawPanelSelf draws the aureola as the same path over the
    // grown rectangle.
    if ((GetOptions() & kLSlateOptionRoundedBorder) != 0)
        radius = std::min(body.x2 - body.x1, body.y2 - body.y1) * kBorderRounding / 2.0;
    // Clear of the smoothing of the edges: a window pixel.
    double const inset = pixel;
    body = Grown(body, -inset);
    // Taking the inset off the radius as well keeps the centres of the corner arcs where they
    // were: radius 2.5 at inset 1 becomes 1.5, still centred 2.5 from the original sides.
    radius = std::max(radius - inset, 0.0);
    // Also keeps the lower limit of the clamps below from passing the upper one.
    if (body.x1 >= body.x2 || body.y1 >= body.y2)
        return false;
    // The body is convex: the rectangle lies in it when its corners do.
    AGPoint const corners[4] = {{rect.x1, rect.y1}, {rect.x2, rect.y1}, {rect.x1, rect.y2}, {rect.x2, rect.y2}};
    for (AGPoint const& window : corners) {
        AGPoint const p = ConvertCoordinatesFromWindow(window);
        if (p.x < body.x1 || p.x > body.x2 || p.y < body.y1 || p.y > body.y2)
            return false;
        // The offset from the nearest point of the body less its radius on each side; both parts
        // are nonzero only in a corner. With radius 1.5 and body.x1 = body.y1 = 1, the point {1.2,
        // 1.2} is 1.3 off on each axis, and 3.38 > 2.25 puts it outside the arc.
        double const dx = p.x - std::clamp(p.x, body.x1 + radius, body.x2 - radius);
        double const dy = p.y - std::clamp(p.y, body.y1 + radius, body.y2 - radius);
        if (dx * dx + dy * dy > radius * radius)
            return false;
    }
    return true;
}

bool LSlate::HidesSlateStackedUnder(LSlate const& under) const
{
    // Bits that change the painted shape or its opacity; other options may differ between the two
    // slates.
    unsigned int constexpr kOutline = kLSlateOptionCircle | kLSlateOptionRoundedBorder | kLSlateOptionTranslucent;
    if ((under.GetOptions() & kOutline) != (GetOptions() & kOutline) || !under.fBackImage.IsEmpty() ||
        under.fBorderPath.IsEmpty() || !under.CanDraw())
        return false;
    AGRect const a = GetLocalBounds();
    AGRect const b = under.GetLocalBounds();
    AGAffineTransform const& t = GetWindowTransform();
    AGAffineTransform const& u = under.GetWindowTransform();
    // Compared exactly: the slightest difference answers false, which merely claims less.
    if (a.x1 != b.x1 || a.y1 != b.y1 || a.x2 != b.x2 || a.y2 != b.y2 || t.a != u.a || t.b != u.b || t.c != u.c ||
        t.d != u.d || t.tx != u.tx || t.ty != u.ty)
        return false;
    // Its border's pen and the smoothing of its edges stay inside this
    // one's aureola, opaque but for its own smoothed edge.
    LAppearenceCenter const* center = AppearCenter();
    if (center == nullptr)
        return false;
    AGColor aureola;
    double width = 0.0;
    center->GetMainBackgroundAureolaColor(&aureola, &width, LTransformScale(t));
    double const pixel = 1.0 / std::min(std::fabs(t.a), std::fabs(t.d));
    // Half of the border's pen lies outside the outline. At zoom 1 a border of 2 needs an aureola
    // of at least 3: 1 + 1 <= 3 - 1. For turned slates a and d shrink, so the pixel grows and the
    // test gets stricter.
    return aureola.GetAlpha() == 255 && under.fAppear.fBorderSize * 0.5 + pixel <= width - pixel;
}

void LSlate::DrawPanelSelf(AGLContext const& context) const
{
    unsigned int const options = GetOptions();
    bool const circle = (options & kLSlateOptionCircle) != 0;
    AGRect const area = circle ? GetCircleRect() : GetLocalBounds();
    double const share = (options & kLSlateOptionTranslucent) != 0 ? kTranslucentShare : 1.0;
    LAppearenceCenter const* center = AppearCenter();
    // Brush, pen and opacity are changed on a copy, so the caller's context stays as it was.
    AGLContext copy(context);
    if (!fBackImage.IsEmpty()) {
        copy.opacity *= share;
        copy.DrawImage(fBackImage, area, false, kAGImageQualityDefault);
        // Put back so that the handles drawn below are not dimmed with the picture.
        copy.opacity = context.opacity;
    } else if (!fBorderPath.IsEmpty()) {
        if (center != nullptr) {
            AGColor aureola;
            double width = 0.0;
            center->GetMainBackgroundAureolaColor(&aureola, &width, LTransformScale(GetWindowTransform()));
            copy.brush.SetStyleSolid(aureola);
            copy.pen = kAGNullPen;
            // A filled shape, not a ring, so it must come before the body, which then covers its
            // middle; through a translucent body it still shows.
            copy.DrawPath(fBorderPath, Grown(area, width), false);
        }
        bool const framed = fAppear.fBorderColor.GetAlpha() > 0 && fAppear.fBorderSize > 0.0;
        if (framed || fAppear.fNormalBackColor.GetAlpha() > 0) {
            AGColor back = fAppear.fNormalBackColor;
            // Opaque 255 becomes 153 when translucent. The border's pen below keeps its full
            // colour.
            back.SetAlpha(static_cast<unsigned int>(std::lround(back.GetAlpha() * share)));
            copy.brush.SetStyleSolid(back);
            if (framed)
                copy.pen.SetStyleSolid(fAppear.fBorderColor, fAppear.fBorderSize);
            else
                copy.pen = kAGNullPen;
            copy.DrawPath(fBorderPath, area, false);
        }
    }
    // The handles, only while the user may use them.
    LRenderer const* renderer = GetRenderer();
    // Leaving before BuildMarksIfStale means that no handle shapes are built while none may be
    // shown.
    if (renderer == nullptr || renderer->GetConstraints().IsMasterModeOn())
        return;
    // The body's fill is still set in the copy and would otherwise fill the marks.
    copy.brush.SetStyleNone();
    copy.pen.SetStyleSolid(kMarkColor, 1.0);
    BuildMarksIfStale();
    if (CanResizeByHand() && !fMarkPath1.IsEmpty()) {
        for (AGRect const* r : {&fMarkRect1, &fMarkRect2}) {
            // An eighth of the side, 2 of 16, leaves a 12 x 12 drawing inside each mark's
            // rectangle.
            double const inset = (r->x2 - r->x1) * 0.125;
            copy.DrawPath(r == &fMarkRect1 ? fMarkPath1 : fMarkPath2,
                          AGRect{r->x1 + inset, r->y1 + inset, r->x2 - inset, r->y2 - inset}, false);
        }
    }
    // One mark serves both gestures, so either being allowed is enough to show it.
    if ((CanScaleByHand() || CanRotateByHand()) && !fRotaMarkPath.IsEmpty())
        copy.DrawPath(fRotaMarkPath, fRotaMarkRect, false);
}
