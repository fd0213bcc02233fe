// Scripts of the Scripts menu that end, end to end. A quit from a script:
// the built Orvel-Player bounces a sequence for hours of sound from the
// inspector's Bounce panel, and a script chosen in the Scripts menu quits
// while the bounce runs. Nobody is asked: the program ends at once, the
// bounce is cancelled and logged, and its partial file is gone. A script
// whose recursion goes deep inside the interpreter ends with its error in
// the log, and the program goes on.

#include "tests/app/support/ProgramSequenceSession.h"
#include "tests/support/SoundFixtures.h"
#include "tests/engine/audio/AudioEngineEnvironmentRegistered.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using ProgramSessionDumps::ComponentLine;
using ProgramSessionDumps::FindComponent;

class OrvelPlayerScriptQuit : public ProgramSequenceSession
{};

// The file a bounce writes, from its log line ("... to:"<path>".").
std::string BouncePath(std::string const& output)
{
    std::string const key = "Stacked: ";
    std::size_t const at = output.find(key);
    std::size_t const to = at == std::string::npos ? at : output.find("to:\"", at);
    std::size_t const end = to == std::string::npos ? to : output.find("\".", to + 4);
    return end == std::string::npos ? std::string() : output.substr(to + 4, end - to - 4);
}

// The files of that folder whose names hold the text.
std::vector<fs::path> FilesNamed(fs::path const& folder, std::string const& text)
{
    std::vector<fs::path> found;
    std::error_code error;
    for (fs::directory_entry const& entry : fs::directory_iterator(folder, error))
        if (entry.path().filename().string().find(text) != std::string::npos)
            found.push_back(entry.path());
    return found;
}

TEST_F(OrvelPlayerScriptQuit, AScriptQuitsAtOnceDuringABounceWhichIsCancelledWithoutItsFile)
{
    // The script the Scripts menu lists.
    fs::path const scripts = mHome / ".local/share/Orvel-Player/ScriptsInMenu";
    fs::create_directories(scripts);
    std::ofstream(scripts / "Quit Now.js") << "_QS_quitApplication();\n";
    SaveLongDocument(1200.0, "Strings");
    Launch(mDocument, kTitle);
    if (IsSkipped() || HasFatalFailure())
        return;
    // "Bounce..." in the Time-Selection popup, ten hours (36000 s) long, to the file
    // the save dialog proposes.
    ASSERT_NO_FATAL_FAILURE(ShowTheBouncePanel());
    ComponentLine apply;
    ASSERT_TRUE(FindShown("TextButton", "Bounce...", &apply)) << "no Bounce panel:\n" << ComponentsText();
    ClickOn(apply);
    Window chooser = 0;
    ASSERT_TRUE(WaitNudging([&] { return FindWindow("Save Bounce", &chooser); }, 30s))
        << ComponentsText() << ProgramHarness::Tail(mOutput);
    TypeKeysInto(chooser, "Return");

    // The bounce runs and writes.
    std::string bounced;
    ASSERT_TRUE(WaitNudging(
        [&] {
            std::string const output = mProgram.Output();
            bounced = BouncePath(output);
            return !bounced.empty() && output.find("Start.") != std::string::npos;
        },
        30s))
        << ProgramHarness::Tail(mOutput);
    fs::path const folder = fs::path(bounced).parent_path();
    std::string const name = fs::path(bounced).filename().string();
    ASSERT_TRUE(ProgramHarness::WaitFor([&] { return !FilesNamed(folder, name).empty(); }, 30s))
        << "no partial file of " << bounced << ": " << ProgramHarness::Tail(mOutput);
    ASSERT_EQ(mProgram.Output().find("Completed"), std::string::npos) << "the bounce ended before the quit";

    // The script from the Scripts menu of the document window.
    ASSERT_TRUE(OpenMenu("Scripts", InTheDocumentWindow)) << ComponentsText();
    // The item is clicked once the menu has highlighted it under the
    // pointer (it triggers only then); the program then ends, leaving its
    // last dump with the menu open.
    ComponentLine item;
    ASSERT_TRUE(WaitNudging([&] { return MenuShows("Quit Now", &item); }, 30s)) << ComponentsText();
    std::string const at = std::to_string(item.rect.CentreX()) + " " + std::to_string(item.rect.CentreY());
    int status = -1;
    bool ended = false;
    auto chosen = std::chrono::steady_clock::now();
    for (int attempt = 0; attempt < 10 && !ended; ++attempt) {
        XDoTool("mousemove --sync " + at);
        std::this_thread::sleep_for(300ms);
        XDoTool("mousemove_relative --sync 1 0 mousemove_relative --sync -- -1 0");
        std::this_thread::sleep_for(200ms);
        chosen = std::chrono::steady_clock::now();
        XDoTool("click 1");
        ended = ProgramHarness::WaitFor([&] { return mProgram.Output().find("Quit Now.js") != std::string::npos; }, 5s);
    }
    ASSERT_TRUE(ended) << "the script did not run: " << ComponentsText() << ProgramHarness::Tail(mOutput);
    ended = mProgram.WaitForExit(30s, &status);
    double const seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - chosen).count();
    SaveSnapshot("script-quit.png");
    ASSERT_TRUE(ended) << "the program waits: " << ComponentsText() << ProgramHarness::Tail(mOutput)
                       << mProgram.DescribeStillRunning();
    EXPECT_EQ(status, 0) << ProgramHarness::Tail(mOutput);

    // At once on any machine: nobody was asked (a question would hold the
    // program for ever) and the bounce of ten hours was not waited for. How
    // long the ending took (a second on an idle machine, more under the
    // sanitizers on a loaded one) is only reported.
    std::string const output = mProgram.Output();
    EXPECT_EQ(output.find("Completed"), std::string::npos)
        << "the quit waited for the bounce (" << seconds << " s): " << ProgramHarness::Tail(mOutput);
    EXPECT_NE(output.find("# Application Quit: canceling 1 unfinished bounce(s)."), std::string::npos)
        << ProgramHarness::Tail(mOutput);
    EXPECT_NE(output.find("Canceled: Taken"), std::string::npos) << ProgramHarness::Tail(mOutput);
    EXPECT_TRUE(FilesNamed(folder, name).empty()) << "a partial file of " << bounced << " is left";
}

TEST_F(OrvelPlayerScriptQuit, AScriptRecursingDeepInsideTheInterpreterEndsWithItsErrorAndTheProgramGoesOn)
{
    // Backtracking of a regular expression, then a getter calling itself:
    // each ran the program's stack out under the address checker, whose
    // frames are largest.
    fs::path const scripts = mHome / ".local/share/Orvel-Player/ScriptsInMenu";
    fs::create_directories(scripts);
    std::ofstream(scripts / "Deep Pattern.js") << "/(a|b)*/.exec('ab'.repeat(20000));\n";
    std::ofstream(scripts / "Deep Getter.js") << "var o = { get x() { return this.x; } };\no.x;\n";
    SaveLongDocument(10.0, "Strings");
    Launch(mDocument, kTitle);
    if (IsSkipped() || HasFatalFailure())
        return;
    for (char const* const script : {"Deep Pattern", "Deep Getter"}) {
        SCOPED_TRACE(script);
        std::size_t const before = mProgram.Output().size();
        ASSERT_TRUE(OpenMenu("Scripts", InTheDocumentWindow)) << ComponentsText();
        ASSERT_TRUE(ChooseMenuItem(script)) << ComponentsText();
        // "# JavaScript Error -542 at Line 1: Run-time error, <the limit met>."
        std::string said;
        ASSERT_TRUE(WaitNudging(
            [&] {
                std::string const output = mProgram.Output();
                std::size_t const at = output.find("# JavaScript Error -542 at Line ", before);
                std::size_t const end = at == std::string::npos ? at : output.find('\n', at);
                said = end == std::string::npos ? std::string() : output.substr(at, end - at);
                return !said.empty();
            },
            60s))
            << ProgramHarness::Tail(mOutput);
        EXPECT_NE(said.find("Run-time error, "), std::string::npos) << said;
        EXPECT_NE(said.find(" limit."), std::string::npos) << said;
    }
    ASSERT_NO_FATAL_FAILURE(QuitAndCheckNothingIsLeft());
}

}  // namespace
