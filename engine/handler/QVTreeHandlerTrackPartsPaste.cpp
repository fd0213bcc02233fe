// QVTreeHandler: track parts through the pasteboard (copy, cut, paste),
// moving and copying parts between tracks, and the handler's paste, which
// files the objects that land in the temp folder.

#include "engine/handler/QVTreeHandler.h"

#include "tree/objects/AKClass.h"
#include "foundation/system/AKLog.h"
#include "tree/nodes/AKNode.h"
#include "tree/nodes/AKNodeArray.h"
#include "foundation/system/AKStatus.h"
#include "tree/selection/AKTreePasteboard.h"
#include "tree/selection/AKTreeSelWithNode.h"
#include "engine/objects/QVObjectAtomic.h"
#include "engine/objects/QVObjectCursor.h"
#include "engine/objects/QVObjectFolderSequence.h"
#include "engine/objects/QVObjectSequence.h"
#include "engine/tracks/QVObjectTrack.h"
#include "engine/handler/internal/QVTrackPartBatch.h"
#include "engine/handler/internal/QVTreeHandlerEasyScope.h"

namespace {

// Enables the history again on every exit of a step that ran with it
// disabled.
class HistoryPause
{
public:
    explicit HistoryPause(QVTreeHandler& handler) : mHandler(handler) { mHandler.SetHistoryTemporarilyDisabled(); }
    ~HistoryPause() { mHandler.SetHistoryTemporarilyDisabledOff(); }
    // A copy would enable the history again while the first pause is still meant to hold.
    HistoryPause(HistoryPause const&) = delete;
    HistoryPause& operator=(HistoryPause const&) = delete;

private:
    QVTreeHandler& mHandler;
};

// Turns a zero from GetErrorNew() into -1, so that a failed allocation is never returned as
// success.
int ErrorNew()
{
    int const status = AKClass::GetErrorNew();
    return status != 0 ? status : -1;
}

}  // namespace

// --- Pasteboard ---

int QVTreeHandler::DoTrackPartCopy(AKTreeActionParam& param, AKTreeSelCache* pasteboard)
{
    int status = CheckTrackPartCopy(param);
    if (status != 0)
        return status;
    {
        // The extracted sequence only carries the part to the pasteboard. Creating it and cutting
        // it out again both run inside this pause, which ends with the block on the early returns
        // too.
        HistoryPause const pause(*this);
        AKTreeActionParam extract(param);
        status = DoTrackPartExtract(extract, true);
        if (status != 0)
            return status;
        // Nothing extracted is no error; returning before the cut keeps an empty selection from
        // being sent to the pasteboard.
        if (extract.GetResultTreeSel().IsEmpty())
            return 0;
        // The cut of the extracted sequence leaves its length with the
        // pasteboard.
        AKTreeActionParam cut(GetTree());
        cut.WithActionNameOf(param);
        cut.WithTreeSel(extract.GetResultTreeSel());
        status = DoCutToPasteboard(cut, pasteboard);
        if (status != 0)
            return status;
    }
    param.SetResultFlags(kAKTreeActionDone | kAKTreeActionPasteboard);
    // The caller gets its own selection back as the result, not the extracted sequence, which the
    // cut has taken out of the tree.
    param.SetResultTreeSel(param.GetTreeSel());
    return 0;
}

namespace {

// How long a paste of the selection lasts: the end its tracks reach when it
// is exactly one sequence (what a paste into tracks takes whole), below 0
// otherwise.
double LengthOfOneSequence(AKTreeSel const& selection)
{
    if (selection.GetObjects().Count() != 1 || !selection.GetObjects()[0]->IsKindOfT<QVObjectSequence>())
        return -1.0;
    QVObjectTrackArray tracks;
    QVTreeSel_ResolveSequenceAndTracks(selection, &tracks, false);
    // The end is counted from zero, so a gap before the first part is included: tracks lying from
    // 2 to 6 give 6, the same measure DoTrackPartPaste uses.
    return tracks.IsEmpty() ? 0.0 : QVObjectTrackArray_GetUnionTimeIntv(tracks).end;
}

}  // namespace

int QVTreeHandler::DoCutToPasteboard(AKTreeActionParam& param, AKTreeSelCache* cache)
{
    // Measured before the cut takes the sequence out of the tree.
    double const length = LengthOfOneSequence(param.GetTreeSel());
    int const status = QVDocumentTreeHandler::DoCutToPasteboard(param, cache);
    // A null cache stands for the shared pasteboard. The duration is recorded only after a
    // successful cut, so it belongs to the content just placed there.
    if (status == 0)
        (cache != nullptr ? *cache : AKTreePasteboard::sShared).SetContentDuration(length);
    return status;
}

int QVTreeHandler::DoCopyToPasteboard(AKTreeActionParam& param, AKTreeSelCache* cache)
{
    // The copy leaves the sequence in the tree, so it can be measured afterwards, unlike in the
    // cut above.
    int const status = QVDocumentTreeHandler::DoCopyToPasteboard(param, cache);
    if (status == 0)
        (cache != nullptr ? *cache : AKTreePasteboard::sShared)
            .SetContentDuration(LengthOfOneSequence(param.GetTreeSel()));
    return status;
}

int QVTreeHandler::DoTrackPartCut(AKTreeActionParam& param, AKTreeSelCache* pasteboard)
{
    int status = CheckTrackPartCut(param);
    if (status != 0)
        return status;
    // The copy runs on its own parameter, so its result flags and selection do not mix with those
    // of the deletion. It comes first, and a failure there returns before anything is deleted.
    AKTreeActionParam copy(param);
    status = DoTrackPartCopy(copy, pasteboard);
    if (status != 0)
        return status;
    status = DoTrackPartDelete(param);
    if (status == 0)
        param.AddResultFlags(kAKTreeActionDone | kAKTreeActionPasteboard);
    return status;
}

int QVTreeHandler::DoTrackPartPaste(AKTreeActionParam& param, int mode, double time, AKTreeSelCache const* pasteboard)
{
    int status = CheckTrackPartPaste(param, pasteboard);
    if (status != 0)
        return status;
    AKTreeSel const& selection = param.GetTreeSel();
    QVObjectTrackArray targets;
    QVObjectSequence* const sequence = QVTreeSel_ResolveSequenceAndTracks(selection, &targets, false);
    // A time selection of no length (an undo can leave one) is no range to
    // replace: the default mode then appends, as the check lets it.
    bool const hasRange = selection.HasTimeSel() && selection.GetTimeRange().end - selection.GetTimeRange().beg > 0.0;
    AKTimeIntv const range = hasRange ? selection.GetTimeRange() : kAKNullTimeIntv;
    if (mode == kQVInsertModeDefault)
        mode = hasRange ? kQVInsertModeReplaceKeepDur : kQVInsertModeAppend;

    // Relies on the order of the constants: the modes below kQVInsertModeReplace insert at a time,
    // the others replace the range.
    bool const insertion = mode < kQVInsertModeReplace;
    double at = -1.0;
    bool applies;
    if (insertion) {
        // Only kQVInsertModeAt uses the caller's time; for another mode it is computed, and a
        // negative result marks the mode as not applicable.
        at = mode == kQVInsertModeAt ? time : QVInsertMode_ComputeInsertTime(mode, sequence, targets, false);
        applies = at >= 0.0;
    } else {
        applies = hasRange && range.beg < range.end;
    }
    if (!applies)
        return AKLogError(kQVErrorGandlerWrongOption, "Paste-Command has incomplet parameter for insert-mode %u",
                          static_cast<unsigned int>(mode));
    if (targets.IsEmpty())
        return 0;
    AKNode* const temp = GetFolderTempNode();
    if (temp == nullptr)
        return kAKErrorTreeHandlerNoTargetNode;

    QVTrackPartBatch batch;
    double pastedDuration = 0.0;
    {
        HistoryPause const pause(*this);
        AKTreeActionParam paste(GetTree());
        paste.WithActionNameOf(param);
        paste.WithTargetNode(temp, kAKLinkModeLastChildren);
        // The qualified name bypasses the override in this class, which would open a command
        // bracket and move what lands in the temp folder elsewhere, while the sources must stay
        // there until the edits have read them.
        status = AKTreeHandler::DoPasteFromPasteboard(paste, pasteboard, AKString());
        if (status != 0)
            return status;

        QVObjectTrackArray sources;
        if (QVTreeSel_ResolveSequenceAndTracks(paste.GetResultTreeSel(), &sources, false) != nullptr &&
            !sources.IsEmpty()) {
            pastedDuration = QVObjectTrackArray_GetUnionTimeIntv(sources).end;
            bool const keepDuration = mode != kQVInsertModeReplace;
            for (unsigned int index = 0; index < targets.Count(); ++index) {
                QVObjectTrack* const target = targets[index];
                // Sources are reused in turn when there are more targets: 3 targets and 2 sources
                // take 0, 1, 0. Surplus sources go unused. The modulo relies on the test above
                // that the list is not empty.
                QVObjectTrack const* const source = sources[index % sources.Count()];
                batch.Run(target, [&](QVObjectTrack* track) {
                    return insertion ? track->DoTrackPartInsert(source, at, 1)
                                     : track->DoTrackPartReplace(source, range, keepDuration);
                });
            }
        }
        // The sources lie under this folder, so it is emptied only after the last edit has read
        // them. A failed removal does not return at once, since End() must still put back the
        // tracks of a refused batch.
        if (temp->GetSub() != nullptr) {
            AKTreeActionParam removal(GetTree());
            removal.WithActionNameOf(param);
            removal.WithTreeChildrenOfNode(temp);
            status = DoDelete(removal);
        }
    }
    int const edited = batch.End();
    if (edited != 0)
        return edited;
    QVObjectTrackArray const& changed = batch.Changed();
    if (status != 0 || changed.IsEmpty())
        return status;

    if (insertion) {
        bool const aroundSpan = mode == kQVInsertModePrependToSpan || mode == kQVInsertModeAppendToSpan;
        // The new part reaches from the insertion time over the pasted length: inserting at 8 with
        // a length of 3 gives 8 to 11.
        return LowReviseTrackPart(param, changed, {at, at + pastedDuration}, aroundSpan ? range : kAKNullTimeIntv,
                                  true);
    }
    if (mode == kQVInsertModeReplace)
        return LowReviseTrackPart(param, changed, range, range, true);
    // The pasted length decides the end, not the replaced range: a range of 4 to 6 and a length of
    // 5 give 4 to 9.
    return LowReviseTrackPart(param, changed, {range.beg, range.beg + pastedDuration}, range, true);
}

// --- Moving and copying between tracks ---

int QVTreeHandler::DoTrackPartMoveOrCopy(AKTreeActionParam& param, double time, bool copy)
{
    int status = CheckTrackPartMoveOrCopy(param);
    if (status != 0)
        return status;
    AKTreeSel const& selection = param.GetTreeSel();
    QVObjectTrackArray sources;
    QVObjectTrackArray targets;
    QVObjectSequence* const sourceSequence = QVTreeSel_ResolveSequenceAndTracks(selection, &sources, false);
    QVObjectSequence* const targetSequence =
        QVObject_ResolveSequenceAndTracks(param.GetTargetNode()->GetObject(), &targets, false);
    AKTimeIntv const range = selection.GetTimeRange();
    if (sources.IsEmpty() || targets.IsEmpty() || time < 0.0 || !(range.beg < range.end))
        return 0;

    // One scratch track carries the part for the whole loop. No path between here and
    // DeleteObject() may return, or the track would leak.
    QVObjectTrack* const scratch = AKNew<QVObjectTrack>("%s", "");
    if (scratch == nullptr)
        return ErrorNew();
    QVTrackPartBatch batch;
    for (unsigned int index = 0; index < targets.Count(); ++index) {
        QVObjectTrack* const target = targets[index];
        QVObjectTrack* const source = sources[index % sources.Count()];
        // A move within one track is left to a single edit; inserting at an earlier time first
        // would shift the range that the deletion then removes.
        if (copy || source != target) {
            source->DoTrackPartExtract(range, scratch);
            if (!batch.Run(target, [&](QVObjectTrack* track) { return track->DoTrackPartInsert(scratch, time, 1); }))
                continue;
            // A move takes the part out of its source only once it has
            // reached the target, so a refused insertion loses nothing.
            if (!copy)
                batch.Run(source, [&](QVObjectTrack* track) { return track->DoTrackPartDelete(range); });
        } else {
            batch.Run(target, [&](QVObjectTrack* track) { return track->DoTrackPartMove(range, time); });
        }
    }
    AKClass::DeleteObject(scratch);
    status = batch.End();
    QVObjectTrackArray const& changed = batch.Changed();
    if (status != 0 || changed.IsEmpty())
        return status;

    double const length = range.end - range.beg;
    AKTimeIntv done;
    AKTimeIntv undone;
    if (copy) {
        done = {time, time + length};
        undone = targetSequence == sourceSequence ? range : kAKNullTimeIntv;
    } else {
        // A time before the range is the start of the moved part; from range.beg on it is taken as
        // the end. Range 2 to 4 moved to 1 gives 1 to 3, moved to 10 gives 8 to 10.
        double const start = time < range.beg ? time : time - length;
        done = {start, start + length};
        undone = range;
    }
    return LowReviseTrackPart(param, changed, done, undone, false);
}

// --- The handler's paste ---

int QVTreeHandler::DoPasteFromPasteboard(AKTreeActionParam& param, AKTreeSelCache const* cache, AKString const& name)
{
    AKNode* target = nullptr;
    int status = CheckPasteFromPasteboard(param, cache, &target, nullptr);
    if (status != 0)
        return status;
    // Passing the shared pasteboard explicitly counts the same as passing null; the choice only
    // selects the command entry for the bracket.
    bool const shared = cache == nullptr || cache == &AKTreePasteboard::sShared;
    QVTreeHandlerEasyScope scope(*this,
                                 shared ? QVTreeHandlerCommandEditPaste() : QVTreeHandlerCommandEditPasteModel());
    status = AKTreeHandler::DoPasteFromPasteboard(param, cache, name);
    AKNode* const temp = GetFolderTempNode();
    // Filing applies only to objects that landed in the temp folder; with another target the
    // result of the base paste stands.
    if (status != 0 || temp == nullptr || target != temp || temp->GetSub() == nullptr) {
        scope.End(0);
        return status;
    }

    ATObjectArray<AKObject> cursors;
    ATObjectArray<AKObject> atomics;
    ATObjectArray<AKObject> sequences;
    QVObjectTrackArray tracks;
    ATObjectArray<AKObject> others;
    // The objects are gathered before any is moved, since moving them would change the sibling
    // links this loop follows.
    for (AKNode* node = temp->GetSub(); node != nullptr; node = node->GetNext()) {
        AKObject* const object = node->GetObject();
        if (object == nullptr)
            continue;
        if (object->IsKindOfT<QVObjectCursor>())
            cursors.Push(object);
        else if (object->IsKindOfT<QVObjectAtomic>())
            atomics.Push(object);
        else if (object->IsKindOfT<QVObjectSequence>())
            sequences.Push(object);
        else if (object->IsKindOfT<QVObjectTrack>())
            tracks.Push(static_cast<QVObjectTrack*>(object));
        else
            others.Push(object);
    }

    ATObjectArray<AKObject> results;
    ATObjectArray<AKObject>* const groups[] = {&cursors, &atomics, &sequences};
    // Cursors and atomics share a folder. The positions here must match those in groups.
    AKObject* const folders[] = {GetFolderCursor(), GetFolderCursor(), GetFolderSequence()};
    for (unsigned int index = 0; index < 3 && status == 0; ++index) {
        // The move receives a copy through a non-const pointer, so the group still lists what was
        // moved, whatever the call does to its argument.
        ATObjectArray<AKObject> moved = *groups[index];
        status = DoEasyMoveObjects(nullptr, &moved, folders[index], kAKLinkModeLastChildren);
        if (status == 0) {
            for (AKObject* object : *groups[index])
                results.Push(object);
        }
    }
    // Loose tracks are put together into one new sequence, and that sequence, not the tracks,
    // joins the result.
    if (status == 0 && !tracks.IsEmpty()) {
        QVObjectSequence* sequence = nullptr;
        status = DoEasyNewSequenceWithTracks(&sequence, AKString(), &tracks);
        if (status == 0 && sequence != nullptr)
            results.Push(sequence);
    }
    if (status == 0 && !others.IsEmpty()) {
        // Counted before the deletion, which gets the list by pointer and may alter it.
        int const remaining = static_cast<int>(others.Count());
        status = DoEasyDeleteObjects(&others);
        AKLogWarning(kQVWarningHandlerCantCompletePaste,
                     "%d objects still in the temporary temp-folder have been deleted (no place defined)", remaining);
    }
    // The bracket is closed before the status is tested, so a failure part way ends it here too;
    // the flags are used only on success.
    unsigned int const result = scope.End(kAKTreeActionCreated);
    if (status != 0)
        return status;
    param.SetResultFlags(result);
    param.SetResultTreeSel(AKTreeSelWithRawSelObjects(GetTree(), results));
    return 0;
}
