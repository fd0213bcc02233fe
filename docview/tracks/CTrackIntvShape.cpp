/*
 * Draws a sequence's playables over a track in two stages: they are first collected as simple
 * shapes in pixel coordinates, then painted in list order, later ones on top. Playables without a
 * span become vertical lines, those with one become bands, and a focused sub-player adds its fade
 * curve. Curves are built in map units, cut at the sides of the map rectangle and only then
 * converted to pixels. The one piece of lasting state is the sine table, filled on first use.
 */
#include "docview/tracks/CTrackIntvShape.h"

#include "docview/tracks/CTrackGeometry.h"
#include "engine/objects/QVObjectPlayable.h"
#include "engine/objects/QVObjectSequence.h"
#include "graphics/gl/AGLContext.h"
#include "widgets/layout/LDrawHelpers.h"

#include <algorithm>
#include <cmath>

namespace CPanelSeqTrackHelpers {

namespace {

AGColor WithAlpha(AGColor color, unsigned int alpha)
{
    color.SetAlpha(alpha);
    return color;
}

// A stopped player's colour at 40 % of its alpha.
AGColor Dimmed(AGColor color, bool playing)
{
    if (playing)
        return color;
    // Rounded before the conversion, which would otherwise cut off the fraction: an alpha of 200
    // becomes 80.
    double const alpha = std::round(color.GetAlpha() * 0.4);
    return WithAlpha(color, static_cast<unsigned int>(std::clamp(alpha, 0.0, 255.0)));
}

AGColor LabelColor(QVObjectPlayable const* p)
{
    return AGColor(QVObjectGetUIColorLabel(p->GetUIColorLabel(), nullptr));
}

AGPoint ToPixel(AGPoint const& p, AGRect const& pixelRect, AGRect const& mapRect)
{
    return AGPoint{MapXToPixel(p.x, pixelRect, mapRect), MapYToPixel(p.y, pixelRect, mapRect)};
}

}  // namespace

double const* GetSinusCurve()
{
    // A function-local static is initialised once, even with several threads, so the table is
    // complete before anyone reads it. It holds the rising half of a sine wave: 0 at the first
    // entry, 0.5 halfway, and just under 1 at the last, because the index stops one short of the
    // full step count.
    static double const* const curve = [] {
        static double values[kFadioCurveSteps];
        double const pi = std::acos(-1.0);
        for (unsigned int k = 0; k < kFadioCurveSteps; ++k)
            values[k] = (std::sin(-pi / 2.0 + k * pi / kFadioCurveSteps) + 1.0) / 2.0;
        return values;
    }();
    return curve;
}

// Moves one end of the segment starting at index onto the limit, along the straight line between
// its points. For (0, 0) and (10, 1) with a limit of 4, the first point becomes (4, 0.4). A
// segment that does not cross the limit stays as it is.
void LowCutCurveAtLimit(AGPointArray* points, unsigned int index, bool cutSecond, double limit)
{
    if (points == nullptr || index + 1 >= points->Count())
        return;
    AGPoint const p = (*points)[index];
    AGPoint const q = (*points)[index + 1];
    double const lo = std::min(p.x, q.x);
    double const hi = std::max(p.x, q.x);
    // Being strict on both sides, this also ensures that the two x values differ, so the division
    // below cannot be by zero.
    if (!(lo < limit && limit < hi))
        return;
    double const y = p.y + (q.y - p.y) * (limit - p.x) / (q.x - p.x);
    (*points)[cutSecond ? index + 1 : index] = AGPoint{limit, y};
}

// Appends one ramp to the points already there. A falling ramp uses the same table upside down,
// starting at y2 and sinking towards y1.
void LowFillFadioCurvePoints(AGPointArray* points, AGRect const& mapRect, AGInterval const& ramp, bool falling)
{
    double const left = mapRect.x1;
    double const right = mapRect.x2;
    double const a0 = ramp.beg;
    double const s = (ramp.end - ramp.beg) / kFadioCurveSteps;
    // A ramp without length has a step of 0 and must leave here, before the divisions by s.
    if (ramp.end < left || ramp.beg > right || !(s > 0.0))
        return;
    // Clamps while still a double, because converting a negative value to unsigned is undefined.
    auto const clampIndex = [](double k) {
        return static_cast<unsigned int>(std::clamp(k, 0.0, static_cast<double>(kFadioCurveSteps - 1)));
    };
    // Rounding outwards takes one sample beyond each side, giving the cuts below a segment that
    // crosses the limit. For a ramp from 0 with a step of 2 and a left side at 5, sampling starts
    // at index 2, x = 4, and that point is then cut to 5.
    unsigned int const from = clampIndex(std::floor((left - a0) / s));
    unsigned int const to = clampIndex(std::ceil((right - a0) / s));
    double const* const curve = GetSinusCurve();
    double const height = mapRect.y2 - mapRect.y1;
    unsigned int const start = points->Count();
    for (unsigned int k = from; k <= to; ++k) {
        double const y = falling ? mapRect.y2 - curve[k] * height : mapRect.y1 + curve[k] * height;
        points->Push(AGPoint{a0 + k * s, y});
    }
    // Counts only this ramp's points, so that the cuts cannot reach back into the ramp or flat top
    // pushed before it.
    unsigned int const added = points->Count() - start;
    if (added > 1) {
        LowCutCurveAtLimit(points, start, false, left);
        LowCutCurveAtLimit(points, points->Count() - 2, true, right);
    }
}

// Centres a ramp on each end of the interval, half of it outside. For 1 to 3 s (100 to 300 units)
// and a fade of 0.5, each ramp is 100 long: 50 to 150 and 250 to 350. Limiting the fade to 1 keeps
// the ramps from overlapping; at 1 they meet in the middle.
void ComputeFadioCurvePoints(AGRect const& mapRect, AKTimeIntv const& interval, double fade, AGPointArray* points)
{
    points->Clear();
    double const u = interval.beg * kAGSecondToMapUnit;
    double const v = interval.end * kAGSecondToMapUnit;
    double const ramp = (v - u) * std::clamp(fade, 0.0, 1.0);
    AGInterval const rising{u - ramp / 2.0, u + ramp / 2.0};
    AGInterval const falling{v - ramp / 2.0, v + ramp / 2.0};
    // A fade of 0 leaves both ramps empty: the flat top alone shows.
    if (!(rising.beg < mapRect.x2 && rising.beg < falling.end && falling.end > mapRect.x1))
        return;
    points->Reserve(2 * kFadioCurveSteps + 4);
    LowFillFadioCurvePoints(points, mapRect, rising, false);
    // The flat top joins the ramps at full height and is itself clipped to the view. It is left
    // out when only a ramp is visible.
    if (rising.end >= mapRect.x1 && falling.beg <= mapRect.x2) {
        points->Push(AGPoint{std::max(rising.end, mapRect.x1), mapRect.y2});
        points->Push(AGPoint{std::min(falling.beg, mapRect.x2), mapRect.y2});
    }
    LowFillFadioCurvePoints(points, mapRect, falling, true);
}

void CollectAttachedPlayableShapes(QVObjectSequence const* sequence, AGRect const& pixelRect, AGRect const& mapRect,
                                   bool selected, AKNodeID fadeFocus, std::vector<CTrackIntvShape>* shapes)
{
    shapes->clear();
    if (sequence == nullptr || mapRect.x2 == mapRect.x1 || mapRect.y2 == mapRect.y1)
        return;
    QVObjectPlayableArray const& all = sequence->GetFLAllPlayables();
    QVTimeIntvArray const& intvs = sequence->GetRTAllIntvs();
    // Playables and intervals are paired by index; the shorter count keeps the reads inside both
    // arrays.
    unsigned int const count = std::min(all.Count(), intvs.Count());
    bool sequenceDrawn = false;
    AGRect sequenceRect = kAGNullRect;
    for (unsigned int i = 0; i < count; ++i) {
        QVObjectPlayable const* const p = all[i];
        if (p == nullptr)
            continue;
        QVPlayableKind const kind = p->GetKind();
        double const beg = intvs[i].beg * kAGSecondToMapUnit;
        double const end = intvs[i].end * kAGSecondToMapUnit;
        bool const playing = p->IsUserPlay();
        if (!QVPlayableKindHasSpan(kind)) {
            bool const isSub = QVPlayableKindIsSub(kind);
            if (beg >= mapRect.x1 && beg <= mapRect.x2) {
                AGColor const base = isSub ? kAtomicSubColor : WithAlpha(LabelColor(p), 0xC8);
                double const x = MapXToPixel(beg, pixelRect, mapRect);
                shapes->push_back({CTrackIntvShape::kLine, AGRect{x, pixelRect.y1, x, pixelRect.y2},
                                   Dimmed(base, playing), 2.0, AGPointArray()});
            }
            // Kept outside the visibility test of the line, because a curve can reach into view
            // while the sub-player's own start lies outside it.
            QVObjectPlayable const* const owner = p->GetFLParentPlayable();
            // Focus on a sub-player shows its curve alone; focus on its owner shows the curves of
            // the owner's subs in this list.
            if (isSub && fadeFocus != kAKNullNodeID && owner != nullptr &&
                (p->GetID() == fadeFocus || owner->GetID() == fadeFocus)) {
                bool bounded = false;
                AKTimeIntv const live = p->GetRTLiveTimeIntv(&bounded);
                CTrackIntvShape fade{CTrackIntvShape::kFadio, kAGNullRect, Dimmed(kAtomicSubColor, playing), 1.0,
                                     AGPointArray()};
                // The two fades multiply, so 0.5 on the sub-player and 0.5 on its owner give ramps
                // of a quarter of the live interval.
                ComputeFadioCurvePoints(mapRect, live, p->GetUserFadio() * owner->GetUserFadio(), &fade.points);
                for (unsigned int k = 0; k < fade.points.Count(); ++k)
                    fade.points[k] = ToPixel(fade.points[k], pixelRect, mapRect);
                if (!fade.points.IsEmpty())
                    shapes->push_back(fade);
            }
            continue;
        }
        // Drops empty spans and those wholly out of view. Partly visible ones stay and are clipped
        // below.
        if (!(end > beg) || end < mapRect.x1 || beg > mapRect.x2)
            continue;
        double const x1 = std::max(MapXToPixel(beg, pixelRect, mapRect), pixelRect.x1);
        double const x2 = std::min(MapXToPixel(end, pixelRect, mapRect), pixelRect.x2);
        AGRect const rect{x1, pixelRect.y1, x2, pixelRect.y2};
        // The sequence can be in its own list; its entry is the time selection, drawn in a fixed
        // colour whether it plays or not.
        bool const isSelf = p == sequence;
        AGColor const color = isSelf ? kSeqSelectionColor : WithAlpha(LabelColor(p), playing ? 0x50 : 0x20);
        shapes->push_back({CTrackIntvShape::kSpan, rect, color, 1.0, AGPointArray()});
        if (isSelf) {
            sequenceDrawn = true;
            sequenceRect = rect;
        }
    }
    // Added after the loop so that it is painted over the bands, and only if the sequence's own
    // span was in view. It is one pixel wider on each side: 100 to 200 is outlined as 99 to 201.
    if (selected && sequenceDrawn) {
        AGRect const outline{sequenceRect.x1 - 1.0, sequenceRect.y1, sequenceRect.x2 + 1.0, sequenceRect.y2};
        shapes->push_back({CTrackIntvShape::kSelection, outline, kAGNullColor, 1.5, AGPointArray()});
    }
}

void DrawIntvShapes(AGLContext const& context, std::vector<CTrackIntvShape> const& shapes)
{
    for (CTrackIntvShape const& shape : shapes) {
        // A fresh copy for each shape keeps one shape's pen and brush from carrying over to the
        // next.
        AGLContext copy(context);
        switch (shape.kind) {
        case CTrackIntvShape::kLine:
            copy.brush.SetStyleNone();
            copy.pen.SetStyleSolid(shape.color, shape.width);
            copy.DrawSegment(AGPoint{shape.rect.x1, shape.rect.y1}, AGPoint{shape.rect.x2, shape.rect.y2});
            break;
        case CTrackIntvShape::kSpan:
            // The fill is drawn without a pen and the two sides are stroked separately, so the
            // band has no line along its top and bottom.
            copy.pen = kAGNullPen;
            copy.brush.SetStyleSolid(shape.color);
            copy.DrawRect(shape.rect);
            copy.brush.SetStyleNone();
            copy.pen.SetStyleSolid(shape.color, shape.width);
            copy.DrawSegment(AGPoint{shape.rect.x1, shape.rect.y1}, AGPoint{shape.rect.x1, shape.rect.y2});
            copy.DrawSegment(AGPoint{shape.rect.x2, shape.rect.y1}, AGPoint{shape.rect.x2, shape.rect.y2});
            break;
        case CTrackIntvShape::kFadio:
            copy.brush.SetStyleNone();
            copy.pen.SetStyleSolid(shape.color, shape.width);
            copy.DrawLines(shape.points, false);
            break;
        case CTrackIntvShape::kSelection:
            LDrawHelpers::DrawPanelSelectedStroked(context, nullptr, shape.rect);
            break;
        }
    }
}

void DrawAttachedPlayableIntvs(QVObjectSequence const* sequence, AGLContext const& context, AGRect const& pixelRect,
                               AGRect const& mapRect, bool selected, AKNodeID fadeFocus)
{
    std::vector<CTrackIntvShape> shapes;
    CollectAttachedPlayableShapes(sequence, pixelRect, mapRect, selected, fadeFocus, &shapes);
    DrawIntvShapes(context, shapes);
}

void DrawFadioOfPlayable(AGLContext const& context, AGRect const& pixelRect, AGRect const& mapRect,
                         AKTimeIntv const& interval, double fade, AGColor color)
{
    // Without this, MapXToPixel or MapYToPixel would send all points to 0 on the axis that has no
    // extent.
    if (mapRect.x2 == mapRect.x1 || mapRect.y2 == mapRect.y1)
        return;
    CTrackIntvShape shape{CTrackIntvShape::kFadio, kAGNullRect, color, 1.0, AGPointArray()};
    ComputeFadioCurvePoints(mapRect, interval, fade, &shape.points);
    if (shape.points.IsEmpty())
        return;
    for (unsigned int k = 0; k < shape.points.Count(); ++k)
        shape.points[k] = ToPixel(shape.points[k], pixelRect, mapRect);
    DrawIntvShapes(context, {shape});
}

}  // namespace CPanelSeqTrackHelpers
