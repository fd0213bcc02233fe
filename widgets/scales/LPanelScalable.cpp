/*
 * Base for a panel whose content is laid out on one or two shared scales, x and y. Wheel events
 * change the page, the visible part of a scale, by zooming or scrolling; the scale is then marked
 * with the kind of interaction and told to notify the change. The map methods read the same
 * intervals back, as a transform for drawing or as rectangles. An axis without a scale falls back
 * to the panel's own bounds, or to identity in the transform.
 */
#include "widgets/scales/LPanelScalable.h"

#include "widgets/events/LWheelEvent.h"
#include "widgets/scales/LSharedScale.h"

#include <algorithm>
#include <cmath>

namespace {

// Pixels per wheel unit before acceleration.
constexpr double kWheelStep = 40.0;
// A pause longer than this starts the acceleration again.
constexpr double kWheelAccelerationPause = 0.5;
// Zoom factors this close to 1 and scroll distances this small count as no movement.
constexpr double kWheelEpsilon = 1e-6;
// Exactly the Option key.
constexpr LKeyModifier kZoomModifiers = 0x2;

}  // namespace

LPanelScalable::LPanelScalable(LPanel* parent, LSharedScale* scale, unsigned int options)
    : LPanel(parent, options), LScalable(scale)
{}

LPanelScalable::LPanelScalable(LPanel* parent, LSharedScale* x, LSharedScale* y, unsigned int options)
    : LPanel(parent, options), LScalable(x, y)
{}

LPanelScalable::~LPanelScalable()
{
    // Detached while the object is still whole; the base destructors run after this body.
    LScalable::DetachScaleX();
    LScalable::DetachScaleY();
}

bool LPanelScalable::IsScaleValid(LSharedScale const* scale) const { return scale != nullptr && scale->IsValid(); }

bool LPanelScalable::DoWheelCatchSelf(AGPoint const&) const
{
    return (GetOptions() & (kLPanelScalableOptionWheelScroll | kLPanelScalableOptionWheelZoom)) != 0;
}

void LPanelScalable::DoWheelEventSelf(LWheelEvent const& event)
{
    LSharedScale* const scales[2] = {GetScaleX(), GetScaleY()};
    // One usable scale is enough to go on, so the code below checks each axis again.
    if (!IsScaleValid(scales[0]) && !IsScaleValid(scales[1]))
        return;
    // Decided anew for each event: pressing or releasing the key in mid-gesture switches between
    // zooming and scrolling. Another modifier held together with it means scrolling.
    bool const zoom = event.modifiers == kZoomModifiers && (GetOptions() & kLPanelScalableOptionWheelZoom) != 0;
    switch (event.state) {
    case kLWheelBegin:
        for (LSharedScale* scale : scales) {
            if (IsScaleValid(scale))
                scale->SetInteractionState(zoom ? kLScaleStateWheelZoom : kLScaleStateWheelScroll);
        }
        fWheelAcceleration = 1.0;
        break;
    case kLWheelContinue:
        if (zoom)
            DoWheelZoom(event);
        else
            DoWheelScroll(event);
        break;
    case kLWheelEnd:
        for (LSharedScale* scale : scales) {
            if (!IsScaleValid(scale))
                continue;
            int const state = scale->GetInteractionState();
            // Either wheel state is accepted, as the gesture may have changed kind on the way. A
            // scale that has since been given another state is left to whoever set it.
            if (state == kLScaleStateWheelScroll || state == kLScaleStateWheelZoom) {
                scale->SetInteractionState(kLScaleStateIdle);
                scale->NotifyScaleHasChanged(this, LMessage(kLScaleMessageEnded));
            }
        }
        break;
    default:
        break;
    }
}

void LPanelScalable::DoWheelZoom(LWheelEvent const& event)
{
    double const c = std::clamp(event.delta.y, -2.0, 2.0);
    // Opposite turns cancel out: 1 gives a factor of 2 and -1 gives 1/2; the clamped extremes give
    // 3 and 1/3. The divisor is never below 1.
    double const k = c >= 0.0 ? 1.0 + c : 1.0 / (1.0 - c);
    if (std::fabs(1.0 - k) > kWheelEpsilon) {
        AGRect const& b = GetLocalBounds();
        double const w = b.x2 - b.x1;
        double const h = b.y2 - b.y1;
        struct {
            LSharedScale* scale;
            // The pointer's place as a fraction of the panel: x 200 in a width of 800 gives 0.25.
            // An empty panel gives 0 instead of a division by zero.
            double invariant;
        } const axes[2] = {{GetScaleX(), w > 0.0 ? event.localPosition.x / w : 0.0},
                           {GetScaleY(), h > 0.0 ? event.localPosition.y / h : 0.0}};
        for (auto const& axis : axes) {
            if (IsScaleValid(axis.scale) && axis.scale->SetPageSizeByZooming(k, axis.invariant)) {
                // Set again here because the gesture may have begun as a scroll.
                axis.scale->SetInteractionState(kLScaleStateWheelZoom);
                axis.scale->NotifyScaleHasChanged(this, LMessage(kLScaleMessagePageSize));
            }
        }
    }
    // A scroll that follows a zoom starts without acceleration.
    fWheelAcceleration = 1.0;
}

void LPanelScalable::DoWheelScroll(LWheelEvent const& event)
{
    double const elapsed = event.time - event.previousTime;
    if (elapsed > kWheelAccelerationPause)
        fWheelAcceleration = 1.0;
    // Growth follows time, not the number of events: ten events 0.1 s apart double the
    // acceleration, as would five at 0.2 s. From 1, that takes the step from 40 to 80 pixels per
    // wheel unit, if the maximum allows it.
    fWheelAcceleration = std::min(fWheelAcceleration * std::pow(2.0, elapsed), kLPanelScalableMaxWheelAcceleration);
    double const step = fWheelAcceleration * kWheelStep;
    // From here null also stands for a scale that is present but invalid. DoWheelEventSelf has
    // made sure that at least one is usable, so the last branch below can count on y.
    LSharedScale* const x = IsScaleValid(GetScaleX()) ? GetScaleX() : nullptr;
    LSharedScale* const y = IsScaleValid(GetScaleY()) ? GetScaleY() : nullptr;
    AGPoint delta = kAGNullPoint;
    if (x != nullptr && y != nullptr) {
        AGPoint const area = event.WheelDeltaForScrollIntoArea();
        delta = AGPoint{area.x * step, area.y * step};
    } else if (x != nullptr) {
        delta = AGPoint{event.WheelDeltaBestXForScrollIntoArea() * step, 0.0};
    } else {
        // As on a panel of both scales: the content follows the wheel (the
        // wheel turned down shows what lies below).
        delta = AGPoint{0.0, event.WheelDeltaForScrollIntoArea().y * step};
    }
    struct {
        LSharedScale* scale;
        double d;
    } const axes[2] = {{x, delta.x}, {y, delta.y}};
    for (auto const& axis : axes) {
        // The axis's own distance serves for this test alone; the scale is handed the whole delta.
        // A mostly vertical turn thus leaves x without a change or a notification.
        if (axis.scale == nullptr || std::fabs(axis.d) <= kWheelEpsilon)
            continue;
        if (axis.scale->SetPagePositionByScrolling(GetLocalBounds(), delta, false)) {
            axis.scale->SetInteractionState(kLScaleStateWheelScroll);
            axis.scale->NotifyScaleHasChanged(this, LMessage(kLScaleMessagePagePosition));
        }
    }
}

AGAffineTransform LPanelScalable::GetMapToCtxAFT(AGRect const& r) const
{
    AGAffineTransform t = kAGAffineTransformIdentity;
    AGInterval const& px = ScaleXPageInterval();
    AGInterval const& py = ScaleYPageInterval();
    if (GetScaleX() != nullptr && px.end - px.beg > 0.0) {
        // A page of 100 to 300 in a width of 800 gives a = 4 and tx = -400, so 100 maps to 0 and
        // 300 to 800. The origin of r is not added: results are relative to its corner. An empty
        // page keeps the identity, avoiding a division by zero.
        t.a = (r.x2 - r.x1) / (px.end - px.beg);
        t.tx = -px.beg * t.a;
    }
    if (GetScaleY() != nullptr && py.end - py.beg > 0.0) {
        t.d = (r.y2 - r.y1) / (py.end - py.beg);
        t.ty = -py.beg * t.d;
    }
    return t;
}

AGRect LPanelScalable::GetFullMapBounds() const
{
    AGRect const& b = GetLocalBounds();
    // Without a scale the axis spans the panel, so callers get a usable rectangle in either case.
    AGInterval const x = GetScaleX() != nullptr ? ScaleXFullInterval() : AGInterval{b.x1, b.x2};
    AGInterval const y = GetScaleY() != nullptr ? ScaleYFullInterval() : AGInterval{b.y1, b.y2};
    return AGRect{x.beg, y.beg, x.end, y.end};
}

AGRect LPanelScalable::GetPageMapBounds() const
{
    AGRect const& b = GetLocalBounds();
    AGInterval const x = GetScaleX() != nullptr ? ScaleXPageInterval() : AGInterval{b.x1, b.x2};
    AGInterval const y = GetScaleY() != nullptr ? ScaleYPageInterval() : AGInterval{b.y1, b.y2};
    return AGRect{x.beg, y.beg, x.end, y.end};
}

bool LPanelScalable::SetFullMapBounds(AGRect const& bounds)
{
    bool changed = false;
    if (GetScaleX() != nullptr)
        changed = GetScaleX()->SetFullInterval(AGInterval{bounds.x1, bounds.x2});
    // The call stands before "|| changed" on purpose: the other way round, a change in x would
    // skip setting y.
    if (GetScaleY() != nullptr)
        changed = GetScaleY()->SetFullInterval(AGInterval{bounds.y1, bounds.y2}) || changed;
    return changed;
}

bool LPanelScalable::SetPageMapBounds(AGRect const& bounds)
{
    // The page is not compared with the full interval here, and the part of bounds for an axis
    // without a scale is ignored. The caller learns of a change from the result; no notification
    // is sent from this method.
    bool changed = false;
    if (GetScaleX() != nullptr)
        changed = GetScaleX()->SetPageInterval(AGInterval{bounds.x1, bounds.x2});
    if (GetScaleY() != nullptr)
        changed = GetScaleY()->SetPageInterval(AGInterval{bounds.y1, bounds.y2}) || changed;
    return changed;
}
