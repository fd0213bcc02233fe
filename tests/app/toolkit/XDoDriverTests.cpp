// The end-to-end tests' keys and pointer: the commands as xdotool reads them
// reach a window of the test as the events a person's keyboard and mouse
// make, and what xdotool would refuse fails, naming the command. On an X
// server of the test's own: on the suite's shared display other tests'
// windows would take the focus and the pointer meanwhile.

#include "tests/app/support/XDoDriver.h"
#include "tests/app/support/XWindowGrab.h"
#include "tests/app/support/XvfbServer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

class XDoDriverTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mServer.Start()) << "Xvfb did not start";
        mConnection = std::make_unique<XDisplayConnection>(mServer.Display());
        ASSERT_TRUE(mConnection->IsOpen());
        Display* const display = mConnection->Get();
        // Over the whole screen, so that every press and move lands in it.
        XSetWindowAttributes attributes{};
        attributes.override_redirect = 1;
        attributes.event_mask =
            KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | ExposureMask;
        mWindow =
            XCreateWindow(display, DefaultRootWindow(display), 0, 0,
                          static_cast<unsigned int>(DisplayWidth(display, DefaultScreen(display))),
                          static_cast<unsigned int>(DisplayHeight(display, DefaultScreen(display))), 0, CopyFromParent,
                          InputOutput, CopyFromParent, CWOverrideRedirect | CWEventMask, &attributes);
        XStoreName(display, mWindow, "Driven by keys");
        XMapRaised(display, mWindow);
        XEvent event;
        XWindowEvent(display, mWindow, ExposureMask, &event);
        mDriver = std::make_unique<XDoDriver>(display);
        ASSERT_TRUE(mDriver->IsOpen());
        std::string failure;
        ASSERT_TRUE(
            mDriver->Run("windowfocus --sync " + std::to_string(mWindow) + " mousemove --sync 100 100", &failure))
            << failure;
        Seen();
    }

    void TearDown() override
    {
        mDriver.reset();
        if (mConnection != nullptr && mWindow != 0)
            XDestroyWindow(mConnection->Get(), mWindow);
        mConnection.reset();
        mServer.Stop();
    }

    // The events the window has had since the last call, as
    // "+Control_L" (press), "-a" (release), "+1" (button), "@x,y" (move),
    // with "^" for an event sent to the window rather than typed.
    std::vector<std::string> Seen()
    {
        Display* const display = mConnection->Get();
        XSync(display, 0);
        std::vector<std::string> seen;
        XEvent event;
        long const mask = KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask;
        while (XCheckWindowEvent(display, mWindow, mask, &event)) {
            std::string const sent = event.xany.send_event ? "^" : "";
            switch (event.type) {
            case KeyPress:
            case KeyRelease: {
                char const* key = XKeysymToString(XLookupKeysym(&event.xkey, 0));
                seen.push_back(sent + (event.type == KeyPress ? "+" : "-") + (key != nullptr ? key : "?"));
                break;
            }
            case ButtonPress:
            case ButtonRelease:
                seen.push_back(sent + (event.type == ButtonPress ? "+" : "-") + std::to_string(event.xbutton.button));
                break;
            default:
                seen.push_back("@" + std::to_string(event.xmotion.x_root) + "," + std::to_string(event.xmotion.y_root));
            }
        }
        return seen;
    }

    XvfbServer mServer;
    std::unique_ptr<XDisplayConnection> mConnection;
    Window mWindow = 0;
    std::unique_ptr<XDoDriver> mDriver;
};

struct DrivenCase {
    char const* commands;
    std::vector<std::string> events;
};

}  // namespace

TEST_F(XDoDriverTest, CommandsReachTheWindowAsTheEventsOfAKeyboardAndAMouse)
{
    DrivenCase const cases[] = {
        // The library lets the keys of a sequence go in the order it pressed them.
        {"key --clearmodifiers ctrl+a", {"+Control_L", "+a", "-Control_L", "-a"}},
        {"key Escape BackSpace", {"+Escape", "-Escape", "+BackSpace", "-BackSpace"}},
        // Held modifiers are lifted for the keys and held again after them.
        {"keydown shift key --clearmodifiers x keyup shift",
         {"+Shift_L", "-Shift_L", "+x", "-x", "+Shift_L", "-Shift_L"}},
        {"type --clearmodifiers --delay 20 'a b'", {"+a", "-a", "+space", "-space", "+b", "-b"}},
        {"type -- '-1'", {"+minus", "-minus", "+1", "-1"}},
        // A character no key gives is put on a key of its own.
        {"type --clearmodifiers --delay 20 '\xC3\xA9'", {"+eacute", "-eacute"}},
        {"keydown shift click 1 keyup shift", {"+Shift_L", "+1", "-1", "-Shift_L"}},
        {"click --repeat 2 --delay 80 1", {"+1", "-1", "+1", "-1"}},
        {"mousemove --sync 30 40 mousedown 1 mousemove 50 40 mouseup 1", {"@30,40", "+1", "@50,40", "-1"}},
        // A pointer already there is not moved, and not waited for.
        {"mousemove --sync 50 40", {}},
        {"mousemove_relative --sync 1 0 mousemove_relative --sync -- -1 0", {"@51,40", "@50,40"}},
        // The windows a search finds take the keys that follow it (typed,
        // not sent, when it has the focus).
        {"search --name '^Driven by keys$' key q", {"+q", "-q"}},
    };
    for (DrivenCase const& one : cases) {
        SCOPED_TRACE(one.commands);
        std::string failure;
        ASSERT_TRUE(mDriver->Run(one.commands, &failure)) << failure;
        EXPECT_EQ(Seen(), one.events);
    }
}

TEST_F(XDoDriverTest, FocusIsWaitedForAndAWindowGoneFailsTheCommand)
{
    Display* const display = mConnection->Get();
    XSetInputFocus(display, PointerRoot, RevertToPointerRoot, CurrentTime);
    std::string failure;
    ASSERT_TRUE(mDriver->Run("windowfocus --sync " + std::to_string(mWindow), &failure)) << failure;
    Window focused = 0;
    int revert = 0;
    XGetInputFocus(display, &focused, &revert);
    EXPECT_EQ(focused, mWindow);

    Window const gone = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 10, 10, 0, 0, 0);
    XDestroyWindow(display, gone);
    EXPECT_FALSE(mDriver->Run("windowfocus --sync " + std::to_string(gone) + " key a", &failure));
    EXPECT_NE(failure.find("windowfocus --sync " + std::to_string(gone)), std::string::npos) << failure;
    EXPECT_EQ(Seen(), std::vector<std::string>{}) << "the keys after the failed command were typed";
}

TEST_F(XDoDriverTest, WhatTheCommandWouldRefuseFailsNamingIt)
{
    struct Refused {
        char const* commands;
        char const* named;
    };
    Refused const cases[] = {
        {"frobnicate 1", "frobnicate 1"},
        {"key a windowmove 1 2 3", "windowmove 1 2 3"},
        {"click --bogus 1", "--bogus"},
        {"mousemove 10", "mousemove 10"},
        {"mousemove_relative -1 0", "-1"},
        {"click left", "left"},
        {"key", "key"},
        {"key no_such_key_name", "no_such_key_name"},
        {"type 'unbalanced", "unbalanced"},
        {"search --name '^No such window$' key a", "No such window"},
    };
    for (Refused const& one : cases) {
        SCOPED_TRACE(one.commands);
        std::string failure;
        EXPECT_FALSE(mDriver->Run(one.commands, &failure));
        EXPECT_NE(failure.find(one.named), std::string::npos) << failure;
    }
    // "key a" before the unknown command was typed, as xdotool types it.
    EXPECT_EQ(Seen(), (std::vector<std::string>{"+a", "-a"}));
}

#if defined(XDO_DRIVER_UNDER_LEAK_CHECK)
// What the library keeps of the contexts the driver made, once made again for
// a character put on a spare key and freed, is nothing the leak checker
// reports: it never needs the symbolizer at the test process's end.
TEST_F(XDoDriverTest, ItsContextsLeaveTheLeakCheckerNothingOnceFreed)
{
    std::string failure;
    ASSERT_TRUE(mDriver->Run("type --clearmodifiers --delay 20 '\xC3\xA0' key Escape", &failure)) << failure;
    mDriver.reset();
    EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0);
}
#endif
