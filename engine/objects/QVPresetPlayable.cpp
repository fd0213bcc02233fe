/*
 * Copies a playable's settings into a plain record, stores and interpolates that record, and
 * applies it back to a playable. One table of names and members drives the binary form, the
 * dictionary form and the interpolation, so the three cover the same eight reals. Applying limits
 * time and span to states where a jump is allowed and sends the other settings through the player
 * controls.
 */
#include "engine/objects/QVPresetPlayable.h"

#include "foundation/files/ATNumbersLow.h"
#include "foundation/values/AKValueTyped.h"
#include "engine/objects/QVObjectPlayable.h"
#include "engine/objects/QVPlayerControlInfo.h"

#include <cmath>

QVPresetPlayable const kQVNullPresetPlayable{};

namespace {

constexpr double kScalarTolerance = 0.001;
constexpr double kVolumeTolerance = 0.01;

char const* const kKey_ID = "ID";

struct RealKey {
    char const* key;
    char const* fallback;  // an older name, read only
    double QVPresetPlayable::*member;
};

// The row order is the binary layout: after the 4-byte ID, Time is at byte 4, Span at 12, Speed at
// 20. Moving or adding a row changes the file format, and the total must agree with
// kQVPresetPlayableFileSize, 68 bytes.
RealKey const kRealKeys[] = {
    {"Time", nullptr, &QVPresetPlayable::time},     {"Span", nullptr, &QVPresetPlayable::span},
    {"Speed", nullptr, &QVPresetPlayable::speed},   {"SpeedWow", "Wow", &QVPresetPlayable::wow},
    {"SpeedSubx", "Subx", &QVPresetPlayable::subx}, {"Volume", nullptr, &QVPresetPlayable::volume},
    {"Panora", nullptr, &QVPresetPlayable::panora}, {"Fadio", nullptr, &QVPresetPlayable::fadio},
};

// The limit itself counts as near; a NaN on either side does not, as its comparison is false.
bool Near(double a, double b, double tolerance) { return std::fabs(a - b) <= tolerance; }

// The ends are exact: from + (to - from) may differ from to by rounding.
double Between(double from, double to, double x)
{
    if (x <= 0.0)
        return from;
    // With from 2 and to 10, x = 0.25 gives 4.
    return x >= 1.0 ? to : from + (to - from) * x;
}

// Plays, rewinds, forwards or scrubs.
bool IsMoving(QVObjectPlayable const& playable)
{
    return playable.IsUserPlay() || playable.IsUserRewind() || playable.IsUserForward() || playable.IsUserScrub();
}

// Neither the playable plays nor, for a sub, a multi-player above it moves.
bool IsAtRest(QVObjectPlayable const& playable)
{
    if (playable.IsUserPlay())
        return false;
    // What is not a sub needs only its own play flag clear; its rewinding or forwarding does not
    // count here.
    if (!QVPlayableKindIsSub(playable.GetKind()))
        return true;
    for (QVObjectPlayable const* up = playable.GetFLParentPlayable(); up != nullptr; up = up->GetFLParentPlayable())
        if (QVPlayableKindIsCursor(up->GetKind()) && IsMoving(*up))
            return false;
    return true;
}

}  // namespace

bool QVPresetPlayable::AreEqualScalars(QVPresetPlayable const& other) const
{
    // Time and span are left out, so playables that differ only in these count as equal.
    return Near(speed, other.speed, kScalarTolerance) && Near(wow, other.wow, kScalarTolerance) &&
           Near(subx, other.subx, kScalarTolerance) && Near(volume, other.volume, kVolumeTolerance) &&
           Near(panora, other.panora, kScalarTolerance) && Near(fadio, other.fadio, kScalarTolerance);
}

void QVPresetPlayable::FillWithInperpolatedScalars(QVPresetPlayable const& from, QVPresetPlayable const& to, double x)
{
    // Covers time and span too: a glide applied with the scalars bit uses the interpolated span
    // for a playing cursor.
    for (RealKey const& key : kRealKeys)
        this->*key.member = Between(from.*key.member, to.*key.member, x);
}

int QVPresetPlayable::ReadFromFile(AKFile const& file)
{
    int status = AKFileReadAKNodeID(file, &ID);
    // Stops at the first failure; members read before it keep their new values.
    for (unsigned int i = 0; status == 0 && i < sizeof(kRealKeys) / sizeof(kRealKeys[0]); ++i)
        status = AKFileReadFloat64(file, &(this->*kRealKeys[i].member));
    return status;
}

int QVPresetPlayable::WriteToFile(AKFile& file) const
{
    int status = AKFileWriteAKNodeID(file, ID);
    for (unsigned int i = 0; status == 0 && i < sizeof(kRealKeys) / sizeof(kRealKeys[0]); ++i)
        status = AKFileWriteFloat64(file, this->*kRealKeys[i].member);
    return status;
}

void QVPresetPlayable::ReadFromValue(AKDictionary const& dictionary)
{
    AKValueGetasAKNodeID(dictionary.GetValue(kKey_ID), &ID);
    for (RealKey const& key : kRealKeys) {
        double* member = &(this->*key.member);
        // The older name is tried only when the current one gives no number: with both present,
        // SpeedWow wins over Wow.
        if (!AKValueGetasFloat64(dictionary.GetValue(key.key), member, true) && key.fallback != nullptr)
            AKValueGetasFloat64(dictionary.GetValue(key.fallback), member, true);
    }
}

int QVPresetPlayable::WriteToValue(AKDictionary* dictionary) const
{
    int status = dictionary->SetValue(kKey_ID, AKValueSetasAKNodeID(ID));
    for (unsigned int i = 0; status == 0 && i < sizeof(kRealKeys) / sizeof(kRealKeys[0]); ++i)
        status = dictionary->SetValue(kRealKeys[i].key, AKValueSetasFloat64(this->*kRealKeys[i].member));
    return status;
}

void QVPlayableGetUserParamsAsPreset(QVObjectPlayable const& playable, QVPresetPlayable* entry)
{
    entry->link = const_cast<QVObjectPlayable*>(&playable);
    entry->ID = playable.GetID();
    entry->skip = false;
    entry->time = playable.GetUserTime();
    entry->span = playable.GetUserSpan();
    entry->speed = playable.GetUserSpeed();
    entry->wow = playable.GetUserSpeedWow();
    entry->subx = playable.GetUserSpeedSubx();
    entry->volume = playable.GetUserVolume();
    entry->panora = playable.GetUserPanora();
    entry->fadio = playable.GetUserFadio();
}

bool QVPlayableSetUserParamsFromPreset(QVObjectPlayable& playable, QVPresetPlayable const& entry,
                                       QVPresetApplyMode mode)
{
    QVPlayableKind const kind = playable.GetKind();
    bool const isCursor = QVPlayableKindIsCursor(kind);
    bool const isSequence = QVPlayableKindIsSequence(kind);
    bool changed = false;
    // Scrubbing blocks only time and span; the scalars below are still set.
    if (!playable.IsUserScrub()) {
        bool const timeStep = (mode & kQVPresetApplyTime) != 0 && IsAtRest(playable);
        // NAN takes the place of the value that is not being set.
        if (timeStep && playable.GetUserTime() != entry.time)
            changed |= playable.LowSetUserTimeAndSpan(entry.time, NAN, false);
        // A playing cursor is not at rest, yet takes its span along with the scalars, which lets
        // the span glide during a recall.
        bool const playingCursor = isCursor && playable.IsUserPlay() && (mode & kQVPresetApplyScalars) != 0;
        if ((isSequence || isCursor) && (timeStep || playingCursor)) {
            // Compared after the check, so a stored span that the check adjusts is not set again
            // once the playable holds the adjusted one.
            double const span = QVObjectPlayable::LowCheckSpanDuration(kind, entry.span);
            if (playable.GetUserSpan() != span)
                changed |= playable.LowSetUserTimeAndSpan(NAN, span, false);
        }
    }
    if ((mode & kQVPresetApplyScalars) != 0) {
        using C = QVPlayerControl;
        if (!isSequence) {
            // The |= runs the call whatever changed holds, so an earlier change does not suppress
            // a later setting.
            changed |= QVPlayerControlAct(playable, C::Speed, entry.speed);
            changed |= QVPlayerControlAct(playable, C::SpeedWow, entry.wow);
        }
        if (isCursor)
            changed |= QVPlayerControlAct(playable, C::SpeedSubx, entry.subx);
        changed |= QVPlayerControlAct(playable, C::Volume, entry.volume);
        changed |= QVPlayerControlAct(playable, C::Panora, entry.panora);
        changed |= QVPlayerControlAct(playable, C::Fadio, entry.fadio);
    }
    return changed;
}
