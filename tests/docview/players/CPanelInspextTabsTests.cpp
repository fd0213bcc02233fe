// The in-slate parameter tabs read whole: with the shipped styles, at the
// column width a slate gives them by default (140 units), every tab is wide
// enough for its label, and no two tabs touch.

#include "docview/players/CPanelCrsPlayable.h"
#include "docview/players/CPanelInspext.h"
#include "docview/sequence/CPanelSeqMain.h"
#include "widgets/controls/LButton.h"
#include "widgets/controls/LStaticText.h"
#include "widgets/controls/LTabbedControl.h"

#include "tests/docview/players/PlayerStripFixtures.h"
#include "tests/support/ShippedResources.h"

#include <string>

namespace {

class ShippedStripEnvironment : public StripEnvironment
{
public:
    void SetUp() override
    {
        UseShippedResources();
        StripEnvironment::SetUp();
    }
};

::testing::Environment* const kEngine = ::testing::AddGlobalTestEnvironment(new ShippedStripEnvironment());

using CPanelInspextTabsTest = StripTest;

}  // namespace

TEST_F(CPanelInspextTabsTest, AtTheDefaultColumnWidthEveryTabLabelIsWhole)
{
    CSlateObject* const slate = SlateOf(doc.intro);
    ASSERT_NE(slate, nullptr);
    auto* const stack = dynamic_cast<CPanelSeqMain*>(slate->GetChildren()[0]);
    ASSERT_NE(stack, nullptr);
    auto* const tabs = new CPanelInspextControl(stack);
    renderer.GetAppearCenter().UpdateAllPanelsFromAppearence(stack, false);
    // The extension column of a slate 710 units wide or wider, and the
    // tab control's height without an overview.
    tabs->SetBounds(AGRect{0, 0, 140, 18});
    LTabbedControl* const control = tabs->GetTabControl();
    ASSERT_EQ(control->GetTabCount(), 5u);
    double previousEnd = -1.0;
    for (unsigned int i = 0; i < control->GetTabCount(); ++i) {
        LButtonPush const* tab = control->GetTab(i);
        std::string const label = tab->GetButtonText().StdString();
        ASSERT_TRUE(tab->GetFont().IsValid()) << label;
        EXPECT_GE(tab->GetFont().GetSize(), 9.0) << label << " is too small to read";
        AGRect const& b = tab->GetBounds();
        double const text = tab->GetFont().GetTextExtent(tab->GetButtonText()).width;
        EXPECT_LE(text + 3.0, b.x2 - b.x1) << label << ": " << text << " wide in a tab of " << (b.x2 - b.x1);
        EXPECT_GE(b.x1, previousEnd) << label << " overlaps the tab before it";
        previousEnd = b.x2;
    }
    EXPECT_LE(previousEnd, control->GetBounds().x2 + 0.5);
}

// With the shipped styles the widest volumes read whole in their fields, on
// a player's strip and in a track's extension: "+12dB", not "+12dE".
TEST_F(CPanelInspextTabsTest, TheWidestVolumesReadWholeInStripsAndTracks)
{
    CPanelCrsPlayable* const strip = Strip(doc.solo);
    strip->SetBounds(AGRect{0, 0, 790, 50});
    CSlateObject* const slate = SlateOf(doc.intro);
    ASSERT_NE(slate, nullptr);
    auto* const stack = dynamic_cast<CPanelSeqMain*>(slate->GetChildren()[0]);
    ASSERT_NE(stack, nullptr);
    auto* const track = new CPanelInspextTrack(stack, doc.track);
    track->SetBounds(AGRect{0, 0, 140, 80});
    renderer.GetAppearCenter().UpdateAllPanelsFromAppearence(strip, false);
    renderer.GetAppearCenter().UpdateAllPanelsFromAppearence(track, false);
    LStaticText const* const texts[] = {strip->GetWidgets().volumeText, track->GetWidgets().volumeText};
    for (double volume : {12.0, -200.0}) {
        doc.solo->SetUserVolume(volume);
        doc.track->SetUserTrackVolume(volume);
        Frames(0.02);
        for (LStaticText const* text : texts) {
            ASSERT_EQ(text->GetText().StdString(), volume > 0.0 ? "+12dB" : "-oodB");
            ASSERT_TRUE(text->IsVisible());
            EXPECT_GE(text->GetFont().GetSize(), 9.0);
            AGRect const& b = text->GetBounds();
            EXPECT_LE(text->GetFont().GetTextExtent(text->GetText()).width, b.x2 - b.x1)
                << text->GetText().StdString() << " at " << text->GetFont().GetSize() << " points";
        }
    }
}
