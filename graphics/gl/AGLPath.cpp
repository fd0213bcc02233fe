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
    AGLGraphicsLow::AGLPathDeleteGLList(fName);
    --sAGLSharedPathCount;
}

void AGLSharedPath::BuildGLListIfNeeded(AGLPath const& path, unsigned int what, unsigned int)
{
    bool const needFill = (what & kAGLPathListFill) != 0 && !fFillBuilt;
    bool const needStroke = (what & kAGLPathListStroke) != 0 && !fStrokeBuilt;
    if (!needFill && !needStroke)
        return;
    unsigned int const lists = (needFill ? kAGLPathListFill : 0u) | (needStroke ? kAGLPathListStroke : 0u);
    if (fName == kAGLNullListID || !AGLGraphicsLow::AGLPathBuildGLList(fName, path, lists)) {
        // Without lists the path draws nothing, and is never built again.
        AGLGraphicsLow::AGLPathDeleteGLList(fName);
        fName = kAGLNullListID;
        fFillBuilt = fStrokeBuilt = true;
        return;
    }
    fFillBuilt = fFillBuilt || needFill;
    fStrokeBuilt = fStrokeBuilt || needStroke;
}

AGLPath::AGLPath() : fShared(new AGLSharedPath) {}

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
    if (fShared != nullptr)
        fShared->Release();
    fShared = new AGLSharedPath;
}

void AGLPath::SetGenericPath(AGPathGeneric const& generic)
{
    if (&generic == &fGeneric)
        return;
    InvalidateGLList();
    fGeneric = generic;
}

void AGLPath::Clear()
{
    InvalidateGLList();
    fGeneric.Clear();
}

void AGLPath::StartSubPath(AGPoint const& p)
{
    InvalidateGLList();
    fGeneric.StartSubPath(p);
}

void AGLPath::CloseSubPath()
{
    InvalidateGLList();
    fGeneric.CloseSubPath();
}

void AGLPath::AddLine(AGPoint const& p)
{
    InvalidateGLList();
    fGeneric.AddLine(p);
}

void AGLPath::AddQuadBezier(AGPoint const& control, AGPoint const& end)
{
    InvalidateGLList();
    fGeneric.AddQuadBezier(control, end);
}

void AGLPath::AddCubicBezier(AGPoint const& control1, AGPoint const& control2, AGPoint const& end)
{
    InvalidateGLList();
    fGeneric.AddCubicBezier(control1, control2, end);
}

void AGLPath::AddArc(AGPoint const& corner, AGPoint const& end, double radius)
{
    InvalidateGLList();
    fGeneric.AddArc(corner, end, radius);
}

void AGLPath::AddArc(AGPoint const& centre, double radius, double startAngle, double sweep)
{
    InvalidateGLList();
    fGeneric.AddArc(centre, radius, startAngle, sweep);
}

void AGLPath::AddArc(AGPoint const& centre, AGSize const& radii, double startAngle, double sweep)
{
    InvalidateGLList();
    fGeneric.AddArc(centre, radii, startAngle, sweep);
}

void AGLPath::AddArc(AGRect const& rect, double startAngle, double sweep)
{
    InvalidateGLList();
    fGeneric.AddArc(rect, startAngle, sweep);
}

void AGLPath::AddLines(AGPointArray const& points, bool close)
{
    InvalidateGLList();
    fGeneric.AddLines(points, close);
}

void AGLPath::AddQuadBeziers(AGPointArray const& points, bool close)
{
    InvalidateGLList();
    fGeneric.AddQuadBeziers(points, close);
}

void AGLPath::AddCubicBeziers(AGPointArray const& points, bool close)
{
    InvalidateGLList();
    fGeneric.AddCubicBeziers(points, close);
}

void AGLPath::AddSplineCurves(AGPointArray const& points, double tension, bool close)
{
    InvalidateGLList();
    fGeneric.AddSplineCurves(points, tension, close);
}

void AGLPath::AddPath(AGLPath const& path)
{
    // A copy first: the path may be this one.
    AGPathGeneric const other = path.fGeneric;
    InvalidateGLList();
    fGeneric.AddPath(other);
}

void AGLPath::AddPath(AGLPath const& path, AGAffineTransform const& t)
{
    AGPathGeneric const other = path.fGeneric;
    InvalidateGLList();
    fGeneric.AddPath(other, t);
}

void AGLPath::AddSegment(AGPoint const& a, AGPoint const& b)
{
    InvalidateGLList();
    fGeneric.AddSegment(a, b);
}

void AGLPath::AddRect(AGRect const& rect, bool normalize)
{
    InvalidateGLList();
    fGeneric.AddRect(rect, normalize);
}

void AGLPath::AddRects(AGRectArray const& rects, bool normalize)
{
    InvalidateGLList();
    fGeneric.AddRects(rects, normalize);
}

void AGLPath::AddRoundedRect(AGRect const& rect, double roundness, bool normalize)
{
    InvalidateGLList();
    fGeneric.AddRoundedRect(rect, roundness, normalize);
}

void AGLPath::AddEllipseInRect(AGRect const& rect, bool normalize)
{
    InvalidateGLList();
    fGeneric.AddEllipseInRect(rect, normalize);
}

void AGLPath::ApplyTransform(AGAffineTransform const& t)
{
    InvalidateGLList();
    fGeneric.ApplyTransform(t);
}

void AGLPath::PutInBounds(AGRect const& rect, bool keepAspect)
{
    InvalidateGLList();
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
    if (text.IsEmpty() || !font.IsValid())
        return false;
    InvalidateGLList();
    AGPath outlines;
    bool const added = outlines.AddText(text, font, point, alignment);
    AppendOutlines(&fGeneric, outlines);
    return added;
}

bool AGLPath::AddUText(AKUniChars const& text, AGFont const& font, AGPoint const& point, AGTextAlignment alignment)
{
    if (text.IsEmpty() || !font.IsValid())
        return false;
    InvalidateGLList();
    AGPath outlines;
    bool const added = outlines.AddUText(text, font, point, alignment);
    AppendOutlines(&fGeneric, outlines);
    return added;
}

void AGLPath::Precompute() const
{
    fGeneric.GetBoundingBox();
    GenerateGLList(kAGLPathListFill | kAGLPathListStroke);
}

AGLListID AGLPath::GenerateGLList(unsigned int what) const
{
    if (fShared == nullptr)
        fShared = new AGLSharedPath;
    if (fShared->IsFillBuilt() && fShared->IsStrokeBuilt())
        return fShared->GetName();
    fShared->BuildGLListIfNeeded(*this, what);
    return fShared->GetName();
}
