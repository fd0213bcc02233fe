/*
 * Splits a track's rectangle into channel lanes, sets their opacity, packs the drawing state into
 * bits and picks an image scale. Each function depends on its arguments alone. Opacity and state
 * test the gain against the same threshold, so both agree on when a track is silent.
 */
#include "docview/tracks/CTrackLane.h"

#include <cmath>

namespace {

constexpr double kLaneInset = 0.1;
constexpr double kSilentGain = 1e-6;

}  // namespace

std::vector<CTrackLane> CTrackLanesLayout(unsigned int channelCount, unsigned int routeBits, AGRect const& rect)
{
    std::vector<CTrackLane> lanes;
    if (channelCount == 0)
        return lanes;
    if (channelCount == 1) {
        lanes.push_back(CTrackLane{rect, 0, 1});
        return lanes;
    }
    double const height = rect.y2 - rect.y1;
    double const bottom = std::round(rect.y1 + height * kLaneInset);
    double const top = std::round(rect.y2 - height * kLaneInset);
    unsigned int n = channelCount < kCTrackLaneChannelMax ? channelCount : kCTrackLaneChannelMax;
    bool const dual = (routeBits & kCTrackRouteDualChannels) != 0;
    // The cap of 16 is even, so growing an odd count never passes it.
    if (dual && n % 2 != 0)
        ++n;
    // Flooring leaves the remainder under the last lane: for y 0 to 100 and 3 channels, 80 / 3
    // gives lanes of 26 from 90 down to 12, 2 above the inset at 10.
    double const laneHeight = std::floor((top - bottom) / n);
    unsigned int const step = dual ? 2 : 1;
    lanes.reserve(n / step);
    for (unsigned int c = 0; c < n; c += step) {
        double const laneTop = top - c * laneHeight;
        lanes.push_back(CTrackLane{AGRect{rect.x1, laneTop - step * laneHeight, rect.x2, laneTop}, c, step});
    }
    return lanes;
}

double CTrackLaneOpacity(unsigned int channel, unsigned int outputChannels, double trackGain, bool fillFurtherOut)
{
    // Negated so that a gain that is not a number counts as silent; a negative gain is judged by
    // its size.
    if (outputChannels == 0 || !(std::fabs(trackGain) > kSilentGain))
        return kCTrackLaneMutedOpacity;
    if (channel < outputChannels || fillFurtherOut)
        return 1.0;
    return kCTrackLaneMutedOpacity;
}

unsigned int CTrackRouteState(bool mixFurtherIn, bool fillFurtherOut, double trackGain)
{
    return (mixFurtherIn ? 4u : 0u) + (fillFurtherOut ? 2u : 0u) + (std::fabs(trackGain) > kSilentGain ? 1u : 0u);
}

double CTrackImageScaleForRatio(double ratio, bool highDefinition)
{
    if (!(ratio > 0.0) || !std::isfinite(ratio))
        return 0.0;
    double scale = 2.0;
    if (ratio < 0.75)
        scale = 0.5;
    else if (ratio < 1.0)
        scale = 0.75;
    else if (ratio < 1.5)
        scale = 1.0;
    else if (ratio < 2.0)
        scale = 1.5;
    if (!highDefinition && scale > 1.0)
        scale = 1.0;
    return scale;
}
