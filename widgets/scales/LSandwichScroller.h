#pragma once

// The overlay scroller and its bottom strip. The overlay (LSandwichScroller)
// floats thin knobs over one or both edges of a content panel; they appear
// while the scale is scrolled from the overlay and fade out 2.3 s after it
// stops, and any other panel scrolling the scale hides them at once. The
// bottom strip (LSandwichScrollerBottom) lies under the content and turns
// drags on the content's background into scrolling, with skating; it hands
// sideways drags and long presses to the content panel, and tells a tap
// with 'SCUT'. Bottom strip, content panel and overlay are siblings under
// one parent, in this order.

#include "foundation/geometry/AGRect.h"
#include "graphics/gl/AGLPath.h"
#include "widgets/appearance/LAppearSlider.h"
#include "widgets/appearance/LAppearenceClient.h"
#include "widgets/scales/LPanelScalable.h"
#include "widgets/schedule/LAnimated.h"

class LSandwichScrollerBottom;

// Options of the overlay: only the first knob (bottom or left), only the
// second (top or right); neither shows both. 0x2 leaves out the border.
constexpr unsigned int kLSandwichScrollerOptionFirstKnobOnly = 0x1000;
constexpr unsigned int kLSandwichScrollerOptionSecondKnobOnly = 0x2000;
constexpr unsigned int kLSandwichScrollerOptionNoBorder = 0x2;
// A page longer than this share of the full interval shows no knob.
constexpr double kLSandwichScrollerMaxPageShare = 0.95;
// The knobs fade after this delay, over this duration, in seconds.
constexpr double kLSandwichScrollerFadeDelay = 2.3;
constexpr double kLSandwichScrollerFadeDuration = 0.2;

class LSandwichScroller : public LPanelScalable, public LAnimated, public LAppearenceClient
{
public:
    // The bottom strip's back link is set to this scroller.
    LSandwichScroller(LPanel* parent, LSharedScale* scale, LSandwichScrollerBottom* bottom, AKString const& styleName);
    ~LSandwichScroller() override;

    void ResizePanelSelf() override;
    void DrawPanelSelf(AGLContext const& context) const override;
    bool DoTouchCatchSelf(AGPoint const& local, unsigned int clicks, LKeyModifier mods,
                          LTouchEventRequire* require) const override;
    void DoTouchEventSelf(LTouchEvent const& event) override;
    void DoWheelEventSelf(LWheelEvent const& event) override;
    void ListenToSharedScale(LScalable* sender, LSharedScale* scale, LMessage const* message) override;
    void ListenToAppearenceChanged() override;
    void ListenToAnimation(LAnimation* animation, LMessage const* message) override;

    bool DoAnimatedKnobSkate(AGPoint const& speed, bool direct);
    // Shows the knobs at full visibility (stopping a fade) or hides them at
    // once.
    void LowSetKnobVisible(bool visible);
    // Fades the knobs out after the delay; false when the fade cannot start.
    bool DoAnimatedKnobHide();

    // The panel that receives the touches the bottom strip hands over: a
    // sibling of the scroller.
    void SetContentPanel(LPanel* content) { fContentPanel = content; }
    LPanel* GetContentPanel() const { return fContentPanel; }
    LSandwichScrollerBottom* GetBottom() const { return fBottom; }

    AGRect const& GetFirstKnobRect() const { return fFirstKnobRect; }
    AGRect const& GetSecondKnobRect() const { return fSecondKnobRect; }
    bool IsKnobVisible() const { return fKnobVisible; }
    double GetKnobVisibility() const { return fKnobVisibility; }

    // The bottom strip going.
    void LowForgetBottom() { fBottom = nullptr; }

private:
    void RebuildKnob();
    bool HitsKnob(AGPoint const& local) const;

    LSandwichScrollerBottom* fBottom;
    LPanel* fContentPanel = nullptr;
    LAppearSandwichScroller fAppearence;
    AGRect fFirstKnobRect = kAGNullRect;
    AGRect fSecondKnobRect = kAGNullRect;
    double fKnobPathLength = 0.0;
    AGLPath fKnobPath;
    bool fKnobVisible = false;
    double fKnobVisibility = 0.0;
    bool fDragging = false;
    AGInterval fPageAtPress = kAGNullInterval;
};

class LSandwichScrollerBottom : public LPanelScalable
{
public:
    LSandwichScrollerBottom(LPanel* parent, LSharedScale* scale);
    ~LSandwichScrollerBottom() override;

    void DrawPanelSelf(AGLContext const& context) const override;
    bool DoTouchCatchSelf(AGPoint const& local, unsigned int clicks, LKeyModifier mods,
                          LTouchEventRequire* require) const override;
    void DoTouchEventSelf(LTouchEvent const& event) override;
    void ListenToSharedScale(LScalable* sender, LSharedScale* scale, LMessage const* message) override;

    LSandwichScroller* GetScroller() const { return fScroller; }
    void LowSetScroller(LSandwichScroller* scroller) { fScroller = scroller; }

private:
    // Ends a drag: skating on, or the end of the change.
    void EndDrag(LTouchEvent const& event);
    // The scroller's content panel while it is a sibling of this strip.
    LPanel* LiveContentPanel() const;

    LSandwichScroller* fScroller = nullptr;
    bool fDragging = false;
    AGInterval fPageAtPress = kAGNullInterval;
};
