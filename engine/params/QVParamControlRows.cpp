/*
 * Translates parameter IDs into the controls they drive on a player or on a track. Each target has
 * its own constant table, and both lookups run the same linear search, returning a pointer into
 * the table or null when the ID has no row. An ID may stand in both tables: kQVPrmID_Volume gives
 * the player's volume in one and the track's in the other, so the caller must pick the lookup that
 * fits its target.
 */
#include "engine/params/internal/QVParamControlRow.h"

#include "engine/params/QVParamInfo.h"

namespace {

using Ctl = QVPlayerControl;
using Val = QVParamControlValue;
using TrackCtl = QVTrackControl;

// Several parameters may share a control: Start and Play both lead to PlayTo but differ in the
// kind of value. IDs left out, such as PlayRT, SpanIntv or PresetCall, are answered with null.
QVParamControlRow const kRows[] = {
    {kQVPrmID_Start, Ctl::PlayTo, Val::One, false},
    {kQVPrmID_Stop, Ctl::Stop, Val::Nothing, false},
    {kQVPrmID_Play, Ctl::PlayTo, Val::Flag, true},
    {kQVPrmID_Scrub, Ctl::ScrubTo, Val::Flag, true},
    {kQVPrmID_Loop, Ctl::Loop, Val::Flag, true},
    {kQVPrmID_Stated, Ctl::Stated, Val::Flag, true},
    {kQVPrmID_Rewind, Ctl::RewindTo, Val::Flag, true},
    {kQVPrmID_Forward, Ctl::ForwardTo, Val::Flag, true},
    {kQVPrmID_ToBegin, Ctl::ToBegin, Val::Nothing, false},
    {kQVPrmID_ToEnd, Ctl::ToEnd, Val::Nothing, false},
    {kQVPrmID_PeekPhases, Ctl::PeekPhases, Val::Nothing, false},
    {kQVPrmID_PokePhases, Ctl::PokePhases, Val::Nothing, false},
    {kQVPrmID_Phase, Ctl::Phase, Val::Real, true},
    {kQVPrmID_RelaTime, Ctl::RelaTime, Val::Real, true},
    {kQVPrmID_Time, Ctl::Time, Val::WithinRow, true},
    {kQVPrmID_Span, Ctl::Span, Val::WithinRow, true},
    {kQVPrmID_Speed, Ctl::Speed, Val::Real, true},
    {kQVPrmID_SpeedWow, Ctl::SpeedWow, Val::Real, true},
    {kQVPrmID_SpeedSubx, Ctl::SpeedSubx, Val::Real, true},
    {kQVPrmID_SpeedSens, Ctl::Reverse, Val::Nothing, false},
    {kQVPrmID_SpeedLess, Ctl::Slower, Val::Nothing, false},
    {kQVPrmID_SpeedMore, Ctl::Faster, Val::Nothing, false},
    {kQVPrmID_Mute, Ctl::Mute, Val::Flag, true},
    {kQVPrmID_Solo, Ctl::Solo, Val::Flag, true},
    {kQVPrmID_Volume, Ctl::Volume, Val::Real, true},
    {kQVPrmID_Gain, Ctl::Gain, Val::Real, true},
    {kQVPrmID_Panora, Ctl::Panora, Val::Real, true},
    {kQVPrmID_Fadio, Ctl::Fadio, Val::Real, true},
    {kQVPrmID_PluginBypass, Ctl::PluginBypass, Val::Flag, true},
};

// Volume and Gain name the track's own rows on a track.
QVParamTrackControlRow const kTrackRows[] = {
    {kQVPrmID_Volume, TrackCtl::Volume, false},
    {kQVPrmID_TrackVolume, TrackCtl::Volume, false},
    {kQVPrmID_Gain, TrackCtl::Gain, false},
    {kQVPrmID_TrackGain, TrackCtl::Gain, false},
    {kQVPrmID_TrackRouteMixIn, TrackCtl::RouteMixIn, true},
    {kQVPrmID_TrackRouteFillOut, TrackCtl::RouteFillOut, true},
    {kQVPrmID_TrackRouteOffset, TrackCtl::RouteOffset, true},
};

// The array size is deduced, so a new row needs no count to be updated. The first match wins,
// which makes row order irrelevant only while an ID appears once per table.
template <class Row, std::size_t N>
Row const* Find(Row const (&rows)[N], unsigned int id)
{
    for (Row const& row : rows) {
        if (row.id == id)
            return &row;
    }
    return nullptr;
}

}  // namespace

QVParamControlRow const* QVParamFindControlRow(unsigned int id) { return Find(kRows, id); }

// Both kQVPrmID_Gain and kQVPrmID_TrackGain find the track's gain here, while a transport ID such
// as kQVPrmID_Start gives null.
QVParamTrackControlRow const* QVParamFindTrackControlRow(unsigned int id) { return Find(kTrackRows, id); }
