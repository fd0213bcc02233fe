/*
 * Joins the document's tree with the panels of its view: input, menu commands and command results
 * come in here and are passed to the layers, the tree selector or the focused player. A command's
 * result first sets how new slates are to be placed, then reaches the panels, then the selection,
 * and the placement is cleared again. View settings pass through fUserSettings, which is filled
 * only while they are applied or grabbed. The focused player is held as an ID and checked against
 * the tree, never as a pointer.
 */
#include "docview/host/CRenderer.h"

#include "control/commands/QVCommands.h"
#include "control/handler/QVGandlerParam.h"
#include "docview/dragdrop/LDragSourceObjects.h"
#include "docview/host/CRendererGauge.h"
#include "docview/layer/CLayerSlates.h"
#include "docview/panels/CMainPanel.h"
#include "docview/panels/CUserSettingsClient.h"
#include "docview/tracks/CPanelSeqTrack.h"
#include "engine/audio/QVAudioCallback.h"
#include "engine/documents/QVDocument.h"
#include "engine/documents/QVDocumentMgr.h"
#include "engine/handler/QVTreeHandler.h"
#include "engine/objects/QVObjectPlayable.h"
#include "engine/objects/QVObjectSequence.h"
#include "engine/objects/QVPlayerControlInfo.h"
#include "engine/preferences/QVPrefs.h"
#include "foundation/system/AKLog.h"
#include "foundation/values/AKValueTyped.h"
#include "tree/AKTree.h"

#include <cstdio>
#include "widgets/panels/LMessage.h"
#include "widgets/services/LTooltipServices.h"
#include "widgets/services/LWidgetServices.h"

#include <cstdio>

char const* const kCRendererSettingsGlobal = "Global";
char const* const kCRendererKeyViewModes = "ViewModes";
char const* const kCRendererKeyFocusedID = "FocusedID";

// Static, so a copy made in one view and a paste made in another share the centre noted at the
// copy.
AGPoint CRenderer::sLastCopyLayerCtr = kAGNullPoint;

// A null document is allowed and leaves the tree and its handler null; the methods that need them
// test for that.
CRenderer::CRenderer(QVDocument* document)
    : LRenderer(0, false), fDocument(document), fTree(document != nullptr ? document->GetTree() : nullptr),
      fTreeHandler(document != nullptr ? QVTreeHandlerOfDocument(document) : nullptr),
      fTreeSelector(this, document, fTree)
{
    // Made in the body, when the tree, the handler and the selector it may ask this renderer for
    // are in place.
    fMainPanel = new CMainPanel(this);
}

CRenderer::~CRenderer() { fUserSettings.Clear(); }

// --- Hooks of the widget renderer ---

void CRenderer::SetDocumentModified(unsigned int flags)
{
    if (flags != 0 && fDocument != nullptr)
        fDocument->SetModified(flags);
}

void CRenderer::SetDocumentNeedsUpdateMenuBar() { fTreeSelector.IncrementChangeStamp(); }

void CRenderer::DrawRenderer(AGLContext const& context) const
{
    LRenderer::DrawRenderer(context);
    // Drawn after the base class, so the gauge lies over the panels; a locked view leaves it out.
    if (QVPrefs::sShared.GetGuiShowFPSGauges() && GetMasterMode() <= 0)
        CRendererDrawAudioLoadGauge(context, QVDocumentMgr::sShared.GetLoad());
}

void CRenderer::LogViewCostsIfChanged() const
{
    CLayerSlates const* const layer = fMainPanel != nullptr ? GetDocMainPanel()->GetLayerOfSlates() : nullptr;
    if (layer == nullptr)
        return;
    char line[160];
    std::snprintf(line, sizeof line, "# VIEW: %u slates, %u built, %u shown, %llu tiles drawn\n",
                  layer->GetSequenceSlates().Count(), layer->CountBuiltSequenceSlates(), layer->GetShownSlateCount(),
                  CPanelSeqTrack::GetTileDrawTotal());
    // The whole line is compared with the last one logged, so repeated calls with unchanged counts
    // write nothing.
    if (fLastCostsLine == line)
        return;
    fLastCostsLine = line;
    AKLog("%s", line);
}

bool CRenderer::ReloadAndUpdateAppearence()
{
    LRenderer::ReloadAndUpdateAppearence();
    // Tooltip texts are read anew together with the look, so one command refreshes both.
    LTooltipServices::Get().ReloadTooltipTexts();
    return true;
}

void CRenderer::DoMouseMove(LTouchState state, LKeyModifier, AGPoint p, double)
{
    if (!QVPrefs::sShared.GetGeneralShowTooltips())
        return;
    // Leaving the view passes the null point, which takes a showing tooltip away. While tooltips
    // are off nothing is passed on, so SetShowTooltips sends that point itself when it turns them
    // off.
    fLayers->ShowTooltipAtPos(state == kLTouchExit ? kAGNullPoint : p);
}

bool CRenderer::StartDragAndDrop(LPanel* source, AGPoint at, LDragSource const& drag, LDragCopyKind kind)
{
    // A locked view refuses the drag before the base class hears of it, and shows a hint instead.
    if (GetMasterMode() > 0) {
        ShowCurrentUsefullKeyModifiers(AKString("Warn:Locked"), false);
        return false;
    }
    if (!LRenderer::StartDragAndDrop(source, at, drag, kind))
        return false;
    // Only a drag the base class has started gets the popup, and only if its data still leads to
    // an object in this tree.
    if (LDragSourceIsTypeOfTreeObject(drag.GetType()))
        if (QVObjectPoolable* object = LDragSourceExtractParameterObject(drag, fTree))
            fLayers->DoAnimatedShowFloatPopupCmd(object, drag.GetType(), at);
    return true;
}

void CRenderer::DoDragEventDropAborted(AGPoint const& p) { fLayers->DoAnimatedDropAborted(p); }

void CRenderer::ShowCurrentUsefullKeyModifiers(AKString const& hint, bool clear)
{
    fLayers->DoAnimatedShowFloatHelper(hint, clear);
}

// --- Keys ---

bool CRenderer::DoKeyPressedOrReleased(LKeyEvent const& event)
{
    // The first stage that claims the key ends the search: Escape, then the focused player's keys,
    // then starter letters, then the audio test. A new key belongs in the stage whose precedence
    // it needs.
    if (DoKeyEscape(event))
        return true;
    bool handled = false;
    if (DoKeyFocusedPlayer(event, &handled))
        return handled;
    if (DoKeyStarter(event))
        return true;
    return DoKeyAudioTest(event);
}

bool CRenderer::DoKeyEscape(LKeyEvent const& event)
{
    if (!event.pressed || event.keyCode != kLKeyEscape)
        return false;
    // A gesture is cancelled whatever keys are held with Escape: Cmd (fine
    // motion) or Alt (all subs follow) are held through the drag itself.
    if (event.modifiers != 0)
        return !event.repeat && AbortCurrentDraggingEvent();
    // Every plain Escape press is the view's, so the window never leaves
    // full screen while the view has something to undo.
    if (event.repeat)
        return true;
    // One press undoes one thing, in this order: a running drag, then the next open drawer, then
    // the lock. The repeats swallowed above keep a held key from going through all three.
    if (AbortCurrentDraggingEvent())
        return true;
    if (fLayers->DoAnimatedCloseNextDrawer())
        return true;
    SetMasterModeLocked(0);
    return true;
}

// Works in two steps: the key and its exact modifiers choose an action, then the action is run on
// the player. Without an action it returns false and the key goes on to the later stages; with one
// it returns true even when nothing is done, so the key is not taken for something else.
bool CRenderer::DoKeyFocusedPlayer(LKeyEvent const& event, bool* handled)
{
    if (!event.pressed || !QVPrefs::sShared.GetPlayerUseKeyboardFocus())
        return false;
    enum Action { kNone, kPlay, kStop, kRewind, kForward, kBegin, kEnd, kJumpBack, kJumpOn, kTabNext, kTabPrev };
    int const key = event.keyCode;
    LKeyModifier const mods = event.modifiers;
    Action action = kNone;
    if (mods == 0) {
        if (key == kLKeySpace || key == kLKeyDown || key == kLKeyMediaPlay)
            action = kPlay;
        else if (key == kLKeyMediaStop)
            action = kStop;
        else if (key == kLKeyLeft || key == kLKeyMediaRewind)
            action = kRewind;
        else if (key == kLKeyRight || key == kLKeyMediaFastForward)
            action = kForward;
        else if (key == kLKeyTab)
            action = kTabNext;
    } else if (mods == kLModifierCommand) {
        if (key == kLKeyLeft)
            action = kBegin;
        else if (key == kLKeyRight)
            action = kEnd;
    } else if (mods == (kLModifierAlt | kLModifierCommand)) {
        if (key == kLKeyLeft)
            action = kJumpBack;
        else if (key == kLKeyRight)
            action = kJumpOn;
    } else if (mods == kLModifierShift && key == kLKeyTab) {
        action = kTabPrev;
    }
    if (action == kNone)
        return false;
    *handled = true;

    // Page jumps and tab steps go on while the key is held; the others act once per press, so
    // holding Space does not send play again and again.
    bool const repeats = action == kJumpBack || action == kJumpOn || action == kTabNext || action == kTabPrev;
    QVObjectPlayable* player = FindFocusedPlayer();
    // The key counts as handled already, with no player or on an ignored repeat.
    if (player == nullptr || (event.repeat && !repeats))
        return true;
    QVObjectPlayable* sequence = player->GetFLOwningSequence();
    // A player outside a sequence gets the null ID, which switches off the jumps and tab steps
    // below but not the plain transport actions.
    AKNodeID const sequenceID = sequence != nullptr ? sequence->GetID() : kAKNullNodeID;
    using C = QVPlayerControl;
    switch (action) {
    case kPlay:
        QVPlayerControlAct(*player, C::Play, 0.0);
        break;
    case kStop:
        QVPlayerControlAct(*player, C::Stop, 0.0);
        break;
    case kRewind:
        QVPlayerControlAct(*player, C::Rewind, 0.0);
        break;
    case kForward:
        QVPlayerControlAct(*player, C::Forward, 0.0);
        break;
    case kBegin:
        QVPlayerControlAct(*player, C::ToBegin, 0.0);
        break;
    case kEnd:
        QVPlayerControlAct(*player, C::ToEnd, 0.0);
        break;
    case kJumpBack:
    case kJumpOn: {
        // A jump is as long as the stretch of the sequence now in view, so it grows and shrinks
        // with the zoom; a duration of zero or less means no jump.
        double const page = fLayers->GetCurrentViewedDuration(sequenceID);
        if (sequenceID != kAKNullNodeID && page > 0.0)
            player->DoUserJump(action == kJumpBack ? -1 : 1, page);
        break;
    }
    case kTabNext:
    case kTabPrev:
        if (sequenceID != kAKNullNodeID)
            fLayers->IncrementInspextRubricTab(sequenceID, action == kTabNext ? 1 : -1);
        break;
    default:
        break;
    }
    return true;
}

// Takes presses and releases alike and hands event.pressed to each player, whose starter behaviour
// decides what to do with either.
bool CRenderer::DoKeyStarter(LKeyEvent const& event)
{
    if (event.keyCode < 'A' || event.keyCode > 'Z' || event.modifiers != 0)
        return false;
    // Repeats are claimed but not passed on, so a held letter does not start its players again.
    if (event.repeat || fTreeHandler == nullptr)
        return true;
    QVObjectPlayableArray starters;
    // Letters are numbered from 1: 'A' gives 1, 'C' gives 3 and 'Z' gives 26.
    fTreeHandler->GrabPlayablesWithStarterKey(&starters, static_cast<unsigned int>(event.keyCode - 'A' + 1));
    for (unsigned int i = 0; i < starters.Count(); ++i)
        starters[i]->DoUserSmartPlay(event.pressed, starters[i]->GetUIStarterBehavior());
    return true;
}

bool CRenderer::DoKeyAudioTest(LKeyEvent const& event)
{
    // Control alone: the toolkit on Linux reports control as the command
    // modifier, so this path stays closed there.
    if (!event.pressed || event.keyCode <= 0 || event.modifiers != kCRendererModifierControl)
        return false;
    // A held key is claimed without setting the test again.
    if (event.repeat)
        return true;
    return QVSetAudioTest(event.keyCode) != 0;
}

// Looked up at each use, since a command may have removed the object since the focus was set. The
// result is null then and must be tested.
QVObjectPlayable* CRenderer::FindFocusedPlayer() const
{
    if (fTree == nullptr || fFocusedID <= kAKNullNodeID)
        return nullptr;
    return fTree->GetObjectT<QVObjectPlayable>(fFocusedID);
}

// The one rule for a usable focus: the preference is on and the ID names a playable object in the
// tree. Anything else becomes the null ID. Setting, applying and grabbing the focus go through it,
// as does the check after a command's result.
AKNodeID CRenderer::ValidFocusedID(AKNodeID id) const
{
    if (!QVPrefs::sShared.GetPlayerUseKeyboardFocus() || fTree == nullptr || id <= kAKNullNodeID)
        return kAKNullNodeID;
    return fTree->GetObjectT<QVObjectPlayable>(id) != nullptr ? id : kAKNullNodeID;
}

// --- Menu commands ---

bool CRenderer::GetMenuCommandInfo(int commandID, bool* active, bool* ticked) const
{
    // A command is active and unticked unless its case says otherwise.
    bool on = true;
    bool tick = false;
    switch (commandID) {
    case kQVCmdID_EditSelectAll:
    case kQVCmdID_EditSelectNone:
        on = fTreeSelector.GetTreeSelectMode() != 0;
        break;
    case kQVCmdID_ViewShowHideCommands:
        tick = fLayers->IsCommandsDrawerOpened();
        break;
    case kQVCmdID_ViewShowHideSupplies:
        tick = fLayers->IsSuppliesDrawerOpened();
        break;
    case kQVCmdID_ViewLockUnlockLayer:
        // Ticked for any lock, while the fit command below is ticked for mode 2 alone.
        tick = GetMasterMode() > 0;
        break;
    case kQVCmdID_ViewSequenceToFit:
        // Once locked, the command unlocks whatever is selected.
        tick = GetMasterMode() == 2;
        on = tick || fTreeSelector.IsUniqueSequenceSelected();
        break;
    case kQVCmdID_ViewZoomDefault:
    case kQVCmdID_ViewZoomIn:
    case kQVCmdID_ViewZoomOut:
    case kQVCmdID_ViewReloadAppear:
        break;
    case kQVCmdID_ViewShowHideTooltips:
        tick = QVPrefs::sShared.GetGeneralShowTooltips();
        break;
    case kQVCmdID_TrackShowHideDualChannels:
        tick = (fViewModes & kCRendererViewDualChannels) != 0;
        break;
    case kQVCmdID_TrackShowHideMarkers:
        tick = (fViewModes & kCRendererViewMarkers) != 0;
        break;
    case kQVCmdID_TrackShowHideRegions:
        tick = (fViewModes & kCRendererViewRegions) != 0;
        break;
    default:
        // A command not known here leaves the caller's two values untouched.
        return false;
    }
    // Either pointer may be null when the caller wants only the other value.
    if (active != nullptr)
        *active = on;
    if (ticked != nullptr)
        *ticked = tick;
    return true;
}

bool CRenderer::DoMenuCommand(int commandID)
{
    switch (commandID) {
    case kQVCmdID_EditSelectAll:
        fTreeSelector.DoSelectAll();
        return true;
    case kQVCmdID_EditSelectNone:
        fTreeSelector.DoDeselect(true);
        return true;
    case kQVCmdID_ViewShowHideCommands:
        fLayers->DoAnimatedToggleShowHideCommands();
        return true;
    case kQVCmdID_ViewShowHideSupplies:
        fLayers->DoAnimatedToggleShowHideSupplies();
        return true;
    case kQVCmdID_ViewLockUnlockLayer:
        SetMasterModeLocked(2);
        return true;
    case kQVCmdID_ViewSequenceToFit:
        DoMasterModeExclusiveWithCurrentTreeSelToggle();
        return true;
    case kQVCmdID_ViewZoomDefault:
        fLayers->DoAnimatedZoomDefault();
        return true;
    case kQVCmdID_ViewZoomIn:
        fLayers->DoAnimatedZoomIn();
        return true;
    case kQVCmdID_ViewZoomOut:
        fLayers->DoAnimatedZoomOut();
        return true;
    case kQVCmdID_ViewShowHideTooltips:
        // A mode above 1 asks for the opposite of the current setting.
        SetShowTooltips(2);
        return true;
    case kQVCmdID_ViewReloadAppear:
        ReloadAndUpdateAppearence();
        return true;
    case kQVCmdID_TrackShowHideDualChannels:
        // Exclusive or flips this one bit and keeps the others, so the same command shows and
        // hides.
        SetViewModes(fViewModes ^ kCRendererViewDualChannels);
        return true;
    case kQVCmdID_TrackShowHideMarkers:
        SetViewModes(fViewModes ^ kCRendererViewMarkers);
        return true;
    case kQVCmdID_TrackShowHideRegions:
        SetViewModes(fViewModes ^ kCRendererViewRegions);
        return true;
    default:
        // Tells the caller that the command was not handled here.
        return false;
    }
}

// --- Command results ---

void CRenderer::NotifyGandlerListeners(AKTreeActionParam const& param)
{
    unsigned int const flags = param.GetResultFlags();
    unsigned int const steps = kAKTreeActionDone | kAKTreeActionUndone | kAKTreeActionRedone;
    // Undo and redo can take the focused player out of the tree just as a new command can, so the
    // focus is checked after all three. A result whose only other flag is the pasteboard's skips
    // the check.
    if ((flags & steps) != 0 && (flags & ~steps) != kAKTreeActionPasteboard)
        fFocusedID = ValidFocusedID(fFocusedID);
    // The drop's own command is known by the address of its record, which DropCommandRunner has
    // noted. Outside a drop that address is null and matches nothing. A match takes the drop's
    // point in place of whatever the command's ID would choose.
    if ((flags & kAKTreeActionDone) != 0 && &param == fDrop.action) {
        fPasteMode = kCRendererPasteDropPosition;
        fPasteReference = fDrop.point;
        fPasteBesidePointer = fDrop.besidePointer;
    } else if (flags & kAKTreeActionDone) {
        // Reached only for a command just done; undo and redo set no placement.
        PreparePasteMode(param.GetCommandID());
    }
    // The placement has to be set before the panels are told and cleared after, so it holds for
    // this one result and cannot shift slates made later.
    fMainPanel->NotifyGandlerListeners(param);
    // Applied after the panels have followed the change. Moving or copying a track part sets the
    // selection even when the select mode is off.
    if (fTreeSelector.GetTreeSelectMode() != 0 || param.GetCommandID() == kQVCmdID_TrackPartMoveOrCopy)
        fTreeSelector.ApplyResultTreeSel(param);
    fPasteMode = kCRendererPasteNone;
    fPasteReference = kAGNullPoint;
    fPasteBesidePointer = false;
    // The scale is read from the preferences again after each result, so a changed preference
    // reaches the view here.
    SetMainScaleFactor(QVPrefs::sShared.GetGuiMainScaleFactor(), true);
}

bool CRenderer::MakeSlatesAhead(unsigned int most, double* fraction)
{
    CLayerSlates* const layer = fMainPanel->GetLayerOfSlates();
    if (layer == nullptr) {
        *fraction = 1.0;
        // With no layer there is nothing to make, which counts as complete.
        return true;
    }
    return layer->MakeSlatesAhead(most, fraction);
}

// --- Placement of new slates ---

void CRenderer::PreparePasteMode(int commandID)
{
    switch (commandID) {
    case kQVCmdID_EditCut:
    case kQVCmdID_EditCopy:
        // Only notes the centre and leaves the mode alone: the copy itself places nothing, and a
        // later paste measures from this point.
        sLastCopyLayerCtr = fLayers->GetLayerCenter();
        break;
    case kQVCmdID_EditPaste:
        fPasteMode = kCRendererPastePaste;
        fPasteReference = sLastCopyLayerCtr;
        break;
    case kQVCmdID_EditDuplicate:
        fPasteMode = kCRendererPasteDuplicate;
        // A duplicate has no earlier copy to refer to, so it measures from the present centre.
        fPasteReference = fLayers->GetLayerCenter();
        break;
    case kQVCmdID_SequenceNewWithSounds:
        fPasteMode = kCRendererPasteNewFromSounds;
        fPasteReference = fLayers->GetLayerCenter();
        fPasteBesidePointer = false;
        break;
    default:
        break;
    }
}

namespace {

// The runner of a drop's command: the shared one (or a test's), noting the
// record of the first command run through it, the drop's.
class DropCommandRunner : public CViewCommandRunner
{
public:
    // Wraps another runner and writes through action, which must point to a null pointer at first
    // and outlive this object.
    DropCommandRunner(CViewCommandRunner& runner, AKTreeActionParam const** action) : fRunner(runner), fAction(action)
    {}
    int Run(CViewCommand command, QVGandlerParam& param) override
    {
        // Noted before the run, so that NotifyGandlerListeners can recognise the record when the
        // result arrives during it.
        Note(param);
        return fRunner.Run(command, param);
    }
    int RunAsking(CViewCommand command, QVGandlerParam& param) override
    {
        Note(param);
        return fRunner.RunAsking(command, param);
    }
    // Passed on without a note, so neither this call nor the next counts as the drop's command.
    int RunStandardDialog(QVGandlerDialogID dialog) override { return fRunner.RunStandardDialog(dialog); }
    int RunReplaceSound(QVGandlerParam& param) override { return fRunner.RunReplaceSound(param); }

private:
    void Note(QVGandlerParam& param)
    {
        // Only the first command is kept; further commands run by the same drop get their usual
        // placement.
        if (*fAction == nullptr)
            *fAction = &param.GetTreeActionParam();
    }

    CViewCommandRunner& fRunner;
    AKTreeActionParam const** fAction;
};

}  // namespace

// Runs a command with the drop's point in force. The runner is exchanged for one that notes the
// command's record, and NotifyGandlerListeners then uses the point for that record. Both the
// runner and the drop are put back before the result is returned.
bool CRenderer::RunDropCommand(AGPoint const& p, bool besidePointer, std::function<bool()> const& command)
{
    // A drop inside another's command (none the windows let through) has a
    // point of its own; the other's is back once it ends.
    Drop const outer = fDrop;
    CViewCommandRunner* const runner = fCommandRunner;
    // The null record is what lets the runner note the first command.
    fDrop = Drop{p, besidePointer, nullptr};
    DropCommandRunner dropRunner(*runner, &fDrop.action);
    fCommandRunner = &dropRunner;
    bool const ran = command();
    // Must come before the return, since dropRunner is a local and the member would be left
    // pointing to it.
    fCommandRunner = runner;
    fDrop = outer;
    return ran;
}

// A paste moves a stored position by the distance the view has moved since the copy: stored at
// (300, 200), copied with the centre at (100, 100) and pasted with it at (500, 100), a slate goes
// to (700, 200). A duplicate refers to the present centre, so its shift is normally zero. Without
// a stored position, or with no paste mode, the caller's value stays.
void CRenderer::TreatSlatePositionWithCurrentPasteModeIfNeeded(bool positionStored, AGPoint* position)
{
    if (position == nullptr)
        return;
    AGPoint const centre = fLayers->GetLayerCenter();
    switch (fPasteMode) {
    case kCRendererPasteNewFromSounds:
    case kCRendererPasteDropPosition:
        // Where the slates of the command start; the layer then places
        // them apart, once their sizes are known.
        *position = fPasteReference;
        break;
    case kCRendererPastePaste:
    case kCRendererPasteDuplicate:
        // Copies keep their places relative to the view they were copied
        // from (a duplicate's is the view of now): they start on what they
        // copy, and the layer then puts each beside it.
        if (positionStored)
            *position = AGPoint{position->x + centre.x - fPasteReference.x, position->y + centre.y - fPasteReference.y};
        break;
    default:
        break;
    }
}

// --- View settings ---

void CRenderer::ApplyUserSettingsToRenderer(AKDictionary const& settings)
{
    // Held only for the time of this call, so that the panels can fetch their parts through
    // GetUserSettings.
    fUserSettings = settings;
    AKDictionary const global = GetUserSettings(kCRendererSettingsGlobal);
    // Settings without a global part leave the view modes and the focus as they are.
    if (!global.IsEmpty()) {
        unsigned int modes = 0;
        AKValueGetasUInt(global.GetValue(kCRendererKeyViewModes), &modes, true);
        AKNodeID focused = kAKNullNodeID;
        AKValueGetasAKNodeID(global.GetValue(kCRendererKeyFocusedID), &focused);
        fViewModes = modes;
        // The saved ID may name an object that is gone or not playable, so it is checked before
        // use.
        fFocusedID = ValidFocusedID(focused);
    }
    CUserSettingsClient::rApplyUserSettingsToPanels(fMainPanel);
    // Only after the panels have read their parts; clearing earlier would leave them with empty
    // settings.
    fUserSettings.Clear();
    fMainPanel->ForceRefresh(true);
}

// Collects in fUserSettings, where the panels add their parts through SetUserSettings, and hands
// the whole over by a swap. Because out was cleared first, the swap also leaves fUserSettings
// empty.
void CRenderer::GrabUserSettingsFromRenderer(AKDictionary* out) const
{
    if (out == nullptr)
        return;
    out->Clear();
    fUserSettings.Clear();
    AKDictionary global;
    global.SetValue(kCRendererKeyViewModes, AKValueSetasUInt(fViewModes));
    global.SetValue(kCRendererKeyFocusedID, AKValueSetasAKNodeID(ValidFocusedID(fFocusedID)));
    fUserSettings.SetValue(kCRendererSettingsGlobal, AKValueSetasAKDictionary(global));
    CUserSettingsClient::rGrabUserSettingsFromPanels(fMainPanel);
    fUserSettings.Swap(out);
}

// An empty or unknown key gives an empty dictionary, so a caller cannot tell a missing part from
// an empty one.
AKDictionary CRenderer::GetUserSettings(AKString const& key) const
{
    AKDictionary sub;
    if (!key.IsEmpty())
        AKValueGetasAKDictionary(fUserSettings.GetValue(key), &sub);
    return sub;
}

// With {a: 1} stored, merging {b: 2} gives both entries, while setting it without merge leaves {b:
// 2} alone. Empty settings remove the stored part when not merging and change nothing when
// merging, and an empty part is not added for a new key. It can be const because the store is only
// a means of passing settings during a grab.
void CRenderer::SetUserSettings(AKString const& key, AKDictionary const& settings, bool merge) const
{
    if (key.IsEmpty())
        return;
    AKDictionary stored;
    bool const exists = AKValueGetasAKDictionary(fUserSettings.GetValue(key), &stored);
    if (exists) {
        if (!merge) {
            if (settings.IsEmpty())
                fUserSettings.RemoveValue(key);
            else
                fUserSettings.SetValue(key, AKValueSetasAKDictionary(settings));
        } else if (!settings.IsEmpty()) {
            stored.Merge(settings, true);
            fUserSettings.SetValue(key, AKValueSetasAKDictionary(stored));
        }
    } else if (!settings.IsEmpty()) {
        fUserSettings.SetValue(key, AKValueSetasAKDictionary(settings));
    }
}

// --- View state ---

bool CRenderer::SetFocusedPlayerID(AKNodeID id)
{
    // Checked before the comparison, so an ID that cannot take the focus clears it, and clearing
    // an empty focus reports no change.
    AKNodeID const valid = ValidFocusedID(id);
    if (valid == fFocusedID)
        return false;
    fFocusedID = valid;
    SetShouldRefresh();
    return true;
}

bool CRenderer::SetViewModes(unsigned int bits)
{
    // Equal bits stop here, so the document is not marked as modified without a change.
    if (bits == fViewModes)
        return false;
    fViewModes = bits;
    fMainPanel->ForceRefresh(true);
    SetDocumentModified(1);
    return true;
}

unsigned int CRenderer::GetGuiRouteOptions() const { return (fViewModes & kCRendererViewDualChannels) ? 0x10 : 0; }

bool CRenderer::SetShowTooltips(unsigned int mode)
{
    bool const current = QVPrefs::sShared.GetGeneralShowTooltips();
    // 0 turns tooltips off, 1 turns them on, and a larger value switches: with tooltips on, 2
    // gives off.
    bool const wanted = mode <= 1 ? mode == 1 : !current;
    // Sent even if they were off already, so no tooltip stays on screen.
    if (!wanted)
        fLayers->ShowTooltipAtPos(kAGNullPoint);
    if (wanted == current)
        return false;
    QVPrefs::sShared.SetGeneralShowTooltips(wanted);
    return true;
}

// --- Master mode ---

bool CRenderer::SetMasterModeLocked(unsigned int mode) { return GetConstraints().SetMasterModeLocked(mode); }

bool CRenderer::DoMasterModeExclusiveWithSequence(QVObjectSequence* sequence)
{
    if (sequence == nullptr)
        return false;
    return GetConstraints().SetMasterModeExclusive(fLayers->FindSequenceSlate(sequence->GetID()));
}

bool CRenderer::DoMasterModeExclusiveWithCurrentTreeSel()
{
    // This test is what permits taking the first object and casting it to a sequence below.
    if (!fTreeSelector.IsUniqueSequenceSelected())
        return false;
    return DoMasterModeExclusiveWithSequence(
        static_cast<QVObjectSequence*>(fTreeSelector.GetCurrentTreeSel().GetObjects()[0]));
}

bool CRenderer::DoMasterModeExclusiveWithCurrentTreeSelToggle()
{
    // Any lock is released whatever is selected; the selection matters only for setting one.
    if (GetMasterMode() <= 0)
        return DoMasterModeExclusiveWithCurrentTreeSel();
    return SetMasterModeLocked(0);
}

bool CRenderer::DoAnimatedRevealPanel(AKNodeID id)
{
    if (id <= kAKNullNodeID)
        return false;
    return fLayers->DoAnimatedRevealPanel(id);
}

bool CRenderer::DoAnimatedRevealCurrentSelection()
{
    AKNode const* first = fTreeSelector.GetCurrentTreeSel().FirstNode();
    // Reveals just the first node of a larger selection, and reports false for an empty one.
    return first != nullptr && DoAnimatedRevealPanel(first->GetID());
}
