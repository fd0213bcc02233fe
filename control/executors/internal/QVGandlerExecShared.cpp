/*
 * Holds the steps that commands share when they put players into sequences or take in sound files.
 * For sequences, what a move will disturb is recorded first, the tree handler then moves the
 * target or makes a new player, and the followed player and labels are set up and recorded last.
 * For sounds, paths are gathered from the options or the dialog, and a path is then registered as
 * a provider. The functions hand back an int status, 0 for success, apart from the name helper and
 * the path gathering.
 */
#include "control/executors/internal/QVGandlerExecShared.h"

#include "foundation/values/AKDictionary.h"
#include "foundation/system/AKLog.h"
#include "tree/nodes/AKNode.h"
#include "tree/objects/AKObject.h"
#include "foundation/system/AKStatus.h"
#include "foundation/system/AKUserNotices.h"
#include "audio/providers/QVProvider.h"
#include "audio/providers/QVProviderMgr.h"
#include "tree/selection/AKTreeActionParam.h"
#include "control/handler/QVGandlerLibext.h"
#include "control/handler/QVGandlerParam.h"
#include "engine/objects/QVObjectSequence.h"
#include "engine/handler/QVTreeHandler.h"

#include <vector>

// For a name that is not empty the pointer comes from `name` itself, so it must not be used after
// that string is gone.
char const* QVGandlerExec_NameOrDefault(AKString const& name) { return name.IsEmpty() ? "<Default>" : name.c_str(); }

// No target node, or a node without object, is not an error: the result is 0 with `*target` null.
// Callers must therefore test the pointer as well as the status.
int QVGandlerExec_CheckTargetPlayable(AKTreeActionParam const& action, QVObjectPlayable** target)
{
    *target = nullptr;
    AKNode* const node = action.GetTargetNode();
    AKObject* const object = node != nullptr ? node->GetObject() : nullptr;
    if (object == nullptr)
        return 0;
    if (!object->IsKindOfT<QVObjectPlayable>())
        return AKLogError(kQVErrorGandlerTargetBadType, "Target bad type");
    *target = static_cast<QVObjectPlayable*>(object);
    return 0;
}

int QVGandlerExec_AddPlayerToNewSequence(QVTreeHandler* handler, QVObjectSequence* sequence, QVObjectPlayable* target,
                                         bool withPlayer)
{
    int status;
    if (target != nullptr) {
        ATObjectArray<AKObject> joining;
        joining.Push(target);
        // The recording has to see the target still in its old place, with its old label, so it
        // comes before the move. If it fails, nothing is moved.
        status = QVGandlerExec_RecordBeforeMoving(handler, sequence, joining);
        AKObject* object = target;
        if (status == 0)
            status = handler->DoEasyMoveObject(nullptr, &object, sequence, kAKLinkModeLastChildren);
    } else if (withPlayer) {
        status = handler->DoEasyNewCursor(nullptr, AKString(), 0, 0.0, sequence, kAKLinkModeLastChildren);
    } else {
        // With neither a target nor a wanted player the sequence stays empty, so there is nothing
        // to follow or label.
        return 0;
    }
    // Setup reads the sequence's children, so it runs only once the player is really linked there.
    if (status == 0)
        status = QVGandlerExec_SetupJoinedSequence(handler, sequence);
    return status;
}

// Example: players 7 and 8, both unlabelled, leave a sequence that follows 7 for another one.
// Player 7 brings in the old sequence and then itself, player 8 only itself, so three objects are
// recorded.
int QVGandlerExec_RecordBeforeMoving(QVTreeHandler* handler, QVObjectSequence* destination,
                                     ATObjectArray<AKObject> const& moving)
{
    AKNode const* const target = destination != nullptr ? destination->GetNodeOwner() : nullptr;
    ATObjectArray<AKObject> recorded;
    for (AKObject* object : moving) {
        AKNode const* const node = object != nullptr ? object->GetNodeOwner() : nullptr;
        if (node == nullptr || !object->IsKindOfT<QVObjectZlayer>())
            continue;
        AKNode const* const parent = node->Parent();
        // An object that stays under the same parent neither leaves a sequence nor joins one, so
        // its record would serve nothing.
        if (parent == target)
            continue;
        AKObject* const owner = parent != nullptr ? parent->GetObject() : nullptr;
        // Only a sequence that follows this very node is affected by its leaving. The Find keeps
        // an object listed twice in `moving` from recording its owner twice.
        if (owner != nullptr && owner->IsKindOfT<QVObjectSequence>() &&
            static_cast<QVObjectSequence*>(owner)->GetFollowID() == node->GetID() && !recorded.Find(owner, nullptr))
            recorded.Push(owner);
        // Label 0 means unlabelled. A player that already has a label keeps it on joining, and
        // without a destination sequence no label is given.
        if (target != nullptr && static_cast<QVObjectPlayable*>(object)->GetUIColorLabel() == 0)
            recorded.Push(object);
    }
    return handler->DoEasyReviseObjects(&recorded, kAKNullDictionary, false);
}

int QVGandlerExec_SetupJoinedSequence(QVTreeHandler* handler, QVObjectSequence* sequence)
{
    return QVGandlerExec_SetupJoinedSequences(handler, std::vector<QVObjectSequence*>{sequence});
}

int QVGandlerExec_SetupJoinedSequences(QVTreeHandler* handler, std::vector<QVObjectSequence*> const& sequences)
{
    ATObjectArray<AKObject> kept;
    ATObjectArray<AKObject> children;
    for (QVObjectSequence* sequence : sequences) {
        sequence->GrabChildren(&children);
        for (AKObject* child : children) {
            if (child != nullptr && child->IsKindOfT<QVObjectZlayer>())
                kept.Push(child);
        }
        // The sequence goes in beside its players because its followed player is among the values
        // the setup may change.
        kept.Push(sequence);
    }
    // The labels a sequence gives its unlabelled players and the player it
    // follows are values no other command records: recorded here, so that
    // the undo of the edit takes them back and its redo gives them again,
    // unless set since. Many sequences are recorded in one record of each
    // kind, not two records a sequence.
    std::vector<AKDictionary> before;
    // Must run before AutoSetupPlayableFollow, or `before` would already hold the new values.
    // `kept` is left unchanged until both are passed on together below.
    AKTreeHandler::GrabKeptValues(kept, &before);
    ATObjectArray<AKObject> changed;
    for (QVObjectSequence* sequence : sequences) {
        // Both IDs are read before and after the setup. A sequence where neither differs is left
        // out of `changed`, so it gets no needless revision.
        AKNodeID const followed = sequence->GetFollowID();
        AKNodeID const saved = sequence->GetPlayableFollowID(nullptr);
        sequence->AutoSetupPlayableFollow();
        if (sequence->GetFollowID() != followed || sequence->GetPlayableFollowID(nullptr) != saved)
            changed.Push(sequence);
    }
    int const status = handler->DoEasyReviseObjects(&changed, kAKNullDictionary, false);
    // Runs even when the revision above failed, since the setup has already altered the objects.
    // The first failure is the one returned.
    int const labelled = handler->DoEasyRecordKeptValues(kept, before);
    return status != 0 ? status : labelled;
}

// "SoundPaths" wins over "SoundPath", and the dialog is a last resort. Paths are added to `kept`
// without clearing it, and a true result may still add none, so callers should look at the count.
bool QVGandlerExec_GatherSoundPaths(QVGandlerParam const& param, bool withDialog, QVGandlerLibext& libext,
                                    AKFilePathArray* kept, bool* chosen)
{
    if (chosen != nullptr)
        *chosen = false;
    AKFilePathArray paths;
    AKFilePath one;
    bool const foundList = param.GetOptionAsAKFilePathArray("SoundPaths", &paths);
    bool const foundOne = !foundList && param.GetOptionAsAKFilePath("SoundPath", &one);
    if (foundOne)
        paths.Push(one);
    // An option that is present but empty still counts as found and keeps the dialog closed.
    if (!foundList && !foundOne && withDialog) {
        if (!libext.DoDialogOpenSoundFiles(&paths, "Load Sound-Files", true))
            return false;
        if (chosen != nullptr)
            *chosen = true;
    }
    for (unsigned int i = 0; i < paths.Count(); ++i) {
        if (!paths[i].IsEmpty())
            kept->Push(paths[i]);
    }
    return true;
}

int QVGandlerExec_RegisterPlayableSound(AKFilePath const& path, bool notice)
{
    QVProviderMgr& providers = QVProviderMgr::sShared;
    // Asked before RegisterProvider, because afterwards the path would be found in any case. The
    // answer decides whether a failed provider may be removed: one that was there earlier stays.
    bool const known = providers.GetProviderByPath(path, true) != nullptr;
    QVProvider* const provider = providers.RegisterProvider(path);
    unsigned int const error = provider != nullptr ? provider->GetError() : kQVProviderErrorNotFound;
    if (provider != nullptr && error == kQVProviderErrorNone)
        return 0;
    // Worded before the provider may go.
    std::string const reason = provider != nullptr ? provider->GetErrorReason() : std::string("not found");
    if (provider != nullptr && !known)
        providers.RemoveProvider(provider);
    if (notice)
        AKUserNotices::sShared.Add(
            AKString("The sound file \"" + path.String().StdString() + "\" cannot be read (" + reason + ")."));
    return AKLogError(kQVErrorProviderNotFound, "Can't register sound-file <%s>", path.c_str());
}
