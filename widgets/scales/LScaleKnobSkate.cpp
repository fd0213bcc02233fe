/*
 * Turns a release speed into an animation whose position is a page beginning, then copies that
 * position to the scale step by step. Step only moves the page; telling the scale's listeners is
 * left to the caller.
 */
#include "widgets/scales/LScaleKnobSkate.h"

#include "graphics/geometry/AGAffineTransform.h"
#include "widgets/animations/LAnimationSkate.h"
#include "widgets/scales/LPanelScalable.h"
#include "widgets/scales/LSharedScale.h"

bool LScaleKnobSkate::Start(LAnimated* host, LPanelScalable const& panel, AGPoint const& speed, bool direct)
{
    LSharedScale const* scale = panel.GetScale();
    if (scale == nullptr || !scale->IsValid() || !LAnimationSkate::CanStart(speed))
        return false;
    bool const horizontal = scale->IsHorizontal();
    AGInterval const& full = scale->GetFullInterval();
    AGInterval const& page = scale->GetPageInterval();
    // IsValid has ruled out an empty page, so the division is defined. With a full interval of
    // 0..100 and a page of 20..30 the factor is 10: a knob speed of 3 moves the page at 30.
    double const factor = direct ? (full.end - full.beg) / (page.end - page.beg) : -1.0;
    double const along = (horizontal ? speed.x : speed.y) * factor;
    AGPoint const skateSpeed = horizontal ? AGPoint{along, 0.0} : AGPoint{0.0, along};
    AGPoint const start = horizontal ? AGPoint{page.beg, 0.0} : AGPoint{0.0, page.beg};
    // The skate does not use its bounds: the page treatment keeps the page
    // inside the full interval.
    double const last = full.end - (page.end - page.beg);
    AGRect const bounds = horizontal ? AGRect{full.beg, 0.0, last, 0.0} : AGRect{0.0, full.beg, 0.0, last};
    AGAffineTransform inverse;
    AGAffineTransformInvert(panel.GetMapToCtxAFT(), &inverse);
    return host->StartAnimation(new LAnimationSkate(host, skateSpeed, inverse, start, bounds), true);
}

bool LScaleKnobSkate::Step(LPanelScalable& panel, LAnimation const* skate)
{
    LSharedScale* scale = panel.GetScale();
    // Null for another kind of animation as well as for a null skate, and both end the step
    // without a move.
    auto const* glide = dynamic_cast<LAnimationSkate const*>(skate);
    if (scale == nullptr || !scale->IsValid() || glide == nullptr)
        return false;
    AGPoint const& p = glide->GetPosition();
    return scale->SetPagePosition(scale->IsHorizontal() ? p.x : p.y);
}
