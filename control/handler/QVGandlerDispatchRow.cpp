/*
 * Ties command IDs to the code that tests and runs them, through a constant table and small
 * adapter functions. QVGandler looks a row up by ID; CanGenericCommand then calls the row's tester
 * on the tree handler, while DoCommand calls its runner, which forwards to a DoCmd method of the
 * QVGandler. The adapters give methods of differing signatures the one signature their column
 * needs, and drop the command ID or the dialog flag where the target does not take it. They keep
 * no state, so a command's door rules are changed in its row alone.
 */
#include "control/handler/QVGandlerDispatchRow.h"

#include "tree/selection/AKTreeActionParam.h"
#include "control/commands/QVCommands.h"
#include "control/handler/QVGandler.h"
#include "control/handler/QVGandlerLibext.h"
#include "engine/handler/QVTreeHandler.h"
#include "foundation/system/AKStatus.h"
#include "tree/selection/AKTreeSelModelMgr.h"

#include <iterator>

namespace {

using Row = QVGandlerDispatchRow;

// --- Tests ---

bool CanUndo(QVTreeHandler const& handler, int, AKTreeActionParam const&) { return handler.CanUndo(nullptr, nullptr); }
bool CanRedo(QVTreeHandler const& handler, int, AKTreeActionParam const&) { return handler.CanRedo(nullptr, nullptr); }
// The pasteboard tests, like those for duplicate and delete, already answer with a bool that
// passes through unchanged, unlike the Check methods further down.
bool CanCut(QVTreeHandler const& handler, int, AKTreeActionParam const& action)
{
    return handler.CanCutToPasteboard(action);
}
bool CanCopy(QVTreeHandler const& handler, int, AKTreeActionParam const& action)
{
    return handler.CanCopyToPasteboard(action);
}
bool CanPaste(QVTreeHandler const& handler, int, AKTreeActionParam const& action)
{
    return handler.CanPasteFromPasteboard(action);
}
bool CanDuplicate(QVTreeHandler const& handler, int, AKTreeActionParam const& action)
{
    return handler.CanDuplicate(action);
}
bool CanDelete(QVTreeHandler const& handler, int, AKTreeActionParam const& action) { return handler.CanDelete(action); }
// The Check methods return an int status where 0 means allowed, so the comparison is needed:
// returned as a bool directly, 0 would become false and a refusal code true.
bool CanAddNewCursor(QVTreeHandler const& handler, int, AKTreeActionParam const& action)
{
    return handler.CheckSequenceAddNewCursor(action) == 0;
}
bool CanAddNewTrack(QVTreeHandler const& handler, int, AKTreeActionParam const& action)
{
    return handler.CheckSequenceAddNewTrack(action) == 0;
}
bool CanSequenceGroup(QVTreeHandler const& handler, int, AKTreeActionParam const& action)
{
    return handler.CheckSequenceGroup(action) == 0;
}
bool CanSequenceBounce(QVTreeHandler const& handler, int, AKTreeActionParam const& action)
{
    return handler.CheckSequenceBounce(action) == 0;
}
bool CanAddNewAtomic(QVTreeHandler const& handler, int, AKTreeActionParam const& action)
{
    return handler.CheckCursorAddNewAtomic(action) == 0;
}
bool CanCursorGroup(QVTreeHandler const& handler, int, AKTreeActionParam const& action)
{
    return handler.CheckCursorGroup(action) == 0;
}
bool CanCursorAttach(QVTreeHandler const& handler, int, AKTreeActionParam const& action)
{
    // Only the status matters to the table, so nothing is passed for the remaining arguments.
    return handler.CheckCursorAttach(action, nullptr, nullptr) == 0;
}
bool CanCursorDetach(QVTreeHandler const& handler, int, AKTreeActionParam const& action)
{
    return handler.CheckCursorDetach(action, nullptr) == 0;
}
bool CanPlug(QVTreeHandler const& handler, int, AKTreeActionParam const& action)
{
    return handler.CheckPlayablePlug(action) == 0;
}
bool CanPlugNone(QVTreeHandler const& handler, int, AKTreeActionParam const& action)
{
    return handler.CheckPlayablePlugNone(action) == 0;
}

// Unlike the testers above, this one uses the command ID: several rows, some of them covering a
// range, share it, and the ID is what tells a cut from a crop. CheckTrackPartCommand is called on
// the class with the handler passed in, since a tester receives no QVGandler.
bool CanTrackPart(QVTreeHandler const& handler, int commandID, AKTreeActionParam const& action)
{
    return QVGandler::CheckTrackPartCommand(handler, commandID, action) == 0;
}

// --- Runners ---

int RunUndo(QVGandler& gandler, int, QVGandlerParam& param, bool) { return gandler.DoCmd_EditUndo(param); }
int RunRedo(QVGandler& gandler, int, QVGandlerParam& param, bool) { return gandler.DoCmd_EditRedo(param); }
int RunCut(QVGandler& gandler, int, QVGandlerParam& param, bool) { return gandler.DoCmd_EditCut(param); }
// "ModelID" names a pasteboard of the host's own (a custom player store) in
// place of the shared one.
int RunCopy(QVGandler& gandler, int, QVGandlerParam& param, bool)
{
    unsigned int modelID = 0;
    // An absent option, or one that can't be read as an unsigned integer, takes the ordinary path
    // with a null model.
    if (!param.GetOptionAsUInt("ModelID", &modelID))
        return gandler.DoCmd_EditCopy(param, nullptr);
    AKTreeSelModel* const model = AKTreeSelModelMgr::sShared.GetModelByID(static_cast<AKModelID>(modelID));
    // An ID without a model is an error, not a reason to fall back: copying to the shared
    // pasteboard instead would leave the one the caller named unfilled without telling it.
    if (model == nullptr)
        return QVGandler::TreatAndVerboseError(kAKErrorTreeHandlerModelUnknown);
    return gandler.DoCmd_EditCopy(param, model);
}
// Paste has no "ModelID" branch: its second argument is null whatever the options hold.
// kQVCmdID_EditPasteModel has a row and a runner of its own.
int RunPaste(QVGandler& gandler, int, QVGandlerParam& param, bool) { return gandler.DoCmd_EditPaste(param, nullptr); }
int RunDuplicate(QVGandler& gandler, int, QVGandlerParam& param, bool) { return gandler.DoCmd_EditDuplicate(param); }
int RunDelete(QVGandler& gandler, int, QVGandlerParam& param, bool) { return gandler.DoCmd_EditDelete(param); }
// The row of this command has no tester, so CanGenericCommand answers yes once the lock lets it
// through. Any further refusal has to come from the result of the DoCmd method.
int RunSequenceNewEmpty(QVGandler& gandler, int, QVGandlerParam& param, bool)
{
    return gandler.DoCmd_SequenceNewEmpty(param);
}
int RunSequenceNewWithEmptyTrack(QVGandler& gandler, int, QVGandlerParam& param, bool)
{
    return gandler.DoCmd_SequenceNewWithEmptyTrack(param);
}
// Passes the dialog flag on. A runner that leaves this parameter unnamed makes the same call at
// doors with and without dialogs.
int RunSequenceNewWithSound(QVGandler& gandler, int, QVGandlerParam& param, bool withDialog)
{
    return gandler.DoCmd_SequenceNewWithSound(param, withDialog);
}
int RunSequenceNewWithSounds(QVGandler& gandler, int, QVGandlerParam& param, bool withDialog)
{
    return gandler.DoCmd_SequenceNewWithSounds(param, withDialog);
}
int RunSequenceNewWithRandom(QVGandler& gandler, int, QVGandlerParam& param, bool)
{
    return gandler.DoCmd_SequenceNewWithRandom(param);
}
int RunSequenceAddNewCursor(QVGandler& gandler, int, QVGandlerParam& param, bool)
{
    return gandler.DoCmd_SequenceAddNewCursor(param);
}
int RunSequenceAddNewTrack(QVGandler& gandler, int, QVGandlerParam& param, bool)
{
    return gandler.DoCmd_SequenceAddNewTrack(param);
}
// Has no tester of its own: its row uses CanAddNewTrack, so a change to that tester changes when
// both commands are enabled.
int RunSequenceAddNewTrackWithSound(QVGandler& gandler, int, QVGandlerParam& param, bool)
{
    return gandler.DoCmd_SequenceAddNewTrackWithSound(param);
}
int RunCursorNew(QVGandler& gandler, int, QVGandlerParam& param, bool) { return gandler.DoCmd_CursorNew(param); }
int RunCursorAddNewAtomic(QVGandler& gandler, int, QVGandlerParam& param, bool)
{
    return gandler.DoCmd_CursorAddNewAtomic(param);
}
int RunCursorGroup(QVGandler& gandler, int, QVGandlerParam& param, bool) { return gandler.DoCmd_CursorGroup(param); }
int RunCursorAttach(QVGandler& gandler, int, QVGandlerParam& param, bool) { return gandler.DoCmd_CursorAttach(param); }
int RunCursorDetach(QVGandler& gandler, int, QVGandlerParam& param, bool) { return gandler.DoCmd_CursorDetach(param); }
int RunPlug(QVGandler& gandler, int, QVGandlerParam& param, bool) { return gandler.DoCmd_PlayablePlug(param); }
int RunPlugNone(QVGandler& gandler, int, QVGandlerParam& param, bool) { return gandler.DoCmd_PlayablePlugNone(param); }
// One runner serves several rows, so the command's own record, found by ID, tells
// DoCmd_TrackPartCommand what to perform. The result is dereferenced at once, so each ID inside
// those rows' ranges has to be registered with QVCommands.
int RunTrackPart(QVGandler& gandler, int commandID, QVGandlerParam& param, bool)
{
    return gandler.DoCmd_TrackPartCommand(param, *QVCommands::GetByID(commandID));
}
int RunSequenceGroup(QVGandler& gandler, int, QVGandlerParam& param, bool)
{
    return gandler.DoCmd_SequenceGroup(param);
}
int RunSequenceNewWithTrackParts(QVGandler& gandler, int, QVGandlerParam& param, bool)
{
    return gandler.DoCmd_SequenceNewWithTrackParts(param);
}
int RunSequenceBounce(QVGandler& gandler, int, QVGandlerParam& param, bool withDialog)
{
    return gandler.DoCmd_SequenceBounce(param, withDialog);
}
int RunTrackPartBounce(QVGandler& gandler, int, QVGandlerParam& param, bool withDialog)
{
    return gandler.DoCmd_TrackPartBounce(param, withDialog);
}
// Synchronous: the caller takes the file as soon as this returns, even when
// the engine plays in real time.
int RunTrackPartBounceNow(QVGandler& gandler, QVGandlerParam& param)
{
    // The first flag is the dialog flag, fixed at false because a GivenRunner is not told about
    // dialogs; the second asks for the synchronous bounce.
    return gandler.DoCmd_TrackPartBounce(param, false, true);
}
bool CanTrackPartBounce(QVTreeHandler const& handler, int, AKTreeActionParam const& action)
{
    return handler.CheckTrackPartBounce(action) == 0;
}

// --- Runners of the commands only the doors of given objects run ---

int RunLoadSounds(QVGandler& gandler, int, QVGandlerParam& param, bool withDialog)
{
    return gandler.DoCmd_ApplicationLoadSounds(param, withDialog);
}
int RunStopAllPlayers(QVGandler& gandler, int, QVGandlerParam& param, bool)
{
    return gandler.DoCmd_DocumentStopAllPlayers(param);
}
int RunPasteModel(QVGandler& gandler, int, QVGandlerParam& param, bool) { return gandler.DoCmd_EditPasteModel(param); }
// At the door of given objects without dialogs this still runs, with withDialog false, because its
// row names no givenNoDialogs substitute.
int RunRename(QVGandler& gandler, int, QVGandlerParam& param, bool withDialog)
{
    return gandler.DoCmd_EditRename(param, withDialog);
}
int RunAssociate(QVGandler& gandler, int, QVGandlerParam& param, bool)
{
    return gandler.DoCmd_SmartAssociateObjects(param);
}
int RunReinitWithSound(QVGandler& gandler, int, QVGandlerParam& param, bool withDialog)
{
    return gandler.DoCmd_TrackReinitWithSound(param, withDialog);
}
int RunInsertSound(QVGandler& gandler, int, QVGandlerParam& param, bool withDialog)
{
    return gandler.DoCmd_TrackInsertSound(param, withDialog);
}
int RunRevise(QVGandler& gandler, int, QVGandlerParam& param, bool) { return gandler.DoCmd_EditRevise(param); }

// The initialisers follow the field order of the struct. The two bools sit side by side, so
// swapping them still compiles but changes the rules. `false, true` is a generic command the
// master-mode lock does not stop, such as undo; `true, true` is one it does stop, such as cut;
// `false, false` is for the given doors only, such as rename. Rows of that last kind carry no
// tester, since CanGenericCommand turns them away before it would call one.
Row const kRows[] = {
    {kQVCmdID_EditUndo, kQVCmdID_EditUndo, false, true, RunUndo, CanUndo, nullptr},
    {kQVCmdID_EditRedo, kQVCmdID_EditRedo, false, true, RunRedo, CanRedo, nullptr},
    {kQVCmdID_EditCut, kQVCmdID_EditCut, true, true, RunCut, CanCut, nullptr},
    {kQVCmdID_EditCopy, kQVCmdID_EditCopy, true, true, RunCopy, CanCopy, nullptr},
    {kQVCmdID_EditPaste, kQVCmdID_EditPaste, true, true, RunPaste, CanPaste, nullptr},
    {kQVCmdID_EditDuplicate, kQVCmdID_EditDuplicate, true, true, RunDuplicate, CanDuplicate, nullptr},
    {kQVCmdID_EditDelete, kQVCmdID_EditDelete, true, true, RunDelete, CanDelete, nullptr},
    {kQVCmdID_SequenceNewEmpty, kQVCmdID_SequenceNewEmpty, true, true, RunSequenceNewEmpty, nullptr, nullptr},
    {kQVCmdID_SequenceNewWithEmptyTrack, kQVCmdID_SequenceNewWithEmptyTrack, true, true, RunSequenceNewWithEmptyTrack,
     nullptr, nullptr},
    {kQVCmdID_SequenceNewWithTrackParts, kQVCmdID_SequenceNewWithTrackParts, true, true, RunSequenceNewWithTrackParts,
     nullptr, nullptr},
    {kQVCmdID_SequenceNewWithSound, kQVCmdID_SequenceNewWithSound, true, true, RunSequenceNewWithSound, nullptr,
     nullptr},
    {kQVCmdID_SequenceNewWithSounds, kQVCmdID_SequenceNewWithSounds, true, true, RunSequenceNewWithSounds, nullptr,
     nullptr},
    {kQVCmdID_SequenceNewWithRandom, kQVCmdID_SequenceNewWithRandom, true, true, RunSequenceNewWithRandom, nullptr,
     nullptr},
    {kQVCmdID_SequenceAddNewCursor, kQVCmdID_SequenceAddNewCursor, false, true, RunSequenceAddNewCursor,
     CanAddNewCursor, nullptr},
    {kQVCmdID_SequenceAddNewTrack, kQVCmdID_SequenceAddNewTrack, false, true, RunSequenceAddNewTrack, CanAddNewTrack,
     nullptr},
    {kQVCmdID_SequenceAddNewTrackWithSound, kQVCmdID_SequenceAddNewTrackWithSound, false, true,
     RunSequenceAddNewTrackWithSound, CanAddNewTrack, nullptr},
    {kQVCmdID_SequenceGroup, kQVCmdID_SequenceGroup, true, true, RunSequenceGroup, CanSequenceGroup, nullptr},
    {kQVCmdID_SequenceBounce, kQVCmdID_SequenceBounce, false, true, RunSequenceBounce, CanSequenceBounce, nullptr},
    {kQVCmdID_CursorNew, kQVCmdID_CursorNew, true, true, RunCursorNew, nullptr, nullptr},
    {kQVCmdID_CursorAddNewAtomic, kQVCmdID_CursorAddNewAtomic, false, true, RunCursorAddNewAtomic, CanAddNewAtomic,
     nullptr},
    {kQVCmdID_CursorGroup, kQVCmdID_CursorGroup, false, true, RunCursorGroup, CanCursorGroup, nullptr},
    {kQVCmdID_CursorAttach, kQVCmdID_CursorAttach, true, true, RunCursorAttach, CanCursorAttach, nullptr},
    {kQVCmdID_CursorDetach, kQVCmdID_CursorDetach, true, true, RunCursorDetach, CanCursorDetach, nullptr},
    {kQVCmdID_PlayablePlug, kQVCmdID_PlayablePlug, false, true, RunPlug, CanPlug, nullptr},
    {kQVCmdID_PlayablePlugNone, kQVCmdID_PlayablePlugNone, false, true, RunPlugNone, CanPlugNone, nullptr},
    {kQVCmdID_TrackPartCut, kQVCmdID_TrackPartReset, false, true, RunTrackPart, CanTrackPart, nullptr},
    {kQVCmdID_TrackPartExtract, kQVCmdID_TrackPartExtract, true, true, RunTrackPart, CanTrackPart, nullptr},
    {kQVCmdID_TrackPartCrop, kQVCmdID_TrackPartReverse, false, true, RunTrackPart, CanTrackPart, nullptr},
    {kQVCmdID_TrackPartBounce, kQVCmdID_TrackPartBounce, false, true, RunTrackPartBounce, CanTrackPartBounce,
     RunTrackPartBounceNow},
    {kQVCmdID_TrackPartZxperScale, kQVCmdID_TrackPartZxperStretch, false, true, RunTrackPart, CanTrackPart, nullptr},
    // Only the doors of given objects: objects and options of the caller's own
    // choosing.
    {kQVCmdID_ApplicationLoadSounds, kQVCmdID_ApplicationLoadSounds, false, false, RunLoadSounds, nullptr, nullptr},
    {kQVCmdID_DocumentStopAllPlayers, kQVCmdID_DocumentStopAllPlayers, false, false, RunStopAllPlayers, nullptr,
     nullptr},
    {kQVCmdID_EditPasteModel, kQVCmdID_EditPasteModel, false, false, RunPasteModel, nullptr, nullptr},
    {kQVCmdID_EditRename, kQVCmdID_EditRename, false, false, RunRename, nullptr, nullptr},
    {kQVCmdID_SmartAssociateObjects, kQVCmdID_SmartAssociateObjects, false, false, RunAssociate, nullptr, nullptr},
    {kQVCmdID_TrackReinitWithSound, kQVCmdID_TrackReinitWithSound, false, false, RunReinitWithSound, nullptr, nullptr},
    {kQVCmdID_TrackInsertSound, kQVCmdID_TrackInsertSound, false, false, RunInsertSound, nullptr, nullptr},
    {kQVCmdID_DragTrackMarkerMove, kQVCmdID_DragTrackMarkerMove, false, false, RunRevise, nullptr, nullptr},
};

}  // namespace

// Starts a half-open walk: step from here until the pointer equals QVGandlerDispatchRowsEnd, which
// lies one past the last row and must not be read.
QVGandlerDispatchRow const* QVGandlerDispatchRowsBegin() { return std::begin(kRows); }

QVGandlerDispatchRow const* QVGandlerDispatchRowsEnd() { return std::end(kRows); }

// Scans the table from the top. The result points into static storage, so it stays valid while the
// program runs and the caller must not delete it.
QVGandlerDispatchRow const* QVGandlerFindDispatchRow(int commandID)
{
    for (Row const& row : kRows) {
        // Both ends are included: a row from 10 to 12 would answer 10, 11 and 12 but not 13. The
        // first match wins, so ranges must not overlap. A new command numbered between
        // kQVCmdID_TrackPartCut and kQVCmdID_TrackPartReset would get that row's runner and tester
        // without an entry of its own.
        if (commandID >= row.firstID && commandID <= row.lastID)
            return &row;
    }
    return nullptr;
}
