#pragma once

// CViewCommands: the commands the document view and the inspector run on
// objects of their own choosing (drops, renames, model pastes, the marker
// record), for one document. Each method names a command the view runs,
// builds its parameter (document, selection, target, options) and hands it
// to a runner: by default the shared command handler's one door through its
// door of given objects (QVGandler::DoCommand with
// QVGandlerDoor::kGivenNoDialogs, which refuses the locked commands while the
// master mode is locked), and for the two commands without an ID in the
// command table (a standard window, Replace Sound) the handler's executor
// of that command; a spy in tests. Each returns the command's status (0: it
// ran). The facade holds no state beyond its document and runner, so
// callers make one where they need it: the renderer gives the one of its
// document. The commands a person runs
// on the current selection (command buttons, popups, the inspector's
// selection rubric) go through the same function with
// QVGandlerDoor::kSelectionWithDialogs.
//
// Commands that name an object take it as it is: callers check that it is
// still in the document. A null target leaves the record's target out.

#include "audio/plugins/QVPluginDescUID.h"
#include "control/commands/QVCommands.h"
#include "control/handler/QVGandler.h"
#include "control/handler/QVGandlerLibext.h"
#include "foundation/files/AKFilePath.h"
#include "foundation/text/AKString.h"

class AKObject;
class AKTreeSel;
class QVDocument;
class QVGandlerParam;

// The commands the view runs through the handler's door, by their
// command-table ID.
enum class CViewCommand : int {
    ApplicationLoadSounds = kQVCmdID_ApplicationLoadSounds,
    DocumentStopAllPlayers = kQVCmdID_DocumentStopAllPlayers,
    EditUndo = kQVCmdID_EditUndo,
    EditPasteModel = kQVCmdID_EditPasteModel,
    EditRename = kQVCmdID_EditRename,
    SequenceNewWithTrackParts = kQVCmdID_SequenceNewWithTrackParts,
    SequenceNewWithSound = kQVCmdID_SequenceNewWithSound,
    SequenceNewWithSounds = kQVCmdID_SequenceNewWithSounds,
    SequenceAddNewTrackWithSound = kQVCmdID_SequenceAddNewTrackWithSound,
    PlayablePlug = kQVCmdID_PlayablePlug,
    PlayablePlugNone = kQVCmdID_PlayablePlugNone,
    SmartAssociateObjects = kQVCmdID_SmartAssociateObjects,
    TrackReinitWithSound = kQVCmdID_TrackReinitWithSound,
    TrackPartMoveOrCopy = kQVCmdID_TrackPartMoveOrCopy,
    TrackPartBounce = kQVCmdID_TrackPartBounce,
    // Records a change the view made directly (the handler's revise).
    DragTrackMarkerMove = kQVCmdID_DragTrackMarkerMove,
};

class CViewCommandRunner
{
public:
    virtual ~CViewCommandRunner() = default;
    // Runs the command through the shared command handler's door of given
    // objects without dialogs; -1 for a locked command while the master mode
    // is locked.
    virtual int Run(CViewCommand command, QVGandlerParam& param);
    // The same through the door where the command may ask the user for
    // what the parameter leaves out.
    virtual int RunAsking(CViewCommand command, QVGandlerParam& param);
    virtual int RunStandardDialog(QVGandlerDialogID dialog);
    // The sound "OldPath" replaced, asking for the new file.
    virtual int RunReplaceSound(QVGandlerParam& param);
    // The runner of the shared command handler.
    static CViewCommandRunner& Shared();
};

class CViewCommands
{
public:
    // The commands of `document` (null: the active one when a command runs).
    explicit CViewCommands(QVDocument* document, CViewCommandRunner& runner = CViewCommandRunner::Shared())
        : fDocument(document), fRunner(&runner)
    {}

    QVDocument* GetDocument() const { return fDocument; }

    // --- Application ---

    // Needs no document.
    int ShowStandardDialog(QVGandlerDialogID dialog);
    // "SoundPaths", without dialog, "InBackground": a drop's sounds fill in
    // after the command returns.
    int LoadSounds(AKFilePathArray const& paths);
    // The sound files the user chooses in the host's dialog.
    int ChooseAndLoadSounds();
    // The sound "OldPath" replaced, asking for the new file.
    int ReplaceSound(AKFilePath const& oldPath);

    // --- Document and edits ---

    int StopAllPlayers();
    int Undo();
    // "Name" (empty: the default name), without dialog.
    int Rename(AKObject const* object, AKString const& name);
    // The player model "ModelID" pasted into the target.
    int PasteModel(AKObject* target, unsigned int modelID);
    // The same at "TimeAt" of a sequence.
    int PasteModelAt(AKObject* target, unsigned int modelID, double time);
    // Records the track's marker drag as one "Move Marker" step, merged
    // with the history's last state of the track.
    int RecordMarkerMove(AKObject const* track);

    // --- Sequences (sound files without dialog) ---

    int NewSequenceWithSound(AKObject* target, AKFilePath const& soundPath);
    int NewSequencesWithSounds(AKFilePathArray const& soundPaths);
    int NewSequenceWithTrackParts(AKTreeSel const& parts, AKObject* target, bool copy);
    int AddTrackWithSound(AKObject* sequence, AKFilePath const& soundPath);

    // --- Players ---

    // The plug-in "PluginDescUID" attached to the playable.
    int Plug(AKObject const* playable, QVPluginDescUID uid);
    // The option left out, so the command refuses.
    int PlugUnnamed(AKObject const* playable);
    int Unplug(AKObject const* playable);

    // --- Associations ("CopyMode", and "Cluster" or "TimeAt") ---

    int Associate(AKObject const* object, AKObject* target, bool copy);
    int AssociateClustered(AKObject const* object, AKObject* target, bool cluster, bool copy);
    int AssociateAt(AKObject const* object, AKObject* target, double time, bool copy);

    // --- Tracks ---

    // The parts moved or copied into the target sequence at "TimeAt".
    int MoveOrCopyTrackPart(AKTreeSel const& parts, AKObject* target, double time, bool copy);
    int ReinitTrackWithSound(AKObject const* track, AKFilePath const& soundPath);
    // The parts bounced, inside the call, to exactly "ExportPath"
    // (overwriting), without dialog.
    int BounceTrackPart(AKTreeSel const& parts, AKFilePath const& exportPath);

private:
    int Run(CViewCommand command, QVGandlerParam& param) const;

    QVDocument* fDocument;
    CViewCommandRunner* fRunner;
};
