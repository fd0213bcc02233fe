/*
 * Turns panorama, volume, time and duration values into display text; the first two go through
 * FormatC, the others through the foundation's text functions.
 */
#include "docview/controls/LNumberFormaterVolume.h"

#include "foundation/text/AKTextForms.h"

#include <clocale>
#include <cmath>
#include <cstdio>
#include <locale.h>

namespace {

// printf of one double with "." as the decimal separator whatever the
// locale.
AKString FormatC(char const* format, double value)
{
    static locale_t const cLocale = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(nullptr));
    // uselocale affects the calling thread only, and the previous locale must be put back or the
    // thread's later number texts could change.
    locale_t const previous = uselocale(cLocale);
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, value);
    uselocale(previous);
    return AKString(buffer);
}

}  // namespace

AKString LNumberFormaterPanoramic::GetFormatted(double value) const
{
    // A value of -0.001 shows as "L 0.00"; NaN fails both tests and shows as the centre.
    if (value < 0.0)
        return FormatC("L %.2lf", -value);
    if (value > 0.0)
        return FormatC("R %.2lf", value);
    return AKString("C 0.00");
}

AKString LNumberFormaterVolume::GetFormatted(double decibels) const
{
    // Written as a negation so that NaN also gives "-oodB"; -47.6 passes and rounds to "-48dB".
    if (!(decibels > -48.0))
        return AKString("-oodB");
    return FormatC("%+.0lfdB", decibels);
}

AKString LNumberFormaterTimeHMS::GetFormatted(double seconds) const
{
    char buffer[kAKStrSetasMaxLen];
    return AKString(strSetasTimeHMS(buffer, seconds, fPrecision, false));
}

AKString LNumberFormaterDuration::GetFormatted(double seconds) const
{
    char buffer[kAKStrSetasMaxLen];
    return AKString(strSetasDuration(buffer, seconds, fDecimals));
}
