// Sequence commands: new sequences (empty, with an empty track, with one or
// several sounds, with random zones), players and tracks added to a
// sequence, and two sequences mixed into one. Each is one undo step named
// after its menu label.

#include "tree/objects/AKClass.h"
#include "foundation/system/AKLog.h"
#include "tree/nodes/AKNode.h"
#include "tree/objects/AKObject.h"
#include "foundation/system/AKStatus.h"
#include "foundation/system/AKUserNotices.h"
#include "tree/selection/AKTreeActionParam.h"
#include "tree/selection/AKTreeSel.h"
#include "control/commands/QVCommands.h"
#include "engine/documents/QVDocument.h"
#include "control/handler/QVGandler.h"
#include "control/executors/internal/QVGandlerExecGroup.h"
#include "control/executors/internal/QVGandlerExecShared.h"
#include "control/executors/internal/QVNewSequenceObjects.h"
#include "engine/objects/QVObjectNew.h"
#include "engine/objects/QVObjectSequence.h"
#include "engine/tracks/QVObjectTrack.h"
#include "engine/preferences/QVPrefs.h"
#include "audio/providers/QVProvider.h"
#include "audio/providers/QVProviderHeaderBatch.h"
#include "audio/providers/QVProviderMgr.h"
#include "engine/documents/QVDocumentMgr.h"
#include "foundation/system/AKWorkProgressListener.h"
#include "engine/handler/QVTreeHandler.h"

#include <memory>
#include <string>
#include <vector>

namespace {

// The share of New Sequences With Sounds' progress its header reads take;
// the rest is the making of its sequences' objects.
constexpr double kReadShare = 0.5;

// Whether new sequences get a player of their own.
bool WithPlayer(QVGandlerParam const& param)
{
    // The lookup's result is not looked at, so the variable starts as false rather than undefined.
    bool naked = false;
    param.GetOptionAsBool("Naked", &naked);
    // "Naked" can only take a player away: with the preference on, "Naked" true gives no player,
    // and with the preference off there is none whatever the option says.
    return QVPrefs::sShared.GetSequenceNewAlwaysWithPlayer() && !naked;
}

// The sequence the action's target node holds, or null.
QVObjectSequence* TargetSequence(AKTreeActionParam const& action)
{
    // A missing node and a node without an object both end in null here, so callers have to test
    // the result before they use the sequence or its node.
    AKNode* const node = action.GetTargetNode();
    AKObject* const object = node != nullptr ? node->GetObject() : nullptr;
    // The kind test has to come before the cast, because static_cast checks nothing and would hand
    // out another class of object as a sequence.
    return object != nullptr && object->IsKindOfT<QVObjectSequence>() ? static_cast<QVObjectSequence*>(object)
                                                                      : nullptr;
}

}  // namespace

// The shape of the new-sequence commands with one new track: the track is
// made by `fill` inside the group (which may also give the sequence a name).
template <class Fill>
int QVGandler::LowNewSequenceWithTrack(QVGandlerParam& param, QVCommandInfo const& command, AKString const& name,
                                       bool withPlayer, int status, Fill fill)
{
    // Written by the check lambda and read by the editing one. Both capture it by reference, so
    // the player step relies on the check having run first.
    QVObjectPlayable* target = nullptr;
    return QVGandlerExec_RunGroup(
        param, command, status,
        [&](QVTreeHandler& handler) {
            // The target is checked first, and its error is returned as it stands; the handler is
            // asked whether it can be modified only when the target passes.
            int const checked = QVGandlerExec_CheckTargetPlayable(param.GetTreeActionParam(), &target);
            return checked != 0 ? checked : QVGandlerExec_CheckCanBeModified(handler);
        },
        [&](QVTreeHandler& handler, QVGandlerExecGroup& group) {
            // The result may be null. In that case `fill` is skipped, since it uses the track
            // without a test, and the null pointer goes on to the handler call, whose status
            // decides what follows.
            QVObjectTrack* track = QVNewUnnamedObject<QVObjectTrack>();
            // A copy, so that `fill` can put a sound's name in it while the caller's name stays as
            // it was.
            AKString sequenceName = name;
            if (track != nullptr)
                fill(track, &sequenceName);
            QVObjectSequence* sequence = nullptr;
            // The player is added only after this call succeeds, because it needs the sequence
            // that the call hands back.
            int edited = handler.DoEasyNewSequenceWithNewTrack(&sequence, sequenceName, &track);
            if (edited == 0)
                edited = QVGandlerExec_AddPlayerToNewSequence(&handler, sequence, target, withPlayer);
            // Reached on failure too, so the group is told of a sequence that was made even when
            // adding its player failed afterwards. The pointer is still null if the handler set
            // none.
            group.Made(sequence);
            return edited;
        });
}

// Goes straight to the group runner instead of LowNewSequenceWithTrack. No target playable is
// checked and no player is added, whatever the preference or "Naked" says.
int QVGandler::DoCmd_SequenceNewEmpty(QVGandlerParam& param)
{
    AKString name;
    param.GetOptionAsAKString("Name", &name);
    VerboseCommand("Sequence New WithName:\"%s\"", QVGandlerExec_NameOrDefault(name));
    return QVGandlerExec_RunGroup(param, kQVCmd_SequenceNewEmpty, 0, QVGandlerExec_CheckCanBeModified,
                                  [&](QVTreeHandler& handler, QVGandlerExecGroup& group) {
                                      QVObjectSequence* sequence = nullptr;
                                      int const status = handler.DoEasyNewSequenceEmpty(&sequence, name);
                                      // Called before the status is returned and whatever its
                                      // value, so the pointer may still be null here.
                                      group.Made(sequence);
                                      return status;
                                  });
}

int QVGandler::DoCmd_SequenceNewWithEmptyTrack(QVGandlerParam& param)
{
    AKString name;
    param.GetOptionAsAKString("Name", &name);
    bool const withPlayer = WithPlayer(param);
    VerboseCommand("Sequence New WithPlayer:%d WithName:\"%s\"", withPlayer ? 1 : 0, QVGandlerExec_NameOrDefault(name));
    // The fill does nothing: the track goes in as it was constructed, and the sequence keeps the
    // name from the option, even when that is empty.
    return LowNewSequenceWithTrack(param, kQVCmd_SequenceNewWithEmptyTrack, name, withPlayer, 0,
                                   [](QVObjectTrack*, AKString*) {});
}

int QVGandler::DoCmd_SequenceNewWithRandom(QVGandlerParam& param)
{
    AKString name;
    param.GetOptionAsAKString("Name", &name);
    bool const withPlayer = WithPlayer(param);
    VerboseCommand("Sequence NewWithRandom WithPlayer:%d WithName:\"%s\"", withPlayer ? 1 : 0,
                   QVGandlerExec_NameOrDefault(name));
    // The track is used without a null test because LowNewSequenceWithTrack calls the fill only
    // for a track that was really allocated.
    return LowNewSequenceWithTrack(param, kQVCmd_SequenceNewWithRandom, name, withPlayer, 0,
                                   [](QVObjectTrack* track, AKString*) { track->InitWithRandom(); });
}

// Settles the path first, from the option or the dialog, then registers the sound, and only then
// makes the sequence through LowNewSequenceWithTrack. The sound files are loaded last, once the
// sequence stands.
int QVGandler::DoCmd_SequenceNewWithSound(QVGandlerParam& param, bool withDialog)
{
    AKFilePath path;
    AKString name;
    bool found = param.GetOptionAsAKFilePath("SoundPath", &path);
    param.GetOptionAsAKString("Name", &name);
    if (!found && withDialog) {
        AKFilePathArray chosen;
        // Backing out of the dialog returns 0, the same value as success, and leaves before
        // anything is logged or a group is opened.
        if (!GetLibext().DoDialogOpenSoundFiles(&chosen, "Load Sound-File", false) || chosen.IsEmpty())
            return 0;
        path = chosen[0];
        found = true;
    }
    bool const withPlayer = WithPlayer(param);
    VerboseCommand("Sequence NewWithSound:\"%s\" WithPlayer:%d WithName:\"%s\"", path.FileName().c_str(),
                   withPlayer ? 1 : 0, QVGandlerExec_NameOrDefault(name));
    // An error found below is not returned at once but handed to LowNewSequenceWithTrack as the
    // starting status, so a failure before the group goes through the same runner as one inside
    // it.
    int status = 0;
    // The order matters: the document is tested first, then the path, and registering comes last.
    // A command without a document or a path therefore registers no sound.
    if (GetTargetOrDefaultDocument(param) == nullptr)
        status = CheckDocument(nullptr);
    else if (!found || path.IsEmpty())
        status = AKLogError(kQVErrorGandlerUndefOption, "Undefined parameter <%s>", "SoundPath");
    else
        status = QVGandlerExec_RegisterPlayableSound(path, withDialog);
    // The fill holds `path` by reference, which works because it is only used during this call. A
    // "Name" option wins over the sound's own name: with "Intro" given the sequence is "Intro",
    // and with no name it takes the one InitWithSound hands back.
    status = LowNewSequenceWithTrack(param, kQVCmd_SequenceNewWithSound, name, withPlayer, status,
                                     [&path](QVObjectTrack* track, AKString* sequenceName) {
                                         AKString soundName;
                                         track->InitWithSound(path, nullptr, &soundName);
                                         if (sequenceName->IsEmpty())
                                             *sequenceName = soundName;
                                     });
    if (status == 0)
        QVProviderMgr::sShared.LoadAllProvidersSoundFile(kQVProviderLoadNow);
    return status;
}

// Works in two stages. Headers are read and objects made with no group open, then one group links
// them all. `kept`, `sounds` and `objects` share one index, so entry i of each belongs to the same
// file.
int QVGandler::DoCmd_SequenceNewWithSounds(QVGandlerParam& param, bool withDialog)
{
    AKFilePathArray kept;
    // A false result ends the command with 0, before any logging, so the caller sees no error.
    if (!QVGandlerExec_GatherSoundPaths(param, withDialog, GetLibext(), &kept))
        return 0;
    AKString name;
    param.GetOptionAsAKString("Name", &name);
    bool const withPlayer = WithPlayer(param);
    // A given name serves only a single file. One file with "Drums" makes a sequence called
    // "Drums"; three files with "Drums" ignore it, and each sequence is named after its own sound.
    bool const useName = kept.Count() == 1 && !name.IsEmpty();
    if (useName) {
        VerboseCommand("Sequence NewWithSound:\"%s\" WithPlayer:%d WithName:\"%s\"", kept[0].FileName().c_str(),
                       withPlayer ? 1 : 0, name.c_str());
    } else {
        for (unsigned int i = 0; i < kept.Count(); ++i)
            VerboseCommand("Sequence NewWithSound:\"%s\" WithPlayer:%d", kept[i].FileName().c_str(),
                           withPlayer ? 1 : 0);
    }
    // Their headers are read and their sequences' objects made before the
    // group opens, the windows live meanwhile: the headers by worker
    // threads, the objects a few at a time between two tells of the work's
    // progress. The document stays as it was, whoever looks at it, until
    // the group links every sequence in one step; a cancel before leaves
    // nothing made.
    QVProviderHeaderBatch sounds(kept);
    // Told of `withPlayer` now because players are among the objects made ahead; the group later
    // takes them by index, and only when the flag is set.
    QVNewSequenceObjects objects(kept.Count(), withPlayer);
    // An empty list skips the preparation and goes on to the group runner, where the check lambda
    // reports the missing option.
    if (!kept.IsEmpty()) {
        QVDocument const* const target = param.GetDocument();
        // The ID is kept aside because the document may be gone once the reading ends. From then
        // on the old pointer is only compared with what the manager returns for this ID, not
        // followed.
        QVDocumentID const targetID = target != nullptr ? target->GetDocumentID() : 0;
        // A document that the manager does not list at the start is left out of the later test,
        // which would otherwise take it for a closed one.
        bool const listed = target != nullptr && QVDocumentMgr::sShared.GetDocumentByID(targetID) == target;
        int read = 0;
        {
            // Declared before the scope that uses it: locals are destroyed in reverse order, so
            // the scope ends while the listener still exists.
            std::unique_ptr<AKWorkProgressListener> const progress =
                GetLibext().DoWorkProgressNew(AKString("Reading the sound files..."));
            AKWorkProgressScope const scope(progress.get());
            {
                // Reading fills the span from 0.0 to 0.5 and making the one from 0.5 to 1.0. The
                // inner block ends this part before the next one begins.
                AKWorkProgressPart const reading(0.0, kReadShare);
                read = sounds.Read();
            }
            // Objects are made only if every step before went well; a cancel or an error in
            // reading goes straight to the exit below.
            if (read == 0) {
                AKWorkProgressPart const making(kReadShare, 1.0);
                read = objects.Make();
            }
        }
        // A document closed meanwhile is not written to.
        if (read == 0 && listed && QVDocumentMgr::sShared.GetDocumentByID(targetID) != target)
            read = CheckDocument(nullptr);
        // Leaves before the group opens, so there is nothing to undo. A cancel returns its own
        // nonzero status like other failures, and only adds a log line with the number of files.
        if (read != 0) {
            if (read == kAKErrorCancelled)
                AKLog("# SOUNDS: The new sequences of %u sound files were cancelled: no sequence made.\n",
                      kept.Count());
            VerboseResult(read, false, nullptr);
            return read;
        }
    }
    // Lives outside the lambdas because the editing one fills it and the finishing one reads it.
    std::string unreadable;
    return QVGandlerExec_RunGroup(
        param, kQVCmd_SequenceNewWithSounds, 0,
        [&](QVTreeHandler& handler) {
            if (kept.IsEmpty())
                return AKLogError(kQVErrorGandlerUndefOption, "Undefined parameter <%s>", "SoundPath or SoundPaths");
            return QVGandlerExec_CheckCanBeModified(handler);
        },
        [&](QVTreeHandler& handler, QVGandlerExecGroup& group) {
            int status = 0;
            // The sequences that got a player set it up together, once all
            // are made.
            std::vector<QVObjectSequence*> joined;
            // Stops at the first error. Sequences from earlier turns stay listed in the group, so
            // its end knows of them.
            for (unsigned int i = 0; i < kept.Count() && status == 0; ++i) {
                QVObjectTrack* track = objects.TakeTrack(i);
                AKString soundName;
                QVProvider* provider = nullptr;
                // May be null, in which case the track is set up with the null provider ID
                // instead.
                QVProvider const* const sound = sounds.Take(i);
                track->InitWithProvider(sound != nullptr ? sound->GetID() : kQVNullProviderID, &provider, &soundName);
                // A sound in error adds a line with its path and reason but leaves `status` alone,
                // so the loop carries on and the other files still get their sequences.
                if (provider != nullptr && provider->GetError() != kQVProviderErrorNone)
                    unreadable += "\n\"" + kept[i].String().StdString() + "\" (" + provider->GetErrorReason() + ")";
                QVObjectSequence* sequence = nullptr;
                status = handler.DoEasyNewSequenceWithNewTrack(&sequence, useName ? name : soundName, &track,
                                                               objects.TakeSequence(i));
                if (status == 0) {
                    // Listed before its player is tried, so that the sequence is known to the
                    // group even if the next call fails.
                    group.made.Push(sequence);
                    if (withPlayer)
                        status = handler.DoEasyNewCursor(nullptr, AKString(), 0, 0.0, sequence, kAKLinkModeLastChildren,
                                                         objects.TakePlayer(i));
                    // Only a sequence whose player was really added is set up later; one whose
                    // player failed is left out.
                    if (status == 0 && withPlayer)
                        joined.push_back(sequence);
                }
            }
            if (!joined.empty()) {
                // Runs even when the loop stopped early, and the first error is the one kept. If
                // the third of three files fails, the first two sequences are still set up and the
                // third's error is returned.
                int const setup = QVGandlerExec_SetupJoinedSequences(&handler, joined);
                if (status == 0)
                    status = setup;
            }
            return status;
        },
        [&](int status) {
            // Both tests need the group to have succeeded. After a failure nothing is loaded and
            // no notice is shown, and the status passes through unchanged.
            if (status == 0)
                QVProviderMgr::sShared.LoadAllProvidersSoundFile(kQVProviderLoadNow);
            // The sequences stand, silent, until their sounds are replaced: the
            // person who asked for them is told which files failed.
            if (status == 0 && !unreadable.empty()) {
                AKUserNotices::sShared.Add(
                    AKString("These sound files cannot be read; their sequences play as silence:" + unreadable));
                // The command did not do all it was asked: its caller hears so.
                status = AKLogError(kQVErrorProviderNotFound, "Can't register sound-files:%s", unreadable.c_str());
            }
            return status;
        });
}

// --- Players and tracks added to a sequence ---

int QVGandler::DoCmd_SequenceAddNewCursor(QVGandlerParam& param)
{
    AKTreeActionParam& action = param.GetTreeActionParam();
    QVObjectSequence* const sequence = TargetSequence(action);
    unsigned int subCount = 0;
    // These starting values count, since the results of the lookups below are ignored.
    AKTime timeAt = 0.0;
    AKString name;
    param.GetOptionAsUInt("SubCount", &subCount);
    param.GetOptionAsAKTime("TimeAt", &timeAt);
    param.GetOptionAsAKString("Name", &name);
    // The node can be followed without a test here, because a non-null sequence was found through
    // that very node. Without a sequence the log shows #0.
    VerboseCommand("Sequence AddNewCursor To:#%d WithSubCount:%u WithName:\"%s\"",
                   sequence != nullptr ? action.GetTargetNode()->GetID() : 0, subCount,
                   QVGandlerExec_NameOrDefault(name));
    return QVGandlerExec_RunGroup(
        param, kQVCmd_SequenceAddNewCursor, 0,
        [&](QVTreeHandler& handler) {
            // The handler's check is passed as a callable next to the sequence, so that the helper
            // can look at the object before the check is run.
            return QVGandlerExec_CheckObjectThen(sequence, [&] { return handler.CheckSequenceAddNewCursor(action); });
        },
        [&](QVTreeHandler& handler, QVGandlerExecGroup& group) {
            return QVGandlerExec_NewPlayer(handler, group, name, subCount, timeAt, sequence);
        });
}

// Shared by the plain command and the one with a sound. `withSound` picks the command, whether
// "SoundPath" is needed, and whether sound files are loaded at the end.
int QVGandler::LowSequenceAddNewTrack(QVGandlerParam& param, bool withSound)
{
    AKTreeActionParam& action = param.GetTreeActionParam();
    QVObjectSequence* const sequence = TargetSequence(action);
    AKString name;
    AKFilePath path;
    param.GetOptionAsAKString("Name", &name);
    // Without a sound, the && stops before the lookup, so a "SoundPath" passed to the plain
    // command is not even read.
    bool const foundPath = withSound && param.GetOptionAsAKFilePath("SoundPath", &path);
    AKNodeID const nodeID = sequence != nullptr ? action.GetTargetNode()->GetID() : 0;
    if (withSound)
        VerboseCommand("Sequence AddNewTrack To:#%d WithName:\"%s\" WithSound:\"%s\"", nodeID,
                       QVGandlerExec_NameOrDefault(name), path.FileName().c_str());
    else
        VerboseCommand("Sequence AddNewTrack To:#%d WithName:\"%s\"", nodeID, QVGandlerExec_NameOrDefault(name));
    QVCommandInfo const& command = withSound ? kQVCmd_SequenceAddNewTrackWithSound : kQVCmd_SequenceAddNewTrack;
    return QVGandlerExec_RunGroup(
        param, command, 0,
        [&](QVTreeHandler& handler) {
            // The cheap tests come first: the sequence, then the path. Registering the sound
            // follows, and the handler's own check is asked last, only if registering worked.
            if (sequence == nullptr)
                return AKLogError(kQVErrorGandlerUndefObject, "Undefined object");
            if (withSound && (!foundPath || path.IsEmpty()))
                return AKLogError(kQVErrorGandlerUndefOption, "Undefined parameter <%s>", "SoundPath");
            int const registered = withSound ? QVGandlerExec_RegisterPlayableSound(path, false) : 0;
            return registered != 0 ? registered : TreatAndVerboseError(handler.CheckSequenceAddNewTrack(action));
        },
        [&](QVTreeHandler& handler, QVGandlerExecGroup& group) {
            QVObjectTrack* const track = QVNewUnnamedObject<QVObjectTrack>();
            if (track == nullptr)
                return AKClass::GetErrorNew();
            // The sound's name is not asked for: unlike the new-sequence commands, a track without
            // a "Name" option is not renamed after its file.
            if (withSound)
                track->InitWithSound(path, nullptr, nullptr);
            if (!name.IsEmpty())
                track->akmSetName(name, false);
            // The handler takes the address of a base-class pointer, which a QVObjectTrack pointer
            // cannot supply. It may change that pointer, so the group is given `object` and not
            // `track`.
            AKObject* object = track;
            int const status = handler.DoEasyAddNewObject(&object, sequence, kAKLinkModeLastChildren);
            group.Made(object);
            return status;
        },
        [withSound](int status) {
            // Loading waits for the group's final status, so a track that was not added triggers
            // none.
            if (status == 0 && withSound)
                QVProviderMgr::sShared.LoadAllProvidersSoundFile(kQVProviderLoadNow);
            return status;
        });
}

int QVGandler::DoCmd_SequenceAddNewTrack(QVGandlerParam& param) { return LowSequenceAddNewTrack(param, false); }

int QVGandler::DoCmd_SequenceAddNewTrackWithSound(QVGandlerParam& param) { return LowSequenceAddNewTrack(param, true); }

// --- Mix ---

int QVGandler::DoCmd_SequenceGroup(QVGandlerParam& param)
{
    AKTreeActionParam& action = param.GetTreeActionParam();
    VerboseCommandWithTreeSel(action.GetTreeSel(), "Sequence Group");
    return QVGandlerExec_RunGroup(
        param, kQVCmd_SequenceGroup, 0,
        [&](QVTreeHandler& handler) { return TreatAndVerboseError(handler.CheckSequenceGroup(action)); },
        [&](QVTreeHandler& handler, QVGandlerExecGroup& group) {
            // The two fixed indexes below rely on CheckSequenceGroup having accepted this
            // selection.
            ATObjectArray<AKObject> const& selected = action.GetTreeSel().GetObjects();
            AKObject* const kept = selected[0];
            AKObject* second = selected[1];
            ATObjectArray<AKObject> children;
            // The children are gathered into an array of their own first, so the move does not
            // walk a list that it is changing.
            second->GrabChildren(&children);
            // Moving comes before deleting, and a failed move skips the delete, so the second
            // sequence is not removed while it may still hold children. With two children in the
            // first and three in the second, the first ends with five, the newcomers last.
            int status = handler.DoEasyMoveObjects(nullptr, &children, kept, kAKLinkModeLastChildren);
            if (status == 0)
                status = handler.DoEasyDeleteObject(&second);
            group.made.Push(kept);
            return status;
        });
}
