// QVTreeHandler: the checks of track-part edits, the insertion times of the
// paste and silence modes, and the selection resolvers and descriptions of
// the command layer.

#include "engine/handler/QVTreeHandler.h"
#include "engine/handler/QVTrackPartRange.h"

#include "tree/objects/AKClass.h"
#include "tree/nodes/AKNode.h"
#include "foundation/system/AKStatus.h"
#include "foundation/text/AKTextForms.h"
#include "tree/selection/AKTreeSel.h"
#include "tree/selection/AKTreeSelCache.h"
#include "tree/selection/AKTreePasteboard.h"
#include "engine/environment/QVLocale.h"
#include "engine/objects/QVObjectAtomic.h"
#include "engine/objects/QVObjectSequence.h"
#include "engine/tracks/QVObjectTrack.h"

#include <algorithm>
#include <cstdio>

namespace {

bool HasPositiveRange(AKTreeSel const& selection)
{
    return selection.HasTimeSel() && selection.GetTimeRange().end - selection.GetTimeRange().beg > 0.0;
}

}  // namespace

// --- Checks ---

int QVTreeHandler::CheckHasSomeTrackPart(AKTreeActionParam const& param, bool modifiable, bool needsRange) const
{
    int const status = CheckHasSomeTreeSel(param, modifiable);
    if (status != 0)
        return status;
    AKTreeSel const& selection = param.GetTreeSel();
    // The null list asks only whether the selection leads to a sequence; commands such as
    // DoTrackPartPaste resolve the tracks again for themselves.
    if (QVTreeSel_ResolveSequenceAndTracks(selection, nullptr, false) == nullptr)
        return kAKErrorTreeHandlerBadTreeSelType;
    if (needsRange && !HasPositiveRange(selection))
        return kAKErrorTreeHandlerEmptyTreeSel;
    return 0;
}

int QVTreeHandler::CheckTrackPartCut(AKTreeActionParam const& param) const
{
    return CheckHasSomeTrackPart(param, true, true);
}

// Copying leaves the selected tracks as they are, because DoTrackPartCopy works on an extracted
// sequence, so the selection need not be modifiable. The range is still required.
int QVTreeHandler::CheckTrackPartCopy(AKTreeActionParam const& param) const
{
    return CheckHasSomeTrackPart(param, false, true);
}

int QVTreeHandler::CheckTrackPartDuplicate(AKTreeActionParam const& param) const
{
    return CheckHasSomeTrackPart(param, true, true);
}

int QVTreeHandler::CheckTrackPartDelete(AKTreeActionParam const& param) const
{
    return CheckHasSomeTrackPart(param, true, true);
}

int QVTreeHandler::CheckTrackPartReset(AKTreeActionParam const& param) const
{
    return CheckHasSomeTrackPart(param, true, true);
}

int QVTreeHandler::CheckTrackPartExtract(AKTreeActionParam const& param) const
{
    return CheckHasSomeTrackPart(param, false, true);
}

int QVTreeHandler::CheckTrackPartCrop(AKTreeActionParam const& param) const
{
    return CheckHasSomeTrackPart(param, true, true);
}

int QVTreeHandler::CheckTrackPartErase(AKTreeActionParam const& param) const
{
    return CheckHasSomeTrackPart(param, true, true);
}

// Passes without a time range, unlike the cut, copy and delete checks; what remains is a
// modifiable selection that leads to a sequence.
int QVTreeHandler::CheckTrackPartSilent(AKTreeActionParam const& param) const
{
    return CheckHasSomeTrackPart(param, true, false);
}

int QVTreeHandler::CheckTrackPartScale(AKTreeActionParam const& param) const
{
    return CheckHasSomeTrackPart(param, true, true);
}

int QVTreeHandler::CheckTrackPartReverse(AKTreeActionParam const& param) const
{
    return CheckHasSomeTrackPart(param, true, true);
}

int QVTreeHandler::CheckTrackPartBounce(AKTreeActionParam const& param) const
{
    return CheckHasSomeTrackPart(param, false, true);
}

int QVTreeHandler::CheckTrackPartZxperScale(AKTreeActionParam const& param) const
{
    return CheckHasSomeTrackPart(param, true, true);
}

int QVTreeHandler::CheckTrackPartZxperRepeat(AKTreeActionParam const& param) const
{
    return CheckHasSomeTrackPart(param, true, true);
}

int QVTreeHandler::CheckTrackPartZxperMingle(AKTreeActionParam const& param) const
{
    return CheckHasSomeTrackPart(param, true, true);
}

int QVTreeHandler::CheckTrackPartZxperStretch(AKTreeActionParam const& param) const
{
    return CheckHasSomeTrackPart(param, true, true);
}

int QVTreeHandler::CheckTrackPartPaste(AKTreeActionParam const& param, AKTreeSelCache const* pasteboard) const
{
    // No range is required here because a paste may also insert at a computed time;
    // DoTrackPartPaste turns down the modes that need a range and have none.
    int const status = CheckHasSomeTrackPart(param, true, false);
    if (status != 0)
        return status;
    AKTreeSelCache const& store = pasteboard != nullptr ? *pasteboard : AKTreePasteboard::sShared;
    AKClass const* const common = store.GetCommonBaseClass();
    // A sequence is pasted with its tracks as the sources, so exactly one is accepted: two
    // sequences fail, while the branch below takes one or more loose tracks.
    if (common != nullptr && common->IsKindOfClass(QVObjectSequence::_Class()))
        return store.GetObjectCount() == 1 ? 0 : kAKErrorTreeHandlerIncompatiblePasteboard;
    if (common != nullptr && common->IsKindOfClass(QVObjectTrack::_Class()) && !store.IsEmpty())
        return 0;
    return kAKErrorTreeHandlerIncompatiblePasteboard;
}

int QVTreeHandler::CheckTrackPartMoveOrCopy(AKTreeActionParam const& param) const
{
    int const status = CheckHasSomeTreeSel(param, true);
    if (status != 0)
        return status;
    AKTreeSel const& selection = param.GetTreeSel();
    if (QVTreeSel_ResolveSequenceAndTracks(selection, nullptr, false) == nullptr)
        return kAKErrorTreeHandlerBadTreeSelType;
    AKNode const* const target = param.GetTargetNode();
    // The target may be any node whose object leads to a sequence. DoTrackPartMoveOrCopy uses the
    // target node without testing it for null, so it depends on this check having passed.
    if (target == nullptr || QVObject_ResolveSequenceAndTracks(target->GetObject(), nullptr, false) == nullptr)
        return kAKErrorTreeHandlerNoTargetNode;
    if (!HasPositiveRange(selection))
        return kAKErrorTreeHandlerEmptyTreeSel;
    return 0;
}

// --- Insertion times ---

void QVTreeSel_TakeSequenceTimeSel(AKTreeSel* selection)
{
    // An existing time selection wins, even one of no length.
    if (selection->HasTimeSel())
        return;
    QVObjectSequence const* const sequence = QVTreeSel_ResolveSequenceAndTracks(*selection, nullptr, false);
    // The negated comparison refuses a span that is not a number together with zero and negative
    // ones.
    if (sequence == nullptr || !(sequence->GetUserSpan() > 0.0))
        return;
    // The user time is the middle of the span: time 10 and span 4 select 8 to 12.
    double const half = sequence->GetUserSpan() / 2.0;
    selection->SetTimeSel(AKTimeIntv{sequence->GetUserTime() - half, sequence->GetUserTime() + half});
}

// Returns the time at which the new part goes in, or -1.0 when the mode yields none;
// DoTrackPartPaste accepts values from 0 up. A span that begins before zero is therefore refused
// there as well: prepending to time 1 with span 4 gives -1.
double QVInsertMode_ComputeInsertTime(int mode, QVObjectSequence const* sequence, QVObjectTrackArray const& tracks,
                                      bool useFullInterval)
{
    switch (mode) {
    case kQVInsertModePrependToSpan:
    case kQVInsertModeAppendToSpan: {
        if (sequence == nullptr || !(sequence->GetUserSpan() > 0.0))
            return -1.0;
        double const start = sequence->GetUserTime() - sequence->GetUserSpan() / 2.0;
        return mode == kQVInsertModePrependToSpan ? start : start + sequence->GetUserSpan();
    }
    case kQVInsertModePrepend:
        return 0.0;
    case kQVInsertModeAppend: {
        // A single target track is appended to at its own end. With several or none, one common
        // end is used, so the new parts start together: tracks ending at 5 and 9 give 9.
        if (tracks.Count() == 1 && tracks[0] != nullptr)
            return tracks[0]->GetTrackTimeIntv().end;
        if (sequence == nullptr)
            return -1.0;
        if (useFullInterval)
            return sequence->GetFLFullIntv().end;
        // The tracks are resolved from the sequence, not taken from the argument, so a longer
        // track that is not among the targets also moves the time back.
        QVObjectTrackArray all;
        QVObject_ResolveSequenceAndTracks(const_cast<QVObjectSequence*>(sequence), &all, false);
        return QVObjectTrackArray_GetUnionTimeIntv(all).end;
    }
    default:
        return -1.0;
    }
}

// --- Resolvers and descriptions ---

QVObjectSequence* QVTreeSel_ResolveSequenceAndTracksWithIndexes(AKTreeSel const& selection, AKUIntArray* indexes,
                                                                bool useCachedList)
{
    if (indexes != nullptr)
        indexes->Clear();
    QVObjectTrackArray selected;
    QVObjectSequence* const sequence = QVTreeSel_ResolveSequenceAndTracks(selection, &selected, useCachedList);
    if (sequence == nullptr || indexes == nullptr)
        return sequence;
    QVObjectTrackArray all;
    QVObject_ResolveSequenceAndTracks(sequence, &all, useCachedList);
    // The list stays empty when the whole sequence is selected: 3 of 3 tracks list nothing, 2 of 3
    // list two indexes. An empty list therefore does not by itself mean that no track is selected.
    if (selected.Count() >= all.Count())
        return sequence;
    // The indexes follow the order of the resolved selection, not that of the sequence: tracks 2
    // and 0 in that order give 2, 0. A track not found in the sequence is skipped.
    for (QVObjectTrack* track : selected) {
        for (unsigned int index = 0; index < all.Count(); ++index) {
            if (all[index] == track) {
                indexes->Push(index);
                break;
            }
        }
    }
    return sequence;
}

AKString QVTreeSel_GetDescription1(AKTreeSel const& selection)
{
    char text[256];
    unsigned int const count = selection.CountNodes();
    if (selection.HasTimeSel()) {
        char duration[64];
        AKTimeIntv const range = selection.GetTimeRange();
        strSetasDuration(duration, range.end - range.beg, -1);
        std::snprintf(text, sizeof text, "%u x %s", count, duration);
        return AKString(text);
    }
    AKClass const* const common = selection.GetCommonBaseClass();
    if (count >= 2 && common != nullptr) {
        std::snprintf(text, sizeof text, "%u %s", count, common->GetPluralName().c_str());
        return AKString(text);
    }
    if (count == 1 && common != nullptr) {
        std::snprintf(text, sizeof text, "%u %s", 1u, common->GetDisplayName().c_str());
        return AKString(text);
    }
    if (count == 0)
        return AKString(QVLocaleGetString("No Selection"));
    // Reached when nodes are selected but share no base class to name.
    return AKString();
}

AKString QVTreeSel_GetDescription2(AKTreeSel const& selection)
{
    ATObjectArray<AKObject> const& objects = selection.GetObjects();
    if (objects.Count() == 1 && objects[0] != nullptr && objects[0]->IsKindOfT<QVObjectAtomic>()) {
        auto const* const player = static_cast<QVObjectAtomic const*>(objects[0]);
        // The kind is a set of bits; comparing with the whole mask requires each of its bits,
        // where a plain non-zero test would pass on one of them.
        if ((player->GetKind() & kQVPlayableKindAtomicSub) == kQVPlayableKindAtomicSub)
            return AKString(QVLocaleGetString("Sub-Player"));
    }
    AKString description;
    if (selection.CountNodes() > 1) {
        QVObjectTrackArray tracks;
        if (QVTreeSel_ResolveSequenceAndTracks(selection, &tracks, true) != nullptr) {
            char text[128];
            std::snprintf(text, sizeof text, "%u %s", tracks.Count(), QVLocaleGetString("Tracks"));
            description = AKString(text);
        }
    }
    // Names the class of a single object; several objects that lead to no sequence leave the text
    // empty.
    if (description.IsEmpty() && objects.Count() == 1 && objects[0] != nullptr)
        description = objects[0]->GetClass()->GetDisplayName();
    return description;
}
