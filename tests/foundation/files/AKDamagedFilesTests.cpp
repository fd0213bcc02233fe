// Settings files that could not be read: moved aside beside themselves and
// told once to the person; a missing file is left alone, and a file that
// cannot be moved stays where it is with the error returned.

#include "foundation/files/AKDamagedFiles.h"
#include "foundation/system/AKStatus.h"
#include "foundation/system/AKUserNotices.h"
#include "tests/foundation/files/ScratchFolder.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

TEST(AKDamagedFilesTest, AnUnreadableFileIsMovedAsideAndToldOnce)
{
    ScratchFolder folder;
    std::string const path = folder.At("Settings.plist");
    folder.Write("Settings.plist", "damaged");
    // The notices are shared by the whole process, so leftovers from earlier tests are taken out
    // first; they would upset the count below.
    AKUserNotices::sShared.Take();
    LogCapture log;
    ASSERT_EQ(AKSetDamagedFileAside(AKFilePath(path.c_str()), "settings file", kAKErrorDictionaryXmlCantRead,
                                    "The defaults are used"),
              0);
    EXPECT_FALSE(std::filesystem::exists(path));
    // The suffix is added to the whole name, extension included, and the contents are unchanged.
    EXPECT_EQ(folder.Content("Settings.plist.bad"), "damaged");
    EXPECT_EQ(AKDamagedFileAsidePath(AKFilePath(path.c_str())), AKFilePath((path + ".bad").c_str()));
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_NE(log.Lines()[0].find("The unreadable settings file has been kept as \"" + path + ".bad\""),
              std::string::npos)
        << log.Lines()[0];
    AKStringArray const notices = AKUserNotices::sShared.Take();
    ASSERT_EQ(notices.Count(), 1u);
    // The minus sign is written out and the negated constant follows it, so a negative code reads
    // as "Error -N". The last sentence was passed without a full stop, which the notice adds.
    EXPECT_EQ(notices[0].StdString(), "The settings file could not be read (Error -" +
                                          std::to_string(-kAKErrorDictionaryXmlCantRead) +
                                          " kAKErrorDictionaryXmlCantRead):\n\"" + path +
                                          "\"\nIt has been kept as:\n\"" + path + ".bad\"\nThe defaults are used.");
    EXPECT_TRUE(AKUserNotices::sShared.IsEmpty()) << "taken once";
}

TEST(AKDamagedFilesTest, AMissingFileOrOneThatCannotBeMovedLeavesNoNotice)
{
    ScratchFolder folder;
    std::string const path = folder.At("Settings.plist");
    AKUserNotices::sShared.Take();
    // A missing file counts as success: the result is 0 and nothing appears under the ".bad" name.
    EXPECT_EQ(AKSetDamagedFileAside(AKFilePath(path.c_str()), "settings file", -1, ""), 0);
    EXPECT_FALSE(std::filesystem::exists(path + ".bad"));

    folder.Write("Settings.plist", "damaged");
    // A folder that is not empty occupies the ".bad" name, and a file cannot be renamed over it,
    // so the move is bound to fail.
    std::filesystem::create_directories(path + ".bad/keep");
    LogCapture log;
    EXPECT_EQ(AKSetDamagedFileAside(AKFilePath(path.c_str()), "settings file", -1, ""), kAKErrorFileCantWrite);
    EXPECT_EQ(folder.Content("Settings.plist"), "damaged");
    // The failed move still writes one log line, though no notice is queued.
    EXPECT_EQ(log.Lines().size(), 1u);
    EXPECT_TRUE(AKUserNotices::sShared.IsEmpty());
}

}  // namespace
