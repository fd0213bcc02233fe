#pragma once

// A widget renderer as the renderer bridge's input conversions see it, with
// no window: tests feed the conversions (keys, mouse, files dragged in from
// the system) and the renderer gets what the bridge would pass it.

#include "viewhost/bridge/CRendererBridgeInput.h"
#include "widgets/renderer/LRenderer.h"

class CRendererInputTarget : public CRendererBridgeTarget
{
public:
    explicit CRendererInputTarget(LRenderer* renderer) : fRenderer(renderer) {}

    bool DoKeyPressedOrReleased(LKeyEvent const& event) override { return fRenderer->DoKeyPressedOrReleased(event); }
    void DoTouchEvent(LTouchState state, unsigned int clicks, LKeyModifier mods, AGPoint p, double time) override
    {
        fRenderer->DoTouchEvent(state, clicks, mods, p, time);
    }
    void DoMouseMove(LTouchState state, LKeyModifier mods, AGPoint p, double time) override
    {
        fRenderer->DoMouseMove(state, mods, p, time);
    }
    void DoWheelEvent(AGPoint delta, bool smooth, LKeyModifier mods, AGPoint p, double time) override
    {
        fRenderer->DoWheelEvent(delta, smooth, mods, p, time);
    }
    bool StartDragFilesFromSystem(AKFilePathArray const& paths, AGPoint p) override
    {
        return fRenderer->StartDragFilesFromSystem(paths, p);
    }
    bool IsKeyCurrentlyDown(int) const override { return false; }
    unsigned int GetCurrentToolkitModifiers() const override { return 0; }

private:
    LRenderer* fRenderer;
};
