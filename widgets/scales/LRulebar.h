#pragma once

// LRulebar: the ruler panel along a shared scale. It shows the scale's page
// in the unit of the scale's rule-bar style, drawn off screen into tiles of
// a scrolled texture cache, so that scrolling redraws only the newly
// uncovered page. Dragging along the bar zooms the scale (away from the
// bar's start zooms in), a double click zooms to fit, and the wheel scrolls
// or, with the Option key, zooms.
//
// A vertical bar draws the same horizontal bar turned a quarter turn: its
// length runs upwards and the ticks hang from its left side.

#include "foundation/geometry/AGRect.h"
#include "graphics/gl/AGLImageCacheScrolled.h"
#include "widgets/appearance/LAppearTimedIndicator.h"
#include "widgets/appearance/LAppearenceClient.h"
#include "widgets/scales/LPanelScalable.h"

class AGContext;
class AGFont;

// Option of the widgets that leaves out the border.
constexpr unsigned int kLRulebarOptionNoBorder = 0x2;
// Positions closer than this to the bar's start count as this far, so that
// the zoom coefficient stays finite.
constexpr double kLRulebarZoomMinimumDistance = 8.0;

// The labels' font: "Lucida Grande" at 8 points.
AGFont const& LRulebarTextFont();

class LRulebar : public LPanelScalable, public LAppearenceClient
{
public:
    // A rule bar needs a scale: its drawing reads the scale's style.
    LRulebar(LPanel* parent, LSharedScale* scale, AKString const& styleName);
    ~LRulebar() override;

    void ResizePanelSelf() override;
    void VisibleOrEnabledStateHasChangedSelf() override;
    void DrawPanelSelf(AGLContext const& context) const override;
    void ReleaseImageCachesSelf() const override { fCache.LowInvalidate(); }
    bool DoTouchCatchSelf(AGPoint const& local, unsigned int clicks, LKeyModifier mods,
                          LTouchEventRequire* require) const override;
    void DoTouchEventSelf(LTouchEvent const& event) override;
    void ListenToSharedScale(LScalable* sender, LSharedScale* scale, LMessage const* message) override;
    void ListenToAppearenceChanged() override;

    // The cache's drawing procedure; data is the rule bar.
    static void LowDrawContentProc(AGContext const& context, double pixelsPerPoint, AGRect const& bounds,
                                   AGRect const& content, void const* data);
    // One tile: the bar over the content's x range, without unit label or
    // frame.
    void LowDrawContent(AGContext const& context, AGRect const& bounds, AGRect const& content) const;

    AGLImageCacheScrolled const& GetCache() const { return fCache; }
    AGInterval const& GetZoomReference() const { return fZoomReference; }
    // Tiles drawn since construction.
    unsigned int GetTileRenderCount() const { return fTileRenderCount; }

private:
    bool IsHorizontalBar() const;
    // Covers the labels the page's edges cut, in the bar's own rectangle.
    void LowHideCutLabels(AGLContext const& context, AGRect const& bar) const;
    // The touch's distance from the bar's start along its axis, held within
    // [8, twice the bar's length].
    double ZoomDistance(AGPoint const& local) const;

    LAppearRulebar fAppearence;
    AGLImageCacheScrolled fCache;
    AGInterval fZoomReference = kAGNullInterval;
    mutable unsigned int fTileRenderCount = 0;
};
