// The transforms with their parameters taken from the command's options.

#include "engine/tracks/QVTrackZxper.h"
#include "engine/tracks/QVTrackZxperRandom.h"

bool QVTrackZxperScale(QVTrackZoneArray* zones, AKTimeIntv part, AKDictionary const& options, bool allowExtend,
                       AKTimeIntv* result)
{
    QVTrackParamZxperScale param;
    param.SetupFromDictionary(options);
    // The type of param selects the typed overload; passing options on instead would call this
    // function again without end.
    return QVTrackZxperScale(zones, part, param, allowExtend, result);
}

bool QVTrackZxperRepeat(QVTrackZoneArray* zones, AKTimeIntv part, AKDictionary const& options, bool allowExtend,
                        AKTimeIntv* result)
{
    QVTrackParamZxperRepeat param;
    param.SetupFromDictionary(options);
    // On success the result covers the inserted copies, so it starts at part.end.
    return QVTrackZxperRepeat(zones, part, param, allowExtend, result);
}

bool QVTrackZxperMingle(QVTrackZoneArray* zones, AKTimeIntv part, AKDictionary const& options, bool allowExtend,
                        AKTimeIntv* result)
{
    QVTrackParamZxperMingle param;
    param.SetupFromDictionary(options);
    // Left unseeded, so equal options may cut differently on each call; repeatable draws need the
    // overload taking a seeded generator.
    QVTrackZxperRandom random;
    return QVTrackZxperMingle(zones, part, param, allowExtend, random, result);
}

bool QVTrackZxperStretch(QVTrackZoneArray* zones, AKTimeIntv part, AKDictionary const& options, bool allowExtend,
                         AKTimeIntv* result)
{
    QVTrackParamZxperStretch param;
    param.SetupFromDictionary(options);
    // A windowStep of 0 would make the window estimate there infinite, which is refused.
    return QVTrackZxperStretch(zones, part, param, allowExtend, result);
}
