// The script functions over documents, objects, players, sequences and
// tracks: each checks its arguments, calls one function of the C-style
// interface and turns its outputs into a script value. Engine failures come
// back as the interface's status (or 0, false, empty results); only failed
// checks end the script. Texts go through the interface's UTF-8 twins.

#include "control/cstyle/QVUniversalProcs.h"
#include "control/scripts/QVWrapperClass.h"

#include <duktape.h>

namespace {

// Returns 1 to tell Duktape that one value, the top of the stack, is the result of the call. A
// method can therefore end with "return PushInt(...)", and nothing may be pushed after it.
int PushInt(QVScriptContext* context, int value)
{
    duk_push_int(context, value);
    return 1;
}

// Takes a real bool, so callers compare the interface's numeric flags with 0 before they come
// here.
int PushBool(QVScriptContext* context, bool value)
{
    duk_push_boolean(context, value ? 1 : 0);
    return 1;
}

// A null list counts as empty whatever count says, so PushIntegers is never given a null pointer
// together with a length.
int PushIds(QVScriptContext* context, int const* ids, int count)
{
    QVWrapperClass::PushIntegers(context, ids, ids != nullptr ? count : 0);
    return 1;
}

// The index is zero-based. With a count of 3, index 2 gives the last id, while 3 and -1 give 0, as
// does a null list. The script sees that 0 instead of an error.
int ElementAt(int const* ids, int count, int index)
{
    return ids != nullptr && index >= 0 && index < count ? ids[index] : 0;
}

}  // namespace

// Shows the pattern the methods below follow: check the arguments, call the interface only if all
// checks pass, report to CompleteMethod in either case, and push the result last. The word given
// to CompleteMethod is the script name without its _QS_ prefix.
int QVWrapperClass::Method_newDocument(QVScriptContext* context)
{
    QVScriptText name;
    // Starts at 0 because the push at the end reads it whether or not the interface was called.
    int document = 0;
    // The && chain stops at the first failed check, so no argument is read when the count is
    // wrong.
    bool const ok = CheckArgCount(context, 1) && CheckArgAsAKString(context, 0, true, &name);
    if (ok)
        _QX_newDocumentU8(name.mBytes, &document);
    CompleteMethod(context, ok, "newDocument");
    return PushInt(context, document);
}

// The argument is checked as a file path, not as plain text. The script learns the outcome from
// the id alone, which stays 0 unless the interface writes one.
int QVWrapperClass::Method_openDocument(QVScriptContext* context)
{
    QVScriptText path;
    int document = 0;
    bool const ok = CheckArgCount(context, 1) && CheckArgAsAKFilePath(context, 0, &path);
    if (ok)
        _QX_openDocumentU8(path.mBytes, &document);
    CompleteMethod(context, ok, "openDocument");
    return PushInt(context, document);
}

// Takes no arguments but still checks the count, so a call with a stray argument is not silently
// accepted. A result of 0 means that the interface gave no document.
int QVWrapperClass::Method_getActiveDocument(QVScriptContext* context)
{
    int document = 0;
    bool const ok = CheckArgCount(context, 0);
    if (ok)
        _QX_getActiveDocument(&document);
    CompleteMethod(context, ok, "getActiveDocument");
    return PushInt(context, document);
}

// The functions of one document argument that return the interface status.
#define QV_SCRIPT_DOCUMENT_STATUS(Name, Call)                                                                          \
    int QVWrapperClass::Method_##Name(QVScriptContext* context)                                                        \
    {                                                                                                                  \
        int document = 0;                                                                                              \
        int status = 0;                                                                                                \
        bool const ok = CheckArgCount(context, 1) && CheckArgAsInteger(context, 0, &document);                         \
        if (ok)                                                                                                        \
            status = Call(document);                                                                                   \
        CompleteMethod(context, ok, #Name);                                                                            \
        return PushInt(context, status);                                                                               \
    }

// Each line defines one whole method. The first word is used twice, pasted into the method's name
// and turned into the text for CompleteMethod: activateDocument gives Method_activateDocument and
// "activateDocument". It must therefore match the name used in the method table. The second word
// is the interface function, which has to take one document id and return an int.
QV_SCRIPT_DOCUMENT_STATUS(activateDocument, _QX_activateDocument)
QV_SCRIPT_DOCUMENT_STATUS(saveDocument, _QX_saveDocument)
QV_SCRIPT_DOCUMENT_STATUS(closeDocument, _QX_closeDocument)

int QVWrapperClass::Method_quitApplication(QVScriptContext* context)
{
    // Follows the same steps as the macro's methods but has no document to read. The status stays
    // 0 if the count check fails, as the interface is then not called.
    int status = 0;
    bool const ok = CheckArgCount(context, 0);
    if (ok)
        status = _QX_quitApplication();
    CompleteMethod(context, ok, "quitApplication");
    return PushInt(context, status);
}

// The script passes document, path and overwrite flag in that order. The flag crosses the C-style
// interface as an int, 1 or 0.
int QVWrapperClass::Method_saveAsDocument(QVScriptContext* context)
{
    int document = 0;
    QVScriptText path;
    bool overwrite = false;
    int status = 0;
    bool const ok = CheckArgCount(context, 3) && CheckArgAsInteger(context, 0, &document) &&
                    CheckArgAsAKFilePath(context, 1, &path) && CheckArgAsBoolean(context, 2, &overwrite);
    if (ok)
        status = _QX_saveAsDocumentU8(document, path.mBytes, overwrite ? 1 : 0);
    CompleteMethod(context, ok, "saveAsDocument");
    return PushInt(context, status);
}

// Runs a command given as a word on a document, with a list of object ids as its third argument.
// The ids go to the interface as a pointer and a count.
int QVWrapperClass::Method_commandOnDocument(QVScriptContext* context)
{
    int document = 0;
    QVScriptText command;
    QVScriptIntegers objects;
    int status = 0;
    bool const ok = CheckArgCount(context, 3) && CheckArgAsInteger(context, 0, &document) &&
                    CheckArgAsAKString(context, 1, false, &command) && CheckArgAsIntegers(context, 2, &objects);
    // The last two pointers are passed as null, so the status is all that comes back to the
    // script.
    if (ok)
        status = _QX_commandOnDocument(document, command.mBytes, objects.mValues, objects.mCount, nullptr, nullptr);
    CompleteMethod(context, ok, "commandOnDocument");
    return PushInt(context, status);
}

// Both arguments are plain integers, and the new id is passed on without a range check here;
// whether it is accepted can be read from the returned status.
int QVWrapperClass::Method_setDocumentNextObjectID(QVScriptContext* context)
{
    int document = 0;
    int next = 0;
    int status = 0;
    bool const ok =
        CheckArgCount(context, 2) && CheckArgAsInteger(context, 0, &document) && CheckArgAsInteger(context, 1, &next);
    if (ok)
        status = _QX_setDocumentNextObjectID(document, next);
    CompleteMethod(context, ok, "setDocumentNextObjectID");
    return PushInt(context, status);
}

// Returns 0 values, so the script receives undefined whether or not the document was found.
int QVWrapperClass::Method_logInfoDocument(QVScriptContext* context)
{
    int document = 0;
    bool const ok = CheckArgCount(context, 1) && CheckArgAsInteger(context, 0, &document);
    if (ok)
        _QX_logInfoDocument(document);
    CompleteMethod(context, ok, "logInfoDocument");
    return 0;
}

// Checks a (document, object) pair at arguments first and first + 1.
#define QV_SCRIPT_PAIR(first, document, node)                                                                          \
    (CheckArgAsInteger(context, (first), &(document)) && CheckArgAsInteger(context, (first) + 1, &(node)))

// The answer comes through the output variable, not through the call's return value. It starts at
// 0, so the script reads false if the interface leaves it alone.
int QVWrapperClass::Method_existsObject(QVScriptContext* context)
{
    int document = 0, node = 0, exists = 0;
    bool const ok = CheckArgCount(context, 2) && QV_SCRIPT_PAIR(0, document, node);
    if (ok)
        _QX_existsObject(document, node, &exists);
    CompleteMethod(context, ok, "existsObject");
    return PushBool(context, exists != 0);
}

// Converts nothing: it asks whether the object is of the type named by the third argument and
// returns the answer as a boolean. The script goes on using the same id.
int QVWrapperClass::Method_castObject(QVScriptContext* context)
{
    int document = 0, node = 0, is = 0;
    QVScriptText type;
    bool const ok =
        CheckArgCount(context, 3) && QV_SCRIPT_PAIR(0, document, node) && CheckArgAsAKString(context, 2, false, &type);
    if (ok)
        _QX_castObject(document, node, type.mBytes, &is);
    CompleteMethod(context, ok, "castObject");
    return PushBool(context, is != 0);
}

// The second argument is a count of sub-players, not an object id. QV_SCRIPT_PAIR fits all the
// same, as it only checks two integers in a row.
int QVWrapperClass::Method_createPlayer(QVScriptContext* context)
{
    int document = 0, subCount = 0, player = 0;
    bool const ok = CheckArgCount(context, 2) && QV_SCRIPT_PAIR(0, document, subCount);
    if (ok)
        _QX_createPlayer(document, nullptr, static_cast<unsigned int>(subCount), &player);
    // The null pointer takes the place of an argument that scripts cannot supply; only the
    // document and the count come from the script.
    CompleteMethod(context, ok, "createPlayer");
    return PushInt(context, player);
}

// The third argument becomes 1 or 0 for the interface and asks for a track to be created along
// with the sequence. The script receives the sequence's id, not the track's.
int QVWrapperClass::Method_createSequence(QVScriptContext* context)
{
    int document = 0, sequence = 0;
    QVScriptText name;
    bool withTrack = false;
    bool const ok = CheckArgCount(context, 3) && CheckArgAsInteger(context, 0, &document) &&
                    CheckArgAsAKString(context, 1, true, &name) && CheckArgAsBoolean(context, 2, &withTrack);
    if (ok)
        _QX_createSequenceU8(document, name.mBytes, withTrack ? 1 : 0, &sequence);
    CompleteMethod(context, ok, "createSequence");
    return PushInt(context, sequence);
}

// Only the document and the sound's path come from the script; the pointer between them in the
// interface call is passed as null. The new sequence's id is returned, or 0 if none was written.
int QVWrapperClass::Method_createSequenceWithSound(QVScriptContext* context)
{
    int document = 0, sequence = 0;
    QVScriptText path;
    bool const ok = CheckArgCount(context, 2) && CheckArgAsInteger(context, 0, &document) &&
                    CheckArgAsAKFilePath(context, 1, &path);
    if (ok)
        _QX_createSequenceWithSoundU8(document, nullptr, path.mBytes, &sequence);
    CompleteMethod(context, ok, "createSequenceWithSound");
    return PushInt(context, sequence);
}

// Gives the script no status. To learn whether the object is gone, a script can call
// _QS_existsObject with the same pair afterwards.
int QVWrapperClass::Method_destroyObject(QVScriptContext* context)
{
    int document = 0, node = 0;
    bool const ok = CheckArgCount(context, 2) && QV_SCRIPT_PAIR(0, document, node);
    if (ok)
        _QX_destroyObject(document, node);
    CompleteMethod(context, ok, "destroyObject");
    return 0;
}

// Six arguments: document, object, group, key, index and value. The single script value is split
// into two doubles, because the interface takes each kind of parameter in the same two slots;
// getParameterObject puts them together again.
int QVWrapperClass::Method_setParameterObject(QVScriptContext* context)
{
    int document = 0, node = 0, index = 0, status = 0;
    QVScriptText group, key;
    // Both start at 0.0, so the second slot has a defined content even if the check fills only the
    // first.
    double value = 0.0, value2 = 0.0;
    bool const ok = CheckArgCount(context, 6) && QV_SCRIPT_PAIR(0, document, node) &&
                    CheckArgAsAKString(context, 2, true, &group) && CheckArgAsAKString(context, 3, false, &key) &&
                    CheckArgAsInteger(context, 4, &index) && CheckArgAsParameterObject(context, 5, &value, &value2);
    if (ok)
        status = _QX_setObjectParameter(document, node, group.mBytes, key.mBytes, index, value, value2);
    CompleteMethod(context, ok, "setParameterObject");
    return PushInt(context, status);
}

// The interface returns up to two doubles and a type number, and the type decides which script
// value is built from them. Type 0 stands for no value, and the script then receives undefined.
int QVWrapperClass::Method_getParameterObject(QVScriptContext* context)
{
    int document = 0, node = 0, index = 0, type = 0;
    QVScriptText group, key;
    double value = 0.0, value2 = 0.0;
    bool ok = CheckArgCount(context, 5) && QV_SCRIPT_PAIR(0, document, node) &&
              CheckArgAsAKString(context, 2, true, &group) && CheckArgAsAKString(context, 3, false, &key) &&
              CheckArgAsInteger(context, 4, &index);
    // A nonzero status means failure. Setting the type back to 0 makes the result undefined and
    // keeps a type written before the failure from choosing a case below. ok stays true, so a
    // failed read does not end the script.
    if (ok && _QX_getObjectParameter(document, node, group.mBytes, key.mBytes, index, &value, &value2, &type) != 0)
        type = 0;
    // A type the script cannot be given ends it as a syntax error.
    if (ok && (type < 0 || type > 4))
        ok = false;
    CompleteMethod(context, ok, "getParameterObject");
    // Type 1 turns any nonzero value into true. Type 2 drops the fraction, so 3.7 becomes 3. Type
    // 3 passes the double on unchanged. Type 4 is the one case that uses value2, as the end of an
    // interval that begins at value.
    switch (type) {
    case 1:
        return PushBool(context, value != 0.0);
    case 2:
        return PushInt(context, static_cast<int>(value));
    case 3:
        duk_push_number(context, value);
        return 1;
    case 4:
        PushTimeIntv(context, AKTimeIntv{value, value2});
        return 1;
    default:
        return 0;
    }
}

// The name is written as the string parameter "name", the same key that getNameObject reads, so
// the two must be changed together.
int QVWrapperClass::Method_setNameObject(QVScriptContext* context)
{
    int document = 0, node = 0, status = 0;
    QVScriptText name;
    bool const ok =
        CheckArgCount(context, 3) && QV_SCRIPT_PAIR(0, document, node) && CheckArgAsAKString(context, 2, true, &name);
    if (ok)
        status = _QX_setObjectParamStringU8(document, node, "name", name.mBytes);
    CompleteMethod(context, ok, "setNameObject");
    return PushInt(context, status);
}

// A failed read and an object without a name look the same to the script: both give an empty
// string, never null or undefined.
int QVWrapperClass::Method_getNameObject(QVScriptContext* context)
{
    int document = 0, node = 0;
    char const* name = nullptr;
    bool const ok = CheckArgCount(context, 2) && QV_SCRIPT_PAIR(0, document, node);
    // Clearing the pointer after a failure makes the push below fall back to the empty string,
    // whatever the call may have written. No other interface call may be added between this read
    // and the push.
    if (ok && _QX_getObjectParamStringU8(document, node, "name", &name) != 0)
        name = nullptr;
    CompleteMethod(context, ok, "getNameObject");
    // The interface keeps the text until its next call: copied at once.
    duk_push_string(context, name != nullptr ? name : "");
    return 1;
}

// Returns undefined, like logInfoDocument, and takes the usual document and object pair.
int QVWrapperClass::Method_logInfoObject(QVScriptContext* context)
{
    int document = 0, node = 0;
    bool const ok = CheckArgCount(context, 2) && QV_SCRIPT_PAIR(0, document, node);
    if (ok)
        _QX_logInfoObject(document, node);
    CompleteMethod(context, ok, "logInfoObject");
    return 0;
}

// The functions of two (document, object) pairs that return the interface status.
#define QV_SCRIPT_TWO_PAIRS_STATUS(Name, Call)                                                                         \
    int QVWrapperClass::Method_##Name(QVScriptContext* context)                                                        \
    {                                                                                                                  \
        int document = 0, node = 0, document2 = 0, node2 = 0, status = 0;                                              \
        bool const ok =                                                                                                \
            CheckArgCount(context, 4) && QV_SCRIPT_PAIR(0, document, node) && QV_SCRIPT_PAIR(2, document2, node2);     \
        if (ok)                                                                                                        \
            status = Call(document, node, document2, node2);                                                           \
        CompleteMethod(context, ok, #Name);                                                                            \
        return PushInt(context, status);                                                                               \
    }

// Each object comes with its own document id: arguments 0 and 1 are the first pair, 2 and 3 the
// second. They go to the interface in the same order, so swapping the pairs in a script swaps the
// roles of the two objects. The two document ids are not compared here.
QV_SCRIPT_TWO_PAIRS_STATUS(attachPlayer, _QX_attachPlayer)
QV_SCRIPT_TWO_PAIRS_STATUS(mixWithSequence, _QX_mixWithSequence)
QV_SCRIPT_TWO_PAIRS_STATUS(groupWithPlayer, _QX_groupWithPlayer)

int QVWrapperClass::Method_createAndAttachPlayer(QVScriptContext* context)
{
    // The pair holds the document and the sequence to attach to, and the third argument is the
    // count of sub-players, as in createPlayer. The new player's id is returned in place of a
    // status, so 0 is the only sign of failure.
    int document = 0, sequence = 0, subCount = 0, player = 0;
    bool const ok =
        CheckArgCount(context, 3) && QV_SCRIPT_PAIR(0, document, sequence) && CheckArgAsInteger(context, 2, &subCount);
    if (ok)
        _QX_createAndAttachPlayer(document, sequence, nullptr, static_cast<unsigned int>(subCount), &player);
    CompleteMethod(context, ok, "createAndAttachPlayer");
    return PushInt(context, player);
}

// The three readings of one list of the interface: the whole list, the
// element at an index and the count.
#define QV_SCRIPT_LIST(Stem, Call)                                                                                     \
    int QVWrapperClass::Method_get##Stem##s(QVScriptContext* context)                                                  \
    {                                                                                                                  \
        int document = 0, node = 0, count = 0;                                                                         \
        int* ids = nullptr;                                                                                            \
        bool const ok = CheckArgCount(context, 2) && QV_SCRIPT_PAIR(0, document, node);                                \
        if (ok && Call(document, node, &ids, &count) != 0)                                                             \
            count = 0;                                                                                                 \
        CompleteMethod(context, ok, "get" #Stem "s");                                                                  \
        return PushIds(context, ids, count);                                                                           \
    }                                                                                                                  \
    int QVWrapperClass::Method_get##Stem##AtIndex(QVScriptContext* context)                                            \
    {                                                                                                                  \
        int document = 0, node = 0, index = 0, count = 0;                                                              \
        int* ids = nullptr;                                                                                            \
        bool const ok =                                                                                                \
            CheckArgCount(context, 3) && QV_SCRIPT_PAIR(0, document, node) && CheckArgAsInteger(context, 2, &index);   \
        if (ok && Call(document, node, &ids, &count) != 0)                                                             \
            count = 0;                                                                                                 \
        CompleteMethod(context, ok, "get" #Stem "AtIndex");                                                            \
        return PushInt(context, ElementAt(ids, count, index));                                                         \
    }                                                                                                                  \
    int QVWrapperClass::Method_get##Stem##Count(QVScriptContext* context)                                              \
    {                                                                                                                  \
        int document = 0, node = 0, count = 0;                                                                         \
        bool const ok = CheckArgCount(context, 2) && QV_SCRIPT_PAIR(0, document, node);                                \
        if (ok && Call(document, node, nullptr, &count) != 0)                                                          \
            count = 0;                                                                                                 \
        CompleteMethod(context, ok, "get" #Stem "Count");                                                              \
        return PushInt(context, count);                                                                                \
    }

// Each line defines three methods from one stem: AttachedPlayer gives getAttachedPlayers,
// getAttachedPlayerAtIndex and getAttachedPlayerCount. Each of them asks the interface afresh, so
// a script that loops over AtIndex fetches the list once per step and may see it change in
// between; the plural form gives it in one call. A nonzero status sets the count to 0, which leads
// to an empty list, an element of 0 or a count of 0. The count form passes a null list pointer, as
// it needs only the number.
QV_SCRIPT_LIST(AttachedPlayer, _QX_getAttachedPlayers)
QV_SCRIPT_LIST(SubTrack, _QX_getSubTracks)
QV_SCRIPT_LIST(SubPlayer, _QX_getSubPlayers)

int QVWrapperClass::Method_createAndAddSubTrack(QVScriptContext* context)
{
    // The pair is the document and the parent sequence. The result is the new track's id, or 0 if
    // the interface wrote none.
    int document = 0, sequence = 0, track = 0;
    bool const ok = CheckArgCount(context, 2) && QV_SCRIPT_PAIR(0, document, sequence);
    if (ok)
        _QX_createAndAddSubTrack(document, sequence, nullptr, &track);
    CompleteMethod(context, ok, "createAndAddSubTrack");
    return PushInt(context, track);
}

// Needs only the player, not the sequence it is attached to, and returns the interface's status.
int QVWrapperClass::Method_detachPlayer(QVScriptContext* context)
{
    int document = 0, player = 0, status = 0;
    bool const ok = CheckArgCount(context, 2) && QV_SCRIPT_PAIR(0, document, player);
    if (ok)
        status = _QX_detachPlayer(document, player);
    CompleteMethod(context, ok, "detachPlayer");
    return PushInt(context, status);
}

// Reads the sequence from the player's situation and passes null for the three outputs it does not
// need.
int QVWrapperClass::Method_getAttachedSequence(QVScriptContext* context)
{
    int document = 0, player = 0, sequence = 0;
    bool const ok = CheckArgCount(context, 2) && QV_SCRIPT_PAIR(0, document, player);
    // A failed query gives 0, so the script cannot tell it from a query that reports 0 as the
    // sequence.
    if (ok && _QX_getPlayerSituation(document, player, &sequence, nullptr, nullptr, nullptr) != 0)
        sequence = 0;
    CompleteMethod(context, ok, "getAttachedSequence");
    return PushInt(context, sequence);
}

// The parent must be given as a player that holds others; the id returned is that of the new
// sub-player, not of the parent.
int QVWrapperClass::Method_createAndAddSubPlayer(QVScriptContext* context)
{
    int document = 0, multiPlayer = 0, player = 0;
    bool const ok = CheckArgCount(context, 2) && QV_SCRIPT_PAIR(0, document, multiPlayer);
    if (ok)
        _QX_createAndAddSubPlayer(document, multiPlayer, &player);
    CompleteMethod(context, ok, "createAndAddSubPlayer");
    return PushInt(context, player);
}

// Shares _QX_commandOnTracks with the crop, remove, erase and scale methods, which differ in the
// command word and in the numbers they fill in. Reset has no interval, so all four numbers are
// 0.0.
int QVWrapperClass::Method_resetOnTracks(QVScriptContext* context)
{
    int document = 0, object = 0, status = 0;
    bool const ok = CheckArgCount(context, 2) && QV_SCRIPT_PAIR(0, document, object);
    if (ok)
        status = _QX_commandOnTracks(document, object, "reset", 0.0, 0.0, 0.0, 0.0);
    CompleteMethod(context, ok, "resetOnTracks");
    return PushInt(context, status);
}

// The track commands over an interval.
#define QV_SCRIPT_TRACK_RANGE(Name, Word)                                                                              \
    int QVWrapperClass::Method_##Name(QVScriptContext* context)                                                        \
    {                                                                                                                  \
        int document = 0, object = 0, status = 0;                                                                      \
        AKTimeIntv range{0.0, 0.0};                                                                                    \
        bool const ok = CheckArgCount(context, 3) && QV_SCRIPT_PAIR(0, document, object) &&                            \
                        CheckArgAsAKTimeIntv(context, 2, &range);                                                      \
        if (ok)                                                                                                        \
            status = _QX_commandOnTracks(document, object, Word, range.beg, range.end, 0.0, 0.0);                      \
        CompleteMethod(context, ok, #Name);                                                                            \
        return PushInt(context, status);                                                                               \
    }

// Here the method name and the command word differ: cropOnTracks is the name scripts and
// CompleteMethod use, "crop" is what the interface receives. The interval is one script argument
// but is passed on as two numbers, begin and end; the last two numbers stay 0.0.
QV_SCRIPT_TRACK_RANGE(cropOnTracks, "crop")
QV_SCRIPT_TRACK_RANGE(removeOnTracks, "remove")
QV_SCRIPT_TRACK_RANGE(eraseOnTracks, "erase")

int QVWrapperClass::Method_scaleOnTracks(QVScriptContext* context)
{
    // Takes a scale factor after the interval. It travels in the last number of the track command,
    // and the one before it stays 0.0.
    int document = 0, object = 0, status = 0;
    AKTimeIntv range{0.0, 0.0};
    double scale = 0.0;
    bool const ok = CheckArgCount(context, 4) && QV_SCRIPT_PAIR(0, document, object) &&
                    CheckArgAsAKTimeIntv(context, 2, &range) && CheckArgAsDouble(context, 3, &scale);
    if (ok)
        status = _QX_commandOnTracks(document, object, "scale", range.beg, range.end, 0.0, scale);
    CompleteMethod(context, ok, "scaleOnTracks");
    return PushInt(context, status);
}

// The destination pair comes first and the source pair second, so the call reads as an assignment:
// arguments 0 and 1 say where to, 2 and 3 where from. Then follow the source interval, the time to
// place it at, and the flag that asks for a copy instead of a move.
int QVWrapperClass::Method_moveAtOnTracks(QVScriptContext* context)
{
    int document = 0, destination = 0, document2 = 0, source = 0, status = 0;
    AKTimeIntv range{0.0, 0.0};
    double at = 0.0;
    bool copy = false;
    bool const ok = CheckArgCount(context, 7) && QV_SCRIPT_PAIR(0, document, destination) &&
                    QV_SCRIPT_PAIR(2, document2, source) && CheckArgAsAKTimeIntv(context, 4, &range) &&
                    CheckArgAsDouble(context, 5, &at) && CheckArgAsBoolean(context, 6, &copy);
    // The order changes on the way: the copy flag is the script's last argument, but the interface
    // takes it before the interval and the time.
    if (ok)
        status =
            _QX_commandMoveAtOnTracks(document, destination, document2, source, copy ? 1 : 0, range.beg, range.end, at);
    CompleteMethod(context, ok, "moveAtOnTracks");
    return PushInt(context, status);
}

// Has no interface function of its own: it reads the parameter "fullIntv" at index 0, whose two
// values are the begin and the end. The type is asked for but not used, as the result is always
// built as an interval.
int QVWrapperClass::Method_getTimeIntvOnTracks(QVScriptContext* context)
{
    int document = 0, object = 0, type = 0;
    double begin = 0.0, end = 0.0;
    bool const ok = CheckArgCount(context, 2) && QV_SCRIPT_PAIR(0, document, object);
    // On failure both ends go back to 0.0, so the script still receives an interval, from 0 to 0,
    // and can use its ends without testing for undefined.
    if (ok && _QX_getObjectParameter(document, object, "", "fullIntv", 0, &begin, &end, &type) != 0)
        begin = end = 0.0;
    CompleteMethod(context, ok, "getTimeIntvOnTracks");
    PushTimeIntv(context, AKTimeIntv{begin, end});
    return 1;
}
