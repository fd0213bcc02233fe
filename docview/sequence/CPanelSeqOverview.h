#pragma once

// CPanelSeqOverview: a thin strip under a sequence's tracks showing the
// whole sequence with its players and time selection, and a knob framing
// the visible page of the sequence's time scale. Dragging the knob scrolls
// the page by the same fraction of the sequence as the drag is of the
// strip. Message thread only.

#include "engine/objects/QVObjectLink.h"
#include "foundation/geometry/AGRect.h"
#include "widgets/scales/LPanelScalable.h"

class QVObjectSequence;

// Grey 0xDC at alpha 0xDC: the knob's outline.
constexpr AGColor kCSeqOverviewKnobColor = AGColor(0xDCDCDCDCu);
constexpr unsigned int kCSeqOverviewTooltip = 20;

class CPanelSeqOverview : public LPanelScalable
{
public:
    CPanelSeqOverview(LPanel* parent, LSharedScale* time, QVObjectSequence* sequence);

    // Empty (all zero) when the page shows the whole sequence or the scale
    // is not valid.
    AGRect const& GetKnobBounds() const { return fKnob; }
    bool IsGrabbed() const { return fGrabbed; }
    // The knob for these local bounds, full and page intervals.
    static AGRect ComputeKnobBounds(AGRect const& bounds, AGInterval const& full, AGInterval const& page);

    void ResizePanelSelf() override;
    void DrawPanelSelf(AGLContext const& context) const override;
    bool DoTouchCatchSelf(AGPoint const& local, unsigned int clicks, LKeyModifier mods,
                          LTouchEventRequire* require) const override;
    void DoTouchEventSelf(LTouchEvent const& event) override;
    void ListenToSharedScale(LScalable* sender, LSharedScale* scale, LMessage const* message) override;

private:
    void LowUpdateKnobBounds();
    void EndGrab();

    QVObjectLink<QVObjectSequence> fSequence;
    AGRect fKnob = AGRect{0.0, 0.0, 0.0, 0.0};
    bool fGrabbed = false;
    AGInterval fGrabPage = AGInterval{0.0, 0.0};
};
