/*
 * Checks AKDictionary from single keys up to files on disk. Small builders make values and nested
 * dictionaries, which the key tests then address by dotted paths, comparing status codes and
 * making sure a failed call changed nothing. The binary tests write a dictionary to a memory
 * stream, compare or damage the bytes and read them back. The file tests do the same in a
 * temporary folder that is made for each test and removed after it.
 */
#include "foundation/values/AKDictionary.h"
#include "foundation/files/AKFile.h"
#include "foundation/files/AKFileChunk.h"
#include "foundation/files/AKFilePath.h"
#include "foundation/files/ATNumbersLow.h"
#include "foundation/values/AKMemoryBlock.h"
#include "foundation/system/AKStatus.h"
#include "foundation/values/AKValue.h"
#include "foundation/values/AKValueArray.h"
#include "foundation/values/AKValueTyped.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace {

// --- Helpers ---

AKValue Int(long long i)
{
    AKValue v;
    v.SetasInteger(i);
    return v;
}

AKValue Str(char const* s)
{
    AKValue v;
    v.SetasAKString(AKString(s));
    return v;
}

AKValue DictValue(AKDictionary const& d)
{
    AKValue v;
    v.SetasAKDictionary(d);
    return v;
}

// The length is given so that a key can hold a NUL, at which a plain C string would end.
AKString Key(char const* bytes, unsigned int length) { return AKString(bytes, length); }

// The keys in iteration order, joined with "|".
std::string KeysOf(AKDictionary const& d)
{
    std::string keys;
    // Passing null for the value asks the iterator for the keys alone.
    AKKeyValueIterator it(d);
    AKString key;
    while (it.Next(&key, nullptr)) {
        if (!keys.empty())
            keys += "|";
        keys += key.StdString();
    }
    return keys;
}

// Runs a write function on a file held in memory and returns the bytes. It uses EXPECT because the
// ASSERT macros return without a value and so can't stand in a function that returns one.
std::vector<unsigned char> Written(std::function<int(AKFile&)> const& write)
{
    AKFile file(kAKFileModeMemoryStream);
    EXPECT_EQ(file.CreateForReadWrite(), 0);
    EXPECT_EQ(write(file), 0);
    AKMemoryBlock block;
    EXPECT_EQ(file.GetMemoryStreamDataBlock(&block), 0);
    return std::vector<unsigned char>(block.Data(), block.Data() + block.Size());
}

// Hands back the status of the read unchecked, because the corruption tests expect it to fail.
int ReadBytes(std::vector<unsigned char> const& bytes, AKDictionary* d)
{
    AKFile file(bytes.data(), static_cast<unsigned int>(bytes.size()));
    EXPECT_EQ(file.OpenForRead(), 0);
    return d->ReadFromFile(file);
}

std::vector<unsigned char> BytesOf(AKDictionary const& d)
{
    return Written([&](AKFile& f) { return d.WriteToFile(f); });
}

// A dictionary of every value kind, nested two levels.
AKDictionary EveryKind()
{
    AKDictionary leaf;
    AKValue v;
    v.SetasBool(true);
    leaf.SetValue("Bool", v);
    leaf.SetValue("Int", Int(-1234567890123LL));
    v.SetasFloat(-0.125);
    leaf.SetValue("Real", v);
    // Has a byte outside ASCII, quotes and markup characters, which must all come through the
    // binary form unchanged.
    leaf.SetValue("Text", Str("caf\x8E, \"quoted\" & <tagged>"));
    leaf.SetValue("EmptyText", Str(""));
    // The length is needed because the data starts with a zero byte.
    v.SetasBinary(AKMemoryBlock("\x00\x01\x02\xFF\x7F", 5));
    leaf.SetValue("Bytes", v);
    v.SetasBinary(AKMemoryBlock());
    // Empty text, empty data and a value of no kind are separate entries, so a form that mixed
    // them up would fail the comparison.
    leaf.SetValue("NoBytes", v);
    leaf.SetValue("Nothing", AKValue());
    AKValueArray array{Int(1), Str("two"), AKValue(), DictValue(AKDictionary())};
    v.SetasAKValueArray(array);
    leaf.SetValue("List", v);

    // Each level starts as a copy of the leaf and adds one nested dictionary. The same data can
    // then be reached as "Bytes" and as "Middle.Leaf.Bytes".
    AKDictionary middle(leaf);
    middle.SetValue("Leaf", DictValue(leaf));
    AKDictionary top(leaf);
    top.SetValue("Middle", DictValue(middle));
    return top;
}

// --- Keys ---

TEST(AKDictionaryKeys, InvalidKeysFailEveryOperation)
{
    // A path must have no empty component, and a component may hold only ASCII letters, digits and
    // underscores. The last key starts with a NUL, which ends the examination at once and leaves
    // an empty component.
    std::vector<AKString> const invalid = {
        "a..b", ".a", "a.", "", "a b", "a-b", "\x8E", "a.\x80", ".", Key("\0a", 2),
    };
    for (AKString const& key : invalid) {
        SCOPED_TRACE(key.StdString());
        AKDictionary d;
        d.SetValue("a", Int(1));
        AKDictionary const before(d);
        // Starts with a value, to show that a failed look-up empties its output instead of leaving
        // the old content.
        AKValue out = Int(9);
        EXPECT_EQ(d.SetValue(key, Int(2)), kAKErrorDictionaryInvalidKey);
        EXPECT_EQ(d.AddValue(key, Int(2)), kAKErrorDictionaryInvalidKey);
        EXPECT_EQ(d.ReplaceValue(key, Int(2)), kAKErrorDictionaryInvalidKey);
        EXPECT_EQ(d.RemoveValue(key), kAKErrorDictionaryInvalidKey);
        EXPECT_EQ(d.GetValueCopy(key, &out), kAKErrorDictionaryInvalidKey);
        EXPECT_TRUE(out.IsEmpty());
        EXPECT_FALSE(d.ContainsKey(key));
        // Compares addresses: a failed look-up returns a reference to the one shared null value.
        EXPECT_EQ(&d.GetValue(key), &kAKNullValue);
        EXPECT_TRUE(d.IsEqual(before));
    }
}

TEST(AKDictionaryKeys, ValidKeys)
{
    AKDictionary d;
    EXPECT_EQ(d.SetValue("_", Int(1)), 0);
    EXPECT_EQ(d.SetValue("A1.b_2", Int(2)), 0);
    EXPECT_TRUE(d.GetValue("A1.b_2").IsEqual(Int(2)));
    EXPECT_TRUE(d.GetValue("A1").IsAKDictionary());
    // Only the top level is counted: "_" and "A1". The entry inside "A1" doesn't add to it.
    EXPECT_EQ(d.Count(), 2u);
}

TEST(AKDictionaryKeys, NulEndsTheExaminationButBelongsToTheKey)
{
    AKDictionary d;
    // Seven bytes: "a.b", a NUL, then a blank, a dash and a dot. Nothing after the NUL is checked,
    // and the dot there doesn't split the key.
    AKString key = Key("a.b\0 -.", 7);
    EXPECT_EQ(d.SetValue(key, Int(1)), 0);
    EXPECT_TRUE(d.GetValue(key).IsEqual(Int(1)));
    AKDictionary const* a = d.GetValue("a").GetasAKDictionary();
    ASSERT_NE(a, nullptr);
    // The first dot still splits the path, and the rest, NUL and tail included, becomes the key in
    // the inner dictionary.
    EXPECT_EQ(a->GetUniqueSubKey(), Key("b\0 -.", 5));
    // "a.b" without the tail is a different key, so keys are compared by their full length.
    EXPECT_FALSE(d.ContainsKey("a.b"));
}

// --- The outcome table ---

enum class Op { Get, Set, Add, Replace, Remove };

// One row: an operation, the key it gets and the status it must return on a fresh fixture.
struct OutcomeCase {
    char const* situation;
    char const* key;
    Op op;
    int status;
};

// {"n": 1, "d": {"x": 2}}
AKDictionary OutcomeFixture()
{
    // "n" stands for an entry that can't be descended into, and "d" for one that can, with "x" as
    // its existing last component.
    AKDictionary inner;
    inner.SetValue("x", Int(2));
    AKDictionary d;
    d.SetValue("n", Int(1));
    d.SetValue("d", DictValue(inner));
    return d;
}

TEST(AKDictionaryKeys, OutcomeTable)
{
    // Set and Add create what is missing, whereas Get, Replace and Remove report an unknown key. A
    // middle entry that isn't a dictionary is an invalid key, except for Add, which gives the same
    // status as for an entry that already exists.
    std::vector<OutcomeCase> const cases = {
        {"middle missing", "m.x", Op::Get, kAKErrorDictionaryUnknownKey},
        {"middle missing", "m.x", Op::Set, 0},
        {"middle missing", "m.x", Op::Add, 0},
        {"middle missing", "m.x", Op::Replace, kAKErrorDictionaryUnknownKey},
        {"middle missing", "m.x", Op::Remove, kAKErrorDictionaryUnknownKey},
        {"middle not a dictionary", "n.x", Op::Get, kAKErrorDictionaryInvalidKey},
        {"middle not a dictionary", "n.x", Op::Set, kAKErrorDictionaryInvalidKey},
        {"middle not a dictionary", "n.x", Op::Add, kAKErrorDictionaryCantAddKey},
        {"middle not a dictionary", "n.x", Op::Replace, kAKErrorDictionaryInvalidKey},
        {"middle not a dictionary", "n.x", Op::Remove, kAKErrorDictionaryInvalidKey},
        {"deeper through a non-dictionary", "n.x.y", Op::Set, kAKErrorDictionaryInvalidKey},
        {"last missing", "d.y", Op::Get, kAKErrorDictionaryUnknownKey},
        {"last missing", "d.y", Op::Set, 0},
        {"last missing", "d.y", Op::Add, 0},
        {"last missing", "d.y", Op::Replace, kAKErrorDictionaryUnknownKey},
        {"last missing", "d.y", Op::Remove, kAKErrorDictionaryUnknownKey},
        {"last exists", "d.x", Op::Get, 0},
        {"last exists", "d.x", Op::Set, 0},
        {"last exists", "d.x", Op::Add, kAKErrorDictionaryCantAddKey},
        {"last exists", "d.x", Op::Replace, 0},
        {"last exists", "d.x", Op::Remove, 0},
        {"one component missing", "z", Op::Get, kAKErrorDictionaryUnknownKey},
        {"one component missing", "z", Op::Set, 0},
        {"one component missing", "z", Op::Add, 0},
        {"one component missing", "z", Op::Replace, kAKErrorDictionaryUnknownKey},
        {"one component missing", "z", Op::Remove, kAKErrorDictionaryUnknownKey},
        {"one component exists", "n", Op::Add, kAKErrorDictionaryCantAddKey},
        {"one component exists", "n", Op::Replace, 0},
        {"one component exists", "n", Op::Remove, 0},
    };
    AKValue const written = Str("new");
    for (OutcomeCase const& c : cases) {
        SCOPED_TRACE(std::string(c.situation) + " " + c.key + " op " + std::to_string(static_cast<int>(c.op)));
        // A fresh fixture for each row, since several operations change it.
        AKDictionary d = OutcomeFixture();
        AKDictionary const before(d);
        int status = 0;
        AKValue out = Int(77);
        switch (c.op) {
        case Op::Get:
            status = d.GetValueCopy(c.key, &out);
            // The three ways to look up must agree: the status, ContainsKey, and whether GetValue
            // returns the shared null value.
            EXPECT_EQ(d.ContainsKey(c.key), status == 0);
            EXPECT_EQ(&d.GetValue(c.key) == &kAKNullValue, status != 0);
            EXPECT_EQ(out.IsEmpty(), status != 0);
            break;
        case Op::Set:
            status = d.SetValue(c.key, written);
            break;
        case Op::Add:
            status = d.AddValue(c.key, written);
            break;
        case Op::Replace:
            status = d.ReplaceValue(c.key, written);
            break;
        case Op::Remove:
            status = d.RemoveValue(c.key);
            break;
        }
        EXPECT_EQ(status, c.status);
        if (status != 0 || c.op == Op::Get) {
            // A failing operation (and any look-up) changes nothing.
            EXPECT_TRUE(d.IsEqual(before));
        } else if (c.op == Op::Remove) {
            EXPECT_FALSE(d.ContainsKey(c.key));
            // The count covers the top level only. Removing "n" takes it from 2 to 1, but removing
            // "d.x" leaves it at 2, so one is added only for keys without a dot.
            EXPECT_EQ(d.Count() + (std::string(c.key).find('.') == std::string::npos ? 1 : 0), before.Count());
        } else {
            EXPECT_TRUE(d.GetValue(c.key).IsEqual(written));
        }
    }
}

TEST(AKDictionaryKeys, EntryInTheWayIsNeverOverwritten)
{
    AKDictionary d = OutcomeFixture();
    AKDictionary const before(d);
    // "d.x" holds an integer, so nothing can be stored below it. Creating the path anyway would
    // throw that integer away.
    EXPECT_EQ(d.SetValue("d.x.deeper", Str("lost?")), kAKErrorDictionaryInvalidKey);
    EXPECT_EQ(d.ReplaceValue("n.x", Str("lost?")), kAKErrorDictionaryInvalidKey);
    EXPECT_TRUE(d.IsEqual(before));
    EXPECT_TRUE(d.GetValue("d.x").IsEqual(Int(2)));
    EXPECT_TRUE(d.GetValue("n").IsEqual(Int(1)));
}

TEST(AKDictionaryKeys, SetCreatesTheDictionariesOfAPath)
{
    AKDictionary d;
    // Both "x" and "x.y" are missing and are created as dictionaries on the way to "z".
    EXPECT_EQ(d.SetValue("x.y.z", Int(5)), 0);
    EXPECT_EQ(d.Count(), 1u);
    EXPECT_TRUE(d.GetValue("x").IsAKDictionary());
    EXPECT_TRUE(d.GetValue("x.y").IsAKDictionary());
    EXPECT_TRUE(d.GetValue("x.y.z").IsEqual(Int(5)));

    EXPECT_EQ(d.AddValue("x.y.z", Int(6)), kAKErrorDictionaryCantAddKey);
    EXPECT_TRUE(d.GetValue("x.y.z").IsEqual(Int(5)));
    // Replace doesn't create the entry it fails to find, as the next check confirms.
    EXPECT_EQ(d.ReplaceValue("x.w", Int(6)), kAKErrorDictionaryUnknownKey);
    EXPECT_FALSE(d.ContainsKey("x.w"));

    // Removing a dictionary takes its content along, so "x.y.z" is gone too. The parent "x" stays,
    // although it is now empty.
    EXPECT_EQ(d.RemoveValue("x.y"), 0);
    EXPECT_TRUE(d.GetValue("x").IsAKDictionary());
    EXPECT_FALSE(d.ContainsKey("x.y.z"));
    EXPECT_EQ(d.RemoveValue("x.y"), kAKErrorDictionaryUnknownKey);
}

TEST(AKDictionaryKeys, StoringAValueOfTheSameDictionary)
{
    AKDictionary d;
    d.SetValue("a.b", Int(1));
    // The value stored is a copy of "a" taken before "a" changes.
    EXPECT_EQ(d.SetValue("a.c", d.GetValue("a")), 0);
    EXPECT_TRUE(d.GetValue("a.c.b").IsEqual(Int(1)));
    // The source lies inside the entry being replaced. It has to be taken before the old "a" is
    // released, or the reference would point to freed memory.
    EXPECT_EQ(d.SetValue("a", d.GetValue("a.c.b")), 0);
    EXPECT_TRUE(d.GetValue("a").IsEqual(Int(1)));
    EXPECT_EQ(d.Count(), 1u);

    AKValue holder = DictValue(d);
    // The output is the very value that owns the dictionary being read. Storing the result
    // destroys that dictionary, so the entry must be copied out first.
    EXPECT_EQ(holder.GetasAKDictionary()->GetValueCopy("a", &holder), 0);
    EXPECT_TRUE(holder.IsEqual(Int(1)));
}

// Values handed over are stored as they are, not copied: the very objects
// they held end up in the dictionary. A refused key leaves them with the caller.
TEST(AKDictionaryKeys, ValuesHandedOverAreStoredWithoutACopy)
{
    AKDictionary inner;
    inner.SetValue("b", Int(1));
    AKValue value;
    value.SetasAKDictionary(std::move(inner));
    // The address of the dictionary inside the value. If the same address turns up in the
    // destination, nothing was copied on the way.
    AKDictionary const* const held = value.GetasAKDictionary();
    EXPECT_TRUE(inner.IsEmpty());

    AKDictionary d;
    EXPECT_EQ(d.SetValue("x.y", std::move(value)), 0) << "the path is created";
    EXPECT_EQ(d.GetValue("x.y").GetasAKDictionary(), held);
    EXPECT_TRUE(d.GetValue("x.y.b").IsEqual(Int(1)));
    // The value that was moved from is left empty, not just in some unspecified state.
    EXPECT_TRUE(value.IsEmpty());

    AKValueArray array;
    array.Push(Str("s"));
    AKValue list = AKValueSetasAKValueArray(std::move(array));
    AKValueArray const* const heldArray = list.GetasAKValueArray();
    // The old entry is a dictionary and the new one an array, so a replacement may also change the
    // kind.
    EXPECT_EQ(d.SetValue("x.y", std::move(list)), 0) << "an entry is replaced";
    EXPECT_EQ(d.GetValue("x.y").GetasAKValueArray(), heldArray);
    EXPECT_EQ(d.Count(), 1u);

    AKValue kept = Str("kept");
    // The key is refused before the value is taken, so the caller still owns it and can use it
    // again in the next call.
    EXPECT_EQ(d.SetValue("x..z", std::move(kept)), kAKErrorDictionaryInvalidKey);
    EXPECT_TRUE(kept.IsEqual(Str("kept")));
    // This key is well formed and fails only on the way down, because "x.y" now holds an array.
    // The value must survive this later failure as well.
    EXPECT_EQ(d.SetValue("x.y.q", std::move(kept)), kAKErrorDictionaryInvalidKey) << "x.y is no dictionary";
    EXPECT_TRUE(kept.IsEqual(Str("kept")));
}

// --- Whole dictionaries ---

TEST(AKDictionary, MergeWithAndWithoutReplacing)
{
    AKDictionary other;
    other.SetValue("a", Int(1));
    other.SetValue("b", Int(2));
    AKDictionary base;
    base.SetValue("b", Int(3));
    base.SetValue("c", Int(4));

    AKDictionary replaced(base);
    // "b" exists on both sides; with true the incoming 2 replaces the 3.
    replaced.Merge(other, true);
    AKDictionary expected;
    expected.SetValue("a", Int(1));
    expected.SetValue("b", Int(2));
    expected.SetValue("c", Int(4));
    EXPECT_TRUE(replaced.IsEqual(expected));

    AKDictionary kept(base);
    kept.Merge(other, false);
    // The expected dictionary is reused. With false the old 3 stays, and only the missing "a" is
    // added.
    expected.SetValue("b", Int(3));
    EXPECT_TRUE(kept.IsEqual(expected));
    EXPECT_EQ(other.Count(), 2u);

    // Nested dictionaries are taken whole, not merged.
    AKDictionary nestedA;
    nestedA.SetValue("n.x", Int(1));
    AKDictionary nestedB;
    nestedB.SetValue("n.y", Int(2));
    // Both have a dictionary under "n". The incoming one replaces it as a single value, so "n.x"
    // is lost and only "n.y" remains.
    nestedA.Merge(nestedB, true);
    EXPECT_FALSE(nestedA.ContainsKey("n.x"));
    EXPECT_TRUE(nestedA.ContainsKey("n.y"));

    // Source and target are the same object here, so the merge must not be upset by changes to
    // what it is walking through.
    kept.Merge(kept, true);
    kept.Merge(kept, false);
    EXPECT_TRUE(kept.IsEqual(expected));
}

TEST(AKDictionary, IteratorWalksKeysInByteOrder)
{
    AKDictionary d;
    d.SetValue("b", Int(2));
    d.SetValue("a", Int(1));
    d.SetValue("C", Int(3));
    AKKeyValueIterator it(d);
    AKString key;
    AKValue value;
    // "C" comes before "a" because its byte, 0x43, is smaller than 0x61: the order knows nothing
    // of letter case.
    ASSERT_TRUE(it.Next(&key, &value));
    EXPECT_EQ(key, AKString("C"));
    EXPECT_TRUE(value.IsEqual(Int(3)));
    ASSERT_TRUE(it.Next(&key, &value));
    EXPECT_EQ(key, AKString("a"));
    ASSERT_TRUE(it.Next(nullptr, &value));
    EXPECT_TRUE(value.IsEqual(Int(2)));
    // At the end both outputs are emptied, so the last entry can't be taken for another one.
    EXPECT_FALSE(it.Next(&key, &value));
    EXPECT_TRUE(key.IsEmpty());
    EXPECT_TRUE(value.IsEmpty());
    // Asking again after the end is allowed and still gives false.
    EXPECT_FALSE(it.Next(nullptr, nullptr));

    AKDictionary order;
    order.SetValue("a", Int(0));
    order.SetValue("_", Int(0));
    order.SetValue("Z", Int(0));
    order.SetValue("ab", Int(0));
    order.SetValue("9", Int(0));
    // By byte value digits come first, then capitals, the underscore and small letters. A key that
    // is the start of another comes before it, as "a" before "ab".
    EXPECT_EQ(KeysOf(order), "9|Z|_|a|ab");

    AKKeyValueIterator empty(kAKNullDictionary);
    // Both pointers start out set, to show that the call clears them at the end instead of leaving
    // them alone.
    AKString const* keyInPlace = &key;
    AKValue const* valueInPlace = &value;
    EXPECT_FALSE(empty.NextInPlace(&keyInPlace, &valueInPlace));
    EXPECT_EQ(keyInPlace, nullptr);
    EXPECT_EQ(valueInPlace, nullptr);
}

TEST(AKDictionary, CountsCopiesAndUniqueSubKey)
{
    AKDictionary d;
    EXPECT_TRUE(d.IsEmpty());
    EXPECT_EQ(d.GetUniqueSubKey(), AKString());
    d.SetValue("only.inner", Int(1));
    // The answer is the single key at the top level, not the whole path. With no entry or with
    // two, as checked above and below, it is an empty string.
    EXPECT_EQ(d.GetUniqueSubKey(), AKString("only"));
    d.SetValue("second", Int(2));
    EXPECT_EQ(d.GetUniqueSubKey(), AKString());
    EXPECT_EQ(d.Count(), 2u);

    AKDictionary copy(d);
    // The change is made in a nested dictionary, so it would show through in the original if
    // copies shared their inner levels.
    copy.SetValue("only.inner", Int(9));
    EXPECT_TRUE(d.GetValue("only.inner").IsEqual(Int(1)));
    EXPECT_FALSE(copy.IsEqual(d));

    copy.Swap(&d);
    EXPECT_TRUE(d.GetValue("only.inner").IsEqual(Int(9)));
    // Assigning a dictionary to itself must not clear it first.
    d.Assign(d);
    EXPECT_EQ(d.Count(), 2u);
    d.Clear();
    EXPECT_TRUE(d.IsEmpty());
    EXPECT_TRUE(kAKNullDictionary.IsEmpty());
}

// --- Binary form ---

TEST(AKDictionaryChunk, GoldenBytesOfOneInteger)
{
    AKDictionary d;
    d.SetValue("a", Int(1));
    // The length 0x1C is 28 and counts what follows it: 4 bytes for the count, 8 for the key and
    // 16 for the value. Numbers are stored with the low byte first. The key's length is 4 because
    // it includes the zeros that fill "a" up to four bytes.
    std::vector<unsigned char> const expected = {
        'd', 'i', 'c', 't', 0x1C, 0, 0, 0, 1, 0, 0, 0,  // header, count
        4,   0,   0,   0,   'a',  0, 0, 0,              // key
        'i', 'n', 't', 'g', 8,    0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0,
    };
    EXPECT_EQ(BytesOf(d), expected);
    AKDictionary read;
    EXPECT_EQ(ReadBytes(expected, &read), 0);
    EXPECT_TRUE(read.IsEqual(d));

    // With no entries the length is 4, for the count alone.
    std::vector<unsigned char> const empty = {'d', 'i', 'c', 't', 4, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(BytesOf(AKDictionary()), empty);
}

TEST(AKDictionaryChunk, RoundTripOfEveryKindNestedTwoLevels)
{
    AKDictionary const original = EveryKind();
    std::vector<unsigned char> bytes = BytesOf(original);
    AKDictionary read;
    // An entry that the bytes don't have; it must be gone afterwards, since reading replaces the
    // content instead of adding to it.
    read.SetValue("stale", Int(1));
    EXPECT_EQ(ReadBytes(bytes, &read), 0);
    EXPECT_TRUE(read.IsEqual(original));
    EXPECT_FALSE(read.ContainsKey("stale"));
    EXPECT_TRUE(read.GetValue("Middle.Leaf.Bytes").IsEqual(original.GetValue("Bytes")));

    // Equal dictionaries built in another order give identical bytes.
    AKDictionary rebuilt;
    std::vector<std::pair<AKString, AKValue>> entries;
    AKKeyValueIterator it(original);
    AKString key;
    AKValue value;
    while (it.Next(&key, &value))
        entries.emplace_back(key, value);
    // Inserts the entries from last to first. The bytes depend on the sorted key order alone, so
    // the history of a dictionary can't change its file.
    for (auto e = entries.rbegin(); e != entries.rend(); ++e)
        rebuilt.SetValue(e->first, e->second);
    EXPECT_EQ(BytesOf(rebuilt), bytes);
    EXPECT_EQ(BytesOf(read), bytes);
}

// A 'dict' chunk of raw entries, keys written as given.
std::vector<unsigned char> RawDictionary(std::vector<std::pair<AKString, AKValue>> const& entries)
{
    return Written([&](AKFile& f) {
        AKFileChunk chunk(0x64696374);
        // After a failure the status stays set, and each following step is skipped, so the first
        // error is the one returned.
        int status = AKFileWriteChunkHeader(f, chunk);
        status = status ? status : AKFileWriteUInt32(f, static_cast<unsigned int>(entries.size()));
        for (auto const& e : entries) {
            status = status ? status : AKFileWriteAKString(f, e.first);
            status = status ? status : e.second.WriteToFile(f);
        }
        // The chunk is completed last, once all the entries have been written.
        return status ? status : AKFileWriteChunkComplete(f, chunk);
    });
}

TEST(AKDictionaryChunk, StoredKeysAreKeptAsTheyAre)
{
    // The bytes are written by hand because SetValue would refuse "a b" and could never store "k"
    // twice.
    std::vector<unsigned char> bytes = RawDictionary({{"a b", Int(1)}, {"k", Int(2)}, {"k", Int(3)}});
    AKDictionary d;
    EXPECT_EQ(ReadBytes(bytes, &d), 0);
    EXPECT_EQ(d.Count(), 2u);
    // The entry is there, but a look-up checks its key first and refuses the blank. Only the
    // iterator can reach it.
    EXPECT_EQ(&d.GetValue("a b"), &kAKNullValue);
    AKKeyValueIterator it(d);
    AKString key;
    AKValue value;
    ASSERT_TRUE(it.Next(&key, &value));
    EXPECT_EQ(key, AKString("a b"));
    EXPECT_TRUE(value.IsEqual(Int(1)));
    // The later of two equal keys wins.
    EXPECT_TRUE(d.GetValue("k").IsEqual(Int(3)));
}

TEST(AKDictionaryChunk, CorruptLengthsFailCleanly)
{
    std::vector<unsigned char> good = BytesOf(EveryKind());
    struct Corruption {
        char const* name;
        size_t offset;
        // Written over the valid bytes from the given offset on; the rest stays intact.
        std::vector<unsigned char> bytes;
        int status;
    };
    // The offsets follow the layout of the chunk: the signature at 0, the count at 8 after the
    // length, and the length of the first key at 12.
    std::vector<Corruption> const cases = {
        {"count far beyond the file", 8, {0xFF, 0xFF, 0xFF, 0x0F}, kAKErrorFileCantRead},
        {"first key length far beyond the file", 12, {0xF0, 0xFF, 0xFF, 0x7F}, kAKErrorFileCantRead},
        {"wrong signature", 0, {'d', 'i', 'c', 'x'}, kAKErrorChunkUnknownSignature},
    };
    for (Corruption const& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<unsigned char> bytes = good;
        std::copy(c.bytes.begin(), c.bytes.end(), bytes.begin() + static_cast<long>(c.offset));
        LogCapture log;
        AKDictionary d;
        // Lets the test see that a failed read also drops what the dictionary held before.
        d.SetValue("previous", Int(1));
        EXPECT_EQ(ReadBytes(bytes, &d), c.status);
        EXPECT_TRUE(d.IsEmpty());
        EXPECT_FALSE(log.Lines().empty());
    }
    // Every cut of the file fails and leaves the dictionary empty.
    LogCapture log;
    // Runs from an empty file up to one that lacks just its last byte, so the data ends once at
    // each possible place in the chunk.
    for (size_t length = 0; length < good.size(); ++length) {
        std::vector<unsigned char> cut(good.begin(), good.begin() + static_cast<long>(length));
        AKDictionary d;
        EXPECT_NE(ReadBytes(cut, &d), 0) << "cut at " << length;
        EXPECT_TRUE(d.IsEmpty());
    }
}

TEST(AKDictionaryChunk, SkipMovesPastTheChunk)
{
    std::vector<unsigned char> bytes = BytesOf(EveryKind());
    // One byte more than the chunk, so that stopping right behind the chunk differs from running
    // to the end of the file.
    bytes.push_back(0xAB);
    AKFile file(bytes.data(), static_cast<unsigned int>(bytes.size()));
    ASSERT_EQ(file.OpenForRead(), 0);
    EXPECT_EQ(AKDictionary::SkipFromFile(file), 0);
    unsigned long long pos = 0;
    file.GetPos(&pos);
    EXPECT_EQ(pos, bytes.size() - 1);
}

// --- Binary dictionary files ---

class AKDictionaryFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // An array and not a pointer to the literal, because mkdtemp writes the chosen name over
        // the X characters.
        char pattern[] = "/tmp/akdict-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        fDir = pattern;
    }
    void TearDown() override
    {
        // The folder must be empty before rmdir can remove it. The names come from the folder
        // itself, so files left behind by a failed save are deleted too.
        for (std::string const& name : Names())
            std::remove((fDir + "/" + name).c_str());
        ::rmdir(fDir.c_str());
    }

    std::string Path(char const* name) const { return fDir + "/" + name; }

    // Used to check that saving leaves nothing but the wanted file. The order is the one readdir
    // gives, which isn't sorted, so a list of several names shouldn't be compared directly.
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        if (DIR* dir = ::opendir(fDir.c_str())) {
            while (dirent* entry = ::readdir(dir)) {
                std::string name = entry->d_name;
                // These two entries are the folder itself and its parent, not files in it.
                if (name != "." && name != "..")
                    names.push_back(name);
            }
            ::closedir(dir);
        }
        return names;
    }

    static std::string Content(std::string const& path)
    {
        // Binary mode, because the content is compared byte for byte.
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    std::string fDir;
};

TEST_F(AKDictionaryFileTest, SaveAndLoadRoundTrip)
{
    AKDictionary const original = EveryKind();
    AKFilePath path(Path("Presets"));
    EXPECT_EQ(original.SaveToBinFile(path), 0);
    std::string content = Content(Path("Presets"));
    std::vector<unsigned char> bytes = BytesOf(original);
    // The file is exactly the chunk, with nothing before or after it.
    EXPECT_EQ(content, std::string(bytes.begin(), bytes.end()));
    EXPECT_EQ(Names(), std::vector<std::string>{"Presets"});

    AKDictionary loaded;
    EXPECT_EQ(loaded.LoadFromBinFile(path), 0);
    EXPECT_TRUE(loaded.IsEqual(original));

    // Saving again replaces the file whole and keeps its permissions.
    ASSERT_EQ(::chmod(Path("Presets").c_str(), 0600), 0);
    AKDictionary small;
    small.SetValue("a", Int(1));
    EXPECT_EQ(small.SaveToBinFile(path), 0);
    // 8 bytes of signature and length plus the 28 that the length counts. The larger content saved
    // before must leave no tail.
    EXPECT_EQ(Content(Path("Presets")).size(), 36u);
    struct stat info;
    ASSERT_EQ(::stat(Path("Presets").c_str(), &info), 0);
    // The mode was narrowed to 0600 above; a new file put in its place with default permissions
    // would fail here.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(Names().size(), 1u);
}

TEST_F(AKDictionaryFileTest, LoadFailures)
{
    LogCapture log;
    AKDictionary d;
    d.SetValue("kept", Int(1));
    EXPECT_EQ(d.LoadFromBinFile(AKFilePath(Path("missing"))), kAKErrorFileCantOpen);
    // Failing to open the file also empties the dictionary, so old content can't pass for loaded
    // content.
    EXPECT_TRUE(d.IsEmpty());

    {
        // The inner scope closes the stream, so the bytes are on disk before the load.
        std::ofstream out(Path("garbage"), std::ios::binary);
        // A valid signature followed by a length and a count with all bits set, far more than the
        // twelve bytes of the file can hold.
        out << "dict\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF";
    }
    d.SetValue("kept", Int(1));
    EXPECT_EQ(d.LoadFromBinFile(AKFilePath(Path("garbage"))), kAKErrorFileCantRead);
    EXPECT_TRUE(d.IsEmpty());
}

TEST_F(AKDictionaryFileTest, SaveIntoAMissingFolderFails)
{
    LogCapture log;
    AKDictionary d;
    d.SetValue("a", Int(1));
    EXPECT_NE(d.SaveToBinFile(AKFilePath(Path("no-such-folder/Presets"))), 0);
    EXPECT_FALSE(log.Lines().empty());
    // No part of the path is created, neither the missing folder nor a file beside it.
    EXPECT_TRUE(Names().empty());
}

TEST_F(AKDictionaryFileTest, FailedSaveLeavesTheExistingFileIntact)
{
    AKDictionary previous;
    previous.SetValue("a", Int(1));
    AKFilePath path(Path("Presets"));
    ASSERT_EQ(previous.SaveToBinFile(path), 0);
    std::string const before = Content(Path("Presets"));

    AKDictionary big;
    AKValue v;
    // 256 KiB, well over the limit set below, so the write can't finish.
    std::vector<unsigned char> bytes(256 * 1024, 0x5A);
    v.SetasBinary(AKMemoryBlock(bytes.data(), static_cast<unsigned int>(bytes.size())));
    big.SetValue("State", v);

    // Files of this process may not grow past 4 KiB: the write of the new
    // content fails half-way (as on a full disk).
    struct rlimit saved;
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct sigaction ignore = {}, previousAction = {};
    // By default SIGXFSZ ends the process. When it is ignored, the write past the limit fails with
    // an error that the save can report.
    ignore.sa_handler = SIG_IGN;
    ASSERT_EQ(::sigaction(SIGXFSZ, &ignore, &previousAction), 0);
    struct rlimit limited = saved;
    // Only the soft limit is lowered. The hard one stays, as a process without privileges couldn't
    // raise it again for the restore.
    limited.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    int status = 0;
    {
        // The capture ends before the limit and the signal action are restored, and both are back
        // before the results are checked.
        LogCapture log;
        status = big.SaveToBinFile(path);
        EXPECT_FALSE(log.Lines().empty());
    }
    ::setrlimit(RLIMIT_FSIZE, &saved);
    ::sigaction(SIGXFSZ, &previousAction, nullptr);

    EXPECT_EQ(status, kAKErrorFileCantWrite);
    // The old content is complete, so the new bytes can't have been written over it directly.
    EXPECT_EQ(Content(Path("Presets")), before);
    // The half-written data must not stay behind under another name either.
    EXPECT_EQ(Names(), std::vector<std::string>{"Presets"});
    AKDictionary loaded;
    EXPECT_EQ(loaded.LoadFromBinFile(path), 0);
    EXPECT_TRUE(loaded.IsEqual(previous));
}

TEST_F(AKDictionaryFileTest, SaveOverAFolderFailsAndLeavesIt)
{
    ASSERT_EQ(::mkdir(Path("Presets").c_str(), 0755), 0);
    LogCapture log;
    AKDictionary d;
    d.SetValue("a", Int(1));
    // A file can't take the place of a folder. The save reports a write error, and the folder is
    // still the only entry afterwards.
    EXPECT_EQ(d.SaveToBinFile(AKFilePath(Path("Presets"))), kAKErrorFileCantWrite);
    EXPECT_EQ(Names(), std::vector<std::string>{"Presets"});
    ::rmdir(Path("Presets").c_str());
}

}  // namespace
