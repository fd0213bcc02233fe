// New sequence from track parts: the selection's time range of the selected
// tracks (all tracks when the sequence itself is selected) copied into new
// tracks of a new sequence, and cut out of the source tracks when
// "CopyMode" is false. One undo step restores both sides.

#include "tree/objects/AKClass.h"
#include "foundation/system/AKLog.h"
#include "tree/nodes/AKNode.h"
#include "tree/objects/AKObject.h"
#include "foundation/system/AKStatus.h"
#include "tree/selection/AKTreeActionParam.h"
#include "tree/selection/AKTreeSel.h"
#include "control/commands/QVCommands.h"
#include "engine/documents/QVDocument.h"
#include "control/handler/QVGandler.h"
#include "control/executors/internal/QVGandlerExecShared.h"
#include "engine/objects/QVObjectSequence.h"
#include "engine/tracks/QVObjectTrack.h"
#include "engine/preferences/QVPrefs.h"
#include "engine/handler/QVTreeHandler.h"

// Checks everything before the group opens, copies the range out of each source track, links the
// copies into a new sequence, and cuts the sources last. Once the group is open, errors travel in
// `status` to the single end below.
int QVGandler::DoCmd_SequenceNewWithTrackParts(QVGandlerParam& param)
{
    AKTreeActionParam& action = param.GetTreeActionParam();
    AKTreeSel const& selection = action.GetTreeSel();
    QVObjectTrackArray sources;
    QVObjectSequence* const source = QVTreeSel_ResolveSequenceAndTracks(selection, &sources, false);
    AKTimeIntv const range = selection.HasTimeSel() ? selection.GetTimeRange() : kAKNullTimeIntv;

    AKString name;
    // Copying is the default, so the sources are cut only when the option says false.
    bool copyMode = true;
    bool naked = false;
    param.GetOptionAsAKString("Name", &name);
    param.GetOptionAsBool("CopyMode", &copyMode);
    param.GetOptionAsBool("Naked", &naked);
    // An unnamed sequence takes a name derived from its source. The null test is needed because a
    // missing source is reported only further down.
    if (name.IsEmpty() && source != nullptr)
        name = QVObjectGetNameCopied(source);
    bool const withPlayer = QVPrefs::sShared.GetSequenceNewAlwaysWithPlayer() && !naked;
    VerboseCommand("Sequence NewWithTrackParts CopyMode:%d WithPlayer:%d WithName:\"%s\"", copyMode ? 1 : 0,
                   withPlayer ? 1 : 0, QVGandlerExec_NameOrDefault(name));

    QVDocument* const document = GetTargetOrDefaultDocument(param);
    QVTreeHandler* const handler = TreeHandlerOf(document);
    // A document without a tree handler is passed as null, so one check covers both cases and
    // `handler` can be used once the status is 0.
    int status = CheckDocument(handler != nullptr ? document : nullptr);
    if (status == 0 && (source == nullptr || sources.IsEmpty()))
        status = AKLogError(kQVErrorGandlerUndefObject, "Undefined object");
    QVObjectPlayable* target = nullptr;
    if (status == 0)
        status = QVGandlerExec_CheckTargetPlayable(action, &target);
    if (status == 0)
        status = TreatAndVerboseError(handler->CheckTrackPartExtract(action));
    // Returns before DoEasyStart, so a refused command leaves no group open.
    if (status != 0) {
        VerboseResult(status, false, nullptr);
        return status;
    }

    handler->DoEasyStart(kQVCmd_SequenceNewWithTrackParts, nullptr);
    QVObjectTrackArray copies;
    for (QVObjectTrack const* track : sources) {
        QVObjectTrack* const copy = AKNew<QVObjectTrack>("%s", "");
        if (copy == nullptr) {
            // The fallback of -1 makes sure that a failed allocation gives a nonzero status even
            // when no error was recorded.
            status = AKClass::GetErrorNew() != 0 ? AKClass::GetErrorNew() : -1;
            break;
        }
        copy->akmSetName(AKString(), false);
        copy->InitWithTrackPart(track, range);
        copies.Push(copy);
    }
    QVObjectSequence* sequence = nullptr;
    if (status == 0)
        status = handler->DoEasyNewSequenceWithNewTracks(&sequence, name, &copies);
    // Copies that never reached the tree are ours to delete.
    for (QVObjectTrack* copy : copies) {
        // A copy with a node owner belongs to the tree and must stay. After a failed allocation or
        // link, the others have no owner and would leak.
        if (copy != nullptr && copy->GetNodeOwner() == nullptr)
            AKClass::DeleteObject(copy);
    }
    if (status == 0)
        status = QVGandlerExec_AddPlayerToNewSequence(handler, sequence, target, withPlayer);
    // The cut has to come after the copying, which reads the same range of the same tracks. It
    // works on its own copy of the action, so the original reaches EndGroupAndNotify unchanged.
    if (status == 0 && !copyMode) {
        AKTreeActionParam removal(action);
        status = handler->DoTrackPartDelete(removal);
    }
    ATObjectArray<AKObject> made;
    if (sequence != nullptr)
        made.Push(sequence);
    // Reached on success and failure alike, so the group opened above is closed exactly once; the
    // status it returns replaces the earlier one.
    status = EndGroupAndNotify(document, handler, action, kQVCmd_SequenceNewWithTrackParts, made, status);
    VerboseResult(status, false, nullptr);
    return status;
}
