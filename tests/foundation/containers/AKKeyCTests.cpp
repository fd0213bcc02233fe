/*
 * Checks two fixed-size text keys, one with room for 15 characters and one with room for 7. Text
 * goes in through a constructor or Set and is read back as a C string, a length or raw 64-bit
 * words. The checks depend on one another: equality over whole words can only work if cut text and
 * unused bytes always leave the same bit pattern.
 */
#include "foundation/containers/AKKeyCWords.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(AKKeyC, TextIsCutToTheKeysRoom)
{
    struct Case {
        char const* text;
        std::string key15;
        std::string key7;
    } const cases[] = {
        {"", "", ""},
        {nullptr, "", ""},
        {"player", "player", "player"},
        {"sequence", "sequence", "sequenc"},
        {"0123456789abcde", "0123456789abcde", "0123456"},
        {"0123456789abcdefXYZ", "0123456789abcde", "0123456"},
    };
    for (Case const& c : cases) {
        // Streaming a null char pointer is undefined, so the message uses a substitute while the
        // keys still get the real null.
        char const* name = c.text ? c.text : "(null)";
        AKKeyC15 key15(c.text);
        AKKeyC7 key7(c.text);
        EXPECT_EQ(key15.c_str(), c.key15) << name;
        EXPECT_EQ(key15.Length(), c.key15.size()) << name;
        EXPECT_EQ(key7.c_str(), c.key7) << name;
        EXPECT_EQ(key15.IsEmpty(), c.key15.empty()) << name;
    }
}

TEST(AKKeyC, KeysCompareAsWholeWords)
{
    struct Case {
        char const* a;
        char const* b;
        bool equal;
    } const cases[] = {
        {"player", "player", true},
        {"player", "Player", false},                      // case-sensitive
        {"player", "players", false},                     // a prefix is not equal
        {"0123456789abcde", "0123456789abcdX", false},    // differs in the second word only
        {"0123456789abcdeXYZ", "0123456789abcde", true},  // both cut to 15
        {"", nullptr, true},
    };
    for (Case const& c : cases) {
        EXPECT_EQ(AKKeyC15(c.a) == AKKeyC15(c.b), c.equal) << (c.a ? c.a : "") << " / " << (c.b ? c.b : "");
        EXPECT_EQ(AKKeyC15(c.a) != AKKeyC15(c.b), !c.equal);
    }
    // Both texts are cut to "abcdefg", so the differing eighth character does not count.
    EXPECT_TRUE(AKKeyC7("abcdefgh") == AKKeyC7("abcdefgX"));
    EXPECT_FALSE(AKKeyC7("abc") == AKKeyC7("abd"));
}

TEST(AKKeyC, LayoutIsZeroPaddedBytesInOrder)
{
    AKKeyC7 key("ab");
    // 'a' is 0x61 and 'b' is 0x62; the six bytes above them must be zero.
    EXPECT_EQ(key.GetWord(0), 0x6261ULL);  // first character in the lowest byte
    // The literals join into ten characters: eight fill word 0, and 'i' (0x69) and 'j' (0x6A)
    // start word 1.
    AKKeyC15 key15("abcdefgh"
                   "ij");
    EXPECT_EQ(key15.GetWord(1), 0x6A69ULL);

    // Copying a text of a given length stops at that length or at a NUL.
    AKKeyC15 part("players", 6);
    EXPECT_EQ(part, AKKeyC15("player"));
    // Length 5 spans the embedded NUL, so here the NUL ends the copy, not the length.
    AKKeyC15 nul("ab\0cd", 5);
    EXPECT_EQ(nul, AKKeyC15("ab"));

    // Reusing a key clears what a longer text left behind.
    AKKeyC15 reused("sequence");
    reused.Set("seq");
    EXPECT_EQ(reused, AKKeyC15("seq"));
    // The raw word is compared too, so stale bytes show up even if equality were to ignore them.
    EXPECT_EQ(reused.GetWord(0), AKKeyC15("seq").GetWord(0));
}

TEST(AKKeyC, NullKeysAreEmpty)
{
    EXPECT_TRUE(kAKNullKeyC7.IsEmpty());
    EXPECT_TRUE(kAKNullKeyC15.IsEmpty());
    EXPECT_EQ(kAKNullKeyC15.GetWord(0), 0ULL);
    EXPECT_EQ(kAKNullKeyC15.GetWord(1), 0ULL);
    // Compares addresses: both names must refer to one object, not merely to equal keys.
    EXPECT_EQ(&kAKNullKeyC15, &AKNullKeyC15Shared());
    EXPECT_EQ(kAKNullKeyC15, AKKeyC15(""));
}

}  // namespace
