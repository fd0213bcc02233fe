#include "app/toolkit/JCAutoResizer.h"

#include <gtest/gtest.h>

namespace {

struct BindCase {
    unsigned int flags;
    juce::Rectangle<int> expected;
};

// A child designed at (300, 20, 60, 40) in a 400 x 100 reference, placed into
// bounds 200 wider and 50 taller at (10, 5).
TEST(JCAutoResizer, AnchorsKeepMoveStretchOrCentreEachEdge)
{
    JCAutoResizer const resizer({0, 0, 400, 100}, {10, 5, 600, 150});
    BindCase const cases[] = {
        {kJCAnchorLeft | kJCAnchorTop, {310, 25, 60, 40}},
        {kJCAnchorRight | kJCAnchorTop, {510, 25, 60, 40}},
        {kJCAnchorLeft | kJCAnchorRight | kJCAnchorTop, {310, 25, 260, 40}},
        {kJCAnchorLeft | kJCAnchorBottom, {310, 75, 60, 40}},
        {kJCAnchorLeft | kJCAnchorTop | kJCAnchorBottom, {310, 25, 60, 90}},
        {kJCAnchorCenterH | kJCAnchorTop, {410, 25, 60, 40}},
        {kJCAnchorLeft | kJCAnchorCenterV, {310, 50, 60, 40}},
        // An edge anchor wins over centring; two opposite edges stretch.
        {kJCAnchorCenterH | kJCAnchorRight, {510, 25, 60, 40}},
        {kJCAnchorCenterH | kJCAnchorLeft | kJCAnchorRight, {310, 25, 260, 40}},
        {kJCAnchorCenterV | kJCAnchorBottom, {310, 75, 60, 40}},
        {0, {310, 25, 60, 40}},
    };
    for (BindCase const& c : cases)
        EXPECT_EQ(resizer.Bind(300, 20, 60, 40, c.flags), c.expected) << "flags " << c.flags;
}

TEST(JCAutoResizer, APanelDesignedAt800By400GrownTo1024By640)
{
    JCAutoResizer const resizer({0, 0, 800, 400}, {0, 0, 1024, 640});
    EXPECT_EQ(resizer.Bind(580, 360, 96, 24, 12), juce::Rectangle<int>(804, 600, 96, 24));
    EXPECT_EQ(resizer.Bind(4, 4, 792, 340, 15), juce::Rectangle<int>(4, 4, 1016, 580));
}

TEST(JCAutoResizer, AtTheReferenceSizeEveryChildStaysWhereItWasDesigned)
{
    JCAutoResizer const resizer({0, 0, 800, 400}, {0, 0, 800, 400});
    unsigned int const flags[] = {0, 3, 6, 7, 9, 11, 12, 13, 15, 16, 32, 48, 256, 512, 768, 1792};
    for (unsigned int f : flags)
        EXPECT_EQ(resizer.Bind(580, 360, 96, 24, f), juce::Rectangle<int>(580, 360, 96, 24)) << "flags " << f;
}

TEST(JCAutoResizer, ShrinkingMovesRightAndBottomChildrenBackAndFloorsSizesAtZero)
{
    JCAutoResizer const resizer({0, 0, 800, 400}, {0, 0, 100, 50});
    EXPECT_EQ(resizer.Bind(580, 360, 96, 24, 12), juce::Rectangle<int>(-120, 10, 96, 24));
    EXPECT_EQ(resizer.Bind(4, 4, 792, 340, 15), juce::Rectangle<int>(4, 4, 92, 0));
    EXPECT_EQ(resizer.Bind(4, 4, 500, 300, 15), juce::Rectangle<int>(4, 4, 0, 0));
}

TEST(JCAutoResizer, CentringMovesByHalfTheGrowthTruncatedTowardZero)
{
    struct Case {
        int currentWidth;
        int expectedX;
    };
    Case const cases[] = {{105, 102}, {95, 98}, {101, 100}, {99, 100}};
    for (Case const& c : cases) {
        JCAutoResizer const resizer({0, 0, 100, 100}, {0, 0, c.currentWidth, 100});
        EXPECT_EQ(resizer.Bind(100, 0, 10, 10, kJCAnchorCenterH).getX(), c.expectedX) << c.currentWidth;
    }
}

TEST(JCAutoResizer, AScaleGivesTheLayoutInUnitsOfThatManyPixels)
{
    // A 100 x 50 reference in units of 4 pixels is 400 x 200; the parent grew by 40 x 20 pixels.
    JCAutoResizer const resizer({0, 0, 100, 50}, {0, 0, 440, 220}, 4);
    EXPECT_EQ(resizer.Bind(10, 10, 20, 5, kJCAnchorLeft | kJCAnchorTop), juce::Rectangle<int>(40, 40, 80, 20));
    EXPECT_EQ(resizer.Bind(10, 10, 20, 5, 15), juce::Rectangle<int>(40, 40, 120, 40));
    EXPECT_EQ(resizer.Bind(10, 10, 20, 5, 12), juce::Rectangle<int>(80, 60, 80, 20));
    // A scale of 1 (or 0) takes the values as they are.
    JCAutoResizer const plain({0, 0, 100, 50}, {0, 0, 140, 70}, 1);
    EXPECT_EQ(plain.Bind(10, 10, 20, 5, 12), juce::Rectangle<int>(50, 30, 20, 5));
}

TEST(JCAutoResizer, ScaleFlagsScalePositionsAndSizesByTheRatios)
{
    // Ratios 1.28 and 1.6; their quadratic mean is sqrt(2.0992) = 1.44886...
    JCAutoResizer const resizer({0, 0, 800, 400}, {0, 0, 1024, 640});
    BindCase const cases[] = {
        {kJCAnchorScaleH, {128, 50, 256, 100}},
        {kJCAnchorScaleV, {100, 80, 200, 160}},
        {kJCAnchorScaleH | kJCAnchorScaleV, {128, 80, 256, 160}},
        {kJCAnchorScaleH | kJCAnchorScaleV | kJCAnchorScaleUniform, {145, 72, 290, 145}},
        // The anchors are not looked at in scale mode.
        {kJCAnchorScaleH | kJCAnchorRight | kJCAnchorBottom, {128, 50, 256, 100}},
        // The uniform flag alone scales nothing.
        {kJCAnchorScaleUniform | kJCAnchorRight, {100, 50, 200, 100}},
    };
    for (BindCase const& c : cases)
        EXPECT_EQ(resizer.Bind(100, 50, 200, 100, c.flags), c.expected) << "flags " << c.flags;
}

TEST(JCAutoResizer, ScalingKeepsTheParentsOriginAndSurvivesAnEmptyReference)
{
    // The offset inside the parent is scaled, not the parent's own position.
    JCAutoResizer const moved({0, 0, 800, 400}, {50, 20, 1600, 800});
    EXPECT_EQ(moved.Bind(100, 50, 200, 100, kJCAnchorScaleH | kJCAnchorScaleV),
              juce::Rectangle<int>(250, 120, 400, 200));
    // An empty reference has no ratio: sizes stay as designed.
    JCAutoResizer const empty({0, 0, 0, 0}, {0, 0, 300, 200});
    EXPECT_EQ(empty.Bind(10, 10, 20, 20, kJCAnchorScaleH | kJCAnchorScaleV | kJCAnchorScaleUniform),
              juce::Rectangle<int>(10, 10, 20, 20));
}

TEST(JCAutoResizer, HeaderButtonsAnchoredRightFollowTheWidth)
{
    // The header bar of a plug-in window is designed 400 wide.
    JCAutoResizer const resizer({0, 0, 400, 28}, {0, 0, 600, 28});
    juce::Component presets, bypass;
    resizer.SetBounds(&presets, 400 - 135, 6, 60, 18, kJCAnchorRight | kJCAnchorTop);
    resizer.SetBounds(&bypass, 400 - 69, 6, 60, 18, kJCAnchorRight | kJCAnchorTop);
    resizer.SetBounds(nullptr, 0, 0, 1, 1, kJCAnchorLeft);
    EXPECT_EQ(presets.getBounds(), juce::Rectangle<int>(465, 6, 60, 18));
    EXPECT_EQ(bypass.getBounds(), juce::Rectangle<int>(531, 6, 60, 18));
}

}  // namespace
