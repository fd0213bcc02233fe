// Generic paths to back-end paths and back.

#include "graphics/cairo/AGPathConverter.h"

#include "graphics/cairo/AGPath.h"
#include "graphics/paths/AGPathGeneric.h"
#include "graphics/paths/AGPathElement.h"
#include "graphics/paths/AGPathGenericLow.h"

namespace {

// Room the generic path reserves before the walk.
constexpr unsigned int kDefaultRoom = 32;

// What the walk carries from one element to the next. The start is kept in absolute coordinates,
// with the origin already added, because a close element brings no point of its own.
struct ParserState {
    AGPathGeneric* out;
    AGPoint origin;
    AGPoint start;
};

// Adds the origin back to each point and writes one generic entry per point, so a quadratic curve
// becomes two entries of the same type and a cubic three. The reverse conversion relies on this
// grouping.
void LowCGPathParserCB(void* info, AGNativePath::Element element, AGPoint const* q)
{
    auto* state = static_cast<ParserState*>(info);
    auto at = [state](AGPoint p) { return AGPoint{p.x + state->origin.x, p.y + state->origin.y}; };
    AGPathGeneric* out = state->out;
    switch (element) {
    case AGNativePath::kMove:
        state->start = at(q[0]);
        out->LowStackElement(kAGPathMove, state->start);
        break;
    case AGNativePath::kLine:
        out->LowStackElement(kAGPathLine, at(q[0]));
        break;
    case AGNativePath::kQuad:
        out->LowStackElement(kAGPathQuadBezier, at(q[0]));
        out->LowStackElement(kAGPathQuadBezier, at(q[1]));
        break;
    case AGNativePath::kCubic:
        for (int i = 0; i < 3; ++i)
            out->LowStackElement(kAGPathCubicBezier, at(q[i]));
        break;
    case AGNativePath::kClose:
        // The generic path pairs every type with a point, so a close is given the start of its
        // sub-path.
        out->LowStackElement(kAGPathCloseSubPath, state->start);
        break;
    }
}

}  // namespace

bool AGPathGenericLow::BuildPathFromStandardPath(AGPathGeneric* out, AGPath const& path)
{
    out->Clear();
    // An empty path leaves the output cleared and does not pass on its name.
    if (path.IsEmpty())
        return true;
    out->LowStackInitCapacity(kDefaultRoom);
    // The start begins as the origin, which is what a close before any move would be given.
    ParserState state = {out, path.Origin(), path.Origin()};
    path.NativePath().Apply(&state, LowCGPathParserCB);
    out->SetName(path.RsrcName());
    return true;
}

// Builds the elements in a local native path and assigns it only at the end, so a malformed input
// returns false with the output cleared, never half filled.
bool AGPathGenericLow::ConvertPathToStandardPath(AGPath* out, AGPathGeneric const& path)
{
    out->Clear();
    unsigned int const count = path.CountElements();
    if (count == 0)
        return true;
    AGPathTypeArray const& types = path.GetTypes();
    AGPointArray const& points = path.GetPoints();
    if (points.Count() != count)
        return false;
    // The first point becomes the origin and is itself stored as (0, 0).
    AGPoint const origin = points[0];
    auto local = [&](unsigned int i) { return AGPoint{points[i].x - origin.x, points[i].y - origin.y}; };
    AGNativePath native;
    for (unsigned int i = 0; i < count; ++i) {
        switch (types[i]) {
        case kAGPathMove:
            native.MoveTo(local(i));
            break;
        case kAGPathLine:
            native.LineTo(local(i));
            break;
        case kAGPathQuadBezier:
            // The index test has to come first, as it guards the read of the next type. For move,
            // quad, quad, line the curve at i = 1 takes entries 1 and 2, and the extra step brings
            // the loop to the line at 3.
            if (i + 1 >= count || types[i + 1] != kAGPathQuadBezier)
                return false;
            native.QuadTo(local(i), local(i + 1));
            i += 1;
            break;
        case kAGPathCubicBezier:
            if (i + 2 >= count || types[i + 1] != kAGPathCubicBezier || types[i + 2] != kAGPathCubicBezier)
                return false;
            native.CubicTo(local(i), local(i + 1), local(i + 2));
            i += 2;
            break;
        case kAGPathCloseSubPath:
            // The point stored with a close is not used.
            native.Close();
            break;
        default:
            return false;
        }
    }
    *out = AGPath(&native, origin);
    // Must follow the assignment above, which replaces the whole object, name included.
    out->SetRsrcName(path.GetName());
    return true;
}

// This class and AGPathGenericHelpers below only forward to AGPathGenericLow, so both give the
// same results; change the conversion there.
bool AGPathConverter::ConvertToGeneric(AGPathGeneric* out, AGPath const& path)
{
    return AGPathGenericLow::BuildPathFromStandardPath(out, path);
}

bool AGPathConverter::ConvertFromGeneric(AGPath* out, AGPathGeneric const& path)
{
    return AGPathGenericLow::ConvertPathToStandardPath(out, path);
}

bool AGPathGenericHelpers::BuildPathFromStandardPath(AGPathGeneric* out, AGPath const& path)
{
    return AGPathGenericLow::BuildPathFromStandardPath(out, path);
}

bool AGPathGenericHelpers::ConvertPathToStandardPath(AGPath* out, AGPathGeneric const& path)
{
    return AGPathGenericLow::ConvertPathToStandardPath(out, path);
}
