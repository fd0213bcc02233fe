#pragma once

// The channel lanes of a track panel and the rules that decide how each is
// drawn: where every channel (or pair of channels) sits, how opaque it is,
// which state of the track forces the waveform to be drawn again, and the
// image scale of the waveform's tiles for a zoom of the layer.
//
// Rectangles have y up: a lane's y2 is its top. Plain functions, no state.

#include "foundation/geometry/AGRect.h"

#include <vector>

// The route bit that draws channels two by two (the renderer's dual-channel
// view, or a track of more than 8 channels).
constexpr unsigned int kCTrackRouteDualChannels = 0x10;
// Lanes never exceed the engine's channel count of one source.
constexpr unsigned int kCTrackLaneChannelMax = 16;
// The opacity of a lane that is not heard.
constexpr double kCTrackLaneMutedOpacity = 0.25;

struct CTrackLane {
    AGRect rect;
    // The lane's channel; the first of the pair when it holds two.
    unsigned int channel;
    // Channels drawn in the lane: 1, or 2 with dual channels.
    unsigned int width;
};

// The lanes of a track of that many channels in the rectangle: none for 0
// channels, the whole rectangle for one. Otherwise the rectangle less 10 %
// of its height at top and bottom (edges rounded to whole pixels) holds at
// most 16 channels, one a lane, or two a lane with the dual bit (an odd
// count then grows by one), laid from the top down with equal heights of
// whole pixels.
std::vector<CTrackLane> CTrackLanesLayout(unsigned int channelCount, unsigned int routeBits, AGRect const& rect);

// How opaque channel c of a track is drawn: muted (0.25) when the output
// has no channel or the track's gain is 0 (within 1e-6); fully when the
// channel reaches an output channel, or, beyond the output's channels,
// when the track fills further outputs.
double CTrackLaneOpacity(unsigned int channel, unsigned int outputChannels, double trackGain, bool fillFurtherOut);

// The part of a track's state its drawing depends on: 4 mix further in,
// 2 fill further out, 1 heard (gain other than 0 by more than 1e-6).
unsigned int CTrackRouteState(bool mixFurtherIn, bool fillFurtherOut, double trackGain);

// The waveform tiles' image scale for the ratio of the panel's width on
// screen to its own width: 0.5 below 0.75, 0.75 below 1, 1 below 1.5, 1.5
// below 2, else 2; without high definition nothing above 1. A ratio that is
// not a number above 0 answers 0 (leave the scale alone).
double CTrackImageScaleForRatio(double ratio, bool highDefinition);
