/*
 * Draws a short label on a coloured shape through an image cache. A setter that changes something
 * marks the cache stale, and those that affect the text's extent first work out the size again.
 * Draw passes the tip itself to the cache, which calls back through DrawContentProc into
 * LowDrawContent when it needs the picture. The size stays zero, and Draw does nothing, until a
 * label is set.
 */
#include "widgets/tips/LFloatingTip.h"

#include "foundation/values/AKValueTyped.h"
#include "graphics/cairo/AGContext.h"
#include "graphics/cairo/AGPath.h"
#include "graphics/gl/AGLContext.h"
#include "graphics/gl/AGLImage.h"
#include "widgets/panels/LPanel.h"

#include <algorithm>
#include <cmath>

namespace {

// Quality 4 renders twice the pixels per unit.
constexpr AGImageQuality kTipQuality = 4;

// The cache knows only a plain function and a user pointer; the pointer must be the tip that Draw
// handed over, as the cast is not checked.
void DrawContentProc(AGContext const& context, double, AGRect const& bounds, void const* userData)
{
    static_cast<LFloatingTip const*>(userData)->LowDrawContent(context, bounds);
}

}  // namespace

AGFont const& LFloatingTip::DefaultFont()
{
    // Built at the first call and shared by all tips; each constructor copies it into fFont.
    static AGFont const font("Lucida Grande", 10.0, 0);
    return font;
}

LFloatingTip::LFloatingTip(LRenderer* renderer, LFloatingTipBorder border)
    : fRenderer(renderer), fFont(DefaultFont()), fBorder(border),
      fCache(static_cast<AGImageDrawProc>(&DrawContentProc), kTipQuality, AKString("FloatingTip"))
{}

// A null panel gives a tip with a null renderer.
LFloatingTip::LFloatingTip(LPanel* panel, LFloatingTipBorder border)
    : LFloatingTip(panel != nullptr ? panel->GetRenderer() : nullptr, border)
{}

LFloatingTip::~LFloatingTip() = default;

AGSize LFloatingTip::_LowComputeTextSize(AKString const& text, AGFont const& font)
{
    if (text.IsEmpty() || !font.IsValid())
        return kAGNullSize;
    return _LowSizeForTextWidth(font.GetTextExtent(text).width, font.GetSize());
}

AGSize LFloatingTip::_LowSizeForTextWidth(double w, double s)
{
    // For font size 10, a text 37 wide gives 37 + 15 = 52, already a multiple of 4; one 38 wide
    // gives 53 and goes up to 56. The height is 15 for both.
    return AGSize{4.0 * std::ceil((w + 1.5 * s) / 4.0), std::floor(1.5 * s + 0.5)};
}

AGRect LFloatingTip::GetRectAt(AGPoint const& centre) const
{
    return AGRect{centre.x - fWidth / 2.0, centre.y - fHeight / 2.0, centre.x + fWidth / 2.0, centre.y + fHeight / 2.0};
}

void LFloatingTip::Resize()
{
    AGSize const size = _LowComputeTextSize(fLabel, fFont);
    fWidth = size.width;
    fHeight = size.height;
}

void LFloatingTip::SetLabel(AKString const& label)
{
    if (label == fLabel)
        return;
    fLabel = label;
    // Draw reads the stored width and height, so they must follow the label before the next draw.
    Resize();
    Invalidate();
}

void LFloatingTip::SetFont(AGFont const& font)
{
    if (font.IsEqual(fFont))
        return;
    fFont = font;
    Resize();
    Invalidate();
}

void LFloatingTip::SetFont(AKString const& name, double size) { SetFont(AGFont(name, size, 0)); }

// Colours and shape do not affect the size, so these setters only mark the picture stale.
void LFloatingTip::SetTextColor(AGColor color)
{
    if (color == fTextColor)
        return;
    fTextColor = color;
    Invalidate();
}

void LFloatingTip::SetBackgroundColor(AGColor color)
{
    if (color == fBackgroundColor)
        return;
    fBackgroundColor = color;
    Invalidate();
}

void LFloatingTip::SetBorderShape(LFloatingTipBorder border)
{
    if (border == fBorder)
        return;
    fBorder = border;
    Invalidate();
}

void LFloatingTip::Invalidate() { fCache.Invalidate(); }

AGLImage* LFloatingTip::DetachCurrentImage() { return fCache.Detach(); }

void LFloatingTip::Draw(AGLContext const& context, AGPoint const& centre, AGImageQuality) const
{
    if (fWidth <= 0.0 || fHeight <= 0.0)
        return;
    fCache.Draw(context, GetRectAt(centre), this);
}

void LFloatingTip::LowDrawContent(AGContext const& context, AGRect const& r) const
{
    ++fRenderCount;
    AGPath path;
    double shift = 0.0;
    if (fBorder == kLFloatingTipBorderHexagon || fBorder == kLFloatingTipBorderTagLeft ||
        fBorder == kLFloatingTipBorderTagRight) {
        // The points use their own units, with y = 0 at mid height, and are stretched onto r when
        // drawn. For r of 52 by 15, h is 8, the straight part o is 36 and the text shift is 3.
        double const h = std::floor((r.y2 - r.y1) * 0.5 + 0.5);
        // Held at zero for a box narrower than its two points, where the sides would otherwise
        // cross.
        double const o = std::max(0.0, (r.x2 - r.x1) - 2.0 * h);
        double const third = std::floor(0.33 * h + 0.5);
        AGPointArray points;
        if (fBorder == kLFloatingTipBorderHexagon) {
            points = ATArray<AGPoint>{{0, 0}, {h, h}, {o + h, h}, {2 * h + o, 0}, {o + h, -h}, {h, -h}};
        } else if (fBorder == kLFloatingTipBorderTagLeft) {
            points = ATArray<AGPoint>{{0, 0}, {h, h}, {2 * h + o, h}, {2 * h + o, -h}, {h, -h}};
            shift = third;
        } else {
            points = ATArray<AGPoint>{{0, h}, {o + h, h}, {2 * h + o, 0}, {o + h, -h}, {0, -h}};
            shift = -third;
        }
        path.AddLines(points, true);
    } else {
        path.AddRoundedRect(r, 0.95, false);
    }

    AGContext shape(context);
    shape.brush.SetStyleSolid(fBackgroundColor);
    // No outline: the shape is fill only.
    shape.pen = kAGNullPen;
    shape.DrawPath(path, r, false);

    if (!fLabel.IsEmpty()) {
        AGContext text(context);
        text.brush.SetStyleSolid(fTextColor);
        text.pen = kAGNullPen;
        // Both edges shift alike, so the text keeps its room and only its centre moves away from
        // the point.
        text.DrawText(fLabel, fFont, AGRect{r.x1 + shift, r.y1, r.x2 + shift, r.y2}, 0, 0);
    }
}
