// Fuzz target: MIDI patcher data as a document gives it, for each kind of
// owner. Binary mode: the bytes are what follows a poolable's own bytes, the
// optional 'MIDI' chunk, in either byte order. Dictionary mode: the bytes
// describe the elements of a "MidiPatcher" entry, key by key (which keys,
// which parameter name, words, numbers of any size, reals of any bits).
//
// Whatever was read, every patch must be within the setters' limits, and the
// patcher's forms must be stable: written, read into a fresh patcher and
// written again, both forms give the same patches and the same bytes.
//
// First byte: bits 0-1 the owner (sequence, single player, multi-player,
// track), bit 2 the byte order, bit 3 dictionary mode.

#include "tree/objects/AKClassMgr.h"
#include "foundation/values/AKDictionary.h"
#include "foundation/files/AKFile.h"
#include "foundation/system/AKLog.h"
#include "foundation/values/AKMemoryBlock.h"
#include "tree/objects/AKObjectFolderRoot.h"
#include "foundation/values/AKValueArray.h"
#include "foundation/values/AKValueTyped.h"
#include "control/midi/QVMidiGandler.h"
#include "control/midi/QVMidiPatcher.h"
#include "engine/objects/QVObjectAtomic.h"
#include "engine/objects/QVObjectCursor.h"
#include "engine/objects/QVObjectSequence.h"
#include "engine/tracks/QVObjectTrack.h"
#include "engine/params/QVParams.h"
#include "engine/preferences/QVPrefs.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

// Runs once per process, before the first input. The parameter list has to be built before
// DescribedEntry asks QVParams for names by ID, and the classes registered before NewOwner makes
// objects of them. Class registration must stay between RegisterBegin and RegisterComplete; a
// failure in any of those steps traps, since no input could then be judged.
void Setup()
{
    AKLogErrorMute();
    QVPrefs::sShared.SetupDefaults();
    QVParams::BuildParamInfoList();
    AKClassMgr& registry = AKClassMgr::sShared;
    if (registry.RegisterBegin() != 0)
        __builtin_trap();
    AKClassID const object = AKObject::_ClassID();
    // Each row gives the parent's class ID first, and parents stand before their children, so a
    // new class goes below its parent. AKObject is the root and is given its own ID.
    AKClassInfo const infos[] = {
        AKClassInfoOfAbstract<AKObject>(object, "AKObject"),
        AKClassInfoOfAbstract<QVObjectPoolable>(object, "QVObjectPoolable"),
        AKClassInfoOfAbstract<QVObjectPlayable>(QVObjectPoolable::_ClassID(), "QVObjectPlayable"),
        AKClassInfoOfAbstract<QVObjectZlayer>(QVObjectPlayable::_ClassID(), "QVObjectZlayer"),
        AKClassInfoOfConcrete<QVObjectCursor>(QVObjectZlayer::_ClassID(), "QVObjectCursor"),
        AKClassInfoOfConcrete<QVObjectAtomic>(QVObjectZlayer::_ClassID(), "QVObjectAtomic"),
        AKClassInfoOfConcrete<QVObjectSequence>(QVObjectPlayable::_ClassID(), "QVObjectSequence"),
        AKClassInfoOfConcrete<QVObjectTrack>(QVObjectPoolable::_ClassID(), "QVObjectTrack"),
    };
    for (AKClassInfo const& info : infos)
        if (registry.RegisterClass(info, false, nullptr) != 0)
            __builtin_trap();
    if (registry.RegisterComplete(nullptr) != 0)
        __builtin_trap();
    QVMidiGandler::sShared.InitializeWithCurrentPrefs();
}

// Only the low two bits count, so callers pass the whole mode byte. The same mode gives the same
// kind of owner each time, which the comparisons between patchers rely on. The caller deletes the
// result.
AKObject* NewOwner(unsigned int kind)
{
    switch (kind & 3) {
    case 0:
        return AKNew<QVObjectSequence>("%s", "");
    case 1:
        return AKNew<QVObjectAtomic>("%s", "");
    case 2:
        return AKNew<QVObjectCursor>("%s", "");
    default:
        return AKNew<QVObjectTrack>("%s", "");
    }
}

void CheckLimits(QVMidiPatcher const& patcher)
{
    for (unsigned int i = 0; i < patcher.CountPatches(); ++i) {
        QVMidiParamPatch const* const patch = patcher.GetPatch(i);
        QVMidiParamTemplate const* const tmpl = patch->GetTemplate();
        if (tmpl == nullptr || patch->GetPatcher() != &patcher)
            __builtin_trap();
        // The highest allowed index is one below the template's count: 3 extra numbers allow 0 to
        // 2. The test for zero keeps the subtraction from going below zero, so a template without
        // extra numbers allows just 0.
        uint32_t const moreMax = tmpl->mExtraNumbers > 0 ? tmpl->mExtraNumbers - 1 : 0;
        if (patch->GetMatchMidiType() > kQVMidiMatchTypeMax || patch->GetMatchMidiChannel() > kQVMidiMatchChannelMax ||
            patch->GetMatchMidiNumber() > kQVMidiMatchNumberMax || patch->GetMatchMidiNumMore() > moreMax ||
            patch->GetDestBehavior() > kQVMidiBehaviorMax)
            __builtin_trap();
        // The range test is written as a negated "inside" so that NaN traps too: every comparison
        // with NaN is false, and a test for "below minimum or above maximum" would let it through.
        for (double value : {patch->GetDestValueBeg(), patch->GetDestValueEnd()})
            if (!(value >= tmpl->mMinimum && value <= tmpl->mMaximum))
                __builtin_trap();
    }
}

// The patches the forms carry (enabled and mapped) are the same in both.
bool SamePatches(QVMidiPatcher const& a, QVMidiPatcher const& b)
{
    // Equal patch counts also make it valid to use the index of one patcher on the other in the
    // loop below.
    if (a.CountPatches() != b.CountPatches() || a.ComputeEnabledParamCount(true) != b.ComputeEnabledParamCount(true))
        return false;
    for (unsigned int i = 0; i < a.CountPatches(); ++i) {
        QVMidiParamPatch const* const patch = a.GetPatch(i);
        // The flags are read from the first patcher only. A patch that is off there but on in the
        // second is skipped here, so it is left to the count comparison above to tell them apart.
        if (patch->IsEnabled() && patch->IsMapped() && !patch->IsEqual(*b.GetPatch(i)))
            return false;
    }
    return true;
}

// Returns the patcher's binary form, which may be empty. The byte order has to be the one later
// given to ReadBinary, or the copy would read swapped numbers.
AKMemoryBlock BinaryOf(QVMidiPatcher const& patcher, unsigned int endianness)
{
    AKFile stream(kAKFileModeMemoryStream);
    stream.SetEndianness(endianness);
    AKMemoryBlock bytes;
    if (stream.CreateForReadWrite() != 0 || patcher.WriteToFile(stream) != 0)
        __builtin_trap();
    stream.GetMemoryStreamDataBlock(&bytes);
    return bytes;
}

// Failing to open the memory stream traps, but malformed content does not: what InitFromFile made
// of it is judged afterwards by the caller, from the patcher's state.
void ReadBinary(QVMidiPatcher& patcher, uint8_t const* data, size_t size, unsigned int endianness)
{
    AKFile stream(data, static_cast<unsigned int>(size));
    stream.SetEndianness(endianness);
    if (stream.OpenForRead() != 0)
        __builtin_trap();
    patcher.InitFromFile(stream, AKReadKind::Load);
}

// Reads the fuzzed description of a "MidiPatcher" entry.
class Cursor
{
public:
    // Keeps a pointer to the input without copying it, so the bytes must outlive the cursor.
    Cursor(uint8_t const* data, size_t size) : mData(data), mSize(size) {}
    bool More() const { return mPos < mSize; }
    // Past the end this gives 0 and stays put, so a description cut off in the middle of an
    // element still completes.
    uint8_t Byte() { return mPos < mSize ? mData[mPos++] : 0; }
    // The first byte read is the most significant: 01 02 gives 258, and a lone 01 at the end of
    // the input gives 256, the missing byte counting as 0.
    uint64_t Bytes(unsigned int count)
    {
        uint64_t value = 0;
        for (unsigned int i = 0; i < count; ++i)
            value = (value << 8) | Byte();
        return value;
    }

private:
    uint8_t const* mData;
    size_t mSize;
    size_t mPos = 0;
};

// Shared by the type and behavior keys, so either may get a word meant for the other.
// DescribedEntry takes its index modulo a literal 14, the length of this table; change both
// together.
char const* const kWords[] = {"None",          "Note",          "AfterTouch", "Controller", "ProgChange",
                              "ChannPress",    "PitchBend",     "Push",       "Toggle",     "PushAndBack",
                              "ToggleAndBack", "BackAndRepeat", "",           "Sideways"};

AKValue FuzzValue(Cursor& in, bool real)
{
    switch (in.Byte() % 4) {
    case 0: {
        // All 64 bits come from the input, so a real may be NaN, infinite or denormal, and an
        // integer may exceed 32 bits.
        uint64_t const bits = in.Bytes(8);
        double value = 0;
        std::memcpy(&value, &bits, sizeof value);
        return real ? AKValueSetasFloat64(value) : AKValueSetasUInt(bits);
    }
    case 1:
        // Gives 0 down to -65535.
        return AKValueSetasSInt(-static_cast<long long>(in.Bytes(2)));
    case 2:
        return AKValueSetasAKString(AKString(kWords[in.Byte() % (sizeof kWords / sizeof kWords[0])]));
    default:
        // Reals are signed sixteenths, which reach ordinary values easily: FF F8 is -8, giving
        // -0.5.
        return real ? AKValueSetasFloat64(double(int16_t(in.Bytes(2))) / 16.0) : AKValueSetasUInt(in.Byte());
    }
}

// Each element starts with a byte of flags: bit 0 for "ID", bits 1 to 7 for the keys in table
// order. The values follow in that same order, so reordering the keys changes what existing inputs
// mean.
AKDictionary DescribedEntry(uint8_t const* data, size_t size)
{
    char const* const keys[] = {"MidiType", "MidiChannel", "MidiNumber", "MidiNumMore",
                                "Behavior", "ValueBeg",    "ValueEnd"};
    Cursor in(data, size);
    AKValueArray elements;
    while (in.More() && elements.Count() < 64) {
        uint8_t const present = in.Byte();
        // This value is taken as a marker before the flags are looked at, so an element with "ID"
        // and all seven keys at once is not produced.
        if (present == 0xFF) {
            elements.Push(AKValueSetasUInt(in.Byte()));  // not a dictionary
            continue;
        }
        AKDictionary element;
        if ((present & 1) != 0)
            element.SetValue("ID", AKValueSetasAKString(QVParams::GetByID(in.Byte() % 50).GetXmlName()));
        for (unsigned int k = 0; k < 7; ++k) {
            // Key k has bit k + 1: flags 0x22 select k = 0, "MidiType", and k = 4, "Behavior".
            if ((present & (2u << k)) == 0)
                continue;
            // Keys 0 and 4 take words, 1 to 3 integers, 5 and 6 reals.
            bool const word = k == 0 || k == 4;
            element.SetValue(keys[k],
                             word ? AKValueSetasAKString(AKString(kWords[in.Byte() % 14])) : FuzzValue(in, k >= 5));
        }
        elements.Push(AKValueSetasAKDictionary(element));
    }
    AKDictionary entry;
    entry.SetValue("MidiPatcher", AKValueSetasAKValueArray(elements));
    return entry;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    // The static's initializer makes Setup run on the first call only.
    static bool const sReady = (Setup(), true);
    (void)sReady;
    if (size < 1)
        return 0;
    unsigned int const mode = data[0];
    unsigned int const endianness = (mode & 4) != 0 ? 1 : 0;
    AKObject* const owner = NewOwner(mode);
    // The cast holds because all four kinds NewOwner makes descend from QVObjectPoolable.
    QVMidiPatcher* const patcher = QVMidiGetPatcher(static_cast<QVObjectPoolable*>(owner));
    if (patcher == nullptr)
        __builtin_trap();
    if ((mode & 8) != 0)
        patcher->InitFromDictionary(DescribedEntry(data + 1, size - 1));
    else
        ReadBinary(*patcher, data + 1, size - 1, endianness);
    CheckLimits(*patcher);

    // Binary form: stable.
    AKMemoryBlock const bytes = BinaryOf(*patcher, endianness);
    AKObject* const other = NewOwner(mode);
    QVMidiPatcher* const copy = QVMidiGetPatcher(static_cast<QVObjectPoolable*>(other));
    // With an empty form there is nothing to read: the copy stays as created, and must then match
    // the patcher and write an empty form itself.
    if (bytes.Size() != 0)
        ReadBinary(*copy, bytes.Data(), bytes.Size(), endianness);
    if (!SamePatches(*patcher, *copy) || !(BinaryOf(*copy, endianness) == bytes))
        __builtin_trap();

    // Dictionary form: the same patches.
    AKDictionary form;
    if (patcher->WriteToDictionary(form) != 0)
        __builtin_trap();
    AKObject* const third = NewOwner(mode);
    QVMidiPatcher* const fromForm = QVMidiGetPatcher(static_cast<QVObjectPoolable*>(third));
    fromForm->InitFromDictionary(form);
    AKDictionary again;
    // The order matters: "again" is filled by the second test before the third compares it.
    if (!SamePatches(*patcher, *fromForm) || fromForm->WriteToDictionary(again) != 0 ||
        !(again.GetValue("MidiPatcher") == form.GetValue("MidiPatcher")))
        __builtin_trap();

    // The patchers were reached through their owners and are not used after this point.
    AKClass::DeleteObject(third);
    AKClass::DeleteObject(other);
    AKClass::DeleteObject(owner);
    return 0;
}
