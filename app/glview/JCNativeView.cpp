#include "app/glview/JCNativeView.h"

#include "app/glview/JCNativeComponent.h"
#include "app/glview/JCNativeViewDrag.h"
#include "app/glview/JCNativeViewFrame.h"
#include "app/toolkit/JCXDisplayLoss.h"
#include "foundation/system/AKLog.h"
#include "graphics/images/AGGraphicsMgr.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <cstdint>
#include <vector>

// The X and GLX headers come after the toolkit's: their macros (None, Bool,
// Status) would break the toolkit's declarations.
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

int sTrappedErrors = 0;

int CountError(::Display*, XErrorEvent*)
{
    ++sTrappedErrors;
    return 0;
}

// While it lives, X errors are counted instead of ending the process: the
// view's window dies with the toolkit window it is under, and a request on
// it may then fail. Errors are reported when Xlib reads them, during a
// round trip on the view's own connection (Sync), so the toolkit's
// connection never meets this handler.
class XErrorTrap
{
public:
    explicit XErrorTrap(::Display* display) : mDisplay(display), mPrevious(XSetErrorHandler(CountError))
    {
        sTrappedErrors = 0;
    }
    ~XErrorTrap()
    {
        XSync(mDisplay, False);
        XSetErrorHandler(mPrevious);
    }
    XErrorTrap(XErrorTrap const&) = delete;
    XErrorTrap& operator=(XErrorTrap const&) = delete;

    // Whether a request made so far failed.
    bool Failed()
    {
        XSync(mDisplay, False);
        return sTrappedErrors != 0;
    }

private:
    ::Display* mDisplay;
    int (*mPrevious)(::Display*, XErrorEvent*);
};

// The views' display connection: one for all views, apart from the
// toolkit's. It is opened with the first view and kept to the end of the
// process (the GL driver it loads is then loaded once). Its events are read
// on the message thread from the first view until the toolkit shuts down,
// and dropped while no view exists: the toolkit's loop calls the callbacks
// of a round from a list that a modal loop run inside one of them (a
// question at quit) replaces, and a callback taken away meanwhile (the
// last view closed) would then be called once freed.
class ViewConnection
{
public:
    // Null when there is no X display.
    static ::Display* Open()
    {
        if (sDisplay == nullptr && !sOpenFailed) {
            sDisplay = XOpenDisplay(nullptr);
            sOpenFailed = sDisplay == nullptr;
            JCXSurviveDisplayLoss(sDisplay);
        }
        return sDisplay;
    }
    static void Add(JCNativeView* view)
    {
        if (sReading == nullptr)
            sReading = new Reading();
        sViews.push_back(view);
    }
    static void Remove(JCNativeView* view)
    {
        sViews.erase(std::remove(sViews.begin(), sViews.end(), view), sViews.end());
    }
    // Hands every event that arrived to the view of its window.
    static void Pump();

private:
    static inline ::Display* sDisplay = nullptr;
    static inline bool sOpenFailed = false;
    // The connection's callback in the toolkit's loop, taken away with the
    // loop when the toolkit shuts down (a test process starts it anew).
    struct Reading : juce::DeletedAtShutdown {
        Reading()
        {
            juce::LinuxEventLoop::registerFdCallback(ConnectionNumber(sDisplay), [](int) { Pump(); });
        }
        ~Reading() override
        {
            juce::LinuxEventLoop::unregisterFdCallback(ConnectionNumber(sDisplay));
            sReading = nullptr;
        }
    };
    static inline Reading* sReading = nullptr;
    static inline std::vector<JCNativeView*> sViews;
};

}  // namespace

struct JCNativeView : private juce::AsyncUpdater {
    explicit JCNativeView(JCNativeComponent* owner);
    ~JCNativeView() override;

    bool Activate();
    void Repaint() { triggerAsyncUpdate(); }
    void DisplayNow();
    void Place(JCNativeViewPlacement const& placement);
    void SetBackground(AGColor const& colour);

    JCNativeComponent* mOwner;
    // The screen's backing scale at creation; kept, the view draws in points.
    double mDisplayZcale;
    JCNativeViewFrame mFrame;

    ::Display* mDisplay = nullptr;
    XVisualInfo* mVisual = nullptr;
    Colormap mColormap = 0;
    GLXContext mContext = nullptr;
    ::Window mWindow = 0;
    // The configuration of the visual, and the GL drawable made with it
    // over the window (made anew at each new size); without a
    // configuration, the window itself is the drawable.
    GLXFBConfig mConfig = nullptr;
    GLXWindow mDrawable = 0;
    ::Window mParent = 0;
    int mX = 0;
    int mY = 0;
    int mWidth = 100;
    int mHeight = 100;
    AGSize mSize{100, 100};
    bool mMapped = false;
    AGColor mBackground = AGColor::FromRGBA(0, 0, 0);
    // The window's size in pixels at the last display (none yet).
    int mDisplayedWidth = 0;
    int mDisplayedHeight = 0;

    void HandleEvent(XEvent const& event);

private:
    void handleAsyncUpdate() override { DisplayNow(); }
    void DrawAndSwap();
    ::Window Root() const { return RootWindow(mDisplay, mVisual->screen); }
    // A window under the parent at the current rectangle; 0 when it failed.
    ::Window CreateWindow(::Window parent);
    // A window under the parent, or under the root when the parent is gone.
    void MakeWindow(::Window parent);
    void PumpEvents() { ViewConnection::Pump(); }
    ::GLXDrawable Drawable() const { return mDrawable != 0 ? mDrawable : mWindow; }
    // Destroys the GL drawable (the context is released from it first).
    void DropDrawable();
    // The background colour as a pixel of the view's visual.
    unsigned long BackgroundPixel() const;
};

JCNativeView::JCNativeView(JCNativeComponent* owner) : mOwner(owner), mDisplayZcale(gAGDisplayScale)
{
    mDisplay = ViewConnection::Open();
    if (mDisplay == nullptr) {
        AKLogError(-1, "Can't open the X display for an OpenGL view");
        return;
    }
    int attributes[] = {GLX_RGBA, GLX_DOUBLEBUFFER, GLX_RED_SIZE, 8, GLX_GREEN_SIZE, 8, GLX_BLUE_SIZE, 8, None};
    mVisual = glXChooseVisual(mDisplay, DefaultScreen(mDisplay), attributes);
    if (mVisual == nullptr) {
        AKLogError(-1, "No double-buffered RGBA visual for an OpenGL view");
        return;
    }
    int count = 0;
    if (GLXFBConfig* const configs = glXGetFBConfigs(mDisplay, mVisual->screen, &count)) {
        for (int i = 0; i < count && mConfig == nullptr; ++i) {
            int id = 0;
            if (glXGetFBConfigAttrib(mDisplay, configs[i], GLX_VISUAL_ID, &id) == Success &&
                static_cast<VisualID>(id) == mVisual->visualid)
                mConfig = configs[i];
        }
        XFree(configs);
    }
    mContext = glXCreateContext(mDisplay, mVisual, nullptr, True);
    if (mContext == nullptr) {
        AKLogError(-1, "Can't create the GL context of an OpenGL view");
        return;
    }
    mColormap = XCreateColormap(mDisplay, Root(), mVisual->visual, AllocNone);
    ViewConnection::Add(this);
    MakeWindow(Root());
}

JCNativeView::~JCNativeView()
{
    cancelPendingUpdate();
    if (mContext != nullptr) {
        DropDrawable();
        ViewConnection::Remove(this);
        if (glXGetCurrentContext() == mContext)
            glXMakeCurrent(mDisplay, None, nullptr);
        glXDestroyContext(mDisplay, mContext);
    }
    if (mWindow != 0) {
        XErrorTrap trap(mDisplay);
        XDestroyWindow(mDisplay, mWindow);
    }
    if (mColormap != 0)
        XFreeColormap(mDisplay, mColormap);
    if (mVisual != nullptr)
        XFree(mVisual);
    if (mDisplay != nullptr)
        XFlush(mDisplay);
}

::Window JCNativeView::CreateWindow(::Window parent)
{
    XSetWindowAttributes attributes{};
    attributes.colormap = mColormap;
    attributes.border_pixel = 0;
    // The server paints what it shows before the next frame (the whole
    // window at its map, the strips it gains when it grows, a part
    // uncovered) in the colour the frame clears to; without a background it
    // would show what lay there, the toolkit window's pixels or another
    // window's. Its last frame stays where it was when its size changes.
    attributes.background_pixel = BackgroundPixel();
    attributes.bit_gravity = NorthWestGravity;
    // No input events: the pointer and the keys go to the window beneath.
    attributes.event_mask = ExposureMask | StructureNotifyMask;
    XErrorTrap trap(mDisplay);
    ::Window const window =
        XCreateWindow(mDisplay, parent, mX, mY, unsigned(std::max(1, mWidth)), unsigned(std::max(1, mHeight)), 0,
                      mVisual->depth, InputOutput, mVisual->visual,
                      CWColormap | CWBorderPixel | CWBackPixel | CWBitGravity | CWEventMask, &attributes);
    if (trap.Failed())
        return 0;
    return window;
}

unsigned long JCNativeView::BackgroundPixel() const
{
    // Each component scaled into its mask of the visual (true colour).
    auto const part = [](unsigned int value, unsigned long mask) -> unsigned long {
        if (mask == 0)
            return 0;
        int shift = 0;
        while (((mask >> shift) & 1ul) == 0)
            ++shift;
        unsigned long const top = mask >> shift;
        return ((static_cast<unsigned long>(value) * top + 127ul) / 255ul) << shift;
    };
    return part(mBackground.GetRed(), mVisual->red_mask) | part(mBackground.GetGreen(), mVisual->green_mask) |
           part(mBackground.GetBlue(), mVisual->blue_mask);
}

void JCNativeView::SetBackground(AGColor const& colour)
{
    mBackground = colour;
    if (mVisual == nullptr || mWindow == 0)
        return;
    XErrorTrap trap(mDisplay);
    XSetWindowBackground(mDisplay, mWindow, BackgroundPixel());
}

void JCNativeView::DropDrawable()
{
    if (mDrawable == 0)
        return;
    // Gone already when its window died: the requests on it then fail.
    XErrorTrap trap(mDisplay);
    if (glXGetCurrentDrawable() == mDrawable)
        glXMakeContextCurrent(mDisplay, None, None, nullptr);
    glXDestroyWindow(mDisplay, mDrawable);
    mDrawable = 0;
}

void JCNativeView::MakeWindow(::Window parent)
{
    DropDrawable();
    mMapped = false;
    mWindow = CreateWindow(parent);
    mParent = parent;
    if (mWindow == 0 && parent != Root()) {
        mWindow = CreateWindow(Root());
        mParent = Root();
    }
    if (mWindow == 0)
        AKLogError(-1, "Can't create the window of an OpenGL view");
}

void JCNativeView::HandleEvent(XEvent const& event)
{
    if (event.type == Expose && event.xexpose.window == mWindow && event.xexpose.count == 0) {
        triggerAsyncUpdate();
    } else if (event.type == DestroyNotify && event.xdestroywindow.window == mWindow) {
        // Gone with the window it was under.
        DropDrawable();
        mWindow = 0;
        mMapped = false;
    }
}

void ViewConnection::Pump()
{
    if (sDisplay == nullptr)
        return;
    while (XPending(sDisplay) > 0) {
        XEvent event;
        XNextEvent(sDisplay, &event);
        for (JCNativeView* view : sViews)
            view->HandleEvent(event);
    }
}

bool JCNativeView::Activate()
{
    if (mContext == nullptr)
        return false;
    PumpEvents();
    if (mWindow == 0)
        MakeWindow(Root());
    if (mWindow == 0)
        return false;
    if (mDrawable == 0 && mConfig != nullptr) {
        XErrorTrap trap(mDisplay);
        mDrawable = glXCreateWindow(mDisplay, mConfig, mWindow, nullptr);
        if (trap.Failed())
            mDrawable = 0;
    }
    if (glXGetCurrentContext() != mContext || glXGetCurrentDrawable() != Drawable())
        return glXMakeContextCurrent(mDisplay, Drawable(), Drawable(), mContext) != False;
    return true;
}

void JCNativeView::DisplayNow()
{
    cancelPendingUpdate();
    if (!mMapped || !Activate())
        return;
    // The software GL driver reads the size of a drawable when it first
    // draws in it, and again only after a swap: GL work done since the last
    // swap (a framebuffer bound and unbound between frames, at a size the
    // window had on its way) keeps buffers of that size, and a frame drawn
    // in them shows misplaced, black where the window grew. At a new size
    // the frame is drawn in a drawable made anew, which takes the window's
    // size. Without one, the frame is drawn twice: the second fits.
    bool const newSize = mWidth != mDisplayedWidth || mHeight != mDisplayedHeight;
    if (newSize && mDrawable != 0) {
        DropDrawable();
        if (!Activate())
            return;
    }
    bool const twice = newSize && mDrawable == 0;
    mDisplayedWidth = mWidth;
    mDisplayedHeight = mHeight;
    DrawAndSwap();
    if (twice)
        DrawAndSwap();
}

void JCNativeView::DrawAndSwap()
{
    mFrame.Draw(*mOwner, mSize);
    glXSwapBuffers(mDisplay, Drawable());
    // The frame is on screen before anything else is asked of the server.
    XSync(mDisplay, False);
    PumpEvents();
}

void JCNativeView::Place(JCNativeViewPlacement const& placement)
{
    if (mContext == nullptr)
        return;
    PumpEvents();
    ::Window const parent =
        placement.parent != nullptr ? static_cast<::Window>(reinterpret_cast<uintptr_t>(placement.parent)) : Root();
    bool const show = placement.parent != nullptr && placement.visible && placement.width > 0 && placement.height > 0;
    bool const moved =
        placement.x != mX || placement.y != mY || placement.width != mWidth || placement.height != mHeight;
    mX = placement.x;
    mY = placement.y;
    mWidth = placement.width;
    mHeight = placement.height;
    mSize = placement.size;

    if (parent != mParent || mWindow == 0) {
        if (mWindow != 0) {
            // The window may be gone already with the toolkit window it was
            // under: then (or when the new parent is gone) it is made anew.
            {
                XErrorTrap trap(mDisplay);
                XReparentWindow(mDisplay, mWindow, parent, mX, mY);
                if (trap.Failed()) {
                    DropDrawable();
                    XDestroyWindow(mDisplay, mWindow);
                    mWindow = 0;
                }
            }
            PumpEvents();
            mParent = parent;
            mMapped = false;
        }
        if (mWindow == 0)
            MakeWindow(parent);
        if (mWindow == 0)
            return;
    } else if (moved) {
        XMoveResizeWindow(mDisplay, mWindow, mX, mY, unsigned(std::max(1, mWidth)), unsigned(std::max(1, mHeight)));
    }
    // Under the root the view only waits: never shown there.
    bool const visible = show && mParent != Root();
    if (visible != mMapped) {
        if (visible)
            XMapWindow(mDisplay, mWindow);
        else
            XUnmapWindow(mDisplay, mWindow);
        mMapped = visible;
    }
    XFlush(mDisplay);
}

JCNativeView* JCNativeViewCreate(JCNativeComponent* owner, juce::TopLevelWindow*) { return new JCNativeView(owner); }

void JCNativeViewDelete(JCNativeView* view) { delete view; }

bool JCNativeViewActivateGPort(JCNativeView* view) { return view != nullptr && view->Activate(); }

void JCNativeViewDeactivateGPort(JCNativeView*) {}

void JCNativeViewSetBackground(JCNativeView* view, AGColor const& colour)
{
    if (view != nullptr)
        view->SetBackground(colour);
}

void JCNativeViewRepaint(JCNativeView* view)
{
    if (view != nullptr)
        view->Repaint();
}

void JCNativeViewDisplay(JCNativeView* view)
{
    if (view != nullptr)
        view->DisplayNow();
}

bool JCNativeViewStartDragFileToSystem(JCNativeView* view, char const* fileType)
{
    return view != nullptr && view->mOwner != nullptr && JCDragFileToSystem(*view->mOwner, fileType);
}

void JCNativeViewPlace(JCNativeView* view, JCNativeViewPlacement const& placement)
{
    if (view != nullptr)
        view->Place(placement);
}

unsigned long JCNativeViewGetWindowID(JCNativeView const* view) { return view != nullptr ? view->mWindow : 0; }
