// A setting a person changed is never lost, whichever way the program ends:
// each kind of setting is on its settings file, whole, soon after the change,
// with no quit needed, and stays there through every end: a quit, one end
// request, a second request while the first one's question shows (the
// program then ends at once), a kill, and the display going away. The
// preference taken with "Ok" shows at the next start.

#include "engine/preferences/QVPrefs.h"
#include "tests/app/support/ProgramSequenceSession.h"
#include "tests/engine/audio/AudioEngineEnvironmentRegistered.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <tuple>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr char kConsole[] = "Orvel-Player Console";

enum class Kind {
    // "Enable Application Console" on the preferences' "Advanced", "Ok".
    PreferenceTakenWithOk,
    // "Show Tooltips" of the View menu, on by default.
    PreferenceFromTheMenu,
    // The document opened, in the recent documents of the caches file.
    RecentDocument,
};

enum class End { Quit, OneRequest, TwoRequests, Kill, DisplayLost };

struct KindName {
    Kind kind;
    char const* name;
};
struct EndName {
    End end;
    char const* name;
};

KindName const kKinds[] = {{Kind::PreferenceTakenWithOk, "PreferenceTakenWithOk"},
                           {Kind::PreferenceFromTheMenu, "PreferenceFromTheMenu"},
                           {Kind::RecentDocument, "RecentDocument"}};
EndName const kEnds[] = {{End::Quit, "Quit"},
                         {End::OneRequest, "OneRequest"},
                         {End::TwoRequests, "TwoRequests"},
                         {End::Kill, "Kill"},
                         {End::DisplayLost, "DisplayLost"}};

void PrintTo(KindName const& kind, std::ostream* stream) { *stream << kind.name; }
void PrintTo(EndName const& end, std::ostream* stream) { *stream << end.name; }

class OrvelPlayerSettingsEnds : public ProgramSequenceSession,
                                public ::testing::WithParamInterface<std::tuple<KindName, EndName>>
{
protected:
    fs::path Settings(char const* name) const { return ProgramHarness::PreferencesPath(mHome).parent_path() / name; }

    // The preferences as the program reads them at start; false when the
    // file can't be read whole.
    bool SavedPreferences(QVPrefs* saved) const
    {
        return saved->LoadFromXmlFile(AKFilePath(ProgramHarness::PreferencesPath(mHome).c_str())) == 0;
    }

    // Whether the settings file holds the change.
    bool Holds(Kind kind) const
    {
        QVPrefs saved;
        switch (kind) {
        case Kind::PreferenceTakenWithOk:
            return SavedPreferences(&saved) && saved.GetGeneralAppUseConsole();
        case Kind::PreferenceFromTheMenu:
            return SavedPreferences(&saved) && !saved.GetGeneralShowTooltips();
        case Kind::RecentDocument:
            return ProgramHarness::ReadText(Settings("Orvel-Player-Caches.xml")).find(mDocument.filename().string()) !=
                   std::string::npos;
        }
        return false;
    }

    std::string Described(Kind kind) const
    {
        return kind == Kind::RecentDocument ? ProgramHarness::ReadText(Settings("Orvel-Player-Caches.xml"))
                                            : ProgramHarness::ReadText(ProgramHarness::PreferencesPath(mHome));
    }

    ::testing::AssertionResult Change(Kind kind)
    {
        switch (kind) {
        case Kind::PreferenceTakenWithOk:
            return TickAdvancedSwitchWithOk();
        case Kind::PreferenceFromTheMenu:
            if (!OpenMenu("View", InTheDocumentWindow))
                return ::testing::AssertionFailure() << "no View menu:\n" << ComponentsText();
            if (!ChooseMenuItem("Show Tooltips"))
                return ::testing::AssertionFailure() << "no Show Tooltips in the View menu:\n" << ComponentsText();
            return ::testing::AssertionSuccess();
        case Kind::RecentDocument:
            // Opened by the start.
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure();
    }

    // Ends the program that way; false (with why) when it did not end as
    // that end does.
    ::testing::AssertionResult EndProgram(End end)
    {
        int status = -1;
        int expected = 0;
        switch (end) {
        case End::Quit:
            TypeKeys("ctrl+q");
            break;
        case End::OneRequest:
            if (kill(mProgram.Pid(), SIGTERM) != 0)
                return ::testing::AssertionFailure() << "no program to end";
            break;
        case End::TwoRequests:
            // A change of the document, so that the first request asks.
            TypeKeys("ctrl+k");
            if (!WaitNudging([&] { return ShowsEditedMark(true); }, 30s))
                return ::testing::AssertionFailure() << "the document did not change:\n" << ComponentsText();
            kill(mProgram.Pid(), SIGTERM);
            if (!WaitNudging([&] { return SaveQuestionShows() || !mProgram.IsRunning(); }, 30s) ||
                !mProgram.IsRunning())
                return ::testing::AssertionFailure() << "no question:\n" << ProgramHarness::Tail(mOutput);
            kill(mProgram.Pid(), SIGTERM);
            expected = 128 + SIGTERM;
            break;
        case End::Kill:
            mProgram.Kill();
            return ::testing::AssertionSuccess();
        case End::DisplayLost:
            mDisplay.reset();
            mXServer.Stop();
            expected = 1;
            break;
        }
        // Without a display nothing can be nudged: its end is waited for.
        bool const ended = end == End::DisplayLost
                               ? mProgram.WaitForExit(120s, &status)
                               : WaitNudging([&] { return mProgram.WaitForExit(0ms, &status); }, 60s);
        if (!ended)
            return ::testing::AssertionFailure() << "still running: " << ProgramHarness::Tail(mOutput);
        if (status != expected)
            return ::testing::AssertionFailure()
                   << "ended with " << status << ", not " << expected << ": " << ProgramHarness::Tail(mOutput);
        return ::testing::AssertionSuccess();
    }

    // The program started again on the same home, as a person does.
    void StartAgain()
    {
        if (mDisplay == nullptr) {
            ASSERT_TRUE(mXServer.Start(mScreenWidth, mScreenHeight)) << "Xvfb did not start";
            mXPid = mXServer.Pid();
            ASSERT_NO_FATAL_FAILURE(OpenDisplay());
        }
        ASSERT_TRUE(mProgram.Start(mProgramBinary, {mDocument.string()}, ProgramEnvironment(), mOutput));
        ASSERT_TRUE(WaitNudging([&] { return FindWindow(kTitle, &mWindow) || !mProgram.IsRunning(); }, 60s) &&
                    mProgram.IsRunning())
            << "no document window: " << ProgramHarness::Tail(mOutput);
    }
};

TEST_P(OrvelPlayerSettingsEnds, TheChangeIsOnDiskSoonAndSurvivesTheEnd)
{
    Kind const kind = std::get<0>(GetParam()).kind;
    End const end = std::get<1>(GetParam()).end;
    SaveFixtureDocument();
    Launch(mDocument, kTitle);
    if (IsSkipped() || HasFatalFailure())
        return;
    // The start itself writes the document opened in the recent list.
    if (kind != Kind::RecentDocument) {
        ASSERT_FALSE(Holds(kind)) << Described(kind);
    }

    ASSERT_TRUE(Change(kind));
    // Soon on disk, with nothing else done: no quit, no other change.
    EXPECT_TRUE(WaitNudging([&] { return Holds(kind); }, 30s)) << "the change is not written:\n" << Described(kind);

    ASSERT_TRUE(EndProgram(end));
    // Read as the next start reads it: whole.
    EXPECT_TRUE(Holds(kind)) << "the change is lost:\n" << Described(kind);
    if (kind != Kind::PreferenceTakenWithOk)
        return;

    // The next start shows the console the person switched on.
    ASSERT_NO_FATAL_FAILURE(StartAgain());
    Window console = 0;
    EXPECT_TRUE(WaitNudging([&] { return FindWindow(kConsole, &console); }, 30s))
        << "no console after the restart: " << ProgramHarness::Tail(mOutput);
    mProgram.Kill();
}

INSTANTIATE_TEST_SUITE_P(KindsAndEnds, OrvelPlayerSettingsEnds,
                         ::testing::Combine(::testing::ValuesIn(kKinds), ::testing::ValuesIn(kEnds)),
                         [](::testing::TestParamInfo<std::tuple<KindName, EndName>> const& info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

}  // namespace
