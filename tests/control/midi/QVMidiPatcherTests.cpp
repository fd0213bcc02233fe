// MIDI patchers: the patches of each object class, the limits of the patch
// setters, the pasteboard, and both persistent forms with what a document
// may hold that no setter would allow.

#include "foundation/files/AKFile.h"
#include "foundation/files/AKFileChunk.h"
#include "foundation/files/ATNumbersLow.h"
#include "tests/support/LogCapture.h"
#include "tests/control/midi/MidiTestDocument.h"
#include "tests/support/MemoryStreamBytes.h"
#include "engine/documents/QVDocumentTreeGuard.h"
#include "engine/handler/QVTreeHandler.h"
#include "engine/objects/QVKeptValueTable.h"
#include "tree/AKTree.h"
#include "tree/history/QVCommandInfo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

// Objects come from AKNew, so the owning pointer hands them back to AKClass::DeleteObject instead
// of using plain delete. A unique_ptr calls its deleter only for a non-null pointer, so a failed
// read held in an ObjectPtr needs no special case.
struct Deleter {
    void operator()(AKObject* object) const { AKClass::DeleteObject(object); }
};
using ObjectPtr = std::unique_ptr<AKObject, Deleter>;

// The object is owned through its base type, AKObject. Code that needs the patcher goes through
// MidiPatcherOf or QVMidiPeekPatcher, and the raw pointers these give must not outlive the
// ObjectPtr.
template <class T>
ObjectPtr New()
{
    return ObjectPtr(AKNew<T>("%s", ""));
}

// Two objects can be compared by these bytes. The checks are EXPECT because an ASSERT can't be
// used in a function that returns a value, so after a failed write the bytes are still returned
// and the test goes on with its failure recorded.
std::vector<unsigned char> FileFormOf(AKObject const* object)
{
    AKFile file(kAKFileModeMemoryStream);
    EXPECT_EQ(file.CreateForReadWrite(), 0);
    EXPECT_EQ(AKClass::WriteObjectToFile(object, file), 0);
    return MemoryStreamBytes(file);
}

// The result is null when the reader refuses the bytes, which the tests of bad counts rely on.
// Tests that expect success must check for null before using the object.
ObjectPtr ReadFileForm(std::vector<unsigned char> const& bytes)
{
    AKFile file(kAKFileModeMemoryStream);
    EXPECT_EQ(file.CreateForReadWrite(), 0);
    file.Write(bytes.data(), bytes.size());
    // Writing leaves the position at the end of the stream, so without this the reader would start
    // where there is nothing left to read.
    file.SetPos(0);
    return ObjectPtr(AKClass::NewObjectFromFile(nullptr, file, AKReadKind::Load));
}

// The parameter IDs of the patcher, enabled ones with a '+'.
std::string Shape(AKObject* object)
{
    // MidiPatcherOf makes the patcher when the object has none yet, so calling Shape changes such
    // an object. A check that no patcher exists has to come before it.
    QVMidiPatcher* const patcher = MidiPatcherOf(object);
    std::string text;
    for (unsigned int i = 0; i < patcher->CountPatches(); ++i) {
        QVMidiParamPatch const* const patch = patcher->GetPatch(i);
        // Each entry ends in a space, the last one too, so the expected strings also end in one.
        // For example, an enabled 30 followed by a disabled 31 gives "30+ 31 ".
        text += std::to_string(patch->GetParamID()) + (patch->IsEnabled() ? "+ " : " ");
    }
    return text;
}

// Lines are joined with nothing between them, which is enough for searching for a message inside
// the text.
std::string Joined(LogCapture const& log)
{
    std::string text;
    for (std::string const& line : log.Lines())
        text += line;
    return text;
}

TEST(QVMidiPatcher, EachClassHasItsPatchesInOrder)
{
    // Each temporary object lives until the end of its full expression, so the pointer given to
    // Shape stays valid during the call. The order is part of what is checked, since Shape walks
    // the patches by index.
    EXPECT_EQ(Shape(New<QVObjectSequence>().get()), "3+ 17+ 28+ 30+ 31 26+ 27+ 36+ 37+ 10+ 11+ ");
    EXPECT_EQ(Shape(New<QVObjectAtomic>().get()), "3+ 17 28+ 30+ 31+ 26+ 27+ 19+ 21+ 10+ 11+ 8+ 9+ 23+ 24+ 25+ ");
    EXPECT_EQ(Shape(New<QVObjectCursor>().get()), "3+ 17+ 28+ 30+ 31+ 26+ 27+ 19+ 21+ 22+ 10+ 11+ 8+ 9+ 23+ 24+ 25+ ");
    EXPECT_EQ(Shape(New<QVObjectTrack>().get()), "28+ ");
    ObjectPtr const sequence = New<QVObjectSequence>();
    QVMidiPatcher* const patcher = MidiPatcherOf(sequence.get());
    // A parameter for which the class has no patch gives null, and so does ID 0. Callers can use
    // the result unchecked only for parameters they know the class has.
    EXPECT_EQ(patcher->FindParamByTemplateID(0), nullptr);
    EXPECT_EQ(patcher->FindParamByTemplateID(kQVPrmID_Speed), nullptr);
    // A new patch starts from the template's default range.
    QVMidiParamPatch const* const volume = patcher->FindParamByTemplateID(kQVPrmID_Volume);
    // The starting range, -12 to 6, is narrower than what the patch accepts: other tests here show
    // volume limited to -48 at the bottom and 12 at the top.
    EXPECT_DOUBLE_EQ(volume->GetDestValueBeg(), -12.0);
    EXPECT_DOUBLE_EQ(volume->GetDestValueEnd(), 6.0);
}

TEST(QVMidiPatcher, SettersLimitTheirValuesAndMarkTheOwner)
{
    ObjectPtr const sequence = New<QVObjectSequence>();
    QVMidiPatcher* const patcher = MidiPatcherOf(sequence.get());
    QVMidiParamPatch* const call = patcher->FindParamByTemplateID(kQVPrmID_PresetCall);
    QVMidiParamPatch* const volume = patcher->FindParamByTemplateID(kQVPrmID_Volume);
    // The flag is cleared first so that finding it set below can only come from the setter.
    sequence->SetModified(false);
    // A setter limits the value first and then returns whether the stored value changed. Here 20
    // becomes 9, which differs from the old value, so the result is true even though 20 itself was
    // not stored.
    EXPECT_TRUE(call->SetMatchMidiNumMore(20));
    EXPECT_EQ(call->GetMatchMidiNumMore(), 9u);
    EXPECT_TRUE(sequence->IsModified());
    // Volume takes no additional numbers, so its limit is 0: 20 becomes 0, equal to what is
    // stored, and the setter reports no change.
    EXPECT_FALSE(volume->SetMatchMidiNumMore(20));
    EXPECT_EQ(volume->GetMatchMidiNumMore(), 0u);
    EXPECT_TRUE(volume->SetDestValueBeg(-100));
    EXPECT_DOUBLE_EQ(volume->GetDestValueBeg(), -48.0);
    // NaN ends up as the lower limit, -48. Ordinary comparisons with NaN are false, so a limit has
    // to deal with it explicitly or it would pass through into the stored range.
    EXPECT_TRUE(volume->SetDestValueEnd(std::numeric_limits<double>::quiet_NaN()));
    EXPECT_DOUBLE_EQ(volume->GetDestValueEnd(), -48.0);
    EXPECT_TRUE(volume->SetMatchMidiType(9));
    EXPECT_EQ(volume->GetMatchMidiType(), 6u);
    EXPECT_TRUE(volume->SetMatchMidiChannel(40));
    EXPECT_EQ(volume->GetMatchMidiChannel(), 16u);
    EXPECT_TRUE(volume->SetMatchMidiNumber(300));
    EXPECT_EQ(volume->GetMatchMidiNumber(), 127u);
    EXPECT_TRUE(volume->SetDestBehavior(9));
    EXPECT_EQ(volume->GetDestBehavior(), 4u);
    // The 9 set just before was stored as 4, so setting 4 now changes nothing and returns false.
    EXPECT_FALSE(volume->SetDestBehavior(4));
    // Two patches were changed above but only one is counted: volume was given a message type,
    // while the preset call only had its additional number count set.
    EXPECT_EQ(patcher->ComputeEnabledParamCount(false), 1);
    EXPECT_TRUE(volume->SetModeLearn(true));
    // Clearing ends learn mode as well as removing mappings. It returns true only when there was
    // something to clear, so the second call below returns false.
    EXPECT_TRUE(patcher->ClearAllParams());
    EXPECT_FALSE(volume->IsModeLearn());
    EXPECT_EQ(patcher->ComputeEnabledParamCount(false), 0);
    EXPECT_FALSE(patcher->ClearAllParams());
}

TEST(QVMidiPatcher, PastingASinglePlayerIntoASequence)
{
    ObjectPtr const player = New<QVObjectAtomic>();
    ObjectPtr const sequence = New<QVObjectSequence>();
    uint32_t const shared[] = {kQVPrmID_Play, kQVPrmID_Volume,  kQVPrmID_Panora, kQVPrmID_Mute,
                               kQVPrmID_Solo, kQVPrmID_ToBegin, kQVPrmID_ToEnd};
    // Each shared parameter is mapped to a controller number equal to its own ID, so a patch
    // pasted onto the wrong parameter would show a wrong number in the loop below.
    for (uint32_t id : shared)
        MidiMap(player.get(), id, kQVMidiMessageType_Controller, 2, id);
    MidiMap(player.get(), kQVPrmID_Fadio, kQVMidiMessageType_Controller, 2, 31);
    // These mappings exist on the sequence before the paste and must be gone after it: a paste
    // replaces the whole set instead of merging. Fadio is mapped on both sides, to 31 and to 50,
    // and still ends unmapped.
    for (uint32_t id : {kQVPrmID_Span, kQVPrmID_Fadio, kQVPrmID_PresetCall, kQVPrmID_PresetDur})
        MidiMap(sequence.get(), id, kQVMidiMessageType_Note, 1, 50);
    // The pasteboard is reached through static calls and shared by all patchers, so content left
    // by another test would make the paste below succeed. It is cleared again at the end for the
    // same reason.
    QVMidiPatcher::ClearPasteboard();
    EXPECT_FALSE(MidiPatcherOf(sequence.get())->PastePatcherFromPasteboard());
    MidiPatcherOf(player.get())->CopyPatcherToPasteboard();
    ASSERT_TRUE(QVMidiPatcher::HasPasteboard());
    EXPECT_TRUE(MidiPatcherOf(sequence.get())->PastePatcherFromPasteboard());
    QVMidiPatcher* const patcher = MidiPatcherOf(sequence.get());
    for (uint32_t id : shared) {
        QVMidiParamPatch const* const patch = patcher->FindParamByTemplateID(id);
        EXPECT_EQ(patch->GetMatchMidiNumber(), id);
        // A pasted patch must belong to the receiving patcher. If it still pointed at the
        // player's, that pointer would dangle once the player is deleted, and changes would mark
        // the wrong owner.
        EXPECT_EQ(patch->GetPatcher(), patcher);
    }
    for (uint32_t id : {kQVPrmID_Span, kQVPrmID_Fadio, kQVPrmID_PresetCall, kQVPrmID_PresetDur})
        EXPECT_FALSE(patcher->FindParamByTemplateID(id)->IsMapped()) << id;
    QVMidiPatcher::ClearPasteboard();
}

TEST(QVMidiPatcher, MappingsRoundTripThroughBothForms)
{
    ObjectPtr const sequence = New<QVObjectSequence>();
    // Nothing mapped: no chunk and no key.
    std::vector<unsigned char> const plain = FileFormOf(sequence.get());
    AKDictionary plainForm;
    ASSERT_EQ(sequence->akmWriteToDictionary(plainForm), 0);
    EXPECT_FALSE(plainForm.ContainsKey("MidiPatcher"));

    MidiMap(sequence.get(), kQVPrmID_Volume, kQVMidiMessageType_Controller, 0, 7);
    QVMidiParamPatch* const call = MidiMap(sequence.get(), kQVPrmID_PresetCall, kQVMidiMessageType_Note, 3, 60, 1);
    call->SetMatchMidiNumMore(9);
    QVMidiParamPatch* const duration = MidiMap(sequence.get(), kQVPrmID_PresetDur, kQVMidiMessageType_Controller, 0, 9);
    duration->SetDestValueEnd(4.5);
    std::vector<unsigned char> const bytes = FileFormOf(sequence.get());
    // The added bytes are 8 for the chunk's tag and length, 4 for the count, and one record for
    // each mapped patch. With six 4-byte fields and two 8-byte ones a record takes 40 bytes, so
    // three mappings add 8 + 4 + 120 = 132.
    EXPECT_EQ(bytes.size(), plain.size() + 8 + 4 + 3 * kQVMidiPatchFileSize);
    ObjectPtr const copy = ReadFileForm(bytes);
    ASSERT_NE(copy, nullptr);
    // Writing the copy again must give identical bytes, which catches a field or patch order lost
    // in reading even where no getter is checked.
    EXPECT_EQ(FileFormOf(copy.get()), bytes);
    QVMidiParamPatch const* const read = MidiPatcherOf(copy.get())->FindParamByTemplateID(kQVPrmID_PresetCall);
    EXPECT_TRUE(read->IsEqual(*call));
    EXPECT_EQ(read->GetDestBehavior(), 1u);

    AKDictionary form;
    ASSERT_EQ(sequence->akmWriteToDictionary(form), 0);
    AKValueArray const& elements = AKValueGetasAKValueArray(form.GetValue("MidiPatcher"));
    // Only mapped patches are written, in patch order and not in the order they were mapped, so
    // volume comes first and the preset duration last, under the name "Duration".
    ASSERT_EQ(elements.Count(), 3u);
    AKDictionary const& first = AKValueGetasAKDictionary(elements[0]);
    EXPECT_STREQ(AKValueGetasAKString(first.GetValue("ID")).c_str(), "Volume");
    EXPECT_STREQ(AKValueGetasAKString(first.GetValue("MidiType")).c_str(), "Controller");
    EXPECT_EQ(AKValueGetasUInt(first.GetValue("MidiChannel"), false), 0u);
    EXPECT_STREQ(AKValueGetasAKString(AKValueGetasAKDictionary(elements[2]).GetValue("ID")).c_str(), "Duration");
    ObjectPtr const other = New<QVObjectSequence>();
    ASSERT_EQ(other->akmInitFromDictionary(form, AKReadKind::Load), 0);
    AKDictionary again;
    ASSERT_EQ(other->akmWriteToDictionary(again), 0);
    EXPECT_TRUE(AKValueGetasAKValueArray(again.GetValue("MidiPatcher")) == elements);
}

// An object read with no mappings (each of a large document's thousands)
// makes no patcher: it writes no mapping, and the first learn or mapping
// makes its patcher with its class's patches. One read with mappings makes
// its patcher with them; a patcher made already stays through a read of
// none.
TEST(QVMidiPatcher, AReadMakesAPatcherOnlyForMappings)
{
    ObjectPtr const fresh = New<QVObjectSequence>();
    // The list from an object that was never read is the reference for the one read below.
    std::string const patches = Shape(fresh.get());
    ObjectPtr const source = New<QVObjectSequence>();
    AKDictionary plainForm;
    ASSERT_EQ(source->akmWriteToDictionary(plainForm), 0);

    ObjectPtr const plain = New<QVObjectSequence>();
    ASSERT_EQ(plain->akmInitFromDictionary(plainForm, AKReadKind::Load), 0);
    // Peeking returns the patcher without making one, so it must come before the Shape call
    // further down, which would create it and hide a read that had made one needlessly.
    EXPECT_EQ(QVMidiPeekPatcher(dynamic_cast<QVObjectPoolable*>(plain.get())), nullptr);
    AKDictionary written;
    ASSERT_EQ(plain->akmWriteToDictionary(written), 0);
    EXPECT_FALSE(written.ContainsKey("MidiPatcher"));
    EXPECT_EQ(Shape(plain.get()), patches);

    MidiMap(source.get(), kQVPrmID_Volume, kQVMidiMessageType_Controller, 0, 7);
    AKDictionary mappedForm;
    ASSERT_EQ(source->akmWriteToDictionary(mappedForm), 0);
    ObjectPtr const mapped = New<QVObjectSequence>();
    ASSERT_EQ(mapped->akmInitFromDictionary(mappedForm, AKReadKind::Load), 0);
    QVMidiPatcher const* const made = QVMidiPeekPatcher(dynamic_cast<QVObjectPoolable*>(mapped.get()));
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->FindParamByTemplateID(kQVPrmID_Volume)->IsMapped());

    ASSERT_EQ(mapped->akmInitFromDictionary(plainForm, AKReadKind::Load), 0);
    // The same pointer and a mapping still in place show that a form without the key means "leave
    // the mappings alone", not "clear them". Code that wants them cleared has to do so itself.
    EXPECT_EQ(QVMidiPeekPatcher(dynamic_cast<QVObjectPoolable*>(mapped.get())), made);
    EXPECT_TRUE(made->FindParamByTemplateID(kQVPrmID_Volume)->IsMapped());
}

// Builds one element of the "MidiPatcher" array from arbitrary keys, so that tests can give it
// values of the wrong type or range, or leave out the ID.
AKDictionary Element(std::initializer_list<std::pair<char const*, AKValue>> keys)
{
    AKDictionary element;
    for (auto const& key : keys)
        element.SetValue(key.first, key.second);
    return element;
}

TEST(QVMidiPatcher, ValuesReadFromADictionaryAreLimitedAndUnknownOnesDropped)
{
    AKValueArray elements;
    // Traced through the limits, channel 999 becomes 16, number 5000 becomes 127 and 50 additional
    // numbers become 9. The unknown behaviour word falls back to 0 while the rest of the patch is
    // kept.
    elements.Push(AKValueSetasAKDictionary(Element({
        {"ID", AKValueSetasAKString(AKString("PresetCall"))},
        {"MidiType", AKValueSetasAKString(AKString("Note"))},
        {"MidiChannel", AKValueSetasUInt(999)},
        {"MidiNumber", AKValueSetasUInt(5000)},
        {"MidiNumMore", AKValueSetasUInt(50)},
        {"Behavior", AKValueSetasAKString(AKString("Sideways"))},
    })));
    // The channel is signed here: -3 must become 0. Converted to unsigned before being limited, it
    // would be a huge value and end up as 16.
    elements.Push(AKValueSetasAKDictionary(Element({
        {"ID", AKValueSetasAKString(AKString("Volume"))},
        {"MidiType", AKValueSetasAKString(AKString("Controller"))},
        {"ValueBeg", AKValueSetasFloat64(-1e9)},
        {"ValueEnd", AKValueSetasFloat64(1e9)},
        {"MidiChannel", AKValueSetasSInt(-3)},
    })));
    // Gain is a known name, read as 29, but a sequence has no patch for it, so the element is
    // logged and dropped. The next element has no ID at all and is reported as parameter 0.
    elements.Push(AKValueSetasAKDictionary(Element({{"ID", AKValueSetasAKString(AKString("Gain"))}})));
    elements.Push(AKValueSetasAKDictionary(Element({{"MidiNumber", AKValueSetasUInt(4)}})));
    elements.Push(AKValueSetasUInt(12));  // not a dictionary: skipped silently
    AKDictionary form;
    form.SetValue("MidiPatcher", AKValueSetasAKValueArray(elements));

    // The capture has to exist before the read, since the messages are logged during it.
    LogCapture log;
    ObjectPtr const sequence = New<QVObjectSequence>();
    // Bad elements don't fail the read. It returns 0 and the good elements around them still take
    // effect, which the count of 2 at the end confirms.
    ASSERT_EQ(sequence->akmInitFromDictionary(form, AKReadKind::Load), 0);
    std::string const text = Joined(log);
    EXPECT_NE(text.find("Unknown Midi Parameter 29"), std::string::npos) << text;
    EXPECT_NE(text.find("Unknown Midi Parameter 0"), std::string::npos) << text;
    QVMidiPatcher* const patcher = MidiPatcherOf(sequence.get());
    QVMidiParamPatch const* const call = patcher->FindParamByTemplateID(kQVPrmID_PresetCall);
    EXPECT_EQ(call->GetMatchMidiType(), uint32_t(kQVMidiMessageType_Note));
    EXPECT_EQ(call->GetMatchMidiChannel(), 16u);
    EXPECT_EQ(call->GetMatchMidiNumber(), 127u);
    EXPECT_EQ(call->GetMatchMidiNumMore(), 9u);
    EXPECT_EQ(call->GetDestBehavior(), 0u);
    QVMidiParamPatch const* const volume = patcher->FindParamByTemplateID(kQVPrmID_Volume);
    EXPECT_EQ(volume->GetMatchMidiChannel(), 0u);
    EXPECT_DOUBLE_EQ(volume->GetDestValueBeg(), -48.0);
    EXPECT_DOUBLE_EQ(volume->GetDestValueEnd(), 12.0);
    EXPECT_EQ(patcher->ComputeEnabledParamCount(false), 2);
}

// The object's file form with its 'MIDI' chunk overwritten in place: the
// count, then each patch as its eight fields (as many patches as the
// object has mapped, so the form keeps its size).
std::vector<unsigned char> Overwritten(std::vector<unsigned char> bytes, uint32_t count,
                                       std::vector<std::vector<double>> const& patches)
{
    // The object needs at least one mapping, because an object without any writes no 'MIDI' chunk
    // for this search to find.
    size_t at = 0;
    while (at + 4 <= bytes.size() && std::memcmp(&bytes[at], "MIDI", 4) != 0)
        ++at;
    EXPECT_LT(at + 4, bytes.size());
    AKFile file(kAKFileModeMemoryStream);
    EXPECT_EQ(file.CreateForReadWrite(), 0);
    // The replacement goes through the same AKFile writers as the number fields of real files, so
    // the test need not know the byte order.
    AKFileWriteUInt32(file, count);
    for (std::vector<double> const& patch : patches) {
        // The fields are, in order, parameter ID, message type, channel, number, additional
        // numbers and behaviour, then the two range ends as doubles. A double holds every 32-bit
        // unsigned value exactly, so one vector can carry them all.
        for (int i = 0; i < 6; ++i)
            AKFileWriteUInt32(file, uint32_t(patch[i]));
        AKFileWriteFloat64(file, patch[6]);
        AKFileWriteFloat64(file, patch[7]);
    }
    unsigned long long end = 0;
    file.GetPos(&end);
    std::vector<unsigned char> payload(end);
    file.SetPos(0);
    file.Read(payload.data(), end);
    // The 8 bytes skipped are the tag and the chunk length, which stays as written. With an empty
    // patch list only the count changes, so the count can be made to disagree with the length and
    // the records after it.
    std::copy(payload.begin(), payload.end(), bytes.begin() + long(at + 8));
    return bytes;
}

TEST(QVMidiPatcher, TheBinaryChunkIsLimitedAndItsCountChecked)
{
    ObjectPtr const player = New<QVObjectAtomic>();
    MidiMap(player.get(), kQVPrmID_Volume, kQVMidiMessageType_Controller, 0, 7);
    MidiMap(player.get(), kQVPrmID_Mute, kQVMidiMessageType_Controller, 0, 8);
    // With two mappings the chunk's content is 4 + 2 * 40 = 84 bytes, the size against which the
    // counts below are judged.
    std::vector<unsigned char> const mapped = FileFormOf(player.get());
    // A large type and behaviour would index past the word tables.
    ObjectPtr const read =
        ReadFileForm(Overwritten(mapped, 2, {{28, 200, 99, 1000, 7, 77, -500, 500}, {36, 1, 0, 60, 0, 0, 0, 0}}));
    ASSERT_NE(read, nullptr);
    QVMidiParamPatch const* const volume = MidiPatcherOf(read.get())->FindParamByTemplateID(kQVPrmID_Volume);
    EXPECT_EQ(volume->GetMatchMidiType(), 6u);
    EXPECT_EQ(volume->GetMatchMidiChannel(), 16u);
    EXPECT_EQ(volume->GetMatchMidiNumber(), 127u);
    EXPECT_EQ(volume->GetMatchMidiNumMore(), 0u);
    EXPECT_EQ(volume->GetDestBehavior(), 4u);
    EXPECT_DOUBLE_EQ(volume->GetDestValueBeg(), -48.0);
    EXPECT_DOUBLE_EQ(volume->GetDestValueEnd(), 12.0);
    AKDictionary form;
    ASSERT_EQ(read->akmWriteToDictionary(form), 0);
    AKValueArray const& elements = AKValueGetasAKValueArray(form.GetValue("MidiPatcher"));
    ASSERT_EQ(elements.Count(), 1u);  // the preset call has no patch on a single player
    EXPECT_STREQ(AKValueGetasAKString(AKValueGetasAKDictionary(elements[0]).GetValue("Behavior")).c_str(),
                 "BackAndRepeat");

    // Counts that the chunk cannot hold are refused before anything is read.
    LogCapture log;
    EXPECT_EQ(ReadFileForm(Overwritten(mapped, 0xFFFFFFFF, {})), nullptr);
    // Three patches would need 4 + 3 * 40 = 124 bytes where the chunk has 84, so the whole read
    // fails instead of running into the data that follows.
    EXPECT_EQ(ReadFileForm(Overwritten(mapped, 3, {})), nullptr);
    // Fewer patches than the chunk holds: the rest is stepped over.
    ObjectPtr const fewer = ReadFileForm(Overwritten(mapped, 1, {}));
    ASSERT_NE(fewer, nullptr);
    EXPECT_EQ(MidiPatcherOf(fewer.get())->ComputeEnabledParamCount(true), 1);
}

TEST(QVMidiPatcher, ReinitialisingWithoutRestoreKeepsThePatches)
{
    ObjectPtr const track = New<QVObjectTrack>();
    MidiMap(track.get(), kQVPrmID_Volume, kQVMidiMessageType_Controller, 0, 7);
    std::vector<unsigned char> const bytes = FileFormOf(track.get());
    ObjectPtr const other = New<QVObjectTrack>();
    // The two objects map the same parameter to different numbers, so the result tells what
    // happened: 40 means the patch was kept, 7 that the file replaced it.
    MidiMap(other.get(), kQVPrmID_Volume, kQVMidiMessageType_Note, 0, 40);
    AKFile file(kAKFileModeMemoryStream);
    ASSERT_EQ(file.CreateForReadWrite(), 0);
    file.Write(bytes.data(), bytes.size());
    file.SetPos(0);
    ASSERT_EQ(AKClass::ReinitObjectFromFile(other.get(), file), 0);
    EXPECT_EQ(MidiPatcherOf(other.get())->FindParamByTemplateID(kQVPrmID_Volume)->GetMatchMidiNumber(), 40u);
    unsigned long long position = 0;
    file.GetPos(&position);
    // The mapping in the file is not applied, but its chunk must still be consumed. Otherwise
    // whatever follows the object in a larger file would be read from the wrong place.
    EXPECT_EQ(position, bytes.size());
}

// The patcher's kept-values table: its one row, the mappings, is learnt
// outside commands and kept on re-read. Mapped before a command on its
// object and mapped again between its undo and its redo, a track keeps its
// mappings as last set, in the patcher and in its saved form.
TEST(QVMidiPatcherKeptValues, MappingsLearntOutsideCommandsStayThroughUndoAndRedo)
{
    std::vector<std::string> keys;
    for (auto const& row : QVMidiPatcher::KeptValueTable()) {
        keys.push_back(row.key);
        EXPECT_TRUE(row.keptOnReread) << row.key;
        EXPECT_FALSE(row.recordable) << row.key;
    }
    // This is an ASSERT because the lambda below dereferences the row found under this key without
    // checking it.
    ASSERT_EQ(keys, std::vector<std::string>{"MidiPatcher"});

    AKTree tree(0);
    ASSERT_EQ(
        tree.InitFromDictionary(SeqDocument({SeqNode("sequenc", "Intro", {SeqNode("track", "Drums")})}), 1, nullptr),
        0);
    AKObject* track = nullptr;
    for (AKNode* node : tree.GetNodes()) {
        if (node->GetObject() != nullptr && node->GetObject()->IsKindOfT<QVObjectTrack>())
            track = node->GetObject();
    }
    ASSERT_NE(track, nullptr);
    QVDocumentTreeGuard guard;
    QVTreeHandler handler(&tree, &guard);
    handler.SynchronizeFLFastLinks();
    ASSERT_EQ(handler.ReopenHistory(), 0);
    // Takes the current mappings as one comparable value through the table's own grab function,
    // afresh on each call. The track pointer is used throughout, so undo and redo must change the
    // track in place.
    auto const mappings = [track] {
        return QVMidiPatcher::KeptValueTable().Find("MidiPatcher")->grab(*MidiPatcherOf(track));
    };
    auto const step = [&](bool undo) {
        AKTreeActionParam param(&tree);
        ASSERT_EQ(undo ? handler.DoUndo(param) : handler.DoRedo(param), 0);
        handler.SynchronizeFLFastLinks();
    };

    // This mapping is made before the command starts and so is not a step of the history. The undo
    // below must take back the rename and leave this alone.
    ASSERT_NE(MidiMap(track, kQVPrmID_Volume, kQVMidiMessageType_Controller, 0, 7), nullptr);
    AKValue const first = mappings();
    ASSERT_EQ(handler.DoEasyStart(QVCommandInfo(8330, "Rename"), nullptr), 0);
    ASSERT_TRUE(track->akmSetName(AKString("Kit"), false));
    ASSERT_EQ(handler.DoEasyReviseObject(&track, kAKNullDictionary, false), 0);
    handler.DoEasyEnd();
    std::vector<unsigned char> const formAfterCommand = FileFormOf(track);

    step(true);
    EXPECT_EQ(track->akmGetName(), AKString("Drums"));
    EXPECT_TRUE(mappings() == first) << "after undo";
    // Remapping the same parameter between undo and redo is the hard case: the state recorded by
    // the command holds controller 7, and a redo that restored it whole would overwrite note 40.
    ASSERT_NE(MidiMap(track, kQVPrmID_Volume, kQVMidiMessageType_Note, 0, 40), nullptr);
    AKValue const second = mappings();
    // Without this difference the comparison after the redo could not tell the new mapping from
    // the old one.
    ASSERT_FALSE(second == first);
    step(false);
    EXPECT_EQ(track->akmGetName(), AKString("Kit"));
    EXPECT_TRUE(mappings() == second) << "after redo";
    EXPECT_EQ(MidiPatcherOf(track)->FindParamByTemplateID(kQVPrmID_Volume)->GetMatchMidiNumber(), 40u);
    // The redo has brought the name back to "Kit", as it was when the earlier form was taken, so
    // equal bytes here would mean that the old controller mapping had been saved.
    EXPECT_FALSE(FileFormOf(track) == formAfterCommand) << "the saved form lost the mapping made after the undo";
}

}  // namespace
