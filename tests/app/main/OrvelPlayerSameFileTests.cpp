// One file is open once, whatever path names it: the program started with a
// document and the same document through a linked folder shows one window,
// which the second open brings forward, and quits cleanly.

#include "tests/app/support/ProgramSequenceSession.h"
#include "tests/engine/audio/AudioEngineEnvironmentRegistered.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class OrvelPlayerSameFile : public ProgramSequenceSession
{
protected:
    size_t Count(std::string const& text)
    {
        std::string const output = mProgram.Output();
        size_t count = 0;
        for (size_t at = output.find(text); at != std::string::npos; at = output.find(text, at + 1))
            ++count;
        return count;
    }
};

TEST_F(OrvelPlayerSameFile, ASecondOpenThroughALinkedFolderActivatesTheFirstWindow)
{
    SaveFixtureDocument();
    fs::path const aside = mFolder / "aside";
    fs::create_directory(aside);
    fs::create_directory_symlink(mFolder, aside / "link");
    fs::path const linked = aside / "link" / mDocument.filename();
    ASSERT_TRUE(fs::exists(linked));
    ASSERT_NE(linked.string(), mDocument.string());
    mMoreDocuments = {linked};
    Launch(mDocument, kTitle);
    if (IsSkipped() || HasFatalFailure())
        return;

    // Both opens ran: the second found the document of the first.
    ASSERT_TRUE(WaitNudging([&] { return SecondOpenLogged(mDocument); }, 60s)) << ProgramHarness::Tail(mOutput);
    EXPECT_EQ(mDisplay->FindWindows(kTitle).size(), 1u) << "the file is open in two windows";
    EXPECT_EQ(Count("Failed to open"), 0u) << ProgramHarness::Tail(mOutput);
    SaveSnapshot("same-file.png");
    QuitAndCheckNothingIsLeft();
}

}  // namespace
