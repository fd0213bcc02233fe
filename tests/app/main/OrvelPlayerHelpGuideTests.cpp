// The Help menu and the user's guide in the running program, end to end:
// a fresh home gets the guide shipped in the bundle in its Documentation
// folder at the first start; "Online Documentation..." and "Web Site..." open
// that guide and "Home And Documentation..." the program's folder, each with
// the system's opener. The opener is replaced by a script of its name, first
// on PATH, that records what it was asked to open. Without an opener, and
// with one that fails, the Help items show the warning alert.

#include "tests/app/support/ProgramSequenceSession.h"
#include "tests/support/SoundFixtures.h"
#include "tests/engine/audio/AudioEngineEnvironmentRegistered.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using ProgramSessionDumps::ComponentLine;
using ProgramSessionDumps::FindComponent;

char const kOpener[] = "xdg-open";
char const kGuide[] = "Orvel-Player-Guide.html";
// The start of every warning that a page could not be opened.
char const kWarning[] = "\"";
// Without an opener on PATH: the missing program is named, not the folder.
char const kNoOpener[] = "was found: \"xdg-open\" is not installed.";
// An opener that failed: its status is told.
char const kOpenerFailed[] = "(status 4).";

std::string ReadWhole(fs::path const& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
}

std::vector<std::string> ReadLines(fs::path const& path)
{
    std::vector<std::string> lines;
    std::ifstream file(path);
    std::string line;
    while (std::getline(file, line))
        lines.push_back(line);
    return lines;
}

class OrvelPlayerHelpGuide : public ProgramSequenceSession
{
protected:
    // A recording opener in a folder of its own, first on PATH; the rest of
    // PATH without any folder that holds a real opener. The opener fails
    // (status 4, as the real one does when no program takes the file) while
    // the file "fail" lies beside it.
    void InstallRecordingOpener()
    {
        mOpenerFolder = mFolder / "opener";
        fs::create_directories(mOpenerFolder);
        mOpenerLog = mFolder / "opened.txt";
        std::ofstream script(mOpenerFolder / kOpener);
        script << "#!/bin/sh\n"
               << "[ -e '" << (mOpenerFolder / "fail").string() << "' ] && exit 4\n"
               << "printf '%s\\n' \"$1\" >> '" << mOpenerLog.string() << "'\n";
        script.close();
        fs::permissions(mOpenerFolder / kOpener, fs::perms::owner_all);
        std::string path = mOpenerFolder.string();
        std::stringstream folders(std::getenv("PATH") != nullptr ? std::getenv("PATH") : "/usr/bin:/bin");
        std::string folder;
        while (std::getline(folders, folder, ':')) {
            if (!folder.empty() && !fs::exists(fs::path(folder) / kOpener))
                path += ":" + folder;
        }
        mEnvironment["PATH"] = path;
    }

    // Chooses the item of the Help menu from the menu bar of the window.
    void ChooseHelpItem(std::string const& item)
    {
        ASSERT_TRUE(OpenMenu("Help")) << "no Help menu opens:\n" << ComponentsText();
        ASSERT_TRUE(ChooseMenuItem(item)) << "no " << item << " in the Help menu:\n" << ComponentsText();
    }

    bool AlertShows(std::string const& text) const
    {
        std::vector<ComponentLine> const components = Components();
        return FindComponent(components, "JCAlertWindow") != nullptr &&
               FindComponent(components, "Label", [&](ComponentLine const& c) {
                   return c.Text().find(text) != std::string::npos;
               }) != nullptr;
    }

    // The warning that tells the reason and names the guide shows after
    // the Help item; its Ok button closes it.
    void ExpectWarningAfter(std::string const& item, std::string const& reason, std::string const& snapshot)
    {
        ASSERT_NO_FATAL_FAILURE(ChooseHelpItem(item));
        bool const shown = WaitNudging([&] { return AlertShows(reason) && AlertShows(kGuide); }, 30s);
        ASSERT_TRUE(shown) << "no warning after " << item << ":\n" << ComponentsText() << ProgramHarness::Tail(mOutput);
        // On the screen: the alert's light ground with its text, right of
        // its icon. Its place is read again with each look: it may be
        // placed after it first shows.
        ProgramSessionDumps::ScreenRect r;
        XWindowPixels shot;
        bool const drawn = WaitNudging(
            [&] {
                std::vector<ComponentLine> const windows = Components();
                ComponentLine const* const alert = FindComponent(windows, "JCAlertWindow");
                if (alert == nullptr)
                    return false;
                r = alert->rect;
                shot = mDisplay->Grab(DefaultRootWindow(mDisplay->Get()));
                uint32_t const ground = shot.At(r.x + r.width - 20, r.y + r.height / 2);
                return ((ground >> 16) & 0xff) > 200 && ((ground >> 8) & 0xff) > 200 && (ground & 0xff) > 200 &&
                       shot.CountDark(r.x + 80, r.y + 8, r.width - 90, r.height - 60, 90) > 100;
            },
            30s);
        SaveSnapshot(shot, snapshot);
        ASSERT_TRUE(drawn) << "the warning is not drawn on the screen";
        std::vector<ComponentLine> const components = Components();
        ComponentLine const* ok =
            FindComponent(components, "TextButton", [](ComponentLine const& c) { return c.Text() == "Ok"; });
        ASSERT_NE(ok, nullptr) << ComponentsText();
        ClickOn(*ok);
        ASSERT_TRUE(WaitNudging([&] { return FindComponent(Components(), "JCAlertWindow") == nullptr; }, 30s))
            << "the alert stays:\n"
            << ComponentsText();
    }

    fs::path mOpenerFolder;
    fs::path mOpenerLog;
};

TEST_F(OrvelPlayerHelpGuide, TheGuideIsCopiedAtFirstStartAndEveryHelpItemOpensItOrWarns)
{
    SaveFixtureDocument();
    InstallRecordingOpener();
    fs::path const documentation = mHome / ".local/share/Orvel-Player/Documentation";
    ASSERT_FALSE(fs::exists(documentation));
    Launch(mDocument, kTitle);
    if (IsSkipped() || HasFatalFailure())
        return;

    // The first start copied the guide from the bundle, whole.
    fs::path const guide = documentation / kGuide;
    fs::path const shipped =
        fs::path(ProgramHarness::BuiltFile(ORVEL_PLAYER_BINARY)).parent_path() / "Resources/Archives" / kGuide;
    ASSERT_TRUE(fs::is_regular_file(shipped)) << shipped;
    ASSERT_TRUE(fs::is_regular_file(guide)) << guide;
    std::string const text = ReadWhole(guide);
    EXPECT_EQ(text, ReadWhole(shipped));
    for (char const* sought : {"<h1 id=\"start\">Orvel-Player User's Guide</h1>", "<td>Online Documentation...</td>",
                               "<code>/quorvex</code>", "<code>_QS_log</code>", "_QX_initialize"})
        EXPECT_NE(text.find(sought), std::string::npos) << sought;

    // Each Help item hands its page to the opener.
    std::vector<std::string> const expected = {guide.string(), guide.string(),
                                               (mHome / ".local/share/Orvel-Player").string()};
    std::vector<std::string> const items = {"Online Documentation...", "Web Site...", "Home And Documentation..."};
    for (size_t i = 0; i < items.size(); ++i) {
        ASSERT_NO_FATAL_FAILURE(ChooseHelpItem(items[i]));
        ASSERT_TRUE(WaitNudging([&] { return ReadLines(mOpenerLog).size() > i; }, 30s))
            << items[i] << " opened nothing:\n"
            << ProgramHarness::Tail(mOutput);
        EXPECT_EQ(ReadLines(mOpenerLog)[i], expected[i]) << items[i];
        EXPECT_FALSE(AlertShows(kWarning)) << items[i];
    }

    // Without an opener on PATH the guide cannot be shown: the warning says so.
    fs::rename(mOpenerFolder / kOpener, mOpenerFolder / "moved-away");
    ASSERT_NO_FATAL_FAILURE(ExpectWarningAfter("Online Documentation...", kNoOpener, "help-no-opener.png"));
    // An opener that fails warns with its status.
    fs::rename(mOpenerFolder / "moved-away", mOpenerFolder / kOpener);
    std::ofstream(mOpenerFolder / "fail").put('\n');
    ASSERT_NO_FATAL_FAILURE(ExpectWarningAfter("Web Site...", kOpenerFailed, "help-opener-fails.png"));
    EXPECT_EQ(ReadLines(mOpenerLog).size(), 3u) << "the failing opener recorded a page";

    QuitAndCheckNothingIsLeft();
}

}  // namespace
