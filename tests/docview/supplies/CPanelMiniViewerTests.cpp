// The miniature of a layer of slates, on a fake clock with synthetic
// touches: nothing to show or drag without slates, the frame dragged to
// move the view, a tiny frame still grabbed near its centre, a turned layer
// that turns the slates but not the frame, a sounding slate that rebuilds
// only its own path, and no drag while the view is locked.

#include "docview/supplies/CPanelMiniViewer.h"

#include "graphics/geometry/AGAffineTransform.h"
#include "widgets/renderer/LRendConstraints.h"

#include "tests/widgets/support/LSlateFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A slate whose sounding state the test sets.
class SoundingSlate : public LSlate
{
public:
    SoundingSlate(LLayerSlates* layer, AGSize size) : LSlate(layer, 0, size, kAGNullRect, 0, AKString("Slate")) {}
    int SlateMiniatureState() const override { return state; }
    // Zero counts as silent; a test sets 1 to make the slate sound, and the miniature picks that
    // up at its next UpdateGeometry.
    int state = 0;
};

class MiniViewerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mini = new CPanelMiniViewer(scene.renderer.GetMainPanel(), scene.layer, AKString());
        mini->SetBounds(AGRect{700, 0, 854, 154});
    }
    // The last point of the place is half the slate's size: a 400 x 300 slate gets (200, 150).
    SoundingSlate* Add(AGSize size, AGPoint origin)
    {
        auto* slate = new SoundingSlate(scene.layer, size);
        slate->SetSlatePlace(LGeoPlace{origin, 1.0, 0.0, AGPoint{size.width / 2, size.height / 2}});
        return slate;
    }
    // The frame's centre in the window.
    AGPoint ZoneCentre() const
    {
        // The geometry is brought up to date first, because the zone would otherwise be the one
        // from before the latest change to slates or view.
        mini->UpdateGeometry();
        AGRect const& z = mini->GetViewedZone();
        return mini->ConvertCoordinatesForWindow(AGPoint{(z.x1 + z.x2) / 2, (z.y1 + z.y2) / 2});
    }
    // The view's position is read from the layer's anchor, so a drag that moved the view shows up
    // as a change of this point.
    AGPoint Centre() const { return scene.layer->GetLayerPlace().anchor; }

    LSlateScene scene;
    CPanelMiniViewer* mini = nullptr;
};

}  // namespace

TEST_F(MiniViewerTest, WithoutSlatesNothingIsShownOrDragged)
{
    mini->UpdateGeometry();
    EXPECT_EQ(mini->GetMiniatureTransform(), kAGNullAffineTransform);
    EXPECT_EQ(mini->GetViewedZone(), kAGNullRect);
    AGPoint const before = Centre();
    // The press lands in the middle of the miniature, x = (700 + 854) / 2 = 777 and y = 154 / 2 =
    // 77, so it isn't ignored merely for falling outside the panel.
    scene.Drag(AGPoint{777, 77}, {AGPoint{787, 77}, AGPoint{797, 80}});
    EXPECT_EQ(Centre(), before);
    EXPECT_FALSE(mini->IsDragging());
}

TEST_F(MiniViewerTest, DraggingTheFrameMovesTheView)
{
    AGPoint const c = Centre();
    Add(AGSize{400, 300}, AGPoint{c.x - 2000, c.y});
    Add(AGSize{400, 300}, AGPoint{c.x + 2000, c.y});
    AGPoint const at = ZoneCentre();
    // Read before the drag, because the distances expected below are worked out with it. It is
    // asserted positive since they divide by it.
    double const scale = mini->GetMiniatureTransform().a;
    ASSERT_GT(scale, 0.0);
    scene.Drag(at, {AGPoint{at.x + 5, at.y}, AGPoint{at.x + 10, at.y - 4}});
    // The view moves by the whole distance from the press to the last point, (10, -4), not by the
    // sum of the points. That distance is in miniature units: at a scale of 0.02, 10 of them would
    // be 500 in the layer.
    EXPECT_NEAR(Centre().x, c.x + 10 / scale, 1e-6);
    EXPECT_NEAR(Centre().y, c.y - 4 / scale, 1e-6);
    EXPECT_FALSE(mini->IsDragging()) << "let go on release";

    // A press beside the frame takes nothing.
    AGPoint const moved = Centre();
    AGRect const z = mini->GetViewedZone();
    AGPoint const beside = mini->ConvertCoordinatesForWindow(AGPoint{z.x2 + 20, (z.y1 + z.y2) / 2});
    scene.Drag(beside, {AGPoint{beside.x + 10, beside.y}});
    EXPECT_EQ(Centre(), moved);
}

TEST_F(MiniViewerTest, ATinyFrameIsGrabbedWithinThirtyTwoUnitsAroundItsCentre)
{
    AGPoint const c = Centre();
    // Slates this far apart, together with the largest zoom, shrink the frame to under 8 units.
    // Only then does the grabbing area around its centre reach beyond the frame itself.
    Add(AGSize{400, 300}, AGPoint{c.x - 30000, c.y - 20000});
    Add(AGSize{400, 300}, AGPoint{c.x + 30000, c.y + 20000});
    scene.layer->SetLayerZoomCoeff(kLGeoZoomMax);
    mini->UpdateGeometry();
    AGRect const z = mini->GetViewedZone();
    ASSERT_LT(z.x2 - z.x1, 8.0) << "zoomed far in";
    for (double dx : {15.0, 17.0, -15.0, -17.0}) {
        // The centre is taken again on each pass, as a drag that was accepted has moved the frame.
        AGPoint const at = ZoneCentre();
        AGPoint const before = Centre();
        scene.Drag(AGPoint{at.x + dx, at.y}, {AGPoint{at.x + dx + 3, at.y}});
        // The area is 32 units wide, so it reaches 16 to either side: 15 takes hold and 17 does
        // not.
        EXPECT_EQ(Centre() != before, std::fabs(dx) < 16) << dx;
    }
}

TEST_F(MiniViewerTest, ATurnedLayerTurnsTheSlatesButNotTheFrame)
{
    AGPoint const c = Centre();
    Add(AGSize{1200, 200}, c);
    mini->UpdateGeometry();
    AGRect const zone = mini->GetViewedZone();
    // This box is in the path's own coordinates, before the miniature transform. It can be reused
    // after the turn because the turn is in the transform, not in the path.
    AGRect const flat = mini->GetAllPath().GetBoundingBox();
    EXPECT_GT(flat.x2 - flat.x1, flat.y2 - flat.y1);

    scene.layer->SetLayerRotation(M_PI / 2);
    mini->UpdateGeometry();
    // The slate's outline through the miniature transform: now tall.
    AGAffineTransform const& t = mini->GetMiniatureTransform();
    // Two opposite corners are mapped. After a quarter turn the slate's 1200 runs along y and its
    // 200 along x, so the difference in y is the larger.
    AGPoint const a = AGAffineTransformApply(t, AGPoint{flat.x1, flat.y1});
    AGPoint const b = AGAffineTransformApply(t, AGPoint{flat.x2, flat.y2});
    EXPECT_LT(std::fabs(b.x - a.x), std::fabs(b.y - a.y));
    AGRect const turned = mini->GetViewedZone();
    EXPECT_GT(turned.x2 - turned.x1, turned.y2 - turned.y1) << "the 900 x 600 frame stays upright";
    // Proportions are compared and not sizes, since the turned slate may be fitted at another
    // scale.
    EXPECT_NEAR((turned.x2 - turned.x1) / (turned.y2 - turned.y1), (zone.x2 - zone.x1) / (zone.y2 - zone.y1), 1e-9);
}

TEST_F(MiniViewerTest, ASoundingSlateRebuildsOnlyTheGreenPath)
{
    AGPoint const c = Centre();
    SoundingSlate* const first = Add(AGSize{400, 300}, AGPoint{c.x - 1000, c.y});
    Add(AGSize{400, 300}, AGPoint{c.x + 1000, c.y});
    mini->UpdateGeometry();
    // The counters are compared with these values, not with fixed numbers, so builds made during
    // the setup don't matter.
    unsigned int const all = mini->GetAllPathBuilds();
    unsigned int const sounding = mini->GetSoundingPathBuilds();
    EXPECT_TRUE(mini->GetSoundingPath().IsEmpty());
    mini->UpdateGeometry();
    EXPECT_EQ(mini->GetAllPathBuilds(), all) << "nothing changed: nothing rebuilt";

    first->state = 1;
    mini->UpdateGeometry();
    EXPECT_EQ(mini->GetAllPathBuilds(), all);
    EXPECT_EQ(mini->GetSoundingPathBuilds(), sounding + 1);
    EXPECT_FALSE(mini->GetSoundingPath().IsEmpty());

    // A moved slate rebuilds both.
    first->SetSlatePlace(LGeoPlace{AGPoint{c.x - 900, c.y}, 1.0, 0.0, AGPoint{200, 150}});
    mini->UpdateGeometry();
    EXPECT_EQ(mini->GetAllPathBuilds(), all + 1);
}

TEST_F(MiniViewerTest, NoDragWhileTheViewIsLocked)
{
    AGPoint const c = Centre();
    Add(AGSize{400, 300}, AGPoint{c.x - 2000, c.y});
    Add(AGSize{400, 300}, AGPoint{c.x + 2000, c.y});
    // The slates are placed as in the test that drags the frame, where the same kind of drag does
    // move the view; the lock is the difference.
    scene.renderer.GetConstraints().SetMasterModeLocked(1);
    AGPoint const at = ZoneCentre();
    scene.Drag(at, {AGPoint{at.x + 10, at.y}});
    EXPECT_EQ(Centre(), c);
    scene.renderer.GetConstraints().SetMasterModeLocked(0);
}
