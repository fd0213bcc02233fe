/*
 * Holds the coefficient, direction and repeat count shared by the Scale and Repeat transforms, and
 * stores both under the same record key. The magnitude and the expanded flag are kept apart and
 * joined only in GetSignedCoeff, on which both CanApply tests and the repeat duration rest.
 * Setters that derive a coefficient choose the flag first and then call Check, whose lower limit
 * depends on it.
 */
#include "engine/tracks/QVTrackParamZxperScale.h"

#include "foundation/values/AKValueTyped.h"
#include "engine/environment/QVLocale.h"
#include "engine/tracks/QVTrackZxperValues.h"
#include "engine/tracks/QVTrackZxperZoneOps.h"

#include <cmath>

namespace {

char const* const kRecordKey = "ZxperScale";
char const* const kKeyAbsCoeff = "AbsCoeff";
char const* const kKeyExpanded = "Expanded";
char const* const kKeyReversed = "Reversed";
char const* const kKeyRepeatCount = "RepeatCount";

// Coefficients this close to 0 or 1 are taken as 0 or 1.
constexpr double kCoeffTolerance = 1e-6;

}  // namespace

void QVTrackParamZxperScaleBase::SetupDefault() { *this = QVTrackParamZxperScaleBase(); }

void QVTrackParamZxperScaleBase::SetupFromDictionary(AKDictionary const& options)
{
    SetupDefault();
    AKDictionary const& record = QVZxperGetRecordDictionary(options, kRecordKey);
    if (record.IsEmpty())
        return;
    QVZxperReadReal(record, kKeyAbsCoeff, &absCoeff);
    QVZxperReadBool(record, kKeyExpanded, &expanded);
    QVZxperReadBool(record, kKeyReversed, &reversed);
    QVZxperReadUInt32(record, kKeyRepeatCount, &repeatCount);
    // Runs after all keys are read, since the limits of absCoeff depend on expanded.
    Check();
}

void QVTrackParamZxperScaleBase::WriteToDictionary(AKDictionary* options) const
{
    AKDictionary record;
    record.SetValue(kKeyAbsCoeff, AKValueSetasFloat64(absCoeff));
    record.SetValue(kKeyExpanded, AKValueSetasBool(expanded));
    record.SetValue(kKeyReversed, AKValueSetasBool(reversed));
    record.SetValue(kKeyRepeatCount, AKValueSetasUInt(repeatCount));
    options->SetValue(kRecordKey, AKValueSetasAKDictionary(record));
}

void QVTrackParamZxperScaleBase::Check()
{
    // A shrinking coefficient starts at 1, so that dividing by it cannot lengthen the part; an
    // expanding one may go down to 0.1.
    double const low = expanded ? kQVZxperAbsCoeffMinExpanded : kQVZxperAbsCoeffMinShrunk;
    absCoeff = QVZxperClampAbs(absCoeff, low, kQVZxperAbsCoeffMax, 1.0);
    if (repeatCount < kQVZxperRepeatCountMin)
        repeatCount = kQVZxperRepeatCountMin;
    else if (repeatCount > kQVZxperRepeatCountMax)
        repeatCount = kQVZxperRepeatCountMax;
}

// Going up 12 semitones gives absCoeff 2 with expanded false, so k is 0.5; going down 12 gives k =
// 2. Beyond about 39.9 semitones either way, Check holds absCoeff at 10. The direction flag is
// left alone.
void QVTrackParamZxperScaleBase::WantTranspose(double semitones)
{
    expanded = semitones <= 0.0;
    absCoeff = std::pow(2.0, std::fabs(semitones) / 12.0);
    Check();
}

double QVTrackParamZxperScaleBase::GetSignedCoeff() const
{
    double const k = expanded ? absCoeff : 1.0 / absCoeff;
    return reversed ? -k : k;
}

char const* QVTrackParamZxperScale::Name() { return QVLocaleGetString("Scale"); }

bool QVTrackParamZxperScale::CanApply() const
{
    double const k = GetSignedCoeff();
    // The second test uses the signed k, so -1 passes: it keeps the duration but reverses the
    // part.
    return std::fabs(k) > kCoeffTolerance && std::fabs(1.0 - k) > kCoeffTolerance;
}

// From 2 s to 3 s gives an expanding 1.5; from 4 s to 1 s gives a shrinking 4, so k is 0.25.
// Ratios above 10 are limited by Check, and the result then misses the wanted duration.
void QVTrackParamZxperScale::WantResultDur(double wanted, double current)
{
    expanded = wanted >= current;
    absCoeff = expanded ? wanted / current : current / wanted;
    Check();
}

char const* QVTrackParamZxperRepeat::Name() { return QVLocaleGetString("Repeat"); }

bool QVTrackParamZxperRepeat::CanApply() const
{
    // Unlike Scale, a k of 1 is accepted, since plain copies still lengthen the track part.
    return std::fabs(GetSignedCoeff()) > kCoeffTolerance && repeatCount != 0;
}

double QVTrackParamZxperRepeat::ResultDur(double duration) const
{
    return QVZxperDurationAfterScaledCopies(duration, repeatCount, GetSignedCoeff());
}
