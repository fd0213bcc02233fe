/*
 * Shows a text near a resting pointer, driven by two calls: ShowTooltipAtPos records a position
 * and a time to wait for, and EvaluateState, polled with the current time, acts on them. The state
 * is idle, waiting or shown, and a pointer move or the left button takes it out of shown. Showing
 * looks up the text, sizes the panel around it and starts an animation whose messages set scale
 * and opacity together.
 */
#include "docview/floating/CFloatPanelTooltip.h"

#include "docview/floating/CFloatTooltipText.h"
#include "graphics/gl/AGLContext.h"
#include "widgets/animations/LAnimationSkate.h"
#include "widgets/controls/LControlSupport.h"
#include "widgets/events/LRendPisterTouch.h"
#include "widgets/renderer/LRenderer.h"
#include "widgets/services/LTooltipServices.h"
#include "widgets/services/LWidgetServices.h"

#include <algorithm>
#include <cmath>

namespace {

// The pointer must rest this long before a tooltip shows (seconds).
constexpr double kRestDelay = 0.5;
// A move shorter than this on both axes keeps the tooltip.
constexpr double kMoveTolerance = 4.0;
constexpr double kShowDuration = 0.1;
constexpr double kShownOpacity = 0.85;
constexpr double kStartScale = 0.95;

}  // namespace

CFloatPanelTooltip* CFloatPanelTooltip::CreateAndSleep(LPanel* parent) { return new CFloatPanelTooltip(parent); }

CFloatPanelTooltip::CFloatPanelTooltip(LPanel* parent)
    : LPanel(parent, 0), LAnimated(parent->GetRenderer()), LAppearenceClient(fAppearence, AKString()),
      fText(new CFloatTooltipText(this, AKString("LayerPanTooltip")))
{
    SetVisible(false);
    UpdatePanelFromAppearence();
}

// Leaves fState alone; each caller sets the state that follows.
void CFloatPanelTooltip::Hide()
{
    KillAnimationOfID(kLAnimationShowHideID);
    SetVisible(false);
}

// The distance is taken from the stored position, not from the last call, so small moves add up:
// with 100 stored, 102 and 103 change nothing and 104 starts a new wait.
void CFloatPanelTooltip::ShowTooltipAtPos(AGPoint const& p)
{
    if (p == fPosition ||
        (std::fabs(p.x - fPosition.x) < kMoveTolerance && std::fabs(p.y - fPosition.y) < kMoveTolerance))
        return;
    fPosition = p;
    Hide();
    if (p == kAGNullPoint) {
        fState = kIdle;
        return;
    }
    fState = kWaiting;
    fShowTime = LGetCurrentTime() + kRestDelay;
}

void CFloatPanelTooltip::EvaluateState(double now)
{
    if (fState == kIdle)
        return;
    // The stored position stays, so after a click the tooltip returns only once the pointer has
    // moved far enough from it.
    if (LGetCurrentMouseLeftButtonState()) {
        Hide();
        fState = kIdle;
        return;
    }
    if (fState != kWaiting || now < fShowTime)
        return;
    LRenderer* const renderer = GetRenderer();
    unsigned int id = 0;
    LPanel const* const root = renderer != nullptr ? renderer->GetMainPanel() : nullptr;
    if (root != nullptr)
        LRendPisterTouch::FindPanelThatHaveTooltip(root, fPosition, LKeyGetCurrentModifiers(), &id);
    AKString const text = id != 0 ? LTooltipServices::Get().GetTooltipString(id) : AKString();
    // Goes idle rather than on waiting, so a spot without a tooltip is not searched again at each
    // call.
    if (text.IsEmpty()) {
        Hide();
        fState = kIdle;
        return;
    }
    // The order matters: the bounds are measured from the new text, and the scaling needs the
    // centre of the new bounds.
    fText->SetText(text);
    AdjustBounds();
    SetVisible(true);
    SetOpacity(0.0);
    SetScaleAboutCentre(kStartScale);
    StartAnimation(new LAnimationShowHide(this, true, 0.0, 0.0, kShowDuration), true);
    fState = kShown;
}

// For the pointer (500, 400), text 100 x 30, font size 14, scale 1 and a parent 1000 wide, w is
// 154 and h is 76. The box goes from x = 423 and from y = 304 to 380, 20 below the pointer. With
// the pointer at y = 100 it would not fit below, so it starts at 120, above. At scale 2 the sizes
// double for placing, and the final division brings the box back to 154 x 76.
AGRect CFloatPanelTooltip::ComputeBounds(AGPoint const& p, AGSize const& text, double fontSize, double scale,
                                         double parentWidth)
{
    double const w = std::floor(text.width + fontSize + 40.0 + 0.5) * scale;
    double const h = std::floor(fontSize + text.height + 32.0 + 0.5) * scale;
    double x = std::floor(p.x - w / 2.0 + 0.5);
    if (x <= 20.0)
        x = 20.0;
    else
        x = std::min(x, parentWidth - w - 20.0);
    double const y = h + 40.0 < p.y ? std::floor(p.y - h - 20.0 + 0.5) : std::floor(p.y + 20.0 + 0.5);
    double const s = scale > 0.0 ? scale : 1.0;
    return AGRect{x / s, y / s, (x + w) / s, (y + h) / s};
}

void CFloatPanelTooltip::AdjustBounds()
{
    LRenderer const* const renderer = GetRenderer();
    double const scale = renderer != nullptr ? renderer->GetMainScaleFactor() : 1.0;
    AGRect const& parent = GetParent()->GetLocalBounds();
    SetBounds(
        ComputeBounds(fPosition, fText->MeasureLines(), fText->GetFont().GetSize(), scale, parent.x2 - parent.x1));
}

void CFloatPanelTooltip::ResizePanelSelf()
{
    AGRect const& b = GetLocalBounds();
    // These insets add up to the 40 and 32 that ComputeBounds adds to the text size; change them
    // together.
    fText->SetBounds(AGRect{b.x1 + 20.0, b.y1 + 16.0, b.x2 - 20.0, b.y2 - 16.0});
    LControlBuildBorderPath(*this, &fBackground, b, fAppearence);
    fBackground.Precompute();
}

// The translation keeps the centre in place: at scale 0.95 a centre at 100 goes to 95 and gets 5
// back.
void CFloatPanelTooltip::SetScaleAboutCentre(double scale)
{
    AGRect const& b = GetLocalBounds();
    double const cx = (b.x1 + b.x2) / 2.0;
    double const cy = (b.y1 + b.y2) / 2.0;
    SetUserTransform(AGAffineTransform{scale, 0.0, 0.0, scale, cx * (1.0 - scale), cy * (1.0 - scale)});
}

void CFloatPanelTooltip::ListenToAnimation(LAnimation* animation, LMessage const* message)
{
    if (message->code != kLAnimationShowMessage)
        return;
    if (animation->IsDead()) {
        SetUserTransform(kAGAffineTransformIdentity);
        SetOpacity(kShownOpacity);
    } else {
        // Halfway, at t = 0.5, the scale is 0.975 and the opacity 0.425.
        double const t = message->x;
        SetScaleAboutCentre(kStartScale + (1.0 - kStartScale) * t);
        SetOpacity(kShownOpacity * t);
    }
    SetShouldRefresh();
}

void CFloatPanelTooltip::DrawPanelSelf(AGLContext const& context) const
{
    AGRect const& b = GetLocalBounds();
    CDrawFloatAureola(context, fBackground, b, AppearCenter());
    if (fAppearence.fNormalBackColor.GetAlpha() == 0)
        return;
    AGLContext copy(context);
    copy.pen = kAGNullPen;
    copy.brush.SetStyleSolid(fAppearence.fNormalBackColor);
    copy.DrawPath(fBackground, b, false);
}
