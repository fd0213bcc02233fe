// A folder listed by its names' own bytes: every name the file system holds
// comes back as a path that reaches the same entry again.

#include "foundation/files/AKFileSystemText.h"
#include "foundation/files/AKFileUtils.h"
#include "foundation/files/AKFolderListing.h"
#include "foundation/system/AKStatus.h"
#include "tests/foundation/files/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

TEST(AKFolderListing, NamesOfAnyBytesComeBackAsPathsToTheSameEntries)
{
    ScratchFolder folder;
    // name -> listed as a folder
    std::map<std::string, bool> const expected = {
        {"ascii\xE9.qvd", false},      // a Latin-1 letter
        {"d\xF0\xE9-lat.qvd", false},  // bytes of no UTF-8
        {"back\\slash", false},        // what the path text would turn into "/"
        {"\xC5\x81\xC3\xB3"
         "dz",
         false},              // UTF-8
        {"sub\xE9", true},    // a folder
        {"linked", true},     // a link to a folder
        {"link.qvd", false},  // a link to a file
    };
    for (auto const& [name, isFolder] : expected) {
        if (name == "linked" || name == "link.qvd")
            continue;
        if (isFolder)
            ASSERT_EQ(mkdir(folder.At(name).c_str(), 0755), 0) << name;
        else
            std::fclose(std::fopen(folder.At(name).c_str(), "w"));
    }
    ASSERT_EQ(symlink(folder.At("sub\xE9").c_str(), folder.At("linked").c_str()), 0);
    ASSERT_EQ(symlink(folder.At("ascii\xE9.qvd").c_str(), folder.At("link.qvd").c_str()), 0);
    // Left out: hidden names, a link to nothing, a pipe.
    std::fclose(std::fopen(folder.At(".hidden").c_str(), "w"));
    ASSERT_EQ(symlink(folder.At("gone").c_str(), folder.At("dangling").c_str()), 0);
    ASSERT_EQ(mkfifo(folder.At("pipe").c_str(), 0644), 0);

    std::vector<AKFolderEntry> entries{AKFolderEntry()};
    ASSERT_EQ(AKFolderListing::List(AKFilePath(AKEnginePathTextFromSystemText(folder.Root())), entries), 0);
    std::map<std::string, bool> listed;
    for (AKFolderEntry const& entry : entries) {
        std::string const bytes = AKSystemTextFromEnginePathText(entry.path.String());
        std::string const prefix = folder.Root() + "/";
        ASSERT_EQ(bytes.compare(0, prefix.size(), prefix), 0) << bytes;
        std::string name = bytes.substr(prefix.size());
        if (entry.isFolder) {
            EXPECT_TRUE(entry.path.HasDirectorySyntax()) << name;
            EXPECT_EQ(name.back(), '/');
            name.pop_back();
            EXPECT_TRUE(AKFileUtils::DirExists(entry.path)) << name;
        } else {
            EXPECT_TRUE(AKFileUtils::FileExists(entry.path)) << name;
        }
        listed[name] = entry.isFolder;
    }
    EXPECT_EQ(listed, expected);

    // Asked for, the hidden names come too (never "." and "..").
    ASSERT_EQ(AKFolderListing::List(AKFilePath(AKEnginePathTextFromSystemText(folder.Root())), entries, true), 0);
    std::vector<std::string> hidden;
    for (AKFolderEntry const& entry : entries) {
        std::string const name = AKSystemTextFromEnginePathText(entry.path.String()).substr(folder.Root().size() + 1);
        if (name[0] == '.')
            hidden.push_back(name);
    }
    EXPECT_EQ(hidden, std::vector<std::string>{".hidden"});
    EXPECT_EQ(entries.size(), expected.size() + 1);
}

TEST(AKFolderListing, AFolderThatCannotBeOpenedListsNothing)
{
    ScratchFolder folder;
    std::fclose(std::fopen(folder.At("file").c_str(), "w"));
    for (std::string const& path : {folder.At("missing/"), folder.At("file"), std::string()}) {
        std::vector<AKFolderEntry> entries{AKFolderEntry()};
        EXPECT_EQ(AKFolderListing::List(AKFilePath(path), entries), kAKErrorCantFindDirectory) << path;
        EXPECT_TRUE(entries.empty()) << path;
    }
}

}  // namespace
