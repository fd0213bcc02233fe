#include "widgets/scales/LScaleKnobSkate.h"

#include "widgets/animations/LAnimationsMotion.h"
#include "widgets/scales/LPanelScalable.h"
#include "widgets/scales/LSharedScale.h"

namespace {

// The inverse, or the null transform when there is none.
AGAffineTransform Inverse(AGAffineTransform const& t)
{
    double const det = t.a * t.d - t.b * t.c;
    if (det == 0.0)
        return kAGNullAffineTransform;
    AGAffineTransform r;
    r.a = t.d / det;
    r.b = -t.b / det;
    r.c = -t.c / det;
    r.d = t.a / det;
    r.tx = -(r.a * t.tx + r.c * t.ty);
    r.ty = -(r.b * t.tx + r.d * t.ty);
    return r;
}

}  // namespace

bool LScaleKnobSkate::Start(LAnimated* host, LPanelScalable const& panel, AGPoint const& speed, bool direct)
{
    LSharedScale const* scale = panel.GetScale();
    if (scale == nullptr || !scale->IsValid() || !LAnimationSkate::CanStart(speed))
        return false;
    bool const horizontal = scale->IsHorizontal();
    AGInterval const& full = scale->GetFullInterval();
    AGInterval const& page = scale->GetPageInterval();
    double const factor = direct ? (full.end - full.beg) / (page.end - page.beg) : -1.0;
    double const along = (horizontal ? speed.x : speed.y) * factor;
    AGPoint const skateSpeed = horizontal ? AGPoint{along, 0.0} : AGPoint{0.0, along};
    AGPoint const start = horizontal ? AGPoint{page.beg, 0.0} : AGPoint{0.0, page.beg};
    // The skate does not use its bounds: the page treatment keeps the page
    // inside the full interval.
    double const last = full.end - (page.end - page.beg);
    AGRect const bounds = horizontal ? AGRect{full.beg, 0.0, last, 0.0} : AGRect{0.0, full.beg, 0.0, last};
    return host->StartAnimation(new LAnimationSkate(host, skateSpeed, Inverse(panel.GetMapToCtxAFT()), start, bounds),
                                true);
}

bool LScaleKnobSkate::Step(LPanelScalable& panel, LAnimation const* skate)
{
    LSharedScale* scale = panel.GetScale();
    auto const* glide = dynamic_cast<LAnimationSkate const*>(skate);
    if (scale == nullptr || !scale->IsValid() || glide == nullptr)
        return false;
    AGPoint const& p = glide->GetPosition();
    return scale->SetPagePosition(scale->IsHorizontal() ? p.x : p.y);
}
