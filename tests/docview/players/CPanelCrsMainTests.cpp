// The multi-player panel in a player slate of a real document view: its
// height closed and opened, the pad map shown only when the opened group is
// tall enough, sub strips that follow the subs (a new one revealed after a
// command, none after a whole-document refresh, the others kept), the
// title's triangle, and a single-player's panel without any of it.

#include "docview/players/CPanelCrsMain.h"

#include "docview/controls/CSmartTitleHandle.h"
#include "docview/host/CRenderer.h"
#include "docview/layer/CLayerSlates.h"
#include "docview/layer/CSlate.h"
#include "docview/panels/CMainPanel.h"
#include "docview/players/CPanelCrsMapController.h"
#include "docview/players/CPanelCrsPlayable.h"
#include "engine/preferences/QVPrefs.h"
#include "widgets/controls/LSeparator.h"
#include "widgets/layout/LConstrainedMultiResizer.h"

#include "tests/docview/players/MultiPlayerFixtures.h"
#include "tests/widgets/support/LWidgetFixtures.h"
#include "tests/docview/support/ParamsEnvironmentRegistered.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The map preference for one test, given back at its end.
class ScopedShowMap
{
public:
    // The old value is read in the initializer list, before the body overwrites it. The preference
    // is shared by the whole process, so a value left behind would reach later tests.
    explicit ScopedShowMap(bool show) : fKept(QVPrefs::sShared.GetGuiShowMultiPlayerMap())
    {
        QVPrefs::sShared.SetGuiShowMultiPlayerMap(show);
    }
    // Runs also when a test stops at a failed assertion or has itself switched the preference in
    // between.
    ~ScopedShowMap() { QVPrefs::sShared.SetGuiShowMultiPlayerMap(fKept); }

private:
    bool fKept;
};

class CPanelCrsMainTest : public ::testing::Test
{
protected:
    // A view of a document whose free player has that many subs (a
    // single-player for 0).
    void Open(unsigned int subs)
    {
        // Any earlier renderer must be gone before this line, since assigning here destroys the
        // old document that the renderer was made with. A test that opens twice therefore calls
        // TearDown in between.
        doc = std::make_unique<MultiPlayerDoc>(subs);
        renderer = std::make_unique<CRenderer>(&doc->document);
        renderer->ResizeRenderer(AGRect{0, 0, 800, 600});
        doc->document.view = renderer.get();
        Refresh();
        CLayerSlates* const layer = renderer->GetDocMainPanel()->GetLayerOfSlates();
        ASSERT_EQ(layer->GetPlayerSlates().Count(), 1u);
        slate = layer->GetPlayerSlates()[0];
        panel =
            dynamic_cast<CPanelCrsMain*>(LPanelForSlate::FindPanelForSlateByUserID(slate, doc->player->GetID(), true));
        // The lookup goes by the player's node ID, and the cast gives null for a panel of another
        // type, so this catches both a missing and a wrong panel.
        ASSERT_NE(panel, nullptr);
    }
    void TearDown() override
    {
        // The document lets go of its view first, then the view goes, then the document the view
        // points to. The null test matters because a test may call this by hand and gtest calls it
        // once more at the end.
        if (doc != nullptr)
            doc->document.view = nullptr;
        renderer.reset();
        doc.reset();
    }
    // Stands for a whole-document refresh, as opposed to a command's result: strips it adds appear
    // without a reveal, and the map preference takes effect here.
    void Refresh()
    {
        AKTreeActionParam param(doc->document.GetTree());
        param.SetActionName(-1, AKString(""));
        renderer->NotifyGandlerListeners(param);
    }
    // The panel laid out 600 wide at its expected height.
    void Layout()
    {
        // The height is read at the time of the call, so this has to run again after the group is
        // opened or closed.
        panel->SetBounds(AGRect{0.0, 0.0, 600.0, panel->GetPanelExpectedSizeSelf().height});
        panel->ForceRefresh(false);
    }
    // Compared with SubIDs as whole lists, so a missing strip, an extra one and a wrong order all
    // fail.
    std::vector<AKNodeID> StripIDs() const
    {
        std::vector<AKNodeID> ids;
        for (CPanelCrsPlayable* strip : panel->GetSubStrips())
            ids.push_back(strip->GetPlayableID());
        return ids;
    }
    std::vector<AKNodeID> SubIDs() const
    {
        std::vector<AKNodeID> ids;
        for (unsigned int i = 0; i < doc->SubCount(); ++i)
            ids.push_back(doc->Sub(i)->GetID());
        return ids;
    }

    LFakeServices services;
    // Built before the test body calls Open, so the panel is made with the map switched on
    // whatever the preference was.
    ScopedShowMap map{true};
    std::unique_ptr<MultiPlayerDoc> doc;
    std::unique_ptr<CRenderer> renderer;
    // Both pointers are found inside the renderer's view by Open and must not be used after
    // TearDown until Open has set them again.
    CSlateCursor* slate = nullptr;
    CPanelCrsMain* panel = nullptr;
};

}  // namespace

TEST_F(CPanelCrsMainTest, HeightsAndTheMapOfTwoAndThreeSubs)
{
    for (unsigned int subs : {2u, 3u}) {
        Open(subs);
        ASSERT_EQ(panel->GetSubStrips().size(), subs);
        EXPECT_EQ(StripIDs(), SubIDs());
        EXPECT_FALSE(panel->IsOpened());
        EXPECT_EQ(panel->GetPanelExpectedSizeSelf().height, 50.0) << "closed";
        Layout();
        for (CPanelCrsPlayable* strip : panel->GetSubStrips())
            EXPECT_FALSE(strip->IsVisible()) << "a closed group's strips fall outside";
        // While the preference is on, a closed group has its map controller but hides it.
        // Existence and visibility are therefore checked apart.
        ASSERT_NE(panel->GetMapController(), nullptr);
        EXPECT_FALSE(panel->GetMapController()->IsVisible());

        ASSERT_TRUE(panel->DoAnimatedShowOrHideAtomics(1));
        EXPECT_TRUE(panel->IsOpened());
        // 50 for the main strip and 38 for each sub: 50 + 76 = 126 for two subs, 50 + 114 = 164
        // for three.
        EXPECT_EQ(panel->GetPanelExpectedSizeSelf().height, 50.0 + 38.0 * subs);
        Layout();
        // The y axis points up, so y2 is the top edge. With three subs the strips' tops come out
        // at 114, 76 and 38.
        double top = panel->GetLocalBounds().y2 - 50.0;
        for (CPanelCrsPlayable* strip : panel->GetSubStrips()) {
            EXPECT_TRUE(strip->IsVisible());
            EXPECT_EQ(strip->GetBounds().y2, top) << "stacked below the main strip, in sub order";
            top -= 38.0;
        }
        AGRect const column = slate->GetColumns().GetSubBlockBounds(panel->GetLocalBounds(), 1);
        CPanelCrsMapController* const map = panel->GetMapController();
        // Under the main strip, two subs leave 76 points and three leave 114. The second is enough
        // for the map's square of 110 with 2 points of margin above and below, so it spans 2 to
        // 112.
        if (subs == 2) {
            EXPECT_EQ(panel->GetLocalBounds().y2, 126.0);
            EXPECT_FALSE(map->IsVisible()) << "no room for a square";
        } else {
            EXPECT_EQ(panel->GetLocalBounds().y2, 164.0);
            ASSERT_GE(column.x2 - column.x1, 114.0);
            EXPECT_TRUE(map->IsVisible());
            AGRect const b = map->GetBounds();
            EXPECT_EQ(b.x2 - b.x1, 110.0);
            EXPECT_EQ(b.y2 - b.y1, 110.0);
            EXPECT_EQ(b.y2, 112.0) << "just below the main strip, less the margin";
            EXPECT_DOUBLE_EQ((b.x1 + b.x2) / 2.0, (column.x1 + column.x2) / 2.0) << "centred in the play column";
            EXPECT_TRUE(panel->GetChildren()[panel->GetChildren().Count() - 1] == map) << "above the strips";
        }
        // Called by hand so that the next round's Open starts with neither a renderer nor a
        // document.
        TearDown();
    }
}

TEST_F(CPanelCrsMainTest, AddedSubsAreRevealedAndTheOtherStripsStay)
{
    Open(2);
    ASSERT_TRUE(panel->DoAnimatedShowOrHideAtomics(1));
    // A copy of the pointers, not of the IDs: comparing them later shows that the same strips were
    // kept, not equal ones built anew.
    std::vector<CPanelCrsPlayable*> const before = panel->GetSubStrips();

    // No Refresh follows; the command alone must bring the panel up to date.
    ASSERT_EQ(doc->AddSub(), 0);
    ASSERT_EQ(doc->SubCount(), 3u);
    ASSERT_EQ(panel->GetSubStrips().size(), 3u);
    EXPECT_EQ(StripIDs(), SubIDs());
    EXPECT_EQ(panel->GetSubStrips()[0], before[0]);
    EXPECT_EQ(panel->GetSubStrips()[1], before[1]);
    EXPECT_FALSE(before[0]->GetRevealAnimator().IsRunning());
    EXPECT_TRUE(panel->GetSubStrips()[2]->GetRevealAnimator().IsRunning()) << "the new strip is revealed";
    // The new strip must not end up after the map in the child list, or it would lie above it.
    EXPECT_EQ(panel->GetMapController(), panel->GetChildren()[panel->GetChildren().Count() - 1]);

    // A sub deleted from the middle: its strip goes, the others stay.
    CPanelCrsPlayable* const last = panel->GetSubStrips()[2];
    ASSERT_EQ(doc->Delete(doc->Sub(1)), 0);
    EXPECT_EQ(StripIDs(), SubIDs());
    // Strips 0, 1 and 2 become 0 and 2. before[1] belonged to the deleted sub and is no longer
    // looked at.
    EXPECT_EQ(panel->GetSubStrips(), (std::vector<CPanelCrsPlayable*>{before[0], last}));
}

TEST_F(CPanelCrsMainTest, AWholeDocumentRefreshRebuildsChangedStripsWithoutAnimation)
{
    Open(2);
    // A sub added behind the view's back, then the refresh.
    QVTreeHandler* const h = QVTreeHandlerOfDocument(&doc->document);
    h->DoEasyStart(kQVCmd_CursorAddNewAtomic, nullptr);
    QVObjectPlayable* sub = nullptr;
    ASSERT_EQ(h->DoEasyNewCursor(&sub, AKString(), 0, 0.0, doc->multi, kAKLinkModeLastChildren), 0);
    h->DoEasyEnd();
    h->SynchronizeFLFastLinks();
    ASSERT_EQ(doc->SubCount(), 3u);
    // The document has three subs and the panel still two strips, so the refresh below has a real
    // difference to make up.
    EXPECT_EQ(panel->GetSubStrips().size(), 2u);

    Refresh();
    ASSERT_EQ(StripIDs(), SubIDs());
    for (CPanelCrsPlayable* strip : panel->GetSubStrips())
        EXPECT_FALSE(strip->GetRevealAnimator().IsRunning());

    // The map follows the preference at a refresh, and only then.
    QVPrefs::sShared.SetGuiShowMultiPlayerMap(false);
    ASSERT_EQ(doc->AddSub(), 0);
    // The command adds a sub while the preference is already off, and the map stays until the next
    // refresh.
    EXPECT_NE(panel->GetMapController(), nullptr);
    Refresh();
    EXPECT_EQ(panel->GetMapController(), nullptr);
    QVPrefs::sShared.SetGuiShowMultiPlayerMap(true);
    Refresh();
    ASSERT_NE(panel->GetMapController(), nullptr);
    EXPECT_EQ(panel->GetMapController()->GetMultiPlayer(), doc->multi);
}

TEST_F(CPanelCrsMainTest, TheTriangleOpensAndClosesTheGroupAndMarksTheDocument)
{
    Open(3);
    // Starts from a known zero, so that the level 1 expected below comes from the triangle.
    doc->document.SetModified(0);
    ASSERT_EQ(doc->document.GetModifiedLevel(), 0u);
    CPanelCrsPlayable* const main = panel->GetMainStrip();
    ASSERT_NE(main->GetWidgets().title, nullptr);
    EXPECT_FALSE(main->GetWidgets().title->IsHandleOpened());

    LMessage const triangle(kCPanelCrsMsgOpenClose);
    // Delivered by hand with the main strip as sender; the panel looks at both the sender and the
    // message code, as the end of this test shows.
    panel->ListenToNotifier(main, &triangle);
    EXPECT_TRUE(panel->IsOpened());
    EXPECT_TRUE(main->GetWidgets().title->IsHandleOpened());
    EXPECT_EQ(doc->document.GetModifiedLevel(), 1u) << "marked modified (the opened flag is saved)";
    AGSize grown{0.0, 0.0};
    // The resize may still be running or already be done, and either is accepted, so the test does
    // not hang on timing. GetPanelExpectedSizeSelf gives the final height at once.
    EXPECT_TRUE(panel->IsAnimatedPanelResize(&grown) || panel->GetPanelExpectedSize().height == 164.0);
    EXPECT_EQ(panel->GetPanelExpectedSizeSelf().height, 164.0);

    panel->ListenToNotifier(main, &triangle);
    EXPECT_FALSE(panel->IsOpened());
    EXPECT_EQ(panel->GetPanelExpectedSizeSelf().height, 50.0);

    // Other messages, or from another strip, do nothing.
    panel->ListenToNotifier(panel->GetSubStrips()[0], &triangle);
    LMessage const other(LFourCC("BURL"));
    panel->ListenToNotifier(main, &other);
    // The group was closed before these two messages, so one of them taken by mistake would show
    // as an opened group.
    EXPECT_FALSE(panel->IsOpened());
}

TEST_F(CPanelCrsMainTest, ASinglePlayerHasNoSubsNoMapAndNoTriangle)
{
    Open(0);
    EXPECT_TRUE(panel->GetSubStrips().empty());
    EXPECT_EQ(panel->GetMapController(), nullptr);
    EXPECT_EQ(panel->GetPanelExpectedSizeSelf().height, 50.0);
    EXPECT_FALSE(panel->DoAnimatedShowOrHideAtomics(2));
    doc->document.SetModified(0);
    LMessage const triangle(kCPanelCrsMsgOpenClose);
    panel->ListenToNotifier(panel->GetMainStrip(), &triangle);
    EXPECT_FALSE(panel->IsOpened());
    // A triangle message that opens nothing must not mark the document as changed.
    EXPECT_EQ(doc->document.GetModifiedLevel(), 0u);
    Refresh();
    // The map preference is on here, so a refresh needs more than the preference to make a map:
    // the player must have subs.
    EXPECT_EQ(panel->GetMapController(), nullptr);
    Layout();
    EXPECT_FALSE(panel->GetSeparator()->IsVisible()) << "a free player has no separator";
}
