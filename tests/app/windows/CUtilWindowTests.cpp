// Utility windows on the test display: hidden rather than deleted when
// closed, listed in the Window menu while visible, closed by Ctrl+W and
// Escape only without other modifiers, and deleted together, newest first,
// by their manager.

#include "app/windows/CUtilWindow.h"

#include "app/menus/CMenuBarHelpers.h"
#include "tests/app/support/JCWindowTestEnvironment.h"
#include "tests/app/support/JCWindowTestEnvironmentRegistered.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A content panel that counts the visibility changes it hears and records
// the order in which panels are deleted.
class Panel : public juce::Component
{
public:
    explicit Panel(int tag, std::vector<int>* deleted = nullptr) : mTag(tag), mDeleted(deleted) {}
    ~Panel() override
    {
        if (mDeleted != nullptr)
            mDeleted->push_back(mTag);
    }
    // Showing and hiding count alike, because the new state is not looked at.
    void visibilityChanged() override { ++visibilityChanges; }

    int visibilityChanges = 0;

private:
    int mTag;
    std::vector<int>* mDeleted;
};

// Counts entries instead of answering yes or no, so that a window listed twice gives 2 and is
// caught.
int CountListed(juce::DocumentWindow* window)
{
    int count = 0;
    for (juce::DocumentWindow* listed : CMenuBarHelpers::sShared.GetMenuWindows())
        count += listed == window ? 1 : 0;
    return count;
}

// Asks the desktop itself instead of the manager, so a window that the manager dropped from its
// list without deleting it would still be counted. Other kinds of desktop component fail the cast
// and add nothing.
int CountUtilWindowsOnDesktop()
{
    int count = 0;
    juce::Desktop& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        count += dynamic_cast<CUtilWindow*>(desktop.getComponent(i)) != nullptr ? 1 : 0;
    return count;
}

// A key pressed on the window as the display delivers it: the key listeners,
// then the focused component and its parents.
bool Press(CUtilWindow& window, juce::KeyPress const& key)
{
    juce::ComponentPeer* peer = window.getPeer();
    return peer != nullptr && peer->handleKeyPress(key);
}

class CUtilWindowTest : public testing::Test
{
protected:
    void SetUp() override { JC_SKIP_WITHOUT_DISPLAY(); }
    // A test need not delete the windows it creates with new, as the manager does it here. gtest
    // runs this after a failed or skipped test too, so the next test starts with a count of 0.
    void TearDown() override { CUtilWindowMgr::sShared.Terminate(); }
};

TEST_F(CUtilWindowTest, AWindowIsBuiltHiddenOnTheDesktopAndRegistered)
{
    auto* window = new CUtilWindow("Tools", false);
    EXPECT_TRUE(window->isOnDesktop());
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(window->isUsingNativeTitleBar());
    EXPECT_FALSE(window->isResizable());
    EXPECT_EQ(window->getBackgroundColour(), juce::Colours::lightgrey);
    EXPECT_EQ(CUtilWindowMgr::sShared.CountWindows(), 1u);
    EXPECT_EQ(CountListed(window), 0) << "hidden windows are not in the Window menu";

    auto* panel = new Panel(1);
    auto* sized = new CUtilWindow(panel, "Sized", 420, 300, true);
    EXPECT_TRUE(sized->isResizable());
    EXPECT_EQ(sized->getContentComponent(), panel);
    EXPECT_EQ(sized->getWidth(), 420);
    EXPECT_EQ(sized->getHeight(), 300);
    juce::Rectangle<int> const screen =
        juce::Desktop::getInstance().getDisplays().getDisplayForRect(sized->getScreenBounds())->userArea;
    // Centre coordinates are whole pixels, so an odd width loses half a pixel in the division; a
    // difference of 1 is allowed for that.
    EXPECT_LE(std::abs(sized->getBounds().getCentreX() - screen.getCentreX()), 1);
    EXPECT_EQ(CUtilWindowMgr::sShared.CountWindows(), 2u);
}

TEST_F(CUtilWindowTest, ShowingListsTheWindowOnceAndClosingOnlyHidesIt)
{
    auto* panel = new Panel(1);
    auto* window = new CUtilWindow(panel, "Sounds", 300, 200, true);
    panel->visibilityChanges = 0;  // the content was made visible inside the window
    window->Show(true);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(CountListed(window), 1);
    EXPECT_EQ(panel->visibilityChanges, 1) << "the panel hears that its window appeared";
    window->Show(true);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(CountListed(window), 1) << "showing a visible window again adds no second entry";

    window->closeButtonPressed();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(CountListed(window), 0);
    // The total of 2 also proves that the second Show(true) told the panel nothing: 1 for
    // appearing, 0 for the repeat, 1 for closing.
    EXPECT_EQ(panel->visibilityChanges, 2);
    EXPECT_EQ(CUtilWindowMgr::sShared.CountWindows(), 1u) << "closed, not deleted";

    // The same window, with the same content, comes back.
    window->Show(true);
    EXPECT_EQ(window->getContentComponent(), panel);
    EXPECT_EQ(CountListed(window), 1);
}

TEST_F(CUtilWindowTest, OnlyEscapeAloneAndCtrlWAloneHideTheWindow)
{
    auto* window = new CUtilWindow(new Panel(1), "Keys", 300, 200, true);
    using Mods = juce::ModifierKeys;
    struct Case {
        char const* what;
        juce::KeyPress key;
        bool hides;
    };
    // Plain W catches a check that looks at the key code alone, and Ctrl+Shift+W one that only
    // asks whether Ctrl is among the modifiers. Ctrl+W must work with either letter code.
    Case const cases[] = {
        {"Escape", juce::KeyPress(juce::KeyPress::escapeKey), true},
        {"Ctrl+W", juce::KeyPress('w', Mods::commandModifier, 0), true},
        {"Ctrl+W, upper-case code", juce::KeyPress('W', Mods::commandModifier, 0), true},
        {"Shift+Escape", juce::KeyPress(juce::KeyPress::escapeKey, Mods::shiftModifier, 0), false},
        {"Ctrl+Escape", juce::KeyPress(juce::KeyPress::escapeKey, Mods::commandModifier, 0), false},
        {"Alt+Escape", juce::KeyPress(juce::KeyPress::escapeKey, Mods::altModifier, 0), false},
        {"Ctrl+Shift+W", juce::KeyPress('w', Mods::commandModifier | Mods::shiftModifier, 0), false},
        {"Ctrl+Alt+W", juce::KeyPress('w', Mods::commandModifier | Mods::altModifier, 0), false},
        {"W", juce::KeyPress('w'), false},
        {"Alt+W", juce::KeyPress('w', Mods::altModifier, 0), false},
        {"Ctrl+Q", juce::KeyPress('q', Mods::commandModifier, 0), false},
    };
    for (Case const& c : cases) {
        // The previous case may have hidden the window, so each case starts by showing it again.
        window->Show(true);
        // A key that hides the window must also be reported as used, and any other key here as
        // unused.
        EXPECT_EQ(Press(*window, c.key), c.hides) << c.what;
        EXPECT_EQ(window->isVisible(), !c.hides) << c.what;
    }
}

TEST_F(CUtilWindowTest, TheManagerListsEachWindowOnceAndDeletesThemNewestFirst)
{
    // The panels keep a pointer to this vector and write to it when they are deleted, so the
    // windows must be gone before it leaves scope. The Terminate call below sees to that, and the
    // checks before it are EXPECTs, which do not end the test early.
    std::vector<int> deleted;
    auto* first = new CUtilWindow(new Panel(1, &deleted), "First", 200, 100, false);
    new CUtilWindow(new Panel(2, &deleted), "Second", 200, 100, false);
    auto* third = new CUtilWindow(new Panel(3, &deleted), "Third", 200, 100, false);
    third->Show(true);
    EXPECT_EQ(CUtilWindowMgr::sShared.CountWindows(), 3u);

    // The constructor has already registered this window, so adding it again changes nothing; a
    // null window is ignored as well.
    CUtilWindowMgr::sShared.AddWindow(first);
    CUtilWindowMgr::sShared.AddWindow(nullptr);
    EXPECT_EQ(CUtilWindowMgr::sShared.CountWindows(), 3u) << "a listed window is not listed twice";
    juce::DocumentWindow stranger("Stranger", juce::Colours::white, 0, false);
    CUtilWindowMgr::sShared.RemoveWindow(reinterpret_cast<CUtilWindow*>(&stranger));
    EXPECT_EQ(CUtilWindowMgr::sShared.CountWindows(), 3u);

    // A window deleted on its own leaves the list and the Window menu.
    delete third;
    EXPECT_EQ(CUtilWindowMgr::sShared.CountWindows(), 2u);
    EXPECT_EQ(CountListed(third), 0);
    new CUtilWindow(new Panel(4, &deleted), "Fourth", 200, 100, false);

    CUtilWindowMgr::sShared.Terminate();
    // Third went first, on its own. Of the rest, created in the order 1, 2, 4, the newest goes
    // first: 4, 2, 1.
    EXPECT_EQ(deleted, (std::vector<int>{3, 4, 2, 1}));
    EXPECT_EQ(CUtilWindowMgr::sShared.CountWindows(), 0u);
    EXPECT_EQ(CountUtilWindowsOnDesktop(), 0);
    // A second call finds an empty list and must do nothing; the fixture's TearDown makes yet
    // another.
    CUtilWindowMgr::sShared.Terminate();
}

}  // namespace
