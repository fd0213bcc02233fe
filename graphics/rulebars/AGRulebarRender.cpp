#include "graphics/rulebars/AGRulebarRender.h"

#include "graphics/cairo/AGContext.h"
#include "graphics/cairo/AGPath.h"
#include "graphics/geometry/AGAffineTransform.h"
#include "graphics/text/AGFont.h"

#include <algorithm>
#include <cmath>

namespace {

int WholePixels(double v) { return int(std::clamp(std::floor(v + 0.5), -1e9, 1e9)); }

// The bar's own space mapped into the context: ticks and labels are then
// laid out the same way for both directions.
void DrawBar(AGContext const& context, AGAffineTransform const& barToCaller, AGSize const& size,
             AGRulebarStyle const& style, AGInterval const& visible, AGInterval const& highlight, unsigned int flags,
             AGFont const& font, AGRulebarColors const& colors)
{
    ATArray<LRulerTick> ticks;
    double const digit = font.GetTextExtent(AKString("0")).width;
    AGRulebarRender::ComputeTicks(style, size, visible, digit, &ticks);
    if (ticks.IsEmpty())
        return;
    AGContext bar(context);
    bar.transform = AGAffineTransformConcat(barToCaller, context.transform);
    AGRulebarRender::DrawTicks(bar, style, ticks, size, visible, highlight, flags, font, colors);
}

}  // namespace

AGFont const& AGRulebarTextFontDefaultShared()
{
    static AGFont const kFont(AKString("Lucida Grande"), 11, kAGFontStyleRegular);
    return kFont;
}

void AGRulebarRender::DrawHorizontalRulebar(AGContext const& context, AGRulebarStyle const& style, AGRect const& rect,
                                            AGInterval const& visible, AGInterval const& highlight, unsigned int flags,
                                            AGFont const& font, AGRulebarColors const& colors)
{
    AGSize const size = {rect.x2 - rect.x1, rect.y2 - rect.y1};
    DrawBar(context, AGAffineTransformMakeTranslation(rect.x1, rect.y1), size, style, visible, highlight, flags, font,
            colors);
}

void AGRulebarRender::DrawVerticalRulebar(AGContext const& context, AGRulebarStyle const& style, AGRect const& rect,
                                          AGInterval const& visible, AGInterval const& highlight, unsigned int flags,
                                          AGFont const& font, AGRulebarColors const& colors)
{
    // Bar point (x, y) to (x2 - y, y1 + x): along the bar is upwards, the
    // bar's top edge (y = thickness) on rect's left side.
    AGSize const size = {rect.y2 - rect.y1, rect.x2 - rect.x1};
    AGAffineTransform const turn = {0.0, 1.0, -1.0, 0.0, rect.x2, rect.y1};
    DrawBar(context, turn, size, style, visible, highlight, flags, font, colors);
}

void AGRulebarRender::DrawTicks(AGContext const& context, AGRulebarStyle const& style, ATArray<LRulerTick> const& ticks,
                                AGSize const& size, AGInterval const& visible, AGInterval const& highlight,
                                unsigned int flags, AGFont const& font, AGRulebarColors const& colors)
{
    double const width = size.width, height = size.height;
    double const m0 = visible.beg, m1 = visible.end;
    if (ticks.IsEmpty() || !(width > 0.0) || !(height > 0.0) || !(m0 < m1))
        return;
    int const fs = WholePixels(font.GetSize());
    int const wi = WholePixels(width);
    int const hi = WholePixels(height);

    // Ticks hang from the top edge: 5 pixels for a labelled one, 2 for the
    // others.
    AGPath tickPath;
    AKStringArray labels;
    AGPointArray labelPoints;
    double const baseline = (hi - fs) * 0.5 + 1.0;
    for (LRulerTick const& tick : ticks) {
        bool const labelled = tick.label[0] != 0;
        tickPath.AddSegment(AGPoint{tick.position, double(hi)},
                            AGPoint{tick.position, double(hi - (labelled ? 5 : 2))});
    }
    PlaceLabels(ticks, width, font, &labels, &labelPoints, flags);
    for (AGPoint& point : labelPoints)
        point.y = baseline;

    AGContext c(context);
    c.pen = kAGNullPen;
    c.brush.SetStyleSolid(colors.background);
    c.DrawRect(AGRect{0.0, 0.0, width, height});

    if (highlight.end > highlight.beg && highlight.beg < m1 && highlight.end > m0) {
        double const lo = std::max(highlight.beg, m0), hiValue = std::min(highlight.end, m1);
        if (hiValue > lo) {
            double const scale = wi / (m1 - m0);
            c.brush.SetStyleSolid(colors.highlight);
            c.DrawRect(AGRect{double(WholePixels((lo - m0) * scale)), 0.0, double(WholePixels((hiValue - m0) * scale)),
                              double(hi)});
        }
    }

    // Ticks sharp, one pixel wide whatever the scale.
    AGContext tickContext(c);
    tickContext.options &= ~kAGContextOptionAntiAlias;
    tickContext.brush = kAGNullBrush;
    tickContext.pen.SetStyleSolid(colors.ticks, 1.0, kAGPenSizeModeAbsolute);
    tickContext.DrawPath(tickPath);

    c.brush.SetStyleSolid(colors.text);
    c.DrawStrings(labels, font, labelPoints, kAGAffineTransformIdentity, kAGTextAlignCenter);

    AKString const& unit = style.GetUnitLabel();
    if ((flags & kAGRulebarFlagNoUnitLabel) == 0 && !unit.IsEmpty()) {
        // The unit label at the right end, on a patch of background.
        AGSize const extent = font.GetTextExtent(unit);
        AGPoint const at = {wi - extent.width - WholePixels(0.75 * fs), baseline};
        c.brush.SetStyleSolid(colors.background);
        c.DrawRect(AGRect{at.x - fs / 2.0, at.y, at.x + extent.width + fs / 2.0, at.y + extent.height});
        c.brush.SetStyleSolid(colors.text);
        c.DrawText(unit, font, at, kAGAffineTransformIdentity, 0);
    }

    if ((flags & kAGRulebarFlagNoFrame) == 0) {
        c.brush = kAGNullBrush;
        c.pen.SetStyleSolid(colors.ticks, 1.0, kAGPenSizeModeAbsolute);
        c.DrawRect(AGRect{0.0, 0.0, width, height});
    }
}

void AGRulebarRender::PlaceLabels(ATArray<LRulerTick> const& ticks, double width, AGFont const& font,
                                  AKStringArray* labels, AGPointArray* centres, unsigned int flags)
{
    // A label is centred on its tick. One whose tick lies in the bar but too
    // near an end slides in to be whole, its tick still under it; one whose
    // tick lies outside the bar is left out, as is one that would run into
    // the label before it. A label never reads a time its place does not show.
    // Where the strip goes on, the neighbour tile draws the rest of a label
    // that crosses the edge: sliding it in would show it twice.
    bool const openBefore = (flags & kAGRulebarFlagContinuesBefore) != 0;
    bool const openAfter = (flags & kAGRulebarFlagContinuesAfter) != 0;
    double lastRight = -1e300;
    for (LRulerTick const& tick : ticks) {
        if (tick.label[0] == 0)
            continue;
        AKString const label(tick.label);
        double const half = font.GetTextExtent(label).width / 2.0;
        double centre = tick.position + 1.0;
        bool const before = openBefore ? centre + half <= 0.0 : tick.position < 0.0;
        bool const after = openAfter ? centre - half >= width : tick.position > width;
        if (before || after)
            continue;
        if (width > 2.0 * half + 2.0) {
            double const low = openBefore ? -1e300 : half + 1.0;
            double const high = openAfter ? 1e300 : width - half - 1.0;
            centre = std::clamp(centre, low, std::max(low, high));
        }
        if (centre - half < lastRight + 2.0)
            continue;
        lastRight = centre + half;
        labels->Push(label);
        centres->Push(AGPoint{centre, 0.0});
    }
}
