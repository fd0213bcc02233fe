#pragma once

// CRendererLayers: what the document renderer asks of its two layers (the
// layer of slates and the control layer): drawers, tooltips, zoom, the
// layer's centre and the slates of sequences. Until those layers are built
// the renderer uses this base, whose answers are those of an empty layer
// with every drawer closed; tests install fakes.

#include "foundation/geometry/AGRect.h"
#include "foundation/text/AKString.h"
#include "tree/nodes/AKNodeID.h"

#include <vector>

class LSlate;
class QVObjectPoolable;

class CRendererLayers
{
public:
    virtual ~CRendererLayers() = default;

    // --- Control layer ---

    // Closes the next open drawer; false when none was open.
    virtual bool DoAnimatedCloseNextDrawer() { return false; }
    virtual bool IsCommandsDrawerOpened() const { return false; }
    virtual bool IsSuppliesDrawerOpened() const { return false; }
    virtual void DoAnimatedToggleShowHideCommands() {}
    virtual void DoAnimatedToggleShowHideSupplies() {}
    // The null point hides the tooltip.
    virtual void ShowTooltipAtPos(AGPoint const&) {}
    virtual void DoAnimatedShowFloatHelper(AKString const&, bool) {}
    virtual void DoAnimatedDropAborted(AGPoint const&) {}
    // The command popup for an object dragged from a panel.
    virtual void DoAnimatedShowFloatPopupCmd(QVObjectPoolable*, AKString const&, AGPoint const&) {}
    // Adds the window frames of the controls that stand over the view
    // (buttons, openers, open drawers): new slates keep clear of them.
    virtual void GatherControlWindowFrames(std::vector<AGRect>*) const {}

    // --- Layer of slates ---

    // The centre of the layer in view (layer units).
    virtual AGPoint GetLayerCenter() const { return AGPoint{50000.0, 50000.0}; }
    virtual void DoAnimatedZoomDefault() {}
    virtual void DoAnimatedZoomIn() {}
    virtual void DoAnimatedZoomOut() {}
    virtual bool DoAnimatedRevealPanel(AKNodeID) { return false; }
    // The slate of the sequence (needed to hold it exclusively); null
    // without one.
    virtual LSlate* FindSequenceSlate(AKNodeID) const { return nullptr; }
    // The duration of the time the sequence's slate shows; 0 without slate.
    virtual double GetCurrentViewedDuration(AKNodeID) const { return 0.0; }
    // Moves the sequence slate's inspector tab; false without slate.
    virtual bool IncrementInspextRubricTab(AKNodeID, int) { return false; }
};
