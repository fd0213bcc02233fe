/*
 * Loads the tooltip texts from a resource into a table indexed by tooltip ID, and hands them out
 * by that ID. The name list ties the two together: a name's position is its ID, and the name is
 * what the text is looked up by in the resource. Initialize fills the table and Terminate empties
 * it; outside that span a lookup gives the null string, so callers need not ask whether the texts
 * are loaded. The names themselves can be had at any time.
 */
#include "app/shell/CTooltipMgr.h"

#include "foundation/files/AKFile.h"
#include "foundation/text/AKNamedTextsReplacement.h"

// Starts with an empty table: the resource is read by Initialize, not while static objects are
// being constructed.
CTooltipMgr CTooltipMgr::sShared;

namespace {

// The order must be that of the tooltip IDs: ID 2, for instance, is "_LayerControls_ButCmdPanic".
// A name put in at the wrong place shifts every later tooltip to its neighbour's text. One name
// too many does not compile, but one too few does, and leaves a null pointer at the end.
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
AKNamedTextsReplacement const kKeyNames[] = {
    {"_CMD", "Ctrl"},
    {"_COMMAND", "Control"},
};

}  // namespace

char const* CTooltipMgr::GetTooltipName(unsigned int tooltipID)
{
    // An ID out of range gives an empty string, not null, so the result can be used as a C string
    // without a test.
    return tooltipID < kCTooltipCount ? kNames[tooltipID] : "";
}

int CTooltipMgr::Initialize()
{
    // A table already filled is left alone, so repeated calls cost nothing. This also holds after
    // a missing resource, since the table then has its empty texts: reading again takes a
    // Terminate first.
    if (!mTable.empty())
        return 0;
    AKString text;
    // A missing resource gives empty texts: the application runs on.
    if (AKFileLoadContentToStringFromResources("Tooltips_EN.txt", &text) != 0)
        text = AKString();
    LoadFromText(text);
    return 0;
}

// Later lookups give the null string, and Initialize may load again.
void CTooltipMgr::Terminate() { mTable.clear(); }

AKString CTooltipMgr::GetTooltipString(unsigned int tooltipID) const
{
    // Compared with the table's size, not kCTooltipCount, so that it also covers the time when
    // nothing is loaded: ID 5 against a size of 0 gives the null string instead of a read past the
    // end.
    if (tooltipID >= mTable.size())
        return kAKNullString;
    return mTable[tooltipID];
}

void CTooltipMgr::LoadFromText(AKString const& fileText)
{
    // The names go in by ID order and the texts are taken back in the same order, which is what
    // lets an ID index the table. The size division counts the key names, 2 at present, so an
    // added pair is included by itself.
    std::vector<AKString> texts =
        AKNamedTextsRead(fileText, kNames, kCTooltipCount, kKeyNames, sizeof kKeyNames / sizeof kKeyNames[0]);
    // ID 0 means no tooltip, whatever the file says.
    texts[0] = AKString();
    // The new texts are completed in a local vector and exchanged in one step, so the table is
    // never half filled. The former texts are freed when the local goes out of scope.
    mTable.swap(texts);
}
