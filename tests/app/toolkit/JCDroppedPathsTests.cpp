// Filters of dropped paths, and free disk space.

#include "app/toolkit/JCDroppedPaths.h"
#include "app/toolkit/JCSystem.h"
#include "app/toolkit/JCXdndDropBytes.h"

#include "foundation/files/AKFileSystemText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks which dropped paths the filters keep, using files and folders made on disk for each test
// and deleted after it. A filter replaces its output with the kept paths, can list the others as
// refused, and returns whether anything was kept. The byte tests follow file names that need not
// be valid UTF-8, from a URI list or system text to the resulting path. The disk space tests check
// how a count of free bytes becomes a number of megabytes and a text.
class JCDroppedPathsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // This only picks an unused name; the folder itself is made by the next line.
        mFolder = juce::File::createTempFile("dropped");
        ASSERT_TRUE(mFolder.createDirectory());
        ASSERT_TRUE(mFolder.getChildFile("Sounds").createDirectory());
        // The capital extension shows that the filters compare extensions without regard to letter
        // case.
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
    // The stale entries here and in the refused list must disappear, since the filter replaces
    // what its outputs held.
    AKFilePathArray out{AKFilePath("/stale")};
    // The last path has a sound extension but is refused for being relative.
    juce::StringArray const dropped{Path("Sounds"), Path("Take.WAV"), Path("notes.txt"), Path("Folder.wav"),
                                    "relative/Take.wav"};
    juce::StringArray refused{"stale"};
    EXPECT_TRUE(JCFilterAndConvertSoundFilePaths(&out, dropped, &refused));
    EXPECT_EQ(Texts(out), std::vector<std::string>{Path("Take.WAV").toStdString()});
    EXPECT_EQ(refused, (juce::StringArray{Path("Sounds"), Path("notes.txt"), Path("Folder.wav"), "relative/Take.wav"}))
        << "every path not kept, as it came, in order";

    // The refused list may be left out. When nothing is kept the output is emptied, so the earlier
    // Take.WAV does not remain.
    EXPECT_FALSE(JCFilterAndConvertSoundFilePaths(&out, {Path("Sounds"), Path("Folder.wav")}));
    EXPECT_EQ(out.Count(), 0u);
}

TEST_F(JCDroppedPathsTest, FileFiltersKeepOrderAndDuplicatesAndNeedExtensions)
{
    AKFilePathArray out;
    juce::StringArray const dropped{Path("notes.txt"), Path("Take.WAV"), Path("notes.txt")};
    // Extensions are given without a dot. The order is that of the drop, not of the extensions,
    // and the path dropped twice is kept twice.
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
    // Folders must exist and have absolute paths. Folder.wav passes because it is a folder on disk
    // whatever its name, and kept paths end in a slash.
    EXPECT_TRUE(JCFilterAndConvertDirPaths(
        &out, {Path("Take.WAV"), Path("Sounds"), Path("missing"), "relative", Path("Folder.wav")}));
    EXPECT_EQ(Texts(out),
              (std::vector<std::string>{Path("Sounds").toStdString() + "/", Path("Folder.wav").toStdString() + "/"}));
    EXPECT_FALSE(JCFilterAndConvertDirPaths(&out, {Path("Take.WAV")}));
    EXPECT_EQ(out.Count(), 0u);
}

// The list's escapes are turned into raw bytes, and the result counts only if it agrees with the
// files the toolkit read from the same list. The toolkit's files thus confirm the list, while the
// returned names come from its bytes.
TEST(JCXdndPathsOfUriList, EachFileIsItsOwnBytesWhenTheListIsTheToolkitsFiles)
{
    // The toolkit's files of a list (its UTF-8 reading of the escapes).
    auto toolkitFiles = [](std::vector<std::string> const& paths) {
        juce::StringArray files;
        for (std::string const& path : paths)
            files.add(juce::String::fromUTF8(path.data(), static_cast<int>(path.size())));
        return files;
    };
    struct Case {
        char const* what;
        std::string list;
        std::vector<std::string> paths;  // the bytes expected
    };
    // The cases also cover a scheme in capitals, empty lines that add no path, a plus that stays a
    // plus, and broken escapes such as %4 and %zz that are kept as written.
    Case const cases[] = {
        {"a Latin-1 byte", "file:///tmp/ascii%E9.wav\r\n", {"/tmp/ascii\xE9.wav"}},
        {"bytes of no UTF-8", "file:///tmp/d%F0%E9-lat.wav\r\n", {"/tmp/d\xF0\xE9-lat.wav"}},
        {"UTF-8, escaped and not, with a plus and blanks",
         "FILE:///tmp/%C5%81%C3%B3d%C5%BA.wav\nfile:///tmp/\xC5\x81+ a%20b.wav\r\n\r\n",
         {"/tmp/\xC5\x81\xC3\xB3"
          "d\xC5\xBA.wav",
          "/tmp/\xC5\x81+ a b.wav"}},
        {"lines ended by CR alone, an unfinished escape", "file:///a%4\rfile:///b%zz", {"/a%4", "/b%zz"}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> paths{"stale"};
        ASSERT_TRUE(JCXdndPathsOfUriList(c.list, toolkitFiles(c.paths), &paths));
        EXPECT_EQ(paths, c.paths);
    }
    // A last byte the toolkit's trim reads as a blank (0xE9 as a tab) is cut
    // from its file; the bytes keep it.
    juce::String const cut = juce::String(juce::CharPointer_UTF8("/tmp/Caf\xE9")).trim();
    // Asserted first, because the check below has a point only if the toolkit really cuts the
    // byte.
    ASSERT_EQ(cut, "/tmp/Caf");
    std::vector<std::string> folder;
    ASSERT_TRUE(JCXdndPathsOfUriList("file:///tmp/Caf%E9\r\n", juce::StringArray{cut}, &folder));
    EXPECT_EQ(folder, std::vector<std::string>{"/tmp/Caf\xE9"});

    // A list that is not the one of the toolkit's files gives nothing.
    std::vector<std::string> paths{"stale"};
    // A mismatch also clears the output, so the stale entry is gone.
    EXPECT_FALSE(JCXdndPathsOfUriList("file:///tmp/other.wav\r\n", toolkitFiles({"/tmp/a.wav"}), &paths));
    EXPECT_TRUE(paths.empty());
    // The first path agrees, but two listed files against one toolkit file is still a mismatch.
    EXPECT_FALSE(
        JCXdndPathsOfUriList("file:///tmp/a.wav\r\nfile:///tmp/b.wav\r\n", toolkitFiles({"/tmp/a.wav"}), &paths));
}

TEST_F(JCDroppedPathsTest, EnginePathFiltersTakeNamesOfAnyBytes)
{
    std::string const folder = mFolder.getFullPathName().toStdString();
    // No file of this name is made, and the sound filter keeps the path all the same. The lone
    // byte E9 is not valid UTF-8, so comparing after the conversion back shows that no byte was
    // lost.
    std::string const raw = folder + "/ascii\xE9.wav";
    AKFilePathArray const dropped{AKFilePath(AKEnginePathTextFromSystemText(raw)),
                                  AKFilePath(AKEnginePathTextFromSystemText(folder + "/Sounds")),
                                  AKFilePath("relative.wav")};
    AKFilePathArray out, refused;
    EXPECT_TRUE(JCFilterSoundFilePaths(&out, dropped, &refused));
    ASSERT_EQ(out.Count(), 1u);
    EXPECT_EQ(AKSystemTextFromEnginePathText(out[0].String()), raw);
    EXPECT_EQ(refused.Count(), 2u);
    // The same paths give the folder instead, and the output no longer holds the sound file.
    EXPECT_TRUE(JCFilterDirPaths(&out, dropped));
    ASSERT_EQ(out.Count(), 1u);
    EXPECT_EQ(AKSystemTextFromEnginePathText(out[0].String()), folder + "/Sounds/");
}

TEST(JCDiskFreeSpace, AVolumeWithoutFreeBytesIsUnknown)
{
    // The process file system reports no free block.
    double megabytes = -1.0;
    juce::String text;
    // Unknown space still writes both outputs: the number goes from -1 to 0 and the text gets
    // question marks.
    EXPECT_FALSE(JCGetDiskFreeSpace(juce::File("/proc"), &megabytes, &text));
    EXPECT_EQ(megabytes, 0.0);
    EXPECT_EQ(text, "?? MB");

    EXPECT_TRUE(JCGetDiskFreeSpace(juce::File::getSpecialLocation(juce::File::tempDirectory), &megabytes, nullptr));
    EXPECT_GT(megabytes, 0.0);
    // Either output may be null, and the result still tells whether the space is known.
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
    // The number and the text are rounded separately: 1999999 bytes are 1 whole megabyte but read
    // as 2.0 MB, and 999999 bytes are 0 megabytes but read as 1000 KB. Zero and negative counts
    // are unknown.
    Case const cases[] = {
        {0, false, 0.0, "?? MB"},
        {-5, false, 0.0, "?? MB"},
        {999999, true, 0.0, "1000 KB"},
        {1999999, true, 1.0, "2.0 MB"},
        {12500000000LL, true, 12500.0, "12 GB"},
    };
    for (Case const& c : cases) {
        // Starting at -1 shows that 0 was really written in the unknown cases.
        double megabytes = -1.0;
        juce::String text;
        EXPECT_EQ(JCDiskFreeSpaceFromBytes(c.bytes, &megabytes, &text), c.known) << c.bytes;
        EXPECT_EQ(megabytes, c.megabytes) << c.bytes;
        EXPECT_EQ(text, c.text) << c.bytes;
    }
}

}  // namespace
