#pragma once

// Number formatters of slate content: panorama, volume, hours-minutes-seconds
// time and duration texts.

#include "widgets/controls/LNumberFormater.h"

// "L 0.25" left of the centre, "R 1.00" right of it, "C 0.00" at it (also
// for -0).
class LNumberFormaterPanoramic : public LNumberFormater
{
public:
    AKString GetFormatted(double value) const override;
};

// "+3dB", "-6dB"; "-oodB" at or below -48 dB.
class LNumberFormaterVolume : public LNumberFormater
{
public:
    AKString GetFormatted(double decibels) const override;
};

// "0:01:15.250" with precision 3: hours, minutes, then seconds with that
// many decimals.
class LNumberFormaterTimeHMS : public LNumberFormater
{
public:
    explicit LNumberFormaterTimeHMS(int precision) : fPrecision(precision) {}
    AKString GetFormatted(double seconds) const override;

private:
    int fPrecision;
};

// The engine's duration text ("0.050s", "1m15s"); -1 decimals chooses them
// by size.
class LNumberFormaterDuration : public LNumberFormater
{
public:
    explicit LNumberFormaterDuration(int decimals) : fDecimals(decimals) {}
    AKString GetFormatted(double seconds) const override;

private:
    int fDecimals;
};
