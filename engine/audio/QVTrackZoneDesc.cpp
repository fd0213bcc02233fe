// The zone description: which zones of a track meet a stretch of its
// timeline, which part of the block each fills and where its edge fades lie.

#include "engine/audio/QVTrackReader.h"
#include "engine/tracks/QVTrackZoneArray.h"

#include <algorithm>
#include <cmath>

namespace {

// The zone holding the time: the hinted one when it does, else a search
// clamped to the first or last zone.
bool FindZone(QVTrackZoneArray const& zones, double time, unsigned int hint, unsigned int* index)
{
    unsigned int const count = zones.Count();
    if (hint < count) {
        AKTimeIntv const local = zones[hint].GetLocalTimeIntv();
        if (local.beg <= time && (time < local.end || hint + 1 == count)) {
            *index = hint;
            return true;
        }
    }
    return zones.BSearchZone(time, index, true);
}

// The cross-fade at the join before zone `join` (0 the track's begin, the
// zone count its end): the zone fade, shortened to the shorter of the two
// zones it joins. Each zone then fades in and out over joins that fit in
// it, so no more than two zones ever sound at once and their gains add up
// to one however short the zones are.
double JoinFade(QVTrackZoneArray const& zones, unsigned int join, double fade)
{
    double f = fade;
    if (join > 0)
        f = std::min(f, zones[join - 1].GetLocalDuration());
    if (join < zones.Count())
        f = std::min(f, zones[join].GetLocalDuration());
    return std::max(f, 0.0);
}

// Where a zone sounds: its local interval widened by half the joins' fades,
// and those fades.
struct ZoneExtent {
    AKTimeIntv intv;
    double fadeIn;
    double fadeOut;
};

ZoneExtent GetZoneExtent(QVTrackZoneArray const& zones, unsigned int index, double fade)
{
    AKTimeIntv const local = zones[index].GetLocalTimeIntv();
    double const fadeIn = JoinFade(zones, index, fade);
    double const fadeOut = JoinFade(zones, index + 1, fade);
    return {{local.beg - fadeIn / 2.0, local.end + fadeOut / 2.0}, fadeIn, fadeOut};
}

// The span over which zone `index` alone sounds, without an edge fade: a
// stretch [a, b] within it (a < b) lies inside the track and inside the
// zone's local interval (the zone holds a), clear of the zone's fades and of
// its neighbours' extents, so ComputeZoneDesc gives it the zone's one full
// sector. False when some bound is no finite number.
bool GetQuietSpan(QVTrackZoneArray const& zones, unsigned int index, double fade, AKTimeIntv* span)
{
    AKTimeIntv const whole = zones.GetTimeIntv();
    AKTimeIntv const local = zones[index].GetLocalTimeIntv();
    ZoneExtent const extent = GetZoneExtent(zones, index, fade);
    double const bounds[] = {
        whole.beg, whole.end, local.beg, local.end, extent.intv.beg + extent.fadeIn, extent.intv.end - extent.fadeOut};
    for (double const bound : bounds)
        if (!std::isfinite(bound))
            return false;
    double lo = std::max({whole.beg, local.beg, extent.intv.beg + extent.fadeIn});
    double hi = std::min(whole.end, extent.intv.end - extent.fadeOut);
    if (index > 0) {
        double const before = GetZoneExtent(zones, index - 1, fade).intv.end;
        if (!std::isfinite(before))
            return false;
        lo = std::max(lo, before);
    }
    if (index + 1 < zones.Count()) {
        double const after = GetZoneExtent(zones, index + 1, fade).intv.beg;
        if (!std::isfinite(after))
            return false;
        hi = std::min({hi, local.end, after});
    }
    *span = {lo, hi};
    return lo < hi;
}

}  // namespace

void QVTrackReader::ComputeZoneDesc(QVAudioZoneDesc* desc, QVTrackReadSource const& source, AKTimeIntv intv,
                                    unsigned int* hint)
{
    if (source.zones == nullptr) {
        desc->Clear();
        return;
    }
    double const a = std::min(intv.beg, intv.end);
    double const b = std::max(intv.beg, intv.end);
    unsigned int zone = 0;
    if (FindQuietZone(source, intv, &zone)) {
        // What the search below finds for such a stretch.
        desc->Clear();
        QVAudioSector sector;
        sector.SrcZoneIndex = static_cast<int>(zone);
        sector.SrcLocalTimeIntv = {a, b};
        sector.DesBodyNormIntv = kAKUnaryNormIntv;
        sector.DesIsFull = true;
        desc->Push(sector);
        if (hint != nullptr)
            *hint = zone;
        return;
    }
    ComputeZoneDesc(desc, *source.zones, source.zoneFade, {a, b}, hint);
    QVTrackReadCache* const cache = source.cache;
    if (cache == nullptr || source.revision == 0)
        return;
    cache->revision = 0;
    if (desc->Count() != 1)
        return;
    QVAudioSector const& sector = (*desc)[0];
    if (!sector.DesIsFull || sector.DesHasFadi || sector.DesHasFado)
        return;
    QVTrackZoneArray const& zones = *source.zones;
    double const f = source.zoneFade >= 0.0 ? source.zoneFade : zones.GetZoneFadeDuration();
    zone = static_cast<unsigned int>(sector.SrcZoneIndex);
    AKTimeIntv span = {0.0, 0.0};
    if (GetQuietSpan(zones, zone, f, &span) && a >= span.beg && b <= span.end)
        *cache = {source.revision, source.zoneFade, span.beg, span.end, zone};
}

void QVTrackReader::ComputeZoneDesc(QVAudioZoneDesc* desc, QVTrackZoneArray const& zones, double fade, AKTimeIntv intv,
                                    unsigned int* hint)
{
    desc->Clear();
    double const a = intv.beg;
    double const b = intv.end;
    if (!(a < b) || zones.IsEmpty())
        return;
    AKTimeIntv const whole = zones.GetTimeIntv();
    if (!(std::max(a, whole.beg) < std::min(b, whole.end)))
        return;
    unsigned int first = 0;
    if (!FindZone(zones, a, hint != nullptr ? *hint : 0, &first))
        return;
    if (hint != nullptr)
        *hint = first;
    double const f = fade >= 0.0 ? fade : zones.GetZoneFadeDuration();

    // The zone before may still be fading out over the start of the stretch.
    while (first > 0) {
        AKTimeIntv const extent = GetZoneExtent(zones, first - 1, f).intv;
        if (!(extent.end > a && extent.beg < b))
            break;
        --first;
    }

    double const span = b - a;
    for (unsigned int i = first; i < zones.Count(); ++i) {
        QVTrackZone const& zone = zones[i];
        ZoneExtent const extent = GetZoneExtent(zones, i, f);
        double const s = std::max(a, extent.intv.beg);
        double const e = std::min(b, extent.intv.end);
        if (e <= s)
            break;
        if (zone.GetProvider() == nullptr)
            continue;
        // The list never grows on the block thread: zones beyond its
        // reserved room stay silent in this stretch.
        if (desc->Count() >= kQVAudioSectorListReserve)
            break;
        QVAudioSector sector;
        sector.SrcZoneIndex = static_cast<int>(i);
        sector.SrcLocalTimeIntv = {s, e};
        sector.DesBodyNormIntv = {(s - a) / span, (e - a) / span};
        sector.DesIsFull = sector.DesBodyNormIntv == kAKUnaryNormIntv;
        double const fadiBeg = extent.intv.beg;
        double const fadiLength = extent.fadeIn;
        if (fadiLength > 0.0) {
            double const fadiEnd = std::min(b, fadiBeg + fadiLength);
            if (fadiEnd > s) {
                sector.DesHasFadi = true;
                sector.DesFadiNormIntv = {(s - a) / span, (fadiEnd - a) / span};
                sector.DesFadiNormCoeff = {(s - fadiBeg) / fadiLength, (fadiEnd - fadiBeg) / fadiLength};
            }
        }
        double const fadoLength = extent.fadeOut;
        if (fadoLength > 0.0) {
            double const fadoFrom = extent.intv.end - fadoLength;
            double const fadoBeg = std::max(a, fadoFrom);
            if (e > fadoBeg) {
                sector.DesHasFado = true;
                sector.DesFadoNormIntv = {(fadoBeg - a) / span, (e - a) / span};
                sector.DesFadoNormCoeff = {(fadoBeg - fadoFrom) / fadoLength, (e - fadoFrom) / fadoLength};
            }
        }
        desc->Push(sector);
    }
}
