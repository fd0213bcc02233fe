// Converting generic paths into the drawing back end's paths and back: the
// origin taken from the first point, every element kind kept, the name
// carried over, and malformed paths refused with the back-end path left
// empty.

#include "graphics/cairo/AGPath.h"
#include "graphics/cairo/AGPathConverter.h"
#include "graphics/geometry/AGAffineTransform.h"
#include "graphics/paths/AGPathGeneric.h"
#include "graphics/paths/AGPathElement.h"
#include "graphics/paths/AGPathGenericLow.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using E = AGNativePath::Element;

std::vector<int32_t> Types(AGPathGeneric const& path)
{
    return std::vector<int32_t>(path.GetTypes().begin(), path.GetTypes().end());
}

// Copies the points out so that two whole paths can be compared at once, in order and without a
// tolerance.
std::vector<AGPoint> Points(AGPathGeneric const& path)
{
    return std::vector<AGPoint>(path.GetPoints().begin(), path.GetPoints().end());
}

// Every element kind, far from (0, 0), in two sub-paths.
AGPathGeneric EveryKind()
{
    AGPathGeneric path;
    path.StartSubPath({1000, 2000});
    path.AddLine({1010, 2000});
    path.AddQuadBezier({1020, 2010}, {1010, 2020});
    // The fractions .5 and .25, like .125 below, are exact in binary, so taking the origin away
    // and adding it back loses nothing and the round trip can be compared exactly. The x of 990.5
    // also lies below the origin's 1000, which gives a negative stored value.
    path.AddCubicBezier({1000, 2030}, {990.5, 2020.25}, {995, 2005});
    path.CloseSubPath();
    path.AddSegment({1100, 2100}, {1200, 2100.125});
    path.SetName("Opener.path");
    return path;
}

TEST(AGPathNativeConversion, RoundTripKeepsPointsAndName)
{
    AGPathGeneric const generic = EveryKind();
    AGPath native;
    ASSERT_TRUE(AGPathGenericLow::ConvertPathToStandardPath(&native, generic));
    EXPECT_EQ(native.Origin(), (AGPoint{1000, 2000}));
    EXPECT_EQ(native.RsrcName().StdString(), "Opener.path");
    // The back end has one element for a whole curve where the generic path has two or three, so
    // the ten generic elements become seven.
    EXPECT_EQ(native.NativePath().Elements(),
              (std::vector<E>{E::kMove, E::kLine, E::kQuad, E::kCubic, E::kClose, E::kMove, E::kLine}));
    EXPECT_EQ(native.NativePath().Points()[1], (AGPoint{10, 0}));  // stored relative to the origin
    // Both boxes are in absolute coordinates and count control points: the smallest x, 990.5,
    // belongs to a control point that the curve itself does not reach.
    EXPECT_EQ(native.GetBoundingBox(), generic.GetBoundingBox());

    AGPathGeneric back;
    back.StartSubPath({-1, -1});  // replaced
    ASSERT_TRUE(AGPathGenericLow::BuildPathFromStandardPath(&back, native));
    EXPECT_EQ(Types(back), Types(generic));
    EXPECT_EQ(Points(back), Points(generic));
    EXPECT_EQ(back.GetName().StdString(), "Opener.path");
    // The parts have to match as well, with the second sub-path starting at index 8, after the
    // close.
    EXPECT_TRUE(back.GetParts() == generic.GetParts());

    // The forwarders give the same results.
    AGPath viaConverter;
    AGPath viaHelpers;
    ASSERT_TRUE(AGPathConverter::ConvertFromGeneric(&viaConverter, generic));
    ASSERT_TRUE(AGPathGenericHelpers::ConvertPathToStandardPath(&viaHelpers, generic));
    EXPECT_EQ(viaConverter.NativePath().Points(), native.NativePath().Points());
    EXPECT_EQ(viaHelpers.NativePath().Points(), native.NativePath().Points());
    AGPathGeneric viaBack;
    ASSERT_TRUE(AGPathConverter::ConvertToGeneric(&viaBack, native));
    EXPECT_EQ(Points(viaBack), Points(generic));
    // viaBack already holds the same path here, so equal points also show that the contents are
    // replaced and not appended to.
    ASSERT_TRUE(AGPathGenericHelpers::BuildPathFromStandardPath(&viaBack, native));
    EXPECT_EQ(Points(viaBack), Points(generic));
}

TEST(AGPathNativeConversion, BackEndShapesBecomeGenericCurves)
{
    // A back-end path moved by a transform: the origin moved, the stored
    // points not; the generic path holds absolute points.
    AGPath native;
    // The height of 10 makes the ends half circles of radius 5. Drawn with true, the outline
    // starts on the right side, at (40, 5).
    native.AddRoundedRect({0, 0, 40, 10}, 1.0, true);
    native.ApplyTransform(AGAffineTransformMakeTranslation(500, 0));
    native.SetRsrcName("Pill.path");
    AGPathGeneric generic;
    ASSERT_TRUE(AGPathConverter::ConvertToGeneric(&generic, native));
    EXPECT_EQ(generic.GetName().StdString(), "Pill.path");
    EXPECT_FALSE(generic.IsFlattened());
    // The stored start (40, 5) plus the moved origin gives (540, 5). Leaving out the origin would
    // give (40, 5).
    EXPECT_EQ(generic.GetPoints()[0], (AGPoint{540, 5}));
    EXPECT_EQ(generic.GetTypes().Last(), kAGPathCloseSubPath);
    EXPECT_TRUE(generic.IsPointInPath({520, 5}, 1));
    // The left end is a half circle about (505, 5). This point is about 6.4 from there, beyond the
    // radius of 5, though still inside the rectangle.
    EXPECT_FALSE(generic.IsPointInPath({500.5, 9.5}, 1));  // cut off by the round end
}

TEST(AGPathNativeConversion, EmptyAndMalformedPaths)
{
    AGPath filled;
    // Gives the conversion targets something to lose, so that an empty result proves they were
    // cleared.
    filled.AddSegment({1, 1}, {2, 2});

    AGPath out = filled;
    // An empty path is no failure: the call returns true, but the old segment goes, and with no
    // first point there is no origin either.
    EXPECT_TRUE(AGPathGenericLow::ConvertPathToStandardPath(&out, AGPathGeneric()));
    EXPECT_TRUE(out.IsEmpty());
    EXPECT_FALSE(out.HasOrigin());

    AGPathGeneric generic = EveryKind();
    AGPath named;
    // Has a name but no elements, so the filled generic path must lose both its elements and its
    // old name.
    named.SetRsrcName("Lost.path");
    EXPECT_TRUE(AGPathGenericLow::BuildPathFromStandardPath(&generic, named));
    EXPECT_TRUE(generic.IsEmpty());
    EXPECT_TRUE(generic.GetName().IsEmpty());  // an empty path passes no name on

    struct Case {
        char const* what;
        std::vector<int32_t> types;
        // Kept apart from the type list so that a case can have fewer points than types.
        unsigned int points;
    };
    // The cubic followed by a quadratic has three curve elements in a row, so counting them is not
    // enough; all three must be of the cubic type.
    Case const cases[] = {
        {"a lone quadratic element", {kAGPathMove, kAGPathQuadBezier}, 2},
        {"a quadratic followed by a line", {kAGPathMove, kAGPathQuadBezier, kAGPathLine}, 3},
        {"two cubic elements", {kAGPathMove, kAGPathCubicBezier, kAGPathCubicBezier}, 3},
        {"a cubic element then a quadratic",
         {kAGPathMove, kAGPathCubicBezier, kAGPathCubicBezier, kAGPathQuadBezier},
         4},
        {"fewer points than types", {kAGPathMove, kAGPathLine}, 1},
        {"an unknown type", {kAGPathMove, 9}, 2},
    };
    for (Case const& c : cases) {
        // The arrays are made anew for each case because LowSetContents is handed them by move
        // further down.
        AGPathTypeArray types;
        for (int32_t t : c.types)
            types.Push(t);
        AGPointArray points;
        for (unsigned int i = 0; i < c.points; ++i)
            points.Push(AGPoint{double(i), double(i)});
        AGPathPartArray parts;
        parts.Push(AGPathPartItem{0, kAGPathPartHasMove | kAGPathPartHasCurves});
        AGPathGeneric bad;
        bad.LowSetContents(std::move(parts), std::move(types), std::move(points), kAGPathFlagHasCurves);
        // Starts from a filled path each time. Several of these lists begin with a valid move, so
        // neither the old segment nor a half-converted start may remain after the refusal.
        AGPath target = filled;
        EXPECT_FALSE(AGPathGenericLow::ConvertPathToStandardPath(&target, bad)) << c.what;
        EXPECT_TRUE(target.IsEmpty()) << c.what;
    }
}

}  // namespace
