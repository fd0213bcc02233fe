#include "app/shell/CTooltipMgr.h"

#include "foundation/files/AKFile.h"
#include "foundation/text/AKStringArray.h"

#include <map>
#include <string>

CTooltipMgr CTooltipMgr::sShared;

namespace {

char const* const kNames[kCTooltipCount] = {
    "_None",
    "_LayerSlates",
    "_LayerControls_ButCmdPanic",
    "_LayerControls_ButDrawerSupp",
    "_LayerControls_ButDrawerCmds",
    "_LayerControls_ButDrawerHelp",
    "_LayerControls_ButDrawerProv",
    "_LayerControls_ButDrawerCurs",
    "_LayerControls_ButDrawerPlug",
    "_LayerControls_ButZoomDef",
    "_LayerControls_ButZoomIn",
    "_LayerControls_ButZoomOut",
    "_LayerControls_ButRotaLeft",
    "_LayerControls_ButRotaRight",
    "_SlateMoveZone",
    "_SlateResizeZone",
    "_SlateRotascaleZone",
    "_SlateObjectButClose",
    "_PanelSeqMain",
    "_PanelSeqMain_SmaTitle",
    "_PanelSeqMain_Overview",
    "_PanelSeqMain_RulTime",
    "_PanelSeqCombo",
    "_PanelSeqCombo_SmaTitle",
    "_PanelSeqPresetsBlock",
    "_PanelSeqPresetsBlock_SliDuration",
    "_PanelSeqPresetsBlock_SttDuration",
    "_PanelSeqTrack",
    "_PanelSeqTrack_Marker",
    "_PanelSeqTrack_Selection",
    "_PanelSeqTrack_Cursor",
    "_PanelSeqTrack_Atomic",
    "_PanelSeqTrack_AtomicSub",
    "_PanelCrsMain",
    "_PanelCrsMain_PanMapCtrl",
    "_PanelCrsPlayable",
    "_PanelCrsPlayable_SmaTitle",
    "_PanelCrsPlayable_SttPlugin",
    "_PanelCrsPlayable_ButPlugShow",
    "_PanelCrsPlayable_ButPlugByps",
    "_PanelCrsPlayable_ButFollow",
    "_PanelCrsPlayable_ButToBeg",
    "_PanelCrsPlayable_ButRewind",
    "_PanelCrsPlayable_ButPlay",
    "_PanelCrsPlayable_ButForward",
    "_PanelCrsPlayable_ButToEnd",
    "_PanelCrsPlayable_ButStop",
    "_PanelCrsPlayable_SttTime",
    "_PanelCrsPlayable_ButLoop",
    "_PanelCrsPlayable_NubVolume",
    "_PanelCrsPlayable_SliVolume",
    "_PanelCrsPlayable_SttVolume",
    "_PanelCrsPlayable_ButMute",
    "_PanelCrsPlayable_ButSolo",
    "_PanelCrsPlayable_NubSpeed",
    "_PanelCrsPlayable_SliSpeed",
    "_PanelCrsPlayable_SttSpeed",
    "_PanelCrsPlayable_ButSens",
    "_PanelCrsPlayable_ButSpeedl",
    "_PanelCrsPlayable_ButSpeedm",
    "_PanelInspextControl",
    "_PanelInspextControl_TabRubric",
    "_PanelInspextTrack",
    "_PanelInspextTrack_SttDuration",
    "_PanelInspextTrack_SliVolume",
    "_PanelInspextTrack_SttVolume",
    "_PanelInspextTrack_ButRouteMixIn",
    "_PanelInspextTrack_ButRouteFillOut",
    "_PanelInspextTrack_PopRouteOffset",
    "_PanelInspextPlayable",
    "_PanelInspextPlayable_NubSpan",
    "_PanelInspextPlayable_NubSpeedSubx",
    "_PanelInspextPlayable_ButAutoSubx",
    "_PanelInspextPlayable_NubPanora",
    "_PanelInspextPlayable_NubFadio",
    "_PanelInspextPlayable_NubPhase",
    "_PanelInspextPlayable_ButPokePhases",
    "_PanelInspextPlayable_NubSpeedWow",
    "_PanelDrawerProviders",
    "_PanelDrawerProviders_ButAdd",
    "_PanelDrawerProviders_ButClose",
    "_PanelDrawerPlugins",
    "_PanelDrawerPlugins_ButRescan",
    "_PanelDrawerPlugins_ButClose",
    "_PanelDrawerHelpers",
    "_PanelDrawerHelpers_ButClose",
    "_PanelDrawerHelpers_ButDraCmds",
    "_PanelDrawerHelpers_ButPanic",
    "_PanelDrawerHelpers_ButShowHelp",
    "_PanelDrawerCursors",
    "_PanelDrawerCursors_ButEdit",
    "_PanelDrawerCursors_ButClose",
    "_PanelDrawerCommands",
    "_PanelDrawerCommands_ButReveal",
    "_PanelDrawerCommands_ButClose",
    "_PanelDrawerCommands_ButPanic",
    "_PanelDrawerSupplies",
    "_PanelDrawerSupplies_ButPrefs",
    "_PanelDrawerSupplies_ButLock",
    "_PanelDrawerSupplies_ButClose",
    "_PanelDrawerSupplies_PanMiniViewer",
    "_PanelDrawerSupplies_PanLevelMeters",
    "_PanelRecorder",
    "_PanelRecorder_SttTime",
    "_PanelRecorder_ButRecord",
    "_PanelRecorder_ButPause",
    "_PanelRecorder_SttSndName",
    "_PanelRecorder_ButSndLoad",
    "_PanelRecorder_SliVolume",
    "_PanelRecorder_SttVolume",
};

// Key names written for the command-key platform, and what this platform's
// keyboard calls them: Ctrl is the command modifier here.
struct KeyName {
    char const* written;
    char const* shown;
};
KeyName const kKeyNames[] = {
    {"_CMD", "Ctrl"},
    {"_COMMAND", "Control"},
};

constexpr int kMaxReferencesPerText = 10;
constexpr unsigned int kWrapColumn = 48;

void ReplaceAll(std::string* text, std::string const& search, std::string const& replacement)
{
    size_t pos = 0;
    while ((pos = text->find(search, pos)) != std::string::npos) {
        text->replace(pos, search.size(), replacement);
        pos += replacement.size();
    }
}

// Expands "$name" references with the raw texts of the file, scanning on
// inside inserted texts; at most ten "$" are examined, so a reference cycle
// ends.
void ExpandReferences(std::string* text, std::map<std::string, std::string> const& pairs)
{
    size_t pos = text->find('$');
    for (int examined = 0; pos != std::string::npos && examined < kMaxReferencesPerText; ++examined) {
        std::string const name = AKString(*text).GetToken(static_cast<unsigned int>(pos + 1)).StdString();
        auto const found = name.empty() ? pairs.end() : pairs.find(name);
        if (found != pairs.end())
            text->replace(pos, name.size() + 1, found->second);
        else
            ++pos;
        pos = text->find('$', pos);
    }
}

// Breaks lines at the first blank after 48 characters; words are never cut.
void Wrap(std::string* text)
{
    unsigned int column = 0;
    for (char& c : *text) {
        if (c == '\n') {
            column = 0;
        } else if (c == ' ' && column >= kWrapColumn) {
            c = '\n';
            column = 0;
        } else {
            ++column;
        }
    }
}

}  // namespace

char const* CTooltipMgr::GetTooltipName(unsigned int tooltipID)
{
    return tooltipID < kCTooltipCount ? kNames[tooltipID] : "";
}

int CTooltipMgr::Initialize()
{
    if (!mTable.empty())
        return 0;
    AKString text;
    // A missing resource gives empty texts: the application runs on.
    if (AKFileLoadContentToStringFromResources("Tooltips_EN.txt", &text) != 0)
        text = AKString();
    LoadFromText(text);
    return 0;
}

void CTooltipMgr::Terminate() { mTable.clear(); }

AKString CTooltipMgr::GetTooltipString(unsigned int tooltipID) const
{
    if (tooltipID >= mTable.size())
        return kAKNullString;
    return mTable[tooltipID];
}

void CTooltipMgr::LoadFromText(AKString const& fileText)
{
    std::map<std::string, std::string> pairs;
    AKStringArray const fields = fileText.SplitToArray("#", "\n\r");
    // The first field comes before the first "#" and is ignored; a last name
    // without a text is ignored; a later text of a name wins.
    for (unsigned int i = 1; i + 1 < fields.Count(); i += 2)
        pairs[fields[i].StdString()] = fields[i + 1].StdString();

    mTable.assign(kCTooltipCount, AKString());
    for (unsigned int id = 1; id < kCTooltipCount; ++id) {
        auto const found = pairs.find(kNames[id]);
        if (found == pairs.end() || found->second.empty())
            continue;
        std::string text = found->second;
        ExpandReferences(&text, pairs);
        for (KeyName const& key : kKeyNames)
            ReplaceAll(&text, key.written, key.shown);
        ReplaceAll(&text, "\n  ", "\n");
        ReplaceAll(&text, "\n ", "\n");
        Wrap(&text);
        mTable[id] = AKString(text);
    }
}
