#pragma once

// LScrollbar: the classic bar on a shared scale: a decrement arrow, a track
// with a knob as long as the page's share of the full interval, and an
// increment arrow (left and right, or bottom and top). Holding an arrow
// scrolls continuously, dragging the knob scrolls, and a flick of the knob
// lets the page skate on.

#include "foundation/geometry/AGRect.h"
#include "graphics/gl/AGLPath.h"
#include "widgets/appearance/LAppearTimedIndicator.h"
#include "widgets/appearance/LAppearenceClient.h"
#include "widgets/scales/LPanelScalable.h"
#include "widgets/schedule/LAnimated.h"

// What a touch pressed.
constexpr unsigned int kLScrollbarPartNone = 0;
constexpr unsigned int kLScrollbarPartDecrement = 1;
constexpr unsigned int kLScrollbarPartIncrement = 2;
constexpr unsigned int kLScrollbarPartKnob = 3;

class LScrollbar : public LPanelScalable, public LAnimated, public LAppearenceClient
{
public:
    LScrollbar(LPanel* parent, LSharedScale* scale, AKString const& styleName);
    ~LScrollbar() override;

    void ResizePanelSelf() override;
    void DrawPanelSelf(AGLContext const& context) const override;
    bool DoTouchCatchSelf(AGPoint const& local, unsigned int clicks, LKeyModifier mods,
                          LTouchEventRequire* require) const override;
    void DoTouchEventSelf(LTouchEvent const& event) override;
    void ListenToSharedScale(LScalable* sender, LSharedScale* scale, LMessage const* message) override;
    void ListenToAppearenceChanged() override;
    void ListenToAnimation(LAnimation* animation, LMessage const* message) override;

    // Scrolls towards the arrow of the part (1 or 2) until stopped,
    // replacing a running auto-scroll.
    bool StartAnimationAutoScroll(unsigned int part);
    // The page skates on at the release speed.
    bool DoAnimatedKnobSkate(AGPoint const& speed, bool direct);

    unsigned int GetPressedPart() const { return fPressedPart; }
    bool IsPressedInside() const { return fPressedInside; }
    AGRect const& GetDecrementRect() const { return fDecrementRect; }
    AGRect const& GetIncrementRect() const { return fIncrementRect; }
    AGRect const& GetTrackRect() const { return fTrackRect; }
    // The null rectangle when there is nothing to show.
    AGRect const& GetKnobRect() const { return fKnobRect; }
    // NormalStrokeColor with red, green and blue × 0.6.
    AGColor GetDarkenedColor() const;

private:
    bool IsHorizontalBar() const;
    void LayoutRects();
    void UpdateKnobBounds();
    void RebuildKnob();
    void RebuildPaths();
    void DrawArrow(AGLContext const& context, AGLPath const& glyph, AGRect const& rect, unsigned int part) const;
    AGRect const& ArrowRect(unsigned int part) const;

    unsigned int fPressedPart = kLScrollbarPartNone;
    bool fPressedInside = false;
    AGInterval fPageAtPress = kAGNullInterval;
    LAppearScrollbar fAppearence;
    AGRect fDecrementRect = kAGNullRect;
    AGRect fIncrementRect = kAGNullRect;
    AGRect fTrackRect = kAGNullRect;
    AGRect fKnobRect = kAGNullRect;
    AGLPath fArrowLeft;
    AGLPath fArrowBottom;
    AGLPath fArrowRight;
    AGLPath fArrowTop;
    AGLPath fKnobPath;
    AGLPath fGripPath;
};
