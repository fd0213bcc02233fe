// The rows of the parameter table, their look-ups and the level conversions.

#include "engine/audio/QVAudioMemory.h"
#include "engine/environment/QVLocale.h"
#include "engine/params/QVParams.h"
#include "engine/objects/QVPlayableConstants.h"
#include "engine/preferences/QVPrefs.h"

namespace {

// Rows are refilled in place and never moved, because the kQVPrm_ references below are bound to
// these elements.
QVParamInfo sPrmRows[kQVPrmCount];

// Rows filled so far: 0 until the table is built, then kQVPrmCount.
unsigned int sTableSize = 0;

// The first ID of each group from group 1, then the table's size.
constexpr unsigned int kGroupOffsetCount = 5;
// After a build this holds 1, 34, 38, 40, 47: group n covers the IDs from entry n - 1 up to, but
// not including, entry n.
unsigned int sGroupOffsets[kGroupOffsetCount] = {};
unsigned int sGroupOffsetCount = 0;

}  // namespace

// Defines one named reference for each row. It binds to the array element and not to its contents,
// so it may be taken before the table is built and shows the new values after a rebuild.
#define QV_PRM_DEFINE(name, id) QVParamInfo const& kQVPrm_##name = sPrmRows[id];
QV_PRM_ROWS(QV_PRM_DEFINE)
#undef QV_PRM_DEFINE

class QVParamInfoFiller
{
public:
    struct Row {
        QVPrmGroup group;
        QVPrmType type;
        unsigned int flags;
        char const* xmlName;
        char const* guiName;
        char const* unit;
        char const* shortName;
        char const* key;
        double def;
        double min;
        double max;
    };

    // Assigns every field, so a second run leaves nothing behind from the first.
    static void Fill(QVParamInfo& info, unsigned int id, Row const& row)
    {
        info.mID = id;
        info.mGroup = row.group;
        info.mType = row.type;
        info.mFlags = row.flags;
        info.mXmlName = row.xmlName;
        // An empty name stays empty without a look-up. The text found is stored, so a later change
        // of language shows only after another build.
        info.mGuiName = *row.guiName != 0 ? QVLocaleGetString(row.guiName) : "";
        info.mUnit = row.unit;
        info.mShortName = row.shortName;
        info.mUnivKey.Set(row.key);
        info.mDefault = row.def;
        info.mMin = row.min;
        info.mMax = row.max;
        // The null row keeps its values exactly as listed, without the adjustments below.
        if (id == 0)
            return;
        // A boolean's range ends at 1 whatever the row lists. The 2 that asks for a toggle is
        // accepted by QVParamCheckValue and does not depend on this maximum.
        if (row.type == kQVPrmTypeBoolean)
            info.mMax = 1.0;
        // Added to the flags the row lists, which are kept.
        if (row.type == kQVPrmTypeTrigger)
            info.mFlags |= kQVPrmFlagAction;
    }
};

// A name "Span" with unit "sec" gives "Span (sec)"; a row without unit gives the bare name.
AKString QVParamInfo::GuiNameWithUnit() const
{
    if (mUnit.IsEmpty())
        return mGuiName;
    AKString text(mGuiName);
    text.Append(" (").Append(mUnit).Append(")");
    return text;
}

void QVParams::BuildParamInfoList()
{
    // Must come before the Fill calls, which look up the display names.
    QVLocaleSetDomain("Application");
    // With both counts at 0 the table reads as empty while it is refilled: GetByID gives the null
    // row and the searches find nothing.
    sTableSize = 0;
    sGroupOffsetCount = 0;

    // The limits are copied into the rows, so a changed preference takes effect here only after
    // another build.
    double const speedMax = QVPrefs::sShared.GetPlayerSpeedMax();
    double const subxMax = QVPrefs::sShared.GetPlayerSpeedSubxMax();
    constexpr QVPrmGroup P = kQVPrmGroupPlayable;
    constexpr QVPrmGroup R = kQVPrmGroupPreset;
    constexpr QVPrmGroup G = kQVPrmGroupPlugin;
    constexpr QVPrmGroup T = kQVPrmGroupTrack;
    constexpr double kFar = kQVPlayableTimeFar;

    using Row = QVParamInfoFiller::Row;
    // The position in this list is the ID, so the order must match the kQVPrmID_ constants and
    // kTargets, and a group's rows must stay together. The list must also be complete: a row left
    // out would have null strings, and Fill reads the first character of the display name. The
    // rows that no class sets have an empty XML name and can be found by universal key only.
    Row const rows[kQVPrmCount] = {
        {kQVPrmGroupAll, 0, 0, "", "", "", "", "", 0, 0, 0},
        {P, 0, 1, "Start", "Play", "", "Play", "start", 0, 0, 0},
        {P, 0, 1, "Stop", "Stop", "", "Stop", "stop", 0, 0, 0},
        {P, 1, 2, "Play", "Play / Stop", "", "", "play", 0, 0, 1},
        {P, 1, 1, "", "", "", "", "playRT", 0, 0, 1},
        {P, 1, 0, "Scrub", "Scrub", "", "Scrub", "scrub", 0, 0, 1},
        {P, 1, 0, "Loop", "Loop", "", "Loop", "loop", 1, 0, 1},
        {P, 1, 0, "Stated", "Stated", "", "Stated", "stated", 0, 0, 1},
        {P, 1, 2, "Rewind", "Rewind", "", "Rewind", "rewind", 0, 0, 1},
        {P, 1, 2, "Forward", "Forward", "", "Forward", "forward", 0, 0, 1},
        {P, 0, 1, "ToBegin", "To Begin", "", "To Begin", "toBegin", 0, 0, 0},
        {P, 0, 1, "ToEnd", "To End", "", "To End", "toEnd", 0, 0, 0},
        {P, 0, 1, "PeekPhases", "Fix Phases", "", "Fix Phases", "peekPhs", 0, 0, 0},
        {P, 0, 1, "PokePhases", "RePhase", "", "RePhase", "pokePhs", 0, 0, 0},
        {P, 3, 0, "Phase", "Phase", "", "Phase", "phase", 0.5, 0, 1},
        {P, 3, 0, "RelaTime", "Relative Time", "", "", "relaTime", 0.5, 0, 1},
        {P, 3, 0, "Time", "Time", "sec", "Time", "time", 0, -kFar, kFar},
        {P, 3, 8, "Span", "Span", "sec", "Span", "span", 0.1, kQVEngineSpanDurMin, kFar},
        {P, 4, 8, "SpanIntv", "Span Interval", "sec", "", "spanIntv", 0, -kFar, kFar},
        {P, 3, 8, "Speed", "Speed", "", "Speed", "speed", 1, -speedMax, speedMax},
        {P, 3, 1, "", "", "", "", "speedRT", 0, 0, 0},
        {P, 3, 0, "SpeedWow", "Speed Wow", "", "Wow", "wow", 0, 0, 1},
        {P, 3, 0, "SpeedSubx", "Speed Subx", "", "Subx", "subx", 1, -subxMax, subxMax},
        {P, 0, 1, "SpeedSens", "Speed Sens", "", "Sens", "speed+-", 0, 0, 0},
        {P, 0, 1, "SpeedLess", "Speed Less", "", "Less", "speed--", 0, 0, 0},
        {P, 0, 1, "SpeedMore", "Speed More", "", "More", "speed++", 0, 0, 0},
        {P, 1, 2, "Mute", "Mute", "", "Mute", "mute", 0, 0, 1},
        {P, 1, 2, "Solo", "Solo", "", "Solo", "solo", 0, 0, 1},
        {P, 3, 0, "Volume", "Volume", "dB", "Volume", "volume", 0, kQVEngineVolumeMin, kQVEngineVolumeMax},
        {P, 3, 0, "Gain", "Gain", "", "Gain", "gain", 1, 0, kQVEngineGainMax},
        {P, 3, 0, "Panora", "Panoramic", "", "Pan", "panora", 0, -1, 1},
        {P, 3, 0, "Fadio", "Fade In/Out", "", "Fade", "fadio", 0, 0, 1},
        {P, 4, 1, "", "Full Interval", "sec", "", "fullIntv", 0, 0, 0},
        {P, 3, 1, "", "Duration", "sec", "", "duration", 0, 0, 0},
        {R, 0, 5, "PresetClear", "Preset Clear", "", "", "clear", 0, 0, 0},
        {R, 0, 5, "PresetSave", "Preset Save", "", "", "save", 0, 0, 0},
        {R, 0, 5, "PresetCall", "Preset Recall", "", "", "recall", 0, 0, 0},
        {R, 3, 0, "Duration", "Preset Duration", "sec", "", "duration", 2, 0, 600},
        {G, 1, 2, "Bypass", "Bypass", "", "Bypass", "bypass", 0, 0, 1},
        {G, 3, 4, "Parameter", "Parameter", "", "Param", "param", 0, 0, 1},
        {T, 3, 0, "Volume", "Volume", "dB", "Volume", "volume", 0, kQVEngineVolumeMin, kQVEngineVolumeMax},
        {T, 3, 0, "Gain", "Gain", "", "Gain", "gain", 1, 0, kQVEngineGainMax},
        {T, 1, 2, "RouteMixIn", "Mix Further In", "", "", "mixIn", 0, 0, 1},
        {T, 1, 2, "RouteFillOut", "Fill Further Out", "", "", "fillOut", 0, 0, 1},
        {T, 2, 0, "RouteOffset", "Route To", "", "", "routeTo", 0, 0, kQVEngineSourceChannelCountMax - 1},
        {T, 4, 1, "", "Full Interval", "sec", "", "fullIntv", 0, 0, 0},
        {T, 3, 1, "", "Duration", "sec", "", "duration", 0, 0, 0},
    };
    for (unsigned int id = 0; id < kQVPrmCount; ++id)
        QVParamInfoFiller::Fill(sPrmRows[id], id, rows[id]);
    // Set once all rows are filled; from here GetByID serves them.
    sTableSize = kQVPrmCount;

    // The first ID of each group in turn, then the size.
    QVPrmGroup group = kQVPrmGroupAll;
    for (unsigned int id = 1; id < sTableSize; ++id) {
        // A change of group marks the first row of the next one: 1, 34, 38 and 40. The limit keeps
        // the last slot free for the table size, which closes the track group.
        if (sPrmRows[id].GetGroup() != group && sGroupOffsetCount < kGroupOffsetCount - 1) {
            group = sPrmRows[id].GetGroup();
            sGroupOffsets[sGroupOffsetCount++] = id;
        }
    }
    sGroupOffsets[sGroupOffsetCount++] = sTableSize;
}

// Before the first build the size is 0, so every ID gives the null row.
QVParamInfo const& QVParams::GetByID(unsigned int id) { return id < sTableSize ? sPrmRows[id] : kQVPrm_None; }

namespace {

// The IDs searched for a group: [first, end); empty for an unknown group.
void GroupRange(QVPrmGroup group, unsigned int* first, unsigned int* end)
{
    *first = *end = 0;
    // The count is 5 after a build, which lets groups 0 to 4 through, and 0 before it, which makes
    // every range empty.
    if (group >= sGroupOffsetCount)
        return;
    // The search over all groups starts at 1 to leave out the null row. A single group lies
    // between two neighbouring offsets, so the plug-in rows are 38 and 39.
    if (group == kQVPrmGroupAll) {
        *first = 1;
        *end = sGroupOffsets[sGroupOffsetCount - 1];
    } else {
        *first = sGroupOffsets[group - 1];
        *end = sGroupOffsets[group];
    }
}

}  // namespace

// The lowest ID wins. "Volume" gives 28 over all groups but 40 within the track group, so a caller
// that means a track must name the group.
unsigned int QVParams::GetByXmlName(AKString const& name, QVPrmGroup group)
{
    // Without this an empty name would match the first row listed without one, such as ID 4.
    if (name.IsEmpty())
        return 0;
    unsigned int first, end;
    GroupRange(group, &first, &end);
    for (unsigned int id = first; id < end; ++id) {
        if (sPrmRows[id].GetXmlName() == name)
            return id;
    }
    return 0;
}

// Keys repeat across groups as names do: "duration" is 33 for a playable, 37 for a preset and 46
// for a track, and a search over all groups gives 33.
unsigned int QVParams::GetByUnivKey(AKKeyC15 const& key, QVPrmGroup group)
{
    if (key == kAKNullKeyC15)
        return 0;
    unsigned int first, end;
    GroupRange(group, &first, &end);
    for (unsigned int id = first; id < end; ++id) {
        if (sPrmRows[id].GetUnivKey() == key)
            return id;
    }
    return 0;
}

// The playables' own conversions: the table and the objects agree on them.
double QVParamGainFromVolume(double volume) { return QVPlayableGainFromVolume(volume); }

double QVParamVolumeFromGain(double gain) { return QVPlayableVolumeFromGain(gain); }
