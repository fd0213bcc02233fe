#pragma once

// The skate of a scroller's page after a flick: a skate animation run in
// page-position space on the scroller's host, whose position moves the
// page of the scroller's unique scale. Shared by the scrollbar and the
// overlay scroller.

#include "foundation/geometry/AGRect.h"

class LAnimated;
class LAnimation;
class LPanelScalable;

namespace LScaleKnobSkate {

// Nothing (false) unless the unique scale is valid and the speed can start
// a skate. direct: a knob moved by the hand (the speed scaled by full /
// page length); otherwise content dragged (the speed reversed). The
// speed's other axis is dropped. Replaces a running skate.
bool Start(LAnimated* host, LPanelScalable const& panel, AGPoint const& speed, bool direct);
// A step of the skate: the page begins at the skate's position on the
// scale's axis; true when the page moved.
bool Step(LPanelScalable& panel, LAnimation const* skate);

}  // namespace LScaleKnobSkate
