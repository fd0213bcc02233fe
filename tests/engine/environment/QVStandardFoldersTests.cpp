// Standard folders: the table resolved from the application folder, the
// temporary folder and the user's folders (XDG), with and without a bundle;
// the start option that leaves it empty; the custom players file that the
// object tree finds through the engine's services.

#include "foundation/files/AKFileUtils.h"
#include "tree/selection/AKTreeSelModelMgr.h"
#include "tests/engine/environment/EnvironmentFixtures.h"
#include "engine/services/QVEngineServices.h"
#include "engine/environment/QVLibBasicOptions.h"
#include "engine/environment/QVStandardFolders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

// The temporary folder of this program: $TMPDIR, set before the file layer
// first looks it up (and keeps it).
class TemporaryDirEnvironment : public ::testing::Environment
{
public:
    // googletest runs this before the first test, hence before a test can make the file layer look
    // up the temporary folder.
    void SetUp() override { mEnv.Set("TMPDIR", mFolder.Root()); }
    // Lets a test compare the resolved temporary folder with the one created here.
    static TemporaryDirEnvironment* sShared;
    // Declared before mEnv, so it is destroyed after it.
    TempFolder mFolder;
    ScopedEnvironment mEnv;
};
// The registration returns the base type, hence the cast. googletest owns the object, so nothing
// here may delete it.
TemporaryDirEnvironment* TemporaryDirEnvironment::sShared =
    static_cast<TemporaryDirEnvironment*>(::testing::AddGlobalTestEnvironment(new TemporaryDirEnvironment));

// Each test gets a home folder of its own, without XDG variables.
class QVStandardFoldersTest : public ::testing::Test
{
protected:
    // Removes the XDG variables of whoever runs the tests, so that the defaults resolve inside the
    // temporary home. The folder table is static and outlives a test, so it is emptied before each
    // one.
    void SetUp() override
    {
        mEnv.Set("HOME", mHome.Root());
        mEnv.Unset("XDG_CONFIG_HOME");
        mEnv.Unset("XDG_DATA_HOME");
        QVStandardFolders::TerminateStandardPaths();
    }
    // Puts back the state shared by the whole program: the start options that one test changes,
    // the installed services, the folder table and the custom players. It runs for every test,
    // also for those that touched none of these.
    void TearDown() override
    {
        gQVLib.SetupForCompleteApplication();
        QVEngineServices::Uninstall();
        QVStandardFolders::TerminateStandardPaths();
        AKTreeSelModelMgr::sShared.RemoveAllModels();
    }

    // Gives the path as a std::string, so that it can be compared with and joined to the expected
    // texts.
    static std::string Folder(unsigned int folder) { return QVStandardFolders::GetStandardPath(folder).c_str(); }
    // An empty argument gives the home folder in directory form, with its closing slash.
    std::string InHome(std::string const& relative) const { return mHome.Root() + "/" + relative; }

    TempFolder mHome;
    ScopedEnvironment mEnv;
};

// A folder number and the exact text expected for it, closing slash included; an empty text means
// the folder is not resolved.
struct ExpectedFolder {
    unsigned int folder;
    std::string path;
};

// Checks only the folders listed; one left out is not noticed. The number in the message tells
// which entry of a long list failed.
void ExpectFolders(std::vector<ExpectedFolder> const& expected)
{
    for (ExpectedFolder const& each : expected)
        EXPECT_EQ(QVStandardFolders::GetStandardPath(each.folder).c_str(), each.path) << "folder " << each.folder;
}

TEST_F(QVStandardFoldersTest, BeforeTheStartEveryLookUpIsEmpty)
{
    // Covers both ends: 23 is the last folder and 24 lies past it, and a number out of range also
    // gives an empty path.
    for (unsigned int folder : {0u, 1u, 2u, 3u, 12u, 23u, 24u}) {
        SCOPED_TRACE(folder);
        EXPECT_TRUE(QVStandardFolders::GetStandardPath(folder).IsEmpty());
        EXPECT_TRUE(QVStandardFolders::GetStandardFilePath(folder, "Name").IsEmpty());
    }
}

// The bases are passed in, so the results don't depend on where the test program is installed.
TEST_F(QVStandardFoldersTest, OutsideABundleTheUserFolderIsTheApplicationRoot)
{
    // The bases are the application folder, whether it is bundled, and the temporary folder. They
    // are given without a closing slash, and the table must add it.
    ASSERT_EQ(QVStandardFolders::InitStandardPathsFrom({AKFilePath("/opt/orvel/bin"), false, AKFilePath("/var/tmp")}),
              0);
    // The application root (4) is the parent of the application folder: "/opt/orvel/bin" gives
    // "/opt/orvel/". The user folder (11) is the same folder here, so 7 and 14 both name
    // "/opt/orvel/Plugins/".
    ExpectFolders({
        {0, ""},
        {1, "/opt/orvel/bin/"},
        {2, "/var/tmp/"},
        {4, "/opt/orvel/"},
        {5, "/opt/orvel/Resources/"},
        {6, "/opt/orvel/Resources/Languages/"},
        {7, "/opt/orvel/Plugins/"},
        {8, "/opt/orvel/Shaders/"},
        {9, "/opt/orvel/Tools/"},
        {10, "/opt/orvel/Documents/"},
        {11, "/opt/orvel/"},
        {12, "/opt/orvel/Settings/"},
        {13, "/opt/orvel/Libraries/"},
        {14, "/opt/orvel/Plugins/"},
        {15, "/opt/orvel/Scripts/"},
        {16, "/opt/orvel/Templates/"},
        {17, "/opt/orvel/Documentation/"},
        {18, InHome("")},
        {24, ""},
    });
    // Resolving the table chooses no repository.
    EXPECT_EQ(QVStandardFolders::GetUserRepository(), AKFilePath());
    EXPECT_EQ(QVGetStandardFilePath(kQVStandardFolderSettings, "Orvel-Player-Prefs.plist"),
              AKFilePath("/opt/orvel/Settings/Orvel-Player-Prefs.plist"));
    // Compares addresses: the free function hands out the table's own entry, not a copy.
    EXPECT_EQ(&QVGetStandardPath(kQVStandardFolderTools), &QVStandardFolders::GetStandardPath(kQVStandardFolderTools));
}

TEST_F(QVStandardFoldersTest, ABundledProgramKeepsItsUserFolderInTheApplicationSupportFolder)
{
    // The parent of "/Applications/" is "/", so the application's own folders come out directly
    // below it.
    QVStandardFolderBases const bundled{AKFilePath("/Applications/"), true, AKFilePath("/tmp/")};

    // XDG_DATA_HOME unset: the default inside the home folder.
    ASSERT_EQ(QVStandardFolders::InitStandardPathsFrom(bundled), 0);
    std::string const user = InHome(".local/share/Orvel-Player/");
    // Only the folders from 11 on move to the user's data folder; the resources stay with the
    // application. The scripts folder is also named differently in a bundle: "ScriptsInMenu"
    // instead of "Scripts".
    ExpectFolders({
        {1, "/Applications/"},
        {4, "/"},
        {5, "/Resources/"},
        {11, user},
        {12, user + "Settings/"},
        {13, user + "Libraries/"},
        {14, user + "Plugins/"},
        {15, user + "ScriptsInMenu/"},
        {16, user + "Templates/"},
        {17, user + "Documentation/"},
    });

    TempFolder data;
    mEnv.Set("XDG_DATA_HOME", data.Root());
    // A further call reads the environment again and replaces the table, so no clearing is needed
    // between the steps.
    ASSERT_EQ(QVStandardFolders::InitStandardPathsFrom(bundled), 0);
    EXPECT_EQ(Folder(kQVStandardFolderSettings), data.Root() + "/Orvel-Player/Settings/");

    // A relative XDG_DATA_HOME is not used.
    mEnv.Set("XDG_DATA_HOME", "relative/data");
    ASSERT_EQ(QVStandardFolders::InitStandardPathsFrom(bundled), 0);
    EXPECT_EQ(Folder(kQVStandardFolderSettings), user + "Settings/");

    // Nothing is created: callers make what they write into.
    EXPECT_FALSE(std::filesystem::exists(InHome(".local")));
    // The same holds for the folder named by XDG_DATA_HOME.
    EXPECT_FALSE(std::filesystem::exists(data.At("Orvel-Player")));
}

// Three rounds on the same bases: no file, a file in XDG_CONFIG_HOME, then a file in the home
// folder's .config.
TEST_F(QVStandardFoldersTest, UserFoldersFollowUserDirsWithTheirDefaults)
{
    QVStandardFolderBases const bases{AKFilePath("/opt/orvel/"), false, AKFilePath("/tmp/")};

    // Without user-dirs.dirs, every media folder has its default in the home folder.
    ASSERT_EQ(QVStandardFolders::InitStandardPathsFrom(bases), 0);
    ExpectFolders({
        {18, InHome("")},
        {19, InHome("Desktop/")},
        {20, InHome("Documents/")},
        {21, InHome("Pictures/")},
        {22, InHome("Videos/")},
        {23, InHome("Music/")},
    });

    // $XDG_CONFIG_HOME/user-dirs.dirs: absolute and $HOME values are taken,
    // a relative value and a missing key fall back to the default.
    TempFolder config;
    // Both spellings, $HOME and ${HOME}, must expand. The key for videos is left out on purpose,
    // to reach the default beside the keys that are present.
    config.MakeFile("user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/Bureau\"\n"
                                      "XDG_DOCUMENTS_DIR=\"/srv/docs\"\n"
                                      "XDG_PICTURES_DIR=\"relative/pics\"\n"
                                      "XDG_MUSIC_DIR=\"${HOME}/Audio\"\n");
    mEnv.Set("XDG_CONFIG_HOME", config.Root());
    ASSERT_EQ(QVStandardFolders::InitStandardPathsFrom(bases), 0);
    ExpectFolders({
        {18, InHome("")},
        {19, InHome("Bureau/")},
        {20, "/srv/docs/"},
        {21, InHome("Pictures/")},
        {22, InHome("Videos/")},
        {23, InHome("Audio/")},
    });

    // Without XDG_CONFIG_HOME the file is read from $HOME/.config.
    mEnv.Unset("XDG_CONFIG_HOME");
    mHome.MakeFolder(".config");
    mHome.MakeFile(".config/user-dirs.dirs", "XDG_VIDEOS_DIR=\"$HOME/Films\"\n");
    ASSERT_EQ(QVStandardFolders::InitStandardPathsFrom(bases), 0);
    // The value comes from the new file, while the desktop, set to "Bureau" by the previous one,
    // is back at its default: nothing is carried over from the earlier round.
    EXPECT_EQ(Folder(kQVStandardFolderMovies), InHome("Films/"));
    EXPECT_EQ(Folder(kQVStandardFolderDesktop), InHome("Desktop/"));
}

// The only test here that resolves the real bases with the option on, so it compares with what the
// file layer reports rather than with fixed paths.
TEST_F(QVStandardFoldersTest, TheRunningProgramResolvesFromItsOwnFolderAndTmpdir)
{
    ASSERT_EQ(QVStandardFolders::InitStandardPaths(), 0);
    // Starts as true, so that the check below proves the call wrote false.
    bool bundled = true;
    AKFilePath const& application = AKFileUtils::GetApplicationDirPath(&bundled);
    EXPECT_FALSE(bundled);
    EXPECT_EQ(QVStandardFolders::GetStandardPath(kQVStandardFolderApplication), application);
    // Holds because the global environment set TMPDIR before the file layer's first look-up.
    EXPECT_EQ(Folder(kQVStandardFolderTemporary), TemporaryDirEnvironment::sShared->mFolder.Root() + "/");
    // Outside a bundle, the user folder is the application root.
    EXPECT_EQ(QVStandardFolders::GetStandardPath(kQVStandardFolderUser),
              QVStandardFolders::GetStandardPath(kQVStandardFolderApplicationRoot));
    EXPECT_EQ(Folder(kQVStandardFolderScripts), Folder(kQVStandardFolderUser) + "Scripts/");
}

TEST_F(QVStandardFoldersTest, WithTheStandardFoldersOptionClearEveryFolderIsEmpty)
{
    // A program-wide option; TearDown switches it back on for the tests that follow.
    gQVLib.standardFolders = false;
    // Leaving the folders out is no failure: the call still returns 0.
    ASSERT_EQ(QVStandardFolders::InitStandardPaths(), 0);
    // Even an opened repository must resolve to nothing, which the loop checks along with the
    // other folders.
    QVStandardFolders::OpenRepository();
    for (unsigned int folder = 0; folder < kQVStandardFolderCount; ++folder) {
        SCOPED_TRACE(folder);
        EXPECT_TRUE(QVStandardFolders::GetStandardPath(folder).IsEmpty());
        EXPECT_TRUE(QVGetStandardFilePath(folder, "f").IsEmpty());
    }
    QVStandardFolders::CloseRepository();
}

TEST_F(QVStandardFoldersTest, TestsSetEntriesInDirectoryForm)
{
    // Given without a closing slash; the table adds it, so a file name can simply be appended.
    QVStandardFolders::SetStandardPath(kQVStandardFolderSettings, AKFilePath("/some/where"));
    EXPECT_EQ(QVStandardFolders::GetStandardPath(kQVStandardFolderSettings), AKFilePath("/some/where/"));
    EXPECT_EQ(QVStandardFolders::GetStandardFilePath(kQVStandardFolderSettings, "f.plist"),
              AKFilePath("/some/where/f.plist"));
    // Setting one entry leaves the others as they were, empty since SetUp.
    EXPECT_TRUE(QVStandardFolders::GetStandardPath(2).IsEmpty());

    // A number past the last folder is ignored.
    QVStandardFolders::SetStandardPath(24, AKFilePath("/beyond/"));
    EXPECT_TRUE(QVStandardFolders::GetStandardPath(24).IsEmpty());

    // An empty folder gives no file path, never the bare file name.
    QVStandardFolders::SetStandardPath(kQVStandardFolderSettings, AKFilePath());
    EXPECT_TRUE(QVStandardFolders::GetStandardFilePath(kQVStandardFolderSettings, "f.plist").IsEmpty());
}

TEST_F(QVStandardFoldersTest, TheCustomPlayersFileIsFoundInTheSettingsFolder)
{
    TempFolder data;
    mEnv.Set("XDG_DATA_HOME", data.Root());
    // Bundled, so the settings folder lies below XDG_DATA_HOME, in a temporary folder this test
    // may write to.
    ASSERT_EQ(QVStandardFolders::InitStandardPathsFrom({AKFilePath("/Applications/"), true, AKFilePath("/tmp/")}), 0);
    // The object tree asks the installed services for its settings file, so this must come before
    // the path is looked up.
    QVEngineServices::Install();
    std::string const settings = data.At("Orvel-Player/Settings/");
    std::string const file = settings + kAKTreeSelModelsFileName;
    EXPECT_EQ(AKTreeSelModelMgr::GetDefaultXmlFilePath().String().StdString(), file);

    // The application makes the folder; until then a missing file loads nothing.
    AKTreeSelModelMgr& models = AKTreeSelModelMgr::sShared;
    // A model in memory shows whether a load touched the list: a missing file returns 0 and keeps
    // it.
    models.CreateModel("Kept");
    EXPECT_EQ(models.LoadFromDefaultXmlFile(), 0);
    EXPECT_EQ(models.CountModels(), 1u);

    std::filesystem::create_directories(settings);
    // Works only now that the folder exists; then the load reads this file and replaces the list
    // in memory.
    EXPECT_EQ(models.SaveToDefaultXmlFile(), 0);
    EXPECT_TRUE(AKFileUtils::FileExists(AKFilePath(file)));
    EXPECT_EQ(models.LoadFromDefaultXmlFile(), 0);
    EXPECT_EQ(models.CountModels(), 0u);  // the kept model held no objects
}

TEST_F(QVStandardFoldersTest, WithoutASettingsFolderTheCustomPlayersFileIsLeftAlone)
{
    QVEngineServices::Install();
    // States the condition outright, although SetUp has already emptied the table.
    QVStandardFolders::SetStandardPath(kQVStandardFolderSettings, AKFilePath());
    AKTreeSelModelMgr& models = AKTreeSelModelMgr::sShared;
    models.CreateModel("Kept");

    // Without a path, saving and loading both return 0 and do nothing, so the model stays.
    EXPECT_EQ(models.SaveToDefaultXmlFile(), 0);
    EXPECT_EQ(models.LoadFromDefaultXmlFile(), 0);
    EXPECT_EQ(models.CountModels(), 1u);
    // The bare file name would land in the current directory; this proves that no such file was
    // written.
    EXPECT_FALSE(std::filesystem::exists(kAKTreeSelModelsFileName));
}

}  // namespace
