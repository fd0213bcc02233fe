// Bounce commands: the selected sequence, or the selected tracks of one
// sequence, rendered to a sound file. The sequence is copied into a private
// store first, so the bounce never touches the document (and records no
// undo step); it runs inside the call when the engine is not real-time (or
// when the caller needs the file at once), on the bounce worker otherwise.
// The sequence bounce plays the copy from where its players stand; the
// track-part bounce renders the part itself, the interval from its start.

#include "foundation/system/AKLog.h"
#include "foundation/system/AKStatus.h"
#include "tree/AKTree.h"
#include "tree/selection/AKTreeActionParam.h"
#include "tree/selection/AKTreeSel.h"
#include "tree/selection/AKTreeSelCache.h"
#include "engine/bounce/QVBounceMgr.h"
#include "engine/bounce/QVBounceParam.h"
#include "engine/bounce/QVBouncer.h"
#include "control/commands/QVCommands.h"
#include "engine/documents/QVDocument.h"
#include "control/handler/QVGandler.h"
#include "engine/environment/QVLibBasicOptions.h"
#include "engine/objects/QVObjectSequence.h"
#include "engine/handler/QVTreeHandler.h"

int QVGandler::DoCmd_SequenceBounce(QVGandlerParam& param, bool withDialog)
{
    return LowSequenceBounce(param, withDialog, false, false);
}

int QVGandler::DoCmd_TrackPartBounce(QVGandlerParam& param, bool withDialog, bool synchronous)
{
    return LowSequenceBounce(param, withDialog, true, synchronous);
}

int QVGandler::LowSequenceBounce(QVGandlerParam& param, bool withDialog, bool part, bool synchronous)
{
    AKTreeActionParam& action = param.GetTreeActionParam();
    AKUIntArray indexes;
    QVObjectSequence* const sequence =
        QVTreeSel_ResolveSequenceAndTracksWithIndexes(action.GetTreeSel(), &indexes, true);
    AKString exportPath;
    bool overwrite = false;
    param.GetOptionAsAKString("ExportPath", &exportPath);
    param.GetOptionAsBool("Overwrite", &overwrite);
    QVBounceTrackIndexes tracks;
    for (unsigned int i = 0; i < indexes.Count(); ++i)
        tracks.Push(indexes[i]);
    QVBounceParam bounce(param.GetOptions(), tracks);
    bounce.renderIntervalFromStart = part;
    // A part is rendered over the command's time range, which is the
    // sequence's time selection but where its caller narrowed it; without
    // a time selection the sequence renders its whole interval.
    if (part && sequence != nullptr && sequence->GetUserSpan() > 0.0 && action.GetTreeSel().HasTimeSel()) {
        bounce.hasPartInterval = true;
        bounce.partInterval = action.GetTreeSel().GetTimeRange();
    }

    // The log names the command that ran; both record their action as the
    // sequence bounce, which is what the listeners of a bounce look for.
    QVCommandInfo const& command = part ? kQVCmd_TrackPartBounce : kQVCmd_SequenceBounce;
    VerboseCommandWithTreeSel(action.GetTreeSel(), "%s", command.fMenuLabel.c_str());
    action.SetActionName(kQVCmd_SequenceBounce);

    QVDocument* const document = GetTargetOrDefaultDocument(param);
    QVTreeHandler* const handler = TreeHandlerOf(document);
    int status = CheckDocument(handler != nullptr ? document : nullptr);
    if (status == 0 && sequence == nullptr)
        status = AKLogError(kQVErrorGandlerUndefObject, "Undefined object");
    if (status == 0)
        status = TreatAndVerboseError(handler->CheckSequenceBounce(action));
    if (status != 0) {
        VerboseResult(status, false, nullptr);
        return status;
    }

    AKFilePath path;
    if (withDialog && exportPath.IsEmpty()) {
        status = document->ComputeNextBounceSoundFilePath(AKFilePath(), bounce.GetSoundFileExtension(), false, &path);
        if (status == 0 && !GetLibext().DoDialogSaveFile(&path, "Save Bounce", bounce.GetSoundFileExtension(),
                                                         document->GetUIFrameworkWindowPtr())) {
            VerboseResult(0, true, nullptr);
            return 0;
        }
    } else {
        status = QVBounceResolveExportPath(document, exportPath, overwrite, bounce, &path);
    }

    AKTreeSelCache store;
    if (status == 0) {
        AKTreeActionParam copy(document->GetTree());
        copy.WithTreeObject(sequence);
        status = handler->DoCopyToPasteboard(copy, &store);
    }
    if (status == 0) {
        unsigned int const mode = gQVLib.realTime && !synchronous ? 0 : kQVBounceModeSync;
        status = QVBounceMgr::sShared.LaunchBounce(mode, store, path, bounce);
    }
    VerboseResult(status, false, nullptr);
    return status;
}
