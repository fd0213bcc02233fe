/*
 * Converts between a sub's speed and volume and a place on the pad, in both directions, and finds
 * the handle under a point. The scales take the range as an argument and keep no state; only the
 * shared range is remembered, once the parameter table has given usable bounds.
 */
#include "docview/players/CPanelCrsMapRange.h"

#include "engine/params/QVParams.h"

#include <algorithm>
#include <cmath>

CPanelCrsMapRange const& CPanelCrsMapSharedRange()
{
    // A speed maximum of 0 marks the range as not read yet.
    static CPanelCrsMapRange sRange{0.0, 0.0, 0.0};
    static CPanelCrsMapRange const sDefaults;
    if (sRange.speedMax > 0.0)
        return sRange;
    double const speedMax = QVParams::GetByID(kQVPrmID_Speed).GetMax();
    double const volumeMin = QVParams::GetByID(kQVPrmID_Volume).GetMin();
    double const volumeMax = QVParams::GetByID(kQVPrmID_Volume).GetMax();
    // A table not built yet has empty rows: the pad keeps the defaults and
    // asks again next time, so no scale ever divides by zero.
    if (!(speedMax > 0.0) || !(volumeMax > volumeMin) || !std::isfinite(speedMax) || !std::isfinite(volumeMin) ||
        !std::isfinite(volumeMax))
        return sDefaults;
    sRange = CPanelCrsMapRange{speedMax, volumeMin, volumeMax};
    return sRange;
}

double CPanelCrsMapXOfSpeed(CPanelCrsMapRange const& range, double width, double speed)
{
    // With a maximum of 8 and a width of 102, speed 2 gives 0.25, whose root 0.5 puts x at 51.
    // Speeds beyond the maximum stay on the right margin.
    double const magnitude = std::clamp(std::fabs(speed) / range.speedMax, 0.0, 1.0);
    return 1.0 + (width - 2.0) * std::sqrt(std::isnan(magnitude) ? 0.0 : magnitude);
}

double CPanelCrsMapYOfVolume(CPanelCrsMapRange const& range, double height, double volume)
{
    // Nothing is clamped here: a volume outside the range lands outside the margins.
    return 1.0 + (height - 2.0) * (volume - range.volumeMin) / (range.volumeMax - range.volumeMin);
}

double CPanelCrsMapSpeedAtX(CPanelCrsMapRange const& range, double width, double x, double current)
{
    // A pad no wider than its two margins has no scale, so position 0 is used instead of dividing
    // by zero or less.
    double const xn = width > 2.0 ? (x - 1.0) / (width - 2.0) : 0.0;
    double const c = std::isnan(xn) ? 0.0 : std::clamp(xn, 0.0, 1.0);
    double s = c * c * range.speedMax;
    // Position 0 would give speed 0, which has no sign to keep for the next motion; the floor
    // prevents that.
    if (!(s > kCPanelCrsMapSpeedFloor))
        s = kCPanelCrsMapSpeedFloor;
    else if (s > range.speedMax)
        s = range.speedMax;
    return current < 0.0 ? -s : s;
}

double CPanelCrsMapVolumeAtY(CPanelCrsMapRange const& range, double height, double y)
{
    double const yn = height > 2.0 ? (y - 1.0) / (height - 2.0) : 0.0;
    double const volume = range.volumeMin + (range.volumeMax - range.volumeMin) * yn;
    // NaN is caught first because clamp would pass it through.
    if (std::isnan(volume))
        return range.volumeMin;
    return std::clamp(volume, range.volumeMin, range.volumeMax);
}

AGRect CPanelCrsMapHandleRect(CPanelCrsMapRange const& range, AGSize const& size, double speed, double volume)
{
    double const x = CPanelCrsMapXOfSpeed(range, size.width, speed);
    double const y = CPanelCrsMapYOfVolume(range, size.height, volume);
    double const half = kCPanelCrsMapHandleSize / 2.0;
    return AGRect{x - half, y - half, x + half, y + half};
}

int CPanelCrsMapHitHandle(std::vector<AGRect> const& handles, AGPoint const& p)
{
    for (size_t i = 0; i < handles.size(); ++i) {
        AGRect const& r = handles[i];
        if (p.x >= r.x1 && p.x <= r.x2 && p.y >= r.y1 && p.y <= r.y2)
            return int(i);
    }
    return -1;
}
