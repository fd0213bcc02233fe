// Players and sequences through the C-style interface: every edit runs the
// matching command of the command handler, one undoable step.

#include "foundation/files/AKFilePath.h"
#include "tree/nodes/AKNode.h"
#include "tree/selection/AKTreeActionParam.h"
#include "tree/selection/AKTreeSel.h"
#include "foundation/system/AKLog.h"
#include "foundation/system/AKStatus.h"
#include "engine/documents/QVDocument.h"
#include "control/commands/QVCommands.h"
#include "control/handler/QVGandler.h"
#include "control/handler/QVGandlerParam.h"
#include "engine/objects/QVObjectAtomic.h"
#include "engine/objects/QVObjectCursor.h"
#include "engine/objects/QVObjectSequence.h"
#include "engine/tracks/QVObjectTrack.h"
#include "engine/handler/QVTreeHandler.h"
#include "control/cstyle/internal/QVUProcCall.h"
#include "control/cstyle/QVUniversalProcs.h"

#include <cstdio>
#include <vector>

namespace {

int CheckName(char const* name) { return QVUProcCheckName(name); }

// A multi-player of more subs than this is no playable instrument: a count
// past it is almost always a negative number handed over as unsigned, which
// would otherwise make billions of objects.
constexpr unsigned int kQVUProcSubCountMax = 4096;

int CheckSubCount(unsigned int subCount)
{
    if (subCount <= kQVUProcSubCountMax)
        return 0;
    return AKLogError(kQVErrorUProcParamIntegerWrong, "Detect parameter integer %u wrong (sub count above %u)",
                      subCount, kQVUProcSubCountMax);
}

// Puts the object a creating command made (the one object of its result
// selection, else 0; 0 when the command failed) and passes its status on.
int PutCreated(QVGandlerParam const& param, int status, int* created)
{
    AKTreeSel const& result = param.GetTreeActionParam().GetResultTreeSel();
    QVUProcPut(created, status == 0 && result.CountNodes() == 1 ? result.GetNode(0)->GetID() : 0);
    return status;
}

void WithName(QVGandlerParam* param, char const* name)
{
    if (!QVUProcText(name).IsEmpty())
        param->WithOptionAsAKString("Name", QVUProcText(name));
}

// A creating call once the checks of its document (and of the parent its
// object is made in, null for none) gave `status`: the name's check, then
// the call's own (more), each only when those before it passed; then the
// command, the new object made the parent's last child, with the call's
// options and the name unless empty. The made object's ID is put, 0 when
// anything failed.
template <class More, class Options>
int RunCreating(int status, QVDocument* document, AKObject* parent, char const* name, More more, int commandID,
                Options options, int* created)
{
    QVUProcPut(created, 0);
    if (status == 0)
        status = CheckName(name);
    if (status == 0)
        status = more();
    if (status != 0)
        return status;
    QVGandlerParam param(document);
    if (parent != nullptr)
        param.GetTreeActionParam().WithTargetObject(parent, kAKLinkModeLastChildren);
    options(&param);
    WithName(&param, name);
    return PutCreated(param, QVGandler::sShared.DoCommand(commandID, param, QVGandlerDoor::kGivenNoDialogs), created);
}

// A creating call of an object in the document itself.
template <class More, class Options>
int CreateInDocument(int document, char const* name, More more, int commandID, Options options, int* created)
{
    QVUProcCall const call;
    QVDocument* found = nullptr;
    int const status = QVUProcCheckDocument(document, &found);
    return RunCreating(status, found, nullptr, name, more, commandID, options, created);
}

// A creating call of an object in a parent of class T.
template <class T, class More, class Options>
int CreateIn(int document, int parent, char const* name, More more, int commandID, Options options, int* created)
{
    QVUProcCall const call;
    QVDocument* found = nullptr;
    T* object = nullptr;
    int const status = QVUProcCheckDocumentObjectT(document, parent, &found, &object);
    return RunCreating(status, found, object, name, more, commandID, options, created);
}

int NoMoreChecks() { return 0; }
void NoOptions(QVGandlerParam*) {}

// A list call: its own list (what it puts stays valid until the same call
// comes again) is emptied and put, then, once the check gave 0, filled by
// fill(list) and put again.
template <class Fill>
int PutListOf(std::vector<int>* list, int** ids, int* count, int status, Fill fill)
{
    list->clear();
    QVUProcPutList(*list, ids, count);
    if (status != 0)
        return status;
    fill(list);
    QVUProcPutList(*list, ids, count);
    return 0;
}

// A list of one object of class T, filled by fill(object, list).
template <class T, class Fill>
int PutListOfObject(std::vector<int>* list, int document, int node, int** ids, int* count, Fill fill)
{
    QVUProcCall const call;
    QVDocument* found = nullptr;
    T* object = nullptr;
    int const status = QVUProcCheckDocumentObjectT(document, node, &found, &object);
    return PutListOf(list, ids, count, status, [&](std::vector<int>* filled) { fill(*object, filled); });
}

// A list of one of a sequence's arrays of IDs.
int PutSequenceIDs(std::vector<int>* list, int document, int sequence, int** ids, int* count,
                   AKNodeIDArray const& (QVObjectSequence::*idsOf)() const)
{
    return PutListOfObject<QVObjectSequence>(list, document, sequence, ids, count,
                                             [idsOf](QVObjectSequence const& object, std::vector<int>* filled) {
                                                 QVUProcAppendIDs((object.*idsOf)(), filled);
                                             });
}

// A list of the document's objects of one kind.
int PutDocumentList(std::vector<int>* list, int document, int** ids, int* count,
                    QVObjectPoolableArray const& (QVTreeHandler::*objects)() const)
{
    QVUProcCall const call;
    QVDocument* found = nullptr;
    int const status = QVUProcCheckDocument(document, &found);
    return PutListOf(list, ids, count, status, [&](std::vector<int>* filled) {
        for (QVObjectPoolable* each : (QVTreeHandlerOfDocument(found)->*objects)())
            filled->push_back(QVUProcNodeID(each));
    });
}

// Two objects of one document as the action's objects.
int RunOnPair(int document, int first, int document2, int second, int commandID)
{
    QVUProcCall const call;
    QVDocument* found = nullptr;
    AKObject* one = nullptr;
    AKObject* two = nullptr;
    int status = QVUProcCheckDocument2(document, document2, false, &found);
    if (status == 0)
        status = QVUProcCheckObject(found, first, false, &one);
    if (status == 0)
        status = QVUProcCheckObject(found, second, false, &two);
    if (status != 0)
        return status;
    ATObjectArray<AKObject> objects;
    objects.Push(one);
    objects.Push(two);
    QVGandlerParam param(found);
    param.GetTreeActionParam().WithTreeObjects(objects);
    return QVGandler::sShared.DoCommand(commandID, param, QVGandlerDoor::kGivenNoDialogs);
}

}  // namespace

extern "C" {

int _QX_createPlayer(int document, char const* name, unsigned int subCount, int* player)
{
    return CreateInDocument(
        document, name, [subCount] { return CheckSubCount(subCount); }, kQVCmdID_CursorNew,
        [subCount](QVGandlerParam* param) { param->WithOptionAsUInt("SubCount", subCount); }, player);
}

int _QX_attachPlayer(int document, int player, int document2, int sequence)
{
    return RunOnPair(document, player, document2, sequence, kQVCmdID_CursorAttach);
}

int _QX_createAndAttachPlayer(int document, int sequence, char const* name, unsigned int subCount, int* player)
{
    return CreateIn<QVObjectSequence>(
        document, sequence, name, [subCount] { return CheckSubCount(subCount); }, kQVCmdID_SequenceAddNewCursor,
        [subCount](QVGandlerParam* param) { param->WithOptionAsUInt("SubCount", subCount); }, player);
}

int _QX_getAttachedPlayers(int document, int sequence, int** ids, int* count)
{
    static std::vector<int> sIDs;
    return PutSequenceIDs(&sIDs, document, sequence, ids, count, &QVObjectSequence::GetFLSubPlayableIDs);
}

int _QX_detachPlayer(int document, int player)
{
    QVUProcCall const call;
    QVDocument* found = nullptr;
    AKObject* object = nullptr;
    int const status = QVUProcCheckDocumentObject(document, player, &found, &object);
    if (status != 0)
        return status;
    QVGandlerParam param(found);
    param.GetTreeActionParam().WithTreeObject(object);
    return QVGandler::sShared.DoCommand(kQVCmdID_CursorDetach, param, QVGandlerDoor::kGivenNoDialogs);
}

int _QX_groupWithPlayer(int document, int player, int document2, int player2)
{
    return RunOnPair(document, player, document2, player2, kQVCmdID_CursorGroup);
}

int _QX_createAndAddSubPlayer(int document, int multiPlayer, int* player)
{
    return CreateIn<QVObjectCursor>(document, multiPlayer, nullptr, NoMoreChecks, kQVCmdID_CursorAddNewAtomic,
                                    NoOptions, player);
}

int _QX_getSubPlayers(int document, int player, int** ids, int* count)
{
    static std::vector<int> sIDs;
    // A single player has none.
    return PutListOfObject<QVObjectPlayable>(
        &sIDs, document, player, ids, count, [](QVObjectPlayable const& object, std::vector<int>* list) {
            if (object.IsKindOfT<QVObjectCursor>())
                QVUProcAppendIDs(static_cast<QVObjectCursor const&>(object).GetFLSubAtomicIDs(), list);
        });
}

int _QX_getPlayerSituation(int document, int player, int* sequence, int* parent, int* situation, int* index)
{
    QVUProcCall const call;
    QVUProcPut(sequence, 0);
    QVUProcPut(parent, 0);
    QVUProcPut(situation, 0);
    QVUProcPut(index, 0);
    QVDocument* found = nullptr;
    QVObjectPlayable* object = nullptr;
    int const status = QVUProcCheckDocumentObjectT(document, player, &found, &object);
    if (status != 0)
        return status;
    for (QVObjectPlayable* up = object->GetFLParentPlayable(); up != nullptr; up = up->GetFLParentPlayable()) {
        if (up->IsKindOfT<QVObjectSequence>()) {
            QVUProcPut(sequence, QVUProcNodeID(up));
            break;
        }
    }
    QVPlayableKind const kind = object->GetKind();
    int const position = static_cast<int>(object->GetFLIndex());
    if ((kind & 0x3) == 0x3) {
        QVUProcPut(situation, 1);
        QVUProcPut(index, position);
    } else if ((kind & 0x5) == 0x5) {
        QVUProcPut(situation, 2);
        QVUProcPut(parent, QVUProcNodeID(object->GetFLParentPlayable()));
        QVUProcPut(index, position);
    } else if ((kind & 0x3010) == 0x3010) {
        QVUProcPut(situation, 3);
        QVUProcPut(index, position);
    }
    return 0;
}

int _QX_getDocumentPlayers(int document, int** ids, int* count)
{
    static std::vector<int> sIDs;
    return PutDocumentList(&sIDs, document, ids, count, &QVTreeHandler::GetFLPlayers);
}

int _QX_createSequence(int document, char const* name, unsigned int withTrack, int* sequence)
{
    int const command = withTrack != 0 ? kQVCmdID_SequenceNewWithEmptyTrack : kQVCmdID_SequenceNewEmpty;
    return CreateInDocument(
        document, name, [withTrack] { return QVUProcCheckBoolean(withTrack); }, command, NoOptions, sequence);
}

int _QX_createSequenceWithSound(int document, char const* name, char const* path, int* sequence)
{
    return CreateInDocument(
        document, name,
        [path] { return QVUProcCheckString(path, kQVUProcStringRequired | kQVUProcStringLimited, kQVUProcPathMax); },
        kQVCmdID_SequenceNewWithSound,
        [path](QVGandlerParam* param) { param->WithOptionAsAKFilePath("SoundPath", AKFilePath(QVUProcText(path))); },
        sequence);
}

int _QX_createSequenceWithProvider(int document, char const* name, unsigned int provider, int* sequence)
{
    char path[32];
    std::snprintf(path, sizeof(path), "#%u", provider);
    return _QX_createSequenceWithSound(document, name, path, sequence);
}

int _QX_mixWithSequence(int document, int sequence, int document2, int sequence2)
{
    return RunOnPair(document, sequence, document2, sequence2, kQVCmdID_SequenceGroup);
}

int _QX_createAndAddSubTrack(int document, int sequence, char const* name, int* track)
{
    return CreateIn<QVObjectSequence>(document, sequence, name, NoMoreChecks, kQVCmdID_SequenceAddNewTrack, NoOptions,
                                      track);
}

int _QX_getSubTracks(int document, int sequence, int** ids, int* count)
{
    static std::vector<int> sIDs;
    return PutSequenceIDs(&sIDs, document, sequence, ids, count, &QVObjectSequence::GetFLSubTrackIDs);
}

int _QX_getDocumentSequences(int document, int** ids, int* count)
{
    static std::vector<int> sIDs;
    return PutDocumentList(&sIDs, document, ids, count, &QVTreeHandler::GetFLSequences);
}

}  // extern "C"
