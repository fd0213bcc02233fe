/*
 * Paints one waveform tile from back to front: ground, zone regions, lane envelopes, then marker
 * lines and their buttons. The tile's map span is first turned into a range of zones, and the
 * regions and markers are worked out from that same range, which the envelope is computed over as
 * well. The layers set pens, brushes and opacity on their own copies of the caller's context, so
 * one layer's settings do not reach the next. The stamp stands apart from the drawing: it folds
 * the sound state of the whole track into one number that can be compared.
 */
#include "docview/tracks/CTrackTileInputs.h"

#include "audio/display/QVEnvelopeLowHelpers.h"
#include "audio/providers/QVProvider.h"
#include "docview/host/CRenderer.h"
#include "docview/tracks/CTrackLane.h"
#include "docview/tracks/CTrackPixelColumns.h"
#include "engine/tracks/QVObjectTrack.h"
#include "engine/tracks/QVTrackZoneArray.h"
#include "graphics/cairo/AGContext.h"
#include "graphics/cairo/AGPath.h"
#include "graphics/images/AGImage.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

AGPen SolidPen(AGColor color) { return AGPen(kAGBrushStyleSolid, color, color, 1.0, kAGPenSizeModeAbsolute); }

AGBrush SolidBrush(AGColor color) { return AGBrush(kAGBrushStyleSolid, color, color); }

// Scales each colour channel and rounds to the nearest whole value, so 128 becomes 89.6 and then
// 90. The clamp keeps the result inside a byte before the conversion to unsigned.
AGColor Darkened(AGColor color)
{
    auto darken = [](unsigned int c) {
        double const v = std::round(c * kCTrackRegionDarken);
        return static_cast<unsigned int>(std::clamp(v, 0.0, 255.0));
    };
    return AGColor::FromRGBA(darken(color.GetRed()), darken(color.GetGreen()), darken(color.GetBlue()),
                             color.GetAlpha());
}

// Only x is wanted, so y is pinned to the map's first edge. A map of zero height still gives 0
// here, because the shared mapping refuses it whole.
double MapX(AGRect const& pixel, AGRect const& map, double x)
{
    return CTrackMapToPixel(pixel, map, AGPoint{x, map.y1}).x;
}

// The envelope of one lane: the waveform points as one polyline, then the
// minimum/maximum entries as filled bars without anti-aliasing, filled as
// one path by the non-zero rule. Both are reduced to the pixel columns they
// cover first (see CTrackPixelColumns.h).
void DrawLaneEnvelope(AGContext const& context, CTrackLane const& lane, AGRect const& map,
                      CTrackTileInputs const& inputs, unsigned int first, unsigned int last, double opacity)
{
    // Both results are flat arrays: the waveform holds pairs of time and amplitude, the envelope
    // triples of time and two amplitudes.
    QVEnvelopeLowHelpers::Points<double> waveform;
    QVEnvelopeLowHelpers::Points<double> envelope;
    // Map units go back to seconds for the engine: a tile from 250 to 500 asks for 2.5 s to 5 s.
    AKTimeIntv const span{map.x1 / kCTrackSecondToMapUnit, map.x2 / kCTrackSecondToMapUnit};
    double const width = lane.rect.x2 - lane.rect.x1;
    // The track is used without a test, so this must run only after the zone search has succeeded,
    // which it cannot do for a null track.
    if (!inputs.track->ComputeOneChannelEnvelope<double>(&waveform, &envelope, lane.channel, inputs.routeBits, span,
                                                         width, first, last))
        return;
    AGContext drawing(context);
    // Multiplied rather than assigned, so an opacity already set by the caller still counts: 0.5
    // under a lane of 0.5 gives 0.25.
    drawing.opacity *= opacity;
    // A point takes two values, so four are the fewest that make a line.
    if (waveform.Count() >= 4) {
        AGPointArray points;
        points.Reserve(waveform.Count() / 2);
        for (unsigned int i = 0; i + 1 < waveform.Count(); i += 2)
            points.Push(
                CTrackMapToPixel(lane.rect, map, AGPoint{waveform[i] * kCTrackSecondToMapUnit, waveform[i + 1]}));
        drawing.pen = SolidPen(kCTrackWaveformColor);
        drawing.brush = AGBrush();
        // Several points a pixel: a stroke over each would cost Cairo far
        // more than the few pixels it changes.
        AGPointArray reduced;
        drawing.DrawLines(CTrackPolylineInPixelColumns(points, drawing.transform, &reduced) ? reduced : points, false);
    }
    if (envelope.Count() >= 3) {
        AGRectArray bars;
        bars.Reserve(envelope.Count() / 3);
        // An entry carries only the time its bar ends at; the bar begins at the previous entry's
        // time. The first bar therefore begins and ends at the same time and shows only through
        // the one pixel minimum. At one pixel per map unit from 0, entries at 1.00 s and 1.02 s
        // give bars 100 to 101 and 100 to 102.
        double previous = envelope[0];
        for (unsigned int i = 0; i + 2 < envelope.Count(); i += 3) {
            AGPoint const a =
                CTrackMapToPixel(lane.rect, map, AGPoint{previous * kCTrackSecondToMapUnit, envelope[i + 1]});
            AGPoint const b =
                CTrackMapToPixel(lane.rect, map, AGPoint{envelope[i] * kCTrackSecondToMapUnit, envelope[i + 2]});
            // At least a pixel wide, so that a bar between two close entries
            // still shows.
            double const x2 = b.x - a.x < 1.0 ? a.x + 1.0 : b.x;
            // Which amplitude lands higher depends on the direction of the map's Y axis, so the
            // two are put in order here.
            bars.Push(AGRect{a.x, std::min(a.y, b.y), x2, std::max(a.y, b.y)});
            previous = envelope[i];
        }
        drawing.pen = AGPen();
        drawing.brush = SolidBrush(kCTrackWaveformColor);
        // Bars closer than a pixel overlap; the even-odd rule would leave
        // every place covered an even number of times empty.
        drawing.brush.SetFillMode(kAGBrushFillModeNonZero);
        // The column reduction decides by pixel centres, which matches a fill only while
        // anti-aliasing is off.
        drawing.options &= ~kAGContextOptionAntiAlias;
        // The entries come several to a pixel: their union, column by
        // column, lights the same pixels with far fewer edges to sort.
        AGRectArray columns;
        if (CTrackBarsInPixelColumns(bars, drawing.transform, lane.rect.x1, lane.rect.x2, &columns))
            drawing.DrawRects(columns);
        else
            drawing.DrawRects(bars);
    }
}

// The lines are gathered into one path and stroked once; the buttons follow, so they lie over the
// lines.
void DrawMarkers(AGContext const& context, AGRect const& pixel, std::vector<double> const& xs, AGImage const* picture)
{
    AGPath lines;
    for (double const x : xs)
        if (x >= pixel.x1 && x <= pixel.x2)
            lines.AddSegment(AGPoint{x, pixel.y1}, AGPoint{x, pixel.y2});
    AGContext drawing(context);
    drawing.pen = SolidPen(kCTrackMarkerColor);
    drawing.brush = AGBrush();
    drawing.DrawPath(lines);
    if (picture == nullptr)
        return;
    // A button reaches half its side past its marker, so markers just outside the tile still draw
    // the part that falls inside. With a side of 8, a marker 3 pixels beyond the right edge covers
    // the tile's last pixel.
    double const half = kCTrackMarkerButtonSize * 0.5;
    double lastDrawn = -HUGE_VAL;
    // Buttons less than a pixel from the last one drawn are skipped, measured from the drawn one
    // and not from the last one seen: of 10.0, 10.4 and 11.0, the first and third are drawn.
    // Starting at minus infinity lets the first one through.
    for (double const x : xs) {
        if (x < pixel.x1 - half || x > pixel.x2 + half || std::fabs(x - lastDrawn) < 1.0)
            continue;
        context.DrawImage(*picture, AGRect{x - half, pixel.y2 - kCTrackMarkerButtonSize, x + half, pixel.y2}, false,
                          kAGImageQualityHigh);
        lastDrawn = x;
    }
}

}  // namespace

AGPoint CTrackMapToPixel(AGRect const& pixel, AGRect const& map, AGPoint const& p)
{
    double const mw = map.x2 - map.x1;
    double const mh = map.y2 - map.y1;
    if (mw == 0.0 || mh == 0.0)
        return AGPoint{0.0, 0.0};
    // The extents keep their sign, so a flipped axis needs no special case: with pixel y from 0 to
    // 100 and map y from 1 to -1, amplitude 1 lands at 0 and -1 at 100.
    return AGPoint{pixel.x1 + (p.x - map.x1) * (pixel.x2 - pixel.x1) / mw,
                   pixel.y1 + (p.y - map.y1) * (pixel.y2 - pixel.y1) / mh};
}

unsigned long long CTrackSoundsStamp(QVObjectTrack const* track)
{
    if (track == nullptr)
        return 1;
    // FNV-1a over what each zone's sound shows.
    unsigned long long stamp = 1469598103934665603ull;
    // The multiplication wraps modulo 2^64 by design, and the result depends on the order of the
    // values, so the same sounds in another zone order give another stamp.
    auto const mix = [&stamp](unsigned long long value) {
        stamp ^= value;
        stamp *= 1099511628211ull;
    };
    QVTrackZoneArray const& zones = track->GetTrackZones();
    for (unsigned int i = 0; i < zones.Count(); ++i) {
        QVProvider const* const provider = zones[i].GetProvider();
        // Mixed before the null test, so that a zone without sound counts too.
        mix(reinterpret_cast<std::uintptr_t>(provider));
        if (provider == nullptr)
            continue;
        mix(reinterpret_cast<std::uintptr_t>(provider->GetSound()));
        // A sound waiting for its load and one whose load has not yet
        // delivered a frame show alike: nothing.
        unsigned int const state = provider->GetState();
        mix(state == kQVProviderStateIdle ? kQVProviderStateLoading : state);
        // The count moves the stamp as frames arrive, even while the state stays the same.
        mix(provider->LoadingFrameCount());
    }
    // The two reserved values are folded onto 1.
    return stamp == 0 || stamp == ~0ull ? 1 : stamp;
}

bool CTrackFindTileZones(QVObjectTrack const* track, AKTimeIntv intv, CTrackZoneHints* hints)
{
    unsigned int first = 0;
    unsigned int last = 0;
    // The order matters: the track is tested before it is used, and the end is searched only once
    // the begin was found.
    bool const found = track != nullptr && intv.end > intv.beg &&
                       track->BSearchTrackZone(intv.beg, hints->first, &first, true) &&
                       track->BSearchTrackZone(intv.end, hints->last, &last, true) && first <= last;
    hints->first = found ? first : kCTrackNoZone;
    hints->last = found ? last : kCTrackNoZone;
    return found;
}

std::vector<CTrackRegion> CTrackRegionsOfZones(QVTrackZoneArray const& zones, unsigned int first, unsigned int last,
                                               AGRect const& pixel, AGRect const& map)
{
    std::vector<CTrackRegion> regions;
    // This also turns away kCTrackNoZone, which is no valid index, so the hints of a failed search
    // yield an empty list.
    if (last >= zones.Count() || first > last)
        return regions;
    unsigned int i = first;
    // Each pass takes one run of equal provider IDs and jumps past it, so IDs 5, 5, 7, 5 give
    // three regions. The last run may end at last + 1, which the check above keeps from
    // overflowing.
    while (i <= last) {
        QVProviderID const id = zones[i].GetProviderID();
        QVProvider const* const provider = zones[i].GetProvider();
        double begin = zones[i].GetLocalTimeIntv().beg;
        double end = zones[i].GetLocalTimeIntv().end;
        unsigned int j = i + 1;
        for (; j <= last && zones[j].GetProviderID() == id; ++j) {
            begin = std::min(begin, zones[j].GetLocalTimeIntv().beg);
            end = std::max(end, zones[j].GetLocalTimeIntv().end);
        }
        i = j;
        double const x1 = std::max(pixel.x1, MapX(pixel, map, begin * kCTrackSecondToMapUnit));
        double const x2 = std::min(pixel.x2, MapX(pixel, map, end * kCTrackSecondToMapUnit));
        // Negated so that a NaN edge is dropped together with runs clipped to nothing.
        if (!(x2 > x1))
            continue;
        AGColor const color = provider != nullptr ? Darkened(provider->GetColor()) : kCTrackBackgroundColor;
        regions.push_back(CTrackRegion{AGRect{x1, pixel.y1, x2, pixel.y2}, color});
    }
    return regions;
}

std::vector<double> CTrackMarkerPositions(QVTrackZoneArray const& zones, unsigned int first, unsigned int last,
                                          AGRect const& pixel, AGRect const& map)
{
    std::vector<double> xs;
    if (last >= zones.Count() || first > last)
        return xs;
    // One begin per zone and one closing end: zones 3 to 5 make four positions.
    xs.reserve(last - first + 2);
    for (unsigned int i = first; i <= last; ++i)
        xs.push_back(MapX(pixel, map, zones[i].GetLocalTimeIntv().beg * kCTrackSecondToMapUnit));
    xs.push_back(MapX(pixel, map, zones[last].GetLocalTimeIntv().end * kCTrackSecondToMapUnit));
    return xs;
}

bool CTrackWaveformDrawTile(AGContext const& context, AGRect const& pixel, AGRect const& map,
                            CTrackTileInputs const& inputs, CTrackZoneHints* hints)
{
    AGContext ground(context);
    ground.pen = AGPen();
    ground.brush = SolidBrush(kCTrackBackgroundColor);
    // Painted before the search, so a tile without zones is still filled.
    ground.DrawRect(pixel);

    // Without hints from the caller the search starts from zone 0 and its result is kept only for
    // this call.
    CTrackZoneHints unused;
    CTrackZoneHints* const h = hints != nullptr ? hints : &unused;
    AKTimeIntv const intv{map.x1 / kCTrackSecondToMapUnit, map.x2 / kCTrackSecondToMapUnit};
    if (!CTrackFindTileZones(inputs.track, intv, h))
        return false;
    QVTrackZoneArray const& zones = inputs.track->GetTrackZones();

    if ((inputs.viewModes & kCRendererViewRegions) != 0) {
        AGContext fill(context);
        fill.pen = AGPen();
        for (CTrackRegion const& region : CTrackRegionsOfZones(zones, h->first, h->last, pixel, map)) {
            fill.brush = SolidBrush(region.color);
            fill.DrawRect(region.rect);
        }
    }

    bool const fillOut = inputs.track->GetUserRouteFillOut();
    double const gain = inputs.track->GetUserTrackGain();
    for (CTrackLane const& lane : CTrackLanesLayout(inputs.track->GetChannelCount(), inputs.routeBits, pixel)) {
        double const opacity = CTrackLaneOpacity(lane.channel, inputs.outputChannels, gain, fillOut);
        DrawLaneEnvelope(context, lane, map, inputs, h->first, h->last, opacity);
    }

    // Drawn last, over the waveforms. Positions outside the tile are passed along too and sorted
    // out while drawing.
    if ((inputs.viewModes & kCRendererViewMarkers) != 0)
        DrawMarkers(context, pixel, CTrackMarkerPositions(zones, h->first, h->last, pixel, map), inputs.markerImage);
    return true;
}
