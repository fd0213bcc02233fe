#include "engine/tracks/QVTrackControls.h"

#include "engine/tracks/QVObjectTrack.h"

#include <cstddef>

namespace {

using T = QVObjectTrack;

// An output index from a control's value: negative values and NaN give the
// first output, values past the last output the last one.
unsigned int Offset(double value)
{
    return value > 0.0 ? static_cast<unsigned int>(value < kQVTrackRouteOffsetMax ? value : kQVTrackRouteOffsetMax)
                       : 0u;
}

using Act = bool (*)(T& track, double value);

// In the order of QVTrackControl.
Act const kEntries[] = {
    [](T& t, double v) { return t.SetUserTrackVolume(v); },
    [](T& t, double v) { return t.SetUserTrackGain(v); },
    [](T& t, double v) { return t.SetUserRouteMixIn(v != 0.0); },
    [](T& t, double v) { return t.SetUserRouteFillOut(v != 0.0); },
    [](T& t, double v) { return t.SetUserRouteOffset(Offset(v)); },
};

static_assert(sizeof(kEntries) / sizeof(kEntries[0]) == static_cast<std::size_t>(QVTrackControl::Count),
              "one entry per control");

}  // namespace

bool QVTrackControlAct(QVObjectTrack& track, QVTrackControl control, double value)
{
    auto const index = static_cast<std::size_t>(control);
    return index < static_cast<std::size_t>(QVTrackControl::Count) && kEntries[index](track, value);
}
