// Images, clearing and clip paths.

#include "graphics/cairo/AGGraphicsLow.h"

#include "graphics/cairo/AGContext.h"
#include "graphics/cairo/AGPath.h"
#include "graphics/cairo/internal/AGCairo.h"
#include "graphics/geometry/AGAffineTransform.h"
#include "graphics/images/AGImage.h"

#include <algorithm>
#include <cmath>

namespace {

// Any value outside the four named ones, including 0, takes the default branch, so an unexpected
// number still yields a usable filter.
cairo_filter_t FilterOfQuality(AGImageQuality quality)
{
    switch (quality) {
    case kAGImageQualityLow:
    case kAGImageQualityMedium:
        return CAIRO_FILTER_FAST;
    case kAGImageQualityHigh:
    case kAGImageQualityBest:
        return CAIRO_FILTER_BEST;
    default:
        return CAIRO_FILTER_GOOD;
    }
}

// Halves go upward on both sides of zero: 2.5 gives 3 and -2.5 gives -2.
double Rounded(double v) { return std::floor(v + 0.5); }

}  // namespace

bool AGGraphicsLow::AGContextDrawImage(AGContext const& context, AGImage const& image, AGPoint const& point,
                                       AGAffineTransform const& transform, AGImageQuality quality)
{
    cairo_t* cr = context.port;
    AGNativeImage* native = image.GetNativeImage();
    // Written as a negated >= so that a NaN opacity is refused as well.
    if (cr == nullptr || native == nullptr || !(context.opacity >= kAGContextMinOpacity))
        return false;
    // Operator, antialiasing, clip and matrix all change below, so each exit after this save has
    // to go through cairo_restore.
    cairo_save(cr);
    bool const antiAlias = (context.options & kAGContextOptionAntiAlias) != 0;
    cairo_set_antialias(cr, antiAlias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
    if (std::fabs(1.0 - context.tint) > kAGContextTintEpsilon)
        cairo_set_operator(cr, context.tint < 1.0 ? CAIRO_OPERATOR_SOFT_LIGHT : CAIRO_OPERATOR_HARD_LIGHT);
    // The clip goes in before Concat because it applies context.transform to its path itself;
    // installed afterwards it would be transformed twice.
    if (context.HasClip())
        _LowAGContextInstallClipPath(context, cr);
    if (!AGCairo::Concat(cr, AGAffineTransformConcat(transform, context.transform))) {
        cairo_restore(cr);
        return false;
    }
    cairo_filter_t const filter = FilterOfQuality(quality);
    // The image is painted into a group at full strength with plain OVER, then the group is faded
    // as a whole. Cairo saves the state at the push and restores it at the pop, so the tint
    // operator chosen above is back in force for the final paint.
    if (context.opacity < 1.0) {
        cairo_push_group(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        AGCairo::PaintImageAt(cr, native, point.x, point.y, &filter);
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, context.opacity);
    } else {
        AGCairo::PaintImageAt(cr, native, point.x, point.y, &filter);
    }
    cairo_restore(cr);
    return true;
}

// Fills the rounded rectangle, cut to the context's size. Neither context.transform nor the
// context's clip path is applied, so rect counts in the port's own coordinates. With a width of 8,
// x from -3.2 to 10.6 rounds to -3 and 11 and is cut to 0 and 8. Returns false when nothing is
// left.
bool AGGraphicsLow::AGContextClearPixels(AGContext const& context, AGColor color, AGRect const& rect)
{
    cairo_t* cr = context.port;
    double const x1 = std::max(0.0, Rounded(rect.x1));
    double const y1 = std::max(0.0, Rounded(rect.y1));
    double const x2 = std::min(Rounded(context.size.width), Rounded(rect.x2));
    double const y2 = std::min(Rounded(context.size.height), Rounded(rect.y2));
    if (cr == nullptr || !(x1 < x2) || !(y1 < y2))
        return false;
    cairo_save(cr);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    // SOURCE replaces the old pixels instead of blending with them, and the alpha written is
    // always 1.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgba(cr, color.GetRed() / 255.0, color.GetGreen() / 255.0, color.GetBlue() / 255.0, 1.0);
    cairo_rectangle(cr, x1, y1, x2 - x1, y2 - y1);
    cairo_fill(cr);
    cairo_restore(cr);
    return true;
}

// Cairo intersects the new clip with the one in force, so the caller needs a save and restore
// around this call to get rid of it. A missing or empty clip path leaves drawing unrestricted.
void AGGraphicsLow::_LowAGContextInstallClipPath(AGContext const& context, AGNativePort* port)
{
    AGPath const* clip = context.GetClipPath();
    if (clip == nullptr || port == nullptr || clip->IsEmpty())
        return;
    AGPoint const o = clip->Origin();
    AGAffineTransform const m = AGAffineTransformConcat(AGAffineTransformMakeTranslation(o.x, o.y), context.transform);
    if (AGCairo::IsIdentity(m))
        AGCairo::SetPath(port, clip->NativePath());
    else
        AGCairo::SetPath(port, clip->NativePath().CopyTransformed(m));
    // cairo_clip reads the port's fill rule, so non-zero winding is set for this one call and the
    // caller's rule is put back.
    cairo_fill_rule_t const rule = cairo_get_fill_rule(port);
    cairo_set_fill_rule(port, CAIRO_FILL_RULE_WINDING);
    cairo_clip(port);
    cairo_set_fill_rule(port, rule);
}

double AGGraphicsLow::AGGetMainScreenDisplayScale()
{
    // Screens report no backing scale here: every pixel is one unit.
    return 1.0;
}
