// Filling and stroking paths with the context's brush and pen.
//
// Every fill and stroke runs between a save and a restore of the Cairo state,
// so they never see each other's settings. The user space at the start is the
// target's y-up pixel space; patterns are set as sources there, before any
// transform, so that one pattern pixel stays one target pixel.

#include "graphics/cairo/AGGraphicsLow.h"

#include "graphics/cairo/AGContext.h"
#include "graphics/cairo/AGPath.h"
#include "graphics/cairo/internal/AGCairo.h"
#include "graphics/cairo/internal/_LowCGShadingRobot.h"
#include "graphics/geometry/AGAffineTransform.h"
#include "graphics/geometry/AGAngle.h"

#include <algorithm>
#include <cmath>

namespace {

AGAffineTransform Inverse(AGAffineTransform const& t, bool* ok)
{
    cairo_matrix_t m = AGCairo::Matrix(t);
    *ok = cairo_matrix_invert(&m) == CAIRO_STATUS_SUCCESS;
    return AGAffineTransform{m.xx, m.yx, m.xy, m.yy, m.x0, m.y0};
}

// Draws through a group when the opacity is below 1, so that everything the
// step paints is faded as one.
class OpacityScope
{
public:
    OpacityScope(cairo_t* cr, double opacity) : fCr(cr), fOpacity(opacity), fGroup(opacity < 1.0)
    {
        if (fGroup)
            cairo_push_group(fCr);
    }
    ~OpacityScope()
    {
        if (!fGroup)
            return;
        cairo_pop_group_to_source(fCr);
        cairo_paint_with_alpha(fCr, fOpacity);
    }

private:
    cairo_t* fCr;
    double fOpacity;
    bool fGroup;
};

// Saves the state, sets anti-aliasing and installs the clip; restores.
class StepScope
{
public:
    StepScope(AGContext const& context) : fCr(context.port)
    {
        cairo_save(fCr);
        bool const antiAlias = (context.options & kAGContextOptionAntiAlias) != 0;
        cairo_set_antialias(fCr, antiAlias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
        if (context.HasClip())
            AGGraphicsLow::_LowAGContextInstallClipPath(context, fCr);
    }
    ~StepScope() { cairo_restore(fCr); }

private:
    cairo_t* fCr;
};

// The pattern of a brush as a source, in the y-up pixel space.
bool SetPatternSource(cairo_t* cr, AGBrush const& brush, double tint, AGPoint phase)
{
    _LowCGPatternRobot const robot = {AGTintedColor(brush.GetColor(), tint), AGTintedColor(brush.GetColor2(), tint),
                                      AGPatternBits(brush.GetPatternIndex())};
    cairo_pattern_t* pattern = robot.CreatePattern(phase);
    if (pattern == nullptr)
        return false;
    cairo_set_source(cr, pattern);
    cairo_pattern_destroy(pattern);
    return true;
}

// The rectangle a gradient spans, in path storage coordinates.
AGRect GradientRect(AGBrush const& brush, AGPath const& path)
{
    AGRect box = path.GetBoundingBox();
    if (AGBrushCustomGradient const* custom = brush.GetCustomGradient()) {
        if (custom->Bounds() != kAGNullRect)
            box = custom->Bounds();
    }
    AGPoint const o = path.Origin();
    return AGRect{box.x1 - o.x, box.y1 - o.y, box.x2 - o.x, box.y2 - o.y};
}

void SetBlendOf(_LowCGShadingRobot* robot, AGBrush const& brush, bool radial)
{
    AGBrushCustomGradient const* custom = brush.GetCustomGradient();
    if (custom != nullptr && custom->FactorCount() >= 1) {
        robot->SetBlend(custom->Factors(), custom->Positions(), int(custom->FactorCount()));
        return;
    }
    double const blend = brush.GetGradientBlend();
    double const factors[3] = {0.0, 0.5, 1.0};
    double const positions[3] = {0.0, radial ? 1.0 - blend : blend, 1.0};
    robot->SetBlend(factors, positions, 3);
}

// The gradient fill: the path is filled with the non-zero rule whatever the
// brush's fill mode. M is already concatenated for linear gradients.
void FillGradient(cairo_t* cr, AGContext const& context, AGPath const& path, AGAffineTransform const& m)
{
    AGBrush const& brush = context.brush;
    AGRect const r = GradientRect(brush, path);
    double const width = r.x2 - r.x1;
    double const height = r.y2 - r.y1;
    if (width == 0.0 || height == 0.0)
        return;
    _LowCGShadingRobot robot(AGTintedColor(brush.GetColor(), context.tint),
                             AGTintedColor(brush.GetColor2(), context.tint));
    bool const radial = brush.GetStyle() == kAGBrushStyleRadialGradient;
    SetBlendOf(&robot, brush, radial);

    cairo_pattern_t* gradient = nullptr;
    if (!radial) {
        double const theta = brush.GetGradientAngle();
        AGPoint const start = _LowCGShadingPointOnRectAtAngle(r, kAGPi - theta);
        AGPoint const end = _LowCGShadingPointOnRectAtAngle(r, -theta);
        if (!AGCairo::Concat(cr, m))
            return;
        AGCairo::SetPath(cr, path.NativePath());
        gradient = cairo_pattern_create_linear(start.x, start.y, end.x, end.y);
    } else {
        // S stretches the centred square of side min(w, h) onto the
        // rectangle: the gradient's circle becomes the ellipse through the
        // rectangle's corners while P = S^-1 keeps the shape as it is.
        double const side = std::min(std::fabs(width), std::fabs(height));
        AGPoint const c = {r.x1 + width / 2.0, r.y1 + height / 2.0};
        double const sx = width / side, sy = height / side;
        AGAffineTransform const s = {sx, 0.0, 0.0, sy, c.x - sx * c.x, c.y - sy * c.y};
        bool ok = false;
        AGAffineTransform const p = Inverse(s, &ok);
        if (!ok)
            return;
        AGPoint const centre = AGAffineTransformApply(
            p, AGPoint{r.x1 + brush.GetGradientCenterX() * width, r.y1 + (1.0 - brush.GetGradientCenterY()) * height});
        double const radius = side * double(0.707f);
        if (!AGCairo::Concat(cr, AGAffineTransformConcat(s, m)))
            return;
        AGCairo::SetPath(cr, path.NativePath().CopyTransformed(p));
        gradient = cairo_pattern_create_radial(centre.x, centre.y, 0.0, centre.x, centre.y, radius);
    }
    robot.AddStops(gradient);
    cairo_pattern_set_extend(gradient, CAIRO_EXTEND_PAD);
    if (cairo_pattern_status(gradient) == CAIRO_STATUS_SUCCESS) {
        cairo_set_source(cr, gradient);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
        cairo_fill(cr);
    }
    cairo_pattern_destroy(gradient);
}

void Fill(AGContext const& context, AGPath const& path, AGAffineTransform const& m)
{
    cairo_t* cr = context.port;
    AGBrush const& brush = context.brush;
    StepScope step(context);
    OpacityScope fade(cr, context.opacity);
    cairo_fill_rule_t const rule =
        brush.GetFillMode() == kAGBrushFillModeNonZero ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD;
    switch (brush.GetStyle()) {
    case kAGBrushStyleSolid:
        AGCairo::SetSourceColor(cr, AGTintedColor(brush.GetColor(), context.tint));
        break;
    case kAGBrushStylePattern:
        if (!SetPatternSource(cr, brush, context.tint, context.patternPhase))
            return;
        break;
    case kAGBrushStyleLinearGradient:
    case kAGBrushStyleRadialGradient:
        FillGradient(cr, context, path, m);
        return;
    default:
        return;
    }
    if (!AGCairo::Concat(cr, m))
        return;
    AGCairo::SetPath(cr, path.NativePath());
    cairo_set_fill_rule(cr, rule);
    cairo_fill(cr);
}

void Stroke(AGContext const& context, AGPath const& path, AGAffineTransform const& call, AGAffineTransform const& m)
{
    cairo_t* cr = context.port;
    AGPen const& pen = context.pen;
    AGBrush const& brush = pen.GetBrush();
    StepScope step(context);
    OpacityScope fade(cr, context.opacity);

    switch (brush.GetStyle()) {
    case kAGBrushStylePattern:
        if (!SetPatternSource(cr, brush, context.tint, context.patternPhase))
            return;
        break;
    case kAGBrushStyleSolid:
    case kAGBrushStyleLinearGradient:
    case kAGBrushStyleRadialGradient:
        AGCairo::SetSourceColor(cr, AGTintedColor(brush.GetColor(), context.tint));
        break;
    default:
        return;
    }

    double width = pen.GetSize();
    if (pen.GetSizeMode() == kAGPenSizeModeRelative) {
        AGAffineTransform const& t = context.transform;
        width *= std::sqrt((t.a * t.a + t.b * t.b + t.c * t.c + t.d * t.d) / 2.0);
    }
    if (!std::isfinite(width))
        return;
    cairo_set_line_width(cr, width);
    switch (pen.GetLineCap()) {
    case kAGPenLineCapRound:
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        break;
    case kAGPenLineCapSquare:
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE);
        break;
    default:
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
        break;
    }
    switch (pen.GetLineJoin()) {
    case kAGPenLineJoinRound:
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        break;
    case kAGPenLineJoinBevel:
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_BEVEL);
        break;
    default:
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
        break;
    }

    // The outline moves with the transforms, the line width does not: the
    // path is mapped point by point and stroked in target pixels.
    AGAffineTransform pathMatrix = m;
    if (pen.GetRatio() < 0.99) {
        // An elliptical nib: thin (ratio x width) along phi, full across.
        double const rho = std::max(double(pen.GetRatio()), 1.001 / pen.GetSize());
        double rotation = 0.0;
        AGAffineTransformFactorize(call, nullptr, nullptr, &rotation, nullptr);
        double const phi = pen.GetAngle() - rotation;
        AGAffineTransform const n =
            AGAffineTransformConcat(AGAffineTransformMakeScale(rho, 1.0), AGAffineTransformMakeRotation(phi));
        bool ok = false;
        AGAffineTransform const inverse = Inverse(n, &ok);
        if (!ok)
            return;
        pathMatrix = AGAffineTransformConcat(m, inverse);
        if (!AGCairo::Concat(cr, n))
            return;
    }
    if (AGCairo::IsIdentity(pathMatrix))
        AGCairo::SetPath(cr, path.NativePath());
    else
        AGCairo::SetPath(cr, path.NativePath().CopyTransformed(pathMatrix));
    cairo_stroke(cr);
}

}  // namespace

bool AGGraphicsLow::AGContextDrawPath(AGContext const& context, AGPath const& path, AGAffineTransform const& transform,
                                      AGDrawMode mode)
{
    if (path.IsEmpty())
        return false;
    bool const visible = context.opacity >= kAGContextMinOpacity;
    bool const fill = (mode & kAGDrawModeNoFill) == 0 && visible && context.brush.Appears();
    bool const stroke = (mode & kAGDrawModeNoStroke) == 0 && visible && context.pen.Appears();
    if (context.port == nullptr || (!fill && !stroke))
        return false;

    // Path storage to target: the path's origin, the call's transform, then
    // the context's.
    AGPoint const o = path.Origin();
    AGAffineTransform const m = AGAffineTransformConcat(
        AGAffineTransformConcat(AGAffineTransformMakeTranslation(o.x, o.y), transform), context.transform);
    if (fill)
        Fill(context, path, m);
    if (stroke)
        Stroke(context, path, transform, m);
    return true;
}
