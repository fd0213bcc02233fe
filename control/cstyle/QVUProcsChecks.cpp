// The argument checks of the C-style interface: each logs its code where the
// fault is found and returns it.

#include "foundation/files/AKFileSystemText.h"
#include "foundation/system/AKLog.h"
#include "tree/nodes/AKNode.h"
#include "tree/nodes/AKNodeIDArray.h"
#include "tree/objects/AKObject.h"
#include "tree/objects/AKClass.h"
#include "foundation/system/AKStatus.h"
#include "tree/AKTree.h"
#include "tree/selection/AKTreeSelModelMgr.h"
#include "engine/documents/QVDocument.h"
#include "engine/documents/QVDocumentMgr.h"
#include "audio/providers/QVProviderMgr.h"
#include "control/cstyle/internal/QVUProcCall.h"

#include <cstring>

// Screens the raw IDs, strings, lists and flags that C callers pass in, and turns IDs into the
// engine's own pointers. A check gives 0 for an accepted argument and the logged error code
// otherwise, so callers chain checks and stop at the first nonzero status. The checks that resolve
// an ID leave null in the out parameter when they fail. Object checks search the tree of a
// document, so the document has to be resolved before them.
int QVUProcCheckString(char const* text, unsigned int flags, unsigned int maximum)
{
    // Null counts as length zero, because strlen must not see it. Null and "" therefore get the
    // same answer.
    size_t const length = text != nullptr ? std::strlen(text) : 0;
    if (length == 0)
        return (flags & kQVUProcStringRequired) != 0
                   ? AKLogError(kQVErrorUProcParamStringEmpty, "Detect parameter string empty")
                   : 0;
    // A length equal to the maximum still passes, and without kQVUProcStringLimited the maximum is
    // ignored.
    if ((flags & kQVUProcStringLimited) != 0 && length > maximum)
        return AKLogError(kQVErrorUProcParamStringTooLong, "Detect parameter string too long");
    return 0;
}

int QVUProcCheckName(char const* name)
{
    // A name whose byte length is within the limit passes without being decoded, and so does null.
    // Only a longer one is converted and counted in characters, so a name with multi-byte
    // characters may exceed the limit in bytes and still be accepted.
    if (name == nullptr || std::strlen(name) <= kQVUProcNameMax)
        return 0;
    std::u32string characters;
    AKUnicodeFromEnginePathText(AKString(name), &characters);
    if (characters.size() > kQVUProcNameMax)
        return AKLogError(kQVErrorUProcParamStringTooLong, "Detect parameter string too long");
    return 0;
}

int QVUProcCheckKey(char const* text, AKKeyC15* key, bool required)
{
    *key = AKKeyC15();
    // The length is tested before Set, so a text longer than kQVUProcKeyMax is refused and the
    // caller keeps the cleared key.
    int const status =
        QVUProcCheckString(text, kQVUProcStringLimited | (required ? kQVUProcStringRequired : 0), kQVUProcKeyMax);
    if (status == 0)
        key->Set(text);
    return status;
}

int QVUProcCheckDocument(int documentID, QVDocument** document)
{
    *document =
        documentID > 0 ? QVDocumentMgr::sShared.GetDocumentByID(static_cast<QVDocumentID>(documentID)) : nullptr;
    // Zero and negative IDs skip the lookup and end here with the same error as an ID that matches
    // no document.
    if (*document == nullptr)
        return AKLogError(kQVErrorUProcDocumentUnknown, "Unknown document [%d]", documentID);
    return 0;
}

int QVUProcCheckDocument2(int documentID, int secondID, bool zeroAllowed, QVDocument** document)
{
    int const status = QVUProcCheckDocument(documentID, document);
    if (status != 0)
        return status;
    // For document 3, a second ID of 3 passes, 4 fails, and 0 passes only with zeroAllowed. The
    // document was found by then, so it is set back to null for the failure.
    if (secondID != documentID && !(zeroAllowed && secondID == 0)) {
        *document = nullptr;
        return AKLogError(kQVErrorUProcObjectsInWrongDoc, "Some objects are not in their own document");
    }
    return 0;
}

int QVUProcCheckObject(QVDocument const* document, int nodeID, bool zeroAllowed, AKObject** object)
{
    *object = nullptr;
    // This is a success with a null object: callers that pass zeroAllowed must test the pointer as
    // well as the status.
    if (nodeID == 0 && zeroAllowed)
        return 0;
    AKNode const* const node = nodeID > 0 ? document->GetTree()->GetNode(nodeID) : nullptr;
    *object = node != nullptr ? node->GetObject() : nullptr;
    // A node that exists but carries no object is reported just like a missing node.
    if (*object == nullptr)
        return AKLogError(kQVErrorUProcObjectUnknown, "Unknown object [%d|%d]",
                          static_cast<int>(document->GetDocumentID()), nodeID);
    return 0;
}

int QVUProcCheckObjectOfKind(QVDocument const* document, int nodeID, unsigned long long qcastFlag, AKObject** object)
{
    int const status = QVUProcCheckObject(document, nodeID, false, object);
    if (status != 0)
        return status;
    // The pointer is cleared again so that a caller can't go on with an object of the wrong kind.
    if (!(*object)->IsKindOfQCast(qcastFlag)) {
        *object = nullptr;
        return AKLogError(kQVErrorUProcObjectWrongType, "Wrong type expected for object [%d|%d]",
                          static_cast<int>(document->GetDocumentID()), nodeID);
    }
    return 0;
}

int QVUProcCheckDocumentObject(int documentID, int nodeID, QVDocument** document, AKObject** object)
{
    *object = nullptr;
    int const status = QVUProcCheckDocument(documentID, document);
    // When the document check fails, QVUProcCheckObject never runs, which is why the object is
    // cleared at the top of this method.
    return status != 0 ? status : QVUProcCheckObject(*document, nodeID, false, object);
}

// The list holds pairs of document ID and node ID, and count is the number of ints, not of
// objects. For document 3, {3, 10, 3, 12} with count 4 gives the objects of nodes 10 and 12.
int QVUProcCheckObjectList(QVDocument const* document, int const* list, int count, ATObjectArray<AKObject>* objects)
{
    objects->Clear();
    // A null list or a count of zero or less is an empty list, not an error.
    if (list == nullptr || count <= 0)
        return 0;
    int const documentID = static_cast<int>(document->GetDocumentID());
    // With an odd count, the last list[i + 1] below would read past the end.
    if (count % 2 != 0)
        return AKLogError(kQVErrorUProcParamListBadFormat, "Detect parameter list (of objects) with wrong format");
    AKNodeIDArray ids;
    for (int i = 0; i < count; i += 2) {
        if (list[i] != documentID)
            return AKLogError(kQVErrorUProcParamListBadFormat, "Detect parameter list (of objects) with wrong format");
        ids.Push(list[i + 1]);
    }
    // Every ID must give an object, in list order.
    for (unsigned int i = 0; i < ids.Count(); ++i) {
        AKNode const* const node = ids[i] > 0 ? document->GetTree()->GetNode(ids[i]) : nullptr;
        if (node == nullptr || node->GetObject() == nullptr) {
            // The result is all or nothing: objects already pushed are dropped when a later ID
            // fails.
            objects->Clear();
            return AKLogError(kQVErrorUProcObjectsUnknown, "Some objects are unknown in list of objects");
        }
        objects->Push(node->GetObject());
    }
    return 0;
}

int QVUProcCheckProvider(int providerID, QVProvider** provider)
{
    *provider =
        providerID > 0 ? QVProviderMgr::sShared.GetProviderByID(static_cast<QVProviderID>(providerID)) : nullptr;
    // Returning here keeps a null provider from reaching DescribeNow.
    if (*provider == nullptr)
        return AKLogError(kQVErrorUProcProviderUnknown, "Unknown provider [%d]", providerID);
    // A host reads a sound's info and state at once: one the loader has
    // still to describe is described here.
    QVProviderMgr::sShared.DescribeNow(*provider);
    return 0;
}

int QVUProcCheckModel(int modelID, AKTreeSelModel** model)
{
    *model = modelID > 0 ? AKTreeSelModelMgr::sShared.GetModelByID(static_cast<AKModelID>(modelID)) : nullptr;
    if (*model == nullptr)
        return AKLogError(kQVErrorUProcModelUnknown, "Unknown model [%d]", modelID);
    return 0;
}

int QVUProcCheckBoolean(unsigned int value)
{
    // The value is unsigned, so a caller's -1 arrives as a huge number and is refused. The cast in
    // the log prints it as -1 again.
    if (value > 1)
        return AKLogError(kQVErrorUProcParamBooleanWrong, "Detect parameter boolean %d wrong (it must be 0 or 1)",
                          static_cast<int>(value));
    return 0;
}

int QVUProcCheckPointer(void const* pointer)
{
    if (pointer == nullptr)
        return AKLogError(kQVErrorUProcParamPointerNull, "Detect parameter pointer null");
    return 0;
}

// No object gives 0, which QVUProcCheckObject never resolves to a node.
int QVUProcNodeID(AKObject const* object) { return object != nullptr ? object->GetID() : 0; }

char const* QVUProcClassName(AKObject const* object)
{
    return object != nullptr && object->GetClass() != nullptr ? object->GetClass()->GetUserName().c_str() : "";
}
