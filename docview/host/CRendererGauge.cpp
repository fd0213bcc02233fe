/*
 * Formats the audio load as a percentage and paints it beside a bar, both from the value clamped
 * to 0 to 1, so text, colour and bar agree.
 */
#include "docview/host/CRendererGauge.h"

#include "graphics/geometry/AGAffineTransform.h"
#include "graphics/gl/AGLContext.h"
#include "graphics/text/AGFont.h"

#include <algorithm>

AKString CRendererAudioLoadLabel(double load)
{
    double const value = std::clamp(load, 0.0, 1.0);
    AKString text;
    if (value < 0.1)
        text.Assignf("%s:%.1lf%%", "cpu", value * 100.0);
    else
        text.Assignf("%s:%.0lf%%", "cpu", value * 100.0);
    return text;
}

void CRendererDrawAudioLoadGauge(AGLContext const& context, double load)
{
    double const value = std::clamp(load, 0.0, 1.0);
    double const x = kCRendererGaugeX;
    // y grows upwards here, so subtracting from the height puts the gauge near the top edge.
    double const y = context.height - 20.0;
    AGColor const color = value > 0.99 ? kAGColorRed : kAGColorWhite;

    // The context is const, so brush and pen are set on a copy.
    AGLContext label(context);
    label.brush.SetStyleSolid(color);
    label.pen = kAGNullPen;
    label.DrawText(CRendererAudioLoadLabel(value), kAGFontDefaultMini, AGPoint{x, y}, kAGAffineTransformIdentity, 0);

    AGLContext box(context);
    box.brush.SetStyleSolid(kAGColorBlack);
    box.pen.SetStyleSolid(color, 1.0);
    box.DrawRect(AGRect{x + 64.0, y - 1.0, x + 64.0 + kCRendererGaugeBarWidth, y + 9.0});
    box.brush.SetStyleSolid(color);
    box.pen.SetStyleSolid(kAGColorBlack, 1.0);
    // Painted last, over the black box; at load 0.5 it runs from x 235 to 275.
    box.DrawRect(AGRect{x + 65.0, y, x + 65.0 + value * kCRendererGaugeBarWidth, y + 8.0});
}
