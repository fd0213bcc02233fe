#pragma once

// LPanelScalable: a panel on one or two shared scales. It maps map
// coordinates (the scales' page intervals) to its own bounds and scrolls or
// zooms its scales with the wheel: option 0x100 lets the wheel scroll,
// 0x200 lets the wheel with exactly the Option key zoom. Abstract: the
// drawing and the reaction to scale messages belong to the subclass.

#include "widgets/panels/LPanel.h"
#include "widgets/scales/LScalable.h"

constexpr unsigned int kLPanelScalableOptionWheelScroll = 0x100;
constexpr unsigned int kLPanelScalableOptionWheelZoom = 0x200;
// The wheel's step grows with the gesture's speed up to this factor.
constexpr double kLPanelScalableMaxWheelAcceleration = 64.0;

class LPanelScalable : public LPanel, public LScalable
{
public:
    // The one scale by its orientation.
    LPanelScalable(LPanel* parent, LSharedScale* scale, unsigned int options);
    LPanelScalable(LPanel* parent, LSharedScale* x, LSharedScale* y, unsigned int options);
    // Leaves the scales before the panel part goes.
    ~LPanelScalable() override;

    bool DoWheelCatchSelf(AGPoint const& local) const override;
    void DoWheelEventSelf(LWheelEvent const& event) override;

    // The X page spread over r's width and the Y page over its height; the
    // page begin maps to 0, whatever r's origin. An axis without a scale (or
    // with an empty page) keeps scale 1 and offset 0.
    AGAffineTransform GetMapToCtxAFT() const { return GetMapToCtxAFT(GetLocalBounds()); }
    AGAffineTransform GetMapToCtxAFT(AGRect const& r) const;
    // The full or page intervals as {x.beg, y.beg, x.end, y.end}; an axis
    // without a scale takes the local bounds' extent.
    AGRect GetFullMapBounds() const;
    AGRect GetPageMapBounds() const;
    // Set the X interval from (x1, x2) and the Y one from (y1, y2); true
    // when either changed. No message is sent.
    virtual bool SetFullMapBounds(AGRect const& bounds);
    virtual bool SetPageMapBounds(AGRect const& bounds);

    double GetWheelAcceleration() const { return fWheelAcceleration; }

private:
    bool IsScaleValid(LSharedScale const* scale) const;
    void DoWheelZoom(LWheelEvent const& event);
    void DoWheelScroll(LWheelEvent const& event);

    double fWheelAcceleration = 1.0;
};
