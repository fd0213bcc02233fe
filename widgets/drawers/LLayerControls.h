#pragma once

// LLayerControls: the panel above the slates layer that holds the drawers
// and the other controls, and shows the animation of a refused drop.
// Abstract: the owner draws the controls.

#include "foundation/geometry/AGRect.h"
#include "widgets/animations/LAnimatorTimed.h"
#include "widgets/panels/LPanel.h"
#include "widgets/schedule/LAnimated.h"

class LLayerControls : public LPanel, public LAnimated
{
public:
    LLayerControls(LMainPanel* parent, unsigned int options);

    // At a window point; ignored while one runs.
    bool DoAnimatedDropAborted(AGPoint const& windowPosition);
    void DrawPanelPostSelf(AGLContext const& context) const override;
    void ListenToAnimation(LAnimation* animation, LMessage const* message) override;

    LAnimatorLayerDropAbort const& GetDropAbortAnimator() const { return fDropAbort; }

private:
    LAnimatorLayerDropAbort fDropAbort{this};
};
