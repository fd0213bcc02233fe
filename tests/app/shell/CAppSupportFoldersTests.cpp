// The user folders made at every start, in a temporary HOME: the
// documentation refreshed from the archive when its size differs, the
// example script installed only with a new scripts folder, and the settings
// of older versions taken over only on the run that makes the program's
// folder.

#include "app/shell/CApplication.h"
#include "engine/environment/QVLibEnv.h"
#include "engine/environment/QVStandardFolders.h"
#include "tests/support/SoundFixtures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// Each test plays one or more program starts against a throwaway home folder and then looks at the
// files left behind. One environment builds the archive folder once and starts the engine on it,
// while the fixture points HOME at a fresh folder and recomputes the standard paths from it before
// each test. Start() stands for one run of the program, so a test prepares files, calls Start(),
// edits or deletes what it made and calls Start() again. Texts are written and read in binary
// mode, because byte counts decide what is copied.
void WriteText(fs::path const& path, std::string const& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

std::string ReadText(fs::path const& path)
{
    std::ifstream stream(path, std::ios::binary);
    std::stringstream text;
    text << stream.rdbuf();
    return text.str();
}

// The application's resources with an archive of the user's guide, a file
// that is no documentation (the manual of older versions) and the example
// script; the resources folder is fixed for the whole program.
class ResourcesEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        sResources = fs::path(mFolder.Path()) / "Resources";
        // The length matters here, not the letters: the guide is 100 bytes, so a test can make an
        // edited copy of equal size with 100 other characters, or one of another size with a short
        // word.
        WriteText(Archive() / "Orvel-Player-Guide.html", std::string(100, 'm'));
        WriteText(Archive() / "Orvel-Player.pdf", std::string(50, 'l'));
        WriteText(Archive() / "My Customised Multi-Player.js", "_QS_log('example');\n");
        // The variable has to be set before the engine starts, since the resources folder does not
        // change after it has been looked up.
        setenv("ORVEL_RESOURCES_DIR", sResources.c_str(), 1);
        ASSERT_EQ(QVLibEnv::Initialize(false), 0);
    }
    void TearDown() override { QVLibEnv::Terminate(); }

    static fs::path Archive() { return sResources / "Archives"; }

private:
    SoundFixtures::TempFolder mFolder;
    // Static so that Archive() can be called by a test without the environment object, which
    // googletest owns. It is empty until SetUp has run.
    static inline fs::path sResources;
};

::testing::Environment* const kEnvironment = ::testing::AddGlobalTestEnvironment(new ResourcesEnvironment());

class SupportFoldersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mHome = fs::path(mFolder.Path()) / "home";
        fs::create_directories(mHome);
        setenv("HOME", mHome.c_str(), 1);
        // With these two set, the data and configuration folders could lie outside HOME. Without
        // them the defaults apply, .local/share and .config, which are the places User() and
        // Older() name.
        unsetenv("XDG_DATA_HOME");
        unsetenv("XDG_CONFIG_HOME");
        // The program as it runs from its bundle.
        QVStandardFolderBases bases;
        // Folder paths are handed over with a closing slash, the form in which the first test also
        // expects the user folder back.
        bases.applicationDir = AKFilePath((mFolder.Path() + "/").c_str());
        bases.bundled = true;
        bases.temporaryDir = AKFilePath((mFolder.Path() + "/").c_str());
        ASSERT_EQ(QVStandardFolders::InitStandardPathsFrom(bases), 0);
        // JUCE takes a non-null createInstance as the sign of a standalone application, and its
        // application base class expects that when it is constructed. The function returns null
        // because Start() constructs the application itself.
        juce::JUCEApplicationBase::createInstance = [] { return static_cast<juce::JUCEApplicationBase*>(nullptr); };
    }

    void Start()
    {
        // A new object for each run, gone when Start() returns, so what one run leaves for the
        // next has to be on disk or in the engine's globals.
        CApplication app;
        app.CopyArchiveFilesToAppSupport();
    }

    fs::path User() const { return mHome / ".local/share/Orvel-Player"; }
    fs::path Settings() const { return User() / "Settings"; }
    fs::path Scripts() const { return User() / "ScriptsInMenu"; }
    fs::path Documentation() const { return User() / "Documentation"; }
    fs::path Older() const { return mHome / ".config"; }

    SoundFixtures::TempFolder mFolder;
    fs::path mHome;
};

TEST_F(SupportFoldersTest, TheFirstRunMakesTheFoldersCopiesAndTakesOverOlderSettings)
{
    // These must exist before the first Start(), because only the run that creates User() looks
    // for them.
    WriteText(Older() / "Orvel-Player-Prefs.plist", "old preferences");
    WriteText(Older() / "Orvel-Player-Settings.xml", "old property file");
    // Asserted before Start(), so that a wrong path ends the test before files are made outside
    // the temporary home.
    ASSERT_EQ(QVGetStandardPath(kQVStandardFolderUser).String().StdString(), User().string() + "/");

    Start();
    for (fs::path const& folder : {User(), Settings(), Scripts(), Documentation()})
        EXPECT_TRUE(fs::is_directory(folder)) << folder;
    EXPECT_EQ(ReadText(Documentation() / "Orvel-Player-Guide.html"), std::string(100, 'm'));
    EXPECT_FALSE(fs::exists(Documentation() / "Orvel-Player.pdf")) << "only the guide is documentation";
    EXPECT_EQ(ReadText(Scripts() / "My Customised Multi-Player.js"), "_QS_log('example');\n");
    EXPECT_EQ(ReadText(Settings() / "Orvel-Player-Prefs.plist"), "old preferences");
    // The property file changes its name on the way: Orvel-Player-Settings.xml arrives as
    // Orvel-Player-Caches.xml, while the preferences keep theirs.
    EXPECT_EQ(ReadText(Settings() / "Orvel-Player-Caches.xml"), "old property file");
    // No older presets were written above, so no presets file may appear.
    EXPECT_FALSE(fs::exists(Settings() / "Orvel-Player-PluginPresets"));
    EXPECT_TRUE(fs::exists(Older() / "Orvel-Player-Prefs.plist")) << "the older files stay";
}

TEST_F(SupportFoldersTest, DocumentationIsRestoredOnlyWhenItsSizeDiffers)
{
    fs::path const guide = Documentation() / "Orvel-Player-Guide.html";
    Start();
    struct Case {
        std::string edited;
        std::string expected;
    };
    // An edited guide of 100 bytes equals the archive's size and stays as it is; "short" has 5
    // bytes, so the 100 bytes of the archive replace it.
    Case const cases[] = {
        {std::string(100, 'e'), std::string(100, 'e')},
        {"short", std::string(100, 'm')},
    };
    for (Case const& c : cases) {
        WriteText(guide, c.edited);
        Start();
        EXPECT_EQ(ReadText(guide), c.expected) << c.edited;
    }
    fs::remove(guide);
    Start();
    EXPECT_EQ(ReadText(guide), std::string(100, 'm')) << "a deleted copy comes back";
}

TEST_F(SupportFoldersTest, TheExampleScriptComesOnlyWithANewScriptsFolder)
{
    Start();
    // Three states are told apart: script present, script deleted with its folder still there, and
    // folder deleted. Only the last brings the example back.
    fs::path const script = Scripts() / "My Customised Multi-Player.js";
    WriteText(script, "my own version");
    Start();
    EXPECT_EQ(ReadText(script), "my own version") << "an existing script is never replaced";
    fs::remove(script);
    Start();
    EXPECT_FALSE(fs::exists(script)) << "deleted while the scripts folder stays";
    fs::remove_all(Scripts());
    Start();
    EXPECT_TRUE(fs::is_regular_file(script)) << "back with a new scripts folder";
}

TEST_F(SupportFoldersTest, OlderSettingsAreTakenOverOnlyWhenTheProgramsFolderIsNew)
{
    Start();
    // The presets appear after the first run, so User() already exists. Deleting only Settings()
    // makes the next run create that folder again without copying them.
    WriteText(Older() / "Orvel-Player-Presets", "old presets");
    fs::remove_all(Settings());
    Start();
    EXPECT_TRUE(fs::is_directory(Settings()));
    EXPECT_FALSE(fs::exists(Settings() / "Orvel-Player-PluginPresets")) << "only the folder was new";

    // Now the whole program folder is gone, so the next run counts as a first one and takes both
    // files, the presets under their new name Orvel-Player-PluginPresets.
    fs::remove_all(User());
    WriteText(Older() / "Orvel-Player-Prefs.plist", "old preferences");
    Start();
    EXPECT_EQ(ReadText(Settings() / "Orvel-Player-PluginPresets"), "old presets");
    EXPECT_EQ(ReadText(Settings() / "Orvel-Player-Prefs.plist"), "old preferences");
}

TEST_F(SupportFoldersTest, WithoutAnArchiveTheFoldersAreStillMade)
{
    fs::path const archive = ResourcesEnvironment::Archive();
    fs::path const aside = archive.parent_path() / "Aside";
    fs::rename(archive, aside);
    Start();
    // The archive is shared by the tests of this program, so it goes back straight after the run
    // and before the checks.
    fs::rename(aside, archive);
    EXPECT_TRUE(fs::is_directory(Documentation()));
    EXPECT_TRUE(fs::is_directory(Scripts()));
    EXPECT_TRUE(fs::is_empty(Documentation()));
    EXPECT_TRUE(fs::is_empty(Scripts()));
}

}  // namespace
