// QVTreeHandler: the track-part edits applied track by track (delete,
// duplicate, reset, crop, scale, reverse, the experimental transforms,
// silence and erasure) and extraction into a new sequence, each recorded as
// one revision of the edited tracks.
//
// The revision names the tracks themselves, never the sequence they were
// selected through: recording a selected sequence without its children
// would leave its tracks out of the history and undo would not bring their
// content back.

#include "engine/handler/QVTreeHandler.h"

#include "tree/objects/AKClass.h"
#include "foundation/values/AKDictionary.h"
#include "foundation/system/AKLog.h"
#include "foundation/system/AKStatus.h"
#include "tree/selection/AKTreeSelWithNode.h"
#include "foundation/values/AKValueTyped.h"
#include "engine/objects/QVObjectSequence.h"
#include "engine/tracks/QVObjectTrack.h"
#include "engine/handler/internal/QVTrackPartBatch.h"
#include "engine/handler/internal/QVTreeHandlerEasyScope.h"

#include <algorithm>
#include <cmath>

namespace {

// The tracks and range of a track-part selection.
struct TrackPart {
    // Stays null when the selection leads to no sequence, which makes the part unusable.
    QVObjectSequence* sequence = nullptr;
    QVObjectTrackArray tracks;
    // Keeps the null range when the selection has no time range, so IsUsable then fails as well.
    AKTimeIntv range = kAKNullTimeIntv;
    bool hasRange = false;

    explicit TrackPart(AKTreeSel const& selection)
    {
        sequence = QVTreeSel_ResolveSequenceAndTracks(selection, &tracks, false);
        hasRange = selection.HasTimeSel();
        if (hasRange)
            range = selection.GetTimeRange();
    }
    // The strict comparison also refuses an empty range, such as 4 to 4, and a reversed one.
    bool IsUsable() const { return sequence != nullptr && !tracks.IsEmpty() && range.beg < range.end; }
};

// Calls the edit on every track in list order, as one batch; the tracks it
// changed are collected once each. The batch's status: a track that would
// go beyond the playable limits leaves every track as it was.
template <class Edit>
int EachTrack(QVObjectTrackArray const& tracks, QVObjectTrackArray* changed, Edit edit)
{
    QVTrackPartBatch batch;
    for (QVObjectTrack* track : tracks)
        batch.Run(track, edit);
    // The batch must be ended before its changed tracks are read, because it is the end that
    // decides whether the edits stand.
    int const status = batch.End();
    *changed = batch.Changed();
    return status;
}

// The ranges an edit records: to select after doing or redoing it, and
// after undoing it.
struct TrackPartRanges {
    AKTimeIntv done;
    AKTimeIntv undone;
};

// Falls back to -1 when no error is on record, so that DoTrackPartExtract cannot return 0 after
// failing to make a copy.
int ErrorNew()
{
    int const status = AKClass::GetErrorNew();
    return status != 0 ? status : -1;
}

}  // namespace

// Records tracks that have already been edited, so it must be called after the edit. The ranges
// done and undone travel with the revision as the time selections for redo and undo.
int QVTreeHandler::LowReviseTrackPart(AKTreeActionParam& param, QVObjectTrackArray const& tracks, AKTimeIntv done,
                                      AKTimeIntv undone, bool keepInputSel)
{
    // When no track changed there is nothing to undo: no revision is made, and the results in
    // param are left alone.
    if (tracks.IsEmpty())
        return 0;
    AKDictionary info;
    info.SetValue(kAKTreeActionKeyTrackPartRedo, AKValueSetasAKTimeIntv(done));
    info.SetValue(kAKTreeActionKeyTrackPartUndo, AKValueSetasAKTimeIntv(undone));

    ATObjectArray<AKObject> objects;
    for (QVObjectTrack* track : tracks)
        objects.Push(track);
    // The revision gets a parameter of its own because it selects the tracks, while param still
    // holds the user's selection, which is needed below. The action name, the history override and
    // the post-treatment client are carried over.
    AKTreeActionParam revise(GetTree());
    revise.WithActionNameOf(param).WithOverrideHistory(param.IsOverrideHistory());
    revise.WithPostTreatmentClient(param.GetPostTreatmentClient());
    revise.WithTreeObjects(objects);
    int const status = DoReviseObjects(revise, info, false);
    if (status != 0)
        return status;
    // The results are copied first, as the selection set below has to replace the one that came
    // with the revision. The time range is then updated from the recorded information.
    param.CopyResults(revise);
    if (keepInputSel) {
        param.SetResultTreeSel(param.GetTreeSel());
        param.LowUpdateResultTreeSelTimeSelFromMoreInfo();
    }
    return 0;
}

// The common path of the per-track edits: test the caller's check, resolve the selection, run the
// edit as one batch, then record the changed tracks. Callers supply the edit itself and a function
// giving the ranges to select afterwards.
template <class Edit, class Ranges>
int QVTreeHandler::LowEditTrackPart(AKTreeActionParam& param, int checked, Edit edit, Ranges ranges)
{
    if (checked != 0)
        return checked;
    TrackPart const part(param.GetTreeSel());
    // A selection without a sequence, tracks or a time range is not an error here: nothing is
    // edited and the status is 0.
    if (!part.IsUsable())
        return 0;
    AKTimeIntv const range = part.range;
    // Must be measured before the edit, which may change where the tracks end. DoTrackPartReset
    // needs the earlier end for its undo range.
    AKTimeIntv const before = QVObjectTrackArray_GetUnionTimeIntv(part.tracks);
    QVObjectTrackArray changed;
    int const edited = EachTrack(part.tracks, &changed, [&](QVObjectTrack* track) { return edit(track, range); });
    if (edited != 0)
        return edited;
    // Called after the edit on purpose: DoTrackPartZxperN knows its range only once all the tracks
    // have run.
    TrackPartRanges const recorded = ranges(range, before);
    return LowReviseTrackPart(param, changed, recorded.done, recorded.undone, true);
}

// --- Per-track edits ---

int QVTreeHandler::DoTrackPartDelete(AKTreeActionParam& param)
{
    return LowEditTrackPart(
        param, CheckTrackPartDelete(param),
        [](QVObjectTrack* track, AKTimeIntv range) { return track->DoTrackPartDelete(range); },
        [](AKTimeIntv range, AKTimeIntv) {
            // Nothing is left to select once the range is deleted. Undo selects it again.
            return TrackPartRanges{kAKNullTimeIntv, range};
        });
}

int QVTreeHandler::DoTrackPartDuplicate(AKTreeActionParam& param)
{
    // The copy follows the range, as long as it.
    return LowEditTrackPart(
        param, CheckTrackPartDuplicate(param),
        [](QVObjectTrack* track, AKTimeIntv range) {
            return track->DoTrackPartRepeat(range, range.end, 1, 1.0, false);
        },
        [](AKTimeIntv range, AKTimeIntv) {
            // For a range of 4 to 6 the copy starts at 6, and 6 to 8 is selected. Undo goes back
            // to 4 to 6.
            return TrackPartRanges{{range.end, range.end + (range.end - range.beg)}, range};
        });
}

int QVTreeHandler::DoTrackPartReset(AKTreeActionParam& param)
{
    // Undone, from the start to where the tracks ended before.
    return LowEditTrackPart(
        param, CheckTrackPartReset(param), [](QVObjectTrack* track, AKTimeIntv) { return track->DoTrackPartReset(); },
        [](AKTimeIntv, AKTimeIntv before) {
            // The reset takes the whole track and ignores the range, so undo selects everything
            // that was there: for tracks that ended at 12, that is 0 to 12.
            return TrackPartRanges{kAKNullTimeIntv, {0.0, before.end}};
        });
}

int QVTreeHandler::DoTrackPartCrop(AKTreeActionParam& param, bool keepPosition)
{
    return LowEditTrackPart(
        param, CheckTrackPartCrop(param),
        [keepPosition](QVObjectTrack* track, AKTimeIntv range) { return track->DoTrackPartCrop(range, keepPosition); },
        [keepPosition](AKTimeIntv range, AKTimeIntv) {
            // Without keepPosition the kept part moves to the start: a range of 4 to 6 becomes 0
            // to 2.
            return TrackPartRanges{keepPosition ? range : AKTimeIntv{0.0, range.end - range.beg}, range};
        });
}

int QVTreeHandler::DoTrackPartScale(AKTreeActionParam& param, double coefficient)
{
    // A negative coefficient reverses the part, but the length to select must be positive, so the
    // sign is dropped for the range only. A range of 4 to 8 scaled by 0.5 or by -0.5 ends at 6.
    double const factor = std::fabs(coefficient);
    return LowEditTrackPart(
        param, CheckTrackPartScale(param),
        [coefficient](QVObjectTrack* track, AKTimeIntv range) { return track->DoTrackPartScale(range, coefficient); },
        [factor](AKTimeIntv range, AKTimeIntv) {
            return TrackPartRanges{{range.beg, range.beg + (range.end - range.beg) * factor}, range};
        });
}

// Reversing is scaling by -1, which keeps the length. The selection has to pass both the check for
// reversing and the one that DoTrackPartScale makes.
int QVTreeHandler::DoTrackPartReverse(AKTreeActionParam& param)
{
    int const status = CheckTrackPartReverse(param);
    if (status != 0)
        return status;
    return DoTrackPartScale(param, -1.0);
}

int QVTreeHandler::DoTrackPartZxperN(AKTreeActionParam& param, AKDictionary const& options, unsigned int transform)
{
    // Each transform's check and track edit, from kQVTrackPartZxperScale on.
    struct Zxper {
        int (QVTreeHandler::*check)(AKTreeActionParam const&) const;
        bool (QVObjectTrack::*edit)(AKTimeIntv, AKTimeIntv*, AKDictionary const&);
    };
    // The rows must follow the order of the transform constants, since the row is found by
    // subtracting kQVTrackPartZxperScale. A new transform needs its row at the matching place and
    // a new upper bound in the test below.
    static Zxper const kZxpers[] = {
        {&QVTreeHandler::CheckTrackPartZxperScale, &QVObjectTrack::DoTrackPartZxperScale},
        {&QVTreeHandler::CheckTrackPartZxperRepeat, &QVObjectTrack::DoTrackPartZxperRepeat},
        {&QVTreeHandler::CheckTrackPartZxperMingle, &QVObjectTrack::DoTrackPartZxperMingle},
        {&QVTreeHandler::CheckTrackPartZxperStretch, &QVObjectTrack::DoTrackPartZxperStretch},
    };
    if (transform < kQVTrackPartZxperScale || transform > kQVTrackPartZxperStretch)
        return kAKErrorTreeHandlerBadTreeSelType;
    Zxper const& zxper = kZxpers[transform - kQVTrackPartZxperScale];
    // What the tracks made, united; a track that changed nothing reports the
    // null range.
    AKTimeIntv united = kAKNullTimeIntv;
    auto const edit = [&](QVObjectTrack* track, AKTimeIntv range) {
        AKTimeIntv result = kAKNullTimeIntv;
        bool const changed = (track->*zxper.edit)(range, &result, options);
        // The null range must be left out, or it would pull the start to 0. Results of 4 to 6 and
        // 5 to 9 unite to 4 to 9; taking in 0 to 0 as well would give 0 to 9.
        if (!(result.beg == 0.0 && result.end == 0.0)) {
            if (united.beg == 0.0 && united.end == 0.0)
                united = result;
            else
                united = {std::min(united.beg, result.beg), std::max(united.end, result.end)};
        }
        return changed;
    };
    // united is captured by reference because it is still null at this point. The edits fill it,
    // and LowEditTrackPart asks for the ranges only after them.
    return LowEditTrackPart(param, (this->*zxper.check)(param), edit, [&united](AKTimeIntv range, AKTimeIntv) {
        return TrackPartRanges{united, range};
    });
}

// --- Silence and erasure ---

int QVTreeHandler::DoTrackPartErase(AKTreeActionParam& param)
{
    int const status = CheckTrackPartErase(param);
    if (status != 0)
        return status;
    // Erasing is the replace mode of DoTrackPartSilent, which works on the selected range and does
    // not read the time or the duration, hence the zeros.
    return DoTrackPartSilent(param, kQVInsertModeReplace, 0.0, 0.0);
}

// Has two forms: the modes below kQVInsertModeReplace insert silence of the given duration at a
// point, while the replace mode erases the selected range and leaves its length as it is.
int QVTreeHandler::DoTrackPartSilent(AKTreeActionParam& param, int mode, double time, double duration)
{
    int const status = CheckTrackPartSilent(param);
    if (status != 0)
        return status;
    TrackPart const part(param.GetTreeSel());
    // Settled before the comparison below, which chooses between the two forms.
    if (mode == kQVInsertModeDefault)
        mode = kQVInsertModeReplace;
    AKTimeIntv const range = part.range;

    if (mode < kQVInsertModeReplace) {
        // The given time counts for kQVInsertModeAt only. The other insert modes work out the
        // point from the sequence and the tracks.
        double const at =
            mode == kQVInsertModeAt ? time : QVInsertMode_ComputeInsertTime(mode, part.sequence, part.tracks, false);
        // Written as a negated test so that a NaN is refused too. An insertion at 0 is allowed, a
        // duration of 0 is not.
        if (!(at >= 0.0 && duration > 0.0))
            return AKLogError(kQVErrorGandlerWrongOption, "Silent-Command has incomplet parameter for insert-mode %u",
                              static_cast<unsigned int>(mode));
        QVObjectTrackArray changed;
        int const edited = EachTrack(part.tracks, &changed,
                                     [&](QVObjectTrack* track) { return track->DoTrackPartSilent(at, duration); });
        if (edited != 0)
            return edited;
        // Only the two modes placed around the span depend on the selected range, so only they
        // select it again on undo. Silence of 2 inserted at 4 selects 4 to 6 when done.
        bool const aroundSpan = mode == kQVInsertModePrependToSpan || mode == kQVInsertModeAppendToSpan;
        return LowReviseTrackPart(param, changed, {at, at + duration}, aroundSpan ? range : kAKNullTimeIntv, true);
    }
    // Unlike inserting, replacing needs a real time selection, as it has no other source for its
    // range.
    if (!(part.hasRange && range.beg < range.end))
        return AKLogError(kQVErrorGandlerWrongOption, "Silent-Command has incomplet parameter for insert-mode %u",
                          static_cast<unsigned int>(mode));
    QVObjectTrackArray changed;
    int const edited =
        EachTrack(part.tracks, &changed, [&](QVObjectTrack* track) { return track->DoTrackPartErase(range); });
    if (edited != 0)
        return edited;
    // Erasing moves nothing in time, so the same range is selected after doing and after undoing.
    return LowReviseTrackPart(param, changed, range, range, true);
}

// --- Extraction ---

int QVTreeHandler::DoTrackPartExtract(AKTreeActionParam& param, bool keepSource)
{
    int status = CheckTrackPartExtract(param);
    if (status != 0)
        return status;
    TrackPart const part(param.GetTreeSel());
    if (!part.IsUsable())
        return 0;

    // The copies are made before the command scope opens, so a failure among them leaves the tree
    // and the history untouched.
    QVObjectTrackArray copies;
    for (QVObjectTrack const* source : part.tracks) {
        QVObjectTrack* const copy = AKNew<QVObjectTrack>("%s", "");
        if (copy == nullptr) {
            // No node owns the copies made so far, so they are deleted here before giving up.
            for (QVObjectTrack* made : copies)
                AKClass::DeleteObject(made);
            return ErrorNew();
        }
        // Unnamed, so that it shows its place in the new sequence.
        copy->akmSetName(AKString(), false);
        copy->InitWithTrackPart(source, part.range);
        copies.Push(copy);
    }

    // Must be open before the DoEasy call below. The new sequence and the removal from the source
    // both fall inside it and form one command.
    QVTreeHandlerEasyScope scope(*this, QVTreeHandlerCommandTrackPartExtract());
    QVObjectSequence* sequence = nullptr;
    status = DoEasyNewSequenceWithNewTracks(&sequence, QVObjectGetNameCopied(part.sequence), &copies);
    // Copies that never reached the tree are ours to delete.
    for (QVObjectTrack* copy : copies) {
        // LowNewSequence empties the list when the creation or the add fails, so this loop sees
        // only copies that are still valid.
        if (copy != nullptr && copy->GetNodeOwner() == nullptr)
            AKClass::DeleteObject(copy);
    }
    // The source is cut only once the new sequence holds the content, so a failed creation cannot
    // lose anything. The removal uses a copy of param, which keeps its results out of the
    // caller's.
    if (status == 0 && !keepSource) {
        AKTreeActionParam removal(param);
        status = DoTrackPartDelete(removal);
    }
    // Ended before the status is tested, so that the scope is closed on failure as well.
    unsigned int const result = scope.End(kAKTreeActionCreated);
    if (status != 0)
        return status;
    param.SetResultFlags(result);
    // The result selects the new sequence and not the source the part was taken from. It is set on
    // success only, when sequence is known to be filled in.
    param.SetResultTreeSel(AKTreeSelWithObject(GetTree(), sequence));
    return 0;
}
