#pragma once

// A settings folder of the test's own (AKSettingsSaves.h) and a folder
// elsewhere, the run's notice and the notices left forgotten before and
// after each test.

#include "foundation/files/AKFile.h"
#include "foundation/files/AKSettingsSaves.h"
#include "foundation/system/AKUserNotices.h"
#include "tests/foundation/files/ScratchFolder.h"

#include <gtest/gtest.h>

#include <string>

class SettingsFolderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        AKUserNotices::sShared.Take();
        AKSettingsSaves::sShared.ForgetTold();
        AKSettingsSaves::sShared.SetFolder(AKFilePath((mSettings.Root() + "/").c_str()));
    }
    void TearDown() override
    {
        AKSettingsSaves::sShared.SetFolder(AKFilePath());
        AKSettingsSaves::sShared.ForgetTold();
        AKUserNotices::sShared.Take();
    }

    // The text saved whole at that path, through the shared save path.
    static int Save(std::string const& path, std::string const& text)
    {
        return AKFileSaveContentOfString(AKFilePath(path.c_str()), AKString(text.c_str()));
    }

    ScratchFolder mSettings;
    ScratchFolder mElsewhere;
};
