/*
 * Turns the view's edits into command IDs with parameters and passes them to a runner, whose
 * status comes back unchanged. Methods that need a parameter build a fresh one for the facade's
 * document, so no option of one call reaches the next. What is acted on goes in as tree object or
 * tree selection, and what receives it as target object. The default runner forwards to the shared
 * QVGandler; its methods are virtual, so another runner can take the calls instead.
 */
#include "docview/host/CViewCommands.h"

#include "control/handler/QVGandler.h"
#include "control/handler/QVGandlerParam.h"
#include "tree/selection/AKTreeSel.h"

namespace {

void Target(QVGandlerParam& param, AKObject* target)
{
    // The target is linked in as last child; with null the parameter is left untouched, so callers
    // can pass their target on without testing it.
    if (target != nullptr)
        param.GetTreeActionParam().WithTargetObject(target, kAKLinkModeLastChildren);
}

}  // namespace

// --- Runner ---

int CViewCommandRunner::Run(CViewCommand command, QVGandlerParam& param)
{
    return QVGandler::sShared.DoCommand(static_cast<int>(command), param, QVGandlerDoor::kGivenNoDialogs);
}

int CViewCommandRunner::RunAsking(CViewCommand command, QVGandlerParam& param)
{
    return QVGandler::sShared.DoCommand(static_cast<int>(command), param, QVGandlerDoor::kGivenWithDialogs);
}

int CViewCommandRunner::RunStandardDialog(QVGandlerDialogID dialog)
{
    // A standard dialog has its own entry in the handler, so neither a command ID nor a parameter
    // is involved.
    return QVGandler::sShared.DoCmd_ApplicationStandardDialog(dialog);
}

int CViewCommandRunner::RunReplaceSound(QVGandlerParam& param)
{
    return QVGandler::sShared.DoCmd_ApplicationReplaceSound(param, true);
}

CViewCommandRunner& CViewCommandRunner::Shared()
{
    // Built on first use and kept until the program ends. Facades hold a bare pointer to their
    // runner, so a runner given in its place must outlive them.
    static CViewCommandRunner runner;
    return runner;
}

// --- Facade ---

int CViewCommands::Run(CViewCommand command, QVGandlerParam& param) const { return fRunner->Run(command, param); }

int CViewCommands::ShowStandardDialog(QVGandlerDialogID dialog) { return fRunner->RunStandardDialog(dialog); }

int CViewCommands::LoadSounds(AKFilePathArray const& paths)
{
    QVGandlerParam param(fDocument);
    // A drop: the loader reads the headers, the sounds fill in.
    param.WithOptionAsAKFilePathArray("SoundPaths", paths).WithOptionAsBool("InBackground", true);
    return Run(CViewCommand::ApplicationLoadSounds, param);
}

int CViewCommands::ChooseAndLoadSounds()
{
    // No "SoundPaths" is set, and the call goes through RunAsking instead of Run: that door lets
    // the command ask for the files.
    QVGandlerParam param(fDocument);
    return fRunner->RunAsking(CViewCommand::ApplicationLoadSounds, param);
}

int CViewCommands::ReplaceSound(AKFilePath const& oldPath)
{
    QVGandlerParam param(fDocument);
    param.WithOptionAsAKFilePath("OldPath", oldPath);
    return fRunner->RunReplaceSound(param);
}

int CViewCommands::StopAllPlayers()
{
    QVGandlerParam param(fDocument);
    return Run(CViewCommand::DocumentStopAllPlayers, param);
}

int CViewCommands::Undo()
{
    QVGandlerParam param(fDocument);
    return Run(CViewCommand::EditUndo, param);
}

int CViewCommands::Rename(AKObject const* object, AKString const& name)
{
    QVGandlerParam param(fDocument);
    // The object is the thing renamed, so it goes in as tree object, not as target. The name is
    // set even when empty, which the command takes as a request for the default name.
    param.GetTreeActionParam().WithTreeObject(object);
    param.WithOptionAsAKString("Name", name);
    return Run(CViewCommand::EditRename, param);
}

int CViewCommands::PasteModel(AKObject* target, unsigned int modelID)
{
    QVGandlerParam param(fDocument);
    Target(param, target);
    param.WithOptionAsUInt("ModelID", modelID);
    return Run(CViewCommand::EditPasteModel, param);
}

int CViewCommands::PasteModelAt(AKObject* target, unsigned int modelID, double time)
{
    QVGandlerParam param(fDocument);
    Target(param, target);
    // Runs the same command ID as PasteModel; the added "TimeAt" is the whole difference between
    // the two.
    param.WithOptionAsUInt("ModelID", modelID).WithOptionAsAKTime("TimeAt", time);
    return Run(CViewCommand::EditPasteModel, param);
}

int CViewCommands::RecordMarkerMove(AKObject const* track)
{
    QVGandlerParam param(fDocument);
    // Taken by reference, because the action name, the track and the history flag must land in the
    // parameter that is run; a copy would lose them.
    AKTreeActionParam& action = param.GetTreeActionParam();
    action.SetActionName(kQVCmd_DragTrackMarkerMove);
    // Overriding the history merges this record into the last state, so that the steps of one drag
    // do not pile up as separate undo steps.
    action.WithTreeObject(track).WithOverrideHistory(true);
    return Run(CViewCommand::DragTrackMarkerMove, param);
}

int CViewCommands::NewSequenceWithSound(AKObject* target, AKFilePath const& soundPath)
{
    QVGandlerParam param(fDocument);
    Target(param, target);
    param.WithOptionAsAKFilePath("SoundPath", soundPath);
    return Run(CViewCommand::SequenceNewWithSound, param);
}

int CViewCommands::NewSequencesWithSounds(AKFilePathArray const& soundPaths)
{
    QVGandlerParam param(fDocument);
    param.WithOptionAsAKFilePathArray("SoundPaths", soundPaths);
    return Run(CViewCommand::SequenceNewWithSounds, param);
}

int CViewCommands::NewSequenceWithTrackParts(AKTreeSel const& parts, AKObject* target, bool copy)
{
    QVGandlerParam param(fDocument);
    // The selection carries both the tracks and the time range, so the range needs no option of
    // its own.
    param.GetTreeActionParam().WithTreeSel(parts);
    Target(param, target);
    param.WithOptionAsBool("CopyMode", copy);
    return Run(CViewCommand::SequenceNewWithTrackParts, param);
}

int CViewCommands::AddTrackWithSound(AKObject* sequence, AKFilePath const& soundPath)
{
    QVGandlerParam param(fDocument);
    Target(param, sequence);
    param.WithOptionAsAKFilePath("SoundPath", soundPath);
    return Run(CViewCommand::SequenceAddNewTrackWithSound, param);
}

int CViewCommands::Plug(AKObject const* playable, QVPluginDescUID uid)
{
    QVGandlerParam param(fDocument);
    param.GetTreeActionParam().WithTreeObject(playable);
    param.WithOptionAsUIntID<QVPluginDescUID>("PluginDescUID", uid);
    return Run(CViewCommand::PlayablePlug, param);
}

int CViewCommands::PlugUnnamed(AKObject const* playable)
{
    // Shares its command with Plug but names no "PluginDescUID". Keep the option out: adding one,
    // even an empty one, would change what the command is told.
    QVGandlerParam param(fDocument);
    param.GetTreeActionParam().WithTreeObject(playable);
    return Run(CViewCommand::PlayablePlug, param);
}

int CViewCommands::Unplug(AKObject const* playable)
{
    QVGandlerParam param(fDocument);
    param.GetTreeActionParam().WithTreeObject(playable);
    return Run(CViewCommand::PlayablePlugNone, param);
}

int CViewCommands::Associate(AKObject const* object, AKObject* target, bool copy)
{
    QVGandlerParam param(fDocument);
    param.GetTreeActionParam().WithTreeObject(object);
    Target(param, target);
    // "Cluster" is left out here, whereas AssociateClustered sets it even when false, so the
    // command can tell the two calls apart.
    param.WithOptionAsBool("CopyMode", copy);
    return Run(CViewCommand::SmartAssociateObjects, param);
}

int CViewCommands::AssociateClustered(AKObject const* object, AKObject* target, bool cluster, bool copy)
{
    QVGandlerParam param(fDocument);
    param.GetTreeActionParam().WithTreeObject(object);
    Target(param, target);
    param.WithOptionAsBool("Cluster", cluster).WithOptionAsBool("CopyMode", copy);
    return Run(CViewCommand::SmartAssociateObjects, param);
}

int CViewCommands::AssociateAt(AKObject const* object, AKObject* target, double time, bool copy)
{
    QVGandlerParam param(fDocument);
    param.GetTreeActionParam().WithTreeObject(object);
    Target(param, target);
    // The time is passed as it is, with no check here that the target has a time axis.
    param.WithOptionAsBool("CopyMode", copy).WithOptionAsAKTime("TimeAt", time);
    return Run(CViewCommand::SmartAssociateObjects, param);
}

int CViewCommands::MoveOrCopyTrackPart(AKTreeSel const& parts, AKObject* target, double time, bool copy)
{
    QVGandlerParam param(fDocument);
    param.GetTreeActionParam().WithTreeSel(parts);
    Target(param, target);
    param.WithOptionAsAKTime("TimeAt", time).WithOptionAsBool("CopyMode", copy);
    return Run(CViewCommand::TrackPartMoveOrCopy, param);
}

int CViewCommands::ReinitTrackWithSound(AKObject const* track, AKFilePath const& soundPath)
{
    QVGandlerParam param(fDocument);
    // The track is what changes, so it is the tree object and there is no target;
    // AddTrackWithSound, by contrast, names its sequence as target.
    param.GetTreeActionParam().WithTreeObject(track);
    param.WithOptionAsAKFilePath("SoundPath", soundPath);
    return Run(CViewCommand::TrackReinitWithSound, param);
}

int CViewCommands::BounceTrackPart(AKTreeSel const& parts, AKFilePath const& exportPath)
{
    QVGandlerParam param(fDocument);
    param.GetTreeActionParam().WithTreeSel(parts);
    param.WithOptionAsAKFilePath("ExportPath", exportPath);
    // The caller waits for exactly this file: no numbered name beside it.
    param.WithOptionAsBool("Overwrite", true);
    return Run(CViewCommand::TrackPartBounce, param);
}
