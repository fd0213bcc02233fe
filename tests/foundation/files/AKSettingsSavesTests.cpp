// Failed saves of the settings folder's files: each is logged where it
// fails, and the person is told once per run which file and why, through
// the shared save path and through the check made at start; saves of other
// files are not told.

#include "foundation/files/AKFile.h"
#include "foundation/files/AKFileReplacement.h"
#include "foundation/files/AKSettingsSaves.h"
#include "foundation/system/AKStatus.h"
#include "foundation/system/AKUserNotices.h"
#include "tests/foundation/files/SettingsFolderTest.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

using AKSettingsSavesTest = SettingsFolderTest;

TEST_F(AKSettingsSavesTest, FailedSavesOfTheSettingsFolderAreToldOnceWithTheFileAndWhy)
{
    // A folder stands where each file goes: no save can replace it.
    std::string const prefs = mSettings.At("Prefs.plist");
    std::string const models = mSettings.At("Models.plist");
    std::filesystem::create_directories(prefs);
    std::filesystem::create_directories(models);
    LogCapture log;
    EXPECT_EQ(Save(prefs, "a"), kAKErrorFileCantWrite);
    EXPECT_EQ(Save(models, "b"), kAKErrorFileCantWrite);
    EXPECT_EQ(AKFileCheckCanReplace(AKFilePath(prefs.c_str())), kAKErrorFileCantWrite);

    AKStringArray const notices = AKUserNotices::sShared.Take();
    ASSERT_EQ(notices.Count(), 1u);
    EXPECT_EQ(notices[0].StdString(),
              "The settings could not be saved (Is a directory, Error -889 kAKErrorFileCantWrite):\n\"" + prefs +
                  "\"\nChanges to the settings are lost at quit until that file can be written in its folder:\n\"" +
                  mSettings.Root() + "/\"\nFurther failed saves are only logged.");
    EXPECT_TRUE(AKSettingsSaves::sShared.WasTold());
    // Every failure logged; the one notice logged as well.
    int failures = 0, told = 0;
    for (std::string const& line : log.Lines()) {
        failures += line.find("Can't replace file") != std::string::npos;
        told += line.find("told once") != std::string::npos;
    }
    EXPECT_EQ(failures, 3);
    EXPECT_EQ(told, 1);
    EXPECT_TRUE(std::filesystem::is_directory(prefs));
    EXPECT_EQ(mSettings.Names().size(), 2u) << "no hidden file is left";
}

TEST_F(AKSettingsSavesTest, SavesThatSucceedOrLieElsewhereTellNothing)
{
    std::string const prefs = mSettings.At("Prefs.plist");
    EXPECT_EQ(Save(prefs, "a"), 0);
    EXPECT_EQ(AKFileCheckCanReplace(AKFilePath(prefs.c_str())), 0);
    EXPECT_EQ(mSettings.Content("Prefs.plist"), "a") << "the check leaves the file alone";
    EXPECT_EQ(mSettings.Names().size(), 1u);

    // A document in a folder below the settings, and one elsewhere.
    std::string const below = mSettings.At("Documents/Score.qvd");
    std::string const elsewhere = mElsewhere.At("Score.qvd");
    std::filesystem::create_directories(below);
    std::filesystem::create_directories(elsewhere);
    LogCapture log;
    EXPECT_NE(Save(below, "b"), 0);
    EXPECT_NE(Save(elsewhere, "c"), 0);
    EXPECT_TRUE(AKUserNotices::sShared.IsEmpty());
    EXPECT_FALSE(AKSettingsSaves::sShared.WasTold());
}

}  // namespace
