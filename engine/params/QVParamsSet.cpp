// Setting one parameter of one object: the request becomes the object's own
// user operation, through the controls table of playables or of tracks
// wherever the row is one of its controls; the operation limits the value,
// and whether it changed is not passed on.

#include "engine/objects/QVObjectSequence.h"
#include "engine/tracks/QVObjectTrack.h"
#include "engine/params/QVParams.h"
#include "engine/params/internal/QVParamControlRow.h"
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

// A control's value from the request, by the row's kind.
double ControlValue(QVParamControlRow const& row, QVParamInfo const& info, QVParamValue const& value)
{
    switch (row.value) {
    case QVParamControlValue::Real:
        return value.real;
    case QVParamControlValue::WithinRow:
        return WithinRow(info, value.real);
    case QVParamControlValue::Flag:
        return value.flag;
    case QVParamControlValue::One:
        return 1.0;
    case QVParamControlValue::Nothing:
        break;
    }
    return 0.0;
}

bool SetSpanIntv(QVObjectPlayable* playable, QVParamInfo const& info, unsigned int, QVParamValue const& value, double y)
{
    double const begin = WithinRow(info, value.real);
    double const end = WithinRow(info, y);
    playable->LowSetUserTimeAndSpan(0.5 * (begin + end), end - begin, false);
    return true;
}

bool SetPluginParam(QVObjectPlayable* playable, QVParamInfo const& info, unsigned int index, QVParamValue const& value,
                    double)
{
    // Plug-in parameters are normalised: nothing outside 0..1 reaches one.
    playable->SetPluginParameter(index, std::min(std::max(value.real, info.GetMin()), info.GetMax()));
    return true;
}

// The rows of a playable that are no control: the time and span set
// together, and plug-in parameters.
struct OwnSetRow {
    unsigned int id;
    bool (*set)(QVObjectPlayable* playable, QVParamInfo const& info, unsigned int index, QVParamValue const& value,
                double y);
};

OwnSetRow const kOwnSetRows[] = {
    {kQVPrmID_SpanIntv, SetSpanIntv},
    {kQVPrmID_PluginParam, SetPluginParam},
};

// The answer of a request is true whether or not the value changed.
bool SetPlayable(QVObjectPlayable* playable, QVParamInfo const& info, unsigned int index, QVParamValue const& value,
                 double y)
{
    if (QVParamControlRow const* row = QVParamFindControlRow(info.GetID())) {
        QVPlayerControlAct(*playable, row->control, ControlValue(*row, info, value));
        return true;
    }
    for (OwnSetRow const& row : kOwnSetRows) {
        if (row.id == info.GetID())
            return row.set(playable, info, index, value, y);
    }
    return playable->IsKindOfT<QVObjectSequence>() &&
           QVParamSetPreset(static_cast<QVObjectSequence*>(playable), info.GetID(), index, value.real);
}

bool SetTrack(QVObjectTrack* track, QVParamInfo const& info, QVParamValue const& value)
{
    QVParamTrackControlRow const* const row = QVParamFindTrackControlRow(info.GetID());
    if (row == nullptr)
        return false;
    QVTrackControlAct(*track, row->control, row->flag ? static_cast<double>(value.flag) : value.real);
    return true;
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
