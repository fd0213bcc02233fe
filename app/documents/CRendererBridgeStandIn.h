#pragma once

// CRendererBridgeStandIn: the document view of this layer, until the
// document view library installs its own through CDocViewFactory. An
// OpenGL view host whose frame timer runs a widget renderer with an empty
// main panel: the window shows the main background and the FPS gauges when
// the preferences ask for them. Mouse events reach the renderer; it answers
// no command and no key, so the window's command keys work. Every renderer
// call that may draw or create or release GL objects (creation, frames,
// input, destruction) runs with the view's context current. Main thread
// only.

#include "app/documents/CDocViewBridge.h"
#include "app/glview/JCNativeComponent.h"

#include <juce_events/juce_events.h>

#include <memory>

class LRenderer;

class CRendererBridgeStandIn : public JCNativeComponent, public CDocViewBridge, private juce::Timer
{
public:
    CRendererBridgeStandIn(CDocument* document, CDocWindow* window);
    ~CRendererBridgeStandIn() override;

    // The frame timer's period for a frame rate: 1000 / rate rounded, at
    // least 5 ms (a rate of 0 gives 5 ms).
    static int FrameIntervalMs(unsigned int framesPerSecond);

    // One frame: the renderer's scheduled work, then a redisplay when it
    // asks for one. The timer calls it.
    void DoFrame();

    LRenderer* GetRenderer() const { return mRenderer.get(); }
    int GetFrameIntervalMs() const { return getTimerInterval(); }

    bool IsMasterModeLocked() const override;

    void nativeViewResized(AGSize const& size) override;
    void nativeViewPaint(AGLContext const& context) override;
    void mouseEvent(JCMouseEvent const& event) override;
    void mouseMoved(JCMouseEvent const& event) override;

private:
    void timerCallback() override { DoFrame(); }
    // A toolkit position in the view's coordinates (origin bottom left).
    AGPoint ToViewPoint(juce::Point<int> position) const;

    std::unique_ptr<LRenderer> mRenderer;
};
