#include "widgets/scales/LScaleKnobSkate.h"

#include "graphics/geometry/AGAffineTransform.h"
#include "widgets/scales/internal/LScaleAnimations.h"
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
    if (scale == nullptr || !scale->IsValid() || !LScaleSkate::CanStart(speed))
        return false;
    bool const horizontal = scale->IsHorizontal();
    AGInterval const& full = scale->GetFullInterval();
    AGInterval const& page = scale->GetPageInterval();
    double const factor = direct ? (full.end - full.beg) / (page.end - page.beg) : -1.0;
    double const along = (horizontal ? speed.x : speed.y) * factor;
    AGPoint const skateSpeed = horizontal ? AGPoint{along, 0.0} : AGPoint{0.0, along};
    fPosition = page.beg;
    AGPoint const start = horizontal ? AGPoint{page.beg, 0.0} : AGPoint{0.0, page.beg};
    // The page treatment keeps the page inside the full interval: the skate
    // needs no bounds of its own.
    auto* skate = new LScaleSkate(host, skateSpeed, Inverse(panel.GetMapToCtxAFT()), start);
    return host->StartAnimation(skate, true);
}

bool LScaleKnobSkate::Step(LPanelScalable& panel, LMessage const* message)
{
    LSharedScale* scale = panel.GetScale();
    if (scale == nullptr || !scale->IsValid())
        return false;
    fPosition += scale->IsHorizontal() ? message->x : message->y;
    return scale->SetPagePosition(fPosition);
}
