#pragma once

// Shared pieces of the C-style interface: the argument checks every entry
// point runs, the outputs it writes and the interface's little state.
// Main thread only, except where an entry point says otherwise.

#include "foundation/containers/AKKeyCWords.h"
#include "tree/nodes/AKNodeID.h"
#include "foundation/text/AKString.h"
#include "foundation/containers/ATObjectArray.h"

#include <vector>

class AKObject;
class AKTreeSelModel;
class QVDocument;
class QVProvider;

// Flags of QVUProcCheckString.
constexpr unsigned int kQVUProcStringRequired = 1;
constexpr unsigned int kQVUProcStringLimited = 2;

// Limits of the texts passed in.
constexpr unsigned int kQVUProcPathMax = 1023;
constexpr unsigned int kQVUProcNameMax = 79;
constexpr unsigned int kQVUProcKeyMax = 15;
constexpr unsigned int kQVUProcPrefsMax = 4096;

// The engine text of a C string (null is the empty text).
inline AKString QVUProcText(char const* text) { return AKString(text != nullptr ? text : ""); }

// --- Argument checks: 0 or the logged error code ---

int QVUProcCheckString(char const* text, unsigned int flags, unsigned int maximum);
// An object's or a document's name, empty allowed, of at most
// kQVUProcNameMax characters as shown (a letter kept as a path escape counts
// once).
int QVUProcCheckName(char const* name);
// The key check, then the 16-byte key (the null key on failure).
int QVUProcCheckKey(char const* text, AKKeyC15* key, bool required);
int QVUProcCheckDocument(int documentID, QVDocument** document);
// The first document, then the second ID equal to the first (or 0 when
// allowed), else -548.
int QVUProcCheckDocument2(int documentID, int secondID, bool zeroAllowed, QVDocument** document);
// Node 0 with zeroAllowed gives no object and passes.
int QVUProcCheckObject(QVDocument const* document, int nodeID, bool zeroAllowed, AKObject** object);
// The object of that class (its quick-cast flag), else -550.
int QVUProcCheckObjectOfKind(QVDocument const* document, int nodeID, unsigned long long qcastFlag, AKObject** object);
template <class T>
int QVUProcCheckObjectT(QVDocument const* document, int nodeID, T** object)
{
    AKObject* found = nullptr;
    int const status = QVUProcCheckObjectOfKind(document, nodeID, T::_ClassQCastFlag(), &found);
    *object = static_cast<T*>(found);
    return status;
}
// The document, then its object (of class T): the first check of most entry
// points on one object.
int QVUProcCheckDocumentObject(int documentID, int nodeID, QVDocument** document, AKObject** object);
template <class T>
int QVUProcCheckDocumentObjectT(int documentID, int nodeID, QVDocument** document, T** object)
{
    *object = nullptr;
    int const status = QVUProcCheckDocument(documentID, document);
    return status != 0 ? status : QVUProcCheckObjectT(*document, nodeID, object);
}
// (document, node) pairs: even count, every document the document's, every
// node an object. An empty list passes.
int QVUProcCheckObjectList(QVDocument const* document, int const* list, int count, ATObjectArray<AKObject>* objects);
int QVUProcCheckProvider(int providerID, QVProvider** provider);
int QVUProcCheckModel(int modelID, AKTreeSelModel** model);
int QVUProcCheckBoolean(unsigned int value);
int QVUProcCheckPointer(void const* pointer);

// --- Outputs ---

template <class T>
inline void QVUProcPut(T* output, T value)
{
    if (output != nullptr)
        *output = value;
}
// A list output: null when empty.
void QVUProcPutList(std::vector<int> const& list, int** ids, int* count);
// The IDs of an engine array added to a list.
template <class Array>
void QVUProcAppendIDs(Array const& all, std::vector<int>* list)
{
    for (unsigned int i = 0; i < all.Count(); ++i)
        list->push_back(static_cast<int>(all[i]));
}
// The IDs of an engine array into the list behind a list output.
template <class Array>
void QVUProcPutIDs(Array const& all, std::vector<int>* list, int** ids, int* count)
{
    QVUProcAppendIDs(all, list);
    QVUProcPutList(*list, ids, count);
}
void QVUProcPutText(char const** output, AKString const& text);
char const* QVUProcEmptyText();

// --- State ---

// The options the engine was started with.
bool QVUProcRealTime();
bool QVUProcWaveform();
// While the interface idles the engine itself (real time without host
// idling), it pumps its idling timer at its entry points: the due passes run
// here, never inside another call. The block pulls start with it.
void QVUProcEnter();

// Every other main-thread entry point opens one for its whole call. The
// outermost call pumps as it begins (QVUProcEnter) and, while the interface
// idles the engine itself and a client of the idling centre waits for a
// pass, runs one more as it ends: what the call changed (the pools of a new
// sequence, a finished load) reaches the audio side before the host's next
// block, without the host idling.
class QVUProcCall
{
public:
    QVUProcCall();
    ~QVUProcCall();
    QVUProcCall(QVUProcCall const&) = delete;
    QVUProcCall& operator=(QVUProcCall const&) = delete;

private:
    bool mCounted;
};

// The node ID of an object (0 for null).
int QVUProcNodeID(AKObject const* object);
// The class name a message shows for the object ("track", "sequence"...).
char const* QVUProcClassName(AKObject const* object);
