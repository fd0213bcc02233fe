/*
 * Plays the refused-drop animation over the controls by handing start, frames and drawing to
 * fDropAbort and asking for a redraw when it reports a change.
 */
#include "widgets/drawers/LLayerControls.h"

#include "widgets/renderer/LRenderer.h"

LLayerControls::LLayerControls(LMainPanel* parent, unsigned int options)
    : LPanel(static_cast<LPanel*>(parent), options | kLPanelOptionDrawPost), LAnimated(LPanel::GetRenderer())
{
    if (LAppearenceCenter const* center = AppearCenter())
        fDropAbort.ReloadImages(*center);
}

bool LLayerControls::DoAnimatedDropAborted(AGPoint const& windowPosition)
{
    // The running test comes first, so a second refusal does not reach Start and the current
    // animation goes on undisturbed.
    if (fDropAbort.IsRunning() || !fDropAbort.Start(ConvertCoordinatesFromWindow(windowPosition)))
        return false;
    SetShouldRefresh();
    return true;
}

void LLayerControls::DrawPanelPostSelf(AGLContext const& context) const
{
    if (fDropAbort.IsRunning())
        fDropAbort.Draw(context);
}

void LLayerControls::ListenToAnimation(LAnimation* animation, LMessage const* message)
{
    if (fDropAbort.Animate(animation, message))
        SetShouldRefresh();
}
