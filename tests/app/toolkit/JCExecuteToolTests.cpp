// Running external tools, their exit status and their whole output.

#include "app/toolkit/JCExecuteTool.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Runs real system tools and checks their output and the returned status. Output reaches a
// callback in pieces, which are kept apart here so that their sizes can be checked, and joined
// when the whole text matters. The call returns after the tool has ended, so results are read
// straight after it.
struct Output {
    std::vector<std::string> pieces;
    std::string All() const
    {
        std::string all;
        for (std::string const& piece : pieces)
            all += piece;
        return all;
    }
};

// The user data must point to an Output; the text is copied into a string at once.
void Collect(void* userData, char const* text) { static_cast<Output*>(userData)->pieces.push_back(text); }

TEST(JCExecuteTool, OutputWrittenAtOnceComesInPiecesOfAtMost256Bytes)
{
    Output output;
    // The shell's built-in printf writes the 1000 characters in one write.
    EXPECT_EQ(JCMacOSExecuteTool("/bin/sh", "-c \"printf %01000d 7\"", true, Collect, &output), 0);
    EXPECT_EQ(output.All(), std::string(999, '0') + "7");
    // 1000 bytes in pieces of at most 256 need at least 4.
    ASSERT_GE(output.pieces.size(), 4u);
    for (std::string const& piece : output.pieces)
        EXPECT_LE(piece.size(), 256u);
}

TEST(JCExecuteTool, ArgumentsAreSplitOutsideQuotesOrPassedWhole)
{
    Output split;
    // The quotes keep both blanks inside one argument, and printf repeats its format for each
    // argument.
    EXPECT_EQ(JCMacOSExecuteTool("/usr/bin/printf", "[%s] one \"two  three\"", true, Collect, &split), 0);
    EXPECT_EQ(split.All(), "[one][two  three]");

    Output whole;
    EXPECT_EQ(JCMacOSExecuteTool("/bin/echo", "a  \"b\" c", false, Collect, &whole), 0);
    EXPECT_EQ(whole.All(), "a  \"b\" c\n");
}

TEST(JCExecuteTool, TheResultIsTheToolsExitStatus)
{
    Output output;
    EXPECT_EQ(JCMacOSExecuteTool("/bin/sh", "-c \"echo out; exit 3\"", true, Collect, &output), 3);
    EXPECT_EQ(output.All(), "out\n");
    // Without a callback the call only waits.
    EXPECT_EQ(JCMacOSExecuteTool("/bin/sh", "-c \"exit 5\"", true, nullptr, nullptr), 5);
    // A tool ended by a signal gives the signal's number.
    EXPECT_EQ(JCMacOSExecuteTool("/bin/sh", "-c \"kill -9 $$\"", true, nullptr, nullptr), 9);
}

TEST(JCExecuteTool, NullArgumentsOrAMissingToolRunNothing)
{
    std::string const marker = ::testing::TempDir() + "executetool-marker";
    // A marker left by an earlier run would look as if the tool had run.
    std::remove(marker.c_str());
    EXPECT_EQ(JCMacOSExecuteTool("/usr/bin/touch", nullptr, false, nullptr, nullptr), -1);
    EXPECT_EQ(JCMacOSExecuteTool(nullptr, marker.c_str(), false, nullptr, nullptr), -1);
    EXPECT_NE(access(marker.c_str(), F_OK), 0);
    // The same marker with valid arguments does appear, so its absence above means something.
    EXPECT_EQ(JCMacOSExecuteTool("/usr/bin/touch", marker.c_str(), false, nullptr, nullptr), 0);
    EXPECT_EQ(access(marker.c_str(), F_OK), 0);
    std::remove(marker.c_str());

    Output output;
    EXPECT_EQ(JCMacOSExecuteTool("/no/such/tool", "", false, Collect, &output), -1);
    EXPECT_TRUE(output.pieces.empty());
}

}  // namespace
