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
        } else {
            // The quarter turn about (w / 2, w / 2): (x, y) -> (w - y, x).
            AGLContext turned(context);
            AGAffineTransform const quarter = {0.0, 1.0, -1.0, 0.0, w, 0.0};
            turned.transform = AGAffineTransformConcat(quarter, context.transform);
            fCache.Draw(turned, AGRect{0.0, 0.0, h, w}, visible, this);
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
