/*
 * Runs short visual effects for panels and for the layer, each split into starting, following
 * messages and drawing. A start hands a new animation to the host and keeps a pointer to it only
 * once the host accepts it. Messages passed to Animate tell when that animation is dead, and the
 * pointer is dropped then. Drawing reads the current value through the pointer and works on a copy
 * of the context, so it must stop as soon as the pointer is gone.
 */
#include "widgets/animations/LAnimatorTimed.h"

#include "foundation/text/AKString.h"
#include "graphics/geometry/AGAffineTransform.h"
#include "graphics/geometry/AGGeometryArrays.h"
#include "graphics/gl/AGLContext.h"
#include "graphics/gl/AGLPath.h"
#include "widgets/appearance/LAppearenceCenter.h"
#include "widgets/panels/LPanel.h"
#include "widgets/renderer/LRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

LTimedFunc const kLTimedFuncReveal(kLTimedFuncEaseOut, 1.0, 0.0, 0.5, true);

namespace {

// White at the alpha of an opacity.
AGColor WhiteAt(double opacity)
{
    // The clamp keeps the cast in range when an opacity lies outside 0 to 1; 0.5 gives 128.
    double const alpha = std::clamp(std::round(255.0 * opacity), 0.0, 255.0);
    return AGColor::FromRGBA(255, 255, 255, static_cast<unsigned int>(alpha));
}

// The negated test also counts a rectangle with NaN edges as empty.
bool IsEmptyRect(AGRect const& r) { return !(r.x2 > r.x1 && r.y2 > r.y1); }

// The frame of the reveal and hilite animators: r inset by 1, or a path
// fitted there.
void DrawFrame(AGLContext const& context, AGRect const& r, AGLPath const* path, double opacity, double width)
{
    if (IsEmptyRect(r) || (path != nullptr && path->IsEmpty()))
        return;
    AGLContext copy(context);
    copy.brush.SetStyleNone();
    copy.pen.SetStyleSolid(WhiteAt(opacity), width);
    AGRect const inset{r.x1 + 1.0, r.y1 + 1.0, r.x2 - 1.0, r.y2 - 1.0};
    if (path != nullptr)
        copy.DrawPath(*path, inset, false);
    else
        copy.DrawRect(inset);
}

// The drop-abort icon grows by 30 % of its width while it fades to 30 %.
constexpr double kDropAbortGrowth = 0.3;
constexpr double kDropAbortFade = 0.7;
// The side of the drag hilite square in points, and its pulse.
constexpr double kDragHiliteSide = 40.0;
constexpr double kDragHilitePulse = 4.0;

}  // namespace

// --- Common part ---

LAnimatorTimed::LAnimatorTimed(LAnimated* host, LAnimID id, unsigned int messageCode)
    : fHost(host), fID(id), fMessageCode(messageCode)
{}

// One animation at a time: a start during a run is refused and leaves that run untouched. The
// member is set last, because after a refusal the new pointer no longer points to anything.
bool LAnimatorTimed::StartFunc(LTimedFunc const& func)
{
    if (fAnimation != nullptr || fHost == nullptr)
        return false;
    auto* animation = new LAnimationTimedFunc(fHost, fID, fMessageCode, func);
    if (!fHost->StartAnimation(animation, true))
        return false;  // deleted by the host
    fAnimation = animation;
    return true;
}

bool LAnimatorTimed::Animate(LAnimation* animation, LMessage const* message)
{
    // The pointer is compared before anything is read through it, so messages of other animations
    // with the same code are left to others.
    if (animation == nullptr || animation != fAnimation || message == nullptr || message->code != fMessageCode)
        return false;
    if (animation->IsDead()) {
        // Dropped before ForgetSelf, so whatever that calls finds the animator idle and able to
        // start again.
        fAnimation = nullptr;
        ForgetSelf();
    }
    return true;
}

void LAnimatorTimed::Stop()
{
    if (fAnimation == nullptr)
        return;
    // Its end message reaches Animate, which forgets it (and the owner
    // refreshes); a host that did not pass it on is covered below.
    fHost->KillAnimationOfID(fID);
    // When Animate has already handled the end message the pointer is null here, which keeps
    // ForgetSelf from running twice for one run.
    if (fAnimation != nullptr) {
        fAnimation = nullptr;
        ForgetSelf();
    }
}

// The raw value of the timed function, 0 when idle. The drop abort reads it as its progress, not
// as an opacity.
double LAnimatorTimed::CurrentOpacity() const { return fAnimation != nullptr ? fAnimation->GetValue() : 0.0; }

// --- Reveal and hilite ---

LAnimatorRevealPanel::LAnimatorRevealPanel(LAnimated* host)
    : LAnimatorTimed(host, kLAnimatorRevealID, kLAnimatorRevealMessage)
{}

bool LAnimatorRevealPanel::Start() { return StartFunc(kLTimedFuncReveal); }

// Shares DrawFrame with the hilite; the pen is 2 wide here and 1 there.
void LAnimatorRevealPanel::Draw(AGLContext const& context, AGRect const& r) const
{
    if (IsRunning())
        DrawFrame(context, r, nullptr, CurrentOpacity(), 2.0);
}

void LAnimatorRevealPanel::Draw(AGLContext const& context, AGRect const& r, AGLPath const& path) const
{
    if (IsRunning())
        DrawFrame(context, r, &path, CurrentOpacity(), 2.0);
}

LAnimatorHilitePanel::LAnimatorHilitePanel(LAnimated* host)
    : LAnimatorTimed(host, kLAnimatorHiliteID, kLAnimatorHiliteMessage)
{}

bool LAnimatorHilitePanel::Start() { return StartFunc(kLTimedFuncStandardHilite); }

void LAnimatorHilitePanel::Draw(AGLContext const& context, AGRect const& r) const
{
    if (IsRunning())
        DrawFrame(context, r, nullptr, CurrentOpacity(), 1.0);
}

void LAnimatorHilitePanel::Draw(AGLContext const& context, AGRect const& r, AGLPath const& path) const
{
    if (IsRunning())
        DrawFrame(context, r, &path, CurrentOpacity(), 1.0);
}

// --- Drag hilite of the layer ---

LAnimatorLayerDragHilite::LAnimatorLayerDragHilite(LPanel const* layer, LAnimated* host)
    : LAnimatorTimed(host, kLAnimatorDragHiliteID, kLAnimatorDragHiliteMessage), fLayer(layer)
{}

bool LAnimatorLayerDragHilite::Start() { return StartFunc(kLTimedFuncStandardHilite); }

void LAnimatorLayerDragHilite::Draw(AGLContext const& context) const
{
    if (!IsRunning() || fLayer == nullptr)
        return;
    double const v = CurrentOpacity();
    double const s = LTransformScale(fLayer->GetWindowTransform());
    // The size below divides by this scale, so a layer scaled to nothing draws no square.
    if (!(s > 0.0))
        return;
    double const m = fLayer->GetRenderer() != nullptr ? fLayer->GetRenderer()->GetMainScaleFactor() : 1.0;
    // Dividing by s cancels the window scale, so the square keeps its size on screen while the
    // layer zooms. With s = 2, m = 1 and v = 1, half is 11: a side of 22 in the layer, shown as
    // 44.
    double const half = (kDragHiliteSide + kDragHilitePulse * v) * (m / s) * 0.5;
    AGLContext copy(context);
    copy.brush.SetStyleNone();
    copy.pen.SetStyleSolid(WhiteAt(v), 1.0);
    copy.DrawRect(AGRect{fCentre.x - half, fCentre.y - half, fCentre.x + half, fCentre.y + half});
}

// --- Drop abort ---

LAnimatorLayerDropAbort::LAnimatorLayerDropAbort(LAnimated* host)
    : LAnimatorTimed(host, kLAnimatorDropAbortID, kLAnimatorDropAbortMessage)
{}

// Fills one image per frame, from IconDropAbort00.png upwards. The first image matters most, as
// Draw takes the size for all frames from it.
void LAnimatorLayerDropAbort::ReloadImages(LAppearenceCenter const& center)
{
    for (unsigned int j = 0; j < kLAnimatorDropAbortFrames; ++j) {
        char name[32];
        std::snprintf(name, sizeof name, "IconDropAbort%02u.png", j);
        center.GetImageFromResources(AKString(name), &fImages[j]);
    }
}

bool LAnimatorLayerDropAbort::Start(AGPoint const& p)
{
    if (!StartFunc(LTimedFunc(0, 0.0, 1.0, 0.4, true)))
        return false;
    // Stored only after a successful start, so a refused one does not move an icon that is still
    // running.
    fPoint = p;
    return true;
}

// Each frame gets a cosine bump around its index j, and the point of full opacity moves along the
// frames as v grows. A bump reaches 1.5 frames to either side, so neighbours blend. With n = 4 and
// v = 0.5, frame 2 gets about 0.88, frame 3 about 0.85, frame 1 about 0.03 and frame 0 nothing.
// The factor 1.1 carries the point far enough that no frame is left at v = 1.
double LAnimatorLayerDropAbort::LowComputeOpacity(unsigned int j, unsigned int n, double v)
{
    double const x = ((double(n) - 1.0 + 1.5) * (1.1 * v) - double(j)) * 2.0 / 3.0;
    return (x > -1.0 && x < 1.0) ? std::cos(x * M_PI / 2.0) : 0.0;
}

void LAnimatorLayerDropAbort::Draw(AGLContext const& context) const
{
    if (!IsRunning())
        return;
    double const v = CurrentOpacity();
    double const w = fImages[0].GetWidth();
    double const h = fImages[0].GetHeight();
    // The same amount is added on all four sides: at v = 1 an icon of 100 by 50 covers 160 by 110,
    // with its opacity scaled by 0.3.
    double const f = kDropAbortGrowth * v * w;
    AGRect const rect{fPoint.x - w / 2 - f, fPoint.y - h / 2 - f, fPoint.x + w / 2 + f, fPoint.y + h / 2 + f};
    double const k = 1.0 - kDropAbortFade * v;
    AGLContext copy(context);
    for (unsigned int j = 0; j < kLAnimatorDropAbortFrames; ++j) {
        double const o = LowComputeOpacity(j, kLAnimatorDropAbortFrames, v);
        if (!(o > 0.0))
            continue;
        copy.opacity = std::clamp(o * k, 0.0, 1.0);
        copy.DrawImage(fImages[j], rect, true, 0);
    }
}

// --- Deleted slates ---

LAnimatorLayerDestroySlates::LAnimatorLayerDestroySlates(LAnimated* host) : fHost(host) {}

bool LAnimatorLayerDestroySlates::StartOrContinue(ATArray<LGeoPlace> const& places)
{
    if (places.IsEmpty() || fHost == nullptr)
        return false;
    // New places join the running animation with a progress of their own, so outlines already
    // fading are not set back. An empty list is refused above, even during a run.
    if (fAnimation != nullptr) {
        fAnimation->AddGeoPlaces(places);
        return true;
    }
    auto* animation = new LAnimationDestroySlates(fHost, 0.2, places);
    if (!fHost->StartAnimation(animation, true))
        return false;
    fAnimation = animation;
    return true;
}

bool LAnimatorLayerDestroySlates::Animate(LAnimation* animation, LMessage const* message)
{
    if (animation == nullptr || animation != fAnimation || message == nullptr ||
        message->code != kLAnimationDestroySlatesMessage)
        return false;
    // The pointer must go with the message that reports the death, since Draw reads the places
    // through it.
    if (animation->IsDead())
        fAnimation = nullptr;
    return true;
}

void LAnimatorLayerDestroySlates::Draw(AGLContext const& context) const
{
    if (fAnimation == nullptr)
        return;
    ATArray<LGeoPlace> const& places = fAnimation->GetPlaces();
    ATArray<double> const& progress = fAnimation->GetProgress();
    AGLContext copy(context);
    copy.brush.SetStyleNone();
    // One index serves both arrays, which AddGeoPlaces fills in pairs.
    for (unsigned int j = 0; j < places.Count(); ++j) {
        double const p = progress[j];
        if (!(p < 1.0))
            continue;
        // Works on a copy, so the stored place stays as it was and the shrinking does not add up
        // over frames. At p = 0.5 the zoom is multiplied by 0.95, the rotation grows by 0.005 and
        // the alpha is 80.
        LGeoPlace place = places[j];
        place.zoom *= 1.0 - 0.1 * p;
        place.rotation += 0.01 * p;
        copy.pen.SetStyleSolid(AGColor::FromRGBA(255, 255, 255, static_cast<unsigned int>((1.0 - p) * 160.0)), 2.0);
        AGRectArray extent;
        // Twice the anchor on each axis, which puts the anchor at the middle of the outline.
        extent.Push(AGRect{0.0, 0.0, 2.0 * place.anchor.x, 2.0 * place.anchor.y});
        copy.DrawRects(extent, LGeoPlaceGetAffineTransform(place));
    }
}
