// The bar of the long-work window shows the fraction of the work done: empty
// at first, left as it was by a step of unknown length (the look's stripes
// would fill it), and full, at 100 %, only at the work's end.

#include "app/dialogs/JCWorkProgressBar.h"

#include "tests/app/support/JCToolkitEnvironmentRegistered.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class JCWorkProgressBarTest : public testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI mToolkit;
};

// The bar drawn at its size, in its look.
juce::Image Drawn(JCWorkProgressBar& bar)
{
    juce::Image image(juce::Image::ARGB, bar.getWidth(), bar.getHeight(), true);
    juce::Graphics g(image);
    bar.paint(g);
    return image;
}

bool SamePixels(juce::Image const& a, juce::Image const& b)
{
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt(x, y) != b.getPixelAt(x, y))
                return false;
    return true;
}

TEST_F(JCWorkProgressBarTest, ItShowsTheFractionDoneAndAStepOfUnknownLengthLeavesIt)
{
    struct Step {
        double told;
        double shown;
    } const steps[] = {{-1.0, 0.0}, {0.0, 0.0}, {0.25, 0.25}, {-1.0, 0.25}, {1.5, 1.0}, {-1.0, 1.0}};
    JCWorkProgressBar bar;
    EXPECT_EQ(bar.GetProgress(), 0.0) << "empty at first";
    for (Step const& s : steps) {
        SCOPED_TRACE(s.told);
        bar.SetProgress(s.told);
        EXPECT_EQ(bar.GetProgress(), s.shown);
    }
}

TEST_F(JCWorkProgressBarTest, AnUnknownStepAtTheStartIsDrawnAsTheEmptyBarNotAsStripes)
{
    JCWorkProgressBar empty;
    empty.setSize(240, 22);
    JCWorkProgressBar waiting;
    waiting.setSize(240, 22);
    waiting.SetProgress(0.0);
    waiting.SetProgress(-1.0);
    EXPECT_TRUE(SamePixels(Drawn(waiting), Drawn(empty)));
    waiting.SetProgress(0.5);
    EXPECT_FALSE(SamePixels(Drawn(waiting), Drawn(empty)));
}

TEST(JCWorkProgressBar, ItSaysOneHundredPercentOnlyAtTheEnd)
{
    struct Case {
        double fraction;
        int percent;
    } const cases[] = {{0.0, 0}, {0.004, 0}, {0.5, 50}, {0.994, 99}, {0.9999, 99}, {1.0, 100}, {1.2, 100}};
    for (Case const& c : cases)
        EXPECT_EQ(JCWorkProgressBar::PercentOf(c.fraction), c.percent) << c.fraction;
}

}  // namespace
