// A window manager's notices of windows' places, against an open popup menu
// (run under xvfb-run): notices sent as a window manager sends them (a
// synthetic ConfigureNotify from another X connection) to windows with a
// title bar while a menu is open. The notice of an unchanged place leaves
// the menu open, whichever window it names; the notice of a window moved or
// resized (its title bar dragged) still closes it.

// The toolkit's header brings the X server's calls with it (before any
// other inclusion of it).
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "app/toolkit/JCXPlaceNotices.h"
#include "tests/app/support/JCWindowTestEnvironment.h"
#include "tests/app/support/XvfbServer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// A window with the system's title bar, holding one button the menu opens
// from.
class TitledWindow : public juce::DocumentWindow
{
public:
    TitledWindow(juce::String const& name, int x)
        : juce::DocumentWindow(name, juce::Colours::grey, juce::DocumentWindow::allButtons)
    {
        setUsingNativeTitleBar(true);
        mButton.setSize(80, 24);
        setContentNonOwned(&mButton, false);
        setBounds(x, 100, 300, 200);
        setVisible(true);
    }
    ~TitledWindow() override { clearContentComponent(); }

    juce::TextButton mButton{"Menu"};
};

}  // namespace

// clang-format off
#include <juce_events/native/juce_linux_EventLoopInternal.h>
#include "tests/app/support/XWindowGrab.h"
#include "tests/app/support/XServerEnvironmentRegistered.h"
#include "tests/app/support/JCWindowTestEnvironmentRegistered.h"
// clang-format on

namespace {

::Display* ToolkitDisplay() { return juce::XWindowSystem::getInstance()->getDisplay(); }

::Window NativeWindow(juce::Component const& window)
{
    return reinterpret_cast<::Window>(window.getPeer()->getNativeHandle());
}

// Whether a popup menu is open: it runs modally.
bool MenuOpen() { return juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0; }

// Has the toolkit read and handle every event the server sent it before
// the requests made so far on the test's connection.
void HandleEventsSent(XDisplayConnection& x)
{
    XSync(x.Get(), False);
    ::Display* const display = ToolkitDisplay();
    {
        juce::XWindowSystemUtilities::ScopedXLock lock;
        XSync(display, False);
    }
    juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd(ConnectionNumber(display));
}

// Sends the notice from another connection, then has the toolkit read and
// handle every event the server sent it before that: the notice is then
// either handled or left out.
void SendNoticeAndHandleIt(XDisplayConnection& x, ::Window window, juce::Rectangle<int> const& place)
{
    XEvent notice{};
    notice.xconfigure.type = ConfigureNotify;
    notice.xconfigure.display = x.Get();
    notice.xconfigure.event = window;
    notice.xconfigure.window = window;
    notice.xconfigure.x = place.getX();
    notice.xconfigure.y = place.getY();
    notice.xconfigure.width = place.getWidth();
    notice.xconfigure.height = place.getHeight();
    notice.xconfigure.above = 0;
    XSendEvent(x.Get(), window, False, StructureNotifyMask, &notice);
    HandleEventsSent(x);
}

TEST(JCXPlaceNotices, TheNoticeOfAnUnchangedPlaceLeavesTheMenuOpenAndAMoveClosesIt)
{
    JC_SKIP_WITHOUT_DISPLAY();
    JCXIgnoreUnchangedPlaceNotices();
    JCXIgnoreUnchangedPlaceNotices();  // once is enough
    XDisplayConnection x(std::getenv("DISPLAY"));
    ASSERT_TRUE(x.IsOpen());
    TitledWindow menuWindow("Menu window", 50);
    TitledWindow other("Other window", 450);
    ASSERT_NE(menuWindow.getPeer(), nullptr);
    ASSERT_NE(other.getPeer(), nullptr);
    ASSERT_NE(menuWindow.getPeer()->getStyleFlags() & juce::ComponentPeer::windowHasTitleBar, 0);
    // The pointer away from the button: a menu closed by a notice closes
    // while the notice is handled.
    XWarpPointer(x.Get(), 0, DefaultRootWindow(x.Get()), 0, 0, 0, 0, 1200, 1000);
    XSync(x.Get(), False);

    struct Case {
        std::string what;
        TitledWindow* window;
        juce::Point<int> moved;
        int grown;
        bool staysOpen;
    };
    Case const cases[] = {
        {"its own window stays where it is", &menuWindow, {}, 0, true},
        {"another window stays where it is", &other, {}, 0, true},
        {"its own window's title bar dragged", &menuWindow, {40, 10}, 0, false},
        {"another window's title bar dragged", &other, {-20, 30}, 0, false},
        {"its own window resized", &menuWindow, {}, 50, false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        // The windows' own notices of their showing are handled first.
        HandleEventsSent(x);
        juce::PopupMenu menu;
        menu.addItem(1, "First");
        menu.addItem(2, "Second");
        menu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(&menuWindow.mButton));
        ASSERT_TRUE(MenuOpen());
        juce::Rectangle<int> const place = c.window->getScreenBounds();
        SendNoticeAndHandleIt(x, NativeWindow(*c.window),
                              place.translated(c.moved.x, c.moved.y)
                                  .withSizeKeepingCentre(place.getWidth() + c.grown, place.getHeight() + c.grown));
        EXPECT_EQ(MenuOpen(), c.staysOpen);
        juce::PopupMenu::dismissAllActiveMenus();
        for (int k = 0; k < 100 && MenuOpen(); ++k)
            juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
        ASSERT_FALSE(MenuOpen());
    }
}

}  // namespace
