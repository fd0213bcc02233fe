#pragma once

// CPanelMiniViewer: the miniature of the layer of slates. Every visible
// slate is a filled outline, the slates of sequences sounding in the last
// audio block are green, and the part of the layer the window shows is a
// frame; dragging the frame moves the view over the layer. The outlines
// are kept in two precomputed paths rebuilt only when a slate's place, the
// number of slates or a slate's sounding state changes; the fit into the
// panel is recomputed every frame.

#include "graphics/gl/AGLPath.h"
#include "widgets/appearance/LAppearence.h"
#include "widgets/appearance/LAppearenceClient.h"
#include "widgets/geometry/LGeoPlace.h"
#include "widgets/panels/LPanel.h"

#include <vector>

class LLayerSlates;

class CAppearPanelMiniViewer : public LAppearBase
{};

class CPanelMiniViewer : public LPanel, public LAppearenceClient
{
public:
    CPanelMiniViewer(LPanel* parent, LLayerSlates* layer, AKString const& style);

    // The fit of the layer into the panel (after the layer's rotation) and
    // the viewed frame in the panel, as last drawn; all zero when nothing
    // was shown.
    AGAffineTransform const& GetMiniatureTransform() const { return fTransform; }
    AGRect const& GetViewedZone() const { return fViewedZone; }
    bool IsDragging() const { return fDragging; }
    // How many times each path was built (the sounding slates alone may
    // be rebuilt without the others).
    unsigned int GetAllPathBuilds() const { return fAllBuilds; }
    unsigned int GetSoundingPathBuilds() const { return fSoundingBuilds; }
    AGLPath const& GetAllPath() const { return fAllPath; }
    AGLPath const& GetSoundingPath() const { return fSoundingPath; }

    // The transform and frame for the current layer and size, the paths
    // brought up to date: what every frame does before drawing.
    void UpdateGeometry() const;

    void DrawPanelSelf(AGLContext const& context) const override;
    bool DoTouchCatchSelf(AGPoint const& local, unsigned int clicks, LKeyModifier mods,
                          LTouchEventRequire* require) const override;
    void DoTouchEventSelf(LTouchEvent const& event) override;
    void ResizePanelSelf() override {}
    void ListenToAppearenceChanged() override { SetShouldRefresh(); }

private:
    void UpdatePaths() const;
    void BuildPaths(bool all, bool sounding) const;

    LLayerSlates* fLayer;
    CAppearPanelMiniViewer fAppearence;
    mutable AGAffineTransform fTransform = kAGNullAffineTransform;
    mutable AGRect fViewedZone = kAGNullRect;
    bool fDragging = false;
    AGPoint fDragCentre = kAGNullPoint;
    mutable std::vector<LGeoPlace> fPlaces;
    mutable std::vector<int> fStates;
    mutable AGLPath fAllPath;
    mutable AGLPath fSoundingPath;
    mutable unsigned int fAllBuilds = 0;
    mutable unsigned int fSoundingBuilds = 0;
};
