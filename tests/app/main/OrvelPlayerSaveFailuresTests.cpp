// A save that fails, end to end: the document's file made immutable (the
// system refuses to replace it, EPERM, even to root) and Ctrl+S pressed
// after an edit. The alert names the reason the system gave, as the log
// does, rather than a guess at the folder; the file keeps its bytes, and
// once it may be replaced again the next Ctrl+S saves.

#include "tests/app/support/ProgramSequenceSession.h"
#include "tests/engine/audio/AudioEngineEnvironmentRegistered.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The file's immutable flag, set while this lives.
class Immutable
{
public:
    explicit Immutable(fs::path const& path) : mPath(path)
    {
        mSet = std::system(("chattr +i '" + mPath.string() + "' 2>/dev/null").c_str()) == 0;
    }
    ~Immutable() { Clear(); }
    Immutable(Immutable const&) = delete;
    Immutable& operator=(Immutable const&) = delete;

    bool IsSet() const { return mSet; }
    void Clear()
    {
        if (mSet)
            mSet = std::system(("chattr -i '" + mPath.string() + "'").c_str()) != 0;
    }

private:
    fs::path mPath;
    bool mSet = false;
};

class OrvelPlayerSaveFailures : public ProgramSequenceSession
{
protected:
    bool DumpShows(std::string const& text)
    {
        return WaitNudging([&] { return ComponentsText().find(text) != std::string::npos; }, 30s);
    }
};

TEST_F(OrvelPlayerSaveFailures, TheAlertNamesTheReasonTheSystemGave)
{
    if (!ProgramHarness::HasCommand("chattr"))
        ORVEL_SKIP_FOR_ENVIRONMENT() << "chattr is not installed";
    SaveFixtureDocument();
    Launch(mDocument, kTitle);
    if (IsSkipped() || HasFatalFailure())
        return;
    std::string const before = ProgramHarness::ReadText(mDocument);
    Immutable frozen(mDocument);
    if (!frozen.IsSet())
        ORVEL_SKIP_FOR_ENVIRONMENT() << "the test's file system keeps no immutable flag";

    // A new player is an edit; Ctrl+S then saves, and the system refuses.
    TypeKeys("ctrl+k");
    TypeKeys("ctrl+s");
    bool const told = DumpShows("Failed to save the document \"" + std::string(kTitle) + "\"");
    SaveSnapshot("save-failure-reason.png");
    ASSERT_TRUE(told) << ComponentsText() << ProgramHarness::Tail(mOutput);
    EXPECT_TRUE(DumpShows("Operation not permitted (EPERM).")) << ComponentsText();
    EXPECT_EQ(ComponentsText().find("the file could not be written"), std::string::npos)
        << "a guess in place of the reason:\n"
        << ComponentsText();
    EXPECT_NE(mProgram.Output().find("EPERM"), std::string::npos) << ProgramHarness::Tail(mOutput);
    ASSERT_TRUE(ClickShown("TextButton", "Ok")) << ComponentsText();
    ASSERT_TRUE(WaitNudging([&] { return ComponentsText().find("Failed to save") == std::string::npos; }, 30s))
        << "the alert stays:\n"
        << ComponentsText();
    EXPECT_TRUE(ProgramHarness::ReadText(mDocument) == before) << "the immutable file was written";

    // Replaceable again: the next Ctrl+S saves the edit.
    frozen.Clear();
    ASSERT_FALSE(frozen.IsSet());
    TypeKeys("ctrl+s");
    EXPECT_TRUE(WaitNudging([&] { return ProgramHarness::ReadText(mDocument) != before; }, 30s))
        << ProgramHarness::Tail(mOutput);
    QuitAndCheckNothingIsLeft();
}

}  // namespace
