#include "docview/panels/CMainPanel.h"

#include "graphics/geometry/AGAffineTransform.h"
#include "widgets/renderer/LRenderer.h"

void CMainPanelLayer::DrawPanelSelf(AGLContext const&) const {}

void CMainPanelListeningLayer::ListenToGandler(AKTreeActionParam const&) {}

CMainPanel::CMainPanel(LRenderer* renderer) : LMainPanel(renderer)
{
    // The control layer is no listener: results stop at it.
    fLayerSlates = new CMainPanelListeningLayer(this);
    fLayerControls = new CMainPanelLayer(this);
    ResizePanelSelf();
}

void CMainPanel::ResizePanelSelf()
{
    double const scale = GetRenderer() != nullptr ? GetRenderer()->GetMainScaleFactor() : 1.0;
    AGRect bounds = GetLocalBounds();
    AGAffineTransform transform = kAGAffineTransformIdentity;
    if (scale != 1.0) {
        bounds = AGRect{bounds.x1 / scale, bounds.y1 / scale, bounds.x2 / scale, bounds.y2 / scale};
        transform = AGAffineTransformMakeScale(scale, scale);
    }
    SetUserTransform(transform);
    fLayerControls->SetBounds(bounds);
    fLayerSlates->SetBounds(AGRect{0.0, 0.0, bounds.x2 - bounds.x1, bounds.y2 - bounds.y1});
}

void CMainPanel::ListenToGandler(AKTreeActionParam const&) {}
