// The time selection a person gives never begins before the sequence's
// tracks: what lies before 0 is not shown, and a part dragged out of it
// would start with silence no one chose.

#include "engine/objects/QVObjectSequence.h"
#include "engine/objects/QVPlayableConstants.h"

#include <algorithm>
#include <cmath>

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
        if (span > 0.0 && time - span / 2.0 < 0.0) {
            // The length as the view shows it: one that began before the
            // tracks and is moved keeps the length it showed.
            AKTimeIntv const shown = GetShownTimeSel();
            double const current = shown.end - shown.beg;
            double const end = time + span / 2.0;
            // Moving keeps the length up to rounding of the two ends.
            bool const moved = std::fabs(span - current) <= 1e-9 * std::max(1.0, current);
            if (!moved && end > 0.0)
                span = LowCheckSpanDuration(kind, end);
            time = span / 2.0;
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
    if (!(selection.end > 0.0))
        return kAKNullTimeIntv;
    return AKTimeIntv{std::max(selection.beg, 0.0), selection.end};
}
