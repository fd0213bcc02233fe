/*
 * Feeds one LRenderer from the frame timer, the toolkit's mouse callbacks and the native view's
 * size and paint calls. DoFrame runs the renderer's scheduled work and at most asks for a
 * redisplay; drawing comes later, through nativeViewPaint. Mouse events have their states,
 * modifiers and positions converted on the way. The renderer must live within the lifetime of the
 * view, which the base class creates and deletes.
 */
#include "app/documents/CRendererBridgeStandIn.h"

#include "app/documents/CDocWindow.h"
#include "app/shell/CWidgetServices.h"
#include "engine/preferences/QVPrefs.h"
#include "widgets/events/LKeyEvent.h"
#include "widgets/renderer/LRenderer.h"
#include "widgets/services/LWidgetServices.h"

#include <algorithm>

namespace {

LKeyModifier ToModifiers(juce::ModifierKeys const& keys)
{
    return CWidgetServices::ModifierBits(keys.isShiftDown(), keys.isAltDown(), keys.isCommandDown());
}

}  // namespace

CRendererBridgeStandIn::CRendererBridgeStandIn(CDocument*, CDocWindow* window) : JCNativeComponent(window)
{
    setName("DocumentView");
    setInterceptsMouseClicks(true, false);
    setMouseClickGrabsKeyboardFocus(true);
    setWantsKeyboardFocus(true);
    // The appearance centre builds its GL pictures in the view's context.
    activateGPort();
    mRenderer = std::make_unique<LRenderer>(0u, true);
    deactivateGPort();
    setNativeViewBackground(mRenderer->GetAppearCenter().GetMainBackgroundColor());
    // Started last, because each tick uses mRenderer without a null check.
    startTimer(FrameIntervalMs(QVPrefs::sShared.GetGuiFramesPerSecond()));
}

CRendererBridgeStandIn::~CRendererBridgeStandIn()
{
    stopTimer();
    // The appearance centre releases its GL pictures in the view's context.
    activateGPort();
    // Released here rather than with the members, so that it happens while the context is current
    // and the base class still has its view.
    mRenderer.reset();
    deactivateGPort();
}

int CRendererBridgeStandIn::FrameIntervalMs(unsigned int framesPerSecond)
{
    // Dividing by zero would give infinity, which has no defined conversion to int.
    if (framesPerSecond == 0)
        return 5;
    // Adding 0.5 before the truncation rounds to nearest: 60 gives 16.67 and so 17; 240 gives 4,
    // which the floor below raises to 5.
    int const rounded = static_cast<int>(1000.0 / framesPerSecond + 0.5);
    return std::max(5, rounded);
}

void CRendererBridgeStandIn::DoFrame()
{
    double const now = LGetCurrentTime();
    LKeyModifier const modifiers = LKeyGetCurrentModifiers();
    activateGPort();
    mRenderer->DoScheduleAll(now, modifiers);
    if (mRenderer->IsShouldRefresh())
        repaint();
    deactivateGPort();
}

bool CRendererBridgeStandIn::IsMasterModeLocked() const { return mRenderer->GetMasterMode() > 0; }

void CRendererBridgeStandIn::nativeViewResized(AGSize const& size)
{
    mRenderer->ResizeRenderer(AGRect{0.0, 0.0, size.width, size.height});
}

void CRendererBridgeStandIn::nativeViewPaint(AGLContext const& context) { mRenderer->DrawRenderer(context); }

// At a height of 600, a toolkit y of 10 becomes 590. A drag that leaves through the bottom edge
// gives a negative y.
AGPoint CRendererBridgeStandIn::ToViewPoint(juce::Point<int> position) const
{
    return AGPoint{static_cast<double>(position.x), static_cast<double>(getHeight() - position.y)};
}

void CRendererBridgeStandIn::mouseEvent(JCMouseEvent const& event)
{
    LTouchState state = 0;
    switch (event.getState()) {
    case kJCMouseStateDown:
        state = kLTouchDown;
        break;
    case kJCMouseStateDrag:
        state = kLTouchDrag;
        break;
    case kJCMouseStateUp:
        state = kLTouchUp;
        break;
    case kJCMouseStateDoubleClick:
        state = kLTouchRepeatedClick;
        break;
    // Enter, move and exit go through mouseMoved, so the initial state 0 does not reach the
    // renderer.
    default:
        return;
    }
    unsigned int const clicks = static_cast<unsigned int>(std::max(1, event.getNumberOfClicks()));
    activateGPort();
    mRenderer->DoTouchEvent(state, clicks, ToModifiers(event.getModifiers()), ToViewPoint(event.getPosition()),
                            LGetCurrentTime());
    deactivateGPort();
}

void CRendererBridgeStandIn::mouseMoved(JCMouseEvent const& event)
{
    LTouchState state = 0;
    switch (event.getState()) {
    case kJCMouseStateEnter:
        state = kLTouchEnter;
        break;
    case kJCMouseStateMove:
        state = kLTouchMove;
        break;
    case kJCMouseStateExit:
        state = kLTouchExit;
        break;
    default:
        return;
    }
    activateGPort();
    mRenderer->DoMouseMove(state, ToModifiers(event.getModifiers()), ToViewPoint(event.getPosition()),
                           LGetCurrentTime());
    deactivateGPort();
}
