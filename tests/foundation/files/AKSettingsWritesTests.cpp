// The settings files written on a thread of their own: while it runs, a save
// of a file of the settings folder returns at once and the file is written
// whole there, the newest content of each file winning; Stop writes what is
// queued; other files, and every save without the thread, are written before
// the save returns. A failed write on the thread is told once, as any
// failed save of the settings.

#include "foundation/files/AKFile.h"
#include "foundation/files/AKSettingsSaves.h"
#include "foundation/files/AKSettingsWrites.h"
#include "foundation/system/AKUserNotices.h"
#include "tests/foundation/files/SettingsFolderTest.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// The settings' writing thread runs for each test.
class AKSettingsWritesTest : public SettingsFolderTest
{
protected:
    void SetUp() override
    {
        SettingsFolderTest::SetUp();
        ASSERT_EQ(AKSettingsWrites::sShared.Start(), 0);
    }
    void TearDown() override
    {
        AKSettingsWrites::sShared.Stop();
        SettingsFolderTest::TearDown();
    }
};

TEST_F(AKSettingsWritesTest, SettingsFilesAreWrittenWholeOnTheThreadTheNewestContentWinning)
{
    std::string const prefs = mSettings.At("Prefs.plist");
    std::string const models = mSettings.At("Models.plist");
    // Contents of different lengths: a file mixing two would show it.
    std::vector<std::string> const versions = {std::string(70000, 'a'), "b", std::string(3000, 'c')};
    for (std::string const& version : versions) {
        EXPECT_EQ(Save(prefs, version), 0);
        EXPECT_EQ(Save(models, version + "-models"), 0);
    }
    // Elsewhere: on disk when the save returns.
    std::string const document = mElsewhere.At("Score.qvd");
    EXPECT_EQ(Save(document, "score"), 0);
    EXPECT_EQ(mElsewhere.Content("Score.qvd"), "score");

    AKSettingsWrites::sShared.WaitUntilWritten();
    EXPECT_EQ(mSettings.Content("Prefs.plist"), versions.back());
    EXPECT_EQ(mSettings.Content("Models.plist"), versions.back() + "-models");
    EXPECT_EQ(mSettings.Names(), (std::vector<std::string>{"Models.plist", "Prefs.plist"})) << "a hidden file is left";
}

TEST_F(AKSettingsWritesTest, StopWritesWhatIsQueuedAndLaterSavesAreMadeAtOnce)
{
    std::vector<std::string> names;
    for (int i = 0; i < 20; ++i) {
        names.push_back("File" + std::to_string(i) + ".plist");
        EXPECT_EQ(Save(mSettings.At(names.back()), std::to_string(i)), 0);
    }
    AKSettingsWrites::sShared.Stop();
    EXPECT_FALSE(AKSettingsWrites::sShared.IsRunning());
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(mSettings.Content(names[static_cast<size_t>(i)]), std::to_string(i)) << names[static_cast<size_t>(i)];

    EXPECT_EQ(Save(mSettings.At("Prefs.plist"), "after"), 0);
    EXPECT_EQ(mSettings.Content("Prefs.plist"), "after");
}

TEST_F(AKSettingsWritesTest, AFailedWriteOnTheThreadIsLoggedAndToldOnce)
{
    // A folder stands where each file goes: no save can replace it.
    std::string const prefs = mSettings.At("Prefs.plist");
    std::string const models = mSettings.At("Models.plist");
    std::filesystem::create_directories(prefs);
    std::filesystem::create_directories(models);
    LogCapture log;
    EXPECT_EQ(Save(prefs, "a"), 0) << "taken by the thread";
    EXPECT_EQ(Save(models, "b"), 0);
    AKSettingsWrites::sShared.WaitUntilWritten();

    AKStringArray const notices = AKUserNotices::sShared.Take();
    ASSERT_EQ(notices.Count(), 1u);
    EXPECT_NE(notices[0].StdString().find("The settings could not be saved (Is a directory"), std::string::npos)
        << notices[0].StdString();
    int failures = 0;
    for (std::string const& line : log.Lines())
        failures += line.find("Can't replace file") != std::string::npos;
    EXPECT_EQ(failures, 2);
    EXPECT_TRUE(std::filesystem::is_directory(prefs));
}

}  // namespace
