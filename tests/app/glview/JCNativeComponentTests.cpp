// The OpenGL view host on an X server of the test's own: the view's window
// under the toolkit window, its displays, what reaches the screen, the mouse
// through the view to the component, and file drags to the system.

#include "app/glview/JCNativeComponent.h"
#include "app/glview/JCNativeView.h"
#include "graphics/gl/AGLContext.h"

#include "tests/app/support/JCWindowTestEnvironment.h"
#include "tests/app/support/XvfbServer.h"

#include <GL/gl.h>
// Before the grab helpers, which take back Xlib's macros.
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include "tests/app/support/XWindowGrab.h"
#include "tests/app/support/XServerEnvironmentRegistered.h"
#include "tests/app/support/JCWindowTestEnvironmentRegistered.h"

// Xlib's event type of this name hides the toolkit's key class.
#undef KeyPress

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

// 0xRRGGBB of the back buffer's pixel at (x, y), y up.
uint32_t ReadBackPixel(int x, int y)
{
    unsigned char rgba[4] = {0, 0, 0, 0};
    glReadBuffer(GL_BACK);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return (uint32_t(rgba[0]) << 16) | (uint32_t(rgba[1]) << 8) | uint32_t(rgba[2]);
}

constexpr uint32_t kBlue = 0x0000FF;
constexpr uint32_t kRed = 0xFF0000;

// Paints blue with a red bottom-left quarter, and records what it was told.
class PaintedView : public JCNativeComponent
{
public:
    PaintedView() : JCNativeComponent(nullptr) {}

    void nativeViewResized(AGSize const& size) override
    {
        GLint viewport[4] = {0, 0, 0, 0};
        glGetIntegerv(GL_VIEWPORT, viewport);
        resizes.push_back(size);
        viewports.push_back({viewport[2], viewport[3]});
    }
    void nativeViewPaint(AGLContext const& context) override
    {
        ++paints;
        contextSizes.push_back({context.width, context.height});
        context.ClearPixels(AGColor::FromRGBA(0, 0, 255));
        glColor4f(1.0f, 0.0f, 0.0f, 1.0f);
        glRectd(0.0, 0.0, context.width / 2, context.height / 2);
        glFinish();
        backBottomLeft = ReadBackPixel(2, 2);
        backTopRight = ReadBackPixel(int(context.width) - 3, int(context.height) - 3);
        backTopRights.push_back(backTopRight);
    }
    void mouseEvent(JCMouseEvent const& event) override
    {
        events.push_back({event.getState(), event.getPosition()});
        if (onMouseEvent)
            onMouseEvent(event);
    }
    void mouseMoved(JCMouseEvent const& event) override { moves.push_back(event.getState()); }
    bool keyPressed(juce::KeyPress const& key) override
    {
        keys.push_back(key.getKeyCode());
        return true;
    }
    void completeDragFileToSystem(juce::File const& folder) override
    {
        dragFolders.push_back(folder);
        if (writeOnDrag)
            folder.getChildFile("Part.aiff").replaceWithText("sound");
    }

    struct Event {
        JCMouseState state;
        juce::Point<int> position;
    };
    int paints = 0;
    std::vector<AGSize> resizes;
    std::vector<std::pair<int, int>> viewports;
    std::vector<AGSize> contextSizes;
    uint32_t backBottomLeft = 0;
    uint32_t backTopRight = 0;
    std::vector<uint32_t> backTopRights;  // of every paint
    std::vector<Event> events;
    std::vector<JCMouseState> moves;
    std::vector<int> keys;
    std::vector<juce::File> dragFolders;
    bool writeOnDrag = true;
    std::function<void(JCMouseEvent const&)> onMouseEvent;
};

// Runs the message loop until the condition holds, for 20 s at most: the
// bound only limits a failure, and a loaded machine is slow.
bool PumpUntil(std::function<bool()> const& condition)
{
    auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    }
    return true;
}

void Pump(int milliseconds) { juce::MessageManager::getInstance()->runDispatchLoopUntil(milliseconds); }

// A window whose content holds the view at (20, 30), 200 x 100.
class JCNativeComponentTest : public testing::Test
{
protected:
    void SetUp() override
    {
        JC_SKIP_WITHOUT_DISPLAY();
        mX = std::make_unique<XDisplayConnection>(std::getenv("DISPLAY"));
        ASSERT_TRUE(mX->IsOpen());
        mView = std::make_unique<PaintedView>();
        mContent.setSize(300, 200);
        mContent.addAndMakeVisible(*mView);
        mView->setBounds(20, 30, 200, 100);
        mWindow = std::make_unique<juce::DocumentWindow>("View host", juce::Colours::grey, 0, true);
        mWindow->setContentNonOwned(&mContent, true);
        mWindow->setTopLeftPosition(40, 40);
    }
    void TearDown() override
    {
        if (mWindow != nullptr)
            mWindow->clearContentComponent();
        mWindow.reset();
        mView.reset();
    }

    // Shows the window and waits until the view's displays settle (the
    // server's exposures of the new window are over).
    void Show()
    {
        mWindow->setVisible(true);
        ASSERT_TRUE(PumpUntil([this] { return mView->paints > 0; })) << "the view was never displayed";
        for (int paints = -1; paints != mView->paints;) {
            paints = mView->paints;
            Pump(150);
        }
    }

    Window ViewWindow() const { return static_cast<Window>(JCNativeViewGetWindowID(mView->getNativeView())); }
    Window PeerWindow() const
    {
        return static_cast<Window>(reinterpret_cast<uintptr_t>(mWindow->getPeer()->getNativeHandle()));
    }
    Window ParentOf(Window window) const
    {
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        XQueryTree(mX->Get(), window, &root, &parent, &children, &count);
        if (children != nullptr)
            XFree(children);
        return parent;
    }
    // Presses or releases the left button at a point of the view.
    void PressAt(juce::Point<int> local, bool press)
    {
        juce::Point<int> const screen = mView->localPointToGlobal(local);
        XTestFakeMotionEvent(mX->Get(), 0, screen.x, screen.y, 0);
        XTestFakeButtonEvent(mX->Get(), 1, press ? True : False, 0);
        XSync(mX->Get(), False);
    }

    std::unique_ptr<XDisplayConnection> mX;
    juce::Component mContent;
    std::unique_ptr<PaintedView> mView;
    std::unique_ptr<juce::DocumentWindow> mWindow;
};

TEST_F(JCNativeComponentTest, TheViewIsAChildWindowOfThePeerOverTheComponentTakingNoInput)
{
    // Outside a window, the view waits under the root, unmapped, and its
    // context works already.
    {
        PaintedView lone;
        Window const waiting = static_cast<Window>(JCNativeViewGetWindowID(lone.getNativeView()));
        ASSERT_NE(waiting, 0u);
        EXPECT_EQ(ParentOf(waiting), DefaultRootWindow(mX->Get()));
        XWindowAttributes attributes;
        ASSERT_NE(XGetWindowAttributes(mX->Get(), waiting, &attributes), 0);
        EXPECT_EQ(attributes.map_state, IsUnmapped);
        EXPECT_TRUE(lone.activateGPort());
        EXPECT_EQ(lone.paints, 0);
    }
    // In a window not shown yet: under its peer, not displayed.
    EXPECT_EQ(ParentOf(ViewWindow()), PeerWindow());
    EXPECT_EQ(mView->paints, 0);

    Show();
    Window const window = ViewWindow();
    ASSERT_NE(window, 0u);
    EXPECT_EQ(ParentOf(window), PeerWindow());
    XWindowAttributes attributes;
    ASSERT_NE(XGetWindowAttributes(mX->Get(), window, &attributes), 0);
    juce::Rectangle<int> const expected = mWindow->getLocalArea(mView.get(), mView->getLocalBounds());
    EXPECT_EQ(juce::Rectangle<int>(attributes.x, attributes.y, attributes.width, attributes.height), expected);
    EXPECT_EQ(attributes.map_state, IsViewable);
    // Nobody takes input on the view's window: it goes to the peer's.
    EXPECT_EQ(attributes.all_event_masks, ExposureMask | StructureNotifyMask);

    // The view follows the component's bounds and visibility.
    // (Read on a connection of the test's own: once the server has them.)
    mView->setBounds(10, 12, 120, 70);
    juce::Rectangle<int> const moved = mWindow->getLocalArea(mView.get(), mView->getLocalBounds());
    PumpUntil([&] {
        return XGetWindowAttributes(mX->Get(), window, &attributes) != 0 &&
               juce::Rectangle<int>(attributes.x, attributes.y, attributes.width, attributes.height) == moved;
    });
    EXPECT_EQ(juce::Rectangle<int>(attributes.x, attributes.y, attributes.width, attributes.height), moved);
    mView->setVisible(false);
    PumpUntil([&] {
        return XGetWindowAttributes(mX->Get(), window, &attributes) != 0 && attributes.map_state == IsUnmapped;
    });
    EXPECT_EQ(attributes.map_state, IsUnmapped);
}

TEST_F(JCNativeComponentTest, TheFirstDisplayResizesOnceAndDisplaysAtOneSizeDoNotResizeAgain)
{
    Show();
    ASSERT_EQ(mView->resizes.size(), 1u);
    EXPECT_EQ(mView->resizes[0].width, 200.0);
    EXPECT_EQ(mView->resizes[0].height, 100.0);
    EXPECT_EQ(mView->viewports[0], std::make_pair(200, 100));

    int const before = mView->paints;
    JCNativeViewDisplay(mView->getNativeView());
    JCNativeViewDisplay(mView->getNativeView());
    EXPECT_EQ(mView->paints, before + 2);
    EXPECT_EQ(mView->resizes.size(), 1u);

    // Repaint requests made meanwhile, of any area, are one display of the
    // whole view.
    mView->repaint();
    mView->repaint(1, 1, 2, 2);
    mView->repaint(juce::Rectangle<int>(5, 5, 1, 1));
    ASSERT_TRUE(PumpUntil([&] { return mView->paints > before + 2; }));
    Pump(150);
    EXPECT_EQ(mView->paints, before + 3);
    EXPECT_EQ(mView->backTopRight, kBlue);

    // A new size resizes again before the paint.
    mView->setSize(150, 80);
    mView->repaint();
    ASSERT_TRUE(PumpUntil([&] { return mView->resizes.size() == 2; }));
    EXPECT_EQ(mView->resizes[1].width, 150.0);
    EXPECT_EQ(mView->viewports[1], std::make_pair(150, 80));
    // The drawable followed: the frame fills the new size.
    JCNativeViewDisplay(mView->getNativeView());
    XWindowPixels const pixels = mX->Grab(ViewWindow());
    ASSERT_EQ(pixels.width, 150);
    ASSERT_EQ(pixels.height, 80);
    EXPECT_EQ(pixels.Colours(0, 40, 75, 40), std::set<uint32_t>{kRed});
    EXPECT_EQ(pixels.Colours(75, 0, 75, 80), std::set<uint32_t>{kBlue});
}

TEST_F(JCNativeComponentTest, AFractionalSizeInPointsGivesAViewportOfWholePixels)
{
    mView->setSize(100, 50);
    mView->setTransform(juce::AffineTransform::scale(0.996f, 1.004f));
    Show();
    ASSERT_EQ(mView->resizes.size(), 1u);
    EXPECT_NEAR(mView->resizes[0].width, 99.6, 1e-4);
    EXPECT_NEAR(mView->resizes[0].height, 50.2, 1e-4);
    EXPECT_EQ(mView->viewports[0], std::make_pair(99, 50));
}

TEST_F(JCNativeComponentTest, TheBackBufferAndTheScreenShowWhatThePaintDrew)
{
    Show();
    JCNativeViewDisplay(mView->getNativeView());
    EXPECT_EQ(mView->contextSizes.back().width, 200.0);
    EXPECT_EQ(mView->contextSizes.back().height, 100.0);
    // Read before the swap.
    EXPECT_EQ(mView->backBottomLeft, kRed);
    EXPECT_EQ(mView->backTopRight, kBlue);

    // On screen after it: the red quarter at the bottom left (y grows down).
    XWindowPixels const pixels = mX->Grab(ViewWindow());
    ASSERT_EQ(pixels.width, 200);
    ASSERT_EQ(pixels.height, 100);
    EXPECT_EQ(pixels.Colours(0, 50, 100, 50), std::set<uint32_t>{kRed});
    EXPECT_EQ(pixels.Colours(100, 0, 100, 100), std::set<uint32_t>{kBlue});
    EXPECT_EQ(pixels.Colours(0, 0, 100, 50), std::set<uint32_t>{kBlue});
}

// Until the view draws a frame (the message loop is not run here, so it
// draws none), the server shows its background where it shows the view
// anew: mapped, grown, uncovered; and the frame it drew stays where it was
// when the view grows. The toolkit paints the same colour beneath the view,
// where a window's picture is taken from before it shows.
TEST_F(JCNativeComponentTest, TheServerShowsTheViewsBackgroundOrItsLastFrameUntilTheNextFrame)
{
    constexpr uint32_t kGreen = 0x00A000;
    mView->setNativeViewBackground(AGColor::FromRGBA(0, 0xA0, 0));
    Display* const x = mX->Get();
    // Polls the server for the view's window, without running the loop.
    auto const serverShows = [&](std::function<bool(XWindowAttributes const&)> const& condition) {
        auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        for (;;) {
            XWindowAttributes attributes;
            if (XGetWindowAttributes(x, ViewWindow(), &attributes) != 0 && condition(attributes))
                return true;
            if (std::chrono::steady_clock::now() >= deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    };

    mWindow->setVisible(true);
    ASSERT_TRUE(serverShows([](XWindowAttributes const& a) { return a.map_state == IsViewable; }));
    EXPECT_EQ(mView->paints, 0);
    EXPECT_EQ(mX->Grab(ViewWindow()).Colours(0, 0, 200, 100), std::set<uint32_t>{kGreen}) << "mapped";

    Show();
    mView->setBounds(20, 30, 260, 150);
    ASSERT_TRUE(serverShows([](XWindowAttributes const& a) { return a.width == 260 && a.height == 150; }));
    int const paints = mView->paints;
    XWindowPixels const grown = mX->Grab(ViewWindow());
    EXPECT_EQ(grown.Colours(0, 50, 100, 50), std::set<uint32_t>{kRed}) << "grown";
    EXPECT_EQ(grown.Colours(100, 0, 100, 100), std::set<uint32_t>{kBlue}) << "grown";
    EXPECT_EQ(grown.Colours(200, 0, 60, 150), std::set<uint32_t>{kGreen}) << "grown";
    EXPECT_EQ(grown.Colours(0, 100, 260, 50), std::set<uint32_t>{kGreen}) << "grown";

    // A window over the whole view, then gone.
    int left = 0, top = 0;
    Window child = 0;
    XTranslateCoordinates(x, ViewWindow(), DefaultRootWindow(x), 0, 0, &left, &top, &child);
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.background_pixel = 0xFF00FF;
    Window const cover = XCreateWindow(x, DefaultRootWindow(x), left, top, 260, 150, 0, CopyFromParent, InputOutput,
                                       CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
    XMapRaised(x, cover);
    XSync(x, False);
    ASSERT_EQ(mX->Grab(DefaultRootWindow(x)).Colours(left, top, 260, 150), std::set<uint32_t>{0xFF00FF});
    XDestroyWindow(x, cover);
    XSync(x, False);
    EXPECT_EQ(mX->Grab(ViewWindow()).Colours(0, 0, 260, 150), std::set<uint32_t>{kGreen}) << "uncovered";
    EXPECT_EQ(mView->paints, paints);

    juce::Image const picture = mContent.createComponentSnapshot(mView->getBounds(), true, 1.0f);
    EXPECT_EQ(picture.getPixelAt(130, 75).getARGB() & 0xFFFFFFu, kGreen);
}

// GL work between frames (a framebuffer read) takes the driver's buffers
// at the window's size then: the next frame, at a new size, is still drawn
// at that size, whole, never in the old buffers (where it would show
// misplaced, with black where the view grew).
TEST_F(JCNativeComponentTest, AFrameAtANewSizeAfterWorkBetweenFramesIsDrawnAtThatSize)
{
    Show();
    ASSERT_TRUE(mView->activateGPort());
    EXPECT_EQ(ReadBackPixel(2, 2), kRed);
    mView->deactivateGPort();
    std::size_t const before = mView->backTopRights.size();
    mView->setSize(260, 150);
    JCNativeViewDisplay(mView->getNativeView());
    ASSERT_GT(mView->backTopRights.size(), before);
    for (std::size_t i = before; i < mView->backTopRights.size(); ++i)
        EXPECT_EQ(mView->backTopRights[i], kBlue) << "paint " << i - before;
    XWindowPixels const pixels = mX->Grab(ViewWindow());
    ASSERT_EQ(pixels.width, 260);
    EXPECT_EQ(pixels.Colours(0, 75, 130, 75), std::set<uint32_t>{kRed});
    EXPECT_EQ(pixels.Colours(130, 0, 130, 150), std::set<uint32_t>{kBlue});
}

TEST_F(JCNativeComponentTest, TheViewOutlivesTheToolkitWindowItWasUnder)
{
    Show();
    // Its first window dies with the peer's; the new peer gets a new one,
    // and the context with what it holds goes on.
    ASSERT_TRUE(mView->activateGPort());
    GLuint const list = glGenLists(1);
    ASSERT_NE(list, 0u);
    glNewList(list, GL_COMPILE);
    glEndList();
    mWindow->removeFromDesktop();
    mWindow->addToDesktop();
    int const before = mView->paints;
    Show();
    EXPECT_GT(mView->paints, before);
    ASSERT_NE(ViewWindow(), 0u);
    EXPECT_EQ(ParentOf(ViewWindow()), PeerWindow());
    ASSERT_TRUE(mView->activateGPort());
    EXPECT_EQ(glIsList(list), GL_TRUE);
    JCNativeViewDisplay(mView->getNativeView());
    XWindowPixels const pixels = mX->Grab(ViewWindow());
    ASSERT_EQ(pixels.width, 200);
    EXPECT_EQ(pixels.Colours(0, 50, 100, 50), std::set<uint32_t>{kRed});
}

TEST_F(JCNativeComponentTest, EachViewHasAContextOfItsOwn)
{
    Show();
    PaintedView other;
    other.setBounds(0, 0, 64, 48);
    juce::DocumentWindow second("Second view host", juce::Colours::grey, 0, true);
    second.setContentNonOwned(&other, true);
    second.setTopLeftPosition(400, 300);
    second.setVisible(true);
    ASSERT_TRUE(PumpUntil([&] { return other.paints > 0; }));

    // What one view's context holds is not the other's.
    ASSERT_TRUE(mView->activateGPort());
    GLuint const list = glGenLists(1);
    glNewList(list, GL_COMPILE);
    glEndList();
    EXPECT_EQ(glIsList(list), GL_TRUE);
    ASSERT_TRUE(other.activateGPort());
    EXPECT_EQ(glIsList(list), GL_FALSE);
    ASSERT_TRUE(mView->activateGPort());
    EXPECT_EQ(glIsList(list), GL_TRUE);

    // Displays switch contexts: each window gets its own frame.
    JCNativeViewDisplay(other.getNativeView());
    JCNativeViewDisplay(mView->getNativeView());
    XWindowPixels const small = mX->Grab(static_cast<Window>(JCNativeViewGetWindowID(other.getNativeView())));
    ASSERT_EQ(small.width, 64);
    EXPECT_EQ(small.Colours(0, 24, 32, 24), std::set<uint32_t>{kRed});
    EXPECT_EQ(small.Colours(32, 0, 32, 24), std::set<uint32_t>{kBlue});
    EXPECT_EQ(other.viewports.back(), std::make_pair(64, 48));
    second.clearContentComponent();
}

TEST_F(JCNativeComponentTest, ClicksOnTheViewReachTheComponent)
{
    Show();
    PressAt({60, 40}, true);
    PressAt({60, 40}, false);
    ASSERT_TRUE(PumpUntil([&] { return mView->events.size() >= 2; }));
    ASSERT_EQ(mView->events.size(), 2u);
    EXPECT_EQ(mView->events[0].state, kJCMouseStateDown);
    EXPECT_EQ(mView->events[0].position, juce::Point<int>(60, 40));
    EXPECT_EQ(mView->events[1].state, kJCMouseStateUp);
    // The pointer's arrival came as an enter.
    ASSERT_FALSE(mView->moves.empty());
    EXPECT_EQ(mView->moves.front(), kJCMouseStateEnter);
}

TEST_F(JCNativeComponentTest, KeysTypedOverTheViewReachTheComponent)
{
    mView->setWantsKeyboardFocus(true);
    Show();
    // Without a window manager the focus follows the pointer: over the view.
    juce::Point<int> const screen = mView->localPointToGlobal(juce::Point<int>(50, 50));
    XTestFakeMotionEvent(mX->Get(), 0, screen.x, screen.y, 0);
    XSync(mX->Get(), False);
    Pump(100);
    mWindow->toFront(true);
    mView->grabKeyboardFocus();
    ASSERT_TRUE(PumpUntil([&] { return mView->hasKeyboardFocus(false); }));
    KeyCode const a = XKeysymToKeycode(mX->Get(), XK_a);
    XTestFakeKeyEvent(mX->Get(), a, True, 0);
    XTestFakeKeyEvent(mX->Get(), a, False, 0);
    XSync(mX->Get(), False);
    ASSERT_TRUE(PumpUntil([&] { return !mView->keys.empty(); }));
    EXPECT_EQ(mView->keys[0], int('a'));
}

TEST_F(JCNativeComponentTest, DragsAtTheLastPositionAreDropped)
{
    juce::Time const when = juce::Time::getCurrentTime();
    auto send = [&](JCMouseState state, float x, float y) {
        juce::MouseEvent const event(juce::Desktop::getInstance().getMainMouseSource(), {x, y}, juce::ModifierKeys(),
                                     0.0f, 0.0f, 0.0f, 0.0f, 0.0f, mView.get(), mView.get(), when, {10.0f, 10.0f}, when,
                                     1, state == kJCMouseStateDrag);
        switch (state) {
        case kJCMouseStateDown:
            mView->mouseDown(event);
            break;
        case kJCMouseStateDrag:
            mView->mouseDrag(event);
            break;
        case kJCMouseStateUp:
            mView->mouseUp(event);
            break;
        default:
            mView->mouseDoubleClick(event);
            break;
        }
    };
    send(kJCMouseStateDown, 10, 10);
    send(kJCMouseStateDrag, 10, 10);  // back at the press: dropped
    send(kJCMouseStateDrag, 12, 10);
    send(kJCMouseStateDrag, 12, 10);  // twice at one place: once
    send(kJCMouseStateDrag, 10, 10);
    send(kJCMouseStateUp, 10, 10);  // not a drag: passed on
    send(kJCMouseStateDoubleClick, 10, 10);
    std::vector<std::pair<JCMouseState, int>> got;
    for (PaintedView::Event const& e : mView->events)
        got.push_back({e.state, e.position.x});
    std::vector<std::pair<JCMouseState, int>> const expected = {{kJCMouseStateDown, 10},
                                                                {kJCMouseStateDrag, 12},
                                                                {kJCMouseStateDrag, 10},
                                                                {kJCMouseStateUp, 10},
                                                                {kJCMouseStateDoubleClick, 10}};
    EXPECT_EQ(got, expected);
}

TEST_F(JCNativeComponentTest, ADragToTheSystemWritesTheFileFirstAndNeedsAHeldButton)
{
    Show();
    // No button held: nothing is asked of the owner.
    EXPECT_FALSE(JCNativeComponent::startDragFileToSystem(mView.get(), "aiff"));
    EXPECT_TRUE(mView->dragFolders.empty());

    // From a drag of the view: written into a fresh folder, then dragged.
    bool started = false;
    mView->onMouseEvent = [&](JCMouseEvent const& event) {
        if (event.getState() == kJCMouseStateDrag && mView->dragFolders.empty())
            started = JCNativeComponent::startDragFileToSystem(mView.get(), "aiff");
    };
    PressAt({30, 30}, true);
    Pump(100);
    XTestFakeMotionEvent(mX->Get(), 0, mView->localPointToGlobal(juce::Point<int>(50, 40)).x,
                         mView->localPointToGlobal(juce::Point<int>(50, 40)).y, 0);
    XSync(mX->Get(), False);
    ASSERT_TRUE(PumpUntil([&] { return !mView->dragFolders.empty(); }));
    EXPECT_TRUE(started);
    juce::File const folder = mView->dragFolders[0];
    EXPECT_TRUE(folder.isDirectory());
    EXPECT_TRUE(folder.getParentDirectory() == juce::File::getSpecialLocation(juce::File::tempDirectory));
    // Dropped nowhere: the file stays.
    PressAt({50, 40}, false);
    Pump(200);
    EXPECT_EQ(folder.getChildFile("Part.aiff").loadFileAsString(), "sound");
    folder.deleteRecursively();

    // An owner that writes nothing starts no drag, and leaves no folder.
    mView->dragFolders.clear();
    mView->writeOnDrag = false;
    started = true;
    PressAt({30, 30}, true);
    Pump(100);
    XTestFakeMotionEvent(mX->Get(), 0, mView->localPointToGlobal(juce::Point<int>(60, 50)).x,
                         mView->localPointToGlobal(juce::Point<int>(60, 50)).y, 0);
    XSync(mX->Get(), False);
    ASSERT_TRUE(PumpUntil([&] { return !mView->dragFolders.empty(); }));
    EXPECT_FALSE(started);
    EXPECT_FALSE(mView->dragFolders[0].exists());
    PressAt({60, 50}, false);
    Pump(100);

    // Where no folder can be made (the temporary folder named is a file),
    // the owner is asked all the same, for no folder, so that it can say
    // why; no drag starts.
    juce::File const notAFolder = juce::File::createTempFile("not-a-folder");
    ASSERT_TRUE(notAFolder.replaceWithText("x"));
    char const* const before = std::getenv("TMPDIR");
    std::string const kept = before != nullptr ? before : "";
    setenv("TMPDIR", notAFolder.getFullPathName().toRawUTF8(), 1);
    mView->dragFolders.clear();
    mView->writeOnDrag = true;
    started = true;
    PressAt({30, 30}, true);
    Pump(100);
    XTestFakeMotionEvent(mX->Get(), 0, mView->localPointToGlobal(juce::Point<int>(70, 60)).x,
                         mView->localPointToGlobal(juce::Point<int>(70, 60)).y, 0);
    XSync(mX->Get(), False);
    bool const asked = PumpUntil([&] { return !mView->dragFolders.empty(); });
    if (before != nullptr)
        setenv("TMPDIR", kept.c_str(), 1);
    else
        unsetenv("TMPDIR");
    notAFolder.deleteFile();
    ASSERT_TRUE(asked);
    EXPECT_FALSE(started);
    EXPECT_TRUE(mView->dragFolders[0] == juce::File());
    PressAt({70, 60}, false);
    Pump(100);
}

}  // namespace
