#pragma once

// The native OpenGL view of a JCNativeComponent, and the only functions
// through which the program touches it.
//
// On X11 the view is a child window of the toolkit window's (the peer's
// native window), made on the views' own display connection (apart from the
// toolkit's, shared by all views and kept open once opened), with a
// double-buffered RGBA visual and a legacy GLX context of its own. It
// selects exposure and structure events only: the pointer and the keys go
// to the toolkit's window beneath. Its GL context is made current on the
// message thread and stays current, as the drawing code expects (display
// lists built by path constructors, texture uploads, schedule work between
// frames). A display builds the drawing context for the view's size in
// points, tells the owner when that size changed (JCNativeViewFrame), lets
// it paint and swaps the buffers.
//
// Before its owner is in a window on screen the view's window waits,
// unmapped, under the screen's root window; its context works already.
//
// The window's background is the colour the owner's drawing clears to, and
// it keeps its pixels at its top left when its size changes: where the
// server shows the view before the next frame (mapped, grown, uncovered) it
// shows that colour or the view's last frame, never what lay there before.

#include "foundation/geometry/AGRect.h"

struct JCNativeView;
class JCNativeComponent;
namespace juce {
class TopLevelWindow;
}

// A view for the owner; the window is not used. The caller owns the result.
// Without an X display or GLX the view exists without a context (logged).
JCNativeView* JCNativeViewCreate(JCNativeComponent* owner, juce::TopLevelWindow* window);
// Nothing for null.
void JCNativeViewDelete(JCNativeView* view);

// Makes the view's context current; false without a view or context.
bool JCNativeViewActivateGPort(JCNativeView* view);
// Nothing: the context stays current.
void JCNativeViewDeactivateGPort(JCNativeView* view);

// The colour the server fills the view's window with until a frame is
// drawn there (alpha ignored); black until set. Nothing for null.
void JCNativeViewSetBackground(JCNativeView* view, AGColor const& colour);

// Asks for one display of the whole view, soon, on the message thread;
// requests made meanwhile are one display. Nothing for null.
void JCNativeViewRepaint(JCNativeView* view);
// Displays the view now when its window is on screen (what an exposure of
// the window does); nothing otherwise.
void JCNativeViewDisplay(JCNativeView* view);

// With a mouse button held: a fresh temporary folder is given to the
// owner's completeDragFileToSystem, and what it wrote there is dragged to
// the system. False, writing nothing, when no button is held; false when
// the owner wrote nothing or the drag did not start, and when no folder can
// be made (the owner is then given the default, empty folder). The type
// names the file's kind (null for none); the dragged files carry their own
// names.
bool JCNativeViewStartDragFileToSystem(JCNativeView* view, char const* fileType);

// Where the view sits: under the native window `parent` (a peer's native
// handle; null for none) at the rectangle in that window's pixels, its
// drawable size in points, and whether it shows. A view without parent or
// without area is hidden.
struct JCNativeViewPlacement {
    void* parent = nullptr;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    AGSize size{0, 0};
    bool visible = false;
};
void JCNativeViewPlace(JCNativeView* view, JCNativeViewPlacement const& placement);

// The view's own X window (0 when it has none), for the owner and tests.
unsigned long JCNativeViewGetWindowID(JCNativeView const* view);
