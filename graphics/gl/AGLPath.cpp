/*
 * Keeps a path's geometry and the display lists compiled from it in step. Each edit first makes
 * sure the path holds an unbuilt pair of lists of its own, then passes the change to the generic
 * path. Drawing goes the other way: GenerateGLList makes a pair if there is none and has it
 * compile what is missing. The pair is reference counted, and the rule behind it all is that paths
 * sharing a pair have the same geometry.
 */
#include "graphics/gl/AGLPath.h"

#include "graphics/cairo/AGPath.h"
#include "graphics/gl/AGLGraphicsLow.h"
#include "graphics/paths/AGPathGenericLow.h"
#include "graphics/text/AGFont.h"

int AGLSharedPath::sAGLSharedPathCount = 0;

AGLSharedPath::AGLSharedPath() : AGLSharedObject<AGLListID>(AGLGraphicsLow::AGLPathReserveGLList())
{
    ++sAGLSharedPathCount;
}

AGLSharedPath::~AGLSharedPath()
{
    // List names belong to a GL context, so that context should be current when the last path lets
    // go of the pair.
    AGLGraphicsLow::AGLPathDeleteGLList(fName);
    --sAGLSharedPathCount;
}

void AGLSharedPath::BuildGLListIfNeeded(AGLPath const& path, unsigned int what, unsigned int)
{
    bool const needFill = (what & kAGLPathListFill) != 0 && !fFillBuilt;
    bool const needStroke = (what & kAGLPathListStroke) != 0 && !fStrokeBuilt;
    if (!needFill && !needStroke)
        return;
    // Only what is missing is compiled: asked for both with the fill list built, this comes to the
    // stroke bit alone.
    unsigned int const lists = (needFill ? kAGLPathListFill : 0u) | (needStroke ? kAGLPathListStroke : 0u);
    if (fName == kAGLNullListID || !AGLGraphicsLow::AGLPathBuildGLList(fName, path, lists)) {
        // Without lists the path draws nothing, and is never built again.
        AGLGraphicsLow::AGLPathDeleteGLList(fName);
        // A failure gives up both lists, even one built earlier, for every path sharing the pair.
        // As the flags now say built, InvalidateGLList will not take the pair for a fresh one, so
        // the next edit reserves new lists and drawing gets another chance.
        fName = kAGLNullListID;
        fFillBuilt = fStrokeBuilt = true;
        return;
    }
    fFillBuilt = fFillBuilt || needFill;
    fStrokeBuilt = fStrokeBuilt || needStroke;
}

AGLPath::AGLPath() : fShared(nullptr) {}

// Copying a path that has no pair shares nothing: each of the two makes its own when it needs one.
AGLPath::AGLPath(AGLPath const& other) : fShared(other.fShared), fGeneric(other.fGeneric)
{
    if (fShared != nullptr)
        fShared->Retain();
}

AGLPath::~AGLPath()
{
    if (fShared != nullptr)
        fShared->Release();
}

void AGLPath::Assign(AGLPath const& other)
{
    if (this == &other)
        return;
    AGLSharedAssign(fShared, other.fShared);
    fGeneric = other.fGeneric;
}

void AGLPath::InvalidateGLList()
{
    // A pair that only this path holds and that nothing was compiled into is
    // as good as a fresh one: kept, so that a path built edit by edit
    // reserves its lists once.
    // A path without a pair stays without: one is made when it is needed.
    if (fShared == nullptr)
        return;
    if (fShared->GetRefCount() == 1 && !fShared->IsFillBuilt() && !fShared->IsStrokeBuilt())
        return;
    // This gives up only this path's hold; copies that still hold the old pair go on drawing from
    // it.
    fShared->Release();
    fShared = new AGLSharedPath;
}

void AGLPath::TakeFreshGLList()
{
    InvalidateGLList();
    if (fShared == nullptr)
        fShared = new AGLSharedPath;
}

void AGLPath::SetGenericPath(AGPathGeneric const& generic)
{
    // Setting a path's own geometry changes nothing, so the compiled lists are kept.
    if (&generic == &fGeneric)
        return;
    TakeFreshGLList();
    fGeneric = generic;
}

void AGLPath::Clear()
{
    // Not TakeFreshGLList: an emptied path has nothing to compile, so one without a pair reserves
    // none.
    InvalidateGLList();
    fGeneric.Clear();
}

// The edits below follow this pattern. The pair is replaced whether or not the call ends up
// changing the geometry, so an edit made after a draw always costs a new compilation.
void AGLPath::StartSubPath(AGPoint const& p)
{
    TakeFreshGLList();
    fGeneric.StartSubPath(p);
}

void AGLPath::CloseSubPath()
{
    TakeFreshGLList();
    fGeneric.CloseSubPath();
}

void AGLPath::AddLine(AGPoint const& p)
{
    TakeFreshGLList();
    fGeneric.AddLine(p);
}

void AGLPath::AddQuadBezier(AGPoint const& control, AGPoint const& end)
{
    TakeFreshGLList();
    fGeneric.AddQuadBezier(control, end);
}

void AGLPath::AddCubicBezier(AGPoint const& control1, AGPoint const& control2, AGPoint const& end)
{
    TakeFreshGLList();
    fGeneric.AddCubicBezier(control1, control2, end);
}

void AGLPath::AddArc(AGPoint const& corner, AGPoint const& end, double radius)
{
    TakeFreshGLList();
    fGeneric.AddArc(corner, end, radius);
}

void AGLPath::AddArc(AGPoint const& centre, double radius, double startAngle, double sweep)
{
    TakeFreshGLList();
    fGeneric.AddArc(centre, radius, startAngle, sweep);
}

void AGLPath::AddArc(AGPoint const& centre, AGSize const& radii, double startAngle, double sweep)
{
    TakeFreshGLList();
    fGeneric.AddArc(centre, radii, startAngle, sweep);
}

void AGLPath::AddArc(AGRect const& rect, double startAngle, double sweep)
{
    TakeFreshGLList();
    fGeneric.AddArc(rect, startAngle, sweep);
}

void AGLPath::AddLines(AGPointArray const& points, bool close)
{
    TakeFreshGLList();
    fGeneric.AddLines(points, close);
}

void AGLPath::AddQuadBeziers(AGPointArray const& points, bool close)
{
    TakeFreshGLList();
    fGeneric.AddQuadBeziers(points, close);
}

void AGLPath::AddCubicBeziers(AGPointArray const& points, bool close)
{
    TakeFreshGLList();
    fGeneric.AddCubicBeziers(points, close);
}

void AGLPath::AddSplineCurves(AGPointArray const& points, double tension, bool close)
{
    TakeFreshGLList();
    fGeneric.AddSplineCurves(points, tension, close);
}

void AGLPath::AddPath(AGLPath const& path)
{
    // A copy first: the path may be this one.
    AGPathGeneric const other = path.fGeneric;
    TakeFreshGLList();
    fGeneric.AddPath(other);
}

void AGLPath::AddPath(AGLPath const& path, AGAffineTransform const& t)
{
    // Copied for the same reason as above: a path added to itself would be read while it grows.
    AGPathGeneric const other = path.fGeneric;
    TakeFreshGLList();
    fGeneric.AddPath(other, t);
}

void AGLPath::AddSegment(AGPoint const& a, AGPoint const& b)
{
    TakeFreshGLList();
    fGeneric.AddSegment(a, b);
}

void AGLPath::AddRect(AGRect const& rect, bool normalize)
{
    TakeFreshGLList();
    fGeneric.AddRect(rect, normalize);
}

void AGLPath::AddRects(AGRectArray const& rects, bool normalize)
{
    TakeFreshGLList();
    fGeneric.AddRects(rects, normalize);
}

void AGLPath::AddRoundedRect(AGRect const& rect, double roundness, bool normalize)
{
    TakeFreshGLList();
    fGeneric.AddRoundedRect(rect, roundness, normalize);
}

void AGLPath::AddEllipseInRect(AGRect const& rect, bool normalize)
{
    TakeFreshGLList();
    fGeneric.AddEllipseInRect(rect, normalize);
}

void AGLPath::ApplyTransform(AGAffineTransform const& t)
{
    TakeFreshGLList();
    fGeneric.ApplyTransform(t);
}

void AGLPath::PutInBounds(AGRect const& rect, bool keepAspect)
{
    TakeFreshGLList();
    fGeneric.PutInBounds(rect, keepAspect);
}

namespace {

// The outlines come from the off-screen back end's path; its elements are
// appended to the generic path.
void AppendOutlines(AGPathGeneric* generic, AGPath const& outlines)
{
    AGPathGeneric converted;
    AGPathGenericLow::BuildPathFromStandardPath(&converted, outlines);
    generic->LowStackSubPath(converted, nullptr);
}

}  // namespace

bool AGLPath::AddText(AKString const& text, AGFont const& font, AGPoint const& point, AGTextAlignment alignment)
{
    // Tested before the pair is touched, so that a refused text does not cost the path its
    // compiled lists.
    if (text.IsEmpty() || !font.IsValid())
        return false;
    TakeFreshGLList();
    AGPath outlines;
    bool const added = outlines.AddText(text, font, point, alignment);
    // Whatever outlines were produced are appended even if `added` is false; by now the pair has
    // been replaced too.
    AppendOutlines(&fGeneric, outlines);
    return added;
}

bool AGLPath::AddUText(AKUniChars const& text, AGFont const& font, AGPoint const& point, AGTextAlignment alignment)
{
    if (text.IsEmpty() || !font.IsValid())
        return false;
    TakeFreshGLList();
    AGPath outlines;
    bool const added = outlines.AddUText(text, font, point, alignment);
    AppendOutlines(&fGeneric, outlines);
    return added;
}

void AGLPath::Precompute() const
{
    // Called for its effect, not its result: the box is worked out now rather than at the first
    // use.
    fGeneric.GetBoundingBox();
    GenerateGLList(kAGLPathListFill | kAGLPathListStroke);
}

AGLListID AGLPath::GenerateGLList(unsigned int what) const
{
    if (fShared == nullptr)
        fShared = new AGLSharedPath;
    // Paths sharing the pair have the same geometry, so whichever draws first compiles for all of
    // them.
    if (fShared->IsFillBuilt() && fShared->IsStrokeBuilt())
        return fShared->GetName();
    fShared->BuildGLListIfNeeded(*this, what);
    // Read after the build, because a failed build sets the name to null.
    return fShared->GetName();
}
