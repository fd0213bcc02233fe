#pragma once

// QVLevelMeterStates: what a level meter shows of a document's output, one
// bar of 20 segments per channel on a linear scale (a segment stands for
// 1/19 of full scale). It follows the audio source's per-channel peaks,
// read through the source's atomic getters on the message thread while the
// audio thread writes them: a rise shows at once, a fall takes 30 % a
// frame, and the highest peak is held for one second. The reduction to
// segment indexes lets a view redraw only when a lit segment changes.

#include "foundation/containers/ATArray.h"

class QVAudioSource;

constexpr unsigned int kQVLevelMeterSegments = 20;
// The peak segment of a bar without a peak marker.
constexpr int kQVLevelMeterNoPeak = 20;
// How long a peak stays after the last higher one (seconds).
constexpr double kQVLevelMeterPeakHold = 1.0;

struct QVLevelMeterChannel {
    // The level shown, after the fall.
    double level = 0.0;
    // Segments below this index are lit: 0..19.
    int litSegments = 0;
    double peak = 0.0;
    // When the held peak goes (frame time, seconds); 0 while none is held.
    double peakHoldEnd = 0.0;
    // 1..19, or kQVLevelMeterNoPeak.
    int peakSegment = kQVLevelMeterNoPeak;
};

// What one frame's watch found.
enum class QVLevelMeterWatch {
    // Nothing to redraw (or nothing read: the meters rest).
    kUnchanged,
    // A lit segment or a peak marker moved.
    kChanged,
    // The source offers another number of channels: the view resizes too.
    kChannelsChanged,
};

class QVLevelMeterStates
{
public:
    // 19 above full scale, 0 for silence, else the nearest of 1..18.
    static int LitSegmentsOf(double level);
    // 19 above full scale, none at 0.2 or less, else the nearest of 1..19.
    static int PeakSegmentOf(double peak);

    // One frame at time now: new levels for every channel (count of them).
    // True when the channel count, a lit-segment count or a peak segment
    // changed; a fall within one segment is no change.
    bool Update(double const* levels, unsigned int count, double now);

    // One frame of a view on the source: reads the channel count, and
    // unless the source was silent and the bars have settled, every level.
    QVLevelMeterWatch Watch(QVAudioSource const& source, double now);

    // A bar still falls or a peak is held: frames must go on.
    bool IsActive() const { return fActive; }
    unsigned int GetChannelCount() const { return fChannels.Count(); }
    QVLevelMeterChannel const& GetChannel(unsigned int index) const { return fChannels[index]; }

private:
    ATArray<QVLevelMeterChannel> fChannels;
    ATArray<double> fLevels;
    bool fActive = false;
};
