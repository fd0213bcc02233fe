#pragma once

// LAnimatorLayerGotoAndRevealPanel: brings the slate of a user into view
// and frames it. When the slate lies well inside the viewed part of the
// layer (or the layer may not move), the panel reveals itself at once;
// otherwise the layer glides to the slate first and the reveal waits for
// the end of that move ('ALGm' from a dead placement animation).
//
// The slates layer answers through LGotoAndRevealLayer, and the panels of
// its slates through LGotoAndRevealPanel.

#include "foundation/geometry/AGRect.h"
#include "widgets/geometry/LGeoPlace.h"
#include "widgets/panels/LMessage.h"

class LAnimation;
class LRenderer;

constexpr unsigned int kLAnimatorGotoMessage = LFourCC("ALGm");
// No pending user.
constexpr int kLGotoAndRevealNoUser = 0;

class LGotoAndRevealPanel
{
public:
    virtual ~LGotoAndRevealPanel() = default;
    // Whether the panel shows a slate, and the slate's origin in the layer.
    virtual bool HasSlate() const = 0;
    virtual AGPoint GetSlateOrigin() const = 0;
    virtual bool DoAnimatedRevealPanel() = 0;
};

class LGotoAndRevealLayer
{
public:
    virtual ~LGotoAndRevealLayer() = default;
    // The panel of the slate of that user, or null; a slate that left the
    // panel unbuilt builds its content first (the panel is revealed).
    virtual LGotoAndRevealPanel* EnsurePanelForSlateByUserID(int userID) = 0;
    // The master mode lives in the renderer; null without one.
    virtual LRenderer* GetGotoRenderer() const = 0;
    virtual LGeoConstraint GetLayerConstraint() const = 0;
    // The part of the layer in view, in layer coordinates.
    virtual AGRect GetCurrentViewedBounds() const = 0;
    // Moves the layer so that the point comes into view ('ALGm' messages).
    virtual bool DoAnimatedGoto(AGPoint const& origin) = 0;
};

class LAnimatorLayerGotoAndRevealPanel
{
public:
    explicit LAnimatorLayerGotoAndRevealPanel(LGotoAndRevealLayer* layer) : fLayer(layer) {}

    // False for a user below 1, while a reveal is pending, and when the user
    // has no panel with a slate; otherwise the reveal's or the move's answer.
    bool MetaStart(int userID);
    // True for 'ALGm'; at the end of the layer's move the pending panel
    // reveals itself.
    bool MetaAnimate(LAnimation* animation, LMessage const* message);

    int GetPendingUserID() const { return fPendingUserID; }

private:
    LGotoAndRevealLayer* fLayer;
    int fPendingUserID = kLGotoAndRevealNoUser;
};
