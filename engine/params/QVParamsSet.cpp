// Setting one parameter of one object: the request becomes the object's own
// user operation, through the controls table of playables or of tracks
// wherever the row is one of its controls; the operation limits the value,
// and whether it changed is not passed on.

#include "engine/objects/QVObjectSequence.h"
#include "engine/objects/QVPlayerControlInfo.h"
#include "engine/tracks/QVObjectTrack.h"
#include "engine/tracks/QVTrackControls.h"
#include "engine/params/QVParams.h"
#include "engine/params/internal/QVParamValue.h"

#include <algorithm>
#include <cmath>

namespace {

// Times and spans are kept within the rows' far bounds, so that the middle
// and the length of an interval of two far ends are still numbers.
double WithinRow(QVParamInfo const& info, double x)
{
    double const far = std::max(std::fabs(info.GetMin()), std::fabs(info.GetMax()));
    return std::min(std::max(x, -far), far);
}

// The user value behind a row, set through the playables' table of controls
// like every other surface sets it; the answer of a request is true whether
// or not the value changed.
bool Act(QVObjectPlayable* playable, QVPlayerControl control, double value)
{
    QVPlayerControlAct(*playable, control, value);
    return true;
}

bool SetPlayable(QVObjectPlayable* playable, QVParamInfo const& info, unsigned int index, QVParamValue const& value,
                 double y)
{
    using C = QVPlayerControl;
    double const x = value.real;
    double const flag = value.flag;
    switch (info.GetID()) {
    case kQVPrmID_Start:
        playable->SetUserPlay(1);
        return true;
    case kQVPrmID_Stop:
        return Act(playable, C::Stop, 0.0);
    case kQVPrmID_Play:
        playable->SetUserPlay(value.flag);
        return true;
    case kQVPrmID_Scrub:
        playable->SetUserScrubMode(value.flag);
        return true;
    case kQVPrmID_Loop:
        return Act(playable, C::Loop, flag);
    case kQVPrmID_Stated:
        return Act(playable, C::Stated, flag);
    case kQVPrmID_Rewind:
        playable->SetUserRewind(value.flag);
        return true;
    case kQVPrmID_Forward:
        playable->SetUserForward(value.flag);
        return true;
    case kQVPrmID_Phase:
        return Act(playable, C::Phase, x);
    case kQVPrmID_Time:
        return Act(playable, C::Time, WithinRow(info, x));
    case kQVPrmID_Span:
        return Act(playable, C::Span, WithinRow(info, x));
    case kQVPrmID_SpanIntv: {
        double const begin = WithinRow(info, x);
        double const end = WithinRow(info, y);
        playable->LowSetUserTimeAndSpan(0.5 * (begin + end), end - begin, false);
        return true;
    }
    case kQVPrmID_Speed:
        return Act(playable, C::Speed, x);
    case kQVPrmID_SpeedWow:
        return Act(playable, C::SpeedWow, x);
    case kQVPrmID_SpeedSubx:
        return Act(playable, C::SpeedSubx, x);
    case kQVPrmID_SpeedSens:
        return Act(playable, C::Reverse, 0.0);
    case kQVPrmID_Mute:
        return Act(playable, C::Mute, flag);
    case kQVPrmID_Solo:
        return Act(playable, C::Solo, flag);
    case kQVPrmID_Volume:
        return Act(playable, C::Volume, x);
    case kQVPrmID_Gain:
        return Act(playable, C::Gain, x);
    case kQVPrmID_Panora:
        return Act(playable, C::Panora, x);
    case kQVPrmID_Fadio:
        return Act(playable, C::Fadio, x);
    case kQVPrmID_PluginBypass:
        return Act(playable, C::PluginBypass, flag);
    case kQVPrmID_PluginParam:
        // Plug-in parameters are normalised: nothing outside 0..1 reaches one.
        playable->SetPluginParameter(index, std::min(std::max(x, info.GetMin()), info.GetMax()));
        return true;
    default:
        if (playable->IsKindOfT<QVObjectSequence>() &&
            QVParamSetPreset(static_cast<QVObjectSequence*>(playable), info.GetID(), index, x))
            return true;
        return QVParamSetTransport(playable, info.GetID(), x);
    }
}

bool SetTrack(QVObjectTrack* track, QVParamInfo const& info, QVParamValue const& value)
{
    using C = QVTrackControl;
    double const flag = value.flag;
    switch (info.GetID()) {
    case kQVPrmID_Volume:
    case kQVPrmID_TrackVolume:
        QVTrackControlAct(*track, C::Volume, value.real);
        return true;
    case kQVPrmID_Gain:
    case kQVPrmID_TrackGain:
        QVTrackControlAct(*track, C::Gain, value.real);
        return true;
    case kQVPrmID_TrackRouteMixIn:
        QVTrackControlAct(*track, C::RouteMixIn, flag);
        return true;
    case kQVPrmID_TrackRouteFillOut:
        QVTrackControlAct(*track, C::RouteFillOut, flag);
        return true;
    case kQVPrmID_TrackRouteOffset:
        QVTrackControlAct(*track, C::RouteOffset, flag);
        return true;
    default:
        return false;
    }
}

bool IsPluginRow(unsigned int id) { return id == kQVPrmID_PluginBypass || id == kQVPrmID_PluginParam; }

}  // namespace

bool QVParams::SetObjectParameter(AKObject* object, unsigned int id, unsigned int index, double x, double y,
                                  bool strict, bool* wrongValue)
{
    if (wrongValue != nullptr)
        *wrongValue = false;
    QVParamInfo const& info = GetByID(id);
    if (info.IsNull() || object == nullptr)
        return false;

    QVParamTargets const target = QVParamTargetOf(object);
    if ((QVParamSetTargets(id) & target) == 0)
        return false;
    if (IsPluginRow(id) && static_cast<QVObjectPlayable*>(object)->GetPluginInstance() == nullptr)
        return false;

    QVParamValue value;
    if (!QVParamCheckValue(info, x, strict, &value) || (info.GetType() == kQVPrmTypeInterval && !std::isfinite(y))) {
        if (wrongValue != nullptr)
            *wrongValue = true;
        return false;
    }

    if (target == kQVParamTargetTrack)
        return SetTrack(static_cast<QVObjectTrack*>(object), info, value);
    return SetPlayable(static_cast<QVObjectPlayable*>(object), info, index, value, y);
}
