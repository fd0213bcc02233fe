// The pad map's scales and drags, without drawing: where a handle stands,
// the speed and volume a drag gives the grabbed sub, the proportional
// (Alt) drag of every sub, Escape putting every value back exactly, and a
// sub list changed by a command in the middle of a drag.

#include "docview/players/CPanelCrsMapDrag.h"
#include "docview/players/CPanelCrsMapRange.h"
#include "widgets/services/LWidgetServices.h"

#include "tests/docview/players/MultiPlayerFixtures.h"
#include "tests/docview/support/ParamsEnvironmentRegistered.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// A pad 114 points square: 112 points between the margins.
constexpr AGSize kPad{114.0, 114.0};

AGPoint Centre(AGRect const& r) { return AGPoint{(r.x1 + r.x2) / 2.0, (r.y1 + r.y2) / 2.0}; }

class CPanelCrsMapDragTest : public ::testing::Test
{
protected:
    // Worked out anew from the subs' present values on each call, in sub order, in place of the
    // rectangles a drawing would have left. The index of a handle is thus the index of its sub.
    std::vector<AGRect> Handles() const
    {
        std::vector<AGRect> handles;
        for (unsigned int i = 0; i < doc.SubCount(); ++i)
            handles.push_back(
                CPanelCrsMapHandleRect(range, kPad, doc.Sub(i)->GetUserSpeed(), doc.Sub(i)->GetUserVolume()));
        return handles;
    }
    // Grabs sub `index` at its handle's centre.
    bool Grab(unsigned int index, LKeyModifier modifiers)
    {
        // Where handles overlap, the first in sub order is grabbed, so `index` is sure to be the
        // grabbed sub only if no earlier handle covers its centre.
        return drag.Begin(doc.multi, Handles(), Centre(Handles()[index]), modifiers);
    }
    // The point the handle's centre goes to for these values.
    AGPoint At(double speed, double volume) const
    {
        // Fits drags begun with Grab, which takes the handle at its exact centre: moving to this
        // point gives these values, apart from rounding and a speed's sign, which the position
        // does not hold.
        return AGPoint{CPanelCrsMapXOfSpeed(range, kPad.width, speed),
                       CPanelCrsMapYOfVolume(range, kPad.height, volume)};
    }

    MultiPlayerDoc doc{3};
    // Must stay declared before `drag`, which is built from it; members are initialised in the
    // order of their declaration.
    CPanelCrsMapRange const range = CPanelCrsMapSharedRange();
    CPanelCrsMapDrag drag{range};
};

}  // namespace

TEST(CPanelCrsMapGeometry, TheRangeComesFromTheParameterTable)
{
    CPanelCrsMapRange const& range = CPanelCrsMapSharedRange();
    EXPECT_EQ(range.speedMax, 8.0);
    EXPECT_EQ(range.volumeMin, -48.0);
    EXPECT_EQ(range.volumeMax, 12.0);
}

TEST(CPanelCrsMapGeometry, PlacesOfSpeedsAndVolumes)
{
    CPanelCrsMapRange const range;
    struct Case {
        double speed, x;
    };
    // Square-root scale of the magnitude, clamped to the pad.
    for (Case const c : {Case{0.0, 1.0}, Case{8.0, 113.0}, Case{2.0, 57.0}, Case{-2.0, 57.0}, Case{0.5, 29.0},
                         Case{20.0, 113.0}, Case{NAN, 1.0}}) {
        // x = 1 + 112 x sqrt(|speed| / 8). Speed 2 gives sqrt(0.25) = 0.5 and x = 57; 0.5 gives
        // 0.25 and x = 29. Speed 20 stops at the right margin, and NaN falls to the left one.
        EXPECT_DOUBLE_EQ(CPanelCrsMapXOfSpeed(range, 114.0, c.speed), c.x) << c.speed;
    }
    EXPECT_DOUBLE_EQ(CPanelCrsMapYOfVolume(range, 114.0, -48.0), 1.0);
    EXPECT_DOUBLE_EQ(CPanelCrsMapYOfVolume(range, 114.0, 12.0), 113.0);
    // Volume is linear in dB: -18 lies 30 of the 60 dB above -48, so y = 1 + 112 x 0.5 = 57.
    EXPECT_DOUBLE_EQ(CPanelCrsMapYOfVolume(range, 114.0, -18.0), 57.0);

    // The handle is 12 points square around its centre, here (57, 57), hence 51 to 63 on both
    // axes.
    AGRect const handle = CPanelCrsMapHandleRect(range, kPad, 2.0, -18.0);
    EXPECT_EQ(handle.x1, 51.0);
    EXPECT_EQ(handle.x2, 63.0);
    EXPECT_EQ(handle.y1, 51.0);
    EXPECT_EQ(handle.y2, 63.0);

    // Two handles over each other: the first in sub order is hit.
    std::vector<AGRect> const handles{AGRect{10, 10, 22, 22}, AGRect{5, 5, 17, 17}};
    // (12, 12) lies in both rectangles, (6, 6) in the second alone, and (30, 30) in neither, which
    // gives -1.
    EXPECT_EQ(CPanelCrsMapHitHandle(handles, AGPoint{12, 12}), 0);
    EXPECT_EQ(CPanelCrsMapHitHandle(handles, AGPoint{6, 6}), 1);
    EXPECT_EQ(CPanelCrsMapHitHandle(handles, AGPoint{30, 30}), -1);
}

TEST(CPanelCrsMapGeometry, ValuesAtPositionsAreClampedAndKeepTheDirection)
{
    CPanelCrsMapRange const range;
    struct Case {
        double x, current, speed;
    };
    // The inverse is 8 x ((x - 1) / 112) squared, with the sign of the current speed; a current
    // speed of 0 counts as forward. The left end gives 0.001 and not 0, so a dragged sub keeps a
    // sign to tell its direction by.
    for (Case const c : {Case{113.0, -2.0, -8.0}, Case{1.0, -2.0, -0.001}, Case{400.0, -2.0, -8.0},
                         Case{-50.0, 3.0, 0.001}, Case{57.0, 1.0, 2.0}, Case{57.0, 0.0, 2.0}, Case{NAN, 1.0, 0.001}}) {
        EXPECT_DOUBLE_EQ(CPanelCrsMapSpeedAtX(range, 114.0, c.x, c.current), c.speed) << c.x << " " << c.current;
    }
    struct VolumeCase {
        double y, volume;
    };
    for (VolumeCase const c : {VolumeCase{1.0, -48.0}, VolumeCase{113.0, 12.0}, VolumeCase{57.0, -18.0},
                               VolumeCase{-10.0, -48.0}, VolumeCase{500.0, 12.0}, VolumeCase{NAN, -48.0}}) {
        EXPECT_DOUBLE_EQ(CPanelCrsMapVolumeAtY(range, 114.0, c.y), c.volume) << c.y;
    }
    // A pad without room between its margins gives the lowest values.
    EXPECT_EQ(CPanelCrsMapSpeedAtX(range, 2.0, 1.0, 1.0), 0.001);
    // The margins take 2 points, which leaves 0 of a pad 2 wide and -1 of one 1 high, so there is
    // no room to scale a position by.
    EXPECT_EQ(CPanelCrsMapVolumeAtY(range, 1.0, 1.0), -48.0);
}

TEST_F(CPanelCrsMapDragTest, ADragSetsTheGrabbedSubWhereverItWasGrabbed)
{
    doc.Set(0, -2.0, 0.0);
    doc.Set(1, 1.0, -6.0);
    // Grabbed 4 points right of and 3 above its centre: the centre follows.
    AGPoint const centre = Centre(Handles()[0]);
    // Begin keeps the offset (4, 3) from the handle's centre and Move takes it off again: a
    // pointer at (61, 60) puts the centre at (57, 57). Without this the handle would jump on the
    // first motion.
    ASSERT_TRUE(drag.Begin(doc.multi, Handles(), AGPoint{centre.x + 4.0, centre.y + 3.0}, 0));
    EXPECT_EQ(drag.GetGrabbed(), doc.Sub(0));
    EXPECT_FALSE(drag.IsTogether());

    struct Case {
        AGPoint centre;
        double speed, volume;
    };
    // The sub starts at speed -2, so every result is negative. The last case leaves the pad on
    // both axes, and each is clamped by itself: right edge for the speed, bottom for the volume.
    for (Case const c : {Case{{113.0, 113.0}, -8.0, 12.0}, Case{{1.0, 1.0}, -0.001, -48.0},
                         Case{{57.0, 57.0}, -2.0, -18.0}, Case{{500.0, -500.0}, -8.0, -48.0}}) {
        ASSERT_TRUE(drag.Move(AGPoint{c.centre.x + 4.0, c.centre.y + 3.0}, kPad));
        EXPECT_DOUBLE_EQ(doc.Sub(0)->GetUserSpeed(), c.speed);
        EXPECT_DOUBLE_EQ(doc.Sub(0)->GetUserVolume(), c.volume);
    }
    EXPECT_EQ(doc.Sub(1)->GetUserSpeed(), 1.0) << "the others stay without Alt";
    EXPECT_EQ(doc.Sub(1)->GetUserVolume(), -6.0);

    drag.End();
    EXPECT_FALSE(drag.IsDragging());
    EXPECT_FALSE(drag.Move(AGPoint{57.0, 57.0}, kPad)) << "released: motions are ignored";
    // The loop ended at -8; had the late motion counted, x = 57 would have given -2.
    EXPECT_DOUBLE_EQ(doc.Sub(0)->GetUserSpeed(), -8.0) << "the values stay";
}

TEST_F(CPanelCrsMapDragTest, ATouchBesideEveryHandleGrabsNothing)
{
    doc.Set(0, 1.0, 0.0);
    doc.Set(1, 1.0, 0.0);
    doc.Set(2, 1.0, 0.0);
    EXPECT_FALSE(drag.Begin(doc.multi, Handles(), AGPoint{100.0, 10.0}, 0));
    EXPECT_FALSE(drag.IsDragging());
    // All three handles would be centred near (40.6, 90.6), so this point would hit one if the
    // list were not empty.
    EXPECT_FALSE(drag.Begin(doc.multi, {}, AGPoint{40.0, 92.0}, 0)) << "no drawing yet, no handles";
    EXPECT_FALSE(drag.Begin(nullptr, Handles(), Centre(Handles()[0]), 0));

    // Over each other: the first sub is grabbed.
    ASSERT_TRUE(drag.Begin(doc.multi, Handles(), Centre(Handles()[1]), 0));
    EXPECT_EQ(drag.GetGrabbed(), doc.Sub(0));
}

TEST_F(CPanelCrsMapDragTest, WithAltEverySubFollowsInProportion)
{
    // Volumes scale by their distances to +48 dB, speeds by the ratio.
    doc.Set(0, 1.0, 0.0);
    doc.Set(1, 2.0, -12.0);
    doc.Set(2, -1.0, 0.0);
    // Sub 2 has the same magnitude of speed and the same volume, so its handle covers this one;
    // the first in sub order wins.
    ASSERT_TRUE(Grab(0, kLModifierAlt));
    EXPECT_TRUE(drag.IsTogether());
    // Speed ratio 1.5 / 1 = 1.5, so 2 becomes 3. The grabbed volume's distance to +48 goes from
    // -48 to -72, also a ratio of 1.5, so sub 1 goes to (-60) x 1.5 + 48 = -42.
    ASSERT_TRUE(drag.Move(At(1.5, -24.0), kPad));
    EXPECT_NEAR(doc.Sub(0)->GetUserSpeed(), 1.5, 1e-12);
    EXPECT_NEAR(doc.Sub(0)->GetUserVolume(), -24.0, 1e-12);
    EXPECT_NEAR(doc.Sub(1)->GetUserSpeed(), 3.0, 1e-12);
    EXPECT_NEAR(doc.Sub(1)->GetUserVolume(), -42.0, 1e-12);
    EXPECT_NEAR(doc.Sub(2)->GetUserSpeed(), -1.5, 1e-12) << "a reversed sub keeps its direction";
    EXPECT_NEAR(doc.Sub(2)->GetUserVolume(), -24.0, 1e-12) << "at the grabbed one's volume: moves with it";

    // Each motion scales the values of the grab, not the last ones; the
    // engine's limits apply.
    ASSERT_TRUE(drag.Move(At(8.0, 12.0), kPad));
    // The ratio is 8, and 2 x 8 = 16 is cut to the limit of 8.
    EXPECT_EQ(doc.Sub(1)->GetUserSpeed(), 8.0);
    EXPECT_NEAR(doc.Sub(1)->GetUserVolume(), 3.0, 1e-12) << "(-60) x (-36 / -48) + 48";
    // Back at the grabbed sub's starting point both ratios are 1, so sub 1 returns to 2 and -12
    // although its speed was cut off a moment ago.
    ASSERT_TRUE(drag.Move(At(1.0, 0.0), kPad));
    EXPECT_NEAR(doc.Sub(1)->GetUserSpeed(), 2.0, 1e-12);
    EXPECT_NEAR(doc.Sub(1)->GetUserVolume(), -12.0, 1e-12);
}

TEST_F(CPanelCrsMapDragTest, OnlyAltAloneMakesATogetherDrag)
{
    doc.Set(0, 1.0, 0.0);
    doc.Set(1, 2.0, -12.0);
    for (LKeyModifier const modifiers : {0u, kLModifierAlt | kLModifierShift, kLModifierAlt | kLModifierCommand}) {
        ASSERT_TRUE(Grab(0, modifiers));
        EXPECT_FALSE(drag.IsTogether()) << modifiers;
        ASSERT_TRUE(drag.Move(At(1.5, -24.0), kPad));
        EXPECT_EQ(doc.Sub(1)->GetUserSpeed(), 2.0);
        EXPECT_EQ(doc.Sub(1)->GetUserVolume(), -12.0);
        // Puts sub 0 back to 1 and 0 dB, so the next round starts from the same values.
        drag.Abort();
    }
}

TEST_F(CPanelCrsMapDragTest, AGrabbedSubAtSpeedZeroLeavesTheOtherSpeedsButScalesTheVolumes)
{
    doc.Set(0, 1.0, 0.0);
    doc.Set(1, 2.0, -12.0);
    doc.Sub(0)->SetUserSpeed(0.0);  // as a speed box or OSC may set it
    ASSERT_EQ(doc.Sub(0)->GetUserSpeed(), 0.0);
    ASSERT_TRUE(Grab(0, kLModifierAlt));
    // A ratio of 1.5 / 0 is not finite, so the other speeds are left alone. The volume ratio is
    // still 72 / 48 = 1.5.
    ASSERT_TRUE(drag.Move(At(1.5, -24.0), kPad));
    EXPECT_NEAR(doc.Sub(0)->GetUserSpeed(), 1.5, 1e-12);
    EXPECT_EQ(doc.Sub(1)->GetUserSpeed(), 2.0);
    EXPECT_NEAR(doc.Sub(1)->GetUserVolume(), -42.0, 1e-12);
    for (unsigned int i = 0; i < doc.SubCount(); ++i) {
        EXPECT_TRUE(std::isfinite(doc.Sub(i)->GetUserSpeed()));
        EXPECT_TRUE(std::isfinite(doc.Sub(i)->GetUserVolume()));
    }
}

TEST_F(CPanelCrsMapDragTest, EscapePutsEveryValueBackExactly)
{
    // Values whose offsets by 48 dB do not come back by arithmetic alone.
    double const speeds[] = {0.37, -1.3, 2.9};
    double const volumes[] = {-12.3, -7.77, 5.1};
    for (unsigned int i = 0; i < 3; ++i)
        doc.Set(i, speeds[i], volumes[i]);

    // Both kinds of drag must restore: with Alt all three subs have moved, without it just the
    // grabbed one.
    for (LKeyModifier const modifiers : {kLModifierAlt, 0u}) {
        ASSERT_TRUE(Grab(1, modifiers));
        for (double v : {-30.0, 3.3, -47.1})
            ASSERT_TRUE(drag.Move(At(v / -6.0, v), kPad));
        EXPECT_NE(doc.Sub(1)->GetUserVolume(), volumes[1]);
        EXPECT_TRUE(drag.Abort());
        EXPECT_FALSE(drag.IsDragging());
        for (unsigned int i = 0; i < 3; ++i) {
            // Compared exactly, not within a tolerance: values worked back through the ratio could
            // differ in the last digits, so the originals have to be kept.
            EXPECT_EQ(doc.Sub(i)->GetUserSpeed(), speeds[i]) << modifiers << " sub " << i;
            EXPECT_EQ(doc.Sub(i)->GetUserVolume(), volumes[i]) << modifiers << " sub " << i;
        }
    }
    EXPECT_FALSE(drag.Abort()) << "nothing to put back";
}

TEST_F(CPanelCrsMapDragTest, ASubDeletedDuringTheDragEndsItAtTheValuesReached)
{
    doc.Set(0, 1.0, 0.0);
    doc.Set(1, 2.0, -12.0);
    doc.Set(2, 4.0, -6.0);
    ASSERT_TRUE(Grab(0, kLModifierAlt));
    ASSERT_TRUE(drag.Move(At(1.5, -24.0), kPad));
    QVObjectPlayable* const second = doc.Sub(1);
    double const speed = second->GetUserSpeed();
    double const volume = second->GetUserVolume();

    ASSERT_EQ(doc.Delete(doc.Sub(2)), 0);
    ASSERT_EQ(doc.SubCount(), 2u);
    // Move notices that the subs are no longer those of the grab and writes nothing, not even to
    // the subs that remain. The values stay at those of the last motion, such as 1.5 for sub 0.
    EXPECT_FALSE(drag.Move(At(8.0, 12.0), kPad)) << "the drag is over";
    EXPECT_FALSE(drag.IsDragging());
    EXPECT_FALSE(drag.Abort()) << "and Escape puts nothing back";
    EXPECT_EQ(second->GetUserSpeed(), speed);
    EXPECT_EQ(second->GetUserVolume(), volume);
    EXPECT_NEAR(doc.Sub(0)->GetUserSpeed(), 1.5, 1e-12);

    // A sub added by a command ends a drag as well.
    ASSERT_TRUE(Grab(0, 0));
    ASSERT_EQ(doc.AddSub(), 0);
    // Makes the same check without waiting for a motion. The drag ends even though the grabbed sub
    // is still there and, without Alt, no other sub was being moved.
    EXPECT_TRUE(drag.DropIfSubsChanged());
    EXPECT_FALSE(drag.IsDragging());
}
