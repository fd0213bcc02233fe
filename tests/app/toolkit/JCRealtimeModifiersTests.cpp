// The keys and buttons held now, read from the X server (run under
// xvfb-run), without spoiling what the toolkit tracks from its events: a
// press made with Alt and Ctrl right after a move, handled after such a
// query, still reaches the window with Alt and Ctrl, as one press.

#include "app/toolkit/JCRealtimeModifiers.h"

#include "app/toolkit/JCXEventQueue.h"
#include "tests/app/support/JCWindowTestEnvironment.h"
#include "tests/app/support/XvfbServer.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// Keys and the pointer go to an X server of the test's own.

// A window that keeps the modifiers of every mouse press it hears.
class PressWindow : public juce::Component
{
public:
    PressWindow()
    {
        setWantsKeyboardFocus(true);
        setBounds(50, 50, 200, 100);
        addToDesktop(0);
        setVisible(true);
    }
    ~PressWindow() override { removeFromDesktop(); }

    void mouseEnter(juce::MouseEvent const&) override { entered = true; }
    void mouseDown(juce::MouseEvent const& event) override { presses.push_back(event.mods.getRawFlags()); }
    void mouseUp(juce::MouseEvent const&) override { ++releases; }

    bool entered = false;
    std::vector<int> presses;
    int releases = 0;
};

bool PumpUntil(std::function<bool()> const& condition)
{
    for (int k = 0; k < 500; ++k) {
        if (condition())
            return true;
        // Events read in with a reply wait in Xlib's queue: the program's
        // main loop hands them out, and so does this one.
        JCDispatchQueuedXEvents();
        juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    }
    return condition();
}

}  // namespace

// The X headers come after the toolkit's class names are used.
// clang-format off
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
// After XTest: it takes back Xlib's macros.
#include "tests/app/support/XWindowGrab.h"
#include "tests/app/support/XServerEnvironmentRegistered.h"
#include "tests/app/support/JCWindowTestEnvironmentRegistered.h"
// clang-format on

namespace {

TEST(JCRealtimeModifiers, APressAfterAMoveKeepsItsKeysWhenTheHeldStateWasReadBeforeItWasHandled)
{
    JC_SKIP_WITHOUT_DISPLAY();
    XDisplayConnection x(std::getenv("DISPLAY"));
    ASSERT_TRUE(x.IsOpen());
    PressWindow window;
    window.toFront(true);
    ASSERT_TRUE(PumpUntil([&] { return window.isShowing() && window.getPeer() != nullptr; }));
    juce::Point<int> const at = window.localPointToGlobal(juce::Point<int>(60, 50));
    XTestFakeMotionEvent(x.Get(), 0, 0, 0, 0);
    XTestFakeMotionEvent(x.Get(), 0, at.x, at.y, 0);
    XSync(x.Get(), False);
    ASSERT_TRUE(PumpUntil([&] { return window.entered; }));

    // A move, then Alt and Ctrl down and the press, all at the server
    // before the program handles any of them; the held state is read in
    // between, as the frames of a busy program do.
    KeyCode const alt = XKeysymToKeycode(x.Get(), XK_Alt_L);
    KeyCode const ctrl = XKeysymToKeycode(x.Get(), XK_Control_L);
    XTestFakeMotionEvent(x.Get(), 0, at.x + 20, at.y, 0);
    XTestFakeKeyEvent(x.Get(), alt, True, 0);
    XTestFakeKeyEvent(x.Get(), ctrl, True, 0);
    XTestFakeButtonEvent(x.Get(), 1, True, 0);
    XSync(x.Get(), False);
    int const held = JCRealtimeModifierFlags();
    int const wanted = juce::ModifierKeys::altModifier | juce::ModifierKeys::ctrlModifier;
    EXPECT_EQ(held & (wanted | juce::ModifierKeys::leftButtonModifier),
              wanted | juce::ModifierKeys::leftButtonModifier);

    EXPECT_TRUE(PumpUntil([&] { return !window.presses.empty(); }));
    XTestFakeButtonEvent(x.Get(), 1, False, 0);
    XTestFakeKeyEvent(x.Get(), ctrl, False, 0);
    XTestFakeKeyEvent(x.Get(), alt, False, 0);
    XSync(x.Get(), False);
    EXPECT_TRUE(PumpUntil([&] { return window.releases > 0; }));
    ASSERT_EQ(window.presses.size(), 1u);
    EXPECT_EQ(window.presses[0] & wanted, wanted) << "the press lost its keys";
    EXPECT_EQ(JCRealtimeModifierFlags() & (wanted | juce::ModifierKeys::leftButtonModifier), 0) << "all went up";
}

}  // namespace
