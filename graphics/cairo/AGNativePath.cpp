#include "graphics/cairo/AGNativePath.h"

#include "graphics/geometry/AGAffineTransform.h"

#include <algorithm>

unsigned int AGNativePath::PointCount(Element element)
{
    switch (element) {
    case kMove:
    case kLine:
        return 1;
    case kQuad:
        return 2;
    case kCubic:
        return 3;
    case kClose:
        break;
    }
    return 0;
}

void AGNativePath::MoveTo(AGPoint p)
{
    fElements.push_back(kMove);
    fPoints.push_back(p);
    fCurrent = fStart = p;
    fHasCurrent = true;
}

void AGNativePath::EnsureStarted(AGPoint p)
{
    if (!fHasCurrent)
        MoveTo(p);
}

void AGNativePath::LineTo(AGPoint p)
{
    EnsureStarted(p);
    fElements.push_back(kLine);
    fPoints.push_back(p);
    fCurrent = p;
}

void AGNativePath::QuadTo(AGPoint control, AGPoint end)
{
    EnsureStarted(control);
    fElements.push_back(kQuad);
    fPoints.push_back(control);
    fPoints.push_back(end);
    fCurrent = end;
}

void AGNativePath::CubicTo(AGPoint control1, AGPoint control2, AGPoint end)
{
    EnsureStarted(control1);
    fElements.push_back(kCubic);
    fPoints.push_back(control1);
    fPoints.push_back(control2);
    fPoints.push_back(end);
    fCurrent = end;
}

void AGNativePath::Close()
{
    if (!fHasCurrent)
        return;
    fElements.push_back(kClose);
    fCurrent = fStart;
}

void AGNativePath::AddRect(AGCoord x, AGCoord y, AGCoord width, AGCoord height)
{
    MoveTo({x, y});
    LineTo({x + width, y});
    LineTo({x + width, y + height});
    LineTo({x, y + height});
    Close();
}

void AGNativePath::AppendTransformed(AGNativePath const& other, AGAffineTransform const& t)
{
    // The other path may be this one: walk a copy of its lists.
    std::vector<Element> const elements = other.fElements;
    std::vector<AGPoint> const points = other.fPoints;
    size_t at = 0;
    for (Element element : elements) {
        AGPoint p[3];
        unsigned int n = PointCount(element);
        for (unsigned int i = 0; i < n; ++i)
            p[i] = AGAffineTransformApply(t, points[at + i]);
        at += n;
        switch (element) {
        case kMove:
            MoveTo(p[0]);
            break;
        case kLine:
            LineTo(p[0]);
            break;
        case kQuad:
            QuadTo(p[0], p[1]);
            break;
        case kCubic:
            CubicTo(p[0], p[1], p[2]);
            break;
        case kClose:
            Close();
            break;
        }
    }
}

AGNativePath AGNativePath::CopyTransformed(AGAffineTransform const& t) const
{
    AGNativePath copy;
    copy.AppendTransformed(*this, t);
    return copy;
}

void AGNativePath::Clear()
{
    fElements.clear();
    fPoints.clear();
    fCurrent = fStart = kAGNullPoint;
    fHasCurrent = false;
}

AGRect AGNativePath::GetBoundingBox() const
{
    if (fPoints.empty())
        return kAGNullRect;
    AGRect box = {fPoints[0].x, fPoints[0].y, fPoints[0].x, fPoints[0].y};
    for (AGPoint const& p : fPoints) {
        box.x1 = std::min(box.x1, p.x);
        box.y1 = std::min(box.y1, p.y);
        box.x2 = std::max(box.x2, p.x);
        box.y2 = std::max(box.y2, p.y);
    }
    return box;
}
