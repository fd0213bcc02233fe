/*
 * Carries what a command needs from its caller: a target document, an action on a tree, and a
 * dictionary of named options. The setters wrap a typed value in an AKValue, store it through
 * LowSetOption and return the object, so calls can be chained. The getters go the other way
 * through ReadOption and answer false for an option that is absent or can't be read as the type
 * asked for. A command can thus give its variable a default, call the getter and ignore the
 * result.
 */
#include "control/handler/QVGandlerParam.h"

#include "foundation/system/AKLog.h"
#include "tree/AKTree.h"
#include "foundation/values/AKValueTyped.h"
#include "engine/documents/QVDocument.h"

namespace {

// A parameter may have no document, so null has to be accepted here.
AKTree* TreeOf(QVDocument const* document) { return document != nullptr ? document->GetTree() : nullptr; }

// Reads the option through `read` into a scratch value and copies it out
// only on success, so a refused option never touches the caller's variable
// (some value readers clear their output when they fail).
template <class T, class Reader>
bool ReadOption(AKDictionary const& options, AKString const& key, T* out, Reader read)
{
    AKValue const& value = options.GetValue(key);
    // An empty value counts as no option. HasOption looks only for the key, so it can answer true
    // where the typed getters answer false.
    if (value.IsEmpty())
        return false;
    T scratch = T();
    if (!read(value, &scratch))
        return false;
    // A null `out` is allowed: the result then only tells whether the option can be read as that
    // type.
    if (out != nullptr)
        *out = scratch;
    return true;
}

}  // namespace

QVGandlerParam::QVGandlerParam(QVDocument* document) : mDocument(document), mAction(TreeOf(document)) {}

// Built on the first call and shared from then on; it is const, so no caller can leave options
// behind for the next.
QVGandlerParam const& QVNullGandlerParamShared()
{
    static QVGandlerParam const sNull(nullptr);
    return sNull;
}

// Assigns a newly built object, so the options and the old action go too, not just the document.
// Options that should survive must be set again afterwards.
void QVGandlerParam::Reset(QVDocument* document) { *this = QVGandlerParam(document); }

// Compares trees, not mDocument: what counts is the tree the action works on.
bool QVGandlerParam::HasTreeOwner(QVDocument const* document) const
{
    return document != nullptr && mAction.GetTree() == document->GetTree();
}

// --- Setters ---

QVGandlerParam& QVGandlerParam::LowSetOption(AKString const& key, AKValue const& value)
{
    // A failure is only logged. The chain goes on and the setter's result does not show it, so the
    // caller can't tell from the return value that the option was not stored.
    int const status = mOptions.SetValue(key, value);
    if (status != 0)
        AKLogError(status, "Can't set the command option \"%s\"", key.c_str());
    return *this;
}

QVGandlerParam& QVGandlerParam::WithOptionAsBool(AKString const& key, bool value)
{
    return LowSetOption(key, AKValueSetasBool(value));
}

// One setter of the widest signed type serves int and long callers too, while the getters need an
// overload for each width because they write through a pointer.
QVGandlerParam& QVGandlerParam::WithOptionAsSInt(AKString const& key, long long value)
{
    return LowSetOption(key, AKValueSetasSInt(value));
}

QVGandlerParam& QVGandlerParam::WithOptionAsUInt(AKString const& key, unsigned long long value)
{
    return LowSetOption(key, AKValueSetasUInt(value));
}

QVGandlerParam& QVGandlerParam::WithOptionAsFloat32(AKString const& key, float value)
{
    return LowSetOption(key, AKValueSetasFloat32(value));
}

QVGandlerParam& QVGandlerParam::WithOptionAsFloat64(AKString const& key, double value)
{
    return LowSetOption(key, AKValueSetasFloat64(value));
}

// Stored as a plain Float64, so GetOptionAsFloat64 reads it just as well.
QVGandlerParam& QVGandlerParam::WithOptionAsAKTime(AKString const& key, AKTime const& value)
{
    return LowSetOption(key, AKValueSetasFloat64(value));
}

QVGandlerParam& QVGandlerParam::WithOptionAsAKTimeIntv(AKString const& key, AKTimeIntv const& value)
{
    return LowSetOption(key, AKValueSetasAKTimeIntv(value));
}

QVGandlerParam& QVGandlerParam::WithOptionAsAKClassID(AKString const& key, AKClassID const& value)
{
    return LowSetOption(key, AKValueSetasAKClassID(value));
}

// Stored as a signed integer because GetOptionAsAKNodeID reads it back through GetOptionAsSInt;
// the two must change together.
QVGandlerParam& QVGandlerParam::WithOptionAsAKNodeID(AKString const& key, AKNodeID value)
{
    return LowSetOption(key, AKValueSetasSInt(value));
}

QVGandlerParam& QVGandlerParam::WithOptionAsAKString(AKString const& key, AKString const& value)
{
    return LowSetOption(key, AKValueSetasAKString(value));
}

QVGandlerParam& QVGandlerParam::WithOptionAsAKFilePath(AKString const& key, AKFilePath const& value)
{
    return LowSetOption(key, AKValueSetasAKFilePath(value));
}

QVGandlerParam& QVGandlerParam::WithOptionAsAKStringArray(AKString const& key, AKStringArray const& value)
{
    return LowSetOption(key, AKValueSetasAKStringArray(value));
}

QVGandlerParam& QVGandlerParam::WithOptionAsAKFilePathArray(AKString const& key, AKFilePathArray const& value)
{
    return LowSetOption(key, AKValueSetasAKFilePathArray(value));
}

QVGandlerParam& QVGandlerParam::WithOptionAsAGPoint(AKString const& key, AGPoint const& value)
{
    return LowSetOption(key, AKValueSetasAGPoint(value));
}

QVGandlerParam& QVGandlerParam::WithOptionAsAGRect(AKString const& key, AGRect const& value)
{
    return LowSetOption(key, AKValueSetasAGRect(value));
}

// --- Getters ---

bool QVGandlerParam::HasOption(AKString const& key) const { return mOptions.ContainsKey(key); }

// The lambda fixes the reader's extra argument, so that ReadOption can call each reader in the
// same way, with a value and a pointer.
bool QVGandlerParam::GetOptionAsBool(AKString const& key, bool* value) const
{
    return ReadOption(mOptions, key, value, [](AKValue const& v, bool* b) { return AKValueGetasBool(v, b, false); });
}

bool QVGandlerParam::GetOptionAsSInt(AKString const& key, int* value) const
{
    return ReadOption(mOptions, key, value, [](AKValue const& v, int* n) { return AKValueGetasSInt(v, n, false); });
}

bool QVGandlerParam::GetOptionAsSInt(AKString const& key, long* value) const
{
    return ReadOption(mOptions, key, value, [](AKValue const& v, long* n) { return AKValueGetasSInt(v, n, false); });
}

bool QVGandlerParam::GetOptionAsSInt(AKString const& key, long long* value) const
{
    return ReadOption(mOptions, key, value,
                      [](AKValue const& v, long long* n) { return AKValueGetasSInt(v, n, false); });
}

bool QVGandlerParam::GetOptionAsUInt(AKString const& key, unsigned int* value) const
{
    return ReadOption(mOptions, key, value,
                      [](AKValue const& v, unsigned int* n) { return AKValueGetasUInt(v, n, false); });
}

bool QVGandlerParam::GetOptionAsUInt(AKString const& key, unsigned long* value) const
{
    return ReadOption(mOptions, key, value,
                      [](AKValue const& v, unsigned long* n) { return AKValueGetasUInt(v, n, false); });
}

bool QVGandlerParam::GetOptionAsUInt(AKString const& key, unsigned long long* value) const
{
    return ReadOption(mOptions, key, value,
                      [](AKValue const& v, unsigned long long* n) { return AKValueGetasUInt(v, n, false); });
}

bool QVGandlerParam::GetOptionAsFloat32(AKString const& key, float* value) const
{
    return ReadOption(mOptions, key, value,
                      [](AKValue const& v, float* x) { return AKValueGetasFloat32(v, x, false); });
}

bool QVGandlerParam::GetOptionAsFloat64(AKString const& key, double* value) const
{
    return ReadOption(mOptions, key, value,
                      [](AKValue const& v, double* x) { return AKValueGetasFloat64(v, x, false); });
}

// Hands the AKTime pointer on as a double pointer, so this compiles only while AKTime is an alias
// of double.
bool QVGandlerParam::GetOptionAsAKTime(AKString const& key, AKTime* value) const
{
    return GetOptionAsFloat64(key, value);
}

bool QVGandlerParam::GetOptionAsAKTimeIntv(AKString const& key, AKTimeIntv* value) const
{
    return ReadOption(mOptions, key, value,
                      [](AKValue const& v, AKTimeIntv* t) { return AKValueGetasAKTimeIntv(v, t, false); });
}

bool QVGandlerParam::GetOptionAsAKClassID(AKString const& key, AKClassID* value) const
{
    return ReadOption(mOptions, key, value,
                      [](AKValue const& v, AKClassID* id) { return AKValueGetasAKClassID(v, id); });
}

// Needs AKNodeID to be int, long or long long, since the pointer must match one of the three
// overloads exactly.
bool QVGandlerParam::GetOptionAsAKNodeID(AKString const& key, AKNodeID* value) const
{
    return GetOptionAsSInt(key, value);
}

bool QVGandlerParam::GetOptionAsAKString(AKString const& key, AKString* value) const
{
    return ReadOption(mOptions, key, value,
                      [](AKValue const& v, AKString* s) { return AKValueGetasAKString(v, s, false); });
}

bool QVGandlerParam::GetOptionAsAKFilePath(AKString const& key, AKFilePath* value) const
{
    return ReadOption(mOptions, key, value,
                      [](AKValue const& v, AKFilePath* p) { return AKValueGetasAKFilePath(v, p, false); });
}

bool QVGandlerParam::GetOptionAsAKStringArray(AKString const& key, AKStringArray* value) const
{
    return ReadOption(mOptions, key, value,
                      [](AKValue const& v, AKStringArray* a) { return AKValueGetasAKStringArray(v, a); });
}

bool QVGandlerParam::GetOptionAsAKFilePathArray(AKString const& key, AKFilePathArray* value) const
{
    return ReadOption(mOptions, key, value,
                      [](AKValue const& v, AKFilePathArray* a) { return AKValueGetasAKFilePathArray(v, a); });
}

bool QVGandlerParam::GetOptionAsAGPoint(AKString const& key, AGPoint* value) const
{
    return ReadOption(mOptions, key, value,
                      [](AKValue const& v, AGPoint* p) { return AKValueGetasAGPoint(v, p, false); });
}

bool QVGandlerParam::GetOptionAsAGRect(AKString const& key, AGRect* value) const
{
    return ReadOption(mOptions, key, value,
                      [](AKValue const& v, AGRect* r) { return AKValueGetasAGRect(v, r, false); });
}

// Null has several causes the caller can't tell apart: no tree, no readable node ID, or no node
// from GetNode. The ID is looked up in `tree`, not in the action's own tree, so the caller must
// pass the tree the ID belongs to.
AKNode* QVGandlerParam::GetOptionAsAKNode(AKString const& key, AKTree const* tree) const
{
    AKNodeID nodeID = 0;
    if (tree == nullptr || !GetOptionAsAKNodeID(key, &nodeID))
        return nullptr;
    return tree->GetNode(nodeID);
}

QVGandlerParam& QVGandlerParam::WithOptions(AKDictionary const& options)
{
    // Goes to the dictionary directly, not through LowSetOption, so its error log does not cover
    // these entries.
    mOptions.Merge(options, true);
    return *this;
}
