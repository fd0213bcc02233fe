#include "widgets/scales/LRulebar.h"

#include "graphics/geometry/AGAffineTransform.h"
#include "graphics/gl/AGLContext.h"
#include "graphics/rulebars/AGRulebarRender.h"
#include "graphics/text/AGFont.h"
#include "widgets/events/LTouchEvent.h"
#include "widgets/scales/LScaleCacheInvalidation.h"
#include "widgets/scales/LSharedScale.h"

#include <algorithm>

AGFont const& LRulebarTextFont()
{
    static AGFont const kFont(AKString("Lucida Grande"), 8, kAGFontStyleRegular);
    return kFont;
}

// The tiles always hold a horizontal bar (a vertical one is turned when
// drawn), so the cache scrolls along x whatever the scale's orientation.
LRulebar::LRulebar(LPanel* parent, LSharedScale* scale, AKString const& styleName)
    : LPanelScalable(parent, scale, kLPanelScalableOptionWheelScroll | kLPanelScalableOptionWheelZoom),
      LAppearenceClient(fAppearence, styleName),
      fCache(&LRulebar::LowDrawContentProc, kAGImageQualityBest, kAGOrientationHorizontal)
{
    UpdatePanelFromAppearence();
}

LRulebar::~LRulebar() = default;

bool LRulebar::IsHorizontalBar() const { return GetScale() == nullptr || GetScale()->IsHorizontal(); }

void LRulebar::ListenToAppearenceChanged()
{
    fCache.Invalidate(false);
    SetShouldRefresh();
}

void LRulebar::ListenToSharedScale(LScalable*, LSharedScale*, LMessage const* message)
{
    // A label at an end of the whole interval slides in to be read whole
    // only when drawn for the page that shows that end: a page scrolled to
    // an end (a follow, a wheel) is drawn again rather than composed from
    // tiles drawn for other pages, which would show it cut.
    LSharedScale const* const scale = GetScale();
    if (message != nullptr && message->code == kLScaleMessagePagePosition && scale != nullptr) {
        AGInterval const page = scale->GetPageInterval();
        AGInterval const full = scale->GetFullInterval();
        if (page.beg <= full.beg || page.end >= full.end) {
            fCache.Invalidate(false);
            SetShouldRefresh();
            return;
        }
    }
    if (LInvalidateCacheForScale(fCache, message))
        SetShouldRefresh();
}

void LRulebar::ResizePanelSelf() { fCache.Invalidate(false); }

void LRulebar::VisibleOrEnabledStateHasChangedSelf()
{
    if (!IsVisibleInChain())
        fCache.Invalidate(false);
}

void LRulebar::DrawPanelSelf(AGLContext const& context) const
{
    AGRect const& b = GetLocalBounds();
    double const w = b.x2 - b.x1;
    double const h = b.y2 - b.y1;
    AGInterval const& page = ScalePageInterval();
    AGRect const visible = {page.beg, 0.0, page.end, 0.0};
    if (GetScale() != nullptr) {
        if (IsHorizontalBar()) {
            fCache.Draw(context, b, visible, this);
            LowHideCutLabels(context, b);
        } else {
            // The quarter turn about (w / 2, w / 2): (x, y) -> (w - y, x).
            AGLContext turned(context);
            AGAffineTransform const quarter = {0.0, 1.0, -1.0, 0.0, w, 0.0};
            turned.transform = AGAffineTransformConcat(quarter, context.transform);
            AGRect const bar = {0.0, 0.0, h, w};
            fCache.Draw(turned, bar, visible, this);
            LowHideCutLabels(turned, bar);
        }
    }
    AGColor const border = fAppearence.fBorderColor;
    if (border.GetAlpha() != 0 && fAppearence.fBorderSize > 0.0 && (GetOptions() & kLRulebarOptionNoBorder) == 0) {
        AGLContext framed(context);
        framed.brush = kAGNullBrush;
        framed.pen.SetStyleSolid(border, fAppearence.fBorderSize);
        framed.DrawRect(b);
    }
}

void LRulebar::LowHideCutLabels(AGLContext const& context, AGRect const& bar) const
{
    // The tiles' labels cross the tiles' edges, and the page's edges where
    // they lie inside the whole interval: a label cut there would read
    // another time ("3.0" for 0:00:13.0), so it is covered. At an end of the
    // whole interval the tiles slide labels in whole.
    LSharedScale const* const scale = GetScale();
    AGInterval const page = ScalePageInterval();
    AGInterval const full = scale->GetFullInterval();
    unsigned int flags = 0;
    if (page.beg > full.beg)
        flags |= kAGRulebarFlagContinuesBefore;
    if (page.end < full.end)
        flags |= kAGRulebarFlagContinuesAfter;
    AGSize const size = {bar.x2 - bar.x1, bar.y2 - bar.y1};
    if (flags == 0 || !(size.width > 0.0) || !(size.height > 0.0))
        return;
    AGFont const& font = LRulebarTextFont();
    // Ticks over the page and a margin on each side, the same steps as the
    // tiles', so that a label whose tick lies just beyond an edge is found.
    double const margin = 200.0;
    double const perPixel = (page.end - page.beg) / size.width;
    ATArray<LRulerTick> ticks;
    AGRulebarRender::ComputeTicks(scale->GetRulebarStyle(), AGSize{size.width + 2.0 * margin, size.height},
                                  AGInterval{page.beg - margin * perPixel, page.end + margin * perPixel},
                                  font.GetTextExtent(AKString("0")).width, &ticks);
    for (LRulerTick& tick : ticks)
        tick.position -= margin;
    AGLContext cover(context);
    cover.pen = kAGNullPen;
    cover.brush.SetStyleSolid(fAppearence.fNormalBackColor);
    // Below the labelled ticks, which hang 5 pixels from the top edge.
    double const top = bar.y1 + std::max(0.0, size.height - 5.0);
    // The tiles at the ends of the whole interval slide their end labels in.
    double const fullBegin = (full.beg - page.beg) / perPixel;
    double const fullEnd = (full.end - page.beg) / perPixel;
    for (LRulerTick const& tick : ticks) {
        if (tick.label[0] == 0 || tick.position < fullBegin - 1.0 || tick.position > fullEnd + 1.0)
            continue;
        double const half = font.GetTextExtent(AKString(tick.label)).width / 2.0;
        double centre = tick.position + 1.0;
        if (fullEnd - fullBegin > 2.0 * half + 2.0)
            centre = std::clamp(centre, fullBegin + half + 1.0, fullEnd - half - 1.0);
        double const left = centre - half;
        double const right = centre + half;
        bool const cutBefore = (flags & kAGRulebarFlagContinuesBefore) != 0 && left < 0.0 && right > 0.0;
        bool const cutAfter = (flags & kAGRulebarFlagContinuesAfter) != 0 && left < size.width && right > size.width;
        if (!cutBefore && !cutAfter)
            continue;
        // A pixel or two more for the glyphs' bearings and the rounding of
        // the tiles' ticks.
        cover.DrawRect(
            AGRect{bar.x1 + std::max(0.0, left - 3.0), bar.y1, bar.x1 + std::min(size.width, right + 3.0), top});
    }
}

void LRulebar::LowDrawContentProc(AGContext const& context, double, AGRect const& bounds, AGRect const& content,
                                  void const* data)
{
    static_cast<LRulebar const*>(data)->LowDrawContent(context, bounds, content);
}

void LRulebar::LowDrawContent(AGContext const& context, AGRect const& bounds, AGRect const& content) const
{
    ++fTileRenderCount;
    if (GetScale() == nullptr)
        return;
    AGRulebarColors const colors = {fAppearence.fNormalStrokeColor, fAppearence.fNormalStrokeColor,
                                    fAppearence.fNormalBackColor, kAGNullColor};
    // A tile's labels cross its edges into the neighbour tiles, which draw
    // their own parts of them; only at an end of the whole interval, where
    // no page goes on, does a label slide in to be read whole.
    AGInterval const full = GetScale()->GetFullInterval();
    unsigned int flags = kAGRulebarFlagNoFrame | kAGRulebarFlagNoUnitLabel;
    if (content.x1 > full.beg)
        flags |= kAGRulebarFlagContinuesBefore;
    if (content.x2 < full.end)
        flags |= kAGRulebarFlagContinuesAfter;
    AGRulebarRender::DrawHorizontalRulebar(context, GetScale()->GetRulebarStyle(), bounds,
                                           AGInterval{content.x1, content.x2}, kAGNullInterval, flags,
                                           LRulebarTextFont(), colors);
}

bool LRulebar::DoTouchCatchSelf(AGPoint const&, unsigned int, LKeyModifier, LTouchEventRequire* require) const
{
    *require = 0;
    return true;
}

double LRulebar::ZoomDistance(AGPoint const& local) const
{
    AGRect const& b = GetLocalBounds();
    bool const horizontal = IsHorizontalBar();
    double const v = horizontal ? local.x - b.x1 : local.y - b.y1;
    double const twice = 2.0 * (horizontal ? b.x2 - b.x1 : b.y2 - b.y1);
    return v <= kLRulebarZoomMinimumDistance ? kLRulebarZoomMinimumDistance : std::min(v, twice);
}

void LRulebar::DoTouchEventSelf(LTouchEvent const& event)
{
    LSharedScale* const scale = GetScale();
    if (scale == nullptr || !scale->IsValid())
        return;
    switch (event.state) {
    case kLTouchDown:
        fZoomReference = scale->GetPageInterval();
        scale->SetInteractionState(kLScaleStateZoomDrag);
        break;
    case kLTouchDrag: {
        double const coefficient = ZoomDistance(event.localPosition) / ZoomDistance(event.localDown);
        if (scale->SetPageSizeByZooming(coefficient, fZoomReference))
            scale->NotifyScaleHasChanged(this, LMessage(kLScaleMessagePageSize));
        break;
    }
    case kLTouchUp:
    case kLTouchAbort:
        scale->SetInteractionState(kLScaleStateIdle);
        scale->NotifyScaleHasChanged(this, LMessage(kLScaleMessageEnded));
        fZoomReference = kAGNullInterval;
        break;
    case kLTouchRepeatedClick:
        scale->DoZoomToFit(this, true);
        break;
    default:
        break;
    }
}
