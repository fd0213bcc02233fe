// The program started on files of its own that are damaged: an image of its
// resources, the custom players and recent documents files, the preferences
// file. Each start goes on to the first document, says once what was damaged
// in one alert that does not hold the start, and a damaged settings file is
// kept beside the new one rather than written over.

#include "foundation/files/AKFilePath.h"
#include "foundation/values/AKDictionary.h"
#include "tests/app/support/ProgramSession.h"
#include "tests/engine/audio/AudioEngineEnvironmentRegistered.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

char const kFirstDocument[] = "Untitled 1";

std::string ReadBytes(fs::path const& path)
{
    std::ifstream stream(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

void WriteBytes(fs::path const& path, std::string const& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

bool ReadsAsPropertyList(fs::path const& path)
{
    AKDictionary dictionary;
    return dictionary.LoadFromXmlFile(AKFilePath(path.c_str()), true) == 0;
}

class OrvelPlayerDamagedFiles : public ProgramSession
{
protected:
    fs::path Settings() const { return ProgramHarness::PreferencesPath(mHome).parent_path(); }

    // Preferences the tests start with: no device, OSC on a free port.
    void WriteGoodPreferences()
    {
        mPreferences.oscReceivePort = mUdpPorts.Take();
        mPreferences.oscSendPort = mUdpPorts.Take();
        ProgramHarness::WritePreferences(mHome, mPreferences);
    }

    // Starts the program as it is (its settings folder as the test left
    // it), waits for its one alert to say each of `says`, closes it with a
    // click on "Ok" as a person does, and waits for the first document's
    // window.
    void StartAndAnswerTheAlert(std::vector<std::string> const& says, std::string const& snapshot)
    {
        ASSERT_TRUE(mXServer.Start()) << "Xvfb did not start";
        mXPid = mXServer.Pid();
        std::map<std::string, std::string> const environment = ProgramEnvironment();
        ASSERT_NO_FATAL_FAILURE(OpenDisplay());
        ASSERT_TRUE(mProgram.Start(ProgramHarness::BuiltFile(ORVEL_PLAYER_BINARY), {}, environment, mOutput));
        ASSERT_NO_FATAL_FAILURE(AnswerTheStartAlert(says, snapshot, kFirstDocument));
    }
};

TEST_F(OrvelPlayerDamagedFiles, ADamagedImageOfTheProgramIsDrawnAsNothingAndSaidOnce)
{
    // A copy of the program's resources with one bit of an image's header
    // flipped: the toolkit's own PNG reader ended the program on it.
    fs::path const resources = mFolder / "Resources";
    fs::copy(fs::path(ProgramHarness::BuiltFile(ORVEL_PLAYER_BINARY)).parent_path() / "Resources", resources,
             fs::copy_options::recursive);
    fs::path const image = resources / "GenericMinus.png";
    std::string bytes = ReadBytes(image);
    ASSERT_GT(bytes.size(), 0x18u);
    bytes[0x18] = char(bytes[0x18] ^ 0x01);
    WriteBytes(image, bytes);
    mEnvironment["ORVEL_RESOURCES_DIR"] = resources.string();
    WriteGoodPreferences();

    ASSERT_NO_FATAL_FAILURE(
        StartAndAnswerTheAlert({"\"GenericMinus.png\"", "missing or damaged"}, "damaged-image.png"));
    EXPECT_NE(mProgram.Output().find("Can't find resource \"GenericMinus.png\""), std::string::npos);
    ASSERT_NO_FATAL_FAILURE(QuitAndCheckNothingIsLeft());
    EXPECT_EQ(ReadBytes(image), bytes) << "a resource is only read";
}

TEST_F(OrvelPlayerDamagedFiles, DamagedCustomPlayersAndRecentDocumentsFilesAreKeptBesideTheNewOnes)
{
    WriteGoodPreferences();
    // Three models, the file cut short in the third.
    std::string const model = "<dict><key>Name</key><string>M</string><key>Class</key><integer>1</integer></dict>";
    std::string const damaged = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<plist version=\"1.0\"><dict>"
                                "<key>Models</key><array>" +
                                model + model + model.substr(0, 30);
    fs::path const file = Settings() / "Orvel-Player-CustomModels.plist";
    WriteBytes(file, damaged);
    // The toolkit's property file of recent documents, cut short too: both
    // are told in the one alert.
    std::string const recent = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n  <VALUE name=\"Rec";
    fs::path const caches = Settings() / "Orvel-Player-Caches.xml";
    WriteBytes(caches, recent);

    ASSERT_NO_FATAL_FAILURE(
        StartAndAnswerTheAlert({"The custom players file could not be read (Error -",
                                "\"" + file.string() + "\" It has been kept as: \"" + file.string() + ".bad\"",
                                "The recent documents file could not be read (Error -",
                                "\"" + caches.string() + "\" It has been kept as: \"" + caches.string() + ".bad\""},
                               "damaged-custom-players.png"));
    ASSERT_NO_FATAL_FAILURE(QuitAndCheckNothingIsLeft());
    EXPECT_EQ(ReadBytes(file.string() + ".bad"), damaged);
    EXPECT_TRUE(ReadsAsPropertyList(file)) << ReadBytes(file);
    EXPECT_EQ(ReadBytes(caches.string() + ".bad"), recent);
    EXPECT_TRUE(fs::is_regular_file(caches));
}

TEST_F(OrvelPlayerDamagedFiles, ADamagedPluginPresetsFileIsNamedAtStartAndKeptAsItIs)
{
    WriteGoodPreferences();
    std::string const damaged = "dict\xff\xff";
    fs::path const file = Settings() / "Orvel-Player-PluginPresets";
    WriteBytes(file, damaged);
    ASSERT_NO_FATAL_FAILURE(StartAndAnswerTheAlert({"The plugin presets file could not be read (Error -",
                                                    "\"" + file.string() + "\"", "\"" + file.string() + ".bad\""},
                                                   "damaged-plugin-presets.png"));
    ASSERT_NO_FATAL_FAILURE(QuitAndCheckNothingIsLeft());
    // No preset was saved: the file stays as it was.
    EXPECT_EQ(ReadBytes(file), damaged);
}

TEST_F(OrvelPlayerDamagedFiles, ADamagedPreferencesFileIsKeptBesideTheDefaults)
{
    std::string const damaged = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<plist version=\"1.0\"><dict>"
                                "<key>_Version</key><integer>4</integer><key>Gui</key><dict><key>FramesPer";
    fs::path const file = ProgramHarness::PreferencesPath(mHome);
    WriteBytes(file, damaged);

    ASSERT_NO_FATAL_FAILURE(StartAndAnswerTheAlert({"The preferences file could not be read (Error -",
                                                    "\"" + file.string() + "\" It has been kept as: \"" +
                                                        file.string() + ".bad\" The default preferences are used."},
                                                   "damaged-preferences.png"));
    ASSERT_NO_FATAL_FAILURE(QuitAndCheckNothingIsLeft());
    EXPECT_EQ(ReadBytes(file.string() + ".bad"), damaged);
    EXPECT_TRUE(ReadsAsPropertyList(file)) << ReadBytes(file);
}

}  // namespace
