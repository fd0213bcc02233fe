#pragma once

// CMainPanel: the root panel of a document view. It holds the layer of
// slates and, above it, the control layer, and magnifies both by the
// renderer's main scale factor: the layers work in unscaled units on the
// main panel's bounds divided by the factor, and the main panel's user
// transform scales them back up. It passes command results down to the
// listeners below it.
//
// The layer of slates is told the size it views and the control layer its
// bounds by ResizePanelSelf.
//
// Message thread only.

#include "docview/panels/CGandlerListener.h"
#include "widgets/panels/LPanel.h"

class CLayerControls;
class CLayerSlates;
class LRenderer;

class CMainPanel : public LMainPanel, public CGandlerListener
{
public:
    // Records itself as the renderer's main panel (made without one), then
    // creates the layer of slates and the control layer, in that order.
    explicit CMainPanel(LRenderer* renderer);

    void ResizePanelSelf() override;
    void ListenToGandler(AKTreeActionParam const& param) override;

    CLayerSlates* GetLayerOfSlates() const { return fLayerSlates; }
    CLayerControls* GetControlLayer() const { return fLayerControls; }

private:
    CLayerSlates* fLayerSlates;
    CLayerControls* fLayerControls;
};
