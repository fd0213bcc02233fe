// Filters of dropped paths, and free disk space.

#include "app/toolkit/JCDroppedPaths.h"
#include "app/toolkit/JCSystem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class JCDroppedPathsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        mFolder = juce::File::createTempFile("dropped");
        ASSERT_TRUE(mFolder.createDirectory());
        ASSERT_TRUE(mFolder.getChildFile("Sounds").createDirectory());
        ASSERT_TRUE(mFolder.getChildFile("Take.WAV").create());
        ASSERT_TRUE(mFolder.getChildFile("notes.txt").create());
        // A folder named like a sound file is still a folder.
        ASSERT_TRUE(mFolder.getChildFile("Folder.wav").createDirectory());
    }
    void TearDown() override { mFolder.deleteRecursively(); }

    juce::String Path(char const* name) const { return mFolder.getChildFile(name).getFullPathName(); }

    static std::vector<std::string> Texts(AKFilePathArray const& paths)
    {
        std::vector<std::string> texts;
        for (AKFilePath const& path : paths)
            texts.push_back(path.String().StdString());
        return texts;
    }

    juce::File mFolder;
};

TEST_F(JCDroppedPathsTest, ASoundTargetKeepsOnlyTheSoundFiles)
{
    AKFilePathArray out{AKFilePath("/stale")};
    juce::StringArray const dropped{Path("Sounds"), Path("Take.WAV"), Path("notes.txt"), Path("Folder.wav"),
                                    "relative/Take.wav"};
    juce::StringArray refused{"stale"};
    EXPECT_TRUE(JCFilterAndConvertSoundFilePaths(&out, dropped, &refused));
    EXPECT_EQ(Texts(out), std::vector<std::string>{Path("Take.WAV").toStdString()});
    EXPECT_EQ(refused, (juce::StringArray{Path("Sounds"), Path("notes.txt"), Path("Folder.wav"), "relative/Take.wav"}))
        << "every path not kept, as it came, in order";

    EXPECT_FALSE(JCFilterAndConvertSoundFilePaths(&out, {Path("Sounds"), Path("Folder.wav")}));
    EXPECT_EQ(out.Count(), 0u);
}

TEST_F(JCDroppedPathsTest, FileFiltersKeepOrderAndDuplicatesAndNeedExtensions)
{
    AKFilePathArray out;
    juce::StringArray const dropped{Path("notes.txt"), Path("Take.WAV"), Path("notes.txt")};
    EXPECT_TRUE(JCFilterAndConvertFilePaths(&out, dropped, AKStringArray{"txt", "wav"}));
    EXPECT_EQ(Texts(out), (std::vector<std::string>{Path("notes.txt").toStdString(), Path("Take.WAV").toStdString(),
                                                    Path("notes.txt").toStdString()}));
    // No extension allowed: nothing kept, even valid files.
    juce::StringArray refused;
    EXPECT_FALSE(JCFilterAndConvertFilePaths(&out, dropped, AKStringArray(), &refused));
    EXPECT_EQ(out.Count(), 0u);
    EXPECT_EQ(refused, dropped);
}

TEST_F(JCDroppedPathsTest, FolderFiltersKeepExistingFoldersInDirectorySyntax)
{
    AKFilePathArray out;
    EXPECT_TRUE(JCFilterAndConvertDirPaths(
        &out, {Path("Take.WAV"), Path("Sounds"), Path("missing"), "relative", Path("Folder.wav")}));
    EXPECT_EQ(Texts(out),
              (std::vector<std::string>{Path("Sounds").toStdString() + "/", Path("Folder.wav").toStdString() + "/"}));
    EXPECT_FALSE(JCFilterAndConvertDirPaths(&out, {Path("Take.WAV")}));
    EXPECT_EQ(out.Count(), 0u);
}

TEST(JCDiskFreeSpace, AVolumeWithoutFreeBytesIsUnknown)
{
    // The process file system reports no free block.
    double megabytes = -1.0;
    juce::String text;
    EXPECT_FALSE(JCGetDiskFreeSpace(juce::File("/proc"), &megabytes, &text));
    EXPECT_EQ(megabytes, 0.0);
    EXPECT_EQ(text, "?? MB");

    EXPECT_TRUE(JCGetDiskFreeSpace(juce::File::getSpecialLocation(juce::File::tempDirectory), &megabytes, nullptr));
    EXPECT_GT(megabytes, 0.0);
    EXPECT_TRUE(JCGetDiskFreeSpace(juce::File::getSpecialLocation(juce::File::tempDirectory), nullptr, nullptr));
}

TEST(JCDiskFreeSpace, KnownSpaceIsInDecimalMegabytesRoundedDown)
{
    struct Case {
        long long bytes;
        bool known;
        double megabytes;
        char const* text;
    };
    Case const cases[] = {
        {0, false, 0.0, "?? MB"},
        {-5, false, 0.0, "?? MB"},
        {999999, true, 0.0, "1000 KB"},
        {1999999, true, 1.0, "2.0 MB"},
        {12500000000LL, true, 12500.0, "12 GB"},
    };
    for (Case const& c : cases) {
        double megabytes = -1.0;
        juce::String text;
        EXPECT_EQ(JCDiskFreeSpaceFromBytes(c.bytes, &megabytes, &text), c.known) << c.bytes;
        EXPECT_EQ(megabytes, c.megabytes) << c.bytes;
        EXPECT_EQ(text, c.text) << c.bytes;
    }
}

}  // namespace
