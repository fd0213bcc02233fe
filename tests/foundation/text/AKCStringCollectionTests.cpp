/*
 * Checks a collection that packs C strings into one block, reached by index through a list of
 * offsets or by text through an optional map. Setup, or the constructor that takes strings, builds
 * the block, and its flag decides whether look-up by text works. Copies must own their block and
 * map, and a move leaves its source empty.
 */
#include "foundation/text/AKCStringCollection.h"
#include "foundation/text/AKStringArray.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

namespace {

// The index handed back when a look-up fails.
constexpr unsigned int kNone = 0xFFFFFFFFu;

std::vector<unsigned int> Offsets(AKCStringCollection const& c)
{
    return std::vector<unsigned int>(c.GetOffsets().begin(), c.GetOffsets().end());
}

TEST(AKCStringCollection, StringsArePackedAtMultiplesOf8)
{
    // Each string takes its length plus the terminator, rounded up to a multiple of 8. "abc" needs
    // 4 bytes and takes 8, "defghijk" needs 9 and takes 16, so the third string starts at 24 and
    // the block ends at 32. The second "abc" is stored again, not shared.
    struct Case {
        std::vector<char const*> strings;
        std::vector<unsigned int> offsets;
        unsigned int size;
    } const cases[] = {
        {{"abc", "defghijk", "abc"}, {0, 8, 24}, 32},
        {{"abcdefg", "abcdefgh", ""}, {0, 8, 24}, 32},  // 7 characters take 8 bytes, 8 take 16
        {{""}, {0}, 8},
        {{}, {}, 0},
    };
    for (Case const& c : cases) {
        AKStringArray strings;
        for (char const* s : c.strings)
            strings.Push(s);
        AKCStringCollection collection(strings, false);
        EXPECT_EQ(collection.Count(), c.strings.size());
        EXPECT_EQ(Offsets(collection), c.offsets);
        EXPECT_EQ(collection.GetBlockSize(), c.size);
        for (unsigned int i = 0; i < c.strings.size(); ++i) {
            char const* s = collection.GetStringAtIndex(i);
            ASSERT_NE(s, nullptr);
            EXPECT_STREQ(s, c.strings[i]);
            // The padding after each string is zero.
            unsigned int end = i + 1 < c.offsets.size() ? c.offsets[i + 1] : c.size;
            // Starts at the terminator and runs to the next string, or to the end of the block for
            // the last one. All strings share one block, so the first string's pointer reaches
            // each byte.
            for (unsigned int at = c.offsets[i] + static_cast<unsigned int>(std::strlen(s)); at < end; ++at)
                EXPECT_EQ(collection.GetStringAtIndex(0)[at], 0) << "byte " << at;
        }
        EXPECT_EQ(collection.GetStringAtIndex(static_cast<unsigned int>(c.strings.size())), nullptr);
    }
}

TEST(AKCStringCollection, MapGivesTheLastIndexOfAString)
{
    // "abc" stands at 0 and 2, and the later entry wins. "ab" is only the start of a stored string
    // and must not match.
    AKCStringCollection collection(AKStringArray{"abc", "defghijk", "abc"}, true);
    struct Case {
        char const* string;
        bool found;
        unsigned int index;
    } const cases[] = {
        {"abc", true, 2}, {"defghijk", true, 1}, {"ab", false, kNone}, {"", false, kNone}, {nullptr, false, kNone},
    };
    for (Case const& c : cases) {
        // Neither a valid index nor kNone, so a failed look-up that leaves the output untouched is
        // noticed.
        unsigned int index = 1234;
        EXPECT_EQ(collection.GetIndexOfString(c.string, &index), c.found) << (c.string ? c.string : "(null)");
        EXPECT_EQ(index, c.index) << (c.string ? c.string : "(null)");
    }
    EXPECT_TRUE(collection.GetIndexOfString("abc", nullptr));
}

TEST(AKCStringCollection, NoMapNoLookUp)
{
    AKCStringCollection collection;
    collection.Setup(AKStringArray{"abc"}, false);
    unsigned int index = 0;
    EXPECT_FALSE(collection.GetIndexOfString("abc", &index));
    EXPECT_EQ(index, kNone);
}

TEST(AKCStringCollection, CopiesAndMovesKeepTheirOwnBlock)
{
    AKCStringCollection original(AKStringArray{"one", "two"}, true);
    AKCStringCollection copy(original);
    EXPECT_NE(copy.GetStringAtIndex(0), original.GetStringAtIndex(0));
    original.Clear();
    EXPECT_EQ(original.Count(), 0u);
    EXPECT_EQ(original.GetBlockSize(), 0u);
    EXPECT_FALSE(original.GetIndexOfString("two", nullptr));

    unsigned int index = 0;
    // Runs after the source was cleared, so the copy's block and map must not refer to it.
    EXPECT_TRUE(copy.GetIndexOfString("two", &index));
    EXPECT_EQ(index, 1u);
    EXPECT_STREQ(copy.GetStringAtIndex(1), "two");

    AKCStringCollection moved(std::move(copy));
    EXPECT_TRUE(moved.GetIndexOfString("one", &index));
    EXPECT_EQ(index, 0u);
    AKCStringCollection copyOfMovedFrom(copy);  // the source was left empty
    EXPECT_EQ(copyOfMovedFrom.Count(), 0u);

    // Setup replaces everything, the map included.
    moved.Setup(AKStringArray{"three"}, false);
    EXPECT_EQ(moved.Count(), 1u);
    EXPECT_FALSE(moved.GetIndexOfString("three", nullptr));
}

}  // namespace
