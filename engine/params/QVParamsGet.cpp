// Reading one parameter of one object: what its control shows wherever the
// row is a control of the controls tables; otherwise the derived intervals
// and durations, what plays in real time, and plug-in parameters.

#include "engine/objects/QVObjectPlayable.h"
#include "engine/objects/QVObjectSequence.h"
#include "engine/objects/QVPlayableViewState.h"
#include "engine/tracks/QVObjectTrack.h"
#include "engine/params/QVParams.h"
#include "engine/params/internal/QVParamControlRow.h"
#include "engine/params/internal/QVParamValue.h"

namespace {

// Every reader answers in doubles, so a yes or no becomes 1 or 0. A reader with a single value
// leaves y alone, and it then stays at the 0 that GetObjectParameter starts from.
bool GetPlayRT(QVObjectPlayable const* playable, unsigned int, double* x, double*)
{
    *x = QVPlayableViewIsRunning(*playable) ? 1.0 : 0.0;
    return true;
}

bool GetSpeedRT(QVObjectPlayable const* playable, unsigned int, double* x, double*)
{
    *x = QVPlayableViewMotionSpeed(*playable);
    return true;
}

// The user time is the middle of the span, so time 10 with span 4 reads as 8 to 12. SetSpanIntv
// does the reverse, storing the middle and the length; the two must change together.
bool GetSpanIntv(QVObjectPlayable const* playable, unsigned int, double* x, double* y)
{
    *x = playable->GetUserTime() - 0.5 * playable->GetUserSpan();
    *y = *x + playable->GetUserSpan();
    return true;
}

// Sequences only (the rows' targets say so).
bool GetFullIntv(QVObjectPlayable const* playable, unsigned int, double* x, double* y)
{
    AKTimeIntv const full = static_cast<QVObjectSequence const*>(playable)->GetFLFullIntv();
    *x = full.beg;
    *y = full.end;
    return true;
}

// The cast is unchecked here too and relies on the target mask tested in GetObjectParameter.
bool GetDuration(QVObjectPlayable const* playable, unsigned int, double* x, double*)
{
    AKTimeIntv const full = static_cast<QVObjectSequence const*>(playable)->GetFLFullIntv();
    *x = full.end - full.beg;
    return true;
}

// GetObjectParameter has already made sure that a plug-in instance exists.
bool GetPluginParam(QVObjectPlayable const* playable, unsigned int index, double* x, double*)
{
    *x = playable->GetPluginParameter(index);
    return true;
}

// The rows of a playable that are no control: what plays in real time, the
// derived intervals and durations, and plug-in parameters.
struct OwnGetRow {
    unsigned int id;
    bool (*get)(QVObjectPlayable const* playable, unsigned int index, double* x, double* y);
};

// A row added here is reached only if kTargets also names the class in its get mask.
OwnGetRow const kOwnGetRows[] = {
    {kQVPrmID_PlayRT, GetPlayRT},     {kQVPrmID_SpeedRT, GetSpeedRT},   {kQVPrmID_SpanIntv, GetSpanIntv},
    {kQVPrmID_FullIntv, GetFullIntv}, {kQVPrmID_Duration, GetDuration}, {kQVPrmID_PluginParam, GetPluginParam},
};

// Asks the controls table first, then the readers above, then the presets; false when none of them
// knows the ID.
bool GetPlayable(QVObjectPlayable const* playable, unsigned int id, unsigned int index, double* x, double* y)
{
    if (QVParamControlRow const* row = QVParamFindControlRow(id)) {
        // A control that only acts shows nothing to read, so the request ends here unanswered.
        if (!row->readable)
            return false;
        *x = QVPlayerControlGetInfo(row->control).read(*playable);
        return true;
    }
    for (OwnGetRow const& row : kOwnGetRows) {
        if (row.id == id)
            return row.get(playable, index, x, y);
    }
    // The class is tested before the cast, because any playable can get this far.
    return playable->IsKindOfT<QVObjectSequence>() &&
           QVParamGetPreset(static_cast<QVObjectSequence const*>(playable), id, x);
}

bool GetTrack(QVObjectTrack const* track, unsigned int id, double* x, double* y)
{
    if (QVParamTrackControlRow const* row = QVParamFindTrackControlRow(id)) {
        *x = QVTrackControlRead(*track, row->control);
        return true;
    }
    if (id != kQVPrmID_TrackFullIntv && id != kQVPrmID_TrackDuration)
        return false;
    // The duration is the length of this same interval, so 2 to 5 reads as 3 in x, with y left at
    // 0.
    AKTimeIntv const full = track->GetTrackTimeIntv();
    if (id == kQVPrmID_TrackDuration) {
        *x = full.end - full.beg;
    } else {
        *x = full.beg;
        *y = full.end;
    }
    return true;
}

}  // namespace

bool QVParams::GetObjectParameter(AKObject const* object, unsigned int id, unsigned int index, double* x, double* y,
                                  QVPrmType* type)
{
    QVParamInfo const& info = GetByID(id);
    if (info.IsNull())
        return false;
    // Local values give the readers somewhere to write even when the caller passes null outputs.
    double valueX = 0.0;
    double valueY = 0.0;
    bool answered = false;

    // A null object gets the none target, which no row's mask names, so nothing below dereferences
    // it.
    QVParamTargets const target = QVParamTargetOf(object);
    if ((QVParamGetTargets(id) & target) != 0) {
        if (target == kQVParamTargetTrack) {
            answered = GetTrack(static_cast<QVObjectTrack const*>(object), id, &valueX, &valueY);
        } else {
            // With the track ruled out, the targets left in the masks are all playables, which
            // makes this cast valid.
            auto const* playable = static_cast<QVObjectPlayable const*>(object);
            bool const pluginRow = id == kQVPrmID_PluginBypass || id == kQVPrmID_PluginParam;
            if (!pluginRow || playable->GetPluginInstance() != nullptr)
                answered = GetPlayable(playable, id, index, &valueX, &valueY);
        }
        // Discards whatever a reader may have written before it refused.
        if (!answered)
            valueX = valueY = 0.0;
    }
    // From here the outputs are written even without an answer, so the caller must go by the
    // result to tell a real 0 from none.
    if (x != nullptr)
        *x = valueX;
    if (y != nullptr)
        *y = valueY;
    if (type != nullptr)
        *type = info.GetType();
    return answered;
}
