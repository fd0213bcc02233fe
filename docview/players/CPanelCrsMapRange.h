#pragma once

// The pad map's scales: where a sub's speed and volume put its handle on a
// pad w wide and h high (local coordinates, origin at the lower-left corner,
// y upwards), and which speed and volume a point of the pad stands for.
//
// The speed axis is a square-root scale of the speed's magnitude (more room
// for slow speeds; the sign is not shown), the volume axis is linear in dB.
// A one-point margin runs round the pad: speed 0 and the lowest volume lie
// at 1, the speed maximum and the highest volume at w - 1 and h - 1.

#include "foundation/geometry/AGRect.h"

#include <vector>

// The speed maximum and the volume range the pad spans.
struct CPanelCrsMapRange {
    double speedMax = 8.0;
    double volumeMin = -48.0;
    double volumeMax = 12.0;
};

// The range of every pad: the speed parameter's maximum and the volume
// parameter's bounds, read from the parameter table the first time a usable
// one is found there and not read again (the table's defaults until then).
CPanelCrsMapRange const& CPanelCrsMapSharedRange();

// Side of a handle's square, in points.
constexpr double kCPanelCrsMapHandleSize = 12.0;
// Speeds the drag never goes below (in magnitude).
constexpr double kCPanelCrsMapSpeedFloor = 0.001;

// x(speed) = 1 + (w - 2) sqrt(clamp(|speed| / S, 0, 1)).
double CPanelCrsMapXOfSpeed(CPanelCrsMapRange const& range, double width, double speed);
// y(volume) = 1 + (h - 2) (volume - Vmin) / (Vmax - Vmin).
double CPanelCrsMapYOfVolume(CPanelCrsMapRange const& range, double height, double volume);

// The speed a drag to x gives a sub whose speed is now `current`: the
// square of the clamped position times S, at least 0.001 and at most S,
// with the sign of the current speed (a drag never changes the direction).
double CPanelCrsMapSpeedAtX(CPanelCrsMapRange const& range, double width, double x, double current);
// The volume at y, within [Vmin, Vmax].
double CPanelCrsMapVolumeAtY(CPanelCrsMapRange const& range, double height, double y);

// The 12 x 12 square of a handle centred at the place of (speed, volume).
AGRect CPanelCrsMapHandleRect(CPanelCrsMapRange const& range, AGSize const& size, double speed, double volume);

// The index of the first rectangle (in sub order) that contains the point,
// borders included; -1 when none does.
int CPanelCrsMapHitHandle(std::vector<AGRect> const& handles, AGPoint const& p);
