/*
 * Measures and draws a text of several lines, split at line breaks. MeasureLines gives the size
 * the tooltip is built around, and DrawLines paints the same lines into a cached image that
 * DrawPanelSelf shows. Whatever changes the text, size or look invalidates that image before the
 * base class handles the change.
 */
#include "docview/floating/CFloatTooltipText.h"

#include "foundation/text/AKStringArray.h"
#include "graphics/cairo/AGContext.h"
#include "graphics/gl/AGLContext.h"

#include <algorithm>
#include <cmath>

namespace {

AKStringArray Lines(AKString const& text) { return text.SplitToArray("\n", ""); }

}  // namespace

CFloatTooltipText::CFloatTooltipText(LPanel* parent, AKString const& style)
    : LStaticText(parent, style), fLinesCache(&CFloatTooltipText::DrawLines, 4, AKString("TooltipLines"))
{}

double CFloatTooltipText::LineHeight() const
{
    // The font size is the least height, should the measured extent be smaller.
    return std::max(GetFont().GetTextExtent(AKString("Ag")).height, GetFont().GetSize());
}

AGSize CFloatTooltipText::MeasureLines() const
{
    if (GetText().IsEmpty())
        return AGSize{0.0, 0.0};
    AKStringArray const lines = Lines(GetText());
    double width = 0.0;
    for (unsigned int i = 0; i < lines.Count(); ++i)
        width = std::max(width, GetFont().GetTextExtent(lines[i]).width);
    return AGSize{std::ceil(width), LineHeight() * lines.Count()};
}

bool CFloatTooltipText::SetText(AKString const& text)
{
    fLinesCache.Invalidate();
    return LStaticText::SetText(text);
}

void CFloatTooltipText::ResizePanelSelf()
{
    fLinesCache.Invalidate();
    LStaticText::ResizePanelSelf();
}

void CFloatTooltipText::VisibleOrEnabledStateHasChangedSelf()
{
    if (!IsVisibleInChain())
        fLinesCache.Invalidate();
    LStaticText::VisibleOrEnabledStateHasChangedSelf();
}

void CFloatTooltipText::ListenToAppearenceChanged()
{
    fLinesCache.Invalidate();
    LStaticText::ListenToAppearenceChanged();
}

void CFloatTooltipText::DrawPanelSelf(AGLContext const& context) const
{
    AGRect const& b = GetLocalBounds();
    if (b.x2 > b.x1 && b.y2 > b.y1 && !GetText().IsEmpty())
        fLinesCache.Draw(context, b, this);
}

void CFloatTooltipText::DrawLines(AGContext const& context, double, AGRect const& bounds, void const* self)
{
    auto const* text = static_cast<CFloatTooltipText const*>(self);
    AKStringArray const lines = Lines(text->GetText());
    double const h = text->LineHeight();
    AGContext copy(context);
    copy.pen = kAGNullPen;
    copy.brush.SetStyleSolid(text->GetAppearStaticText().fNormalFillColor);
    // y runs up, so the first line hangs from the top edge: with y2 = 100 and a height of 16, the
    // lines take 84 to 100, then 68 to 84.
    double y = bounds.y2;
    for (unsigned int i = 0; i < lines.Count(); ++i, y -= h)
        copy.DrawText(lines[i], text->GetFont(), AGRect{bounds.x1, y - h, bounds.x2, y}, -1, 0);
}
