// Track-part commands: each runs its check and one operation of the engine
// tree handler on the selected time range of some tracks of one sequence;
// the operation records its own undo step.

#include "foundation/system/AKLog.h"
#include "foundation/system/AKStatus.h"
#include "foundation/values/AKValueTyped.h"
#include "tree/selection/AKTreePasteboard.h"
#include "tree/selection/AKTreeActionParam.h"
#include "control/commands/QVCommands.h"
#include "engine/documents/QVDocument.h"
#include "control/handler/QVGandler.h"
#include "engine/handler/QVTreeHandler.h"
#include "engine/handler/QVTrackPartRange.h"
#include "engine/objects/QVPlayableConstants.h"
#include "engine/objects/QVObjectSequence.h"
#include "engine/tracks/QVObjectTrack.h"
#include "engine/tracks/QVTrackZxper.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

// A command that acts on a range and is given a sequence (or its tracks)
// without one takes the sequence's time selection, for its check and its run
// alike. A range that starts before 0 is taken from 0, as every track starts
// there: the command acts on the part the tracks have (cut always did),
// and a range that ends at 0 or before is no range.
void TakeTrackPartRange(int commandID, AKTreeActionParam* action)
{
    // Paste, silence and moves place what they add at a time of their own
    // options when there is no range.
    bool const placing = commandID == kQVCmdID_TrackPartPaste || commandID == kQVCmdID_TrackPartSilent ||
                         commandID == kQVCmdID_TrackPartMoveOrCopy;
    // Works on a copy and writes it back only when something changed, so an action whose range is
    // already usable keeps its selection as it is.
    AKTreeSel selection(action->GetTreeSel());
    bool changed = false;
    if (!placing && !selection.HasTimeSel()) {
        QVTreeSel_TakeSequenceTimeSel(&selection);
        // The sequence may have no time selection either; the action then stays without a range,
        // and the command's own check decides whether that is acceptable.
        changed = selection.HasTimeSel();
    }
    // Applies to the placing commands too. A range of -2 to 3 becomes 0 to 3, and -5 to -1 becomes
    // the empty 0 to 0. A range starting at 0 or later is left alone, so running this again on the
    // same action, as the check and the refusal text do, gives the same range.
    if (selection.HasTimeSel() && selection.GetTimeRange().beg < 0.0) {
        selection.SetTimeSel({0.0, std::max(selection.GetTimeRange().end, 0.0)});
        changed = true;
    }
    if (changed)
        action->WithTreeSel(selection);
}

// Whether a time or a duration given to a track-part command is one a track
// can play: within the playable limit, where doubles still tell frames apart.
bool IsPlayable(double value) { return std::fabs(value) <= kQVPlayableTimeFar; }

// Times and durations beyond the playable limit are refused before anything
// changes, whichever way they were typed or sent.
int CheckTrackPartTimes(int commandID, AKTreeActionParam const& action, AKTime timeAt, AKTime duration, double scale)
{
    // The tests form one chain, so only the first bad value is reported. IsPlayable is false for
    // NaN, which is therefore refused like a value that is too large.
    char const* wrong = nullptr;
    double value = 0.0;
    AKTreeSel const& selection = action.GetTreeSel();
    // Only the end is tested, because TakeTrackPartRange has already raised a negative start to 0.
    if (selection.HasTimeSel() && !IsPlayable(selection.GetTimeRange().end)) {
        wrong = "end of the time range";
        value = selection.GetTimeRange().end;
    } else if (!IsPlayable(timeAt)) {
        wrong = "TimeAt";
        value = timeAt;
    } else if (!IsPlayable(duration)) {
        wrong = "Duration";
        value = duration;
    } else if (commandID == kQVCmdID_TrackPartScale && selection.HasTimeSel()) {
        // Scaling keeps the start and moves the end: a range of 10 to 30 at scale 2 would end at
        // 10 + 20 * 2 = 50, and that end must be playable. The absolute value makes -2 count like
        // 2, since the length is what matters here.
        double const scaled = (selection.GetTimeRange().end - selection.GetTimeRange().beg) * std::fabs(scale);
        if (!IsPlayable(selection.GetTimeRange().beg + scaled)) {
            wrong = "Scale";
            value = scale;
        }
    }
    if (wrong == nullptr)
        return 0;
    return AKLogError(kQVErrorGandlerWrongOption, "Wrong parameter <%s>: %g is beyond the playable %.0lf seconds",
                      wrong, value, kQVPlayableTimeFar);
}

}  // namespace

// Gives a readable reason for refusing a paste or a mingle whose result would be too long or too
// fragmented. An empty string means no objection; the other commands get one without being
// examined, so their refusals come from CheckTrackPartCommand and CheckTrackPartTimes.
std::string QVGandler::WhyTrackPartRefused(QVTreeHandler const& handler, int commandID, AKTreeActionParam const& given,
                                           AKDictionary const& options)
{
    // The range is settled on a private copy, as `given` is const, so that the estimate below uses
    // the range the command would run on.
    AKTreeActionParam action(given);
    TakeTrackPartRange(commandID, &action);
    char text[200];
    if (commandID == kQVCmdID_TrackPartPaste) {
        int const status = handler.CheckTrackPartPaste(action, nullptr);
        if (status == kAKErrorTreeHandlerIncompatiblePasteboard)
            return "the clipboard holds no track part nor one sequence to paste";
        if (status != 0) {
            std::snprintf(text, sizeof(text), "the tracks cannot take a paste (error %d)", status);
            return text;
        }
        // An insertion moves the tracks' end by the length pasted, from the
        // insertion time when it lies past them.
        double const length = AKTreePasteboard::sShared.GetContentDuration();
        int mode = kQVInsertModeDefault;
        AKValueGetasSInt(options.GetValue(AKString("Mode")), &mode, false);
        // An empty range, such as the 0 to 0 left by a range wholly before 0, counts as none, so a
        // default paste then appends instead of replacing.
        bool const hasRange = action.GetTreeSel().HasTimeSel() &&
                              action.GetTreeSel().GetTimeRange().end > action.GetTreeSel().GetTimeRange().beg;
        if (mode == kQVInsertModeDefault)
            mode = hasRange ? kQVInsertModeReplaceKeepDur : kQVInsertModeAppend;
        QVObjectTrackArray tracks;
        QVObjectSequence const* const sequence =
            QVTreeSel_ResolveSequenceAndTracks(action.GetTreeSel(), &tracks, false);
        // Relies on the numeric order of the insert modes: those below kQVInsertModeReplace are
        // treated as insertions that lengthen the tracks. A mode added to the enumeration must
        // keep to that order or this estimate is skipped or made wrongly.
        if (length >= 0.0 && mode < kQVInsertModeReplace && sequence != nullptr && !tracks.IsEmpty()) {
            // Stays -1 when the mode is kQVInsertModeAt but no "TimeAt" is given; a negative time
            // is then left out of the length test below.
            double at = -1.0;
            if (mode == kQVInsertModeAt)
                AKValueGetasFloat64(options.GetValue(AKString("TimeAt")), &at, false);
            else
                at = QVInsertMode_ComputeInsertTime(mode, sequence, tracks, false);
            // With tracks ending at 40 and 10 seconds to paste, inserting at 25 ends at 40 + 10 =
            // 50, while inserting at 60 ends at 60 + 10 = 70.
            double const end = std::max(QVObjectTrackArray_GetUnionTimeIntv(tracks).end, at) + length;
            if (at >= 0.0 && !IsPlayable(end)) {
                std::snprintf(text, sizeof(text), "the tracks would end beyond %.0f seconds, the most a track plays",
                              kQVPlayableTimeFar);
                return text;
            }
        }
    } else if (commandID == kQVCmdID_TrackPartZxperMingle && action.GetTreeSel().HasTimeSel()) {
        QVTrackParamZxperMingle mingle;
        mingle.SetupFromDictionary(options);
        AKTimeIntv const range = action.GetTreeSel().GetTimeRange();
        uint32_t pieces = 0;
        // The call also fills `pieces`, which the message shows. The casts make the arguments
        // match %u whatever type uint32_t is on the platform.
        if (QVTrackZxperMingleCutsTooMany(mingle, range.end - range.beg, &pieces)) {
            std::snprintf(text, sizeof(text), "Mingle would cut about %u pieces, more than the %u it makes",
                          static_cast<unsigned int>(pieces), static_cast<unsigned int>(kQVZxperMinglePiecesMax));
            return text;
        }
    }
    return std::string();
}

// Maps a command id to the handler's check without changing the caller's action, since the range
// is settled on a copy. It sees no options, so anything that depends on them is left to the later
// checks.
int QVGandler::CheckTrackPartCommand(QVTreeHandler const& handler, int commandID, AKTreeActionParam const& given)
{
    AKTreeActionParam action(given);
    TakeTrackPartRange(commandID, &action);
    switch (commandID) {
    case kQVCmdID_TrackPartCut:
        return handler.CheckTrackPartCut(action);
    case kQVCmdID_TrackPartCopy:
        return handler.CheckTrackPartCopy(action);
    case kQVCmdID_TrackPartPaste:
        return handler.CheckTrackPartPaste(action, nullptr);
    case kQVCmdID_TrackPartDuplicate:
        return handler.CheckTrackPartDuplicate(action);
    case kQVCmdID_TrackPartDelete:
        return handler.CheckTrackPartDelete(action);
    case kQVCmdID_TrackPartReset:
        return handler.CheckTrackPartReset(action);
    case kQVCmdID_TrackPartExtract:
        return handler.CheckTrackPartExtract(action);
    case kQVCmdID_TrackPartCrop:
        return handler.CheckTrackPartCrop(action);
    case kQVCmdID_TrackPartMoveOrCopy:
        return handler.CheckTrackPartMoveOrCopy(action);
    case kQVCmdID_TrackPartErase:
        return handler.CheckTrackPartErase(action);
    case kQVCmdID_TrackPartSilent:
        return handler.CheckTrackPartSilent(action);
    case kQVCmdID_TrackPartScale:
        return handler.CheckTrackPartScale(action);
    case kQVCmdID_TrackPartReverse:
        return handler.CheckTrackPartReverse(action);
    case kQVCmdID_TrackPartZxperScale:
        return handler.CheckTrackPartZxperScale(action);
    case kQVCmdID_TrackPartZxperRepeat:
        return handler.CheckTrackPartZxperRepeat(action);
    case kQVCmdID_TrackPartZxperMingle:
        return handler.CheckTrackPartZxperMingle(action);
    case kQVCmdID_TrackPartZxperStretch:
        return handler.CheckTrackPartZxperStretch(action);
    default:
        return -1;
    }
}

int QVGandler::DoCmd_TrackPartCommand(QVGandlerParam& param, QVCommandInfo const& command)
{
    AKTreeActionParam& action = param.GetTreeActionParam();
    // Done on the parameter's own action before anything else, so that the echo, the checks, the
    // operation and the notification share one range.
    TakeTrackPartRange(command.GetCommandID(), &action);
    VerboseCommandWithTreeSel(action.GetTreeSel(), "%s", command.GetMenuLabel().c_str());
    action.SetActionName(command);
    QVDocument* const document = GetTargetOrDefaultDocument(param);
    QVTreeHandler* const handler = TreeHandlerOf(document);
    int const id = command.GetCommandID();
    int status = CheckDocument(handler != nullptr ? document : nullptr);
    if (status == 0)
        status = TreatAndVerboseError(CheckTrackPartCommand(*handler, id, action));

    // These values stand when an option is absent. They are read even after a failed check, which
    // is harmless because nothing but locals is filled.
    int mode = 0;
    AKTime timeAt = -1.0;
    AKTime duration = 0.0;
    bool copyMode = true;
    bool inPlace = true;
    double scale = 1.0;
    param.GetOptionAsSInt("Mode", &mode);
    param.GetOptionAsAKTime("TimeAt", &timeAt);
    param.GetOptionAsAKTime("Duration", &duration);
    param.GetOptionAsBool("CopyMode", &copyMode);
    param.GetOptionAsBool("InPlace", &inPlace);
    // Scale is the one option that must be given: without it the command fails instead of running
    // with the 1.0 above.
    if (status == 0 && id == kQVCmdID_TrackPartScale && !param.GetOptionAsFloat64("Scale", &scale))
        status = AKLogError(kQVErrorGandlerUndefOption, "Undefined parameter <%s>", "Scale");
    if (status == 0)
        status = CheckTrackPartTimes(id, action, timeAt, duration, scale);
    if (status == 0) {
        // Comes last because its estimates build on times already found playable. It gets the raw
        // options, since the mingle settings are not among the locals.
        std::string const why = WhyTrackPartRefused(*handler, id, action, param.GetOptions());
        if (!why.empty())
            status = AKLogError(kQVErrorGandlerWrongOption, "%s", why.c_str());
    }

    if (status == 0) {
        // Takes the same ids as CheckTrackPartCommand; a new command needs its case in both, or it
        // ends with -1.
        switch (id) {
        case kQVCmdID_TrackPartCut:
            status = handler->DoTrackPartCut(action, nullptr);
            break;
        case kQVCmdID_TrackPartCopy:
            status = handler->DoTrackPartCopy(action, nullptr);
            break;
        case kQVCmdID_TrackPartPaste:
            status = handler->DoTrackPartPaste(action, mode, timeAt, nullptr);
            break;
        case kQVCmdID_TrackPartDuplicate:
            status = handler->DoTrackPartDuplicate(action);
            break;
        case kQVCmdID_TrackPartDelete:
            status = handler->DoTrackPartDelete(action);
            break;
        case kQVCmdID_TrackPartReset:
            status = handler->DoTrackPartReset(action);
            break;
        case kQVCmdID_TrackPartExtract:
            status = handler->DoTrackPartExtract(action, copyMode);
            break;
        case kQVCmdID_TrackPartCrop:
            status = handler->DoTrackPartCrop(action, inPlace);
            break;
        case kQVCmdID_TrackPartMoveOrCopy:
            status = handler->DoTrackPartMoveOrCopy(action, timeAt, copyMode);
            break;
        case kQVCmdID_TrackPartErase:
            status = handler->DoTrackPartErase(action);
            break;
        case kQVCmdID_TrackPartSilent:
            status = handler->DoTrackPartSilent(action, mode, timeAt, duration);
            break;
        case kQVCmdID_TrackPartScale:
            status = handler->DoTrackPartScale(action, scale);
            break;
        case kQVCmdID_TrackPartReverse:
            status = handler->DoTrackPartReverse(action);
            break;
        case kQVCmdID_TrackPartZxperScale:
            // The four Zxper commands share one operation and differ in the last argument; it
            // reads their settings from the options itself.
            status = handler->DoTrackPartZxperN(action, param.GetOptions(), kQVTrackPartZxperScale);
            break;
        case kQVCmdID_TrackPartZxperRepeat:
            status = handler->DoTrackPartZxperN(action, param.GetOptions(), kQVTrackPartZxperRepeat);
            break;
        case kQVCmdID_TrackPartZxperMingle:
            status = handler->DoTrackPartZxperN(action, param.GetOptions(), kQVTrackPartZxperMingle);
            break;
        case kQVCmdID_TrackPartZxperStretch:
            status = handler->DoTrackPartZxperN(action, param.GetOptions(), kQVTrackPartZxperStretch);
            break;
        default:
            status = -1;
            break;
        }
        // Sits inside the block, so a refused command notifies nobody; the operation's own status
        // is passed along for the rest.
        NotifyIfDone(document, status, action);
    }
    VerboseResult(status, false, nullptr);
    return status;
}
