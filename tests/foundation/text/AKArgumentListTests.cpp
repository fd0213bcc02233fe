/*
 * Checks how a command text or an argc/argv pair becomes a list of arguments, and how options are
 * then found by prefix. Text is split at spaces and tabs outside double quotes, and a flag decides
 * whether the quotes stay. ArgsOf turns a list into standard strings so that it can be compared as
 * a whole. Each row of the split table goes through both the C string and the AKString
 * constructor, which must agree.
 */
#include "foundation/text/AKArgs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> ArgsOf(AKArgs const& args)
{
    std::vector<std::string> out;
    for (unsigned int i = 0; i < args.Count(); ++i)
        out.push_back(args.GetArg(i).StdString());
    return out;
}

struct SplitCase {
    char const* text;
    bool removeQuotes;
    std::vector<std::string> expected;
};

TEST(AKArgs, SplitsCommandTextsWithQuoting)
{
    // A quote may open in the middle of an argument: in ab"c d"e the quoted space does not split,
    // so the result is the single argument "abc de". A quote that is never closed runs to the end
    // of the text.
    SplitCase const cases[] = {
        {"open \"My Sound.wav\" -gain:0.5", true, {"open", "My Sound.wav", "-gain:0.5"}},
        {"open \"My Sound.wav\" -gain:0.5", false, {"open", "\"My Sound.wav\"", "-gain:0.5"}},
        {"ab\"c d\"e", true, {"abc de"}},
        {"ab\"c d\"e", false, {"ab\"c d\"e"}},
        {" x ", true, {"x"}},
        {"a  ", true, {"a"}},
        {"a\tb", true, {"a", "b"}},
        {"\t a \t b\t", false, {"a", "b"}},
        {"\"unclosed text", true, {"unclosed text"}},
        {"\"unclosed text", false, {"\"unclosed text"}},
        {"a \"\" b", true, {"a", "", "b"}},
        {"a \"\" b", false, {"a", "\"\"", "b"}},
        {"\"\" x", true, {"", "x"}},                            // an empty first argument is kept
        {"back\\slash \"q\\\"", true, {"back\\slash", "q\\"}},  // no escape character
        {"-name:\"Track 1\" -x", true, {"-name:Track 1", "-x"}},
        {" \t  ", true, {}},
        {"", true, {}},
    };
    for (SplitCase const& c : cases) {
        SCOPED_TRACE(std::string("text <") + c.text + "> removeQuotes " + (c.removeQuotes ? "on" : "off"));
        EXPECT_EQ(ArgsOf(AKArgs(c.text, c.removeQuotes)), c.expected);
        EXPECT_EQ(ArgsOf(AKArgs(AKString(c.text), c.removeQuotes)), c.expected);
    }
    // The cast picks the C string constructor; null gives an empty list.
    EXPECT_EQ(AKArgs(static_cast<char const*>(nullptr), true).Count(), 0u);
}

TEST(AKArgs, BuildsFromArgcArgv)
{
    char const* argv[] = {"tool", nullptr, "-v"};
    AKArgs args(3, argv);
    // A null entry keeps its place as an empty argument, so "-v" stays at index 2.
    EXPECT_EQ(ArgsOf(args), (std::vector<std::string>{"tool", "", "-v"}));
    EXPECT_EQ(AKArgs(2, nullptr).Count(), 0u);
    EXPECT_EQ(AKArgs(0, argv).Count(), 0u);

    char a0[] = "main", a1[] = "x";  // the non-const argv of main() is accepted as is
    // C++ converts char** to char const* const*, but not to char const**, so this call guards the
    // parameter's type.
    char* mainArgv[] = {a0, a1};
    EXPECT_EQ(ArgsOf(AKArgs(2, mainArgv)), (std::vector<std::string>{"main", "x"}));
}

TEST(AKArgs, IndexAccessOutOfRange)
{
    AKArgs args("a b", true);
    EXPECT_STREQ(args.argv(0), "a");
    EXPECT_STREQ(args.argv(1), "b");
    EXPECT_EQ(args.argv(-1), nullptr);
    EXPECT_EQ(args.argv(2), nullptr);
    EXPECT_TRUE(args.GetArg(2).IsEmpty());
    // 0xFFFFFFFF is -1 as an unsigned value, so a bound check that adds 1 to the index would wrap
    // to 0 and let it through.
    EXPECT_TRUE(args.GetArg(0xFFFFFFFFu).IsEmpty());
}

TEST(AKArgs, FindsOptionsByPrefix)
{
    AKArgs args("\"-name:Track 1\" -x -name:Other", true);
    EXPECT_EQ(args.GetParam(AKString("-name:")).StdString(), "Track 1");  // the first match wins
    EXPECT_TRUE(args.IsParam(AKString("-x")));
    // An empty prefix matches any argument, so this holds as soon as there is one.
    EXPECT_TRUE(args.IsParam(AKString("")));
    EXPECT_FALSE(args.IsParam(AKString("-X")));  // case-sensitive
    EXPECT_TRUE(args.GetParam(AKString("-y:")).IsEmpty());

    AKString rest("stale");
    // "-x" matches with nothing after it. The return value says found, and the emptied string
    // tells that the old text was replaced.
    EXPECT_TRUE(args.GetParam(AKString("-x"), &rest));
    EXPECT_TRUE(rest.IsEmpty());
    rest = "stale";
    EXPECT_FALSE(args.GetParam(AKString("-y:"), &rest));
    EXPECT_TRUE(rest.IsEmpty());
    EXPECT_FALSE(args.GetParam(AKString("-y:"), nullptr));

    // The out-string may be the prefix itself.
    AKString prefixAndRest("-name:");
    // Prefix and output are one object here, so the rest must be worked out before the output is
    // overwritten.
    EXPECT_TRUE(args.GetParam(prefixAndRest, &prefixAndRest));
    EXPECT_EQ(prefixAndRest.StdString(), "Track 1");
}

TEST(AKArgs, NoArgumentsLeavesTheOutStringAlone)
{
    AKArgs empty;
    EXPECT_FALSE(empty.IsParam(AKString("")));
    AKString rest("kept");
    // With no arguments at all the output keeps its old text, whereas a failed search through a
    // list that has some clears it.
    EXPECT_FALSE(empty.GetParam(AKString("-a:"), &rest));
    EXPECT_EQ(rest.StdString(), "kept");
}

TEST(AKArgs, CopiesAreDeep)
{
    AKArgs original("a b", true);
    AKArgs copy(original);
    // Replacing the original would change the copy if the two shared their strings.
    original = AKArgs("z", true);
    EXPECT_EQ(ArgsOf(copy), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(ArgsOf(original), (std::vector<std::string>{"z"}));
}

}  // namespace
