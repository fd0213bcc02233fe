// Tracks through the C-style interface: where a track stands, its content
// from sound files and its waveform for display. Every edit runs as the
// matching track command, so it is one undoable step of the document.

#include "foundation/files/AKFilePath.h"
#include "foundation/system/AKLog.h"
#include "foundation/system/AKStatus.h"
#include "foundation/system/AKTimeIntv.h"
#include "tree/selection/AKTreeActionParam.h"
#include "tree/selection/AKTreeSel.h"
#include "engine/documents/QVDocument.h"
#include "control/commands/QVCommands.h"
#include "control/handler/QVGandler.h"
#include "control/handler/QVGandlerParam.h"
#include "audio/display/QVEnvelopeLowHelpers.h"
#include "engine/objects/QVObjectSequence.h"
#include "engine/objects/QVObjectPoolable.h"
#include "engine/tracks/QVObjectTrack.h"
#include "control/cstyle/internal/QVUProcCall.h"
#include "control/cstyle/QVUniversalProcs.h"

#include <cstdio>

namespace {

// Kept out of kTrackWords because this command also needs a target object, which the word table
// can't describe; _QX_commandMoveAtOnTracks supplies it.
constexpr int kCmdTrackPartMoveOrCopy = 8290;

// Track-part command words: the command each runs and what it takes.
struct TrackWord {
    char const* word;
    int commandID;
    // When set, begin and end become the selection's time range; when not, both arguments are
    // ignored.
    bool timeRange;
    int mode;  // the "Mode" option, 0 for none
    // Passes the caller's at as "TimeAt"; a row without it ignores at.
    bool timeAt;
    // Passes the caller's value as "Duration". The scale flag reads the same argument, so a row
    // should set one of the two at most.
    bool duration;
    bool scale;
};
// Each row says which of the shared arguments _QX_commandOnTracks hands on. "pasteAt" and
// "pasteOn" run the same command 8284 and differ by mode: 1 with a single time, 6 with a time
// range. Words must stay distinct, since the lookup compares nothing else.
TrackWord const kTrackWords[] = {
    {"cut", 8282, true, 0, false, false, false},       {"copy", 8283, true, 0, false, false, false},
    {"pasteAt", 8284, false, 1, true, false, false},   {"pasteOn", 8284, true, 6, false, false, false},
    {"duplicate", 8285, true, 0, false, false, false}, {"remove", 8286, true, 0, false, false, false},
    {"reset", 8287, true, 0, false, false, false},     {"crop", 8289, true, 0, false, false, false},
    {"erase", 8291, true, 0, false, false, false},     {"silent", 8292, false, 1, true, true, false},
    {"scale", 8293, true, 0, false, false, true},      {"reverse", 8294, true, 0, false, false, false},
    {"mingle", 8298, true, 0, false, false, false},
};

int CheckPath(char const* path)
{
    return QVUProcCheckString(path, kQVUProcStringRequired | kQVUProcStringLimited, kQVUProcPathMax);
}

// The track an edit works on: a track as it is, a sequence's first track
// (null without tracks: nothing to do); -550 for any other object.
int CheckTrackOrSequence(int document, int object, char const* path, QVDocument** found, QVObjectTrack** track)
{
    QVUProcCall const call;
    *track = nullptr;
    AKObject* target = nullptr;
    // The checks run as a chain in which the first failure decides the status, here and in the
    // functions below.
    int status = QVUProcCheckDocumentObject(document, object, found, &target);
    if (status == 0)
        status = CheckPath(path);
    // The path is judged before the object's type and before the search for a first track, so a
    // bad path fails even on a sequence without tracks.
    if (status != 0)
        return status;
    if (target->IsKindOfT<QVObjectTrack>()) {
        *track = static_cast<QVObjectTrack*>(target);
    } else if (target->IsKindOfT<QVObjectSequence>()) {
        QVObjectTrackArray const& tracks = static_cast<QVObjectSequence*>(target)->GetFLSubTracks();
        *track = tracks.IsEmpty() ? nullptr : tracks[0];
    } else {
        return AKLogError(kQVErrorUProcObjectWrongType, "Wrong type expected for object [%d|%d]", document, object);
    }
    return 0;
}

// The parameter of the track sound commands: the track as the action's
// object and the sound file; the command checks, changes and records it.
QVGandlerParam TrackSoundParam(QVDocument* document, QVObjectTrack* track, char const* path)
{
    QVGandlerParam param(document);
    param.GetTreeActionParam().WithTreeObject(track);
    // The text is either a file path or the "#12" form that the provider functions build; both
    // travel under the same option.
    param.WithOptionAsAKFilePath("SoundPath", AKFilePath(QVUProcText(path)));
    return param;
}

// Common body of the 32 and 64 bit waveform calls. The caller lends the two arrays and the warning
// flag, because the pointers handed out lead straight into those arrays and must outlive this
// call. Status 0 with null pointers and zero counts means there is nothing to draw, which is not
// an error.
template <class T>
int Waveform(int document, int track, int channel, unsigned int option16, double begin, double end, double width,
             T const** points, int* pointCount, T const** envelope, int* envelopeCount,
             QVEnvelopeLowHelpers::Points<T>* pointArray, QVEnvelopeLowHelpers::Points<T>* envelopeArray, bool* warned)
{
    QVUProcCall const call;
    // Emptied before any check, so even a call that fails or returns early drops the results of
    // the previous call of the same width.
    pointArray->Clear();
    envelopeArray->Clear();
    // The empty results are written first, so each return below leaves the caller with null and 0
    // unless real data replaces them.
    QVUProcPut(points, static_cast<T const*>(nullptr));
    QVUProcPut(pointCount, 0);
    QVUProcPut(envelope, static_cast<T const*>(nullptr));
    QVUProcPut(envelopeCount, 0);
    // Tested before the document and track, so without the option even an unknown track ID returns
    // 0 instead of an error code.
    if (!QVUProcWaveform()) {
        if (!*warned) {
            *warned = true;
            AKLogWarning(1, "Can't access to waveform data because option \"Waveform=1;\" wasn't setted at "
                            "initialization");
        }
        return 0;
    }
    QVDocument* found = nullptr;
    QVObjectTrack* object = nullptr;
    int status = QVUProcCheckDocumentObjectT(document, track, &found, &object);
    if (status == 0)
        status = QVUProcCheckBoolean(option16);
    if (status != 0)
        return status;
    // Written as negated comparisons so that a NaN in begin, end or width also ends here, since
    // every ordered comparison with NaN is false. The channel must be refused while still signed:
    // -1 cast to unsigned would become 4294967295.
    if (!(end > begin) || !(width > 0.0) || channel < 0)
        return 0;
    // The 0 or 1 of option16 becomes the bit of value 16. It is only ever added: passing 0 keeps
    // that bit if the track's own route options already hold it.
    unsigned int const flags = object->GetUserRouteOptions() | (option16 != 0 ? 16u : 0u);
    if (!object->ComputeOneChannelEnvelope(pointArray, envelopeArray, static_cast<unsigned int>(channel), flags,
                                           AKTimeIntv{begin, end}, width))
        return 0;
    // An empty array keeps the null written above, so a pointer that isn't null comes with at
    // least one element. No copy is made; the data stays in the lent array.
    if (!pointArray->IsEmpty())
        QVUProcPut(points, static_cast<T const*>(pointArray->Data()));
    QVUProcPut(pointCount, static_cast<int>(pointArray->Count()));
    if (!envelopeArray->IsEmpty())
        QVUProcPut(envelope, static_cast<T const*>(envelopeArray->Data()));
    QVUProcPut(envelopeCount, static_cast<int>(envelopeArray->Count()));
    return 0;
}

}  // namespace

extern "C" {

// Gives the parent sequence's node ID and the track's place in it, counted from 1. An index of 0
// therefore means that the track has no parent sequence.
int _QX_getTrackSituation(int document, int track, int* sequence, int* index)
{
    // Stands before the lookup on purpose: on the main thread the outermost call may run the main
    // loop here, and the track is then looked up in the state that this leaves. Its destructor
    // covers every return path.
    QVUProcCall const call;
    QVUProcPut(sequence, 0);
    QVUProcPut(index, 0);
    QVDocument* found = nullptr;
    QVObjectTrack* object = nullptr;
    int const status = QVUProcCheckDocumentObjectT(document, track, &found, &object);
    if (status != 0)
        return status;
    AKObject* const parent = object->GetFLParentSequence();
    QVUProcPut(sequence, QVUProcNodeID(parent));
    if (parent != nullptr) {
        QVObjectTrackArray const& tracks = static_cast<QVObjectSequence*>(parent)->GetFLSubTracks();
        // The third track, at i = 2, gives index 3.
        for (unsigned int i = 0; i < tracks.Count(); ++i) {
            if (tracks[i] == object)
                QVUProcPut(index, static_cast<int>(i + 1));
        }
    }
    return 0;
}

// A sequence stands for its first track. If it has none, the call returns 0 without running a
// command, so no undo step arises.
int _QX_reinitTrackWithSound(int document, int object, char const* path)
{
    QVDocument* found = nullptr;
    QVObjectTrack* track = nullptr;
    int const status = CheckTrackOrSequence(document, object, path, &found, &track);
    if (status != 0 || track == nullptr)
        return status;
    QVGandlerParam param = TrackSoundParam(found, track, path);
    // This door goes with a parameter that names its object directly; the commands that carry a
    // tree selection use kSelectionNoDialogs.
    return QVGandler::sShared.DoCommand(kQVCmdID_TrackReinitWithSound, param, QVGandlerDoor::kGivenNoDialogs);
}

int _QX_reinitTrackWithProvider(int document, int object, unsigned int provider)
{
    // Room to spare: "#", at most ten digits for a 32-bit number such as 4294967295, and the
    // closing zero take 12 bytes.
    char path[32];
    std::snprintf(path, sizeof(path), "#%u", provider);
    return _QX_reinitTrackWithSound(document, object, path);
}

// The three times go to the command as given, without a check here for order or for NaN.
int _QX_insertTrackWithSound(int document, int object, char const* path, double soundBegin, double soundEnd, double at)
{
    QVDocument* found = nullptr;
    QVObjectTrack* track = nullptr;
    int const status = CheckTrackOrSequence(document, object, path, &found, &track);
    if (status != 0 || track == nullptr)
        return status;
    QVGandlerParam param = TrackSoundParam(found, track, path);
    param.WithOptionAsAKTime("SoundBeg", soundBegin).WithOptionAsAKTime("SoundEnd", soundEnd);
    param.WithOptionAsAKTime("TimeAt", at);
    return QVGandler::sShared.DoCommand(kQVCmdID_TrackInsertSound, param, QVGandlerDoor::kGivenNoDialogs);
}

int _QX_insertTrackWithProvider(int document, int object, unsigned int provider, double soundBegin, double soundEnd,
                                double at)
{
    // Must keep the same "#%u" form as _QX_reinitTrackWithProvider, as both end in the same
    // "SoundPath" option.
    char path[32];
    std::snprintf(path, sizeof(path), "#%u", provider);
    return _QX_insertTrackWithSound(document, object, path, soundBegin, soundEnd, at);
}

int _QX_getTrackWaveform32(int document, int track, int channel, unsigned int option16, double begin, double end,
                           double width, float const** points, int* pointCount, float const** envelope,
                           int* envelopeCount)
{
    // Static so that the returned pointers stay valid after the return, until the next call of
    // this function. The 64 bit twin has arrays of its own, so using one width leaves the results
    // of the other alone. Shared storage without a lock also ties the function to one thread.
    static QVEnvelopeLowHelpers::Points<float> sPoints;
    static QVEnvelopeLowHelpers::Points<float> sEnvelope;
    static bool sWarned = false;
    return Waveform(document, track, channel, option16, begin, end, width, points, pointCount, envelope, envelopeCount,
                    &sPoints, &sEnvelope, &sWarned);
}

int _QX_getTrackWaveform64(int document, int track, int channel, unsigned int option16, double begin, double end,
                           double width, double const** points, int* pointCount, double const** envelope,
                           int* envelopeCount)
{
    static QVEnvelopeLowHelpers::Points<double> sPoints;
    static QVEnvelopeLowHelpers::Points<double> sEnvelope;
    // Separate from the flag of the 32 bit function, so a host that uses both widths can see the
    // warning twice.
    static bool sWarned = false;
    return Waveform(document, track, channel, option16, begin, end, width, points, pointCount, envelope, envelopeCount,
                    &sPoints, &sEnvelope, &sWarned);
}

int _QX_commandOnTracks(int document, int object, char const* word, double begin, double end, double at, double value)
{
    QVUProcCall const call;
    QVDocument* found = nullptr;
    QVObjectPoolable* target = nullptr;
    int status = QVUProcCheckDocumentObjectT(document, object, &found, &target);
    AKKeyC15 key;
    if (status == 0)
        status = QVUProcCheckKey(word, &key, true);
    if (status != 0)
        return status;
    // Stays null when no word matches, and the call then fails before any parameter is built.
    TrackWord const* row = nullptr;
    for (TrackWord const& each : kTrackWords) {
        if (key == AKKeyC15(each.word))
            row = &each;
    }
    if (row == nullptr)
        return AKLogError(kQVErrorUProcCommandUnknown, "Unknown command \"%s\"", key.c_str());

    QVGandlerParam param(found);
    AKTreeSel selection(found->GetTree());
    selection.InitWithObject(target);
    if (row->timeRange)
        selection.SetTimeSel(AKTimeIntv{begin, end});
    param.GetTreeActionParam().WithTreeSel(selection);
    // A row with mode 0 leaves the option out altogether instead of sending a zero.
    if (row->mode != 0)
        param.WithOptionAsSInt("Mode", row->mode);
    if (row->timeAt)
        param.WithOptionAsAKTime("TimeAt", at);
    if (row->duration)
        param.WithOptionAsAKTime("Duration", value);
    if (row->scale)
        param.WithOptionAsFloat64("Scale", value);
    return QVGandler::sShared.DoCommand(row->commandID, param, QVGandlerDoor::kSelectionNoDialogs);
}

int _QX_commandMoveAtOnTracks(int document, int destination, int document2, int source, unsigned int copy, double begin,
                              double end, double at)
{
    QVUProcCall const call;
    QVDocument* found = nullptr;
    QVObjectPoolable* to = nullptr;
    QVObjectPoolable* from = nullptr;
    // Yields a single document for the two IDs; destination and source are both looked up in it,
    // so the move or copy stays within one tree.
    int status = QVUProcCheckDocument2(document, document2, false, &found);
    if (status == 0)
        status = QVUProcCheckObjectT(found, destination, &to);
    if (status == 0)
        status = QVUProcCheckObjectT(found, source, &from);
    if (status == 0)
        status = QVUProcCheckBoolean(copy);
    if (status != 0)
        return status;
    QVGandlerParam param(found);
    AKTreeSel selection(found->GetTree());
    // The source is what gets selected, limited to begin and end; the destination enters only as
    // the target object below.
    selection.InitWithObject(from);
    selection.SetTimeSel(AKTimeIntv{begin, end});
    param.GetTreeActionParam().WithTreeSel(selection).WithTargetObject(to, kAKLinkModeLastChildren);
    param.WithOptionAsAKTime("TimeAt", at);
    // The check above has already limited copy to 0 or 1: 1 copies the part, 0 moves it.
    param.WithOptionAsBool("CopyMode", copy != 0);
    return QVGandler::sShared.DoCommand(kCmdTrackPartMoveOrCopy, param, QVGandlerDoor::kSelectionNoDialogs);
}

}  // extern "C"
