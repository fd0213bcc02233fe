// The help and supplies drawers on a real document: their children at
// their places, the help drawer's buttons (close, commands drawer, panic on
// a double click, tooltips turned on), the supplies drawer's width that
// follows its level meters, its lock toggle following the master mode
// however it changed, and the audio setup on a double click only, once.

#include "docview/drawers/CPanelDrawerHelpers.h"
#include "docview/drawers/CPanelDrawerSupplies.h"

#include "control/handler/QVGandler.h"
#include "docview/supplies/CPanelLevelMeters.h"
#include "docview/supplies/CPanelMiniViewer.h"
#include "docview/supplies/CPanelRecorder.h"
#include "engine/audio/QVAudioSource.h"
#include "engine/preferences/QVPrefs.h"
#include "widgets/controls/LStaticPicture.h"
#include "widgets/controls/LStaticText.h"

#include "tests/docview/drawers/CLayerControlsFixtures.h"
#include "tests/control/handler/GandlerEnvironmentRegistered.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class CHelpDrawerTest : public DrawersViewTest
{
protected:
    CHelpDrawerTest()
    {
        Click(Controls()->GetOpener(kCDrawerHelp));
        Run(0.3);
    }
    CPanelDrawerHelpers* Help() const
    {
        return dynamic_cast<CPanelDrawerHelpers*>(Drawer(kCDrawerHelp)->GetChildren()[0]);
    }
};

class CSuppliesDrawerTest : public DrawersViewTest
{
protected:
    CSuppliesDrawerTest()
    {
        Click(Controls()->GetOpener(kCDrawerSupplies));
        Run(0.3);
    }
    CPanelDrawerSupplies* Supplies() const
    {
        return dynamic_cast<CPanelDrawerSupplies*>(Drawer(kCDrawerSupplies)->GetChildren()[0]);
    }
    QVAudioSource* Source() const { return static_cast<QVAudioSource*>(doc.document.GetAudioSource()); }
    void Prepare(unsigned int channels)
    {
        QVAudioInfo info;
        ASSERT_TRUE(info.Setup(channels, 256, 44100.0));
        Source()->PrepareAudioResources(info);
    }
    // Opens the drawer again once the lock has closed it (while it slides
    // it still covers its opener).
    void Reopen()
    {
        Run(0.3);
        if (!Controls()->IsDrawerSuppliesOpened())
            Click(Controls()->GetOpener(kCDrawerSupplies));
        Run(0.3);
    }
};

// Gives the tooltips preference back at the end.
struct KeptTooltips {
    KeptTooltips() : kept(QVPrefs::sShared.GetGeneralShowTooltips()) {}
    ~KeptTooltips() { QVPrefs::sShared.SetGeneralShowTooltips(kept); }
    bool kept;
};

}  // namespace

// The shortcuts' picture, the largest of the view, is not read as the
// window is made with its drawer closed: only as the drawer first opens.
TEST_F(DrawersViewTest, TheHelpPictureIsLoadedAsTheDrawerFirstOpens)
{
    auto const* const help = dynamic_cast<CPanelDrawerHelpers*>(Drawer(kCDrawerHelp)->GetChildren()[0]);
    ASSERT_NE(help, nullptr);
    ASSERT_FALSE(Drawer(kCDrawerHelp)->IsDrawerOpened());
    EXPECT_FALSE(help->GetPicture()->ArePicturesLoaded());
    Run(0.3);
    EXPECT_FALSE(help->GetPicture()->ArePicturesLoaded()) << "loaded by the frames of a closed drawer";
    Click(Controls()->GetOpener(kCDrawerHelp));
    EXPECT_TRUE(help->GetPicture()->ArePicturesLoaded()) << "not loaded as the drawer starts to open";
    Run(0.3);
    ASSERT_TRUE(Drawer(kCDrawerHelp)->IsDrawerOpened());
    EXPECT_TRUE(help->GetPicture()->ArePicturesLoaded());
}

TEST_F(CHelpDrawerTest, ChildrenSitAtTheirPlaces)
{
    CPanelDrawerHelpers* const help = Help();
    ASSERT_NE(help, nullptr);
    // The drawer pokes out of the layer at the top and right: its content
    // is the part inside, 338 x 748, laid out from a reference of 336 x 800.
    EXPECT_EQ(help->GetBounds(), (AGRect{0, 0, 338, 748}));
    EXPECT_EQ(help->GetTitle()->GetText(), AKString("Shortcuts"));
    EXPECT_EQ(help->GetTitle()->GetBounds(), (AGRect{4, 696, 140, 726}));
    EXPECT_EQ(help->GetCloseButton()->GetBounds(), (AGRect{142, 684, 198, 740}));
    EXPECT_EQ(help->GetPanicButton()->GetBounds(), (AGRect{274, 684, 330, 740}));
    EXPECT_EQ(help->GetTooltipsButton()->GetBounds(), (AGRect{78, 30, 260, 62}));
    // The picture keeps its top distance and its distance to the Tooltips
    // button: nothing covers it in a view lower than the reference.
    EXPECT_EQ(help->GetPicture()->GetBounds(), (AGRect{0, 92, 338, 680}));
    EXPECT_GT(help->GetPicture()->GetBounds().y1, help->GetTooltipsButton()->GetBounds().y2);
    EXPECT_DOUBLE_EQ(help->GetPicture()->GetOpacity(), 0.9);
    EXPECT_EQ(help->GetTooltipsButton()->GetCommandID(), kQVCmdID_ViewShowHideTooltips);
    EXPECT_FALSE(help->GetTooltipsButton()->IsFiringOnDoubleClick());
    EXPECT_EQ(help->GetTooltipID(AGPoint{300, 300}), kCHelpDrawerTooltipID);
    EXPECT_EQ(help->GetPanicButton()->GetTooltipID(AGPoint{1, 1}), 87u);
}

TEST_F(CHelpDrawerTest, ButtonsCloseOpenTheCommandsStopThePlayersAndTurnTooltipsOn)
{
    CPanelDrawerHelpers* const help = Help();
    ASSERT_NE(help, nullptr);

    // Panic: the window's own document's players, on a double click only.
    QVGandlerParam add(&doc.document);
    add.GetTreeActionParam().WithTargetObject(doc.intro, kAKLinkModeLastChildren);
    ASSERT_EQ(QVGandler::sShared.DoCommand(kQVCmdID_SequenceAddNewCursor, add, QVGandlerDoor::kSelectionNoDialogs), 0);
    ASSERT_TRUE(doc.intro->SetUserPlay(1));
    Click(help->GetPanicButton());
    EXPECT_TRUE(doc.intro->IsFLSomeSubPlaying()) << "a single click does nothing";
    DoubleClick(help->GetPanicButton());
    EXPECT_FALSE(doc.intro->IsFLSomeSubPlaying());

    // Tooltips: this button turns them on, never off.
    KeptTooltips const kept;
    QVPrefs::sShared.SetGeneralShowTooltips(false);
    Click(help->GetTooltipsButton()->GetButton());
    EXPECT_TRUE(QVPrefs::sShared.GetGeneralShowTooltips());
    Click(help->GetTooltipsButton()->GetButton());
    EXPECT_TRUE(QVPrefs::sShared.GetGeneralShowTooltips()) << "a second click leaves them on";

    // The commands button shows the commands drawer in place of this one.
    Click(help->GetCommandsButton());
    EXPECT_EQ(RightHandOpened(), (std::vector<bool>{true, false, false, false, false}));
    Run(0.3);

    // (The open commands drawer covers the help opener.)
    Controls()->LowOpenDrawer(Drawer(kCDrawerHelp), false);
    Run(0.3);
    ASSERT_TRUE(Drawer(kCDrawerHelp)->IsDrawerOpened());
    Click(help->GetCloseButton());
    EXPECT_FALSE(Drawer(kCDrawerHelp)->IsDrawerOpened());
}

TEST(CSuppliesDrawerSizeTest, WidthFollowsTheMeters)
{
    struct Case {
        AGSize meters;
        AGSize expected;
    };
    Case const cases[] = {
        {{0, 0}, {523, 0}},       // no prepared format: no meters
        {{60, 156}, {591, 156}},  //
        {{68, 156}, {599, 156}},  // stereo
    };
    for (Case const& c : cases) {
        AGSize const size = CPanelDrawerSupplies::ExpectedSizeForMeters(c.meters);
        EXPECT_DOUBLE_EQ(size.width, c.expected.width) << c.meters.width;
        EXPECT_DOUBLE_EQ(size.height, c.expected.height) << c.meters.width;
    }
}

TEST_F(CSuppliesDrawerTest, ChildrenSitAtTheirPlacesAndTheDrawerWidensWithTheMeters)
{
    CPanelDrawerSupplies* const supplies = Supplies();
    ASSERT_NE(supplies, nullptr);
    ASSERT_NE(supplies->GetMiniViewer(), nullptr);
    ASSERT_NE(supplies->GetRecorder(), nullptr);
    ASSERT_NE(supplies->GetLevelMeters(), nullptr);

    // No prepared format: no meters, 523 wide. The drawer pokes 10 units
    // out on the left and at the bottom, so its content is 523 x 174.
    EXPECT_DOUBLE_EQ(supplies->GetPanelContentExpectedSize().width, 523.0);
    EXPECT_EQ(Drawer(kCDrawerSupplies)->GetBounds(), (AGRect{-10, -10, 523, 174}));
    EXPECT_EQ(supplies->GetBounds(), (AGRect{10, 10, 533, 184}));
    EXPECT_EQ(supplies->GetPreferencesButton()->GetBounds(), (AGRect{8, 108, 64, 164}));
    EXPECT_EQ(supplies->GetLockButton()->GetBounds(), (AGRect{8, 44, 64, 100}));
    EXPECT_EQ(supplies->GetCloseButton()->GetBounds(), (AGRect{8, 8, 64, 36}));
    EXPECT_EQ(supplies->GetMiniViewer()->GetBounds(), (AGRect{72, 10, 226, 164}));
    EXPECT_EQ(supplies->GetRecorder()->GetBounds(), (AGRect{234, 10, 514, 164}));
    EXPECT_EQ(supplies->GetLevelMeters()->GetBounds().x2 - supplies->GetLevelMeters()->GetBounds().x1, 0.0);
    EXPECT_EQ(supplies->GetTooltipID(AGPoint{520, 100}), kCSuppliesDrawerTooltipID);
    EXPECT_EQ(supplies->GetMiniViewer()->GetTooltipID(AGPoint{1, 1}), 100u);

    // A stereo output: the next frame widens the drawer for the meters.
    Prepare(2);
    Run(0.05);
    EXPECT_DOUBLE_EQ(supplies->GetPanelContentExpectedSize().width, 599.0);
    EXPECT_EQ(Drawer(kCDrawerSupplies)->GetBounds(), (AGRect{-10, -10, 599, 174}));
    // The meters take their own height as the channels change.
    AGRect const& meters = supplies->GetLevelMeters()->GetBounds();
    EXPECT_EQ((AGPoint{meters.x1, meters.y1}), (AGPoint{522, 10}));
    EXPECT_DOUBLE_EQ(meters.x2, 590.0);

    // Four channels, wider again; back to none, narrow again.
    Prepare(4);
    Run(0.05);
    EXPECT_EQ(Drawer(kCDrawerSupplies)->GetBounds(), (AGRect{-10, -10, 655, 174}));
    Source()->ReleaseAudioResources();
    Run(0.05);
    EXPECT_EQ(Drawer(kCDrawerSupplies)->GetBounds(), (AGRect{-10, -10, 523, 174}));
}

TEST_F(CSuppliesDrawerTest, TheLockToggleFollowsTheMasterModeHoweverItChanged)
{
    CPanelDrawerSupplies* const supplies = Supplies();
    ASSERT_NE(supplies, nullptr);
    LButtonToggle* const lock = supplies->GetLockButton();
    EXPECT_EQ(lock->GetState(), 0u);

    // A click locks the layer; the layer closes this drawer as it locks.
    Click(lock);
    EXPECT_EQ(renderer.GetMasterMode(), 1);
    EXPECT_EQ(lock->GetState(), 1u);
    EXPECT_FALSE(Controls()->IsDrawerSuppliesOpened());
    Reopen();
    Click(lock);
    EXPECT_EQ(renderer.GetMasterMode(), 0);
    EXPECT_EQ(lock->GetState(), 0u);

    // From the menu, without a click on the toggle.
    ASSERT_TRUE(renderer.DoMenuCommand(kQVCmdID_ViewLockUnlockLayer));
    EXPECT_EQ(lock->GetState(), 1u);
    ASSERT_TRUE(renderer.DoMenuCommand(kQVCmdID_ViewLockUnlockLayer));
    EXPECT_EQ(lock->GetState(), 0u);

    // A sequence shown alone counts as locked; the toggle then unlocks.
    ASSERT_TRUE(renderer.DoMasterModeExclusiveWithSequence(doc.intro));
    EXPECT_EQ(renderer.GetMasterMode(), 2);
    EXPECT_EQ(lock->GetState(), 1u);
    Reopen();
    Click(lock);
    EXPECT_EQ(renderer.GetMasterMode(), 0);
    EXPECT_EQ(lock->GetState(), 0u);
}

TEST_F(CSuppliesDrawerTest, TheAudioSetupOpensOnADoubleClickOnlyOnceAndCloseClosesTheDrawer)
{
    CPanelDrawerSupplies* const supplies = Supplies();
    ASSERT_NE(supplies, nullptr);
    ScopedFakeHost host;
    Click(supplies->GetPreferencesButton());
    EXPECT_TRUE(host.calls.empty()) << "a single click does nothing";
    DoubleClick(supplies->GetPreferencesButton());
    EXPECT_EQ(host.calls, (std::vector<std::string>{"standard 2"}));

    Click(supplies->GetCloseButton());
    EXPECT_FALSE(Controls()->IsDrawerSuppliesOpened());
}
