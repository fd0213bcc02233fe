// Raw key codes: the US-layout table, and their storing before a key
// reaches the components (on a display: run under xvfb-run).

#include "tests/support/EnvironmentSkip.h"
#include "app/toolkit/JCKeyCodeRecorder.h"
#include "tests/app/support/JCWindowTestEnvironment.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using K = juce::KeyPress;

TEST(JCKeyCodes, ToolkitKeysMapToTheirUSKeyPositions)
{
    juce::ScopedJuceInitialiser_GUI toolkit;
    struct Case {
        int keyCode;
        unsigned int raw;
    };
    // A code names a key position, not a character, so shifted and unshifted characters of one key
    // share it: '1' and '!' both give 0x12. Code 0x00 is a real key, that of 'a', and so cannot
    // stand for "no key".
    Case const cases[] = {
        {'a', 0x00},
        {'A', 0x00},
        {'q', 0x0C},
        {'Z', 0x06},
        {'1', 0x12},
        {'!', 0x12},
        {'0', 0x1D},
        {')', 0x1D},
        {'/', 0x2C},
        {'?', 0x2C},
        {'`', 0x32},
        {'"', 0x27},
        {K::spaceKey, 0x31},
        {K::returnKey, 0x24},
        {K::escapeKey, 0x35},
        {K::tabKey, 0x30},
        {K::backspaceKey, 0x33},
        {K::deleteKey, 0x75},
        {K::upKey, 0x7E},
        {K::leftKey, 0x7B},
        {K::F1Key, 0x7A},
        {K::F12Key, 0x6F},
        {K::numberPad0, 0x52},
        {K::numberPad9, 0x5C},
        {K::homeKey, 0x73},
        {K::pageDownKey, 0x79},
        {0x20AC, kJCRawKeyCodeNone},  // the euro sign has no key of its own
        {0, kJCRawKeyCodeNone},
    };
    for (Case const& c : cases)
        EXPECT_EQ(JCRawKeyCodeFromToolkitKeyCode(c.keyCode), c.raw) << "key code " << c.keyCode;
}

// A window that notes the stored code when a key reaches it.
class KeyWindow : public juce::Component
{
public:
    KeyWindow()
    {
        setWantsKeyboardFocus(true);
        setBounds(50, 50, 200, 100);
        // Putting the component on the desktop gives it the peer through which the test sends its
        // keys.
        addToDesktop(juce::ComponentPeer::windowHasTitleBar);
        setVisible(true);
    }
    ~KeyWindow() override { removeFromDesktop(); }

    bool keyPressed(juce::KeyPress const&) override
    {
        mSeen = JCGetCurrentKeyEventRawKeyCode();
        return true;
    }

    // The start value matches neither real code expected below, so a first key that never reached
    // the window fails the test.
    unsigned int mSeen = 1234;
};

TEST(JCKeyCodes, TheRecorderStoresTheCodeBeforeTheWindowSeesTheKey)
{
    if (std::getenv("DISPLAY") == nullptr)
        ORVEL_SKIP_FOR_ENVIRONMENT() << "windows need an X display: run under xvfb-run";
    JCWindowTestEnvironment::IgnoreXErrors();
    juce::ScopedJuceInitialiser_GUI toolkit;
    EXPECT_EQ(JCGetCurrentKeyEventRawKeyCode(), 0u);
    KeyWindow window;
    JCKeyCodeRecorder::Start();
    JCKeyCodeRecorder::Start();  // once is enough
    ASSERT_TRUE(JCKeyCodeRecorder::IsRunning());

    ASSERT_NE(window.getPeer(), nullptr);
    window.getPeer()->handleKeyPress(K('q'));
    EXPECT_EQ(window.mSeen, 0x0Cu);
    window.getPeer()->handleKeyPress(K(K::escapeKey));
    EXPECT_EQ(window.mSeen, 0x35u);
    // The previous key left 0x35 stored, so this also shows that a key without a code replaces the
    // old value instead of leaving it in place.
    window.getPeer()->handleKeyPress(K(0x20AC));
    EXPECT_EQ(window.mSeen, kJCRawKeyCodeNone);

    // One stop is enough after two starts, so starts are not counted.
    JCKeyCodeRecorder::Stop();
    EXPECT_FALSE(JCKeyCodeRecorder::IsRunning());
    // Were the recorder still at work, 'a' would store 0x00, which differs from the value expected
    // here.
    window.getPeer()->handleKeyPress(K('a'));
    EXPECT_EQ(window.mSeen, kJCRawKeyCodeNone);  // no longer stored
}

}  // namespace
