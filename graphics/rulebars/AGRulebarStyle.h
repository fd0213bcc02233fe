#pragma once

// AGRulebarStyle: the unit a rule bar shows an axis in. Map units (100 per
// second on time axes, 1 per 50 Hz on frequency axes) convert to ruler units
// linearly (formats 1 to 3: r = m * factor + offset) or exponentially
// (format 4: r = offset * factor^m), and ruler values are written as plain
// numbers, with decimals, or as hours:minutes:seconds.

#include "foundation/text/AKString.h"

typedef int AGRulebarFormat;
// A number without decimals.
constexpr AGRulebarFormat kAGRulebarFormatInteger = 1;
// Hours, two-digit minutes and seconds.
constexpr AGRulebarFormat kAGRulebarFormatHMS = 2;
// A number with decimals.
constexpr AGRulebarFormat kAGRulebarFormatDecimal = 3;
// A number with decimals on a logarithmic axis.
constexpr AGRulebarFormat kAGRulebarFormatLogarithmic = 4;

class AGRulebarStyle
{
public:
    AGRulebarStyle(AKString const& name, AKString const& unitLabel, AGRulebarFormat format, int decimals, double factor,
                   double offset);
    // A logarithmic axis on which map 0 shows `low` (at least 0.001) and map
    // `span` shows `high`.
    AGRulebarStyle(AKString const& name, AKString const& unitLabel, AGRulebarFormat format, int decimals, double low,
                   double span, double high);

    // Every field equal.
    bool operator==(AGRulebarStyle const& other) const;
    bool operator!=(AGRulebarStyle const& other) const { return !(*this == other); }

    AKString const& GetName() const { return fName; }
    AKString const& GetUnitLabel() const { return fUnitLabel; }
    AGRulebarFormat GetFormat() const { return fFormat; }
    int GetDecimals() const { return fDecimals; }
    double GetFactor() const { return fFactor; }
    double GetOffset() const { return fOffset; }

    // Format 4 treats ruler values below 1 as 1.
    double FuncMapToRulerUnit(double mapValue) const;
    double FuncRulerToMapUnit(double rulerValue) const;

    // The ruler value written in the style's format; a negative count of
    // decimals takes the style's own. Format 1 never shows decimals; an
    // unknown format gives the empty text.
    AKString GetFormattedStringOfRulerValue(double rulerValue, int decimals) const;
    AKString GetFormattedStringOfMapValue(double mapValue, int decimals) const;
    // A difference of ruler values: format 2 writes it as a duration
    // ("1m15s") in automatic precision, the others as above.
    AKString GetFormattedStringOfDeltaRulerValue(double rulerValue, int decimals) const;
    AKString GetFormattedStringOfDeltaMapValue(double mapValue, int decimals) const;

    // The logarithmic hertz axis of a sample rate (44100 when not positive):
    // from 50 to 20000 Hz scaled by rate / 44100, over the map span of the
    // frequencies up to half the rate times 0.9765625.
    static AGRulebarStyle CreateDefaultLogFreq(double sampleRate);

private:
    AKString fName;
    AKString fUnitLabel;
    AGRulebarFormat fFormat;
    int fDecimals;
    double fFactor;
    double fOffset;
};

// The predefined styles, built on first use.
enum AGRulebarStyleKind {
    kAGRulebarStyleKindRaw,
    kAGRulebarStyleKindTimeSec,
    kAGRulebarStyleKindTimeMillisec,
    kAGRulebarStyleKindTimeTick,
    kAGRulebarStyleKindTimeSample,
    kAGRulebarStyleKindTimeHMS,
    kAGRulebarStyleKindFreqHertz,
    kAGRulebarStyleKindFreqKHertz,
    kAGRulebarStyleKindLogFreqHertz,
    kAGRulebarStyleKindLogFreqKHertz,
    kAGRulebarStyleKindTimeDefault,
    kAGRulebarStyleKindFreqDefault,
    kAGRulebarStyleKindCount
};
AGRulebarStyle const& AGRulebarStylePredefined(AGRulebarStyleKind kind);

#define kAGRulebarStyle_Raw (AGRulebarStylePredefined(kAGRulebarStyleKindRaw))
#define kAGRulebarStyle_TimeSec (AGRulebarStylePredefined(kAGRulebarStyleKindTimeSec))
#define kAGRulebarStyle_TimeMillisec (AGRulebarStylePredefined(kAGRulebarStyleKindTimeMillisec))
#define kAGRulebarStyle_TimeTick (AGRulebarStylePredefined(kAGRulebarStyleKindTimeTick))
#define kAGRulebarStyle_TimeSample (AGRulebarStylePredefined(kAGRulebarStyleKindTimeSample))
#define kAGRulebarStyle_TimeHMS (AGRulebarStylePredefined(kAGRulebarStyleKindTimeHMS))
#define kAGRulebarStyle_FreqHertz (AGRulebarStylePredefined(kAGRulebarStyleKindFreqHertz))
#define kAGRulebarStyle_FreqKHertz (AGRulebarStylePredefined(kAGRulebarStyleKindFreqKHertz))
#define kAGRulebarStyle_LogFreqHertz (AGRulebarStylePredefined(kAGRulebarStyleKindLogFreqHertz))
#define kAGRulebarStyle_LogFreqKHertz (AGRulebarStylePredefined(kAGRulebarStyleKindLogFreqKHertz))
// A copy of the HH:MM:SS style, and of the linear hertz style.
#define kAGRulebarStyle_TimeDefault (AGRulebarStylePredefined(kAGRulebarStyleKindTimeDefault))
#define kAGRulebarStyle_FreqDefault (AGRulebarStylePredefined(kAGRulebarStyleKindFreqDefault))
