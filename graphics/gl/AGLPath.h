#pragma once

// AGLPath: the path of the OpenGL back end. A generic path (the geometry,
// flattening, bounds and hit tests) plus a counted pair of display lists in
// which the flattened path is compiled once for filling (list n) and once
// for stroking (list n + 1). The lists are compiled lazily by the first draw
// that needs them and kept across frames. Copies share the pair; every edit
// gives the edited path a fresh, unbuilt pair, so earlier copies keep
// drawing their own geometry.
//
// A path is made without a pair: the first edit or draw reserves one, and a
// GL context must be current then (names belong to that context). An edit
// keeps an unbuilt pair no other path shares, which is as good as a fresh
// one, so that paths never drawn (most widgets off screen) and paths built
// edit by edit reserve lists once at most.

#include "foundation/geometry/AGRect.h"
#include "foundation/text/AKString.h"
#include "foundation/text/AKUniString.h"
#include "graphics/brushes/AGBrush.h"
#include "graphics/geometry/AGGeometryArrays.h"
#include "graphics/gl/AGLSharedObject.h"
#include "graphics/gl/AGLTypes.h"
#include "graphics/paths/AGPathGeneric.h"
#include "graphics/text/AGTextAlignment.h"

class AGFont;
class AGLPath;

// Which lists of a pair (a bit set).
constexpr unsigned int kAGLPathListFill = 0x1;
constexpr unsigned int kAGLPathListStroke = 0x2;

class AGLSharedPath : public AGLSharedObject<AGLListID>
{
public:
    // Reserves a pair of lists and counts itself.
    AGLSharedPath();
    // Deletes the pair and counts itself out.
    ~AGLSharedPath() override;

    // Compiles the lists asked for (kAGLPathList bits) that are not built
    // yet from the path's flattened geometry.
    void BuildGLListIfNeeded(AGLPath const& path, unsigned int what, unsigned int unused = 0);

    bool IsFillBuilt() const { return fFillBuilt; }
    bool IsStrokeBuilt() const { return fStrokeBuilt; }

    static int GetGlobalCount() { return sAGLSharedPathCount; }

private:
    bool fFillBuilt = false;
    bool fStrokeBuilt = false;

    static int sAGLSharedPathCount;
};

class AGLPath
{
public:
    AGLPath();
    AGLPath(AGLPath const& other);
    AGLPath& operator=(AGLPath const& other)
    {
        Assign(other);
        return *this;
    }
    ~AGLPath();

    void Assign(AGLPath const& other);
    // Lets the pair go and takes a fresh one (new names, nothing built); an
    // unbuilt pair of this path alone is kept, and a path without pair
    // stays without.
    void InvalidateGLList();
    void SetGenericPath(AGPathGeneric const& generic);
    AGPathGeneric const& GetGenericPath() const { return fGeneric; }
    void Clear();
    bool IsEmpty() const { return fGeneric.IsEmpty(); }

    // --- Edits: each takes a fresh pair (as InvalidateGLList, one made
    // when the path has none), then edits the generic path ---

    void StartSubPath(AGPoint const& p);
    void CloseSubPath();
    void AddLine(AGPoint const& p);
    void AddQuadBezier(AGPoint const& control, AGPoint const& end);
    void AddCubicBezier(AGPoint const& control1, AGPoint const& control2, AGPoint const& end);
    void AddArc(AGPoint const& corner, AGPoint const& end, double radius);
    void AddArc(AGPoint const& centre, double radius, double startAngle, double sweep);
    void AddArc(AGPoint const& centre, AGSize const& radii, double startAngle, double sweep);
    void AddArc(AGRect const& rect, double startAngle, double sweep);
    void AddLines(AGPointArray const& points, bool close);
    void AddQuadBeziers(AGPointArray const& points, bool close);
    void AddCubicBeziers(AGPointArray const& points, bool close);
    void AddSplineCurves(AGPointArray const& points, double tension, bool close);
    void AddPath(AGLPath const& path);
    void AddPath(AGLPath const& path, AGAffineTransform const& t);
    void AddSegment(AGPoint const& a, AGPoint const& b);
    void AddRect(AGRect const& rect, bool normalize);
    void AddRects(AGRectArray const& rects, bool normalize);
    void AddRoundedRect(AGRect const& rect, double roundness, bool normalize);
    void AddEllipseInRect(AGRect const& rect, bool normalize);
    void ApplyTransform(AGAffineTransform const& t);
    void PutInBounds(AGRect const& rect, bool keepAspect);
    // The glyph outlines of the text, its baseline starting at the point.
    // False, with nothing changed (the lists kept), for an empty text or an
    // invalid font.
    bool AddText(AKString const& text, AGFont const& font, AGPoint const& point, AGTextAlignment alignment);
    bool AddUText(AKUniChars const& text, AGFont const& font, AGPoint const& point, AGTextAlignment alignment);

    // --- Geometry ---

    AGRect GetBoundingBox() const { return fGeneric.GetBoundingBox(); }
    AGRect GetFlattenedBoundingBox() const { return fGeneric.GetFlattenedBoundingBox(); }
    bool IsPointOnPath(AGPoint const& p, double tolerance, AGAffineTransform const* t) const
    {
        return fGeneric.IsPointOnPath(p, tolerance, t);
    }
    bool IsPointInPath(AGPoint const& p, AGBrushFillMode mode) const { return fGeneric.IsPointInPath(p, mode); }

    // --- Display lists ---

    // Bounds and both lists now, so that the first draw compiles nothing.
    void Precompute() const;
    // Compiles the lists asked for that are missing; returns the pair's
    // first name (0 when GL gave none).
    AGLListID GenerateGLList(unsigned int what) const;
    // The pair's reference count; 0 without a pair.
    int GetGLRefCount() const { return fShared != nullptr ? fShared->GetRefCount() : 0; }
    // Whether both paths draw with the same pair (a copy of one another
    // that neither edited since).
    bool SharesGLListWith(AGLPath const& other) const { return fShared != nullptr && fShared == other.fShared; }
    bool IsGLReadyForFill() const { return fShared != nullptr && fShared->IsFillBuilt(); }
    bool IsGLReadyForStroke() const { return fShared != nullptr && fShared->IsStrokeBuilt(); }
    void DebugVerbose(bool) const {}

    // Pairs alive in the process.
    static int GetPathGlobalCount() { return AGLSharedPath::GetGlobalCount(); }

private:
    // InvalidateGLList, then a pair when the path has none.
    void TakeFreshGLList();

    // Made lazily by GenerateGLList when missing, hence mutable.
    mutable AGLSharedPath* fShared;
    AGPathGeneric fGeneric;
};
