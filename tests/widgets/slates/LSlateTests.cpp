// Slates: their place and size, expected sizes, saved places, the hand
// gestures with their messages, constraints after a gesture, the show and
// hide animations, and what is drawn (through OSMesa).

#include "tests/support/EnvironmentSkip.h"
#include "widgets/slates/LSlate.h"

#include "tests/graphics/support/AGLMesaContext.h"
#include "tests/widgets/support/LSlateFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

// gtest builds a new fixture for each TEST_F, so each test starts with its own scene, clock and
// empty message list. The drawing tests further down use plain TEST instead, because their GL
// context has to exist before the scene does.
class LSlateTest : public ::testing::Test
{
protected:
    // Declared before messages: members are initialised in the order they are declared, and the
    // reference below binds to a part of this scene.
    LSlateScene scene;
    // An alias, not a copy: clearing it clears what the scene's delegate has recorded, which the
    // tests do between two gestures to check each one's messages alone.
    LRecordingDelegate& messages = scene.slateDelegate;
};

}  // namespace

// The circle is tested twice: by asking the slate directly with points in its own coordinates,
// then by a press through the window, where the layer underneath has to receive what the slate
// declines.
TEST_F(LSlateTest, ACircleSlateIsTheLargestCentredCircleAndCatchesOnlyInside)
{
    LSlate* slate =
        scene.AddSlate(AGSize{200, 100}, AGPoint{50000, 50000}, kLSlateOptionCircle | kTestSlateAllGestures);
    // The shorter side gives the diameter: 100 of 200 x 100, so the circle starts at (200 - 100) /
    // 2 = 50 and ends at 150.
    EXPECT_EQ(slate->GetCircleRect(), (AGRect{50, 0, 150, 100}));
    EXPECT_EQ(slate->GetBorderPath().GetBoundingBox(), (AGRect{50, 0, 150, 100}));
    EXPECT_EQ(slate->GetResizeMarkRect(0), kAGNullRect) << "a circle has no resize marks";
    // The rotate-scale mark sits on the circle's right side.
    EXPECT_EQ(slate->GetRotateScaleMarkRect(), (AGRect{138, 46, 146, 54}));

    LTouchEventRequire require = 0;
    // The circle has its centre at (100, 50) and a radius of 50. The point (149, 50) is 49 away
    // and still catches, just inside the edge.
    EXPECT_TRUE(slate->DoTouchCatchSelf(AGPoint{100, 50}, 1, 0, &require));
    EXPECT_TRUE(slate->DoTouchCatchSelf(AGPoint{149, 50}, 1, 0, &require));
    EXPECT_FALSE(slate->DoTouchCatchSelf(AGPoint{2, 2}, 1, 0, &require));
    // From the centre this is 40 left and 45 up, a distance of about 60, beyond the radius of 50
    // although x and y each lie within the circle's bounding square.
    EXPECT_FALSE(slate->DoTouchCatchSelf(AGPoint{60, 95}, 1, 0, &require)) << "inside the square, outside the circle";

    // A press on the bounds' corner reaches the layer below, not the slate.
    scene.Touch(kLTouchDown, AGPoint{352, 252});
    // The window point (352, 252) is (2, 2) in the slate, whose window rect starts at (350, 250).
    // With no drag between press and release the layer sends no step, only the three codes
    // expected below.
    scene.Touch(kLTouchUp, AGPoint{352, 252});
    EXPECT_TRUE(messages.messages.empty());
    EXPECT_EQ(Codes(scene.layerDelegate.messages), (Strings{"LUOS", "LUOF", "LUJT"}));
}

// Slates of one size and shape draw one shared outline (a document holds
// slates by the thousand); a slate of another size has its own.
TEST_F(LSlateTest, SlatesOfOneSizeShareTheirOutline)
{
    // The options are the same for all three slates, so that size is the one thing that can tell
    // their outlines apart.
    unsigned int const options = kLSlateOptionRoundedBorder | kTestSlateAllGestures;
    LSlate* first = scene.AddSlate(AGSize{200, 100}, AGPoint{50000, 50000}, options);
    LSlate* second = scene.AddSlate(AGSize{200, 100}, AGPoint{50400, 50000}, options);
    LSlate* wide = scene.AddSlate(AGSize{300, 100}, AGPoint{50000, 50400}, options);
    EXPECT_TRUE(second->GetBorderPath().SharesGLListWith(first->GetBorderPath()));
    // The wide slate is compared before its resize too; without this check the sharing found after
    // the resize would prove nothing.
    EXPECT_FALSE(wide->GetBorderPath().SharesGLListWith(first->GetBorderPath()));
    EXPECT_EQ(second->GetBorderPath().GetBoundingBox(), (AGRect{0, 0, 200, 100}));
    EXPECT_EQ(wide->GetBorderPath().GetBoundingBox(), (AGRect{0, 0, 300, 100}));

    // Resized to the other's size, it takes the other's outline.
    wide->SetSlateSize(AGSize{200, 100}, 0, 0);
    EXPECT_TRUE(wide->GetBorderPath().SharesGLListWith(first->GetBorderPath()));
}

// First the wished size alone is computed for several option sets, then the wish is carried out by
// an animation, and last a second child is added to show that the first one decides the size.
TEST_F(LSlateTest, TheExpectedSizeLeavesRoomForTheMarksOfTheResizingAxis)
{
    struct Case {
        unsigned int options;
        AGSize wish;
        AGSize expected;
    };
    // The marks take 16 units on each of two opposite sides, 32 in all: a vertical resize turns a
    // height of 200 into 232, a horizontal one a width of 300 into 332. With both options only the
    // height grows. A wish of -1 keeps the slate's present length on that axis, with nothing
    // added: -1 x -1 gives 120 x 80, not 120 x 112.
    Case const cases[] = {
        {kLSlateOptionResizeV, {300, 200}, {300, 232}},
        {kLSlateOptionResizeV | kLSlateOptionResizeH, {300, 200}, {300, 232}},
        {kLSlateOptionResizeH, {300, 200}, {332, 200}},
        {0, {300, 200}, {300, 200}},
        {kLSlateOptionResizeV, {-1, 200}, {120, 232}},
        {kLSlateOptionResizeV, {-1, -1}, {120, 80}},
        {kLSlateOptionResizeV | kLSlateOptionCircle, {300, 200}, {0, 0}},
    };
    for (Case const& c : cases) {
        LSlate* slate = scene.AddSlate(AGSize{120, 80}, AGPoint{50000, 50000}, c.options);
        // Naming the slate as parent is enough to make this panel its content; the expected size
        // read next already depends on it.
        new LTestContent(slate, c.wish);
        EXPECT_EQ(slate->GetPanelExpectedSizeSelf(), c.expected) << std::hex << c.options;
    }
    LSlate* bare = scene.AddSlate(AGSize{120, 80}, AGPoint{50000, 50000}, kLSlateOptionResizeV);
    EXPECT_EQ(bare->GetPanelExpectedSizeSelf(), kAGNullSize) << "no content: no wish";

    // The content's wish reached with an animated resize that keeps the left
    // and top edges; the content follows between the marks.
    LSlate* slate = scene.AddSlate(AGSize{120, 80}, AGPoint{50000, 50000}, kLSlateOptionResizeV);
    auto* content = new LTestContent(slate, AGSize{300, 200});
    // The call goes to the content, yet it is the slate that is resized. It returns true when an
    // animation has started and false, as checked below, when the size already matches the wish.
    EXPECT_TRUE(content->DoAnimatedUpdatePanelWithExpectedSize());
    scene.Run(0.05);
    AGSize during;
    EXPECT_TRUE(content->IsAnimatedPanelResize(&during));
    // Strict bounds on both sides show a size on its way: a resize that jumped would give 120 or
    // 300 here.
    EXPECT_GT(during.width, 120.0);
    EXPECT_LT(during.width, 300.0);
    scene.Run(0.2);
    EXPECT_FALSE(content->IsAnimatedPanelResize(nullptr));
    // The wished 200 plus two strips of 16 for the marks. The content then lies from 16 to 216,
    // which is its wished height exactly.
    EXPECT_EQ(slate->GetSlateSize(), (AGSize{300, 232}));
    EXPECT_EQ(content->GetBounds(), (AGRect{0, 16, 300, 216}));
    // At zoom 1 and without rotation an edge is the origin less or plus the anchor. The 120 x 80
    // slate began with its left edge at 50000 - 60 = 49940 and its top at 50000 + 40 = 50040; y
    // grows upwards.
    LGeoPlace const& p = slate->GetSlatePlace();
    EXPECT_DOUBLE_EQ(p.origin.x - p.anchor.x, 50000 - 60) << "left edge kept";
    EXPECT_DOUBLE_EQ(p.origin.y + p.anchor.y, 50000 + 40) << "top edge kept";
    EXPECT_FALSE(content->DoAnimatedUpdatePanelWithExpectedSize()) << "nothing left to change";

    // A second child lies within the content: the first one still wishes
    // the slate's size and gets the content rectangle.
    auto* over = new LTestContent(slate, AGSize{50, 50});
    // The second child's wish of 50 x 50 plays no part: the result is still the first child's 300
    // x 200 with the room for the marks.
    EXPECT_EQ(slate->GetPanelExpectedSizeSelf(), (AGSize{300, 232}));
    ASSERT_TRUE(slate->SetSlateSize(AGSize{320, 232}, -1, +1));
    EXPECT_EQ(slate->GetContentRect(), (AGRect{0, 16, 320, 216}));
    EXPECT_EQ(content->GetBounds(), slate->GetContentRect());
    EXPECT_NE(over->GetBounds(), slate->GetContentRect());
}

// Covers the setters that work without animation. They return whether something changed, so a
// false result stands both for a value already in place and for one that is refused.
TEST_F(LSlateTest, PlacesAreClampedLimitedAndSaved)
{
    LSlate* slate = scene.AddSlate(AGSize{200, 100}, AGPoint{50000, 50000}, 0);
    EXPECT_FALSE(slate->SetSlatePlace(slate->GetSlatePlace()));
    // Each part is limited by itself: x from -5 to 0, y from 200000 to 100000, zoom from 9 to 4.
    // The rotation of minus a full turn comes back as plus a full turn, not as 0.
    EXPECT_TRUE(slate->SetSlatePlace(LGeoPlace{{-5, 200000}, 9.0, -2.0 * M_PI, {100, 50}}));
    EXPECT_EQ(slate->GetSlatePlace(), (LGeoPlace{{0, 100000}, 4.0, 2.0 * M_PI, {100, 50}}));
    // NaN compares false with every number, so limits made of comparisons do not stop it by
    // themselves. Such a place is refused whole, and the one held before stays.
    double const nan = std::nan("");
    EXPECT_FALSE(slate->SetSlatePlace(LGeoPlace{{nan, 0}, 1.0, 0.0, {100, 50}}));
    EXPECT_FALSE(slate->SetSlateScale(nan));
    EXPECT_TRUE(IsFinite(slate->GetSlatePlace()));

    // The minimax bounds limit every size, and new bounds apply at once.
    EXPECT_FALSE(slate->SetMinimaxBounds(AGRect{50, 50, 400, 400})) << "the size is within them";
    // The rectangle is a range of sizes, not a place: x1 and y1 are the least width and height, x2
    // and y2 the greatest. The width of 200 is cut to 150 at once; the height of 100 lies between
    // 50 and 400 and stays.
    EXPECT_TRUE(slate->SetMinimaxBounds(AGRect{50, 50, 150, 400}));
    EXPECT_EQ(slate->GetSlateSize(), (AGSize{150, 100}));
    // A size out of range is limited rather than refused: 10 is raised to 50 and 1000 lowered to
    // 400, and the call still reports a change.
    EXPECT_TRUE(slate->SetSlateSize(AGSize{10, 1000}, -1, +1));
    EXPECT_EQ(slate->GetSlateSize(), (AGSize{50, 400}));
    EXPECT_EQ(slate->GetBounds(), (AGRect{0, 0, 50, 400}));

    // Restoring with mode 0 only drops the last place.
    LGeoPlace const first = slate->GetSlatePlace();
    // Saved places form a stack. After the two saves it holds first and then second, while the
    // slate itself moves on to a third place that is not saved.
    slate->SaveCurrentSlatePlace();
    slate->SetSlateOrigin(AGPoint{1000, 1000});
    slate->SaveCurrentSlatePlace();
    LGeoPlace const second = slate->GetSlatePlace();
    slate->SetSlateOrigin(AGPoint{2000, 2000});
    LGeoPlace const present = slate->GetSlatePlace();
    EXPECT_TRUE(slate->RestorePreviousSlatePlace(0));
    EXPECT_EQ(slate->GetSlatePlace(), present);
    // Mode 0 took second off the stack and left the slate where it was, so first is now the last
    // place saved.
    EXPECT_EQ(slate->GetSavedPlaces().size(), 1u);
    // Makes sure the two saved places differ; otherwise landing on first below could not show that
    // second had been dropped.
    EXPECT_NE(second, first);
    // Mode 1 takes the last place off the stack and moves the slate there, which leaves the stack
    // empty for the next call.
    EXPECT_TRUE(slate->RestorePreviousSlatePlace(1));
    EXPECT_EQ(slate->GetSlatePlace(), first);
    EXPECT_FALSE(slate->RestorePreviousSlatePlace(1)) << "empty stack";
    EXPECT_TRUE(messages.messages.empty()) << "setters send nothing";
}

// The four gestures run on one slate, each starting where the last one ended, so the window points
// of a gesture depend on the results before it. A change to one drag shifts the numbers of those
// that follow.
TEST_F(LSlateTest, EachGestureSendsItsStartStepsAndFinishInOrder)
{
    LSlate* slate = scene.AddSlate(AGSize{200, 100}, AGPoint{50000, 50000}, kTestSlateAllGestures);
    // Window rect of the slate: [350, 250, 550, 350].

    scene.Drag(AGPoint{450, 300}, {AGPoint{460, 300}, AGPoint{470, 290}});
    // One step message per drag point: two points give two steps between the start and the finish.
    EXPECT_EQ(Codes(messages.messages), (Strings{"SUMS", "SUMC", "SUMC", "SUMF"}));
    EXPECT_EQ(messages.messages[2].x, 10.0);
    // The step carries its own displacement, from (460, 300) to (470, 290), and not the total
    // since the press, which would be (20, -10). A receiver can therefore add the steps up.
    EXPECT_EQ(messages.messages[2].y, -10.0) << "the displacement applied";
    EXPECT_EQ(slate->GetSlatePlace().origin, (AGPoint{50020, 49990}));
    messages.messages.clear();

    // The first mark, bottom right: the left and top edges stay.
    // Window rect now [370, 240, 570, 340]; the mark at [554, 240, 570, 256].
    scene.Drag(AGPoint{562, 248}, {AGPoint{572, 238}, AGPoint{582, 228}});
    EXPECT_EQ(Codes(messages.messages), (Strings{"SURS", "SURC", "SURC", "SURF"}));
    // The mark was dragged 20 right and 20 down, so the width grows from 200 to 220 and the height
    // from 100 to 120.
    EXPECT_EQ(slate->GetSlateSize(), (AGSize{220, 120}));
    LGeoPlace p = slate->GetSlatePlace();
    // The move left the origin at (50020, 49990), so the left edge was 50020 - 100 = 49920 and the
    // top edge 49990 + 50 = 50040.
    EXPECT_DOUBLE_EQ(p.origin.x - p.anchor.x, 49920.0);
    EXPECT_DOUBLE_EQ(p.origin.y + p.anchor.y, 50040.0);
    messages.messages.clear();

    // The second mark, top left: the right and bottom edges stay.
    // Window rect now [370, 220, 590, 340]; the mark at [370, 324, 386, 340].
    scene.Drag(AGPoint{378, 332}, {AGPoint{368, 342}});
    EXPECT_EQ(Codes(messages.messages), (Strings{"SURS", "SURC", "SURF"}));
    // Now 10 left and 10 up: 220 becomes 230 and 120 becomes 130. The edges that must hold are the
    // right one, 49920 + 220 = 50140, and the bottom one, 50040 - 120 = 49920.
    EXPECT_EQ(slate->GetSlateSize(), (AGSize{230, 130}));
    p = slate->GetSlatePlace();
    EXPECT_DOUBLE_EQ(p.origin.x + p.anchor.x, 50140.0);
    EXPECT_DOUBLE_EQ(p.origin.y - p.anchor.y, 49920.0);
    messages.messages.clear();

    // The rotate-scale mark: twice as far from the origin at a quarter turn
    // scales by 2 and turns by pi / 2.
    p = slate->GetSlatePlace();
    // The mark is given in the slate's coordinates and the origin in the layer's. Each is
    // converted to the window by its own panel before the two can be subtracted, since the touches
    // are window points.
    AGRect const r = slate->GetRotateScaleMarkRect();
    AGPoint const mark{(r.x1 + r.x2) / 2, (r.y1 + r.y2) / 2};
    AGPoint const window = slate->ConvertCoordinatesForWindow(mark);
    AGPoint const o = scene.layer->ConvertCoordinatesForWindow(p.origin);
    AGPoint const v{window.x - o.x, window.y - o.y};
    // Turning the vector (x, y) by a quarter gives (-y, x); doubling it as well puts the pointer
    // at o + 2 * (-v.y, v.x). The zoom follows the ratio of the distances from the origin, the
    // rotation the angle between the two vectors.
    scene.Drag(window, {AGPoint{o.x - 2 * v.y, o.y + 2 * v.x}});
    EXPECT_EQ(Codes(messages.messages), (Strings{"SUSS", "SUSC", "SUSF"}));
    EXPECT_NEAR(slate->GetSlatePlace().zoom, 2.0, 1e-9);
    EXPECT_NEAR(slate->GetSlatePlace().rotation, M_PI / 2, 1e-9);
    EXPECT_EQ(slate->GetDragMode(), kLSlateDragNone);
}

TEST_F(LSlateTest, ARotateScaleStartedOnTheOriginKeepsAFinitePlace)
{
    // On a 16-point slate the rotate-scale mark covers the centre.
    LSlate* slate =
        scene.AddSlate(AGSize{16, 16}, AGPoint{50000, 50000}, kLSlateOptionScalable | kLSlateOptionRotatable);
    // Asserted because the test rests on it: the mark's centre (8, 8) is the slate's anchor, so
    // the press at window (450, 300) falls exactly on the origin.
    ASSERT_EQ(slate->GetRotateScaleMarkRect(), (AGRect{4, 4, 12, 12}));
    scene.Touch(kLTouchDown, AGPoint{450, 300});
    scene.Touch(kLTouchDrag, AGPoint{480, 300});
    // The starting distance is 0, so a ratio of distances would divide by zero. The zoom has to
    // stay at exactly 1 instead of becoming infinite or NaN.
    EXPECT_EQ(slate->GetSlatePlace().zoom, 1.0) << "no zoom from a start on the origin";
    scene.Touch(kLTouchDrag, AGPoint{450, 300});
    scene.Touch(kLTouchUp, AGPoint{450, 300});
    EXPECT_TRUE(IsFinite(slate->GetSlatePlace()));
    EXPECT_EQ(slate->GetSlatePlace(), (LGeoPlace{{50000, 50000}, 1.0, 0.0, {8, 8}}));
}

// Two separate ways to hold a slate still: the master lock, which stops a slate that allows every
// gesture, and the constraint on position, which stops one that may otherwise move. In both cases
// no message is sent either.
TEST_F(LSlateTest, NothingMovesUnderTheMasterLockOrWithoutTheOption)
{
    LSlate* locked = scene.AddSlate(AGSize{200, 100}, AGPoint{50000, 50000}, kTestSlateAllGestures);
    LGeoPlace const before = locked->GetSlatePlace();
    ASSERT_TRUE(scene.renderer.GetConstraints().SetMasterModeLocked(1));
    scene.Drag(AGPoint{450, 300}, {AGPoint{480, 300}, AGPoint{500, 320}});
    EXPECT_EQ(locked->GetSlatePlace(), before);
    EXPECT_TRUE(messages.messages.empty());
    // Unlocked again so that the second half depends on the position constraint alone.
    ASSERT_TRUE(scene.renderer.GetConstraints().SetMasterModeLocked(0));

    // Moving is the one gesture allowed; the position byte 2 forbids it.
    locked->SetOptions(kLSlateOptionMovable);
    scene.renderer.GetConstraints().SetSlateGeoConstraint(LGeoConstraint{2, 0, 0});
    scene.Drag(AGPoint{450, 300}, {AGPoint{480, 300}});
    EXPECT_EQ(locked->GetSlatePlace(), before);
    EXPECT_TRUE(messages.messages.empty());
}

// Follows a move whose end is off the grid, then a tap on the slate once it has settled on it.
TEST_F(LSlateTest, AGestureEndsOnTheGridAndATapIsReported)
{
    scene.services.slatePref = 1;  // grid, zoom steps, rotation steps
    // The constraints take the preference over in this call, so it must come after the preference
    // is set and before the drag.
    scene.renderer.GetConstraints().UpdateGeoConstraintsFromQVPrefs();
    LSlate* slate = scene.AddSlate(AGSize{200, 100}, AGPoint{50000, 50000}, kTestSlateAllGestures);
    scene.Drag(AGPoint{450, 300}, {AGPoint{453, 304}, AGPoint{474, 313}});
    // On release the slate is off the grid and a correcting animation begins: its SUSS comes
    // before the SUMF of the move. The matching SUSF arrives once the clock has run on, as checked
    // below.
    EXPECT_EQ(Codes(messages.messages), (Strings{"SUMS", "SUMC", "SUMC", "SUSS", "SUMF"}));
    scene.Run(0.3);
    LGeoPlace const& p = slate->GetSlatePlace();
    // Left and top edges on the grid of 10.
    EXPECT_DOUBLE_EQ(p.origin.x - p.anchor.x, 49920.0);
    // The drag is 24 right and 13 up in all. The left edge goes from 49900 to 49924 and settles on
    // 49920, the top edge from 50050 to 50063 and settles on 50060.
    EXPECT_DOUBLE_EQ(p.origin.y + p.anchor.y, 50060.0);
    EXPECT_EQ(CodeText(messages.messages.back().code), "SUSF");
    messages.messages.clear();

    scene.Touch(kLTouchDown, AGPoint{450, 300});
    scene.Touch(kLTouchUp, AGPoint{450, 300});
    // A tap is a move without steps, followed by SUJT. The slate already lies on the grid, so no
    // correction is added here.
    EXPECT_EQ(Codes(messages.messages), (Strings{"SUMS", "SUMF", "SUJT"}));
    messages.messages.clear();
    scene.Touch(kLTouchRepeatedClick, AGPoint{450, 300});
    EXPECT_EQ(Codes(messages.messages), (Strings{"SUDT"}));
}

// The scene's clock is advanced by hand: 0.05 s stops inside an animation, and a further 0.2 s is
// enough to finish it.
TEST_F(LSlateTest, ShowAndHideAnimateAndAHiddenSlateCannotHideAgain)
{
    LSlate* slate = scene.AddSlate(AGSize{200, 100}, AGPoint{50000, 50000}, kLSlateOptionDoubleTapHides);
    LGeoPlace const place = slate->GetSlatePlace();
    EXPECT_FALSE(slate->DoAnimatedSlateShowHide(true)) << "already shown";
    EXPECT_TRUE(slate->DoAnimatedSlateShowHide(false));
    scene.Run(0.05);
    EXPECT_TRUE(slate->IsVisible());
    EXPECT_GT(slate->GetOpacity(), 0.0);
    EXPECT_LT(slate->GetOpacity(), 1.0);
    EXPECT_LT(slate->GetSlatePlace().zoom, 1.0);
    // While the first hide runs the slate still counts as visible, so visibility alone could not
    // turn the second call down.
    EXPECT_FALSE(slate->DoAnimatedSlateShowHide(false)) << "a hide under way";
    scene.Run(0.2);
    EXPECT_FALSE(slate->IsVisible());
    // Opacity and zoom are lowered just for the animation. Both are put back once the slate is
    // invisible, so the slate keeps its real place for the next show.
    EXPECT_EQ(slate->GetOpacity(), 1.0);
    EXPECT_EQ(slate->GetSlatePlace(), place) << "the place from before the hide";
    std::vector<std::string> codes = Codes(messages.messages);
    // The first and last codes are compared rather than the whole list, because the steps between
    // them depend on how the clock is advanced.
    EXPECT_EQ(codes.front(), "SUHS");
    EXPECT_EQ(codes.back(), "SUHF");
    messages.messages.clear();
    EXPECT_FALSE(slate->DoAnimatedSlateShowHide(false));
    EXPECT_FALSE(slate->DoAnimatedSlateHide(AGPoint{5, 5}));
    EXPECT_TRUE(messages.messages.empty());

    // Shown again at a point of the layer, by the hide point.
    slate->SetVisible(true);
    ASSERT_TRUE(slate->DoAnimatedSlateHide(AGPoint{20, 30}));
    scene.Run(0.2);
    // The point of the slate used by the hide, (20, 30), is brought to (60000, 60000) in the
    // layer. The centre (100, 50) lies 80 right of it and 20 above, so it ends at (60080, 60020).
    EXPECT_TRUE(slate->DoAnimatedSlateShow(AGPoint{60000, 60000}, true));
    scene.Run(0.2);
    EXPECT_TRUE(slate->IsVisible());
    EXPECT_EQ(slate->GetOpacity(), 1.0);
    EXPECT_EQ(slate->GetSlatePlace().zoom, 1.0);
    EXPECT_EQ(LGeoPlaceSlateGetGlobalPosInLayer(slate->GetSlatePlace(), AGPoint{20, 30}, false),
              (AGPoint{60000, 60000}));
    EXPECT_FALSE(slate->DoAnimatedSlateShow(AGPoint{1, 1}, true)) << "only if hidden";
}

// Shows that stature sets the zoom and also turns the slate upright, first without and then with a
// point to hold, and ends with an animated resize.
TEST_F(LSlateTest, StatureAndAnimatedPlacesReachTheirTarget)
{
    LSlate* slate = scene.AddSlate(AGSize{200, 100}, AGPoint{50000, 50000}, 0);
    scene.layer->SetLayerRotation(0.5);
    EXPECT_TRUE(slate->DoAnimatedSlateStature(3, kAGNullPoint));
    scene.Run(0.3);
    EXPECT_EQ(slate->GetSlatePlace().zoom, 1.5);
    // The layer is turned by 0.5, so the slate has to turn by -0.5 to look upright; the rotation
    // is kept as the positive angle 2 * pi - 0.5.
    EXPECT_NEAR(slate->GetSlatePlace().rotation, 2 * M_PI - 0.5, 1e-12) << "upright on screen";
    // Around a local point, which keeps its place in the layer.
    AGPoint const corner{0, 0};
    AGPoint const held = LGeoPlaceSlateGetGlobalPosInLayer(slate->GetSlatePlace(), corner, false);
    // The point held is 1e-9 beside the corner, not the corner itself. Going from zoom 1.5 to 0.5
    // around it shifts the corner by about 1e-9, well within the 1e-6 allowed below.
    EXPECT_TRUE(slate->DoAnimatedSlateStature(1, AGPoint{1e-9, 0}));
    scene.Run(0.3);
    EXPECT_EQ(slate->GetSlatePlace().zoom, 0.5);
    AGPoint const now = LGeoPlaceSlateGetGlobalPosInLayer(slate->GetSlatePlace(), corner, false);
    EXPECT_NEAR(now.x, held.x, 1e-6);
    EXPECT_NEAR(now.y, held.y, 1e-6);
    EXPECT_FALSE(slate->DoAnimatedSlateStature(1, kAGNullPoint)) << "there already";

    // Cleared so that the first code found afterwards belongs to the resize and not to the stature
    // animations.
    messages.messages.clear();
    EXPECT_TRUE(slate->DoAnimatedSlateResize(AGSize{100, 60}));
    scene.Run(0.2);
    EXPECT_EQ(slate->GetSlateSize(), (AGSize{100, 60}));
    Strings const codes = Codes(messages.messages);
    EXPECT_EQ(codes.front(), "SURS");
    EXPECT_EQ(codes.back(), "SURF");
}

TEST(LSlateDrawTest, AShownSlateIsDrawnAFadingOneBlendedAHiddenOneNot)
{
    // The context must be made before anything that draws. Where it cannot be had, the test is
    // skipped instead of failing.
    AGLMesaContext mesa(900, 600);
    if (!mesa.IsReady())
        ORVEL_SKIP_FOR_ENVIRONMENT() << "no OSMesa context";
    AGLStartedLayer started;
    // After the GL context: the slates' paths give their lists back to it.
    LSlateScene scene;
    LSlate* slate = scene.AddSlate(AGSize{200, 100}, AGPoint{50000, 50000}, 0);
    // The cast picks the constructor for a native port, with none given; the pixels are then read
    // back from the OSMesa context.
    AGLContext context(static_cast<AGLNativePort*>(nullptr), AGSize{900, 600});
    context.options = 0;
    AGColor const ground = kLAppearDefaultMainBackgroundColor;
    AGColor const back = AGColor::FromRGBA(20, 20, 20, 255);
    // Each call draws a new frame before it reads the pixel, so the result shows the state at that
    // moment. The point (450, 300) is the centre of the slate, whose window rect is [350, 250,
    // 550, 350].
    auto centre = [&] {
        scene.renderer.DrawRenderer(context);
        return mesa.Pixel(450, 300);
    };
    EXPECT_EQ(centre(), back);
    EXPECT_EQ(mesa.Pixel(300, 300), ground) << "outside the slate";

    ASSERT_TRUE(slate->DoAnimatedSlateShowHide(false));
    scene.Run(0.05);
    AGColor const fading = centre();
    // A blend lies strictly between the slate's blue of 20 and that of the ground; either end
    // value would mean that the fade is not applied in drawing.
    EXPECT_GT(fading.GetBlue(), back.GetBlue());
    EXPECT_LT(fading.GetBlue(), ground.GetBlue());
    scene.Run(0.2);
    EXPECT_EQ(centre(), ground);

    ASSERT_TRUE(slate->DoAnimatedSlateShowHide(true));
    scene.Run(0.2);
    EXPECT_EQ(centre(), back);
}

// Content may be left undrawn when the slate in front surely hides it. The cases are cautious:
// content under a round or a turned slate is drawn although the numbers put it wholly inside the
// front shape.
TEST(LSlateDrawTest, TheContentOfASlateUnderTheBodyOfAnOpaqueSlateIsNotDrawn)
{
    AGLMesaContext mesa(900, 600);
    if (!mesa.IsReady())
        ORVEL_SKIP_FOR_ENVIRONMENT() << "no OSMesa context";
    AGLStartedLayer started;
    // A slate behind a slate of 200 x 100 at the view's centre; its content
    // fills it but for an inset.
    struct Case {
        char const* name;
        AGSize backSize;
        AGPoint backOrigin;
        double contentInset;
        unsigned int frontOptions;
        double frontRotation;
        // Whether the content has to be drawn. For the slate sticking out, the back one spans
        // 50070 to 50170 in x and the front one ends at 50100, so 70 units stay in sight.
        bool contentDrawn;
    } const cases[] = {
        {"wholly under", {100, 50}, {50000, 50000}, 0, 0, 0.0, false},
        {"wholly under rounded corners", {190, 90}, {50000, 50000}, 0, kLSlateOptionRoundedBorder, 0.0, false},
        {"stacked exactly, the content inset", {200, 100}, {50000, 50000}, 16, kLSlateOptionRoundedBorder, 0.0, false},
        {"stacked exactly, the content to the edges", {200, 100}, {50000, 50000}, 0, 0, 0.0, false},
        {"stacked exactly, the content past the edges", {200, 100}, {50000, 50000}, -4, 0, 0.0, true},
        {"sticking out", {100, 50}, {50120, 50000}, 0, 0, 0.0, true},
        {"under a translucent slate", {100, 50}, {50000, 50000}, 0, kLSlateOptionTranslucent, 0.0, true},
        {"under a round slate", {20, 20}, {50000, 50000}, 0, kLSlateOptionCircle, 0.0, true},
        {"under a turned slate", {100, 50}, {50000, 50000}, 0, 0, 0.3, true},
    };
    for (Case const& c : cases) {
        // A new scene for each case, so no slate of an earlier case can cover this one.
        LSlateScene scene;
        LSlate* back = scene.AddSlate(c.backSize, c.backOrigin, 0);
        double const i = c.contentInset;
        // The inset is taken off each side. A negative one makes the content larger than its
        // slate: -4 on a 200 x 100 slate gives [-4, -4, 204, 104], which reaches past the front
        // slate.
        auto* content = new LTestPanel(back, AGRect{i, i, c.backSize.width - i, c.backSize.height - i},
                                       AGColor::FromRGBA(200, 0, 0, 255));
        // Added after the back slate and therefore in front of it; the order of the two calls is
        // what makes one cover the other.
        LSlate* front = scene.AddSlate(AGSize{200, 100}, AGPoint{50000, 50000}, c.frontOptions);
        front->SetSlatePlace(LGeoPlace{AGPoint{50000, 50000}, 1.0, c.frontRotation, AGPoint{100, 50}});
        AGLContext context(static_cast<AGLNativePort*>(nullptr), AGSize{900, 600});
        scene.renderer.DrawRenderer(context);
        EXPECT_EQ(content->draws > 0, c.contentDrawn) << c.name;
    }
}

TEST(LSlateDrawTest, ASlateThatLeavesTheViewOrGoesUnderAnotherLetsGoOfItsContentsPicturesOnce)
{
    AGLMesaContext mesa(900, 600);
    if (!mesa.IsReady())
        ORVEL_SKIP_FOR_ENVIRONMENT() << "no OSMesa context";
    AGLStartedLayer started;
    class Content : public LTestPanel
    {
    public:
        using LTestPanel::LTestPanel;
        // Counts instead of releasing. It is const in the base class, hence the mutable counter.
        void ReleaseImageCachesSelf() const override { ++releases; }
        mutable int releases = 0;
    };
    LSlateScene scene;
    LSlate* slate = scene.AddSlate(AGSize{100, 50}, AGPoint{50000, 50000}, 0);
    auto* content = new Content(slate, AGRect{0, 0, 100, 50});
    // A panel inside the content, to show that the release reaches nested panels as well as the
    // content itself.
    auto* inner = new Content(content, AGRect{10, 10, 20, 20});
    AGLContext context(static_cast<AGLNativePort*>(nullptr), AGSize{900, 600});
    auto frame = [&] { scene.renderer.DrawRenderer(context); };
    frame();
    frame();
    EXPECT_EQ(content->releases, 0) << "shown";

    // The view is 900 wide around 50000 and ends at 50450; this slate now starts at 51950. Two
    // frames follow, so a release repeated on each unseen frame would count 2.
    slate->SetSlatePlace(LGeoPlace{AGPoint{52000, 50000}, 1.0, 0.0, AGPoint{50, 25}});
    frame();
    frame();
    EXPECT_EQ(content->releases, 1) << "out of the view: once";
    EXPECT_EQ(inner->releases, 1) << "with the whole content";

    slate->SetSlatePlace(LGeoPlace{AGPoint{50000, 50000}, 1.0, 0.0, AGPoint{50, 25}});
    // The count so far, since content that is out of view is not drawn and the next frame has to
    // raise it.
    int const draws = content->draws;
    frame();
    EXPECT_GT(content->draws, draws) << "back in the view";
    scene.AddSlate(AGSize{200, 100}, AGPoint{50000, 50000}, 0);
    frame();
    frame();
    // One release for each time the content goes out of sight. Being drawn in between made the
    // second one possible; the second covered frame adds none.
    EXPECT_EQ(content->releases, 2) << "under an opaque slate: once";
}

namespace {

// A slate that counts the drawings of its own frame.
class LCountingSlate : public LSlate
{
public:
    // Sets no place, so the tests that use it call SetSlatePlace themselves after construction.
    LCountingSlate(LLayerSlates* layer, AGSize size, unsigned int options)
        : LSlate(layer, 0, size, kAGNullRect, options, AKString("Slate"))
    {}
    // Counts and then draws as a plain slate does, so the pictures read back in the tests are the
    // real ones.
    void DrawPanelSelf(AGLContext const& context) const override
    {
        ++draws;
        LSlate::DrawPanelSelf(context);
    }
    mutable int draws = 0;
};

}  // namespace

// Goes further than leaving out content: a slate with the same outline right under an opaque one
// need not draw its own frame. Counting shows that it is left out, comparing pixels shows that
// nothing is lost by it.
TEST(LSlateDrawTest, ASlateStackedRightUnderAnOpaqueOneOfTheSameOutlineDrawsNothingAndTheViewLooksTheSame)
{
    AGLMesaContext mesa(900, 600);
    if (!mesa.IsReady())
        ORVEL_SKIP_FOR_ENVIRONMENT() << "no OSMesa context";
    AGLStartedLayer started;
    // Slates behind a front slate of 200 x 100 at the view's centre.
    struct Case {
        char const* name;
        AGSize backSize;
        AGPoint backOrigin;
        unsigned int backOptions;
        unsigned int frontOptions;
        // Expected for the back slate nearest to the front one. A square slate under a rounded one
        // is drawn because its corners show past the rounded ones.
        bool frameDrawn;
    } const cases[] = {
        {"stacked right under", {200, 100}, {50000, 50000}, 0, 0, false},
        {"stacked right under, rounded",
         {200, 100},
         {50000, 50000},
         kLSlateOptionRoundedBorder,
         kLSlateOptionRoundedBorder,
         false},
        {"one pixel aside", {200, 100}, {50001, 50000}, 0, 0, true},
        {"one pixel larger", {201, 100}, {50000, 50000}, 0, 0, true},
        {"another outline", {200, 100}, {50000, 50000}, 0, kLSlateOptionRoundedBorder, true},
        {"under a translucent slate",
         {200, 100},
         {50000, 50000},
         kLSlateOptionTranslucent,
         kLSlateOptionTranslucent,
         true},
    };
    for (Case const& c : cases) {
        LSlateScene scene;
        std::vector<LCountingSlate*> backs;
        // Many of them, as a document of many sequences stacks new slates.
        for (int i = 0; i < 3; ++i) {
            auto* back = new LCountingSlate(scene.layer, c.backSize, c.backOptions);
            // The anchor is half the width, so each back slate is centred on its origin. The one
            // 201 wide spans 49899.5 to 50100.5 and sticks out by half a unit on both sides.
            back->SetSlatePlace(LGeoPlace{c.backOrigin, 1.0, 0.0, AGPoint{c.backSize.width * 0.5, 50}});
            backs.push_back(back);
        }
        scene.AddSlate(AGSize{200, 100}, AGPoint{50000, 50000}, c.frontOptions);
        AGLContext context(static_cast<AGLNativePort*>(nullptr), AGSize{900, 600});
        scene.renderer.DrawRenderer(context);
        // The nearest to the front; the others are stacked right under it.
        EXPECT_EQ(backs.back()->draws > 0, c.frameDrawn) << c.name;
        // The rest compares the picture with and without the back slates, which applies where they
        // are hidden completely.
        if (c.frameDrawn)
            continue;
        for (LCountingSlate const* back : backs)
            EXPECT_EQ(back->draws, 0) << c.name;
        // Read before the back slates are hidden, because the next frame draws over these pixels.
        AGLPixels const stacked = mesa.Read();
        for (LCountingSlate* back : backs)
            back->SetVisible(false);
        scene.renderer.DrawRenderer(context);
        EXPECT_TRUE(stacked.pixels == mesa.Read().pixels) << c.name << ": the front slate alone looks the same";
    }
}

// The limit on how many slates in front are examined must not be used up by slates out of view or
// in other piles; otherwise hidden slates would be drawn again.
TEST(LSlateDrawTest, PilesOfSlatesSideBySideDrawTheirFrontSlatesAloneBehindManySlatesOutOfView)
{
    AGLMesaContext mesa(900, 600);
    if (!mesa.IsReady())
        ORVEL_SKIP_FOR_ENVIRONMENT() << "no OSMesa context";
    AGLStartedLayer started;
    // Slates laid out past the layer's edge were held there, stacked: piles
    // in view, each under its front slate, with many more slates in front
    // of them out of view than the slates a slate is tested against.
    LSlateScene scene;
    // Five places 250 apart in x and 300 in y. For slates of 200 x 100 that leaves gaps, so no
    // pile covers another, and all five lie within the 900 x 600 view.
    AGPoint const piles[] = {{49700, 50150}, {49950, 50150}, {50200, 50150}, {49700, 49850}, {49950, 49850}};
    std::vector<std::vector<LCountingSlate*>> stacked(std::size(piles));
    // One slate goes on every pile per round, so the piles are interleaved: between a slate and
    // the one right over it in its pile come four slates of the other piles.
    for (int layer = 0; layer < 30; ++layer) {
        for (size_t p = 0; p < std::size(piles); ++p) {
            auto* slate = new LCountingSlate(scene.layer, AGSize{200, 100}, 0);
            slate->SetSlatePlace(LGeoPlace{piles[p], 1.0, 0.0, AGPoint{100, 50}});
            stacked[p].push_back(slate);
        }
    }
    // Added last, so these 40 stand in front of all 150 slates in the piles, though far outside
    // the view.
    for (int i = 0; i < 40; ++i)
        scene.AddSlate(AGSize{200, 100}, AGPoint{10000.0 + 300.0 * i, 10000}, 0);
    AGLContext context(static_cast<AGLNativePort*>(nullptr), AGSize{900, 600});
    scene.renderer.DrawRenderer(context);
    for (size_t p = 0; p < std::size(piles); ++p) {
        EXPECT_GT(stacked[p].back()->draws, 0) << "pile " << p << ": its front slate";
        int under = 0;
        // Stops before the last entry, which is the front slate of the pile and the one that must
        // be drawn.
        for (size_t k = 0; k + 1 < stacked[p].size(); ++k)
            under += stacked[p][k]->draws;
        EXPECT_EQ(under, 0) << "pile " << p << ": the slates under its front one";
    }
    // Of the 190 slates on the layer the five front ones count as shown; neither the covered ones
    // nor those out of view do.
    EXPECT_EQ(scene.layer->GetShownSlateCount(), std::size(piles));
}

// The two effects differ in how they end: a hilite runs until it is stopped, a reveal stops by
// itself. Both refuse a second start while running and any start on a hidden panel.
TEST_F(LSlateTest, HiliteAndRevealRunOnlyOnAVisiblePanelAndOneAtATime)
{
    LSlate* slate = scene.AddSlate(AGSize{200, 100}, AGPoint{50000, 50000}, 0);
    auto* content = new LTestContent(slate, AGSize{-1, -1});
    EXPECT_TRUE(content->StartAnimationHilitePanel());
    EXPECT_FALSE(content->StartAnimationHilitePanel()) << "running";
    scene.Run(2.0);
    EXPECT_TRUE(content->GetHiliteAnimator().IsRunning()) << "it pulses until stopped";
    content->StopAnimationHilitePanel();
    EXPECT_FALSE(content->GetHiliteAnimator().IsRunning());

    EXPECT_TRUE(slate->DoAnimatedRevealPanel());
    EXPECT_FALSE(slate->DoAnimatedRevealPanel());
    scene.Run(0.6);
    EXPECT_FALSE(slate->GetRevealAnimator().IsRunning()) << "a reveal fades out by itself";
    // Both animations have ended by now, so the refusals below come from the slate being hidden
    // and not from one still running.
    slate->SetVisible(false);
    EXPECT_FALSE(slate->DoAnimatedRevealPanel());
    EXPECT_FALSE(slate->StartAnimationHilitePanel());
}
