/*
 * Ties a toolkit component to the JCNativeView it owns. Placement, background and redisplay
 * requests go down to the view, while mouse callbacks are wrapped with their state and go to the
 * subclass through mouseEvent or mouseMoved. A nested watcher reports changes of place, window or
 * visibility, and followComponent answers each by working out the whole placement again. The view
 * pointer is shared by nearly all of this; it is set once at creation and cleared at destruction.
 */
#include "app/glview/JCNativeComponent.h"

#include "app/glview/JCNativeView.h"
#include "app/glview/JCNativeViewDrag.h"

// Keeps the view over the component: its place in the toolkit window, the
// toolkit window it is under, and whether it shows.
class JCNativeComponent::Follower : public juce::ComponentMovementWatcher
{
public:
    // The toolkit's watcher also follows the component's parents, so moving or hiding a container
    // updates the view even when the component's own bounds stay the same.
    explicit Follower(JCNativeComponent& owner) : juce::ComponentMovementWatcher(&owner), mOwner(owner) {}

    void componentMovedOrResized(bool, bool) override { mOwner.followComponent(); }
    void componentPeerChanged() override { mOwner.followComponent(); }
    void componentVisibilityChanged() override { mOwner.followComponent(); }

    using juce::ComponentMovementWatcher::componentMovedOrResized;
    using juce::ComponentMovementWatcher::componentVisibilityChanged;

private:
    JCNativeComponent& mOwner;
};

JCNativeComponent::JCNativeComponent(juce::TopLevelWindow* window)
{
    setPaintingIsUnclipped(true);
    completeCreationLow(window);
}

JCNativeComponent::~JCNativeComponent()
{
    // The watcher goes first, so that no callback can try to place a view that is being deleted.
    mFollower.reset();
    if (mNativeView != nullptr) {
        JCNativeView* const view = mNativeView;
        mNativeView = nullptr;
        JCNativeViewDelete(view);
    }
}

bool JCNativeComponent::completeCreationLow(juce::TopLevelWindow* window)
{
    // A second call changes nothing: the first view and window are kept.
    if (mNativeView == nullptr) {
        mTopLevelWindow = window;
        mNativeView = JCNativeViewCreate(this, window);
        JCNativeViewSetBackground(mNativeView, mBackground);
        mFollower = std::make_unique<Follower>(*this);
        // During construction this reaches the empty version in this class, since a subclass's
        // override is not yet in effect.
        resized();
        followComponent();
    }
    return mNativeView != nullptr;
}

void JCNativeComponent::followComponent()
{
    if (mNativeView == nullptr)
        return;
    JCNativeViewPlacement placement;
    if (juce::ComponentPeer* const peer = getPeer()) {
        juce::Rectangle<float> const area = peer->getComponent().getLocalArea(this, getLocalBounds().toFloat());
        // The native window is placed in physical pixels, but the drawing size stays in points. At
        // a scale of 1.5, an area at 10, 20 of 400 by 300 is placed at 15, 30 with 600 by 450
        // pixels, and size remains 400 by 300.
        juce::Rectangle<int> const pixels = (area * float(peer->getPlatformScaleFactor())).toNearestInt();
        placement.parent = peer->getNativeHandle();
        placement.x = pixels.getX();
        placement.y = pixels.getY();
        placement.width = pixels.getWidth();
        placement.height = pixels.getHeight();
        placement.size = AGSize{area.getWidth(), area.getHeight()};
        placement.visible = isShowing();
    }
    JCNativeViewPlace(mNativeView, placement);
}

bool JCNativeComponent::activateGPort() { return JCNativeViewActivateGPort(mNativeView); }

void JCNativeComponent::deactivateGPort() { JCNativeViewDeactivateGPort(mNativeView); }

void JCNativeComponent::setNativeViewBackground(AGColor const& colour)
{
    mBackground = colour;
    JCNativeViewSetBackground(mNativeView, colour);
    // none
    juce::Component::repaint();
}

bool JCNativeComponent::startDragFileToSystem(void* owner, char const* type)
{
    // The pointer must have been a JCNativeComponent pointer when it was turned into void; a cast
    // from void makes no adjustment for a subclass with several bases.
    auto* const component = static_cast<JCNativeComponent*>(owner);
    return component != nullptr && JCNativeViewStartDragFileToSystem(component->mNativeView, type);
}

void JCNativeComponent::repaint() { JCNativeViewRepaint(mNativeView); }

void JCNativeComponent::repaint(int, int, int, int) { JCNativeViewRepaint(mNativeView); }

void JCNativeComponent::repaint(juce::Rectangle<int> const&) { JCNativeViewRepaint(mNativeView); }

void JCNativeComponent::mouseMoved(JCMouseEvent const&) {}

void JCNativeComponent::completeDragFileToSystem(juce::File const&) {}

void JCNativeComponent::paint(juce::Graphics& g)
{
    // Its bounds only: the painting is unclipped.
    g.setColour(juce::Colour(static_cast<juce::uint8>(mBackground.GetRed()),
                             static_cast<juce::uint8>(mBackground.GetGreen()),
                             static_cast<juce::uint8>(mBackground.GetBlue())));
    g.fillRect(getLocalBounds());
    // This reaches the native view only. A toolkit repaint here would schedule another paint each
    // time, without end.
    JCNativeViewRepaint(mNativeView);
}

void JCNativeComponent::resized() {}

void JCNativeComponent::visibilityChanged() {}

void JCNativeComponent::mouseEnter(juce::MouseEvent const& event)
{
    mouseMoved(JCMouseEvent(event, kJCMouseStateEnter));
}

void JCNativeComponent::mouseMove(juce::MouseEvent const& event) { mouseMoved(JCMouseEvent(event, kJCMouseStateMove)); }

void JCNativeComponent::mouseExit(juce::MouseEvent const& event) { mouseMoved(JCMouseEvent(event, kJCMouseStateExit)); }

void JCNativeComponent::mouseDown(juce::MouseEvent const& event)
{
    mouseEventLow(JCMouseEvent(event, kJCMouseStateDown));
}

void JCNativeComponent::mouseDrag(juce::MouseEvent const& event)
{
    mouseEventLow(JCMouseEvent(event, kJCMouseStateDrag));
}

void JCNativeComponent::mouseUp(juce::MouseEvent const& event)
{
    // A drag to the system started by the press ends with its release.
    JCEndDragFileToSystem(*this);
    mouseEventLow(JCMouseEvent(event, kJCMouseStateUp));
}

void JCNativeComponent::mouseDoubleClick(juce::MouseEvent const& event)
{
    mouseEventLow(JCMouseEvent(event, kJCMouseStateDoubleClick));
}

void JCNativeComponent::mouseEventLow(JCMouseEvent const& event)
{
    // After a press at 40, 30 a drag event still at 40, 30 is dropped, and one at 41, 30 passes.
    // Going back to 40, 30 passes too, since only the latest position is compared.
    if (event.getState() == kJCMouseStateDrag && event.getPosition() == mLastMousePosition)
        return;
    mLastMousePosition = event.getPosition();
    mouseEvent(event);
}
