/*
 * Converts axis positions between map units and the values a ruler shows, and writes those values
 * as text. The format code alone picks the branch in both conversions and in formatting, so a
 * style is only a set of fields fixed at construction. Text for a map value is made by converting
 * it first and then using the ruler-value formatter. The ready-made styles are built together on
 * the first request and then handed out by reference.
 */
#include "graphics/rulebars/AGRulebarStyle.h"

#include "foundation/geometry/AGRect.h"
#include "foundation/text/AKTextForms.h"

#include <algorithm>
#include <cmath>

AGRulebarStyle::AGRulebarStyle(AKString const& name, AKString const& unitLabel, AGRulebarFormat format, int decimals,
                               double factor, double offset)
    : fName(name), fUnitLabel(unitLabel), fFormat(format), fDecimals(decimals), fFactor(factor), fOffset(offset)
{}

// Told apart from the linear constructor only by its third trailing number, so one argument more
// or less silently selects the other meaning. The span must not be zero, and high must be positive
// and differ from the stored offset, or the inverse conversion has no finite result.
AGRulebarStyle::AGRulebarStyle(AKString const& name, AKString const& unitLabel, AGRulebarFormat format, int decimals,
                               double low, double span, double high)
    : fName(name), fUnitLabel(unitLabel), fFormat(format), fDecimals(decimals), fOffset(std::max(low, 0.001))
{
    // Set in the body because it needs the offset after its lower limit is applied. With 50, 441
    // and 20000 the ratio is 400 and the factor is 400^(1/441), about 1.01368, so map 220.5 shows
    // 50 * 20 = 1000.
    fFactor = std::pow(high / fOffset, 1.0 / span);
}

bool AGRulebarStyle::operator==(AGRulebarStyle const& other) const
{
    // The factor and offset are compared exactly, so styles whose factors differ by rounding alone
    // are unequal.
    return fName == other.fName && fUnitLabel == other.fUnitLabel && fFormat == other.fFormat &&
           fDecimals == other.fDecimals && fFactor == other.fFactor && fOffset == other.fOffset;
}

double AGRulebarStyle::FuncMapToRulerUnit(double mapValue) const
{
    if (fFormat == kAGRulebarFormatLogarithmic)
        return fOffset * std::pow(fFactor, mapValue);
    return mapValue * fFactor + fOffset;
}

double AGRulebarStyle::FuncRulerToMapUnit(double rulerValue) const
{
    // The lower limit keeps the logarithm finite for zero and negative input. On the axis from 50
    // to 20000 over 441, the value 1000 gives ln(20) / ln(1.01368), about 220.5.
    if (fFormat == kAGRulebarFormatLogarithmic)
        return (std::log(std::max(rulerValue, 1.0)) - std::log(fOffset)) / std::log(fFactor);
    // Needs a factor other than zero.
    return (rulerValue - fOffset) / fFactor;
}

AKString AGRulebarStyle::GetFormattedStringOfRulerValue(double rulerValue, int decimals) const
{
    if (decimals < 0)
        decimals = fDecimals;
    char buffer[kAKStrSetasMaxLen];
    switch (fFormat) {
    case kAGRulebarFormatInteger:
        return AKString(strSetasFloat64(buffer, rulerValue, 0));
    case kAGRulebarFormatHMS:
        return AKString(strSetasTimeHMS(buffer, rulerValue, decimals, false));
    case kAGRulebarFormatDecimal:
    case kAGRulebarFormatLogarithmic:
        return AKString(strSetasFloat64(buffer, rulerValue, decimals));
    default:
        return AKString();
    }
}

AKString AGRulebarStyle::GetFormattedStringOfMapValue(double mapValue, int decimals) const
{
    return GetFormattedStringOfRulerValue(FuncMapToRulerUnit(mapValue), decimals);
}

AKString AGRulebarStyle::GetFormattedStringOfDeltaRulerValue(double rulerValue, int decimals) const
{
    // For hours, minutes and seconds the caller's decimals are ignored.
    if (fFormat != kAGRulebarFormatHMS)
        return GetFormattedStringOfRulerValue(rulerValue, decimals);
    char buffer[kAKStrSetasMaxLen];
    return AKString(strSetasDuration(buffer, rulerValue, -1));
}

AKString AGRulebarStyle::GetFormattedStringOfDeltaMapValue(double mapValue, int decimals) const
{
    return GetFormattedStringOfDeltaRulerValue(FuncMapToRulerUnit(mapValue), decimals);
}

AGRulebarStyle AGRulebarStyle::CreateDefaultLogFreq(double sampleRate)
{
    // The comparison also sends a NaN rate to 44100.
    double const rate = sampleRate > 0.0 ? sampleRate : 44100.0;
    // Both ends scale by k, so their ratio stays 400 at every ordinary rate. At 48000 the axis
    // runs from about 54.4 to 21769 Hz over 24000 / 50 * 0.9765625 = 468.75 map units.
    double const k = rate / 44100.0;
    return AGRulebarStyle(AKString("Hertz"), AKString("[Hz]"), kAGRulebarFormatLogarithmic, 0, 50.0 * k,
                          (rate / 2.0) * kAGHertzToMapUnit * 0.9765625, 20000.0 * k);
}

namespace {

AGRulebarStyle MakePredefined(AGRulebarStyleKind kind)
{
    // Map units to seconds, milliseconds, ticks (sixtieths of a second) and
    // samples at 44100 per second; to hertz and kilohertz.
    switch (kind) {
    case kAGRulebarStyleKindTimeSec:
        return AGRulebarStyle(AKString("Seconds"), AKString("[sec]"), kAGRulebarFormatDecimal, 2, kAGMapUnitToSecond,
                              0.0);
    case kAGRulebarStyleKindTimeMillisec:
        return AGRulebarStyle(AKString("Milliseconds"), AKString("[ms]"), kAGRulebarFormatDecimal, 1,
                              kAGMapUnitToSecond * 1000.0, 0.0);
    // 100 map units are one second and so show 60.
    case kAGRulebarStyleKindTimeTick:
        return AGRulebarStyle(AKString("Ticks"), AKString("[tick]"), kAGRulebarFormatDecimal, 0,
                              kAGMapUnitToSecond * 60.0, 0.0);
    case kAGRulebarStyleKindTimeSample:
        return AGRulebarStyle(AKString("Samples"), AKString("[sample]"), kAGRulebarFormatInteger, 0,
                              kAGMapUnitToSecond * 44100.0, 0.0);
    case kAGRulebarStyleKindTimeHMS:
    case kAGRulebarStyleKindTimeDefault:
        return AGRulebarStyle(AKString("HH:MM:SS"), AKString("[HMS]"), kAGRulebarFormatHMS, 2, kAGMapUnitToSecond, 0.0);
    case kAGRulebarStyleKindFreqHertz:
    case kAGRulebarStyleKindFreqDefault:
        return AGRulebarStyle(AKString("Hertz"), AKString("[Hz]"), kAGRulebarFormatDecimal, 0, kAGMapUnitToHertz, 0.0);
    case kAGRulebarStyleKindFreqKHertz:
        return AGRulebarStyle(AKString("KiloHertz"), AKString("[kHz]"), kAGRulebarFormatDecimal, 3,
                              kAGMapUnitToHertz * 0.001, 0.0);
    case kAGRulebarStyleKindLogFreqHertz:
        return AGRulebarStyle(AKString("Hertz"), AKString("[Hz]"), kAGRulebarFormatLogarithmic, 0, 50.0, 441.0,
                              20000.0);
    case kAGRulebarStyleKindLogFreqKHertz:
        // The same ratio and span as the hertz version, so a frequency falls at the same map
        // position on both, apart from rounding.
        return AGRulebarStyle(AKString("Kilohertz"), AKString("[kHz]"), kAGRulebarFormatLogarithmic, 3, 0.05, 441.0,
                              20.0);
    case kAGRulebarStyleKindRaw:
    default:
        return AGRulebarStyle(AKString("Unit"), AKString(""), kAGRulebarFormatDecimal, 2, 1.0, 0.0);
    }
}

}  // namespace

AGRulebarStyle const& AGRulebarStylePredefined(AGRulebarStyleKind kind)
{
    // Entries must stand in the order of the enum, because the kind is used directly as the index.
    // A new kind needs its entry at the matching place as well as a case in MakePredefined.
    static AGRulebarStyle const kStyles[kAGRulebarStyleKindCount] = {
        MakePredefined(kAGRulebarStyleKindRaw),          MakePredefined(kAGRulebarStyleKindTimeSec),
        MakePredefined(kAGRulebarStyleKindTimeMillisec), MakePredefined(kAGRulebarStyleKindTimeTick),
        MakePredefined(kAGRulebarStyleKindTimeSample),   MakePredefined(kAGRulebarStyleKindTimeHMS),
        MakePredefined(kAGRulebarStyleKindFreqHertz),    MakePredefined(kAGRulebarStyleKindFreqKHertz),
        MakePredefined(kAGRulebarStyleKindLogFreqHertz), MakePredefined(kAGRulebarStyleKindLogFreqKHertz),
        MakePredefined(kAGRulebarStyleKindTimeDefault),  MakePredefined(kAGRulebarStyleKindFreqDefault),
    };
    // As unsigned, a negative kind becomes a huge number, so one comparison catches both ends;
    // anything out of range gets entry 0, the raw style.
    unsigned int const index = unsigned(kind) < unsigned(kAGRulebarStyleKindCount) ? unsigned(kind) : 0u;
    return kStyles[index];
}
