/*
 * Turns per-channel levels into the segment indexes a meter view draws, one call a frame. Watch
 * copies the source's meters into fLevels and passes them to Update, which ages each channel's
 * state and works out an index again only when its level or peak moved. fActive carries from one
 * frame to the next, so Watch keeps calling Update through silence until the bars have settled.
 */
#include "engine/audio/QVLevelMeterStates.h"

#include "engine/audio/QVAudioSource.h"

#include <algorithm>
#include <cmath>

namespace {

// The fall of a bar each frame once its level is no longer reached.
constexpr double kFall = 0.7;
// The least level a bar falls to while any signal is present: one segment
// stays lit.
constexpr double kFloor = 0.01;
// Peaks at or below this show no marker.
constexpr double kPeakMarkerFloor = 0.2;

// Halves round up: 0.5 gives 9.5, hence 10.
int NearestSegment(double level) { return int(std::floor(level * 19.0 + 0.5)); }

}  // namespace

int QVLevelMeterStates::LitSegmentsOf(double level)
{
    if (level > 1.0)
        return 19;
    // Negated so that a NaN also lights nothing.
    if (!(level > 0.0))
        return 0;
    // The floor level 0.01 rounds to 0 but lights 1; exactly 1.0 rounds to 19 but stays at 18.
    return std::clamp(NearestSegment(level), 1, 18);
}

int QVLevelMeterStates::PeakSegmentOf(double peak)
{
    if (peak > 1.0)
        return 19;
    if (!(peak > kPeakMarkerFloor))
        return kQVLevelMeterNoPeak;
    return std::clamp(NearestSegment(peak), 1, 19);
}

bool QVLevelMeterStates::Update(double const* levels, unsigned int count, double now)
{
    unsigned int const before = fChannels.Count();
    bool changed = before != count;
    fChannels.SetCount(count);
    bool active = false;
    for (unsigned int j = 0; j < count; ++j) {
        QVLevelMeterChannel& c = fChannels[j];
        QVLevelMeterChannel const old = j < before ? c : QVLevelMeterChannel{};
        if (j >= before)
            c = QVLevelMeterChannel{};
        double const d = levels[j];

        double level = c.level;
        if (d > level) {
            level = d;
        } else {
            level *= kFall;
            // Ending at exactly 0 lets a silent bar settle: from 1.0 it takes 13 frames.
            if (level < kFloor)
                level = d > 0.0 ? kFloor : 0.0;
        }
        if (level != c.level) {
            c.level = level;
            c.litSegments = LitSegmentsOf(level);
            active = true;
        }

        double peak = c.peak;
        if (d > peak) {
            peak = d;
            // Only a strictly higher level restarts the hold.
            c.peakHoldEnd = now + kQVLevelMeterPeakHold;
        } else if (c.peakHoldEnd != 0.0 && now > c.peakHoldEnd) {
            peak = 0.0;
            c.peakHoldEnd = 0.0;
        }
        if (peak != c.peak) {
            c.peak = peak;
            c.peakSegment = PeakSegmentOf(peak);
            active = true;
        } else if (c.peakHoldEnd != 0.0) {
            // Keeps frames coming while nothing moves, or the hold's end would go unnoticed.
            active = true;
        }

        if (c.litSegments != old.litSegments || c.peakSegment != old.peakSegment)
            changed = true;
    }
    fActive = active;
    return changed;
}

QVLevelMeterWatch QVLevelMeterStates::Watch(QVAudioSource const& source, double now)
{
    unsigned int const count = source.GetMeterCount();
    bool const channelsChanged = count != fChannels.Count();
    if (!channelsChanged && !fActive && !source.HadSoundInLastBlock())
        return QVLevelMeterWatch::kUnchanged;
    // Sized once per channel count: a frame allocates nothing.
    if (fLevels.Count() != count)
        fLevels.SetCount(count);
    for (unsigned int j = 0; j < count; ++j)
        fLevels[j] = source.GetMeter(j);
    // With no channels there is no first element to point at, and Update reads none.
    bool const changed = Update(fLevels.IsEmpty() ? nullptr : &fLevels[0], count, now);
    // Tested after Update, so the states already have the new count.
    if (channelsChanged)
        return QVLevelMeterWatch::kChannelsChanged;
    return changed ? QVLevelMeterWatch::kChanged : QVLevelMeterWatch::kUnchanged;
}
