// Objects of a document through the C-style interface: existence, type,
// children, parameters, names and change stamps.

#include "tree/objects/AKClass.h"
#include "foundation/system/AKLog.h"
#include "tree/nodes/AKNode.h"
#include "foundation/system/AKStatus.h"
#include "tree/AKTree.h"
#include "engine/documents/QVDocument.h"
#include "control/commands/QVCommands.h"
#include "control/handler/QVGandler.h"
#include "control/handler/QVGandlerParam.h"
#include "engine/objects/QVObjectAtomic.h"
#include "engine/objects/QVObjectCursor.h"
#include "engine/objects/QVObjectPlayable.h"
#include "engine/objects/QVObjectPoolable.h"
#include "engine/objects/QVObjectSequence.h"
#include "engine/tracks/QVObjectTrack.h"
#include "engine/params/QVParams.h"
#include "control/cstyle/internal/QVUProcCall.h"
#include "control/cstyle/QVUniversalProcs.h"

#include <cmath>
#include <vector>

namespace {

// Finds an object by its document and node IDs, then reads it directly or changes it. Numeric
// parameters pass through CheckParameter, which turns a group word and a key into an ID for
// QVParams, while deletes and renames run as commands of QVGandler. The property words are
// compared with fixed keys, and one that doesn't fit the object ends in UnknownKey, which logs and
// returns the error. Each exported function holds a QVUProcCall for its whole length, and those
// that can fail after their checks begin set their out parameters to neutral values first.
struct GroupWord {
    AKKeyC15 word;
    QVPrmGroup group;
};
GroupWord const kGroupWords[] = {
    {AKKeyC15("all"), kQVPrmGroupAll},       {AKKeyC15("playable"), kQVPrmGroupPlayable},
    {AKKeyC15("preset"), kQVPrmGroupPreset}, {AKKeyC15("plugin"), kQVPrmGroupPlugin},
    {AKKeyC15("track"), kQVPrmGroupTrack},
};

// Type names of the parameter types, by QVPrmType.
char const* const kTypeNames[] = {"int (zero)", "bool", "int", "double", "double[2]"};

char const* TypeName(unsigned int type) { return type < 5 ? kTypeNames[type] : "???"; }

// A key the object (of that type name) does not know.
int UnknownKey(AKKeyC15 const& key, char const* typeName)
{
    // The type name only fills the message; the error code is the same for groups, objects and
    // parameters.
    return AKLogError(kQVErrorUProcParamKeyUnknown, "Unknown parameter \"%s\" for object of type <%s>", key.c_str(),
                      typeName);
}

// The group of a parameter text: an empty text is the track group for a
// track and 0 otherwise.
int CheckGroup(char const* text, AKObject const* object, QVPrmGroup* group)
{
    AKKeyC15 word;
    // The key is optional here, so a missing text passes the check and reaches the default below.
    int const status = QVUProcCheckKey(text, &word, false);
    if (status != 0)
        return status;
    // The default depends on the kind of object, so the object must have been resolved before this
    // is called.
    if (word.IsEmpty()) {
        *group = object->IsKindOfT<QVObjectTrack>() ? kQVPrmGroupTrack : kQVPrmGroupAll;
        return 0;
    }
    for (GroupWord const& each : kGroupWords) {
        if (each.word == word) {
            *group = each.group;
            return 0;
        }
    }
    // A misspelt group is logged as an unknown parameter of type <group>.
    return UnknownKey(word, "group");
}

// Each step runs only if the one before it succeeded, because the group needs the object and the
// ID needs both group and key. The ID is written only on success.
int CheckParameter(int document, int node, char const* groupText, char const* keyText, AKObject** object,
                   unsigned int* id, AKKeyC15* key)
{
    QVDocument* found = nullptr;
    int status = QVUProcCheckDocumentObject(document, node, &found, object);
    QVPrmGroup group = kQVPrmGroupAll;
    if (status == 0)
        status = CheckGroup(groupText, *object, &group);
    if (status == 0)
        status = QVUProcCheckKey(keyText, key, true);
    // A key without a parameter is not caught here. The callers find out when QVParams refuses the
    // ID, and then answer with UnknownParameter.
    if (status == 0)
        *id = QVParams::GetByUnivKey(*key, group);
    return status;
}

int UnknownParameter(AKKeyC15 const& key, AKObject const* object) { return UnknownKey(key, QVUProcClassName(object)); }

}  // namespace

extern "C" {

int _QX_existsObject(int document, int node, int* exists)
{
    QVUProcCall const call;
    QVDocument* found = nullptr;
    AKObject* object = nullptr;
    // Both the document and the node may be missing without that being an error, so the log is
    // muted around the two lookups. A node without an object also counts as not existing.
    AKLogErrorMute();
    int const status = QVUProcCheckDocumentObject(document, node, &found, &object);
    AKLogErrorUnmute();
    QVUProcPut(exists, status == 0 ? 1 : 0);
    return 0;
}

int _QX_castObject(int document, int node, char const* type, int* is)
{
    QVUProcCall const call;
    QVUProcPut(is, 0);
    QVDocument* found = nullptr;
    AKObject* object = nullptr;
    int status = QVUProcCheckDocumentObject(document, node, &found, &object);
    AKKeyC15 word;
    if (status == 0)
        status = QVUProcCheckKey(type, &word, true);
    if (status != 0)
        return status;
    // An object of another kind gives 0 with status 0. A type word outside these three also leaves
    // 0, but returns an error, so the status tells the two apart.
    if (word == AKKeyC15("player"))
        QVUProcPut(is, object->IsKindOfT<QVObjectZlayer>() ? 1 : 0);
    else if (word == AKKeyC15("sequence"))
        QVUProcPut(is, object->IsKindOfT<QVObjectSequence>() ? 1 : 0);
    else if (word == AKKeyC15("track"))
        QVUProcPut(is, object->IsKindOfT<QVObjectTrack>() ? 1 : 0);
    else
        return AKLogError(kQVErrorUProcParamTypeUnknown, "Unknown object type <%s>", word.c_str());
    return 0;
}

int _QX_destroyObject(int document, int node)
{
    QVUProcCall const call;
    QVDocument* found = nullptr;
    AKObject* object = nullptr;
    int const status = QVUProcCheckDocumentObject(document, node, &found, &object);
    if (status != 0)
        return status;
    QVGandlerParam param(found);
    // The object travels in the tree action parameter, so the command acts on this one object.
    param.GetTreeActionParam().WithTreeObject(object);
    return QVGandler::sShared.DoCommand(kQVCmdID_EditDelete, param, QVGandlerDoor::kGivenNoDialogs);
}

int _QX_getParentObject(int document, int node, int* parent)
{
    QVUProcCall const call;
    QVUProcPut(parent, 0);
    QVDocument* found = nullptr;
    AKObject* object = nullptr;
    int const status = QVUProcCheckDocumentObject(document, node, &found, &object);
    if (status != 0)
        return status;
    // An object without a parent gives 0 with status 0, since QVUProcNodeID turns null into 0. A
    // failed lookup also leaves 0, but with an error status.
    QVUProcPut(parent, QVUProcNodeID(object->ParentObject()));
    return 0;
}

int _QX_getSubObjects(int document, int node, int** ids, int* count)
{
    QVUProcCall const call;
    static std::vector<int> sIDs;
    sIDs.clear();
    // Hands out the empty list before the checks, so a failure doesn't leave the IDs of an earlier
    // object with the caller.
    QVUProcPutList(sIDs, ids, count);
    QVDocument* found = nullptr;
    QVObjectPoolable* poolable = nullptr;
    // The typed check fills a QVObjectPoolable pointer, which GrabChildren is called on below.
    int const status = QVUProcCheckDocumentObjectT(document, node, &found, &poolable);
    if (status != 0)
        return status;
    ATObjectArray<AKObject> children;
    poolable->GrabChildren(&children);
    for (AKObject* child : children)
        sIDs.push_back(QVUProcNodeID(child));
    // Put again, because the vector has grown since the first time and its storage may have moved.
    QVUProcPutList(sIDs, ids, count);
    return 0;
}

int _QX_setObjectParameter(int document, int node, char const* group, char const* key, int index, double value,
                           double value2)
{
    QVUProcCall const call;
    AKObject* object = nullptr;
    unsigned int id = 0;
    AKKeyC15 word;
    int const status = CheckParameter(document, node, group, key, &object, &id, &word);
    if (status != 0)
        return status;
    bool wrongValue = false;
    // A negative index turns into a very large unsigned one: -1 becomes 4294967295 with a 32-bit
    // int.
    if (QVParams::SetObjectParameter(object, id, static_cast<unsigned int>(index), value, value2, true, &wrongValue))
        return 0;
    // A refusal has two causes: wrongValue set means the parameter exists but not with this value,
    // and wrongValue clear means the object doesn't know the key.
    if (wrongValue) {
        QVPrmType const type = QVParams::GetByID(id).GetType();
        // No row takes a value that is no finite number: named as such,
        // rather than as a value of another type.
        if (!std::isfinite(value))
            return AKLogError(kQVErrorUProcParamFloatWrong, "Detect parameter double %lf wrong", value);
        // The second value is judged only for the interval type, so a NaN there is not blamed for
        // the refusal of any other type.
        if (type == kQVPrmTypeInterval && !std::isfinite(value2))
            return AKLogError(kQVErrorUProcParamFloatWrong, "Detect parameter double %lf wrong", value2);
        // What is left is a finite value that the parameter refuses. For a parameter of type 2 the
        // log says that type <int> is expected.
        return AKLogError(kQVErrorUProcArgumentBadType, "Type <%s> is expected for key \"%s\"", TypeName(type),
                          word.c_str());
    }
    return UnknownParameter(word, object);
}

int _QX_getObjectParameter(int document, int node, char const* group, char const* key, int index, double* value,
                           double* value2, int* type)
{
    QVUProcCall const call;
    QVUProcPut(value, 0.0);
    QVUProcPut(value2, 0.0);
    QVUProcPut(type, 0);
    AKObject* object = nullptr;
    unsigned int id = 0;
    AKKeyC15 word;
    // The zeros above are what the caller sees if this fails, or if the object doesn't know the
    // parameter.
    int const status = CheckParameter(document, node, group, key, &object, &id, &word);
    if (status != 0)
        return status;
    double x = 0.0;
    double y = 0.0;
    QVPrmType prmType = 0;
    // Reads into locals, so the out parameters change together and only after a successful read.
    if (!QVParams::GetObjectParameter(object, id, static_cast<unsigned int>(index), &x, &y, &prmType))
        return UnknownParameter(word, object);
    QVUProcPut(value, x);
    QVUProcPut(value2, y);
    QVUProcPut(type, static_cast<int>(prmType));
    return 0;
}

int _QX_setObjectParamString(int document, int node, char const* key, char const* text)
{
    QVUProcCall const call;
    QVDocument* found = nullptr;
    AKObject* object = nullptr;
    int status = QVUProcCheckDocumentObject(document, node, &found, &object);
    AKKeyC15 word;
    if (status == 0)
        status = QVUProcCheckKey(key, &word, true);
    // "name" is the only text that can be set; "plugin", which _QX_getObjectParamString reads, is
    // refused here.
    if (status == 0 && word != AKKeyC15("name"))
        status = UnknownKey(word, "object");
    // The length is checked last, so an unknown key is reported before a name that is too long.
    if (status == 0)
        status = QVUProcCheckName(text);
    if (status != 0)
        return status;
    // Starts false, so an object that isn't poolable is treated as locked and takes the warning
    // path below.
    bool renamable = false;
    AKString defaultName;
    if (object->IsKindOfT<QVObjectPoolable>())
        defaultName = static_cast<QVObjectPoolable*>(object)->GetFLDynamicName(true, &renamable);
    // A locked name is a warning and not an error: the caller gets status 0 and the name stays as
    // it was.
    if (!renamable) {
        AKLogWarning(1, "Can't change the object name (implicitely locked)");
        return 0;
    }
    // The default name itself means no name of its own.
    AKString name = QVUProcText(text);
    // If the default name is "Intro", the text "Intro" sends an empty name to the rename command,
    // while "Verse" goes through unchanged.
    if (name == defaultName)
        name = AKString();
    QVGandlerParam param(found);
    param.GetTreeActionParam().WithTreeObject(object);
    param.WithOptionAsAKString("Name", name);
    return QVGandler::sShared.DoCommand(kQVCmdID_EditRename, param, QVGandlerDoor::kGivenNoDialogs);
}

int _QX_getObjectParamString(int document, int node, char const* key, char const** text)
{
    QVUProcCall const call;
    // Static, so that the text outlives the call. The next call resets it, even one that fails, so
    // callers should copy what they want to keep.
    static AKString sText;
    sText = AKString();
    QVUProcPut(text, QVUProcEmptyText());
    QVDocument* found = nullptr;
    AKObject* object = nullptr;
    int status = QVUProcCheckDocumentObject(document, node, &found, &object);
    AKKeyC15 word;
    if (status == 0)
        status = QVUProcCheckKey(key, &word, true);
    if (status != 0)
        return status;
    if (word == AKKeyC15("name")) {
        // An object that isn't poolable has no name to read: the text stays empty and the status
        // is still 0.
        if (object->IsKindOfT<QVObjectPoolable>())
            sText = static_cast<QVObjectPoolable*>(object)->GetFLDynamicName(false, nullptr);
    } else if (word == AKKeyC15("plugin")) {
        // The same holds for the plugin name of an object that isn't playable.
        if (object->IsKindOfT<QVObjectPlayable>())
            sText = static_cast<QVObjectPlayable*>(object)->GetPluginName();
    } else {
        return UnknownKey(word, "object");
    }
    QVUProcPutText(text, sText);
    return 0;
}

int _QX_getObjectVersionStamp(int document, int node, char const* word, int* stamp)
{
    QVUProcCall const call;
    // The null stamp is what remains after any failure, including an unknown word.
    QVUProcPut(stamp, static_cast<int>(kAKNullStampVers));
    QVDocument* found = nullptr;
    AKObject* object = nullptr;
    int status = QVUProcCheckDocumentObject(document, node, &found, &object);
    AKKeyC15 key;
    if (status == 0)
        status = QVUProcCheckKey(word, &key, true);
    if (status != 0)
        return status;
    // "state" and "plugsta" exist only for playables. This flag guards the casts below, and for
    // other objects those two words fall through to the unknown key error.
    bool const playable = object->IsKindOfT<QVObjectPlayable>();
    if (key == AKKeyC15("content"))
        QVUProcPut(stamp, static_cast<int>(object->GetRevisedStamp()));
    else if (key == AKKeyC15("subs"))
        QVUProcPut(stamp, static_cast<int>(object->GetSubLinksStamp()));
    else if (key == AKKeyC15("farsubs"))
        QVUProcPut(stamp, static_cast<int>(object->GetFarSubLinksStamp()));
    else if (playable && key == AKKeyC15("state"))
        QVUProcPut(stamp, static_cast<int>(static_cast<QVObjectPlayable*>(object)->GetStateStamp()));
    else if (playable && key == AKKeyC15("plugsta"))
        QVUProcPut(stamp, static_cast<int>(static_cast<QVObjectPlayable*>(object)->GetPluginStamp()));
    else
        return UnknownKey(key, playable ? "playable" : "object");
    return 0;
}

int _QX_logInfoObject(int document, int node)
{
    QVUProcCall const call;
    QVDocument* found = nullptr;
    AKObject* object = nullptr;
    int const status = QVUProcCheckDocumentObject(document, node, &found, &object);
    if (status != 0)
        return status;
    // The first matching kind does the logging, so the order of the tests matters if an object
    // fits more than one. An object of none of these kinds logs nothing and still gives 0.
    if (object->IsKindOfT<QVObjectSequence>())
        static_cast<QVObjectSequence*>(object)->LogInfo(3);
    else if (object->IsKindOfT<QVObjectTrack>())
        static_cast<QVObjectTrack*>(object)->LogInfo(3);
    else if (object->IsKindOfT<QVObjectCursor>())
        static_cast<QVObjectCursor*>(object)->LogInfo(3);
    else if (object->IsKindOfT<QVObjectAtomic>())
        static_cast<QVObjectAtomic*>(object)->LogInfo(3);
    return 0;
}

int _QX_attachEffect(int document, int node)
{
    QVUProcCall const call;
    return AKLogError(kQVErrorUProcPluginNoAccess, "No plugin attached on playable [%d|%d]", document, node);
}

int _QX_setupEffectParams(int document, int node)
{
    QVUProcCall const call;
    return AKLogError(kQVErrorUProcPluginNoAccess, "No plugin attached on playable [%d|%d]", document, node);
}

}  // extern "C"
