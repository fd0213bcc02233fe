// Track commands: a track re-initialised with a sound file, a sound file
// inserted into a track, and one forwarder per track-part command. The
// sound commands change the track first and record it only when it changed,
// so an unchanged track leaves no undo step.

#include "foundation/system/AKLog.h"
#include "tree/objects/AKObject.h"
#include "foundation/system/AKStatus.h"
#include "tree/selection/AKTreeActionParam.h"
#include "tree/selection/AKTreeSel.h"
#include "control/commands/QVCommands.h"
#include "engine/documents/QVDocument.h"
#include "control/handler/QVGandler.h"
#include "engine/tracks/QVObjectTrack.h"
#include "audio/providers/QVProvider.h"
#include "audio/providers/QVProviderMgr.h"
#include "engine/handler/QVTreeHandler.h"
#include "control/executors/internal/QVGandlerExecShared.h"
#include "engine/objects/QVPlayableConstants.h"

#include <cmath>

namespace {

// The one selected object when it is a track.
QVObjectTrack* SelectedTrack(AKTreeActionParam const& action)
{
    // Null covers an empty selection, several objects and an object of another kind; LowTrackSound
    // turns it into the "Undefined object" error after the document check.
    ATObjectArray<AKObject> const& objects = action.GetTreeSel().GetObjects();
    if (objects.Count() != 1 || objects[0] == nullptr || !objects[0]->IsKindOfT<QVObjectTrack>())
        return nullptr;
    return static_cast<QVObjectTrack*>(objects[0]);
}

// The part of the sound and the time it goes to, refused before anything
// changes when one of them is no number or lies beyond the playable limit
// (a time below 0 stands for the end of the track).
int CheckSoundTimes(double begin, double end, double at)
{
    // Stays null while nothing is wrong. The order is begin, end, at, and the error names the
    // first bad one.
    char const* wrong = nullptr;
    double value = 0.0;
    // Written as a negated <= because comparisons with NaN are false: NaN lands in the refused
    // branch, where a plain > would let it through.
    if (!(std::fabs(begin) <= kQVPlayableTimeFar)) {
        wrong = "SoundBeg";
        value = begin;
    } else if (!(std::fabs(end) <= kQVPlayableTimeFar)) {
        wrong = "SoundEnd";
        value = end;
    } else if (!(std::fabs(at) <= kQVPlayableTimeFar)) {
        wrong = "TimeAt";
        value = at;
    }
    if (wrong == nullptr)
        return 0;
    return AKLogError(kQVErrorGandlerWrongOption, "Wrong parameter <%s>: %g is beyond the playable %.0lf seconds",
                      wrong, value, kQVPlayableTimeFar);
}

}  // namespace

// Shared run of both sound commands. `change` edits the track in place before any group is open,
// returns 0 or an error status, and reports through `changed` whether there is something to
// record.
template <class Change>
int QVGandler::LowTrackSound(QVGandlerParam& param, bool withDialog, QVCommandInfo const& command, char const* echo,
                             Change change)
{
    AKTreeActionParam& action = param.GetTreeActionParam();
    QVObjectTrack* const track = SelectedTrack(action);
    AKFilePath path;
    bool found = param.GetOptionAsAKFilePath("SoundPath", &path);
    // A given path wins over the dialog. Cancelling returns 0 at once: it is no error, and neither
    // the command nor a result is echoed.
    if (!found && withDialog) {
        AKFilePathArray chosen;
        if (!GetLibext().DoDialogOpenSoundFiles(&chosen, "Load Sound-File", false) || chosen.IsEmpty())
            return 0;
        path = chosen[0];
        found = true;
    }
    VerboseCommand(echo, path.FileName().c_str());

    QVDocument* const document = GetTargetOrDefaultDocument(param);
    QVTreeHandler* const handler = TreeHandlerOf(document);
    // From here the first failure is kept: each later step runs only while status is 0, so handler
    // and track are used only once their checks gave 0.
    int status = CheckDocument(handler != nullptr ? document : nullptr);
    if (status == 0 && track == nullptr)
        status = AKLogError(kQVErrorGandlerUndefObject, "Undefined object");
    if (status == 0 && (!found || path.IsEmpty()))
        status = AKLogError(kQVErrorGandlerUndefOption, "Undefined parameter <%s>", "SoundPath");
    if (status == 0)
        status = TreatAndVerboseError(handler->CheckHasSomeTreeSel(action, true));
    if (status == 0) {
        // The track changes before its group opens; should the group not
        // open, the change cannot be recorded and the track goes back.
        QVTrackZoneArray const kept(track->GetTrackZones());
        // Status 0 with `changed` still false is a success: the group is skipped, but the sound
        // loading below still runs.
        bool changed = false;
        status = change(track, path, &changed);
        if (status == 0 && changed) {
            status = handler->DoEasyStart(command, nullptr);
            if (status != 0) {
                track->InitWithTrackZones(kept);
            } else {
                AKObject* revised = track;
                status = handler->DoEasyReviseObject(&revised, kAKNullDictionary, false);
                ATObjectArray<AKObject> made;
                made.Push(track);
                // Reached even when the revision failed, since the group is open and has to be
                // closed. The revision's status goes in, and what comes back is the command's.
                status = EndGroupAndNotify(document, handler, action, command, made, status);
            }
        }
    }
    // The change is what registers the sound file, so the load comes after it; a failed command
    // loads nothing.
    if (status == 0)
        QVProviderMgr::sShared.LoadAllProvidersSoundFile(kQVProviderLoadNow);
    VerboseResult(status, false, nullptr);
    return status;
}

int QVGandler::DoCmd_TrackReinitWithSound(QVGandlerParam& param, bool withDialog)
{
    return LowTrackSound(param, withDialog, kQVCmd_TrackReinitWithSound, "Track ReinitWithSound:\"%s\"",
                         [withDialog](QVObjectTrack* track, AKFilePath const& path, bool* changed) {
                             // Registration comes first: if it fails, the track is not touched and
                             // `changed` stays false.
                             int const status = QVGandlerExec_RegisterPlayableSound(path, withDialog);
                             if (status == 0)
                                 *changed = track->ReinitWithSound(path, nullptr, nullptr);
                             return status;
                         });
}

int QVGandler::DoCmd_TrackInsertSound(QVGandlerParam& param, bool withDialog)
{
    // Without options the sound interval is 0 to 0 and the time is -1, the end of the track. They
    // are read here so that the lambda captures plain values.
    double begin = 0.0;
    double end = 0.0;
    double at = -1.0;
    param.GetOptionAsFloat64("SoundBeg", &begin);
    param.GetOptionAsFloat64("SoundEnd", &end);
    param.GetOptionAsFloat64("TimeAt", &at);
    return LowTrackSound(param, withDialog, kQVCmd_TrackInsertSound, "Track InsertSound:\"%s\"",
                         [begin, end, at, withDialog](QVObjectTrack* track, AKFilePath const& path, bool* changed) {
                             // Times are tested before the file is registered, so a wrong number
                             // leaves neither a registered sound nor a changed track.
                             int status = CheckSoundTimes(begin, end, at);
                             if (status == 0)
                                 status = QVGandlerExec_RegisterPlayableSound(path, withDialog);
                             if (status == 0)
                                 *changed = track->InsertSound(path, AKTimeIntv{begin, end}, at);
                             // CheckSoundTimes looks at each number alone; whether the track would
                             // last too long is known only once InsertSound has tried. The error
                             // status keeps LowTrackSound from opening a group.
                             if (status == 0 && track->IsLastEditBeyondLimit())
                                 status =
                                     AKLogError(kQVErrorGandlerWrongOption,
                                                "Wrong result: track <%s> would last beyond the playable %.0lf "
                                                "seconds",
                                                track->GetFLDynamicName(false, nullptr).c_str(), kQVPlayableTimeFar);
                             return status;
                         });
}

// --- Track-part forwarders ---

#define QV_TRACK_PART_FORWARDER(name)                                                                                  \
    int QVGandler::DoCmd_##name(QVGandlerParam& param) { return DoCmd_TrackPartCommand(param, kQVCmd_##name); }
// One name yields both the method and its command, as DoCmd_TrackPartCut with kQVCmd_TrackPartCut.
// The command's id then picks the case in CheckTrackPartCommand and DoCmd_TrackPartCommand; an id
// without a case gets -1.
QV_TRACK_PART_FORWARDER(TrackPartCut)
QV_TRACK_PART_FORWARDER(TrackPartCopy)
QV_TRACK_PART_FORWARDER(TrackPartPaste)
QV_TRACK_PART_FORWARDER(TrackPartDuplicate)
QV_TRACK_PART_FORWARDER(TrackPartDelete)
QV_TRACK_PART_FORWARDER(TrackPartReset)
QV_TRACK_PART_FORWARDER(TrackPartExtract)
QV_TRACK_PART_FORWARDER(TrackPartCrop)
QV_TRACK_PART_FORWARDER(TrackPartMoveOrCopy)
QV_TRACK_PART_FORWARDER(TrackPartErase)
QV_TRACK_PART_FORWARDER(TrackPartSilent)
QV_TRACK_PART_FORWARDER(TrackPartScale)
QV_TRACK_PART_FORWARDER(TrackPartReverse)
QV_TRACK_PART_FORWARDER(TrackPartZxperScale)
QV_TRACK_PART_FORWARDER(TrackPartZxperRepeat)
QV_TRACK_PART_FORWARDER(TrackPartZxperMingle)
QV_TRACK_PART_FORWARDER(TrackPartZxperStretch)
#undef QV_TRACK_PART_FORWARDER
