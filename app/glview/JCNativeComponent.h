#pragma once

// JCNativeComponent: the toolkit component that hosts a native OpenGL view
// (JCNativeView) in a toolkit window. The document view is drawn with
// OpenGL by the widget layer, not by the toolkit's painting: this component
// creates the view, keeps it over its own bounds in the window, makes the
// view's GL context current around drawing work, turns every repaint
// request into a redisplay of the whole view, passes the toolkit's mouse
// callbacks on as JCMouseEvents, and starts drags of files to the system.
//
// It is abstract: a subclass supplies the size, paint and mouse operations.
// Everything runs on the message thread.
//
// The view is a window of its own under the toolkit window's; it takes no
// input, so mouse and keys reach the toolkit and this component as usual.

#include "app/toolkit/JCMouseEvent.h"
#include "foundation/geometry/AGRect.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

struct JCNativeView;
class AGLContext;

class JCNativeComponent : public juce::Component
{
public:
    // Marks the painting as unclipped and creates the view at once.
    explicit JCNativeComponent(juce::TopLevelWindow* window);
    ~JCNativeComponent() override;

    JCNativeComponent(JCNativeComponent const&) = delete;
    JCNativeComponent& operator=(JCNativeComponent const&) = delete;

    // When there is no view yet: remembers the window, creates the view and
    // places it. Returns whether a view exists.
    bool completeCreationLow(juce::TopLevelWindow* window);

    // Makes the view's GL context current (it then stays current); false
    // without a view or without a context, and the caller skips its GL work.
    bool activateGPort();
    // After such work; the context stays current.
    void deactivateGPort();

    // The colour the owner's frames clear to (black until set): the view's
    // window shows it until a frame is drawn there, and the component
    // paints it in the toolkit window beneath the view, where the picture
    // of a window about to be shown is taken from.
    void setNativeViewBackground(AGColor const& colour);

    // `owner` is a JCNativeComponent. When a mouse button is held (a drag
    // under way), writes the file into a fresh temporary folder through the
    // owner's completeDragFileToSystem, then drags what was written there to
    // the system. Returns whether the drag started; the file stays written
    // even when the drop is cancelled. A plain function, to be handed to the
    // widget layer as a callback with its context.
    static bool startDragFileToSystem(void* owner, char const* type);

    // --- Operations added to the toolkit component's ---

    // The view's drawable size in points changed (the viewport is set).
    virtual void nativeViewResized(AGSize const& size) = 0;
    // Draws one frame with the context, which is current.
    virtual void nativeViewPaint(AGLContext const& context) = 0;
    // Each asks the view to redisplay as a whole (the area is not used);
    // nothing without a view.
    virtual void repaint();
    virtual void repaint(int x, int y, int width, int height);
    virtual void repaint(juce::Rectangle<int> const& area);
    // Down, drag, up and double-click events.
    virtual void mouseEvent(JCMouseEvent const& event) = 0;
    // Enter, move and exit events; nothing by default.
    virtual void mouseMoved(JCMouseEvent const& event);
    // A drag of a file to the system asks for the file in `folder` (the
    // default, empty file when no folder could be made); nothing by default.
    virtual void completeDragFileToSystem(juce::File const& folder);

    // --- Toolkit operations ---

    // Fills the component with the view's background and asks the view to
    // redisplay.
    void paint(juce::Graphics& g) override;
    // Nothing: the view follows the component's bounds by itself.
    void resized() override;
    void visibilityChanged() override;

    void mouseEnter(juce::MouseEvent const& event) override;
    void mouseMove(juce::MouseEvent const& event) override;
    void mouseExit(juce::MouseEvent const& event) override;
    void mouseDown(juce::MouseEvent const& event) override;
    void mouseDrag(juce::MouseEvent const& event) override;
    void mouseUp(juce::MouseEvent const& event) override;
    void mouseDoubleClick(juce::MouseEvent const& event) override;

    // The hosted view (null before creation).
    JCNativeView* getNativeView() const { return mNativeView; }

protected:
    // Drops a drag event at the last position; every other event becomes
    // the last position and goes to mouseEvent.
    void mouseEventLow(JCMouseEvent const& event);

private:
    class Follower;

    // Places the view over the component in its toolkit window.
    void followComponent();

    JCNativeView* mNativeView = nullptr;
    juce::TopLevelWindow* mTopLevelWindow = nullptr;
    juce::Point<int> mLastMousePosition;
    AGColor mBackground = AGColor::FromRGBA(0, 0, 0);
    std::unique_ptr<Follower> mFollower;
};
