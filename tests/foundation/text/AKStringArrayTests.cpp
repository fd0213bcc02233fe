/*
 * Tests of the string list that splitting yields and joining consumes. Text passes through
 * SplitToArray into an AKStringArray, and ConcatToString or BuildFromArray turns a list back into
 * text. ToVector copies a list into standard strings, so that a single comparison checks count,
 * order and content. The other tests fill lists from C string arrays, change case in place and
 * look at the shared empty array.
 */
#include "foundation/text/AKStringArray.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> ToVector(AKStringArray const& array)
{
    std::vector<std::string> result;
    for (AKString const& s : array)
        result.push_back(s.StdString());
    return result;
}

using Strings = std::vector<std::string>;

}  // namespace

// A null separator or trim argument selects a default set: the rows show comma and semicolon
// splitting, and space, tab, CR and LF being trimmed. An empty argument switches that step off
// instead. Empty text gives no pieces, while text of trim bytes alone gives one empty piece.
TEST(AKStringArray, SplitToArray)
{
    struct Case {
        char const* text;
        char const* separators;
        char const* trims;
        Strings expected;
    } const cases[] = {
        {"a, b,,c,", nullptr, nullptr, {"a", "b", "", "c", ""}},  // a final separator yields a final empty piece
        {",x", nullptr, nullptr, {"", "x"}},
        {" x ; y ", nullptr, nullptr, {"x", "y"}},
        {"", nullptr, nullptr, {}},
        {" \t\r\n ", nullptr, nullptr, {""}},  // a piece of trim bytes only is empty
        {"a b|c", "|", "", {"a b", "c"}},      // an empty trim set trims nothing
        {" a , b ", "", nullptr, {"a , b"}},   // an empty separator set: one piece
        {"1:2::3", ":", nullptr, {"1", "2", "", "3"}},
        {"-a-:-b-", ":", "-", {"a", "b"}},
        {"a\nb", "\n", " ", {"a", "b"}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ToVector(AKString(c.text).SplitToArray(c.separators, c.trims)), c.expected);
    }
}

TEST(AKStringArray, SplitNeverTreatsNulAsSeparator)
{
    // The explicit length 5 keeps the NUL inside the text, since a plain C string would end after
    // "a". The first piece is then the three bytes a, NUL, b.
    AKString const text(std::string("a\0b,c", 5));
    AKStringArray const pieces = text.SplitToArray(nullptr, nullptr);
    ASSERT_EQ(pieces.Count(), 2u);
    EXPECT_EQ(pieces[0].Length(), 3u);
    EXPECT_EQ(pieces[1], AKString("c"));
}

// A separator goes in only once the result holds something. For "a", "", "b" it grows as "a",
// "a,", "a,,b", but for "", "a", "b" the first comma is never written.
TEST(AKStringArray, ConcatSkipsSeparatorWhileResultIsEmpty)
{
    struct Case {
        Strings items;
        char const* separator;
        char const* expected;
    } const cases[] = {
        {{"", "a", "b"}, ",", "a,b"},  // leading empty items add no separator
        {{"a", "", "b"}, ",", "a,,b"}, {{"a", "b", ""}, ",", "a,b,"},      {{}, ",", ""},
        {{"", ""}, ",", ""},           {{"x", "y", "z"}, ", ", "x, y, z"}, {{"x", "y"}, "", "xy"},
    };
    for (Case const& c : cases) {
        AKStringArray array;
        for (std::string const& s : c.items)
            array.Push(AKString(s));
        EXPECT_EQ(array.ConcatToString(c.separator), AKString(c.expected));

        AKString built("old content");
        built.BuildFromArray(array, c.separator);
        EXPECT_EQ(built, AKString(c.expected));
    }
}

TEST(AKStringArray, BuildFromArrayMayUseItsOwnTextAsSeparator)
{
    AKStringArray const array{"a", "b", "c"};
    AKString s("-");
    // The separator is the very object being rebuilt, so its "-" has to outlive the overwriting of
    // the old content.
    s.BuildFromArray(array, s);
    EXPECT_EQ(s, AKString("a-b-c"));
}

TEST(AKStringArray, SplitAndConcatRoundTrip)
{
    AKString const text("one,two,,four");
    // The empty trim set keeps the pieces byte for byte. The round trip also relies on the text
    // not starting with a separator: ",x" splits into "" and "x", which join to "x".
    EXPECT_EQ(text.SplitToArray(",", "").ConcatToString(","), text);
}

TEST(AKStringArray, AssignWithCStrings)
{
    // Without a count the list ends at its first null pointer, so the empty string in the middle
    // is an element and not the end.
    char const* const list[] = {"a", "", "c", nullptr};
    AKStringArray array(list);
    EXPECT_EQ(ToVector(array), (Strings{"a", "", "c"}));

    array.AssignWithCStrings(nullptr);
    EXPECT_TRUE(array.IsEmpty());
    char const* const emptyList[] = {nullptr};
    array.Push("x");
    array.AssignWithCStrings(emptyList);
    EXPECT_TRUE(array.IsEmpty());

    char const* const counted[] = {"p", nullptr, "q"};
    array.AssignWithCStrings(counted, 3);  // a null entry gives an empty string
    EXPECT_EQ(ToVector(array), (Strings{"p", "", "q"}));
    // A count below the list's size takes only the leading entries, and the earlier elements are
    // replaced.
    array.AssignWithCStrings(counted, 1);
    EXPECT_EQ(ToVector(array), (Strings{"p"}));
    array.AssignWithCStrings(nullptr, 4);  // a null list with a count stays empty
    EXPECT_TRUE(array.IsEmpty());
}

TEST(AKStringArray, CaseChangesApplyToEveryElement)
{
    AKStringArray array{"aB", "cD\xE9", ""};
    array.ToUpperCase();
    EXPECT_EQ(ToVector(array), (Strings{"AB", "CD\xE9", ""}));
    array.ToLowerCase();
    EXPECT_EQ(ToVector(array), (Strings{"ab", "cd\xE9", ""}));
    array.ToCapitalized();
    EXPECT_EQ(ToVector(array), (Strings{"Ab", "Cd\xE9", ""}));
}

TEST(AKStringArray, SharedEmptyArray)
{
    EXPECT_TRUE(kAKNullStringArray.IsEmpty());
    EXPECT_EQ(&kAKNullStringArray, &AKNullStringArrayShared());
}
