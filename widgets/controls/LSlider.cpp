/*
 * Keeps a value inside a range and turns touches, wheel steps and glides into changes of it, while
 * a subclass supplies the track's geometry. A pointer position becomes a place on the ramp through
 * LowGetCurrentKnobNormalizedValue, then a value through ValueAt; PlaceKnob goes the other way,
 * from fValue to the knob's rectangle. Drags, wheel and glide steps meet in SetValue, which moves
 * the knob and feeds the linked text. RebuildRampAndKnob has to run with a non-empty range before
 * the knob can be drawn or hit.
 */
#include "widgets/controls/LSlider.h"

#include "graphics/geometry/AGAffineTransform.h"
#include "graphics/gl/AGLContext.h"
#include "widgets/controls/LControlResources.h"
#include "widgets/controls/LControlSupport.h"
#include "widgets/controls/LStaticText.h"
#include "widgets/events/LTouchEvent.h"
#include "widgets/events/LWheelEvent.h"
#include "widgets/services/LWidgetServices.h"

#include <algorithm>
#include <cmath>

namespace {

// The knob of shape other than round: the golden proportion across.
constexpr double kKnobThinRatio = 0.618;
constexpr double kGrabbedPictureOpacity = 0.4;

AGAffineTransform RotationAbout(AGPoint c, double angle)
{
    // The left factor applies first: c moves to the origin, the turn happens there, and c moves
    // back. In another order the knob would swing around the panel's origin.
    return AGAffineTransformConcat(
        AGAffineTransformConcat(AGAffineTransformMakeTranslation(-c.x, -c.y), AGAffineTransformMakeRotation(angle)),
        AGAffineTransformMakeTranslation(c.x, c.y));
}

AGPoint CentreOf(AGRect const& r) { return AGPoint{(r.x1 + r.x2) * 0.5, (r.y1 + r.y2) * 0.5}; }

}  // namespace

LSlider::LSlider(LPanel* parent, AKString const& style)
    : LPanel(parent, 0), LAnimated(parent->GetRenderer()), LAppearenceClient(fAppearence, style)
{}

LSlider::~LSlider() = default;

bool LSlider::IsVertical() const { return false; }
bool LSlider::IsHorizontal() const { return false; }
bool LSlider::IsLinear() const { return false; }
bool LSlider::IsCircular() const { return false; }

double LSlider::ValueAt(double p) const
{
    // Works for a reversed range too: from 10 to 0, linear, p = 0.25 gives 10 + (0 - 10) * 0.25 =
    // 7.5. The curve clamps p, so a position beyond the ramp yields the nearer end.
    return fRangeStart + (fRangeEnd - fRangeStart) * LSliderCurve(fPrecision, p);
}

double LSlider::LowGetCurrentNormalizedValue() const
{
    // An empty range would divide by zero below.
    if (fRangeStart == fRangeEnd)
        return 0.0;
    return LSliderInverseCurve(fPrecision, (fValue - fRangeStart) / (fRangeEnd - fRangeStart));
}

AGPoint LSlider::GetKnobCentre() const { return CentreOf(fKnobRect); }

bool LSlider::IsInactive() const { return fRangeStart == fRangeEnd || fRampPath.IsEmpty(); }

// --- Setters ---

bool LSlider::SetRange(double start, double end)
{
    if (start == fRangeStart && end == fRangeEnd)
        return false;
    // Taken before the fields change. Going from 0..0 to 0..10 needs a full rebuild, while 0..10
    // to 0..20 only moves the knob.
    bool const hadRange = fRangeStart != fRangeEnd;
    fRangeStart = start;
    fRangeEnd = end;
    fValue = std::clamp(fValue, std::min(start, end), std::max(start, end));
    // The ramp and the knob exist only with a range.
    if (hadRange != (start != end))
        RebuildRampAndKnob();
    else
        PlaceKnob();
    if (fLinkedText != nullptr)
        fLinkedText->SetValue(fValue);
    SetShouldRefresh();
    return true;
}

bool LSlider::SetValue(double value)
{
    // std::clamp needs its lower bound first, and a reversed range has its start above its end.
    value = std::clamp(value, std::min(fRangeStart, fRangeEnd), std::max(fRangeStart, fRangeEnd));
    // The false result is what keeps callers from reporting a drag when nothing moved, for
    // instance when pulling on past the end of the ramp.
    if (value == fValue)
        return false;
    fValue = value;
    PlaceKnob();
    if (fLinkedText != nullptr)
        fLinkedText->SetValue(fValue);
    SetShouldRefresh();
    return true;
}

bool LSlider::SetRampPrecision(LSliderPrecision precision)
{
    if (precision == fPrecision)
        return false;
    fPrecision = precision;
    PlaceKnob();
    SetShouldRefresh();
    return true;
}

bool LSlider::DoAnimatedSetValue(double value)
{
    value = std::clamp(value, std::min(fRangeStart, fRangeEnd), std::max(fRangeStart, fRangeEnd));
    if (value == fValue)
        return false;
    // fValue itself changes only as the steps arrive in ListenToAnimation, so GetValue still
    // returns the old value right after this call.
    return StartAnimation(LControlNewGlide(this, kLSliderAnimID, kLSliderAnimMsg, fValue, value), true);
}

void LSlider::SetAutoSetterAfterDoubleTab(unsigned int kind, double first, double second)
{
    // Kinds above 2 count as 2, and a value the kind does not use is stored as zero.
    fSetterKind = std::min(kind, 2u);
    fSetterFirst = fSetterKind >= 1 ? first : 0.0;
    fSetterSecond = fSetterKind == 2 ? second : 0.0;
}

void LSlider::SetLinkedStaticText(LStaticTextNum* text)
{
    // A plain pointer that the slider does not delete but calls at each value change: unlink with
    // null before the text goes away.
    fLinkedText = text;
    if (text != nullptr)
        text->SetValue(fValue);
}

void LSlider::SetLinkedStaticText(LStaticTextNum* text, LNumberFormater* formatter)
{
    if (text != nullptr)
        text->SetNumberFormater(formatter);
    SetLinkedStaticText(text);
}

void LSlider::SetLinkedStaticText(LStaticTextNum* text, AKString const& format)
{
    if (text != nullptr)
        text->SetNumberFormater(format);
    SetLinkedStaticText(text);
}

void LSlider::SetKnobPicture(AGLPicture const& picture)
{
    fKnobPicture = picture;
    // The name goes into the appearance too, because ListenToAppearenceChanged reloads the picture
    // from it.
    fAppearence.fKnobPictureName = picture.RsrcName();
    SetShouldRefresh();
}

void LSlider::SetKnobPictureName(AKString const& name)
{
    fAppearence.fKnobPictureName = name;
    LControlLoadPicture(*this, name, &fKnobPicture);
    SetShouldRefresh();
}

void LSlider::ListenToAppearenceChanged()
{
    // The picture has to be loaded before the rebuild, which takes the knob's proportions from it.
    LControlLoadPicture(*this, fAppearence.fKnobPictureName, &fKnobPicture);
    RebuildRampAndKnob();
    SetShouldRefresh();
}

void LSlider::ResizePanelSelf() { RebuildRampAndKnob(); }

void LSlider::ListenToAnimation(LAnimation* animation, LMessage const* message)
{
    // Passing each step through SetValue clamps it to the range as it is now, even if that changed
    // during the glide, and a step that changes nothing sends no message.
    if (message->code == kLSliderAnimMsg && LControlAnimationCarriesValue(animation) && SetValue(message->x))
        NotifyDelegate(LMessage(kLSliderMsgDrag, GetValue()));
}

// --- Geometry ---

void LSlider::RebuildRampAndKnob()
{
    // The ramp comes first: building it also sets the subclass's own geometry, such as the ring
    // radius, from which PlaceKnob gets the knob's centre.
    fRampPath = LowRebuildPathRamp();
    fKnobPath.Clear();
    fKnobBaseRect = kAGNullRect;
    if (fRangeStart != fRangeEnd) {
        double const k = fAppearence.fKnobSize;
        AGLImage const* image = fKnobPicture.GetAsImage();
        double width = k;
        double height = k * kKnobThinRatio;
        // A round knob stays k by k, whatever the picture's proportions.
        if (fAppearence.fKnobShape == kLAppearShapeFullyRounded) {
            height = k;
        } else if (image != nullptr && !image->IsEmpty()) {
            double const w = image->GetWidth();
            double const h = image->GetHeight();
            // The longer side becomes k and the other keeps the picture's proportions: with k =
            // 20, a 40 by 20 picture gives a knob of 20 by 10.
            width = w >= h ? k : k * w / h;
            height = w >= h ? k * h / w : k;
        }
        if (width > 0.0 && height > 0.0) {
            fKnobBaseRect = AGRect{0.0, 0.0, width, height};
            fKnobPath.AddRoundedRect(fKnobBaseRect, fAppearence.GetKnobRounding(), true);
        }
    }
    PlaceKnob();
}

void LSlider::PlaceKnob()
{
    // The empty rectangle doubles as the sign for "no knob" in drawing and hit testing.
    if (fRangeStart == fRangeEnd || LRectIsEmpty(fKnobBaseRect) || fRampPath.IsEmpty()) {
        fKnobRect = kAGNullRect;
        return;
    }
    AGPoint const c = LowComputeCurrentKnobPos(LowGetCurrentNormalizedValue());
    // The base rectangle starts at the origin, so x2 and y2 are its full width and height.
    double const hw = fKnobBaseRect.x2 * 0.5;
    double const hh = fKnobBaseRect.y2 * 0.5;
    fKnobRect = AGRect{c.x - hw, c.y - hh, c.x + hw, c.y + hh};
}

bool LSlider::IsPointOnKnob(AGPoint p) const
{
    if (LRectIsEmpty(fKnobRect))
        return false;
    AGPoint const c = GetKnobCentre();
    // A circle looks the same at any angle, so distance from the centre is enough: a knob of size
    // 20 is hit up to 10 + 4 = 14 units away.
    if (fAppearence.fKnobShape == kLAppearShapeFullyRounded) {
        double const reach =
            std::min(fKnobRect.x2 - fKnobRect.x1, fKnobRect.y2 - fKnobRect.y1) * 0.5 + kLSliderTouchMargin;
        return std::hypot(p.x - c.x, p.y - c.y) <= reach;
    }
    // fKnobRect is stored unrotated and turned only when drawn. Turning the point back by the same
    // angle lets a plain rectangle test serve.
    AGPoint const q = AGAffineTransformApply(RotationAbout(c, -LowCurrentKnobAngle(LowGetCurrentNormalizedValue())), p);
    AGRect const grown = LRectInset(fKnobRect, -kLSliderTouchMargin, -kLSliderTouchMargin);
    return q.x >= grown.x1 && q.x <= grown.x2 && q.y >= grown.y1 && q.y <= grown.y2;
}

// --- Drawing ---

void LSlider::DrawPanelSelf(AGLContext const& context) const
{
    if (fRampPath.IsEmpty())
        return;
    LControlFillPath(context, fRampPath, fAppearence.fNormalFillColor);
    if (LRectIsEmpty(fKnobRect))
        return;
    AGLContext copy(context);
    // The knob's own turn comes before the panel's transform, since its centre is in local
    // coordinates. The angle must match the one IsPointOnKnob undoes, or touches would miss the
    // drawn knob.
    copy.transform = AGAffineTransformConcat(
        RotationAbout(GetKnobCentre(), LowCurrentKnobAngle(LowGetCurrentNormalizedValue())), context.transform);
    copy.brush.SetStyleSolid(fGrabbed ? fAppearence.fKnobPushedColor : fAppearence.fKnobNormalColor);
    if (LColorShows(fAppearence.fBorderColor) && fAppearence.fBorderSize > 0.0)
        copy.pen.SetStyleSolid(fAppearence.fBorderColor, fAppearence.fBorderSize);
    else
        copy.pen = kAGNullPen;
    if (!fKnobPicture.IsEmpty()) {
        copy.DrawPicture(fKnobPicture, fKnobRect, true, 3);
        if (fGrabbed) {
            // A held picture knob gets a second copy on top, 2 units larger on each side, at 0.4
            // of the current opacity.
            AGLContext faded(copy);
            faded.opacity *= kGrabbedPictureOpacity;
            faded.DrawPicture(fKnobPicture, LRectInset(fKnobRect, -2.0, -2.0), true, 3);
        }
    } else {
        copy.DrawPath(fKnobPath, fKnobRect, false);
    }
}

// --- Touches and wheel ---

bool LSlider::DoTouchCatchSelf(AGPoint const& local, unsigned int, LKeyModifier, LTouchEventRequire* require) const
{
    *require |= kLTouchRequireAbortable;
    // Without a range the ramp is empty, so the slider takes no touches at all.
    if (fRampPath.IsEmpty())
        return false;
    return IsPointOnKnob(local) || LowCurrentRampDistance(local) <= kLSliderTouchMargin;
}

void LSlider::SetValueAndReport(double value)
{
    if (SetValue(value))
        NotifyDelegate(LMessage(kLSliderMsgDrag, GetValue()));
}

void LSlider::DoTouchEventSelf(LTouchEvent const& event)
{
    if (IsInactive())
        return;
    AGPoint const p = event.localPosition;
    switch (event.state) {
    case kLTouchDown:
        KillAnimations();
        // An abort glides back to this value. Running glides are stopped first, so it is the value
        // the knob shows at the press.
        fStartValue = fValue;
        // The second press of a double click (an even click count) keeps the
        // value from before the first.
        if (event.clicks % 2 != 0 || !fTouchedLast)
            fValueBeforeTouch = fValue;
        LControlShowHint(*this, kLControlHintFineCancel);
        // Cleared only after the test above has read what the previous press left here.
        fTouchedLast = false;
        if (IsPointOnKnob(p)) {
            fTouchedLast = true;
            fGrabbed = true;
            AGPoint const c = GetKnobCentre();
            // Keeps the knob from jumping to the pointer: pressed 3 units right of its centre, it
            // stays 3 units behind throughout the drag.
            fGrabOffset = AGPoint{p.x - c.x, p.y - c.y};
            SetShouldRefresh();
            NotifyDelegate(LMessage(kLSliderMsgTouch));
        } else if (LowCurrentRampDistance(p) <= kLSliderTouchMargin) {
            // The knob jumps (glides) under the pointer and stays held there:
            // a drag that follows goes on from that place.
            fTouchedLast = true;
            fGrabbed = true;
            fGrabOffset = AGPoint{0.0, 0.0};
            DoAnimatedSetValue(ValueAt(LowGetCurrentKnobNormalizedValue(p)));
            SetShouldRefresh();
            NotifyDelegate(LMessage(kLSliderMsgTouchRamp));
        }
        return;
    case kLTouchDrag: {
        if (!fGrabbed)
            return;
        // The pointer takes over from a glide still on its way.
        KillAnimations();
        // Fine mode holds the knob at any distance. Otherwise the real pointer position decides
        // the release, while the value below follows finePosition.
        if (!event.fineMode && LowCurrentRampDistance(p) > kLSliderLetGoDistance) {
            fGrabbed = false;
            SetShouldRefresh();
            NotifyDelegate(LMessage(kLSliderMsgRelease));
            return;
        }
        AGPoint const at{event.finePosition.x - fGrabOffset.x, event.finePosition.y - fGrabOffset.y};
        SetValueAndReport(ValueAt(LowGetCurrentKnobNormalizedValue(at)));
        return;
    }
    case kLTouchUp:
    case kLTouchAbort: {
        // The glide back has to start before fStartValue and fGrabbed are reset below.
        if (event.state == kLTouchAbort && fGrabbed)
            DoAnimatedSetValue(fStartValue);
        // Remembered so that the flag is already cleared when the delegate hears of the release
        // and may ask IsGrabbed.
        bool const wasGrabbed = fGrabbed;
        fGrabbed = false;
        fStartValue = 0.0;
        fGrabOffset = AGPoint{0.0, 0.0};
        if (wasGrabbed) {
            SetShouldRefresh();
            NotifyDelegate(LMessage(kLSliderMsgRelease));
        }
        return;
    }
    case kLTouchRepeatedClick:
        // The second press of a double click, wherever it fell on the
        // slider: on the knob, or on the ramp while the knob still glides
        // toward the first one.
        if (!fTouchedLast)
            return;
        // The double click ends the touch, whose release no one is told of:
        // a knob the second press took is let go here.
        if (fGrabbed) {
            fGrabbed = false;
            fStartValue = 0.0;
            fGrabOffset = AGPoint{0.0, 0.0};
            SetShouldRefresh();
            NotifyDelegate(LMessage(kLSliderMsgRelease));
        }
        // With presets 0 and 10, a value of 4 before the double click goes to 0 and 6 goes to 10;
        // 5 is a tie and goes to 0.
        if (fSetterKind == 2) {
            // Nearer the value the person saw before the double click: the
            // first press may have sent the knob gliding across the middle.
            double const before = fValueBeforeTouch;
            bool const first = std::fabs(before - fSetterFirst) <= std::fabs(before - fSetterSecond);
            DoAnimatedSetValue(first ? fSetterFirst : fSetterSecond);
        } else if (fSetterKind == 1) {
            DoAnimatedSetValue(fSetterFirst);
        }
        fTouchedLast = false;
        NotifyDelegate(LMessage(kLSliderMsgDoubleTap));
        return;
    default:
        return;
    }
}

bool LSlider::DoWheelCatchSelf(AGPoint const&) const { return true; }

void LSlider::DoWheelEventSelf(LWheelEvent const& event)
{
    if (IsInactive())
        return;
    switch (event.state) {
    case kLWheelBegin:
        // A glide left running would overwrite the wheel's steps. The wheel sends the same
        // messages as a press but leaves fGrabbed alone, so the knob keeps its normal colour.
        KillAnimations();
        SetShouldRefresh();
        NotifyDelegate(LMessage(kLSliderMsgTouch));
        return;
    case kLWheelContinue: {
        double delta = IsVertical() ? event.delta.y : event.WheelDeltaBest();
        // One event moves the knob by at most 2 * 0.1 = 0.2 of the ramp, or 0.01 with Command as
        // the sole modifier; Command together with another key gives the coarse step.
        delta = std::clamp(delta, -2.0, 2.0) * (event.modifiers == kLModifierCommand ? 0.005 : 0.1);
        // The step is added to the knob's position rather than to the value, so the wheel is finer
        // wherever the response curve is.
        SetValueAndReport(ValueAt(LowGetCurrentNormalizedValue() + delta));
        return;
    }
    case kLWheelEnd:
        SetShouldRefresh();
        NotifyDelegate(LMessage(kLSliderMsgRelease));
        return;
    default:
        return;
    }
}
