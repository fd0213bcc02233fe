// The program started on a settings folder it cannot write: the folder made
// read-only, or a folder standing where one of its files goes. The start says
// so once, in one alert that does not hold it up, naming the file and the
// reason; a setting changed afterwards is lost at quit, where the failed
// saves are only logged and the program still ends at once.

#include "tests/app/support/ProgramSession.h"
#include "tests/engine/audio/AudioEngineEnvironmentRegistered.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

char const kFirstDocument[] = "Untitled 1";
char const kToldOnce[] = "# FILES Warning: The settings file";

size_t CountOf(std::string const& text, std::string const& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

std::vector<std::string> Listing(fs::path const& folder)
{
    std::vector<std::string> names;
    for (fs::directory_entry const& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class OrvelPlayerSettingsSaves : public ProgramSession
{
protected:
    fs::path Settings() const { return ProgramHarness::PreferencesPath(mHome).parent_path(); }

    void TearDown() override
    {
        // Writable again, so that the temporary folder can go.
        std::error_code ignored;
        fs::permissions(Settings(), fs::perms::owner_all, fs::perm_options::add, ignored);
        ProgramSession::TearDown();
    }

    // Starts the program on its settings as the test left them. A read-only
    // folder does not stop the superuser: the program then runs without the
    // capabilities that pass over permissions, as any user's would.
    void Start(bool withoutOverridingPermissions)
    {
        ASSERT_TRUE(mXServer.Start()) << "Xvfb did not start";
        mXPid = mXServer.Pid();
        std::map<std::string, std::string> const environment = ProgramEnvironment();
        ASSERT_NO_FATAL_FAILURE(OpenDisplay());
        if (withoutOverridingPermissions && ::geteuid() == 0) {
            ASSERT_TRUE(fs::exists("/usr/bin/setpriv")) << "setpriv is needed to run the program as a user";
            ASSERT_TRUE(mProgram.Start("/usr/bin/setpriv",
                                       {"--bounding-set=-dac_override,-dac_read_search,-fowner", "--inh-caps=-all",
                                        "--", ProgramHarness::BuiltFile(ORVEL_PLAYER_BINARY)},
                                       environment, mOutput));
        } else {
            ASSERT_TRUE(mProgram.Start(ProgramHarness::BuiltFile(ORVEL_PLAYER_BINARY), {}, environment, mOutput));
        }
    }

    // A setting the program saves at quit: the tooltips, from the View menu.
    void ToggleTooltips()
    {
        ASSERT_TRUE(OpenMenu("View")) << "no View menu opens:\n" << ComponentsText();
        ASSERT_TRUE(ChooseMenuItem("Show Tooltips")) << "no Show Tooltips in the View menu:\n" << ComponentsText();
    }
};

TEST_F(OrvelPlayerSettingsSaves, ASettingsFolderThatCannotBeWrittenIsToldOnceAtStartAndQuitStillEnds)
{
    struct Case {
        char const* name;
        bool readOnlyFolder;
        // The file whose save fails first, and what the alert gives as why.
        char const* file;
        char const* why;
    };
    Case const cases[] = {
        {"read-only-settings-folder", true, "Orvel-Player-Prefs.plist", "(Permission denied, Error -891"},
        {"folder-in-place-of-a-file", false, "Orvel-Player-CustomModels.plist", "(Is a directory, Error -889"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        mPreferences.oscReceivePort = mUdpPorts.Take();
        mPreferences.oscSendPort = mUdpPorts.Take();
        ProgramHarness::WritePreferences(mHome, mPreferences);
        fs::path const file = Settings() / c.file;
        if (c.readOnlyFolder)
            fs::permissions(Settings(), fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                            fs::perm_options::remove);
        else
            fs::create_directories(file);
        std::vector<std::string> const before = Listing(Settings());
        std::string const preferences = ProgramHarness::ReadText(ProgramHarness::PreferencesPath(mHome));
        fs::remove(mDump);

        ASSERT_NO_FATAL_FAILURE(Start(c.readOnlyFolder));
        ASSERT_NO_FATAL_FAILURE(AnswerTheStartAlert(
            {"The settings could not be saved " + std::string(c.why), "\"" + file.string() + "\"",
             "lost at quit until that file can be written in its folder: \"" + Settings().string() + "/\""},
            std::string(c.name) + ".png", kFirstDocument));
        ASSERT_NO_FATAL_FAILURE(ToggleTooltips());
        ASSERT_NO_FATAL_FAILURE(QuitAndCheckNothingIsLeft());

        // The saves at quit failed, were logged, and told nobody again.
        std::string const output = mProgram.Output();
        EXPECT_NE(output.find("Orvel-Player-CustomModels.plist\". (errno"), std::string::npos)
            << ProgramHarness::Tail(mOutput);
        if (c.readOnlyFolder) {
            EXPECT_NE(output.find("Can't create file \"" + ProgramHarness::PreferencesPath(mHome).string()),
                      std::string::npos)
                << ProgramHarness::Tail(mOutput);
            EXPECT_EQ(ProgramHarness::ReadText(ProgramHarness::PreferencesPath(mHome)), preferences);
        }
        EXPECT_EQ(CountOf(output, kToldOnce), 1u) << ProgramHarness::Tail(mOutput);
        std::vector<std::string> const after = Listing(Settings());
        if (c.readOnlyFolder) {
            EXPECT_EQ(after, before);
        }
        for (std::string const& name : after)
            EXPECT_NE(name.rfind(".orvel-saving-", 0), 0u) << "a half saved file is left";

        fs::permissions(Settings(), fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(Settings());
    }
}

}  // namespace
