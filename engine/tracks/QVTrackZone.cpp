/*
 * Maps a stretch of a provider's source to a place on a track, with a scale whose sign gives the
 * direction. A new zone has a source interval and a scale; UpdateZoneLocalTime then gives it its
 * local and outer intervals, which the conversions and cuts between local and source time need.
 * Source intervals run forwards even in reversed zones, so each conversion mirrors them where the
 * scale is negative. Files and values carry only the provider id, source interval and scale, so
 * local times have to be worked out again after reading.
 */
#include "engine/tracks/QVTrackZone.h"

#include "foundation/values/AKDictionary.h"
#include "foundation/files/ATNumbersLow.h"
#include "foundation/values/AKValueTyped.h"

#include <algorithm>
#include <cmath>
#include <utility>

QVTrackZone const kQVNullTrackZone;

// A negative duration gives an empty zone at begin, whereas MakeSafe turns it into a reversed one.
QVTrackZone QVTrackZone::Make(QVProviderID id, double begin, double duration)
{
    return QVTrackZone(nullptr, id, {begin, begin + std::max(0.0, duration)}, 1.0, kAKNullTimeIntv);
}

QVTrackZone QVTrackZone::MakeSafe(QVProviderID id, double begin, double duration, double scale)
{
    if (duration >= 0.0)
        return QVTrackZone(nullptr, id, {begin, begin + duration}, scale, kAKNullTimeIntv);
    // A negative duration runs back from begin: begin 5, duration -2 and scale 1 give the source
    // [3, 5] with scale -1.
    return QVTrackZone(nullptr, id, {begin + duration, begin}, -scale, kAKNullTimeIntv);
}

QVTrackZone QVTrackZone::MakeSilence(double duration)
{
    return QVTrackZone(nullptr, kQVNullProviderID, {0.0, duration}, 1.0, kAKNullTimeIntv);
}

double QVTrackZone::GetDuration() const { return std::fabs(GetSourceDuration() * mScale); }

bool QVTrackZone::operator==(QVTrackZone const& other) const
{
    return mProvider == other.mProvider && mProviderID == other.mProviderID && mSourceIntv == other.mSourceIntv &&
           mScale == other.mScale && mLocalIntv == other.mLocalIntv && mOuterIntv == other.mOuterIntv;
}

double QVTrackZone::GetSourceTimeFromLocalTime(double time) const
{
    // A reversed zone starts at its source end. With local [10, 14], source [2, 4] and scale -2,
    // time 10 gives 4 and time 14 gives 2. Times outside the zone are extrapolated, not clipped.
    return (time - mLocalIntv.beg) / mScale + (mScale > 0.0 ? mSourceIntv.beg : mSourceIntv.end);
}

// For a reversed zone the result runs backwards, its beg above its end; the clipped variant below
// returns it in order.
AKTimeIntv QVTrackZone::GetSourceTimeIntvFromLocalTimeIntv(AKTimeIntv intv) const
{
    return {GetSourceTimeFromLocalTime(intv.beg), GetSourceTimeFromLocalTime(intv.end)};
}

AKTimeIntv QVTrackZone::GetClippedLocalTimeIntv(AKTimeIntv intv) const
{
    AKTimeIntv const clip = {std::max(intv.beg, mLocalIntv.beg), std::min(intv.end, mLocalIntv.end)};
    // An interval that only touches the zone gives a clip of no length, not the null interval.
    return clip.beg > clip.end ? kAKNullTimeIntv : clip;
}

AKTimeIntv QVTrackZone::GetClippedSourceTimeIntvFromLocalTimeIntv(AKTimeIntv intv) const
{
    AKTimeIntv const clip = GetClippedLocalTimeIntv(intv);
    double const localLength = mLocalIntv.end - mLocalIntv.beg;
    // Also covers "no clip" and a zone of no length, so nothing divides by 0.
    if (!(clip.end - clip.beg > 0.0) || !(localLength > 0.0))
        return kAKNullTimeIntv;

    // The whole zone, reversed or not, is its source exactly (mirroring it
    // through a sum would round).
    if (clip == mLocalIntv)
        return mSourceIntv;
    // Works from the ratio of the lengths, not from mScale. With source [2, 4] and local [10, 14],
    // the clip [10, 11] gives [2, 2.5].
    double const sourceLength = mSourceIntv.end - mSourceIntv.beg;
    AKTimeIntv const source = {mSourceIntv.beg + sourceLength * (clip.beg - mLocalIntv.beg) / localLength,
                               mSourceIntv.beg + sourceLength * (clip.end - mLocalIntv.beg) / localLength};
    if (!IsReversed())
        return source;
    // Mirroring swaps the two ends, which keeps the result in order: the same clip in a reversed
    // zone gives [6 - 2.5, 6 - 2] = [3.5, 4].
    double const mirror = mSourceIntv.beg + mSourceIntv.end;
    return {mirror - source.end, mirror - source.beg};
}

// Cuts the zone down to a local interval, keeping provider and scale. An interval that is
// backwards or reaches outside the zone is refused with the null zone, not clipped.
QVTrackZone QVTrackZone::GetShrunkRest(AKTimeIntv intv) const
{
    if (intv.end < intv.beg || intv.beg < mLocalIntv.beg || intv.end > mLocalIntv.end)
        return kQVNullTrackZone;

    double const localLength = mLocalIntv.end - mLocalIntv.beg;
    // The source at a fraction of the zone; the ends exactly, so that pieces
    // cut at the zone's own bounds keep its source bounds to the bit.
    auto sourceAt = [this](double fraction) {
        if (fraction <= 0.0)
            return mSourceIntv.beg;
        if (fraction >= 1.0)
            return mSourceIntv.end;
        return mSourceIntv.beg + fraction * (mSourceIntv.end - mSourceIntv.beg);
    };
    // A zone of no length keeps both fractions at 0, which avoids a division by 0 and leaves an
    // empty source.
    double f0 = 0.0;
    double f1 = 0.0;
    if (localLength > 0.0) {
        f0 = (intv.beg - mLocalIntv.beg) / localLength;
        f1 = (intv.end - mLocalIntv.beg) / localLength;
    }
    QVTrackZone rest = *this;
    rest.mLocalIntv = intv;
    // Reversed zones count the fractions from the source end: for the first quarter of source [2,
    // 4], f0 = 0 and f1 = 0.25 give [3.5, 4].
    if (mScale >= 0.0)
        rest.mSourceIntv = {sourceAt(f0), sourceAt(f1)};
    else
        rest.mSourceIntv = {sourceAt(1.0 - f1), sourceAt(1.0 - f0)};
    return rest;
}

// Places the zone at *time and moves *time to its end, so calling it on zones in list order lays
// them end to end.
void QVTrackZone::UpdateZoneLocalTime(double* time, double fade)
{
    mLocalIntv.beg = *time;
    *time += GetDuration();
    mLocalIntv.end = *time;
    // A zone of 1 s at 2 with a fade of 0.1 gets the outer interval [1.95, 3.05]. A shorter one,
    // [2, 2.04], is widened around its middle to [1.92, 2.12]. Both formulas agree when the
    // duration equals the fade.
    if (mLocalIntv.end - mLocalIntv.beg >= fade) {
        mOuterIntv = {mLocalIntv.beg - fade / 2.0, mLocalIntv.end + fade / 2.0};
    } else {
        double const middle = (mLocalIntv.beg + mLocalIntv.end) / 2.0;
        mOuterIntv = {middle - fade, middle + fade};
    }
}

int QVTrackZone::ReadFromFile(AKFile const& file)
{
    // Reads into locals first, so that a failed read leaves the zone unchanged. The order must
    // stay that of WriteToFile.
    QVProviderID id = kQVNullProviderID;
    AKTimeIntv source = kAKNullTimeIntv;
    double scale = 1.0;
    int status = AKFileReadQVProviderID(file, &id, 0);
    if (status == 0)
        status = AKFileReadFloat64(file, &source.beg);
    if (status == 0)
        status = AKFileReadFloat64(file, &source.end);
    if (status == 0)
        status = AKFileReadFloat64(file, &scale);
    if (status != 0)
        return status;
    // The provider pointer belongs to the old id, so it is dropped when the id changes and kept
    // otherwise.
    if (id != mProviderID) {
        mProviderID = id;
        mProvider = nullptr;
    }
    mSourceIntv = source;
    mScale = scale;
    return 0;
}

int QVTrackZone::WriteToFile(AKFile& file) const
{
    int status = AKFileWriteQVProviderID(file, mProviderID, 0);
    if (status == 0)
        status = AKFileWriteFloat64(file, mSourceIntv.beg);
    if (status == 0)
        status = AKFileWriteFloat64(file, mSourceIntv.end);
    if (status == 0)
        status = AKFileWriteFloat64(file, mScale);
    return status;
}

// Updates the zone in place and answers 0 in every case; a value without a dictionary, or with an
// empty one, changes nothing.
int QVTrackZone::ReadFromValue(AKValue const& value, bool convert)
{
    AKDictionary const* dictionary = value.GetasAKDictionary();
    if (dictionary == nullptr || dictionary->IsEmpty())
        return 0;
    QVProviderID id = mProviderID;
    if (AKValueGetasQVProviderID(dictionary->GetValue(kKey_SrcProviderID), &id) && id != mProviderID) {
        mProviderID = id;
        mProvider = nullptr;
    }
    AKValueGetasFloat64(dictionary->GetValue(kKey_SrcTimeBeg), &mSourceIntv.beg, convert);
    AKValueGetasFloat64(dictionary->GetValue(kKey_SrcTimeEnd), &mSourceIntv.end, convert);
    AKValueGetasFloat64(dictionary->GetValue(kKey_CoeffScale), &mScale, convert);
    return 0;
}

void QVTrackZone::WriteToValue(AKValue* value) const
{
    AKDictionary dictionary;
    dictionary.SetValue(kKey_SrcProviderID, AKValueSetasQVProviderID(mProviderID));
    dictionary.SetValue(kKey_SrcTimeBeg, AKValueSetasFloat64(mSourceIntv.beg));
    dictionary.SetValue(kKey_SrcTimeEnd, AKValueSetasFloat64(mSourceIntv.end));
    dictionary.SetValue(kKey_CoeffScale, AKValueSetasFloat64(mScale));
    value->SetasAKDictionary(std::move(dictionary));
}
