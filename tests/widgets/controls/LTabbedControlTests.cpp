// The tabbed control: layout of the tabs, the active tab and its underline,
// clicks, and stepping with wrap-around.

#include "widgets/controls/LButton.h"
#include "widgets/controls/LTabbedControl.h"

#include "tests/widgets/controls/LControlFixtures.h"

#include <cmath>

namespace {

// Tests the tabbed control with three tabs in a row 100 units wide and 20 high. SetUp builds it
// afresh for each test and connects the recording delegate, so the tests can compare what was
// reported with the state. That state is the index of the active tab and is separate from the
// states of the tab buttons. Underlines() reads the active tab back from the button fonts, which
// shows whether the look followed the state.
class LTabbedControlTest : public LControlTest
{
protected:
    void SetUp() override
    {
        LControlTest::SetUp();
        // A skip in the base SetUp only returns from that function, so it has to be checked here
        // before anything is built.
        if (IsSkipped())
            return;
        tabs = std::make_unique<LTabbedControl>(renderer.Main());
        for (char const* title : {"One", "Two", "Three"})
            tabs->AddTab(AKString(title));
        tabs->SetBounds(AGRect{0, 0, 100, 20});
        tabs->SetDelegate(&delegate);
    }
    std::vector<bool> Underlines() const
    {
        std::vector<bool> on;
        for (unsigned int i = 0; i < tabs->GetTabCount(); ++i)
            on.push_back(tabs->GetTab(i)->GetFont().IsUnderline());
        return on;
    }

    // Destroyed before the members of the base class, so the control goes before the renderer it
    // was built on.
    std::unique_ptr<LTabbedControl> tabs;
};

}  // namespace

TEST_F(LTabbedControlTest, TabsShareTheRowInWholeUnits)
{
    // Each tab has its title's width and an equal share of the rest; edges
    // on whole units, the last at the row's end.
    double edge = 0.0;
    // Stays 0 when the fonts are not valid; the checks below then expect equal widths instead of
    // widths by title.
    double const needed = [&] {
        double sum = 0.0;
        for (unsigned int i = 0; i < tabs->GetTabCount(); ++i)
            sum += tabs->GetTab(i)->GetFont().IsValid()
                       ? tabs->GetTab(i)->GetFont().GetTextExtent(tabs->GetTab(i)->GetButtonText()).width
                       : 0.0;
        return sum;
    }();
    for (unsigned int i = 0; i < tabs->GetTabCount(); ++i) {
        AGRect const& b = tabs->GetTab(i)->GetBounds();
        // Each tab begins exactly where the one before it ended, so there is neither a gap nor an
        // overlap.
        EXPECT_EQ(b.x1, edge);
        EXPECT_EQ(b.x2, std::floor(b.x2)) << "tab " << i;
        EXPECT_EQ(b.y1, 0.0);
        EXPECT_EQ(b.y2, 20.0);
        if (needed > 0.0) {
            double const title = tabs->GetTab(i)->GetFont().GetTextExtent(tabs->GetTab(i)->GetButtonText()).width;
            // With titles adding up to 61, each tab would get its title's width plus 13. The
            // tolerance of 1 allows for edges moved to whole units.
            EXPECT_NEAR(b.x2 - b.x1, title + (100.0 - needed) / 3.0, 1.0) << "tab " << i;
        }
        edge = b.x2;
    }
    // Without title widths each tab gets 33 whole units, a third of 100 rounded down, so the row
    // ends at 99.
    EXPECT_EQ(edge, needed > 0.0 ? 100.0 : 99.0);
    EXPECT_EQ(tabs->GetTab(0)->GetAppearenceStyleName(), AKString("SlateCursButTabRubric"));
    EXPECT_EQ(Underlines(), (std::vector<bool>{true, false, false})) << "the first tab is active at once";
}

TEST_F(LTabbedControlTest, TabsTakeTheRubricStyleWithVisibleTitles)
{
    LAppearButton const& look = tabs->GetTab(0)->GetAppearButton();
    EXPECT_EQ(look.fTextFontSize, 9.0) << "the style of the window's appearance centre";
    EXPECT_GT(tabs->GetTab(0)->ComputeTextColor().GetAlpha(), 0u) << "the title colour shows";
    EXPECT_EQ(tabs->GetTab(0)->GetFont().GetSize(), 9.0);
    EXPECT_TRUE(tabs->GetTab(0)->GetFont().IsUnderline());
}

TEST_F(LTabbedControlTest, ClicksActivateTabsAndOnlyChangesAreReported)
{
    Click(AGPoint{10, 10});
    EXPECT_TRUE(delegate.messages.empty()) << "the active tab was clicked";
    Click(AGPoint{50, 10});
    ASSERT_EQ(Codes(), (std::vector<std::string>{"TABC"}));
    // The message carries the index of the new active tab in x.
    EXPECT_EQ(delegate.messages[0].x, 1.0);
    EXPECT_EQ(tabs->GetState(), 1u);
    EXPECT_EQ(Underlines(), (std::vector<bool>{false, true, false}));
    for (unsigned int i = 0; i < 3; ++i)
        EXPECT_EQ(tabs->GetTab(i)->GetState(), 0u) << "the buttons keep their own state";
}

TEST_F(LTabbedControlTest, SettingAndSteppingTheActiveTab)
{
    // 5 is past the end and is held at 2, the last index; the message carries the held value, not
    // the 5.
    EXPECT_TRUE(tabs->SetState(5, true));
    EXPECT_EQ(tabs->GetState(), 2u);
    ASSERT_EQ(delegate.messages.size(), 1u);
    EXPECT_EQ(delegate.messages[0].x, 2.0);
    EXPECT_FALSE(tabs->SetState(2, true));

    delegate.messages.clear();
    tabs->SetState(0, false);
    EXPECT_TRUE(tabs->IncState(-1, false));
    EXPECT_EQ(tabs->GetState(), 2u) << "backwards from the first wraps to the last";
    EXPECT_TRUE(tabs->IncState(1, false));
    EXPECT_EQ(tabs->GetState(), 0u);
    // From 0, seven steps back is -7, which wraps to 2 (-7 + 9). The C++ remainder of -7 by 3 is
    // -1, so a plain % would not do.
    EXPECT_TRUE(tabs->IncState(-7, false));
    EXPECT_EQ(tabs->GetState(), 2u);
    EXPECT_TRUE(delegate.messages.empty());
    EXPECT_EQ(Underlines(), (std::vector<bool>{false, false, true}));

    // A new look keeps the active tab underlined.
    tabs->GetTab(2)->SetAppearence(LStyle({{"TextFontSize", LReal(20.0)}}));
    // Loads the look again, where an underline held only in the old font would be lost.
    renderer.ReloadAndUpdateAppearence();
    EXPECT_EQ(Underlines(), (std::vector<bool>{false, false, true}));

    // Without tabs even index 0 is refused, and stepping has no count to wrap by.
    LTabbedControl empty(renderer.Main());
    EXPECT_FALSE(empty.SetState(0, true));
    EXPECT_FALSE(empty.IncState(1, true));
}
