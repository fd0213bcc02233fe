/*
 * Ties each player control to a table row holding an action, a reader for the value to show and
 * the stamp that tells of a change. The functions at the end find the row by the control's number,
 * so callers handle buttons, flags and continuous values alike, as doubles. The reader is null for
 * controls without a state to show, such as Stop or Faster, and must be tested before it is
 * called.
 */
#include "engine/objects/QVPlayerControlInfo.h"

#include "engine/objects/QVPlayableViewState.h"

namespace {

// The value 2 asks a flag setter to toggle.
constexpr unsigned int kToggle = 2;

// Whatever is not 0 counts as set, so 0.5 and -1 both give 1. So does 2: a control that uses Flag
// directly, such as Loop, is set by 2 and not toggled, while one that uses Request, such as Mute,
// toggles from 2 upwards.
unsigned int Flag(double value) { return value != 0.0 ? 1u : 0u; }
// A flag request as the user operations take it: 0 clears, 1 sets, 2 toggles.
unsigned int Request(double value) { return value >= 2.0 ? kToggle : Flag(value); }
// Flags are shown as the same 0 and 1 that Flag and Request take, so for Loop or Mute a value read
// can be sent back to restore the state.
double Shown(bool flag) { return flag ? 1.0 : 0.0; }

using P = QVObjectPlayable;
using S = QVPlayerControlStamp;
using C = QVPlayerControl;

// In the order of QVPlayerControl.
QVPlayerControlInfo const kInfos[] = {
    {C::ToBegin, [](P& p, double) { return p.DoUserToBegin(); }, nullptr, S::State},
    {C::Rewind, [](P& p, double) { return p.SetUserRewind(kToggle); },
     [](P const& p) { return Shown(p.IsUserRewind()); }, S::State},
    {C::Play, [](P& p, double) { return p.SetUserPlay(kToggle); },
     [](P const& p) { return p.IsUserScrub()              ? 2.0
                             : QVPlayableViewIsRunning(p) ? 1.0
                                                          : 0.0; }, S::State},
    {C::Forward, [](P& p, double) { return p.SetUserForward(kToggle); },
     [](P const& p) { return Shown(p.IsUserForward()); }, S::State},
    {C::ToEnd, [](P& p, double) { return p.DoUserToEnd(); }, nullptr, S::State},
    {C::Stop, [](P& p, double) { return p.SetUserPlay(0); }, nullptr, S::State},
    {C::Loop, [](P& p, double v) { return p.SetUserLoop(Flag(v)); }, [](P const& p) { return Shown(p.IsUserLoop()); },
     S::State},
    {C::Time, [](P& p, double v) { return p.LowSetUserTimeAndSpan(v, p.GetUserSpan(), false); },
     [](P const& p) { return p.GetUserTime(); }, S::State},
    {C::Span, [](P& p, double v) { return p.LowSetUserTimeAndSpan(p.GetUserTime(), v, false); },
     [](P const& p) { return p.GetUserSpan(); }, S::State},
    {C::Mute, [](P& p, double v) { return p.SetUserMute(Request(v)); },
     [](P const& p) { return Shown(p.IsUserMute()); }, S::State},
    {C::Solo, [](P& p, double v) { return p.SetUserSolo(Request(v)); },
     [](P const& p) { return Shown(p.IsUserSolo()); }, S::State},
    {C::Volume, [](P& p, double v) { return p.SetUserVolume(v); }, [](P const& p) { return p.GetUserVolume(); },
     S::State},
    {C::Gain, [](P& p, double v) { return p.SetUserGain(v); }, [](P const& p) { return p.GetUserGain(); }, S::State},
    {C::Panora, [](P& p, double v) { return p.SetUserPanora(v); }, [](P const& p) { return p.GetUserPanora(); },
     S::State},
    {C::Fadio, [](P& p, double v) { return p.SetUserFadio(v); }, [](P const& p) { return p.GetUserFadio(); }, S::State},
    {C::Speed, [](P& p, double v) { return p.SetUserSpeed(v); }, [](P const& p) { return p.GetUserSpeed(); }, S::State},
    {C::Reverse, [](P& p, double) { return p.DoUserSpeedSens(); },
     [](P const& p) { return Shown(p.GetUserSpeed() < 0.0); }, S::State},
    {C::Slower, [](P& p, double) { return p.DoUserSpeedMoreOrLess(-1); }, nullptr, S::State},
    {C::Faster, [](P& p, double) { return p.DoUserSpeedMoreOrLess(1); }, nullptr, S::State},
    {C::SpeedWow, [](P& p, double v) { return p.SetUserSpeedWow(v); }, [](P const& p) { return p.GetUserSpeedWow(); },
     S::State},
    {C::SpeedSubx, [](P& p, double v) { return p.SetUserSpeedSubx(v); },
     [](P const& p) { return p.GetUserSpeedSubx(); }, S::State},
    {C::Phase, [](P& p, double v) { return p.SetUserPhase(v); }, [](P const& p) { return p.GetUserPhase(); }, S::State},
    {C::Stated, [](P& p, double v) { return p.SetUserStated(Flag(v)); },
     [](P const& p) { return Shown(p.IsUserStated()); }, S::State},
    {C::PeekPhases, [](P& p, double) { return p.DoUserPeekPhases(); }, nullptr, S::State},
    {C::PokePhases, [](P& p, double) { return p.DoUserPokePhases(); }, nullptr, S::State},
    {C::PluginBypass, [](P& p, double v) { return p.SetPluginBypass(Request(v)); },
     [](P const& p) { return Shown(p.IsPluginBypass()); }, S::Plugin},
    {C::PluginShow, [](P& p, double) { return p.ShowPluginWindow(true); }, nullptr, S::Plugin},
    {C::PlayTo, [](P& p, double v) { return p.SetUserPlay(Request(v)); },
     [](P const& p) { return Shown(p.IsUserPlay()); }, S::State},
    {C::RewindTo, [](P& p, double v) { return p.SetUserRewind(Request(v)); },
     [](P const& p) { return Shown(p.IsUserRewind()); }, S::State},
    {C::ForwardTo, [](P& p, double v) { return p.SetUserForward(Request(v)); },
     [](P const& p) { return Shown(p.IsUserForward()); }, S::State},
    {C::ScrubTo, [](P& p, double v) { return p.SetUserScrubMode(Request(v)); },
     [](P const& p) { return Shown(p.IsUserScrub()); }, S::State},
    {C::RelaTime, [](P& p, double v) { return p.SetUserRelaTime(v); }, [](P const& p) { return p.GetUserRelaTime(); },
     S::State},
};

// This checks the number of rows, not their order. Since rows are found by position, two swapped
// rows would still compile and give each control the other's action; a new control needs its row
// at the place it has in the enumeration.
static_assert(sizeof(kInfos) / sizeof(kInfos[0]) == static_cast<std::size_t>(C::Count), "one entry per control");

}  // namespace

QVPlayerControlInfo const& QVPlayerControlGetInfo(QVPlayerControl control)
{
    auto const index = static_cast<std::size_t>(control);
    // A number outside the table falls back to row 0, so the reference returned is bound to an
    // existing entry.
    return kInfos[index < static_cast<std::size_t>(C::Count) ? index : 0];
}

// What the value means depends on the row. Volume and its like pass it on; buttons ignore it, so
// Play toggles even with 0, whereas PlayTo with 0 clears the play flag. Time and Span share one
// operation: each changes its own half and sends the other back as it reads at that moment. The
// result is the one the user operation gives.
bool QVPlayerControlAct(QVObjectPlayable& playable, QVPlayerControl control, double value)
{
    return QVPlayerControlGetInfo(control).act(playable, value);
}

unsigned int QVPlayerControlGetStamp(QVObjectPlayable const& playable, QVPlayerControl control)
{
    // The plug-in rows have a stamp of their own, so a caller that remembers a stamp must compare
    // it with one fetched for the same control, or at least for one of the same stamp kind.
    return QVPlayerControlGetInfo(control).stamp == S::Plugin ? playable.GetPluginStamp() : playable.GetStateStamp();
}
