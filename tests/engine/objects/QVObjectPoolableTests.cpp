// The poolable base: attribute setters with their limits and stamps, the
// colour and starter tables, and both persistent forms with the older key.

#include "foundation/values/AKDictionary.h"
#include "foundation/files/AKFile.h"
#include "foundation/files/AKFileChunk.h"
#include "foundation/values/AKValueArray.h"
#include "foundation/values/AKValueTyped.h"
#include "tests/engine/objects/ObjectModelTestClasses.h"
#include "tests/support/MemoryStreamBytes.h"
#include "tests/engine/objects/ObjectModelEnvironmentRegistered.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Each test drives a TestPoolable through its setters or one of its persistent forms, then
// compares what the getters, the written dictionary or the written bytes show. NewPoolable hands
// out an object owned by a PoolablePtr, which releases it through AKClass instead of a plain
// delete. FileFormOf and ReadFileForm are the two halves of the binary path: one writes an object
// to a memory stream and takes the bytes, the other fills a new stream and has AKClass build an
// object from it. Between the two the form is a plain byte vector, so a test can patch, cut or
// extend it before it is read.
struct Deleter {
    void operator()(AKObject* object) const { AKClass::DeleteObject(object); }
};
using PoolablePtr = std::unique_ptr<TestPoolable, Deleter>;

PoolablePtr NewPoolable() { return PoolablePtr(AKNew<TestPoolable>("%s", "")); }

std::vector<unsigned char> BytesOf(AKFile& file) { return MemoryStreamBytes(file); }

// Writes the object in its file form into a fresh memory stream.
std::vector<unsigned char> FileFormOf(AKObject const* object)
{
    AKFile file(kAKFileModeMemoryStream);
    EXPECT_EQ(file.CreateForReadWrite(), 0);
    EXPECT_EQ(AKClass::WriteObjectToFile(object, file), 0);
    return BytesOf(file);
}

// The caller owns the result and must release it through AKClass::DeleteObject, directly or by a
// PoolablePtr. A form that is refused gives null, which the truncation test relies on.
AKObject* ReadFileForm(std::vector<unsigned char> const& bytes, AKReadKind kind)
{
    AKFile file(kAKFileModeMemoryStream);
    EXPECT_EQ(file.CreateForReadWrite(), 0);
    file.Write(bytes.data(), bytes.size());
    // Writing leaves the position behind the last byte, so the stream is rewound before the object
    // is read from its start.
    file.SetPos(0);
    return AKClass::NewObjectFromFile(nullptr, file, kind);
}

TEST(QVObjectPoolable, SettersLimitAndStampOnlyRealChanges)
{
    PoolablePtr object = NewPoolable();
    ASSERT_NE(object, nullptr);
    // Taken as a baseline, so that the later check counts only the changes made here, whatever
    // stamp a new object starts with.
    unsigned int stamp = object->GetUIStamp();

    // The limit is applied before the comparison with the stored value: 30 is stored as 26, so the
    // 27 that follows also becomes 26 and reports no change.
    EXPECT_TRUE(object->SetUserUIStarterKey(30));
    EXPECT_EQ(object->GetUIStarterKey(), 26u);
    EXPECT_FALSE(object->SetUserUIStarterKey(27));  // also 26
    EXPECT_TRUE(object->SetUserUIStarterBehavior(9));
    EXPECT_EQ(object->GetUIStarterBehavior(), 4u);
    EXPECT_TRUE(object->SetUserUIColorLabel(12));
    EXPECT_EQ(object->GetUIColorLabel(), 8u);
    // Key, behaviour and label each moved the stamp once. The repeated key was no change and must
    // not add a fourth step.
    EXPECT_EQ(object->GetUIStamp(), stamp + 3);
    EXPECT_TRUE(object->IsModified());

    // Key 0 also clears the behaviour; a second reset changes nothing.
    EXPECT_TRUE(object->SetUserUIStarterKey(0));
    EXPECT_EQ(object->GetUIStarterBehavior(), 0u);
    stamp = object->GetUIStamp();
    EXPECT_FALSE(object->ResetUserUIStarterKey());
    EXPECT_EQ(object->GetUIStamp(), stamp);

    // A behaviour left without a key is still reset.
    EXPECT_TRUE(object->SetUserUIStarterBehavior(2));
    // The key is already 0 here, so the true result comes from the behaviour alone, which goes
    // from 2 back to 0.
    EXPECT_TRUE(object->ResetUserUIStarterKey());
    EXPECT_EQ(object->GetUIStarterBehavior(), 0u);
}

TEST(QVObjectPoolable, OpenedFlagNeitherStampsNorModifies)
{
    PoolablePtr object = NewPoolable();
    EXPECT_FALSE(object->IsUIOpened());
    // Cleared first, so that the check of IsModified below tells only about the calls on the
    // opened flag.
    object->SetModified(false);
    unsigned int const stamp = object->GetUIStamp();
    EXPECT_TRUE(object->SetUserUIOpened(true));
    EXPECT_FALSE(object->SetUserUIOpened(true));
    EXPECT_EQ(object->GetUIStamp(), stamp);
    EXPECT_FALSE(object->IsModified());
}

TEST(QVObjectPoolable, ColourAndStarterTables)
{
    struct ColourCase {
        unsigned int index;
        unsigned int colour;
        char const* name;
    };
    // Red sits in the lowest byte and blue in the third, below a top byte of 0xFF. The lookup does
    // not limit its index as the setter does: 12 gives the same white and "None" as 0, while the
    // setter would store it as 8.
    for (ColourCase const& c :
         {ColourCase{0, 0xFFFFFFFFu, "None"}, ColourCase{1, 0xFF0000FFu, "Red"}, ColourCase{3, 0xFFFF0000u, "Blue"},
          ColourCase{8, 0xFF0080FFu, "Brown"}, ColourCase{12, 0xFFFFFFFFu, "None"}}) {
        AKString name;
        EXPECT_EQ(QVObjectGetUIColorLabel(c.index, &name), c.colour) << c.index;
        EXPECT_EQ(name, AKString(c.name)) << c.index;
    }
    // The name is optional: with a null pointer the colour alone is returned.
    EXPECT_EQ(QVObjectGetUIColorLabel(2, nullptr), 0xFF00FF00u);

    struct KeyCase {
        unsigned int key;
        char const* name;
    };
    for (KeyCase const& c : {KeyCase{0, " "}, KeyCase{1, "A"}, KeyCase{26, "Z"}, KeyCase{27, ""}}) {
        // Starts as "x" so that key 27, one past the letters, proves that the name is emptied and
        // not just left untouched.
        AKString name("x");
        QVObjectGetUIStarterKeyName(c.key, &name);
        EXPECT_EQ(name, AKString(c.name)) << c.key;
    }
    QVObjectGetUIStarterKeyName(1, nullptr);
}

TEST(QVObjectPoolable, DictionaryFormReadsTheOlderRepeatKeyAndWritesTheWord)
{
    struct Case {
        char const* behaviorWord;  // null: key absent
        int repeat;                // -1: key absent
        unsigned int expected;
    };
    // The word wins over the older key: "ToggleAndBack" with a repeat of true gives 3, not 4.
    // Repeat alone gives 4 when true and 0 when false. An unknown word gives 0 and does not keep
    // the earlier 2, which only the last case does, having neither key.
    for (Case const& c : {Case{nullptr, 1, 4}, Case{nullptr, 0, 0}, Case{"ToggleAndBack", 1, 3},
                          Case{"NoSuchWord", -1, 0}, Case{nullptr, -1, 2}}) {
        PoolablePtr object = NewPoolable();
        object->SetUserUIStarterBehavior(2);  // kept when both keys are missing
        AKDictionary dictionary;
        if (c.behaviorWord != nullptr)
            dictionary.SetValue("UIStarterBehavior", AKValueSetasAKString(AKString(c.behaviorWord)));
        // A missing key and a false one are read differently, so -1 leaves the key out while 0
        // stores false.
        if (c.repeat >= 0)
            dictionary.SetValue("UIStarterRepeat", AKValueSetasBool(c.repeat != 0));
        ASSERT_EQ(object->akmInitFromDictionary(dictionary, AKReadKind::Load), 0);
        EXPECT_EQ(object->GetUIStarterBehavior(), c.expected);
    }

    PoolablePtr object = NewPoolable();
    AKDictionary older;
    older.SetValue("UIOpened", AKValueSetasBool(true));
    older.SetValue("UIStarterKey", AKValueSetasUInt(5));
    older.SetValue("UIStarterRepeat", AKValueSetasBool(true));
    older.SetValue("UIColorIndex", AKValueSetasUInt(40));  // limited when read, as by its setter
    ASSERT_EQ(object->akmInitFromDictionary(older, AKReadKind::Load), 0);
    EXPECT_TRUE(object->IsUIOpened());
    EXPECT_EQ(object->GetUIStarterKey(), 5u);
    EXPECT_EQ(object->GetUIColorLabel(), 8u);

    AKDictionary written;
    ASSERT_EQ(object->akmWriteToDictionary(written), 0);
    // The older repeat flag was read as behaviour 4, and that is written as its word. Saving
    // therefore moves the object to the newer key and drops the older one.
    EXPECT_EQ(AKValueGetasAKString(written.GetValue("UIStarterBehavior")), AKString("BackAndRepeat"));
    EXPECT_FALSE(written.ContainsKey("UIStarterRepeat"));
    EXPECT_TRUE(AKValueGetasBool(written.GetValue("UIOpened"), false));
    // The limited value is what gets saved, not the 40 that was read.
    EXPECT_EQ(AKValueGetasUInt(written.GetValue("UIColorIndex"), false), 8u);
}

TEST(QVObjectPoolable, DictionaryFormKeepsTheMidiMappings)
{
    AKValueArray patches;
    AKDictionary patch;
    patch.SetValue("ID", AKValueSetasAKString(AKString("Play")));
    patches.Push(AKValueSetasAKDictionary(patch));
    AKDictionary dictionary;
    dictionary.SetValue("MidiPatcher", AKValueSetasAKValueArray(patches));
    PoolablePtr object = NewPoolable();
    ASSERT_EQ(object->akmInitFromDictionary(dictionary, AKReadKind::Load), 0);
    AKDictionary written;
    ASSERT_EQ(object->akmWriteToDictionary(written), 0);
    EXPECT_EQ(AKValueGetasAKValueArray(written.GetValue("MidiPatcher")).Count(), 1u);

    // An object without mappings leaves the key out altogether and does not write an empty array.
    PoolablePtr plain = NewPoolable();
    AKDictionary none;
    ASSERT_EQ(plain->akmWriteToDictionary(none), 0);
    EXPECT_FALSE(none.ContainsKey("MidiPatcher"));
}

TEST(QVObjectPoolable, FileFormRoundTripsAndReinitialisesAttributesInPlace)
{
    PoolablePtr object = NewPoolable();
    // Every attribute is moved off its starting value, so one that was skipped in writing or
    // reading would show up in the copy as its default.
    object->SetUserUIOpened(true);
    object->SetUserUIStarterKey(7);
    object->SetUserUIStarterBehavior(1);
    object->SetUserUIColorLabel(6);
    std::vector<unsigned char> const bytes = FileFormOf(object.get());

    PoolablePtr copy(static_cast<TestPoolable*>(ReadFileForm(bytes, AKReadKind::Load)));
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->IsUIOpened());
    EXPECT_EQ(copy->GetUIStarterKey(), 7u);
    EXPECT_EQ(copy->GetUIStarterBehavior(), 1u);
    EXPECT_EQ(copy->GetUIColorLabel(), 6u);
    // Comparing the bytes of a second writing also covers whatever the form holds besides the four
    // attributes.
    EXPECT_EQ(FileFormOf(copy.get()), bytes);

    // Re-read in place by the history: the four attributes are values no
    // command records, kept as they are, and the UI stamp does not move.
    PoolablePtr other = NewPoolable();
    // Key 3 and label 2 differ from the 7 and 6 in the bytes, and the untouched flag and behaviour
    // differ from the stored true and 1. If the re-read took over any of the four, one of the
    // checks below would see it.
    other->SetUserUIStarterKey(3);
    other->SetUserUIColorLabel(2);
    unsigned int const stamp = other->GetUIStamp();
    AKFile file(kAKFileModeMemoryStream);
    ASSERT_EQ(file.CreateForReadWrite(), 0);
    file.Write(bytes.data(), bytes.size());
    file.SetPos(0);
    ASSERT_EQ(AKClass::ReinitObjectFromFile(other.get(), file), 0);
    EXPECT_FALSE(other->IsUIOpened());
    EXPECT_EQ(other->GetUIStarterKey(), 3u);
    EXPECT_EQ(other->GetUIStarterBehavior(), 0u);
    EXPECT_EQ(other->GetUIColorLabel(), 2u);
    EXPECT_EQ(other->GetUIStamp(), stamp);
}

// A colour label beyond the table in the file form is limited as its setter
// limits it when read from a document; a re-read in place keeps the label.
TEST(QVObjectPoolable, FileFormLimitsTheColourLabel)
{
    PoolablePtr object = NewPoolable();
    object->SetUserUIColorLabel(6);
    std::vector<unsigned char> bytes = FileFormOf(object.get());
    // The loop below changes the label by patching the last byte, so this must hold first. If the
    // form ended in another field, the test would alter that one instead.
    ASSERT_EQ(bytes.back(), 6u) << "the colour label ends the form";
    // 9 is the first value beyond the limit of 8, and 255 the largest a byte can hold.
    for (unsigned char const label : {9, 121, 255}) {
        SCOPED_TRACE(static_cast<int>(label));
        bytes.back() = label;
        PoolablePtr read(static_cast<TestPoolable*>(ReadFileForm(bytes, AKReadKind::Load)));
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->GetUIColorLabel(), 8u);

        // A new object has label 0. Since a re-read keeps the label, it must stay 0 and not become
        // the limited 8.
        PoolablePtr other = NewPoolable();
        AKFile file(kAKFileModeMemoryStream);
        ASSERT_EQ(file.CreateForReadWrite(), 0);
        file.Write(bytes.data(), bytes.size());
        file.SetPos(0);
        ASSERT_EQ(AKClass::ReinitObjectFromFile(other.get(), file), 0);
        EXPECT_EQ(other->GetUIColorLabel(), 0u);
    }
}

TEST(QVObjectPoolable, FileFormCarriesTheMidiChunkAndRefusesTruncation)
{
    PoolablePtr object = NewPoolable();
    std::vector<unsigned char> bytes = FileFormOf(object.get());
    std::vector<unsigned char> const plainBytes = bytes;
    // A 'MIDI' chunk of one empty patch count follows the attributes.
    unsigned char const chunk[] = {'M', 'I', 'D', 'I', 4, 0, 0, 0, 0, 0, 0, 0};
    // The twelve bytes are the tag, a size of 4 with its low byte first, and the four bytes of the
    // count which that size covers.
    bytes.insert(bytes.end(), std::begin(chunk), std::end(chunk));
    PoolablePtr copy(static_cast<TestPoolable*>(ReadFileForm(bytes, AKReadKind::Load)));
    ASSERT_NE(copy, nullptr);
    // A chunk with a count of zero still makes the store count as not empty, so the chunk is
    // written again and the bytes match.
    EXPECT_FALSE(copy->GetMidiStore().IsEmpty());
    EXPECT_EQ(FileFormOf(copy.get()), bytes);

    // Every cut of the form fails to load, never reading past the end.
    for (size_t size = 0; size < plainBytes.size(); ++size) {
        // The sizes run from 0 to one byte short of the full form, so the complete form, which
        // does load, is not among them.
        std::vector<unsigned char> cut(plainBytes.begin(), plainBytes.begin() + size);
        AKObject* broken = ReadFileForm(cut, AKReadKind::Load);
        EXPECT_EQ(broken, nullptr) << size;
        // Releases the object in case a cut did load, so that a failed check does not leak as
        // well.
        AKClass::DeleteObject(broken);
    }
    // A chunk size beyond the file is refused.
    std::vector<unsigned char> huge = plainBytes;
    // The size reads as 0x7FFFFFFF, the largest positive 32-bit signed value, while only four
    // bytes follow it.
    unsigned char const bad[] = {'M', 'I', 'D', 'I', 0xFF, 0xFF, 0xFF, 0x7F, 0, 0, 0, 0};
    huge.insert(huge.end(), std::begin(bad), std::end(bad));
    AKObject* refused = ReadFileForm(huge, AKReadKind::Load);
    EXPECT_EQ(refused, nullptr);
    AKClass::DeleteObject(refused);
}

}  // namespace
