// The parameter rows that end in the transport moves of the playables.

#include "engine/objects/QVObjectPlayable.h"
#include "engine/objects/QVPlayerControlInfo.h"
#include "engine/params/internal/QVParamValue.h"

// Translates the ID into a player control and lets QVPlayerControlAct carry it out. These moves
// take no value, so x matters to the relative time only.
bool QVParamSetTransport(QVObjectPlayable* playable, unsigned int id, double x)
{
    using C = QVPlayerControl;
    // Has no initial value: each case must either set it before its break or return.
    C control;
    switch (id) {
    case kQVPrmID_ToBegin:
        control = C::ToBegin;
        break;
    case kQVPrmID_ToEnd:
        control = C::ToEnd;
        break;
    case kQVPrmID_PeekPhases:
        control = C::PeekPhases;
        break;
    case kQVPrmID_PokePhases:
        control = C::PokePhases;
        break;
    case kQVPrmID_SpeedLess:
        control = C::Slower;
        break;
    case kQVPrmID_SpeedMore:
        control = C::Faster;
        break;
    // Takes a value and has its own operation, so it returns before the shared call below.
    case kQVPrmID_RelaTime:
        playable->SetUserRelaTime(x);
        return true;
    default:
        return false;
    }
    QVPlayerControlAct(*playable, control, 0.0);
    return true;
}

bool QVParamGetTransport(QVObjectPlayable const* playable, unsigned int id, double* x)
{
    // The moves have nothing to read back; x is then left as it was.
    if (id != kQVPrmID_RelaTime)
        return false;
    *x = playable->GetUserRelaTime();
    return true;
}
