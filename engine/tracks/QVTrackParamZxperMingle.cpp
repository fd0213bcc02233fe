/*
 * Holds the settings of the Mingle transform, moves them to and from a dictionary record, and
 * draws random piece durations and scale coefficients from them. Reading starts from the defaults
 * and ends in Check, which puts the fields within their limits and orders each minimum and
 * maximum. The generators and estimates rely on that order and do not check it again. The average
 * duration uses the means of the same curves that shape the random draws, so the estimated piece
 * count matches the pieces drawn.
 */
#include "engine/tracks/QVTrackParamZxperMingle.h"

#include "foundation/values/AKValueTyped.h"
#include "engine/environment/QVLocale.h"
#include "engine/tracks/QVTrackZxperRandom.h"
#include "engine/tracks/QVTrackZxperValues.h"

#include <cmath>
#include <utility>

namespace {

char const* const kRecordKey = "ZxperMingle";
char const* const kKeyDistrib = "Distrib";
char const* const kKeyScaleMode = "ScaleMode";
char const* const kKeyJumpMax = "JumpMax";
char const* const kKeyCutDurMin = "CutDurMin";
char const* const kKeyCutDurMax = "CutDurMax";
char const* const kKeyScaleCoeffMin = "ScaleCoeffMin";
char const* const kKeyScaleCoeffMax = "ScaleCoeffMax";

// Mean of the shaped draw u^3, u^2, u, u^(1/2), u^(1/3) of an even u in [0, 1].
constexpr double kShapedMeans[] = {0.25, 1.0 / 3.0, 0.5, 2.0 / 3.0, 0.75};

// Share of the pieces reversed in the "Reversed" mode.
constexpr double kReversedShare = 0.3;

// Bends an even draw while keeping 0 and 1 in place, so a shaped value never leaves [0, 1]. A draw
// of 0.5 becomes 0.125, 0.25, 0.5, about 0.707 or about 0.794, from the first distribution to the
// last. A change to a curve needs the matching change in kShapedMeans.
double ShapeDraw(uint32_t distrib, double u)
{
    switch (distrib) {
    case kQVZxperMingleMoreLittlest:
        return u * u * u;
    case kQVZxperMingleMoreLittles:
        return u * u;
    case kQVZxperMingleMoreBiggers:
        return std::sqrt(u);
    case kQVZxperMingleMoreBiggest:
        return std::cbrt(u);
    default:
        return u;
    }
}

uint32_t LimitCount(uint32_t value, uint32_t max) { return value > max ? max : value; }

}  // namespace

char const* QVTrackParamZxperMingle::Name() { return QVLocaleGetString("Mingle"); }

void QVTrackParamZxperMingle::SetupDefault() { *this = QVTrackParamZxperMingle(); }

void QVTrackParamZxperMingle::SetupFromDictionary(AKDictionary const& options)
{
    // Resets first, so that a field without a key gets its default and not the value of an earlier
    // setup.
    SetupDefault();
    AKDictionary const& record = QVZxperGetRecordDictionary(options, kRecordKey);
    if (record.IsEmpty())
        return;
    QVZxperReadUInt32(record, kKeyDistrib, &distrib);
    QVZxperReadUInt32(record, kKeyScaleMode, &scaleMode);
    QVZxperReadUInt32(record, kKeyJumpMax, &jumpMax);
    QVZxperReadReal(record, kKeyCutDurMin, &cutDurMin);
    QVZxperReadReal(record, kKeyCutDurMax, &cutDurMax);
    QVZxperReadReal(record, kKeyScaleCoeffMin, &scaleCoeffMin);
    QVZxperReadReal(record, kKeyScaleCoeffMax, &scaleCoeffMax);
    Check();
}

void QVTrackParamZxperMingle::WriteToDictionary(AKDictionary* options) const
{
    AKDictionary record;
    record.SetValue(kKeyDistrib, AKValueSetasUInt(distrib));
    record.SetValue(kKeyScaleMode, AKValueSetasUInt(scaleMode));
    record.SetValue(kKeyJumpMax, AKValueSetasUInt(jumpMax));
    record.SetValue(kKeyCutDurMin, AKValueSetasFloat64(cutDurMin));
    record.SetValue(kKeyCutDurMax, AKValueSetasFloat64(cutDurMax));
    record.SetValue(kKeyScaleCoeffMin, AKValueSetasFloat64(scaleCoeffMin));
    record.SetValue(kKeyScaleCoeffMax, AKValueSetasFloat64(scaleCoeffMax));
    options->SetValue(kRecordKey, AKValueSetasAKDictionary(record));
}

void QVTrackParamZxperMingle::Check()
{
    QVTrackParamZxperMingle const defaults;
    distrib = LimitCount(distrib, kQVZxperMingleDistribMax);
    scaleMode = LimitCount(scaleMode, kQVZxperMingleScaleModeMax);
    jumpMax = LimitCount(jumpMax, kQVZxperMingleJumpMax);
    cutDurMin = QVZxperClampAbs(cutDurMin, kQVZxperMingleCutDurMin, kQVZxperMingleCutDurMax, defaults.cutDurMin);
    cutDurMax = QVZxperClampAbs(cutDurMax, kQVZxperMingleCutDurMin, kQVZxperMingleCutDurMax, defaults.cutDurMax);
    // Swapped only after both were clamped, so the pair ends up ordered and within the limits.
    if (cutDurMin > cutDurMax)
        std::swap(cutDurMin, cutDurMax);
    scaleCoeffMin = QVZxperClampAbs(scaleCoeffMin, kQVZxperMingleScaleCoeffMin, kQVZxperMingleScaleCoeffMax,
                                    defaults.scaleCoeffMin);
    scaleCoeffMax = QVZxperClampAbs(scaleCoeffMax, kQVZxperMingleScaleCoeffMin, kQVZxperMingleScaleCoeffMax,
                                    defaults.scaleCoeffMax);
    if (scaleCoeffMin > scaleCoeffMax)
        std::swap(scaleCoeffMin, scaleCoeffMax);
}

// Places the shaped draw between the two durations: with the defaults 0.05 and 0.2, a shaped value
// of 0.25 gives 0.0875 s.
double QVTrackParamZxperMingle::GeneratePieceRandomDuration(QVTrackZxperRandom& random) const
{
    double const shaped = ShapeDraw(distrib, random.Uniform(0.0, 1.0));
    return cutDurMin + (cutDurMax - cutDurMin) * shaped;
}

// Takes no draw in the fixed mode, two in the "Reversed" mode and one in the others, so the mode
// also decides which random numbers later pieces get.
double QVTrackParamZxperMingle::GeneratePieceRandomScaleCoeff(QVTrackZxperRandom& random) const
{
    if (scaleMode == kQVZxperMingleFixed)
        return 1.0;
    double const coeff = random.Uniform(scaleCoeffMin, scaleCoeffMax);
    if (scaleMode == kQVZxperMingleAllReversed)
        return -coeff;
    if (scaleMode == kQVZxperMingleReversed && random.Uniform(0.0, 1.0) < kReversedShare)
        return -coeff;
    return coeff;
}

double QVTrackParamZxperMingle::EvaluatePieceAverageDuration() const
{
    // An unchecked distribution counts as uniform, as in ShapeDraw, and keeps the index within the
    // table. The defaults average 0.05 + 0.15 * 0.5 = 0.125 s.
    double const mean = kShapedMeans[distrib <= kQVZxperMingleDistribMax ? distrib : kQVZxperMingleUniform];
    return cutDurMin + (cutDurMax - cutDurMin) * mean;
}

uint32_t QVTrackParamZxperMingle::EvaluatePiecesCount(double duration) const
{
    // Rounds to the nearest count: with the 0.125 s average, 1 s gives 8 pieces, and 0.05 s gives
    // floor(0.9) = 0.
    double const count = std::floor(duration / EvaluatePieceAverageDuration() + 0.5);
    // Written as a negation so that a NaN also gives 0.
    if (!(count > 0.0))
        return 0;
    // Tested before the cast, which is undefined for a value beyond the range of uint32_t.
    if (count >= static_cast<double>(UINT32_MAX))
        return UINT32_MAX;
    return static_cast<uint32_t>(count);
}
