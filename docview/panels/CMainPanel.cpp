/*
 * Builds the two layers of a document view and lays them out in unscaled units, under a transform
 * that magnifies them to the panel's real size.
 */
#include "docview/panels/CMainPanel.h"

#include "docview/drawers/CLayerControls.h"
#include "docview/layer/CLayerSlates.h"
#include "graphics/geometry/AGAffineTransform.h"
#include "widgets/renderer/LRenderer.h"

CMainPanel::CMainPanel(LRenderer* renderer) : LMainPanel(renderer)
{
    // The control layer is no listener: results stop at it.
    fLayerSlates = new CLayerSlates(this);
    fLayerControls = new CLayerControls(this, fLayerSlates);
    // Comes last because the layout dereferences both layers.
    ResizePanelSelf();
}

void CMainPanel::ResizePanelSelf()
{
    double const scale = GetRenderer() != nullptr ? GetRenderer()->GetMainScaleFactor() : 1.0;
    AGRect bounds = GetLocalBounds();
    AGAffineTransform transform = kAGAffineTransformIdentity;
    if (scale != 1.0) {
        // At scale 2, bounds of 1200 by 800 become 600 by 400, and the transform doubles them
        // again.
        bounds = AGRect{bounds.x1 / scale, bounds.y1 / scale, bounds.x2 / scale, bounds.y2 / scale};
        transform = AGAffineTransformMakeScale(scale, scale);
    }
    SetUserTransform(transform);
    fLayerControls->SetBounds(bounds);
    fLayerSlates->SetLayerViewedSize(AGSize{bounds.x2 - bounds.x1, bounds.y2 - bounds.y1}, true);
}

void CMainPanel::ListenToGandler(AKTreeActionParam const&) {}
