/*
 * Implements two indicators that fill a prebuilt shape and are driven by timed animations: one
 * blinks or stays lit, the other flashes and fades. Starting either one sets its state flags and
 * launches an animation; ListenToAnimation then turns each step into a lit state or an intensity
 * and asks for a redraw only when that differs. Drawing just reads this state.
 */
#include "graphics/gl/AGLContext.h"
#include "widgets/controls/LControlSupport.h"
#include "widgets/controls/LSimpleBlink.h"
#include "widgets/controls/LSimpleHilite.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kMinPeriod = 0.05;
constexpr double kMaxPeriod = 60.0;
// The shape is built at this size and fitted into the bounds when drawn.
constexpr AGRect kShapeRect{0.0, 0.0, 16.0, 16.0};

// The shape depends on the record's rounding but not on the panel's size, so it is rebuilt when
// the appearance changes and not on a resize.
void BuildShape(AGLPath* shape, LAppearBase const& record)
{
    shape->Clear();
    shape->AddRoundedRect(kShapeRect, record.GetBorderRounding(), true);
}

void FillShape(AGLContext const& context, AGLPath const& shape, AGRect const& bounds, AGColor color)
{
    LControlFillPathIn(context, shape, bounds, true, color);
}

}  // namespace

// --- LSimpleBlink ---

LSimpleBlink::LSimpleBlink(LPanel* parent, AKString const& style)
    : LPanel(parent, 0), LAnimated(parent->GetRenderer()), LAppearenceClient(fAppearence, style)
{
    BuildShape(&fShape, fAppearence);
    UpdatePanelFromAppearence();
}

// fLit starts false on purpose: the first step computes lit, sees a difference and requests the
// redraw. Starting blinking clears fPermanent, just as SetPermanent stops the blinking, so the two
// states never hold together.
bool LSimpleBlink::SetBlinking(bool on)
{
    if (!fBlinking && on) {
        fBlinking = true;
        fPermanent = false;
        fLit = false;
        StartAnimation(
            new LAnimationTimedFunc(this, kLSimpleBlinkAnimID, kLSimpleBlinkAnimMsg, kLTimedFuncStandardInfinite),
            true);
        return true;
    }
    if (fBlinking && !on) {
        KillAnimationOfID(kLSimpleBlinkAnimID);
        fBlinking = false;
        fLit = false;
        SetShouldRefresh();
        return true;
    }
    return false;
}

bool LSimpleBlink::SetPermanent(bool on)
{
    if (!fPermanent && on) {
        // Ends the animation as well as the flag; when nothing blinks, the call does nothing.
        SetBlinking(false);
        fPermanent = true;
    } else if (fPermanent && !on) {
        fPermanent = false;
    } else {
        return false;
    }
    SetShouldRefresh();
    return true;
}

bool LSimpleBlink::SetPeriod(double seconds)
{
    seconds = std::clamp(seconds, kMinPeriod, kMaxPeriod);
    if (seconds == fAppearence.fSeconds)
        return false;
    fAppearence.fSeconds = seconds;
    if (fBlinking && !fPermanent)
        SetShouldRefresh();
    return true;
}

bool LSimpleBlink::SetColor(AGColor color)
{
    if (color == fAppearence.fNormalFillColor)
        return false;
    fAppearence.fNormalFillColor = color;
    if (fBlinking || fPermanent)
        SetShouldRefresh();
    return true;
}

void LSimpleBlink::ListenToAppearenceChanged()
{
    BuildShape(&fShape, fAppearence);
    SetShouldRefresh();
}

void LSimpleBlink::ListenToAnimation(LAnimation*, LMessage const* message)
{
    if (message->code != kLSimpleBlinkAnimMsg || !fBlinking)
        return;
    // Counts half periods, shifted by a quarter; even counts are lit. With a period of 2 s, n is 0
    // until 0.5 s (lit), 1 until 1.5 s (dark) and 2 until 2.5 s (lit). The period is read at each
    // step, so SetPeriod acts on a running blink, whose phase may jump.
    double const n = std::floor(2.0 * message->x / fAppearence.fSeconds + 0.5);
    bool const lit = std::fmod(n, 2.0) == 0.0;
    if (lit == fLit)
        return;
    fLit = lit;
    SetShouldRefresh();
}

// Nothing to rebuild: FillShape fits the fixed-size shape into the current bounds at each drawing.
void LSimpleBlink::ResizePanelSelf() {}

void LSimpleBlink::DrawPanelSelf(AGLContext const& context) const
{
    if (IsShown())
        FillShape(context, fShape, GetLocalBounds(), fAppearence.fNormalFillColor);
}

// --- LSimpleHilite ---

LSimpleHilite::LSimpleHilite(LPanel* parent, AKString const& style)
    : LPanel(parent, 0), LAnimated(parent->GetRenderer()), LAppearenceClient(fAppearence, style)
{
    BuildShape(&fShape, fAppearence);
    UpdatePanelFromAppearence();
}

bool LSimpleHilite::StartHilite(bool on)
{
    if (!fActive && on) {
        fActive = true;
        // Set before the first animation step, so a drawing that comes earlier already shows full
        // strength.
        fIntensity = 1.0;
        LTimedFunc const fade(0, 1.0, 0.0, fAppearence.fSeconds, true);
        StartAnimation(new LAnimationTimedFunc(this, kLSimpleHiliteAnimID, kLSimpleHiliteAnimMsg, fade), true);
        SetShouldRefresh();
        return true;
    }
    if (fActive && !on) {
        KillAnimationOfID(kLSimpleHiliteAnimID);
        fActive = false;
        fIntensity = 0.0;
        SetShouldRefresh();
        return true;
    }
    return false;
}

bool LSimpleHilite::SetDuration(double seconds)
{
    seconds = std::clamp(seconds, kMinPeriod, kMaxPeriod);
    if (seconds == fAppearence.fSeconds)
        return false;
    fAppearence.fSeconds = seconds;
    return true;
}

bool LSimpleHilite::SetColor(AGColor color)
{
    if (color == fAppearence.fNormalFillColor)
        return false;
    fAppearence.fNormalFillColor = color;
    if (fActive)
        SetShouldRefresh();
    return true;
}

// The stored colour stays unscaled, so fading never wears it down: an alpha of 200 at intensity
// 0.25 draws as 50, and the next flash starts from 200 again.
AGColor LSimpleHilite::ComputeDrawColor() const { return LColorScaleAlpha(fAppearence.fNormalFillColor, fIntensity); }

void LSimpleHilite::ListenToAppearenceChanged()
{
    BuildShape(&fShape, fAppearence);
    SetShouldRefresh();
}

void LSimpleHilite::ListenToAnimation(LAnimation* animation, LMessage const* message)
{
    if (message->code != kLSimpleHiliteAnimMsg || !fActive)
        return;
    // The end of the fade has to clear fActive, since StartHilite refuses a new flash while it is
    // set.
    if (animation->IsDead()) {
        fActive = false;
        fIntensity = 0.0;
        SetShouldRefresh();
    } else if (message->x != fIntensity) {
        fIntensity = message->x;
        SetShouldRefresh();
    }
}

void LSimpleHilite::ResizePanelSelf() {}

void LSimpleHilite::DrawPanelSelf(AGLContext const& context) const
{
    if (fActive && fIntensity > 0.0)
        FillShape(context, fShape, GetLocalBounds(), ComputeDrawColor());
}
