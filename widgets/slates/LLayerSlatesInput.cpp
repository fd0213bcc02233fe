// Panning the slates layer by hand and by wheel, zooming it by wheel.

#include "widgets/animations/LAnimationSkate.h"
#include "widgets/events/LTouchEvent.h"
#include "widgets/events/LWheelEvent.h"
#include "widgets/services/LWidgetServices.h"
#include "widgets/slates/LLayerSlates.h"

#include <algorithm>
#include <cmath>

namespace {

// Layer points per unit of wheel scrolling, at zoom 1.
constexpr double kWheelScroll = 150.0;

}  // namespace

// Touches are caught at any position, with any count or modifier, even while navigation is not
// allowed, because taps are still reported then.
bool LLayerSlates::DoTouchCatchSelf(AGPoint const&, unsigned int, LKeyModifier, LTouchEventRequire* require) const
{
    *require = kLTouchRequireThreshold;
    return true;
}

// The press stores the centre, and each drag places the layer from that stored centre and the
// whole movement since the press, so rounding errors do not add up over the steps. The release
// hands over to a skate or ends the pan.
void LLayerSlates::DoTouchEventSelf(LTouchEvent const& event)
{
    if (!IsNavigationAllowed()) {
        if (event.state == kLTouchUp && event.HasJustTapped())
            Notify(kLLayerTap, event.localPosition);
        return;
    }
    switch (event.state) {
    case kLTouchDown:
        // A skate or place animation still running would move the layer during the pan, away from
        // the centre stored below.
        KillAnimationOfID(kLAnimationSkateID);
        KillAnimationOfID(kLLayerPlaceID);
        fCentreAtPress = fPlace.anchor;
        Notify(kLLayerPanStart);
        break;
    case kLTouchDrag: {
        // The movement in the parent, into layer units through the inverse
        // of the zoom and rotation.
        double const dx = event.parentPosition.x - event.parentDown.x;
        double const dy = event.parentPosition.y - event.parentDown.y;
        // At rotation 0 and zoom 2, a drag of 100 to the right gives moved {50, 0}, and the centre
        // goes 50 to the left.
        double const c = std::cos(fPlace.rotation) / fPlace.zoom;
        double const s = std::sin(fPlace.rotation) / fPlace.zoom;
        AGPoint const moved{c * dx + s * dy, -s * dx + c * dy};
        if (SetLayerCenter(AGPoint{fCentreAtPress.x - moved.x, fCentreAtPress.y - moved.y}))
            Notify(kLLayerPanStep);
        break;
    }
    case kLTouchHold:
        Notify(kLLayerLongPress, event.localPosition);
        break;
    case kLTouchRepeatedClick:
        Notify(kLLayerDoubleTap, event.localPosition);
        break;
    case kLTouchUp:
    case kLTouchAbort: {
        AGPoint speed;
        // The order counts: the motion test fills speed before the skate reads it. When a skate
        // starts, the layer is still moving, so no pan finish is sent here.
        bool const skating =
            event.state == kLTouchUp && event.IsMotionToSkateOnParent(&speed) && DoAnimatedLayerSkate(speed);
        if (!skating)
            Notify(kLLayerPanFinish);
        if (event.state == kLTouchUp && event.HasJustTapped())
            Notify(kLLayerTap, event.localPosition);
        fCentreAtPress = kAGNullPoint;
        break;
    }
    default:
        break;
    }
}

void LLayerSlates::DoWheelEventSelf(LWheelEvent const& event)
{
    if (event.state != kLWheelContinue || !IsNavigationAllowed())
        return;
    if (event.modifiers == kLModifierAlt) {
        double const dy = event.delta.y;
        // The halved delta is held within -1..1, and the two branches of k are reciprocal: dy 1
        // gives 1.5 and dy -1 gives 1/1.5, so opposite steps cancel out. One event at most doubles
        // or halves the zoom.
        double const a = dy <= -2.0 ? -1.0 : std::min(dy * 0.5, 1.0);
        double const k = a >= 0.0 ? 1.0 + a : 1.0 / (1.0 - a);
        if (std::fabs(1.0 - k) <= 1e-6)
            return;
        // The point under the pointer now (the event keeps the transforms of
        // the gesture's begin, which earlier steps changed).
        AGPoint const pivot = ConvertCoordinatesFromWindow(event.windowPosition);
        if (SetLayerPlace(LGeoPlaceLayerApplyScale(fPlace, pivot, k)))
            Notify(kLLayerZoomStep);
        return;
    }
    AGPoint const d = event.WheelDeltaForScrollIntoArea();
    // Dividing by the zoom keeps the scrolling speed even on screen: at zoom 2 a delta of 1 moves
    // the centre by 75 layer units.
    AGPoint const to{fPlace.anchor.x + d.x * kWheelScroll / fPlace.zoom,
                     fPlace.anchor.y + d.y * kWheelScroll / fPlace.zoom};
    if (SetLayerCenter(to))
        Notify(kLLayerPanStep);
}
