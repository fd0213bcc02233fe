// Alt keys read as Alt (run under xvfb-run): keys sent as a keyboard sends
// them (XTest on the test's X server) reach a window of the toolkit with
// Shift and Alt, whichever of the two went down first, and Alt alone stays
// Alt.

#include "app/toolkit/JCXAltKey.h"
#include "tests/app/support/JCWindowTestEnvironment.h"
#include "tests/app/support/XvfbServer.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

// Keys and the pointer go to an X server of the test's own: on a shared one
// other tests' windows take the focus from under the typed keys.

// A window that keeps the modifiers of every key press it hears.
class KeyWindow : public juce::Component
{
public:
    KeyWindow()
    {
        setWantsKeyboardFocus(true);
        setBounds(50, 50, 200, 100);
        addToDesktop(0);
        setVisible(true);
    }
    ~KeyWindow() override { removeFromDesktop(); }

    bool keyPressed(juce::KeyPress const& key) override
    {
        modifiers.push_back(key.getModifiers().getRawFlags() & juce::ModifierKeys::allKeyboardModifiers);
        return true;
    }

    std::vector<int> modifiers;
};

bool PumpUntil(std::function<bool()> const& condition)
{
    for (int k = 0; k < 250; ++k) {
        if (condition())
            return true;
        juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    }
    return condition();
}

}  // namespace

// The X headers come after the toolkit's class names are used (X names a
// constant KeyPress).
// clang-format off
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
// After XTest: it takes back Xlib's macros.
#include "tests/app/support/XWindowGrab.h"
#include "tests/app/support/XServerEnvironmentRegistered.h"
#include "tests/app/support/JCWindowTestEnvironmentRegistered.h"
// clang-format on

namespace {

TEST(JCXAltKey, ShiftAndAltReachTheToolkitWhicheverGoesDownFirst)
{
    JC_SKIP_WITHOUT_DISPLAY();
    JCXReadAltKeysAsAlt();
    JCXReadAltKeysAsAlt();  // once is enough
    XDisplayConnection x(std::getenv("DISPLAY"));
    ASSERT_TRUE(x.IsOpen());
    KeyWindow window;
    // Without a window manager the focus follows the pointer.
    juce::Point<int> const centre = window.localPointToGlobal(juce::Point<int>(100, 50));
    XTestFakeMotionEvent(x.Get(), 0, centre.x, centre.y, 0);
    XSync(x.Get(), False);
    window.toFront(true);
    window.grabKeyboardFocus();
    ASSERT_TRUE(PumpUntil([&] { return window.hasKeyboardFocus(false); }));

    KeyCode const shift = XKeysymToKeycode(x.Get(), XK_Shift_L);
    KeyCode const alt = XKeysymToKeycode(x.Get(), XK_Alt_L);
    KeyCode const s = XKeysymToKeycode(x.Get(), XK_s);
    // The modifiers go down in that order, then the key; all go up the
    // other way round.
    auto const press = [&](std::vector<KeyCode> const& held) {
        for (KeyCode code : held)
            XTestFakeKeyEvent(x.Get(), code, True, 0);
        XTestFakeKeyEvent(x.Get(), s, True, 0);
        XTestFakeKeyEvent(x.Get(), s, False, 0);
        for (auto code = held.rbegin(); code != held.rend(); ++code)
            XTestFakeKeyEvent(x.Get(), *code, False, 0);
        XSync(x.Get(), False);
        std::size_t const before = window.modifiers.size();
        EXPECT_TRUE(PumpUntil([&] { return window.modifiers.size() > before; }));
        return window.modifiers.size() > before ? window.modifiers.back() : -1;
    };
    int const shiftAlt = juce::ModifierKeys::shiftModifier | juce::ModifierKeys::altModifier;
    EXPECT_EQ(press({shift, alt}), shiftAlt) << "Shift, then Alt (Meta on X)";
    EXPECT_EQ(press({alt, shift}), shiftAlt) << "Alt, then Shift";
    EXPECT_EQ(press({alt}), juce::ModifierKeys::altModifier);
    EXPECT_EQ(press({shift}), juce::ModifierKeys::shiftModifier);
    EXPECT_EQ(press({}), 0) << "every modifier went up";
}

}  // namespace
