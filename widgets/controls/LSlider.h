#pragma once

// LSlider: a ramp (a filled track) and a knob over a range of doubles. The
// user drags the knob, presses beside it on the ramp to make it glide there
// (the press then holds the knob: a drag goes on from there), turns the
// wheel or double-clicks for a preset value; Escape (an abort) brings the
// value back where the press found it. The response curve ("precision")
// maps the knob's place to the value. A linked numeric text shows the
// value. The geometry comes from the subclasses (a straight track, an arc
// or a ring).
//
//   'SLTH' a touch grabs the knob, or a wheel gesture begins
//   'SLTR' a touch on the ramp beside the knob makes it glide there, and
//          holds it as 'SLTH' does
//   'SLDR' the value changed by a drag, the wheel or a glide step
//   'SLRL' the knob is let go (up, abort, dragged too far) or the wheel
//          gesture ends
//   'SLDT' a double click on the knob or the ramp (its second press may
//          find the knob still gliding toward its first)
//
// The range start may lie above its end; the value always lies between.

#include "graphics/gl/AGLPath.h"
#include "graphics/gl/AGLPicture.h"
#include "widgets/appearance/LAppearSlider.h"
#include "widgets/appearance/LAppearenceClient.h"
#include "widgets/controls/LSliderCurves.h"
#include "widgets/panels/LPanel.h"
#include "widgets/schedule/LAnimated.h"

class LNumberFormater;
class LStaticTextNum;

constexpr unsigned int kLSliderMsgTouch = LFourCC("SLTH");
constexpr unsigned int kLSliderMsgTouchRamp = LFourCC("SLTR");
// Carries the new value.
constexpr unsigned int kLSliderMsgDrag = LFourCC("SLDR");
constexpr unsigned int kLSliderMsgRelease = LFourCC("SLRL");
constexpr unsigned int kLSliderMsgDoubleTap = LFourCC("SLDT");
constexpr LAnimID kLSliderAnimID = LFourCC("ASLi");
constexpr unsigned int kLSliderAnimMsg = LFourCC("ASLm");

// A touch this near the ramp or the knob takes it.
constexpr double kLSliderTouchMargin = 4.0;
// Dragged farther than this from the ramp, the knob is let go.
constexpr double kLSliderLetGoDistance = 500.0;

class LSlider : public LPanel, public LAnimated, public LAppearenceClient
{
public:
    LSlider(LPanel* parent, AKString const& style);
    ~LSlider() override;

    virtual bool IsVertical() const;
    virtual bool IsHorizontal() const;
    virtual bool IsLinear() const;
    virtual bool IsCircular() const;
    // Stored as given; the value is clamped into it. No message.
    virtual bool SetRange(double start, double end);
    // Clamped into the range; no message.
    virtual bool SetValue(double value);
    // Glides to the value in 0.15 s (replacing a running glide), each step
    // sending 'SLDR'.
    virtual bool DoAnimatedSetValue(double value);
    // kind 0: nothing; 1: a double click sets first; 2: the nearer of the
    // two values (the first on a tie).
    virtual void SetAutoSetterAfterDoubleTab(unsigned int kind, double first, double second);
    // Links a numeric text (null unlinks) and gives it the value; with a
    // formatter (owned by the text from then on) or a format first.
    virtual void SetLinkedStaticText(LStaticTextNum* text);
    virtual void SetLinkedStaticText(LStaticTextNum* text, LNumberFormater* formatter);
    virtual void SetLinkedStaticText(LStaticTextNum* text, AKString const& format);
    // The knob size follows a new picture at the next resize or look change.
    virtual void SetKnobPicture(AGLPicture const& picture);
    virtual void SetKnobPictureName(AKString const& name);
    void ListenToAnimation(LAnimation* animation, LMessage const* message) override;
    void ListenToAppearenceChanged() override;

    // --- Geometry, supplied by the subclasses ---

    virtual AGLPath LowRebuildPathRamp() = 0;
    // The knob centre for a normalised position.
    virtual AGPoint LowComputeCurrentKnobPos(double p) const = 0;
    // The knob's rotation, radians.
    virtual double LowCurrentKnobAngle(double p) const = 0;
    // The normalised position of a point (not clamped).
    virtual double LowGetCurrentKnobNormalizedValue(AGPoint p) const = 0;
    virtual double LowCurrentRampDistance(AGPoint p) const = 0;

    bool SetRampPrecision(LSliderPrecision precision);
    // The knob's normalised position for the value.
    double LowGetCurrentNormalizedValue() const;
    // Whether a local point is on the knob (within 4 units).
    bool IsPointOnKnob(AGPoint p) const;

    double GetRangeStart() const { return fRangeStart; }
    double GetRangeEnd() const { return fRangeEnd; }
    double GetValue() const { return fValue; }
    LSliderPrecision GetRampPrecision() const { return fPrecision; }
    bool IsGrabbed() const { return fGrabbed; }
    AGRect const& GetKnobRect() const { return fKnobRect; }
    AGLPath const& GetRampPath() const { return fRampPath; }
    AGPoint GetKnobCentre() const;

    void ResizePanelSelf() override;
    void DrawPanelSelf(AGLContext const& context) const override;
    bool DoTouchCatchSelf(AGPoint const& local, unsigned int clicks, LKeyModifier mods,
                          LTouchEventRequire* require) const override;
    void DoTouchEventSelf(LTouchEvent const& event) override;
    bool DoWheelCatchSelf(AGPoint const& local) const override;
    void DoWheelEventSelf(LWheelEvent const& event) override;

protected:
    // The ramp path, then the knob path and size, then the knob's place.
    void RebuildRampAndKnob();
    void PlaceKnob();
    LAppearSlider const& Appearence() const { return fAppearence; }

private:
    bool IsInactive() const;
    double ValueAt(double p) const;
    void SetValueAndReport(double value);

    LAppearSlider fAppearence;
    double fRangeStart = 0.0;
    double fRangeEnd = 0.0;
    double fValue = 0.0;
    LSliderPrecision fPrecision = kLSliderPrecisionLinear;
    bool fGrabbed = false;
    // The last press fell on the knob or the ramp: a double click counts.
    bool fTouchedLast = false;
    // The value before the last press: a double click compares with it, not
    // with where the first press sent the knob gliding.
    double fValueBeforeTouch = 0.0;
    double fStartValue = 0.0;
    AGPoint fGrabOffset = AGPoint{0.0, 0.0};
    AGRect fKnobRect = AGRect{0.0, 0.0, 0.0, 0.0};
    AGLPath fRampPath;
    AGRect fKnobBaseRect = AGRect{0.0, 0.0, 0.0, 0.0};
    AGLPath fKnobPath;
    AGLPicture fKnobPicture;
    unsigned int fSetterKind = 0;
    double fSetterFirst = 0.0;
    double fSetterSecond = 0.0;
    LStaticTextNum* fLinkedText = nullptr;
};

// A straight track, vertical when the slider is taller than wide. The knob
// lies across the track.
class LSliderLinear : public LSlider
{
public:
    LSliderLinear(LPanel* parent, AKString const& style);

    bool IsVertical() const override { return fVertical; }
    bool IsHorizontal() const override { return !fVertical; }
    bool IsLinear() const override { return true; }
    void ResizePanelSelf() override;

    AGLPath LowRebuildPathRamp() override;
    AGPoint LowComputeCurrentKnobPos(double p) const override;
    double LowCurrentKnobAngle(double p) const override;
    double LowGetCurrentKnobNormalizedValue(AGPoint p) const override;
    double LowCurrentRampDistance(AGPoint p) const override;

private:
    bool fVertical = false;
    AGRect fRampRect = AGRect{0.0, 0.0, 0.0, 0.0};
};

// An arc or a full ring in the largest square of the bounds. The value
// always grows counter-clockwise: a negative span starts the ramp at its
// far end. The knob lies along the radius.
class LSliderCircular : public LSlider
{
public:
    LSliderCircular(LPanel* parent, double startDegrees, double spanDegrees, AKString const& style);

    bool IsCircular() const override { return true; }
    bool SetRampAngles(double startDegrees, double spanDegrees);

    AGLPath LowRebuildPathRamp() override;
    AGPoint LowComputeCurrentKnobPos(double p) const override;
    double LowCurrentKnobAngle(double p) const override;
    double LowGetCurrentKnobNormalizedValue(AGPoint p) const override;
    double LowCurrentRampDistance(AGPoint p) const override;

    // Radians: the start in [0, 2π), the span in [0, 2π].
    double GetStartAngle() const { return fStartAngle; }
    double GetSpanAngle() const { return fSpanAngle; }
    double GetRingRadius() const { return fRingRadius; }
    AGPoint GetRingCentre() const;

private:
    // The angle of a point around the centre from the start, in [0, 2π).
    double AngleFromStart(AGPoint p) const;
    AGPoint PointAt(double angle) const;

    double fStartAngle = 0.0;
    double fSpanAngle = 0.0;
    double fRingRadius = 0.0;
};
