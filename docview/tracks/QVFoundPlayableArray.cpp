/*
 * Finds what lies under a time on a track or sequence: a zone marker, a standalone player, or the
 * playable a gesture should catch and by which part. Distances are in seconds, and the reach is a
 * number of pixels times the seconds per pixel, so it stays the same on screen at every zoom. The
 * search for a playable collects candidates in two arrays, one for edges and small players and one
 * for bodies, and lets the array's methods pick the winner. The snapping functions wrap the other
 * finders and change the caller's time only on a hit.
 */
#include "docview/tracks/QVFoundPlayableArray.h"

#include "engine/objects/QVObjectPlayable.h"
#include "engine/objects/QVObjectSequence.h"
#include "engine/tracks/QVObjectTrack.h"

#include <cmath>

// --- Found playables ---

QVFoundPlayable QVFoundPlayableArray::FindMinDistOnSegms() const
{
    // The flag, not the null entry's distance, lets the first entry in. The strict comparison
    // keeps the earlier of two equal entries.
    QVFoundPlayable best = kQVNullFoundPlayable;
    bool any = false;
    for (QVFoundPlayable const& entry : *this) {
        if (!any || entry.distance < best.distance) {
            best = entry;
            any = true;
        }
    }
    return best;
}

QVFoundPlayable QVFoundPlayableArray::FindMinSpanDur() const
{
    QVFoundPlayable best = kQVNullFoundPlayable;
    bool any = false;
    for (QVFoundPlayable const& entry : *this) {
        double const length = entry.interval.end - entry.interval.beg;
        if (!any || length < best.interval.end - best.interval.beg) {
            best = entry;
            any = true;
        }
    }
    return best;
}

QVFoundPlayable QVFoundPlayableArray::FindMinDistOnSpans(double limit) const
{
    // A lone entry is answered whatever its length; the limit only sorts out rivals.
    if (Count() == 1)
        return (*this)[0];
    QVFoundPlayable best = kQVNullFoundPlayable;
    bool any = false;
    for (QVFoundPlayable const& entry : *this) {
        if (entry.interval.end - entry.interval.beg > limit)
            continue;
        if (!any || entry.distance < best.distance) {
            best = entry;
            any = true;
        }
    }
    return best;
}

namespace CPanelSeqTrackHelpers {

namespace {

bool IsSelfMoving(QVObjectPlayable const* p)
{
    return p->IsUserPlay() || p->IsUserRewind() || p->IsUserForward() || p->IsUserScrub();
}

double Centre(AKTimeIntv const& intv) { return 0.5 * (intv.beg + intv.end); }

}  // namespace

bool IsPlayableMoving(QVObjectPlayable const* playable)
{
    if (playable == nullptr)
        return false;
    if (IsSelfMoving(playable))
        return true;
    // Only a sub-player can be carried along by an owner; for other kinds their own state has
    // settled it.
    if (!QVPlayableKindIsSub(playable->GetKind()))
        return false;
    // Up the chain of multi-players (a sequence is no multi-player).
    for (QVObjectPlayable const* owner = playable->GetFLParentPlayable(); owner != nullptr;
         owner = owner->GetFLParentPlayable()) {
        if (!QVPlayableKindIsCursor(owner->GetKind()))
            break;
        if (IsSelfMoving(owner))
            return true;
    }
    return false;
}

bool FindMarkerAtTime(QVObjectTrack const* track, double time, double tolerance, bool edgesOnly, unsigned int* marker,
                      double* markerTime)
{
    // Each way out goes through here, so both outputs are written on a miss too. Either pointer
    // may be null.
    auto answer = [marker, markerTime](bool found, unsigned int m, double t) {
        if (marker != nullptr)
            *marker = found ? m : kCTrackNoMarker;
        if (markerTime != nullptr)
            *markerTime = found ? t : 0.0;
        return found;
    };
    if (track == nullptr)
        return answer(false, 0, 0.0);
    QVTrackZoneArray const& zones = track->GetTrackZones();
    if (zones.IsEmpty())
        return answer(false, 0, 0.0);
    double const window = kCTrackMarkerPixels * tolerance;
    unsigned int first;
    double firstTime, secondTime;
    if (edgesOnly) {
        first = 0;
        firstTime = zones.GetBeginTime();
        secondTime = zones.GetEndTime();
    } else {
        if (!zones.BSearchZone(time, &first, true))
            return answer(false, 0, 0.0);
        AKTimeIntv const local = zones[first].GetLocalTimeIntv();
        firstTime = local.beg;
        secondTime = local.end;
    }
    // Marker m is the begin of zone m, and the marker numbered like the zone count is the end of
    // the last zone. With 4 zones, zone 2 lies between markers 2 and 3, and the outer edges are
    // markers 0 and 4.
    unsigned int const second = edgesOnly ? zones.Count() : first + 1;
    // The begin is tested first, so it is the answer in a zone so short that both ends lie within
    // reach.
    if (std::fabs(time - firstTime) <= window)
        return answer(true, first, firstTime);
    if (std::fabs(time - secondTime) <= window)
        return answer(true, second, secondTime);
    return answer(false, 0, 0.0);
}

bool FindAtomicSimpleAtTime(QVObjectSequence const* sequence, double time, double tolerance, bool withMoving,
                            QVObjectPlayable** player, double* playerTime)
{
    QVObjectPlayable* best = nullptr;
    double bestTime = 0.0;
    if (sequence != nullptr) {
        QVObjectPlayableArray const& players = sequence->GetFLSubPlayers();
        QVTimeIntvArray const& intvs = sequence->GetRTPlayerIntvs();
        // Starting at the reach makes one comparison serve both as limit and as search for the
        // nearest. A player exactly at the limit is not found.
        double bestDistance = kCTrackMarkerPixels * tolerance;
        // The two arrays are read in parallel by index, so the shorter one sets the bound.
        unsigned int const count = players.Count() < intvs.Count() ? players.Count() : intvs.Count();
        // Runs from the end with a strict comparison, so of two players at the same distance the
        // later one wins.
        for (unsigned int i = count; i-- > 0;) {
            QVObjectPlayable* const p = players[i];
            if (p == nullptr || !QVPlayableKindIsStandalone(p->GetKind()))
                continue;
            if (!withMoving && IsPlayableMoving(p))
                continue;
            double const distance = std::fabs(intvs[i].beg - time);
            if (distance < bestDistance) {
                bestDistance = distance;
                best = p;
                bestTime = intvs[i].beg;
            }
        }
    }
    if (player != nullptr)
        *player = best;
    if (playerTime != nullptr)
        *playerTime = bestTime;
    return best != nullptr;
}

bool FindSnappedTimeOnAtomicSimples(QVObjectTrack const* track, double* time, double tolerance)
{
    if (track == nullptr || time == nullptr)
        return false;
    AKObject* const parent = track->GetFLParentSequence();
    if (parent == nullptr || !parent->IsKindOfT<QVObjectSequence>())
        return false;
    double snapped = 0.0;
    // Moving players are left out, so a time does not snap to something that is itself on the
    // move.
    if (!FindAtomicSimpleAtTime(static_cast<QVObjectSequence const*>(parent), *time, tolerance, false, nullptr,
                                &snapped))
        return false;
    *time = snapped;
    return true;
}

bool FindSnappedTimeOnMarkers(QVObjectTrack const* track, double* time, double tolerance, bool edgesOnly)
{
    if (time == nullptr)
        return false;
    double snapped = 0.0;
    // A null track needs no test here, since the marker search answers false for it.
    if (!FindMarkerAtTime(track, *time, tolerance, edgesOnly, nullptr, &snapped))
        return false;
    *time = snapped;
    return true;
}

// Edges and small players win over bodies, and a hit on the sequence itself counts as a miss where
// the options ask for its edges or a point. The return value is the kind of catch, with the
// playable and interval written to the outputs that are not null.
int FindPlayableAtTime(QVObjectSequence const* sequence, double time, double pageDuration, double secondsPerPixel,
                       unsigned int options, AKNodeID preferred, QVObjectPlayable** found, AKTimeIntv* interval)
{
    bool const withSubs = (options & kCTrackFindSubs) != 0;
    bool const withMovingSubs = (options & kCTrackFindMovingSubs) != 0;
    bool const pointOnMiss = (options & kCTrackFindPointOnMiss) != 0;
    bool const sequenceEdges = (options & kCTrackFindSequenceEdges) != 0;
    double const h = secondsPerPixel;
    double const a = time;
    QVObjectPlayable* const self =
        const_cast<QVObjectPlayable*>(static_cast<QVObjectPlayable const*>(sequence));  // answered as found
    QVFoundPlayableArray edges;
    QVFoundPlayableArray bodies;
    if (sequence != nullptr) {
        QVObjectPlayableArray const& all = sequence->GetFLAllPlayables();
        QVTimeIntvArray const& intvs = sequence->GetRTAllIntvs();
        unsigned int const count = all.Count() < intvs.Count() ? all.Count() : intvs.Count();
        // Walks backwards, so among equally near candidates the later playable is pushed first and
        // wins.
        for (unsigned int i = count; i-- > 0;) {
            QVObjectPlayable* const p = all[i];
            if (p == nullptr)
                continue;
            AKTimeIntv const intv = intvs[i];
            double const u = intv.beg;
            double const v = intv.end;
            bool const isSelf = p == self;
            if (isSelf && u >= v)
                continue;  // a sequence without span has no window
            // The sequence has a reach of its own, apart from that of the players in it.
            double const m = (isSelf ? kCTrackSequencePixels : kCTrackPlayerPixels) * h;
            if (a < u - m || a > v + m)
                continue;
            QVPlayableKind const kind = p->GetKind();
            QVFoundPlayable entry = {p, intv, kCTrackCatchNone, 0.0};
            bool toEdges = false;
            if (QVPlayableKindHasSpan(kind) && v - u > kCTrackSequencePixels * h) {
                double const span = v - u;
                // The centre decides which edge can be caught: for a span from 2 to 10 a time of 5
                // lies before the centre 6, so only the begin counts, at a distance of 3.
                bool const nearBegin = a <= Centre(intv);
                double const e = nearBegin ? std::fabs(a - u) : std::fabs(a - v);
                // Edges are caught only on a span wide enough on screen; a narrower one can still
                // be caught by its body below.
                if (span >= kCTrackSpanEdgePixels * h && e <= m) {
                    entry.kind = nearBegin ? kCTrackCatchBeginEdge : kCTrackCatchEndEdge;
                    entry.distance = e;
                    toEdges = true;
                } else if (span <= kCTrackBodyPageRatio * pageDuration) {
                    // A body is caught only up to a share of the page, so a very long player does
                    // not take every time inside it.
                    entry.kind = kCTrackCatchBody;
                    entry.distance = std::fabs(Centre(intv) - a);
                } else {
                    continue;
                }
            } else {
                bool const isSub = QVPlayableKindIsSub(kind);
                if (!withSubs && isSub)
                    continue;
                // A short window around the time catches its owner instead.
                bool bounded = false;
                AKTimeIntv const live = p->GetRTLiveTimeIntv(&bounded);
                if (bounded && live.end - live.beg < kCTrackLiveWindowPixels * h && live.beg <= a && a <= live.end)
                    continue;
                if (!withMovingSubs && isSub && IsPlayableMoving(p))
                    continue;
                entry.kind = kCTrackCatchBody;
                // Halving the distance favours these small targets over edges: one centred at 3.0
                // is 0.2 away from a time of 3.4 and beats an edge 0.3 away.
                entry.distance = std::fabs(Centre(intv) - a) * 0.5;
                toEdges = true;
            }
            // The preferred playable counts as half as far, so it wins near ties but not against
            // one much closer.
            if (preferred != kAKNullNodeID && p->GetID() == preferred)
                entry.distance *= 0.5;
            // Once an edge entry exists, further bodies are not collected. Those pushed before it
            // do no harm, because the choice below looks at the edges first.
            if (toEdges)
                edges.Push(entry);
            else if (edges.IsEmpty())
                bodies.Push(entry);
        }
    }

    QVFoundPlayable result = kQVNullFoundPlayable;
    if (!edges.IsEmpty()) {
        result = edges.FindMinDistOnSegms();
    } else if (!bodies.IsEmpty()) {
        QVFoundPlayable const shortest = bodies.FindMinSpanDur();
        // Bodies much longer than the shortest are dropped before distances are compared. With
        // spans of 2, 2.5 and 8 the limit is 3, so the nearest centre is chosen between the first
        // two. The shortest always passes its own limit.
        result = bodies.FindMinDistOnSpans(1.5 * (shortest.interval.end - shortest.interval.beg));
    }

    bool const missOrSelf = result.playable == nullptr || (sequence != nullptr && result.playable == self);
    if (sequence != nullptr && sequenceEdges && missOrSelf) {
        // The sequence's window is centred on its time: time 10 and span 4 give 8 to 12.
        double const l = sequence->GetUserTime() - 0.5 * sequence->GetUserSpan();
        double const r = sequence->GetUserTime() + 0.5 * sequence->GetUserSpan();
        double const margin = kCTrackSequenceEdgePixels * h;
        if (l < r && l - margin <= a && a <= r + margin) {
            // Near an edge the interval runs from the time to the opposite edge. Between the edges
            // nothing is caught, even if the sequence itself was the result so far.
            double const middle = 0.5 * (l + r);
            if (a <= middle && std::fabs(l - a) <= margin)
                result = {self, {a, r}, kCTrackCatchBeginEdge, std::fabs(l - a)};
            else if (a > middle && std::fabs(r - a) <= margin)
                result = {self, {l, a}, kCTrackCatchEndEdge, std::fabs(r - a)};
            else
                result = kQVNullFoundPlayable;
        } else {
            // Outside the window, or when it is empty, the time itself is answered as a point on
            // the sequence.
            result = {self, {a, a}, kCTrackCatchPoint, 0.0};
        }
    } else if (sequence != nullptr && pointOnMiss && missOrSelf) {
        // Reached only when the sequence's edges were not asked for, as that option settles a miss
        // above.
        result = {self, {a, a}, kCTrackCatchPoint, 0.0};
    }

    // Resets the whole entry, so that playable and interval agree with the kind returned.
    if (result.kind == kCTrackCatchNone)
        result = kQVNullFoundPlayable;
    if (found != nullptr)
        *found = result.playable;
    if (interval != nullptr)
        *interval = result.interval;
    return result.kind;
}

}  // namespace CPanelSeqTrackHelpers
