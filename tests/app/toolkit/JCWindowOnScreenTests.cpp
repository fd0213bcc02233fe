// Window placement: the arithmetic on a given usable area, then real
// windows on the test display.

#include "app/toolkit/JCWindowOnScreen.h"

#include "app/dialogs/JCModalReturn.h"

#include "tests/app/support/JCWindowTestEnvironment.h"
#include "tests/app/support/JCWindowTestEnvironmentRegistered.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A usable area below a 23-pixel menu bar.
juce::Rectangle<int> const kScreen(0, 23, 1440, 877);

TEST(JCWindowOnScreen, TheConsoleGoesToTheBottomRightCornerAtAThirdOfTheScreen)
{
    // Width is 1440 * 0.35 = 504. Height is 877 * 0.35 = 306, less 21 for the title bar: 285. With
    // margins of 10 the right edge lands on 1430 and the bottom on 890, hence x 926 and y 605.
    EXPECT_EQ(JCWindowOnScreen::CornerBounds(kScreen, 0.35, 0.35, 12, 400, 200),
              juce::Rectangle<int>(926, 605, 504, 285));
    struct Case {
        double widthRatio, heightRatio;
        unsigned int flags;
        int minWidth, minHeight;
        juce::Rectangle<int> expected;
    };
    // Expected heights leave out the 21-pixel title bar: a minimum of 200 gives 179, the floor of
    // 80 gives 59, and the whole room, 877 - 20 = 857, gives 836. The top y of 54 is 23 + 10 + 21.
    Case const cases[] = {
        // Top left: margins from the top-left corner, the title bar below the top margin.
        {0.35, 0.35, 0, 400, 200, {10, 54, 504, 285}},
        // Minimums above the wanted size win; small ones are raised to 80.
        {0.1, 0.1, 12, 400, 200, {1030, 711, 400, 179}},
        {0.01, 0.01, 0, 20, 20, {10, 54, 80, 59}},
        // Ratios are clamped to 1, then cut to the room inside the margins.
        {3.0, 1.5, 12, 0, 0, {10, 54, 1420, 836}},
        {-1.0, -1.0, 0, 0, 0, {10, 54, 80, 59}},
        // Minimums larger than the room are cut to it.
        {0.5, 0.5, 12, 5000, 5000, {10, 54, 1420, 836}},
    };
    for (Case const& c : cases) {
        EXPECT_EQ(
            JCWindowOnScreen::CornerBounds(kScreen, c.widthRatio, c.heightRatio, c.flags, c.minWidth, c.minHeight),
            c.expected)
            << c.widthRatio << " x " << c.heightRatio << " flags " << c.flags;
    }
}

TEST(JCWindowOnScreen, FittingKeepsTheFrameInsideTheUsableArea)
{
    struct Case {
        char const* what;
        juce::Rectangle<int> wanted;
        int minWidth, minHeight;
        juce::Rectangle<int> expected;
    };
    // No margins here, unlike the corner placement: the limits are the area's own edges, with 21
    // pixels kept above for the title bar. A 600 x 400 window therefore stays within x 0 to 840
    // and y 44 to 500. Position follows the final size: a width of 50 with a minimum of 2000
    // becomes 1440, which pulls x from 100 to 0.
    Case const cases[] = {
        {"on the screen", {100, 200, 600, 400}, 0, 0, {100, 200, 600, 400}},
        {"off to the right", {3000, 200, 600, 400}, 0, 0, {840, 200, 600, 400}},
        {"off to the left", {-700, 200, 600, 400}, 0, 0, {0, 200, 600, 400}},
        {"above the top", {100, -500, 600, 400}, 0, 0, {100, 44, 600, 400}},
        {"title bar under the menu bar", {100, 30, 600, 400}, 0, 0, {100, 44, 600, 400}},
        {"below the bottom", {100, 2000, 600, 400}, 0, 0, {100, 500, 600, 400}},
        {"narrower than 80", {100, 200, 50, 30}, 0, 0, {100, 200, 80, 59}},
        {"narrower than its minimum", {100, 200, 50, 400}, 300, 0, {100, 200, 300, 400}},
        {"a minimum wider than the screen", {100, 200, 50, 400}, 2000, 0, {0, 200, 1440, 400}},
        {"wider and taller than the screen", {100, 200, 3000, 2000}, 0, 0, {0, 44, 1440, 856}},
    };
    for (Case const& c : cases)
        EXPECT_EQ(JCWindowOnScreen::FitBounds(c.wanted, kScreen, c.minWidth, c.minHeight), c.expected) << c.what;
}

TEST(JCWindowOnScreen, KeepingWholePutsTheFramedWindowInsideTheArea)
{
    // Top, left, bottom, right. Inside this frame the content may span x 1 to 1439 and y 47 to
    // 895.
    juce::BorderSize<int> const frame(24, 1, 5, 1);
    struct Case {
        char const* what;
        juce::Rectangle<int> wanted, expected;
    };
    // A height of 300 must end by 895, so y 800 becomes 595; a height of 2000 is cut to 895 - 47 =
    // 848. Size changes only when the content can't fit.
    Case const cases[] = {
        {"inside", {100, 200, 400, 300}, {100, 200, 400, 300}},
        {"below the bottom", {100, 800, 400, 300}, {100, 595, 400, 300}},
        {"its frame above the top", {100, 30, 400, 300}, {100, 47, 400, 300}},
        {"off to the right", {1300, 200, 400, 300}, {1039, 200, 400, 300}},
        {"off to the left", {-50, 200, 400, 300}, {1, 200, 400, 300}},
        {"taller than the area", {100, 200, 400, 2000}, {100, 47, 400, 848}},
        {"wider than the area", {100, 200, 3000, 300}, {1, 200, 1438, 300}},
    };
    for (Case const& c : cases) {
        juce::Rectangle<int> const placed = JCWindowOnScreen::KeepWhole(c.wanted, frame, kScreen);
        EXPECT_EQ(placed, c.expected) << c.what;
        // The placed rectangle is the content alone, so the frame is added back before the check.
        // The tallest case then runs from 23 to 900, exactly the area's height.
        EXPECT_TRUE(kScreen.contains(frame.addedTo(placed))) << c.what;
    }
}

// Each test gets a fresh window, so size limits or a title bar style set in one don't reach the
// next.
class JCWindowOnScreenWindows : public testing::Test
{
protected:
    void SetUp() override
    {
        JC_SKIP_WITHOUT_DISPLAY();
        mWindow = std::make_unique<juce::DocumentWindow>("Placed", juce::Colours::lightgrey,
                                                         juce::DocumentWindow::allButtons, true);
        // With the system's title bar the frame lies outside getBounds(), so the tests can compare
        // the window's bounds directly with the computed content rectangles.
        mWindow->setUsingNativeTitleBar(true);
        mWindow->setBounds(100, 100, 300, 200);
    }

    std::unique_ptr<juce::DocumentWindow> mWindow;
};

TEST_F(JCWindowOnScreenWindows, ARealWindowIsPlacedOnItsScreenWithItsLimits)
{
    juce::Rectangle<int> const screen = JCWindowOnScreen::GetParentScreenBounds(mWindow.get());
    EXPECT_EQ(screen, JCWindowOnScreen::GetParentScreenBounds(nullptr)) << "one monitor";
    ASSERT_FALSE(screen.isEmpty());

    JCWindowOnScreen::SetBoundsWithScreenRatio(mWindow.get(), 0.35, 0.35, 12, 400, 200, true);
    EXPECT_EQ(mWindow->getBounds(), JCWindowOnScreen::CornerBounds(screen, 0.35, 0.35, 12, 400, 200));
    EXPECT_EQ(mWindow->getRight(), screen.getRight() - JCWindowOnScreen::sCurrWindowMarginX);
    EXPECT_EQ(mWindow->getBottom(), screen.getBottom() - JCWindowOnScreen::sCurrWindowMarginY);
    // Placing by ratio also sets the window's size limits. This has to be an ASSERT, because the
    // lines below dereference the constrainer.
    ASSERT_NE(mWindow->getConstrainer(), nullptr);
    EXPECT_EQ(mWindow->getConstrainer()->getMinimumWidth(), 400);
    EXPECT_EQ(mWindow->getConstrainer()->getMinimumHeight(), 200);
    EXPECT_EQ(mWindow->getConstrainer()->getMaximumWidth(), 8192);

    // A saved position off to the right comes back with its right edge on the
    // screen's; the constrainer's minimum width holds.
    JCWindowOnScreen::SetBounds(mWindow.get(), {screen.getRight() + 500, screen.getY() + 100, 300, 300});
    // The requested width of 300 is raised to 400 before the right edge is aligned, so x ends at
    // the screen's right less 400, not less 300. The y was already on the screen and stays.
    EXPECT_EQ(mWindow->getRight(), screen.getRight());
    EXPECT_EQ(mWindow->getWidth(), 400);
    EXPECT_EQ(mWindow->getY(), screen.getY() + 100);

    // A null window must be tolerated by both calls; returning without a crash is the whole check.
    JCWindowOnScreen::SetBounds(nullptr, {0, 0, 10, 10});
    JCWindowOnScreen::SetBoundsWithScreenRatio(nullptr, 0.5, 0.5, 0, 0, 0, true);
}

// A window placed over a work window near the bottom of the screen (a
// plug-in's) comes up whole, not cut at the screen's bottom.
TEST_F(JCWindowOnScreenWindows, AWindowPlacedOverAWorkWindowIsWholeOnTheScreen)
{
    juce::Rectangle<int> const screen = JCWindowOnScreen::GetParentScreenBounds(nullptr);
    juce::Component placed;
    for (juce::Rectangle<int> const parent :
         {juce::Rectangle<int>(screen.getX(), screen.getBottom() - 200, 600, 200),
          juce::Rectangle<int>(screen.getRight() - 300, screen.getY() + 100, 300, 600),
          juce::Rectangle<int>(screen.getX() + 100, screen.getY() + 40, 600, 400)}) {
        mWindow->setBounds(parent);
        // Set again on every pass, since a placement may have resized the component. The 40 pixels
        // held back leave room for a frame on a low screen.
        placed.setSize(700, std::min(700, screen.getHeight() - 40));
        JCPlaceOverWorkWindow(placed, mWindow.get());
        // Containment alone could be met by shrinking the component, so the height is checked as
        // well.
        EXPECT_TRUE(screen.contains(JCWindowOnScreen::GetFrame(placed).addedTo(placed.getBounds())))
            << placed.getBounds().toString() << " over " << parent.toString();
        EXPECT_EQ(placed.getHeight(), std::min(700, screen.getHeight() - 40)) << "cut";
    }
}

TEST_F(JCWindowOnScreenWindows, AWindowDrawingItsOwnTitleBarGetsItAroundTheContent)
{
    // The title bar now lies inside the window's own bounds, so the rectangle passed to SetBounds
    // describes the content and the window comes out larger by its border.
    mWindow->setUsingNativeTitleBar(false);
    juce::Rectangle<int> const screen = JCWindowOnScreen::GetParentScreenBounds(mWindow.get());
    JCWindowOnScreen::SetBounds(mWindow.get(), {screen.getX() + 100, screen.getY() + 100, 500, 300});
    juce::BorderSize<int> const border = mWindow->getContentComponentBorder();
    // Without a title bar height above zero, the comparison below couldn't tell content bounds
    // from window bounds.
    EXPECT_GT(border.getTop(), 0);
    EXPECT_EQ(border.subtractedFrom(mWindow->getBounds()),
              juce::Rectangle<int>(screen.getX() + 100, screen.getY() + 100, 500, 300));
}

}  // namespace
