/*
 * Maps each track control to a pair of functions, one that sets the user value and one that reads
 * it back as a double. Both public functions turn the control into an index into one table, so the
 * table must follow the order of QVTrackControl.
 */
#include "engine/tracks/QVTrackControls.h"

#include "engine/tracks/QVObjectTrack.h"

#include <cstddef>

namespace {

using T = QVObjectTrack;

// An output index from a control's value: negative values and NaN give the
// first output, values past the last output the last one.
unsigned int Offset(double value)
{
    // NaN fails the comparison and gives 0. The limit is applied before the cast because
    // converting a double too large for unsigned int is undefined; a fraction is cut off, so 2.7
    // gives output 2.
    return value > 0.0 ? static_cast<unsigned int>(value < kQVTrackRouteOffsetMax ? value : kQVTrackRouteOffsetMax)
                       : 0u;
}

double Shown(bool flag) { return flag ? 1.0 : 0.0; }

struct Entry {
    bool (*act)(T& track, double value);
    double (*read)(T const& track);
};

// In the order of QVTrackControl.
Entry const kEntries[] = {
    {[](T& t, double v) { return t.SetUserTrackVolume(v); }, [](T const& t) { return t.GetUserTrackVolume(); }},
    {[](T& t, double v) { return t.SetUserTrackGain(v); }, [](T const& t) { return t.GetUserTrackGain(); }},
    {[](T& t, double v) { return t.SetUserRouteMixIn(v != 0.0); },
     [](T const& t) { return Shown(t.GetUserRouteMixIn()); }},
    {[](T& t, double v) { return t.SetUserRouteFillOut(v != 0.0); },
     [](T const& t) { return Shown(t.GetUserRouteFillOut()); }},
    {[](T& t, double v) { return t.SetUserRouteOffset(Offset(v)); },
     [](T const& t) { return static_cast<double>(t.GetUserRouteOffset()); }},
};

// Catches a missing or surplus entry, but not two entries in the wrong order.
static_assert(sizeof(kEntries) / sizeof(kEntries[0]) == static_cast<std::size_t>(QVTrackControl::Count),
              "one entry per control");

}  // namespace

bool QVTrackControlAct(QVObjectTrack& track, QVTrackControl control, double value)
{
    auto const index = static_cast<std::size_t>(control);
    // The range test comes first, so Count or a value beyond it answers false without touching the
    // table.
    return index < static_cast<std::size_t>(QVTrackControl::Count) && kEntries[index].act(track, value);
}

double QVTrackControlRead(QVObjectTrack const& track, QVTrackControl control)
{
    auto const index = static_cast<std::size_t>(control);
    return index < static_cast<std::size_t>(QVTrackControl::Count) ? kEntries[index].read(track) : 0.0;
}
