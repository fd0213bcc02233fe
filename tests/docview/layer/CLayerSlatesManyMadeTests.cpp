// Two thousand sequence slates made in one notification of the tree (a
// Duplicate of every sequence of a document of two thousand, drawn
// headless through OSMesa) cost what the view shows: the frames after it
// build the content of the new slates in view and of no other, the new
// slates stand apart from every other slate inside the layer's area, the
// layer's extent holds them all, and the view moved over them builds each
// one it reaches.

#include "docview/host/CRenderer.h"
#include "docview/layer/CLayerSlates.h"
#include "docview/layer/CSlate.h"
#include "docview/layer/CSlatePlacement.h"
#include "docview/panels/CMainPanel.h"
#include "docview/sequence/CPanelSeqCombo.h"
#include "docview/sequence/CPanelSeqMain.h"
#include "graphics/geometry/AGRectRotated.h"
#include "widgets/geometry/LGeoPlace.h"

#include "tests/control/handler/GandlerEnvironmentRegistered.h"
#include "tests/control/handler/GandlerFixtures.h"
#include "tests/docview/support/DocumentBuild.h"
#include "tests/docview/support/MesaDocumentViewTest.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <string>
#include <vector>

namespace {

constexpr unsigned int kMadeSequences = 2000;
constexpr unsigned int kMadeColumns = 40;
constexpr int kMadeWidth = 800;
constexpr int kMadeHeight = 600;

// Two thousand sequences of one track without sound each.
struct TwoThousandSequencesDoc {
    TwoThousandSequencesDoc()
    {
        QVTreeHandler* const h = BeginDocumentBuild(document);
        for (unsigned int i = 0; i < kMadeSequences; ++i)
            sequences.push_back(NewSequenceOfEmptyTracks(h, ("Seq " + std::to_string(i + 1)).c_str(), 1));
        EndDocumentBuild(h);
    }
    ViewDocument document;
    std::vector<QVObjectSequence*> sequences;
};

bool FramesMeet(AGRect const& a, AGRect const& b) { return a.x1 < b.x2 && b.x1 < a.x2 && a.y1 < b.y2 && b.y1 < a.y2; }

bool FrameInside(AGRect const& inner, AGRect const& outer)
{
    return inner.x1 >= outer.x1 - 1e-6 && inner.y1 >= outer.y1 - 1e-6 && inner.x2 <= outer.x2 + 1e-6 &&
           inner.y2 <= outer.y2 + 1e-6;
}

class CLayerSlatesManyMadeTest : public MesaDocumentViewTest<TwoThousandSequencesDoc>
{
protected:
    CLayerSlatesManyMadeTest() : MesaDocumentViewTest(kMadeWidth, kMadeHeight) {}

    // The document's slates in a grid of forty columns around the layer's
    // centre, at scale 1, the view at zoom 1 over its first rows.
    void SetUp() override
    {
        MesaDocumentViewTest::SetUp();
        if (IsSkipped())
            return;
        ASSERT_EQ(Layer()->GetSequenceSlates().Count(), kMadeSequences);
        AGPoint const centre{kLGeoLayerSize / 2.0, kLGeoLayerSize / 2.0};
        unsigned int k = 0;
        for (CSlateSequence* slate : Layer()->GetSequenceSlates()) {
            slate->SetSlateScale(1.0);
            AGSize const size = slate->GetSlateSize();
            slate->SetSlateCentre(AGPoint{centre.x + double(k % kMadeColumns) * (size.width + 20.0),
                                          centre.y - double(k / kMadeColumns) * (size.height + 20.0)});
            ++k;
        }
        Layer()->MarkSlatesBox();
        Layer()->SetLayerZoomCoeff(1.0);
        Layer()->SetLayerCenter(centre);
        DrawUntilShownAreBuilt();
    }

    // Frames until every slate seen holds its content: each frame builds
    // what its render budget allows.
    void DrawUntilShownAreBuilt()
    {
        for (int frame = 0; frame < 100; ++frame) {
            Draw();
            bool whole = true;
            for (CSlateSequence const* slate : Layer()->GetSequenceSlates())
                whole = whole && (!slate->IsSlateSeen() || slate->IsSlateContentBuilt());
            if (whole && frame > 0)
                return;
        }
        ADD_FAILURE() << "slates in view still unbuilt after 100 frames";
    }
    // The box of the layer the view shows.
    AGRect Viewed() const
    {
        return AGRectRotatedGetBoundsBox(Layer()->GetCurrentViewedBounds(), Layer()->GetLayerPlace().rotation);
    }
};

}  // namespace

TEST_F(CLayerSlatesManyMadeTest, ADuplicateOfTwoThousandBuildsOnlyTheNewSlatesInView)
{
    std::set<CSlateSequence*> before(Layer()->GetSequenceSlates().begin(), Layer()->GetSequenceSlates().end());
    QVGandlerParam duplicate(&doc.document);
    ATObjectArray<AKObject> all;
    for (QVObjectSequence* sequence : doc.sequences)
        all.Push(sequence);
    duplicate.GetTreeActionParam().WithTreeObjects(all);
    ASSERT_EQ(QVGandler::sShared.DoCmd_EditDuplicate(duplicate), 0);

    std::vector<CSlateSequence*> made;
    for (CSlateSequence* slate : Layer()->GetSequenceSlates())
        if (before.count(slate) == 0)
            made.push_back(slate);
    ASSERT_EQ(made.size(), std::size_t(kMadeSequences));
    unsigned int builtAtOnce = 0;
    for (CSlateSequence const* slate : made)
        builtAtOnce += slate->IsSlateContentBuilt() ? 1 : 0;
    EXPECT_EQ(builtAtOnce, 0u) << "the notification builds no slate's content";

    // Each new slate stands apart from every other, inside the layer's
    // area, and the layer's extent holds it.
    std::vector<std::pair<LSlate const*, AGRect>> frames;
    for (unsigned int i = 0; i < Layer()->GetSlateCount(); ++i)
        frames.emplace_back(Layer()->GetSlate(i), CSlatePlacement::FrameOf(*Layer()->GetSlate(i)));
    AGRect const area{0.0, 0.0, kLGeoLayerSize, kLGeoLayerSize};
    AGRect const extent = Layer()->GetCurrentSlatesBox();
    int covering = 0;
    int outside = 0;
    for (CSlateSequence const* slate : made) {
        AGRect const frame = CSlatePlacement::FrameOf(*slate);
        for (auto const& [other, otherFrame] : frames)
            covering += other != slate && FramesMeet(frame, otherFrame) ? 1 : 0;
        outside += FrameInside(frame, area) ? 0 : 1;
        EXPECT_TRUE(FrameInside(frame, extent)) << "the layer's extent misses a new slate";
    }
    EXPECT_EQ(covering, 0) << "new slates covering others";
    EXPECT_EQ(outside, 0) << "new slates past the layer's area";

    // The frames after it build the new slates in view, and only those.
    DrawUntilShownAreBuilt();
    AGRect const viewed = Viewed();
    unsigned int inView = 0;
    unsigned int built = 0;
    for (CSlateSequence const* slate : made) {
        bool const meets = FramesMeet(CSlatePlacement::FrameOf(*slate), viewed);
        inView += meets ? 1 : 0;
        built += slate->IsSlateContentBuilt() ? 1 : 0;
        if (slate->IsSlateContentBuilt()) {
            EXPECT_TRUE(meets) << "slate " << slate->GetObjectID() << " built out of view";
        }
    }
    EXPECT_GT(built, 0u) << "the view shows none of the new slates";
    EXPECT_LE(built, inView);
    EXPECT_LT(inView, 100u) << "a few in view of two thousand";

    // The view moved over the new slates brings each one's content in as
    // it reaches it, with its track.
    for (std::size_t k = 0; k < made.size(); k += 250) {
        CSlateSequence* const slate = made[k];
        SCOPED_TRACE("new slate " + std::to_string(k));
        Layer()->SetLayerCenter(slate->GetSlatePlace().origin);
        DrawUntilShownAreBuilt();
        EXPECT_TRUE(slate->IsSlateSeen());
        ASSERT_TRUE(slate->IsSlateContentBuilt());
        auto const* panel = dynamic_cast<CPanelSeqMain const*>(slate->GetChildren()[0]);
        ASSERT_NE(panel, nullptr);
        ASSERT_EQ(panel->GetTrackCombos().size(), 1u);
        EXPECT_NE(panel->GetTrackCombos()[0]->GetTrack(), nullptr);
        EXPECT_NE(panel->GetTitleHandle(), nullptr);
    }
}
