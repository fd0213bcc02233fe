// The time selection a person gives keeps to the sequence's tracks, from 0
// to the end of the longest: what lies outside them is not shown, and a
// part dragged out of it would hold silence no one chose.

#include "engine/objects/QVObjectSequence.h"
#include "engine/objects/QVPlayableConstants.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The end the selection keeps to: the tracks' end, or none while they have
// no length (no tracks, or sounds not read yet).
double SelectionLimit(QVObjectSequence const& sequence)
{
    double const end = sequence.GetFLFullIntv().end;
    return end > 0.0 ? end : std::numeric_limits<double>::infinity();
}

}  // namespace

bool QVObjectSequence::SetUserTimeSel(AKTimeIntv interval)
{
    QVPlayableKind const kind = GetKind();
    double time = 0.5 * (interval.beg + interval.end);
    double span = interval.end - interval.beg;
    if (std::isfinite(time) && std::isfinite(span)) {
        // As the playable will keep them: the span raised to its minimum or
        // cut to its far limit about its centre, the centre within the far
        // limits.
        span = LowCheckSpanDuration(kind, span);
        time = QVPlayableLimitTime(time);
        double const limit = SelectionLimit(*this);
        double begin = time - span / 2.0;
        double end = time + span / 2.0;
        if (span > 0.0 && (begin < 0.0 || end > limit)) {
            // The length as the view shows it: one that ran outside the
            // tracks and is moved keeps the length it showed.
            AKTimeIntv const shown = GetShownTimeSel();
            double const current = shown.end - shown.beg;
            // Moving keeps the length up to rounding of the two ends.
            bool const moved = std::fabs(span - current) <= 1e-9 * std::max(1.0, current);
            // One given anew keeps the end that lies on the tracks; one
            // moved, or wholly outside them, keeps its length against the
            // end it ran past.
            if (begin < 0.0) {
                if (moved || end <= 0.0)
                    end = span;
                begin = 0.0;
            }
            if (end > limit) {
                if (moved || begin >= limit)
                    begin = std::max(0.0, limit - (end - begin));
                end = limit;
            }
            span = LowCheckSpanDuration(kind, end - begin);
            // A span raised to the minimum still ends on the tracks when
            // they are as long.
            begin = std::max(0.0, std::min(begin, limit - span));
            time = begin + span / 2.0;
        }
    }
    return LowSetUserTimeAndSpan(time, span, false);
}

AKTimeIntv QVObjectSequence::GetUserTimeSel() const
{
    double const span = GetUserSpan();
    if (!(span > 0.0))
        return kAKNullTimeIntv;
    double const begin = GetUserTime() - span / 2.0;
    return AKTimeIntv{begin, begin + span};
}

AKTimeIntv QVObjectSequence::GetShownTimeSel() const
{
    AKTimeIntv const selection = GetUserTimeSel();
    double const limit = SelectionLimit(*this);
    if (!(selection.end > 0.0) || !(selection.beg < limit))
        return kAKNullTimeIntv;
    return AKTimeIntv{std::max(selection.beg, 0.0), std::min(selection.end, limit)};
}
