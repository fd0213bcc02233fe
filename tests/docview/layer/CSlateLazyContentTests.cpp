// Sequence slates build their tracks' panels only once something needs
// them: on a document of a thousand sequences drawn headless through
// OSMesa, finding panels builds nothing, the slates the history brings back
// (undo of a delete, redo of a create) wait to be seen as opened ones do,
// a sequence out of sight is still reached whole by a reveal, and the
// slates a moving view leaves behind let go of what they built.

#include "docview/host/CRenderer.h"
#include "docview/host/CRendererPanelDump.h"
#include "docview/layer/CLayerSlates.h"
#include "docview/layer/CSlate.h"
#include "docview/panels/CMainPanel.h"
#include "docview/sequence/CPanelSeqCombo.h"
#include "docview/sequence/CPanelSeqMain.h"

#include "tests/control/handler/GandlerEnvironmentRegistered.h"
#include "tests/control/handler/GandlerFixtures.h"
#include "tests/docview/support/DocumentBuild.h"
#include "tests/docview/support/MesaDocumentViewTest.h"
#include "tests/graphics/support/AGLMesaContext.h"
#include "tests/support/EnvironmentSkip.h"
#include "tests/widgets/support/LWidgetFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr unsigned int kSequences = 1000;
constexpr int kWidth = 800;
constexpr int kHeight = 600;

// A thousand sequences of two tracks without sound each.
struct ThousandSequencesDoc {
    ThousandSequencesDoc()
    {
        QVTreeHandler* const h = BeginDocumentBuild(document);
        for (unsigned int i = 0; i < kSequences; ++i) {
            std::string const name = "Seq " + std::to_string(i + 1);
            std::vector<QVObjectTrack*> made;
            QVObjectSequence* const sequence = NewSequenceOfEmptyTracks(h, name.c_str(), 2, &made);
            ids.push_back(sequence->GetID());
            tracks[sequence->GetID()] = {made[0]->GetID(), made[1]->GetID()};
        }
        EndDocumentBuild(h);
    }
    ViewDocument document;
    std::vector<AKNodeID> ids;
    std::map<AKNodeID, std::vector<AKNodeID>> tracks;
};

class CSlateLazyContentTest : public MesaDocumentViewTest<ThousandSequencesDoc>
{
protected:
    CSlateLazyContentTest() : MesaDocumentViewTest(kWidth, kHeight) {}
    void SetUp() override
    {
        MesaDocumentViewTest::SetUp();
        if (IsSkipped())
            return;
        ASSERT_EQ(Layer()->GetSequenceSlates().Count(), kSequences);
        SpreadSlates();
    }

    void Frames(double seconds)
    {
        double const end = services.now + seconds;
        while (services.now < end - 1e-9) {
            services.now += 0.02;
            renderer.DoScheduleAll(services.now, 0);
        }
    }
    // The slates in a grid of forty columns from the layer's centre, at
    // scale 1: the view over the centre shows a few of them whole.
    void SpreadSlates()
    {
        AGPoint const centre = Layer()->GetLayerCenter();
        unsigned int k = 0;
        for (CSlateSequence* slate : Layer()->GetSequenceSlates()) {
            AGSize const size = slate->GetSlateSize();
            slate->SetSlateScale(1.0);
            slate->SetSlateCentre(AGPoint{centre.x + (k % 40) * (size.width + 20.0),
                                          centre.y - static_cast<double>(k / 40) * (size.height + 20.0)});
            ++k;
        }
        Layer()->SetLayerZoomCoeff(1.0);
    }
    unsigned int CountBuilt() const
    {
        unsigned int built = 0;
        for (CSlateSequence const* slate : Layer()->GetSequenceSlates())
            built += slate->IsSlateContentBuilt() ? 1 : 0;
        return built;
    }
    // The panels under the slate's content panel, however deep.
    static unsigned int PanelsUnder(LPanel const* panel)
    {
        unsigned int count = 0;
        for (LPanel const* child : panel->GetChildren())
            count += 1 + PanelsUnder(child);
        return count;
    }
    // Every slate built is one the last frame saw, and every one unseen
    // keeps its watchers asleep and holds no panel under its content (no
    // title, rulebar or inspector tabs: thousands of them out of sight
    // would cost as many panels); answers how many were seen.
    unsigned int ExpectBuiltOnlyWhereSeen() const
    {
        unsigned int seen = 0;
        for (CSlateSequence const* slate : Layer()->GetSequenceSlates()) {
            seen += slate->IsSlateSeen() ? 1 : 0;
            EXPECT_EQ(slate->IsSlateContentBuilt(), slate->IsSlateSeen()) << slate->GetObjectID();
            auto const* panel = dynamic_cast<CPanelSeqMain const*>(slate->GetChildren()[0]);
            if (panel == nullptr) {
                ADD_FAILURE() << "no sequence panel in slate " << slate->GetObjectID();
                continue;
            }
            if (!slate->IsSlateSeen()) {
                EXPECT_TRUE(slate->IsWatcherAsleep()) << slate->GetObjectID();
                EXPECT_EQ(PanelsUnder(panel), 0u) << slate->GetObjectID();
            } else {
                EXPECT_NE(panel->GetTitleHandle(), nullptr) << slate->GetObjectID();
                EXPECT_NE(panel->GetRulebar(), nullptr) << slate->GetObjectID();
            }
        }
        return seen;
    }
    int Run(int (QVGandler::*command)(QVGandlerParam&))
    {
        QVGandlerParam param(&doc.document);
        return (QVGandler::sShared.*command)(param);
    }
    int DeleteAll()
    {
        ATObjectArray<AKObject> all;
        for (CSlateSequence* slate : Layer()->GetSequenceSlates())
            all.Push(slate->GetSequence());
        QVGandlerParam remove(&doc.document);
        remove.GetTreeActionParam().WithTreeObjects(all);
        return QVGandler::sShared.DoCmd_EditDelete(remove);
    }
    // The track combos of the slate, by the IDs of their tracks.
    static std::vector<AKNodeID> ComboTrackIDs(CSlateSequence const* slate)
    {
        std::vector<AKNodeID> ids;
        auto const* panel = dynamic_cast<CPanelSeqMain const*>(slate->GetChildren()[0]);
        if (panel != nullptr)
            for (CPanelSeqCombo const* combo : panel->GetTrackCombos())
                ids.push_back(combo->GetTrack() != nullptr ? combo->GetTrack()->GetID() : kAKNullNodeID);
        return ids;
    }
};

}  // namespace

TEST_F(CSlateLazyContentTest, FindingPanelsBuildsNoSlate)
{
    Draw();
    unsigned int const seen = ExpectBuiltOnlyWhereSeen();
    ASSERT_GT(seen, 0u);
    ASSERT_LT(seen, 40u) << "a few slates in view";
    // The tracks of the slates seen and of every tenth slate (each find
    // walks the whole layer).
    unsigned int found = 0;
    unsigned int looked = 0;
    unsigned int k = 0;
    for (CSlateSequence const* slate : Layer()->GetSequenceSlates()) {
        if (!slate->IsSlateSeen() && k++ % 10 != 0)
            continue;
        looked += slate->IsSlateSeen() ? 1 : 0;
        for (AKNodeID const track : doc.tracks[slate->GetObjectID()]) {
            found += Layer()->FindPanelForSlateByUserID(int(track)) != nullptr ? 1 : 0;
            found += LPanelForSlate::FindPanelForSlateByUserID(Layer(), int(track), true) != nullptr ? 1 : 0;
        }
        EXPECT_EQ(Layer()->FindPanelForSlateByUserID(int(slate->GetObjectID())), slate) << "a slate is always there";
    }
    EXPECT_EQ(looked, seen);
    EXPECT_EQ(found, 2u * 2u * seen) << "the tracks of the slates seen, and only theirs";
    EXPECT_EQ(CountBuilt(), seen) << "no find built a slate";
}

TEST_F(CSlateLazyContentTest, SlatesTheHistoryBringsBackWaitToBeSeen)
{
    Draw();
    unsigned int const seenAtOpening = ExpectBuiltOnlyWhereSeen();
    ASSERT_GT(seenAtOpening, 0u);

    struct Step {
        char const* name;
        int (QVGandler::*command)(QVGandlerParam&);
    };
    ASSERT_EQ(DeleteAll(), 0);
    ASSERT_EQ(Layer()->GetSequenceSlates().Count(), 0u);
    for (Step const& step :
         {Step{"undo of the delete", &QVGandler::DoCmd_EditUndo},
          Step{"redo of the delete", &QVGandler::DoCmd_EditRedo}, Step{"undo again", &QVGandler::DoCmd_EditUndo}}) {
        SCOPED_TRACE(step.name);
        ASSERT_EQ(Run(step.command), 0);
        Frames(0.1);
        if (Layer()->GetSequenceSlates().Count() == 0)
            continue;
        ASSERT_EQ(Layer()->GetSequenceSlates().Count(), kSequences);
        EXPECT_EQ(CountBuilt(), 0u) << "nothing built before a frame shows them";
        for (CSlateSequence const* slate : Layer()->GetSequenceSlates()) {
            EXPECT_TRUE(slate->IsWatcherAsleep());
        }
        Draw();
        unsigned int const seen = ExpectBuiltOnlyWhereSeen();
        EXPECT_GT(seen, 0u);
        EXPECT_LT(seen, 40u);
        Frames(1.0);  // the reveals of the slates brought back in view end
        Draw();
        ExpectBuiltOnlyWhereSeen();
    }

    // Every sequence is still there to reach: the last one, far out of
    // view, is revealed with both its tracks, and its slate is drawn.
    CSlateSequence* const last = Layer()->FindSequenceSlate(doc.ids.back());
    ASSERT_NE(last, nullptr);
    ASSERT_FALSE(last->IsSlateContentBuilt());
    std::vector<AKNodeID> const& tracks = doc.tracks[doc.ids.back()];
    EXPECT_EQ(
        CRendererPanelDumpText(renderer.GetMainPanel(), 0, 0, kHeight).find(" " + std::to_string(tracks[1]) + " "),
        std::string::npos)
        << "not built: the dump holds none of its tracks";
    unsigned int const builtBefore = CountBuilt();
    ASSERT_TRUE(renderer.DoAnimatedRevealPanel(tracks[1]));
    EXPECT_TRUE(last->IsSlateContentBuilt());
    EXPECT_EQ(ComboTrackIDs(last), tracks);
    EXPECT_EQ(CountBuilt(), builtBefore + 1) << "the one revealed besides those seen";
    EXPECT_TRUE(last->IsWatcherAsleep()) << "not seen yet";
    Frames(2.0);
    Draw();
    EXPECT_TRUE(last->IsSlateSeen()) << "the layer went to it";
    std::string const dump = CRendererPanelDumpText(renderer.GetMainPanel(), 0, 0, kHeight);
    EXPECT_NE(dump.find("CPanelSeqCombo " + std::to_string(tracks[0]) + " "), std::string::npos) << dump;
    EXPECT_NE(dump.find("CPanelSeqCombo " + std::to_string(tracks[1]) + " "), std::string::npos);
}

TEST_F(CSlateLazyContentTest, SlatesLeftOutOfSightLetGoOfTheirContent)
{
    Draw();
    unsigned int const seen = ExpectBuiltOnlyWhereSeen();
    ASSERT_GT(seen, 0u);
    std::vector<CSlateSequence*> first;
    for (CSlateSequence* slate : Layer()->GetSequenceSlates())
        if (slate->IsSlateSeen())
            first.push_back(slate);

    // The view moved across the layer, a frame at each step: the slates
    // passed over are built while seen and let go of some seconds after,
    // and the built ones stay those in sight or just left.
    AGPoint const start = Layer()->GetLayerCenter();
    unsigned int mostBuilt = 0;
    for (int step = 1; step <= 40; ++step) {
        Layer()->SetLayerCenter(AGPoint{start.x + step * 300.0, start.y - step * 100.0});
        Draw();
        Frames(0.5);
        mostBuilt = std::max(mostBuilt, CountBuilt());
    }
    EXPECT_LT(mostBuilt, 8u * seen) << "the slates passed over are let go as the view moves on";
    Frames(kCSlateReleaseSweeps * kCLayerReleasePeriod + 1.0);
    Draw();
    Frames(kCSlateReleaseSweeps * kCLayerReleasePeriod + 1.0);
    ExpectBuiltOnlyWhereSeen();
    for (CSlateSequence const* slate : first) {
        EXPECT_FALSE(slate->IsSlateContentBuilt()) << slate->GetObjectID();
    }

    // Back over the first ones: they are built again, with their tracks,
    // and those just left are let go in turn.
    Layer()->SetLayerCenter(start);
    Draw();
    Frames(kCSlateReleaseSweeps * kCLayerReleasePeriod + 1.0);
    EXPECT_EQ(ExpectBuiltOnlyWhereSeen(), seen);
    for (CSlateSequence const* slate : first) {
        EXPECT_EQ(ComboTrackIDs(slate), doc.tracks[slate->GetObjectID()]);
    }
}
