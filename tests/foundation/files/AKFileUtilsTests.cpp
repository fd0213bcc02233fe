/*
 * Checks path conversion, file and folder queries, searches for unused names, directory walks and
 * the lookup of standard folders against real entries on disk. TempFolder makes most of these
 * entries with standard library and POSIX calls, and the engine functions are then asked about
 * them through engine paths. Names on disk are UTF-8 while engine paths hold Mac Roman, so one
 * entry can have two spellings in a test. Lookups that depend on the environment run under
 * ScopedEnvironment, which changes the variables of the whole process until it is destroyed, so
 * such tests cannot share a process with others running at the same time.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "foundation/files/AKFileSystemText.h"
#include "foundation/files/AKFileUtils.h"
#include "foundation/system/AKStatus.h"
#include "tests/support/LogCapture.h"

namespace fs = std::filesystem;

// Readable failure messages.
inline void PrintTo(AKFilePath const& path, std::ostream* os) { *os << '"' << path.c_str() << '"'; }

namespace {

// A fresh folder for each test, removed with everything in it afterwards.
class TempFolder
{
public:
    TempFolder()
    {
        // mkdtemp writes the final name over the six X characters, so the pattern has to be a
        // writable array and not a pointer to a literal.
        char pattern[] = "/tmp/akfileutils_XXXXXX";
        char* made = mkdtemp(pattern);
        // EXPECT, because the ASSERT macros return from the function they stand in and do not
        // compile in a constructor.
        EXPECT_NE(made, nullptr);
        mRoot = made ? made : "";
    }
    ~TempFolder()
    {
        // The error_code form reports a failure without throwing, which a destructor must not do.
        // Symbolic links are removed as links, so what they point to is left alone.
        std::error_code ignored;
        fs::remove_all(mRoot, ignored);
    }

    std::string const& Root() const { return mRoot; }
    // The system path of an entry inside the folder.
    std::string At(std::string const& relative) const { return mRoot + "/" + relative; }
    // The engine path of an entry inside the folder.
    AKFilePath Path(std::string const& relative) const { return AKFilePath(At(relative)); }
    // The root is kept without a trailing slash; adding one gives the path directory syntax.
    AKFilePath Folder() const { return AKFilePath(mRoot + "/"); }

    void MakeFile(std::string const& relative, std::string const& content = "") const
    {
        // The unnamed stream is closed at the end of this statement, so the content is on disk
        // when the function returns. An existing file is truncated, which lets a test replace a
        // settings file by calling this again. The parent folder must exist already.
        std::ofstream(At(relative), std::ios::binary) << content;
    }
    // Missing parents are made as well: "sub/deeper" creates both folders.
    void MakeFolder(std::string const& relative) const { fs::create_directories(At(relative)); }
    void MakeLink(std::string const& target, std::string const& relative) const
    {
        // The target is stored as it is given and need not exist. Callers pass absolute targets,
        // since a relative one would be resolved from the folder that holds the link. A failed
        // ASSERT leaves only this helper, not the test that called it.
        ASSERT_EQ(symlink(target.c_str(), At(relative).c_str()), 0);
    }

private:
    std::string mRoot;
};

// Sets environment variables for the life of the object and restores them.
class ScopedEnvironment
{
public:
    ~ScopedEnvironment()
    {
        // Newest first, because a variable changed twice has two entries. If TMPDIR was unset,
        // then set to A and then to B, the entries are "unset" and "A"; going backwards restores A
        // and then unsets it, while going forwards would leave A behind.
        for (auto it = mSaved.rbegin(); it != mSaved.rend(); ++it) {
            if (it->second.first)
                setenv(it->first.c_str(), it->second.second.c_str(), 1);
            else
                unsetenv(it->first.c_str());
        }
    }
    void Set(char const* name, std::string const& value)
    {
        // Save must come before the change, or the new value would be stored as the old one.
        Save(name);
        setenv(name, value.c_str(), 1);
    }
    void Unset(char const* name)
    {
        Save(name);
        unsetenv(name);
    }

private:
    void Save(char const* name)
    {
        // The value is copied into a string straight away, since a later setenv may invalidate the
        // pointer that getenv returned. The flag keeps a variable that was unset apart from one
        // that was set to an empty text.
        char const* value = getenv(name);
        mSaved.emplace_back(name, std::make_pair(value != nullptr, std::string(value ? value : "")));
    }

    // One entry for each change, in order: the name, whether it was set, and its earlier value.
    std::vector<std::pair<std::string, std::pair<bool, std::string>>> mSaved;
};

std::string SystemPath(AKFilePath const& path, bool isDirectory = false)
{
    char buffer[kAKSystemPathMaxSize];
    // The buffer starts as non-empty text, so a failed call passes the check below only if it has
    // emptied the buffer itself. A successful call must leave text in it.
    buffer[0] = 'x';
    bool ok = AKFileUtils::GetAsSystemPath(buffer, path, isDirectory);
    EXPECT_EQ(ok, buffer[0] != '\0');
    return ok ? std::string(buffer) : std::string("<failed>");
}

std::string CurrentFolder()
{
    char buffer[4096];
    return getcwd(buffer, sizeof buffer) ? buffer : "";
}

// --- System form ---

TEST(AKFileUtilsSystemPath, AbsoluteUtf8WithoutTrailingSlash)
{
    EXPECT_EQ(SystemPath(AKFilePath("/a/b.wav")), "/a/b.wav");
    EXPECT_EQ(SystemPath(AKFilePath("/a/b/"), true), "/a/b");
    // Trailing slashes are dropped even when the caller does not ask for a directory, and a
    // doubled one counts as one. The root on the next line is the exception, as it would have no
    // text left.
    EXPECT_EQ(SystemPath(AKFilePath("/a/b//"), false), "/a/b");
    EXPECT_EQ(SystemPath(AKFilePath("/"), true), "/");
    // A relative path is completed with the current folder of the process, so the expected text is
    // built at run time.
    EXPECT_EQ(SystemPath(AKFilePath("x/y.txt")), CurrentFolder() + "/x/y.txt");
    // Mac Roman e-acute (0x8E) is two UTF-8 bytes on disk.
    EXPECT_EQ(SystemPath(AKFilePath("/\x8E.wav")), "/\xC3\xA9.wav");
}

TEST(AKFileUtilsSystemPath, RefusesEmptyTooLongAndNulHoldingPaths)
{
    EXPECT_EQ(SystemPath(AKFilePath()), "<failed>");
    EXPECT_FALSE(AKFileUtils::GetAsSystemPath(nullptr, AKFilePath("/a"), false));

    // The slash and kAKSystemPathMaxSize - 2 letters leave one byte of the buffer for the NUL,
    // which makes this the longest path that can be returned. One more letter must fail and not be
    // cut off.
    std::string fits = "/" + std::string(kAKSystemPathMaxSize - 2, 'a');  // 1023 bytes and the NUL
    EXPECT_EQ(SystemPath(AKFilePath(fits)), fits);
    EXPECT_EQ(SystemPath(AKFilePath(fits + "b")), "<failed>");
    // One Mac Roman byte that takes two in UTF-8 pushes a fitting text over.
    EXPECT_EQ(SystemPath(AKFilePath("/\x8E" + std::string(kAKSystemPathMaxSize - 3, 'a'))), "<failed>");

    // A NUL inside the text would address another entry.
    AKFilePath withNul(std::string("/tmp/a\0b", 8));
    // The length 8 covers the six bytes of "/tmp/a", the NUL and the "b". Built from a plain C
    // string, the path would end at "/tmp/a" and the case would not be tested.
    EXPECT_EQ(SystemPath(withNul), "<failed>");
}

// --- Tests, information, creation and removal ---

TEST(AKFileUtilsTests, FileAndFolderTestsTellTheKindApart)
{
    TempFolder tmp;
    tmp.MakeFile("file.txt", "hello");
    tmp.MakeFolder("folder");
    tmp.MakeLink(tmp.At("file.txt"), "link.txt");
    // The link itself exists but its target does not. Because the tests follow links, it must
    // count as missing.
    tmp.MakeLink(tmp.At("missing"), "dangling");

    AKFilePath file = tmp.Path("file.txt"), folder = tmp.Path("folder/");
    EXPECT_TRUE(AKFileUtils::FileExists(file));
    EXPECT_TRUE(AKFileUtils::FileIsReadable(file));
    EXPECT_TRUE(AKFileUtils::FileIsWritable(file));
    EXPECT_FALSE(AKFileUtils::DirExists(file));
    EXPECT_FALSE(AKFileUtils::DirIsReadable(file));

    EXPECT_TRUE(AKFileUtils::DirExists(folder));
    // The kind is decided by the entry on disk, not by the syntax of the path, so the folder is
    // found with or without its final slash.
    EXPECT_TRUE(AKFileUtils::DirExists(tmp.Path("folder")));
    EXPECT_TRUE(AKFileUtils::DirIsReadable(folder));
    EXPECT_TRUE(AKFileUtils::DirIsWritable(folder));
    EXPECT_FALSE(AKFileUtils::FileExists(folder));
    EXPECT_FALSE(AKFileUtils::FileIsReadable(folder));

    EXPECT_TRUE(AKFileUtils::FileExists(tmp.Path("link.txt")));  // links are followed
    EXPECT_FALSE(AKFileUtils::FileExists(tmp.Path("dangling")));
    EXPECT_FALSE(AKFileUtils::FileExists(tmp.Path("missing")));
    EXPECT_FALSE(AKFileUtils::DirExists(tmp.Path("missing/")));
    EXPECT_FALSE(AKFileUtils::FileExists(AKFilePath()));

    // Mode 0644 gives nobody the execute bit and 0755 gives it to everybody, so neither answer
    // depends on the account that runs the tests.
    chmod(tmp.At("file.txt").c_str(), 0644);
    EXPECT_FALSE(AKFileUtils::FileIsExecutable(file));
    chmod(tmp.At("file.txt").c_str(), 0755);
    EXPECT_TRUE(AKFileUtils::FileIsExecutable(file));
}

TEST(AKFileUtilsTests, TheSameFileIsFoundThroughEveryPathThatNamesIt)
{
    TempFolder tmp;
    tmp.MakeFolder("docs");
    tmp.MakeFolder("aside");
    tmp.MakeFile("docs/good.qvd", "one");
    tmp.MakeFile("docs/other.qvd", "two");
    tmp.MakeLink(tmp.At("docs"), "aside/link");
    tmp.MakeLink(tmp.At("docs/good.qvd"), "aside/good-link.qvd");

    struct Case {
        char const* first;
        char const* second;
        bool same;
    };
    // The rows with new.qvd name files that do not exist, so there is no file identity to compare.
    // They are the same only if their folders are the same folder and their names match: docs and
    // aside/link are one folder, docs and missing are not.
    Case const cases[] = {
        {"docs/good.qvd", "docs/good.qvd", true},
        {"docs/good.qvd", "aside/link/good.qvd", true},     // a linked folder
        {"docs/good.qvd", "aside/good-link.qvd", true},     // a linked file
        {"docs/good.qvd", "aside/../docs/good.qvd", true},  // another way there
        {"docs/new.qvd", "aside/link/new.qvd", true},       // not written yet
        {"docs/good.qvd", "docs/other.qvd", false},         //
        {"docs/good.qvd", "aside/link/other.qvd", false},   //
        {"docs/new.qvd", "aside/link/good.qvd", false},     // one missing, one there
        {"docs/new.qvd", "missing/new.qvd", false},         // no such folder
    };
    for (Case const& row : cases) {
        SCOPED_TRACE(std::string(row.first) + " / " + row.second);
        EXPECT_EQ(AKFileUtils::IsSameFile(tmp.Path(row.first), tmp.Path(row.second)), row.same);
        // Asked both ways round, because the answer must not depend on which path comes first,
        // above all when just one of the files exists.
        EXPECT_EQ(AKFileUtils::IsSameFile(tmp.Path(row.second), tmp.Path(row.first)), row.same);
    }
    // Two empty paths are equal as text but name no file, so they are not the same file.
    EXPECT_FALSE(AKFileUtils::IsSameFile(AKFilePath(), AKFilePath()));
    EXPECT_FALSE(AKFileUtils::IsSameFile(tmp.Path("docs/good.qvd"), AKFilePath()));
}

TEST(AKFileUtilsTests, FileInfoOfARegularFile)
{
    TempFolder tmp;
    tmp.MakeFile("take.wav", "12345");
    // The first entry is the access time and the second the modification time, both 1000000000
    // seconds after the Unix epoch. The same number is expected back, so GetFileInfo reports Unix
    // seconds without an offset. The creation time cannot be set this way and is only checked for
    // not being zero.
    timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, tmp.At("take.wav").c_str(), times, 0), 0);

    unsigned long long size = 0, created = 0, modified = 0;
    LogCapture log;
    EXPECT_EQ(AKFileUtils::GetFileInfo(tmp.Path("take.wav"), &size, &created, &modified), 0);
    EXPECT_EQ(size, 5u);
    EXPECT_EQ(modified, 1000000000u);
    EXPECT_NE(created, 0u);
    // Each output is optional; with all three null the call still tells whether the file is there.
    EXPECT_EQ(AKFileUtils::GetFileInfo(tmp.Path("take.wav"), nullptr, nullptr, nullptr), 0);
    EXPECT_TRUE(log.Lines().empty());
}

TEST(AKFileUtilsTests, FileInfoRefusesFoldersAndMissingFilesSilently)
{
    TempFolder tmp;
    tmp.MakeFolder("folder");
    LogCapture log;
    for (AKFilePath const& path : {tmp.Path("folder/"), tmp.Path("folder"), tmp.Path("missing"), AKFilePath()}) {
        SCOPED_TRACE(path.c_str());
        // The sevens show that a failed call clears all three outputs itself, so a caller never
        // sees values left from an earlier file.
        unsigned long long size = 7, created = 7, modified = 7;
        EXPECT_EQ(AKFileUtils::GetFileInfo(path, &size, &created, &modified), kAKErrorCantFindFile);
        EXPECT_EQ(size, 0u);
        EXPECT_EQ(created, 0u);
        EXPECT_EQ(modified, 0u);
    }
    EXPECT_TRUE(log.Lines().empty());
}

TEST(AKFileUtilsTests, CreateAndRemoveFoldersAndFiles)
{
    TempFolder tmp;
    AKFilePath folder = tmp.Path("new/");
    EXPECT_TRUE(AKFileUtils::CreateDir(folder));
    EXPECT_TRUE(AKFileUtils::DirExists(folder));
    // An existing folder counts as success, but an ordinary file with that name does not, as the
    // EEXIST case below shows.
    EXPECT_TRUE(AKFileUtils::CreateDir(folder));  // already there
    // A refusal leaves the system's reason in errno, not that of the look
    // after it.
    EXPECT_FALSE(AKFileUtils::CreateDir(tmp.Path("no/parent/")));
    // errno has to be read right after the call, before another library call such as those in
    // MakeFile can change it.
    EXPECT_EQ(errno, ENOENT);
    tmp.MakeFile("file");
    EXPECT_FALSE(AKFileUtils::CreateDir(tmp.Path("file/")));
    EXPECT_EQ(errno, EEXIST);
    EXPECT_FALSE(AKFileUtils::CreateDir(AKFilePath()));

    tmp.MakeFile("new/inside");
    EXPECT_FALSE(AKFileUtils::RemoveDir(folder));  // not empty
    EXPECT_TRUE(AKFileUtils::RemoveFile(tmp.Path("new/inside")));
    // Removing a file twice fails the second time, whereas RemoveDir further down reports success
    // for a folder that is already gone. Callers cannot treat the two results alike.
    EXPECT_FALSE(AKFileUtils::RemoveFile(tmp.Path("new/inside")));
    EXPECT_TRUE(AKFileUtils::RemoveDir(folder));
    EXPECT_FALSE(AKFileUtils::DirExists(folder));
    EXPECT_TRUE(AKFileUtils::RemoveDir(folder));  // gone already
}

// --- Unused names ---

TEST(AKFileUtilsUnusedNames, NumberedFileNames)
{
    // One search: the files made beforehand, the name asked for, the counter and number format
    // passed in, and the name and counter expected afterwards. When withCounter is false a null
    // pointer is passed, so the search has no counter to update.
    struct Case {
        std::vector<std::string> existing;
        char const* name;
        bool withCounter;
        unsigned int counter;
        char const* format;
        char const* expected;  // null: the search fails and keeps the path
        unsigned int counterAfter;
    };
    // Without a counter the plain name is tried first and then 1, 2 and so on. With a counter the
    // plain name is skipped: take.wav is free in the second row, yet the result is take5.wav. The
    // counter ends one past the number used: with rec001.wav taken, a start at 1 gives rec002.wav
    // and leaves 3. A name containing a space gets another space before its number, as in "My Take
    // 1.wav".
    Case const cases[] = {
        {{}, "take.wav", false, 0, nullptr, "take.wav", 0},
        {{}, "take.wav", true, 5, nullptr, "take5.wav", 6},
        {{"take.wav"}, "take.wav", false, 0, nullptr, "take1.wav", 0},
        {{"take.wav", "take1.wav"}, "take.wav", false, 0, nullptr, "take2.wav", 0},
        {{"My Take.wav"}, "My Take.wav", false, 0, nullptr, "My Take 1.wav", 0},
        {{"rec001.wav"}, "rec.wav", true, 1, "%03u", "rec002.wav", 3},
        {{}, "noext", true, 9, nullptr, "noext9", 10},
        {{".hidden"}, ".hidden", false, 0, nullptr, nullptr, 0},
        {{}, "take.wav", true, 1, "%s", nullptr, 1},  // not a number format
        {{}, "take.wav", true, 1, "%u%u", nullptr, 1},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each row, so that files made for one row cannot take names in the next.
        TempFolder folder;
        for (std::string const& name : c.existing)
            folder.MakeFile(name);
        AKFilePath path = folder.Path(c.name);
        unsigned int counter = c.counter;
        bool found = AKFileUtils::SearchUnusedFileNameInDir(&path, c.withCounter ? &counter : nullptr, c.format);
        EXPECT_EQ(found, c.expected != nullptr);
        // After a failure the path must still be the one passed in, and the next line checks the
        // same for the counter: the rows with a refused format start at 1 and end at 1.
        EXPECT_EQ(path, folder.Path(c.expected ? c.expected : c.name));
        EXPECT_EQ(counter, c.counterAfter);
    }

    AKFilePath empty;
    EXPECT_FALSE(AKFileUtils::SearchUnusedFileNameInDir(&empty, nullptr, nullptr));
    EXPECT_FALSE(AKFileUtils::SearchUnusedFileNameInDir(nullptr, nullptr, nullptr));
}

TEST(AKFileUtilsUnusedNames, AnyEntryTakesAName)
{
    TempFolder tmp;
    tmp.MakeFile("take.wav");
    tmp.MakeFolder("take1.wav");                         // creating a file there would fail
    tmp.MakeLink(tmp.At("elsewhere.wav"), "take2.wav");  // creating there would write elsewhere
    // A file, a folder and a dangling link hold the plain name and the numbers 1 and 2, so 3 is
    // the first free one. The search has to look at the link itself; following it would find
    // nothing and make take2.wav seem free.
    AKFilePath path = tmp.Path("take.wav");
    EXPECT_TRUE(AKFileUtils::SearchUnusedFileNameInDir(&path, nullptr, nullptr));
    EXPECT_EQ(path, tmp.Path("take3.wav"));
    EXPECT_FALSE(fs::exists(tmp.At("elsewhere.wav")));

    // A folder standing at the name itself is not free either.
    AKFilePath folderName = tmp.Path("take1.wav");
    EXPECT_TRUE(AKFileUtils::SearchUnusedFileNameInDir(&folderName, nullptr, nullptr));
    // The number is added to the whole name before the extension. The 1 already in "take1" is not
    // counted up, so the result is take11.wav and not take2.wav.
    EXPECT_EQ(folderName, tmp.Path("take11.wav"));
}

TEST(AKFileUtilsUnusedNames, GivesUpAfterAThousandUsedNames)
{
    TempFolder tmp;
    tmp.MakeFile("t.wav");
    // The plain name and the numbers 1 to 1000 are all taken. t1001.wav would be free, but the
    // search stops before it.
    for (int i = 1; i <= 1000; ++i)
        tmp.MakeFile("t" + std::to_string(i) + ".wav");
    AKFilePath path = tmp.Path("t.wav");
    EXPECT_FALSE(AKFileUtils::SearchUnusedFileNameInDir(&path, nullptr, nullptr));
    EXPECT_EQ(path, tmp.Path("t.wav"));

    tmp.MakeFile("t1001.wav");
    // From 2, a thousand tries cover 2 to 1001, and t1001.wav has just been made, so none is free.
    // From 3 the last try is 1002, which is free. The failed searches left the path at t.wav, so
    // it can be used again as it is.
    unsigned int counter = 2;
    EXPECT_FALSE(AKFileUtils::SearchUnusedFileNameInDir(&path, &counter, nullptr));
    counter = 3;  // tries 3 to 1002
    EXPECT_TRUE(AKFileUtils::SearchUnusedFileNameInDir(&path, &counter, nullptr));
    EXPECT_EQ(path, tmp.Path("t1002.wav"));
    EXPECT_EQ(counter, 1003u);
}

TEST(AKFileUtilsUnusedNames, NumberedFolderNames)
{
    TempFolder tmp;
    AKFilePath free = tmp.Path("sub");
    // The name goes in with file syntax and comes back with a trailing slash, even though no
    // number was needed.
    EXPECT_TRUE(AKFileUtils::SearchUnusedDirNameInDir(&free, nullptr, nullptr));
    EXPECT_EQ(free, tmp.Path("sub/"));

    tmp.MakeFolder("sub");
    tmp.MakeFile("sub1");  // a file takes the name too
    AKFilePath taken = tmp.Path("sub/");
    EXPECT_TRUE(AKFileUtils::SearchUnusedDirNameInDir(&taken, nullptr, nullptr));
    EXPECT_EQ(taken, tmp.Path("sub2/"));

    tmp.MakeFolder("My Folder");
    AKFilePath spaced = tmp.Path("My Folder/");
    EXPECT_TRUE(AKFileUtils::SearchUnusedDirNameInDir(&spaced, nullptr, nullptr));
    EXPECT_EQ(spaced, tmp.Path("My Folder 1/"));

    AKFilePath counted = tmp.Path("sub/");
    unsigned int counter = 5;
    // As with files, a counter skips the plain name: 5 in the format "_%02u" gives "_05", and the
    // counter moves on to 6.
    EXPECT_TRUE(AKFileUtils::SearchUnusedDirNameInDir(&counted, &counter, "_%02u"));
    EXPECT_EQ(counted, tmp.Path("sub_05/"));
    EXPECT_EQ(counter, 6u);

    // The root has no name of its own to which a number could be added.
    AKFilePath root("/");
    EXPECT_FALSE(AKFileUtils::SearchUnusedDirNameInDir(&root, &counter, nullptr));
    AKFilePath empty;
    EXPECT_FALSE(AKFileUtils::SearchUnusedDirNameInDir(&empty, nullptr, nullptr));
}

TEST(AKFileUtilsUnusedNames, TemporaryFilesAreCreatedUnderUniqueNames)
{
    AKFilePath const& folder = AKFileUtils::GetSystemTemporaryDirPath();
    AKFilePath first = AKFileUtils::GetUnusedFileNameInTemporaryDir(AKString("orv_"));
    AKFilePath second = AKFileUtils::GetUnusedFileNameInTemporaryDir(AKString("orv_"));
    AKFilePath unnamed = AKFileUtils::GetUnusedFileNameInTemporaryDir(AKString());
    for (AKFilePath const* path : {&first, &second, &unnamed}) {
        SCOPED_TRACE(path->c_str());
        EXPECT_EQ(AKFilePath(path->Path()), folder);
        // Four characters of prefix and six that make the name unique. An empty prefix is replaced
        // by "tmp_", which also has four, so all three names have the same length.
        EXPECT_EQ(path->FileName().Length(), 10u);
        // The name is reserved by an empty file of the caller's own.
        unsigned long long size = 1;
        EXPECT_EQ(AKFileUtils::GetFileInfo(*path, &size, nullptr, nullptr), 0);
        EXPECT_EQ(size, 0u);
    }
    EXPECT_TRUE(first.FileName().StartsWith(AKString("orv_")));
    EXPECT_TRUE(unnamed.FileName().StartsWith(AKString("tmp_")));
    // The same prefix was used twice. The first call has already created its file, so the second
    // cannot be given that name.
    EXPECT_NE(first, second);
    // These files lie in the system's temporary folder and not in a TempFolder, so nothing else
    // removes them.
    for (AKFilePath const* path : {&first, &second, &unnamed})
        EXPECT_TRUE(AKFileUtils::RemoveFile(*path));

    // A prefix naming a missing sub-folder gives no file.
    EXPECT_TRUE(AKFileUtils::GetUnusedFileNameInTemporaryDir(AKString("no_such_folder_x/y")).IsEmpty());
}

// --- Directory walk ---

// a.txt, UPPER.TXT, sub/b.txt, sub/deeper/c.txt, x.bundle/ (with inner.txt),
// Y.BUNDLE/, hidden entries, links, a fifo, and names in and out of Mac Roman.
class AKDirectoryWalkTest : public ::testing::Test
{
protected:
    // Each parent is made before the entries inside it. The walk must report ordinary files and
    // bundles but leave out the dot entries, the two links and the fifo, so each of these has a
    // place in the tree.
    void SetUp() override
    {
        mTmp.MakeFile("a.txt");
        mTmp.MakeFile("UPPER.TXT");
        mTmp.MakeFolder("sub/deeper");
        mTmp.MakeFile("sub/b.txt");
        mTmp.MakeFile("sub/deeper/c.txt");
        mTmp.MakeFolder("x.bundle");
        mTmp.MakeFile("x.bundle/inner.txt");
        mTmp.MakeFolder("Y.BUNDLE");
        mTmp.MakeFile(".DS_Store");
        mTmp.MakeFolder(".hidden");
        mTmp.MakeFile(".hidden/secret.txt");
        mTmp.MakeLink(mTmp.At("a.txt"), "link.txt");
        mTmp.MakeLink(mTmp.At("sub"), "linkdir");
        ASSERT_EQ(mkfifo(mTmp.At("pipe").c_str(), 0600), 0);
        mTmp.MakeFile("caf\xC3\xA9.txt");   // e-acute: 0x8E in Mac Roman
        mTmp.MakeFile("\xE6\x97\xA5.txt");  // a CJK character Mac Roman lacks
        mTmp.MakeFile("bad\xFF.txt");       // not UTF-8
    }

    // The paths found, relative to the folder, sorted.
    std::vector<std::string> Walk(AKFilePath const& dir, bool recursive, int* status)
    {
        // Collect receives this vector through the untyped data pointer and adds each reported
        // path to it. The walk is synchronous as far as this helper relies on it: the vector lives
        // only until the return.
        std::vector<std::string> found;
        *status = AKFileUtils::ParseDirectory(dir, recursive, &Collect, &found);
        // Removes the root and the slash after it, hence the + 1. A path from outside the folder
        // would stay absolute and show up as a difference in the comparison.
        for (std::string& path : found) {
            if (path.compare(0, mTmp.Root().size() + 1, mTmp.Root() + "/") == 0)
                path = path.substr(mTmp.Root().size() + 1);
        }
        // The system returns directory entries in no fixed order. Strings compare by unsigned
        // bytes, so capitals come before small letters and a name starting with 0xF0 comes last,
        // as the expected lists have it.
        std::sort(found.begin(), found.end());
        return found;
    }

    // A static member has no hidden object argument, so its address can be passed as a plain
    // callback. Returning true asks for the next path.
    static bool Collect(AKFilePath const& path, void* data)
    {
        static_cast<std::vector<std::string>*>(data)->push_back(path.String().StdString());
        return true;
    }

    TempFolder mTmp;
};

TEST_F(AKDirectoryWalkTest, FilesAndBundlesOfTheFolderOnly)
{
    int status = -1;
    // A bundle is reported as one entry without its contents, whatever the case of its extension,
    // while the plain folder "sub" is not reported. Names outside Mac Roman come back escaped
    // after a 0xF0 byte: E6 97 A5 encodes U+65E5 and becomes "65E5;", and the invalid byte FF
    // becomes "%FF". The literal is split after \xF0 because the digits behind it would otherwise
    // be read as part of the same hexadecimal escape.
    EXPECT_EQ(Walk(mTmp.Folder(), false, &status),
              (std::vector<std::string>{"UPPER.TXT", "Y.BUNDLE", "a.txt", "bad\xF0%FF.txt", "caf\x8E.txt", "x.bundle",
                                        "\xF0"
                                        "65E5;.txt"}));
    EXPECT_EQ(status, 0);
}

TEST_F(AKDirectoryWalkTest, RecursiveWalkEntersPlainFoldersOnly)
{
    int status = -1;
    // sub/b.txt appears once although linkdir leads to the same folder, so linked folders are not
    // entered. Bundles and hidden folders are not entered either: inner.txt and secret.txt are
    // absent.
    EXPECT_EQ(Walk(mTmp.Folder(), true, &status),
              (std::vector<std::string>{"UPPER.TXT", "Y.BUNDLE", "a.txt", "bad\xF0%FF.txt", "caf\x8E.txt", "sub/b.txt",
                                        "sub/deeper/c.txt", "x.bundle",
                                        "\xF0"
                                        "65E5;.txt"}));
    EXPECT_EQ(status, 0);
    // A folder given in file syntax is walked as the folder.
    EXPECT_EQ(Walk(mTmp.Path("sub"), true, &status), (std::vector<std::string>{"sub/b.txt", "sub/deeper/c.txt"}));
    EXPECT_EQ(status, 0);
}

TEST_F(AKDirectoryWalkTest, CallbackStopsTheWalk)
{
    int calls = 0;
    // The lambda captures nothing, so it can serve as a plain function pointer, and the count
    // travels through the data pointer. Stopping is a normal end of the walk and returns 0, not an
    // error.
    auto stopAtOnce = [](AKFilePath const&, void* data) {
        ++*static_cast<int*>(data);
        return false;
    };
    EXPECT_EQ(AKFileUtils::ParseDirectory(mTmp.Folder(), true, stopAtOnce, &calls), 0);
    EXPECT_EQ(calls, 1);
}

TEST_F(AKDirectoryWalkTest, MissingFolderOrAFileIsNotFoundSilently)
{
    LogCapture log;
    int status = 0;
    EXPECT_TRUE(Walk(mTmp.Path("missing/"), true, &status).empty());
    EXPECT_EQ(status, kAKErrorCantFindDirectory);
    // a.txt exists but is no folder, so it gives the same error as a missing one. The walk leaves
    // the log empty in every case here; the parser tested below does write a line.
    EXPECT_TRUE(Walk(mTmp.Path("a.txt"), true, &status).empty());
    EXPECT_EQ(status, kAKErrorCantFindDirectory);
    EXPECT_TRUE(Walk(AKFilePath(), true, &status).empty());
    EXPECT_EQ(status, kAKErrorCantFindDirectory);
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(AKDirectoryWalkTest, ParserCollectsOneExtension)
{
    AKDirectoryParserForFilesWithExtension parser(AKString("txt"));
    EXPECT_EQ(parser.GrabFilePaths(mTmp.Folder(), true), 0);
    AKFilePathArray found = parser.GetFilePaths();
    // Sorted for the same reason as in Walk. The extension matches without regard to case, so
    // UPPER.TXT belongs to the result, while the bundles do not.
    found.SortByFilePath();
    AKFilePathArray expected{mTmp.Path("UPPER.TXT"),
                             mTmp.Path("a.txt"),
                             mTmp.Path("bad\xF0%FF.txt"),
                             mTmp.Path("caf\x8E.txt"),
                             mTmp.Path("sub/b.txt"),
                             mTmp.Path("sub/deeper/c.txt"),
                             mTmp.Path("\xF0"
                                       "65E5;.txt")};
    EXPECT_EQ(found, expected);

    // Each grab starts a new collection.
    EXPECT_EQ(parser.GrabFilePaths(mTmp.Path("sub/"), false), 0);
    EXPECT_EQ(parser.GetFilePaths(), (AKFilePathArray{mTmp.Path("sub/b.txt")}));
}

TEST_F(AKDirectoryWalkTest, ParserLogsAndCountsMissingFolders)
{
    AKDirectoryParserForFilesWithExtension parser(AKString("txt"));
    std::string const missing = mTmp.At("missing/");
    // The expected message quotes the folder with its trailing slash, just as it is passed in.
    std::string const line =
        "# Quorvex Error -897 (kAKErrorCantFindDirectory): Can't find the directory \"" + missing + "\".\n";
    LogCapture log;

    EXPECT_EQ(parser.GrabFilePaths(AKFilePath(missing), true), kAKErrorCantFindDirectory);
    EXPECT_EQ(log.Lines(), std::vector<std::string>{line});
    EXPECT_TRUE(parser.GetFilePaths().IsEmpty());

    log.Clear();
    unsigned int missingCount = 99;
    // One missing folder does not fail the whole grab: it is logged and counted, and the files of
    // the other folder are still collected.
    AKFilePathArray oneMissing{AKFilePath(missing), mTmp.Path("sub/")};
    EXPECT_EQ(parser.GrabFilePaths(oneMissing, false, &missingCount), 0);
    EXPECT_EQ(missingCount, 1u);
    EXPECT_EQ(log.Lines(), std::vector<std::string>{line});
    EXPECT_EQ(parser.GetFilePaths(), (AKFilePathArray{mTmp.Path("sub/b.txt")}));

    log.Clear();
    // The grab fails once no folder in the list could be found. The same path given twice is
    // counted and logged twice.
    AKFilePathArray bothMissing{AKFilePath(missing), AKFilePath(missing)};
    EXPECT_EQ(parser.GrabFilePaths(bothMissing, false, &missingCount), kAKErrorCantFindDirectory);
    EXPECT_EQ(missingCount, 2u);
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{line, line}));
    EXPECT_TRUE(parser.GetFilePaths().IsEmpty());

    log.Clear();
    // An empty list also finds no folder and fails, but nothing is missing, so the count is set to
    // 0 and the log stays empty. The count pointer may be null.
    EXPECT_EQ(parser.GrabFilePaths(AKFilePathArray(), false, &missingCount), kAKErrorCantFindDirectory);
    EXPECT_EQ(missingCount, 0u);
    EXPECT_EQ(parser.GrabFilePaths(AKFilePathArray(), false, nullptr), kAKErrorCantFindDirectory);
    EXPECT_TRUE(log.Lines().empty());
}

// --- Folders of the application and the system ---

TEST(AKFileUtilsFolders, ApplicationFolderIsTheExecutablesFolder)
{
    std::string executable = fs::read_symlink("/proc/self/exe").string();
    // The + 1 keeps the last slash, which gives the expected path directory syntax.
    AKFilePath expected(executable.substr(0, executable.rfind('/') + 1));
    // Starts as true, so the check for false shows that the call has written it.
    bool bundled = true;
    EXPECT_EQ(AKFileUtils::GetApplicationDirPath(&bundled), expected);
    EXPECT_FALSE(bundled);
    EXPECT_EQ(AKFileUtils::GetApplicationDirPath(nullptr), expected);
    EXPECT_TRUE(AKFileUtils::IsConsoleApplication());
    EXPECT_FALSE(AKFileUtils::IsBundledApplication());

    AKFilePath name("doc.qvd");
    EXPECT_EQ(name.WithApplicationPath().String().StdString(), expected.String().StdString() + "doc.qvd");
    AKFilePath relative("../x/doc.qvd");
    EXPECT_TRUE(relative.MakeAbsoluteWithApplicationPath());
    AKFilePath manual("../x/doc.qvd");
    // The expected path goes through MakeAbsolute with the known folder, so the comparison is
    // about which base folder was used and not about how ".." is resolved.
    manual.MakeAbsolute(expected);
    EXPECT_EQ(relative, manual);
}

TEST(AKFileUtilsFolders, BundleFoldersAndTheirApplicationFolder)
{
    struct Case {
        char const* bundle;
        char const* expected;
        bool bundled;
    };
    // The .app folder is taken off in either case of its extension, leaving the folder that holds
    // it. A folder named just "app" has no such extension and is returned whole.
    Case const cases[] = {
        {"/opt/Orvel-Player.app/", "/opt/", true},
        {"/opt/Orvel-Player.APP/", "/opt/", true},
        {"/opt/bin/", "/opt/bin/", false},
        {"/opt/app/", "/opt/app/", false},
        {"", "", false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.bundle);
        // Starts as the opposite of the expected value, so a call that leaves it untouched fails
        // the row.
        bool bundled = !c.bundled;
        EXPECT_EQ(AKApplicationDirOfBundle(AKFilePath(c.bundle), &bundled), AKFilePath(c.expected));
        EXPECT_EQ(bundled, c.bundled);
    }
}

TEST(AKFileUtilsFolders, ResourcesFolder)
{
    ScopedEnvironment env;
    // Cleared first, since the shell that starts the tests may have set it, which would hide the
    // default inside the bundle folder.
    env.Unset("ORVEL_RESOURCES_DIR");
    EXPECT_EQ(AKLookUpResourcesDirPath(AKFilePath("/opt/Orvel.app/")), AKFilePath("/opt/Orvel.app/Resources/"));
    env.Set("ORVEL_RESOURCES_DIR", "/data/res");
    EXPECT_EQ(AKLookUpResourcesDirPath(AKFilePath("/opt/Orvel.app/")), AKFilePath("/data/res/"));
    // A relative value is completed with the current folder, not with the bundle folder passed in,
    // and its "." part is dropped. The result ends in a slash although the variable does not.
    env.Set("ORVEL_RESOURCES_DIR", "res/./here");
    EXPECT_EQ(AKLookUpResourcesDirPath(AKFilePath("/opt/")), AKFilePath(CurrentFolder() + "/res/here/"));

    // Only the form of this folder is checked, because its location depends on where and in what
    // environment the tests run.
    AKFilePath const& cached = AKFileUtilsMacOS::GetApplicationBundleResourcesDirPath();
    EXPECT_TRUE(cached.HasDirectorySyntax());
    AKFilePath image = AKFileUtilsMacOS::GetApplicationBundleResourceFilePath(AKString("PlugWindPrev.png"));
    EXPECT_EQ(image.String().StdString(), cached.String().StdString() + "PlugWindPrev.png");
}

TEST(AKFileUtilsFolders, TemporaryFolder)
{
    TempFolder tmp;
    tmp.MakeFile("file");
    ScopedEnvironment env;
    env.Set("TMPDIR", tmp.Root());
    EXPECT_EQ(AKLookUpTemporaryDirPath(), AKFilePath(tmp.Root() + "/"));
    env.Set("TMPDIR", tmp.Root() + "/");
    EXPECT_EQ(AKLookUpTemporaryDirPath(), AKFilePath(tmp.Root() + "/"));
    // A value that is relative, names nothing, names a file or is empty cannot serve as a folder,
    // and the lookup falls back to /tmp/ as if the variable were not set.
    for (std::string const& unusable : {std::string("relative"), tmp.At("missing"), tmp.At("file"), std::string()}) {
        SCOPED_TRACE(unusable);
        env.Set("TMPDIR", unusable);
        EXPECT_EQ(AKLookUpTemporaryDirPath(), AKFilePath("/tmp/"));
    }
    env.Unset("TMPDIR");
    EXPECT_EQ(AKLookUpTemporaryDirPath(), AKFilePath("/tmp/"));

    AKFilePath const& cached = AKFileUtils::GetSystemTemporaryDirPath();
    EXPECT_TRUE(cached.HasDirectorySyntax());
    EXPECT_TRUE(AKFileUtils::DirExists(cached));
}

// --- User folders ---

class AKUserFoldersTest : public ::testing::Test
{
protected:
    // The home folder becomes an empty one, and the XDG variables of the real session are cleared,
    // so the defaults below do not depend on the account that runs the tests.
    void SetUp() override
    {
        mEnv.Set("HOME", mHome.Root());
        mEnv.Unset("XDG_CONFIG_HOME");
        mEnv.Unset("XDG_DATA_HOME");
    }

    std::string Folder(char const* name) { return AKFileUtils::GetStandardUserFolderPath(AKString(name)).c_str(); }
    std::string InHome(std::string const& relative) { return mHome.Root() + "/" + relative; }

    // Members are destroyed in reverse order, so mEnv restores HOME before mHome deletes the
    // folder it pointed to.
    TempFolder mHome;
    ScopedEnvironment mEnv;
};

TEST_F(AKUserFoldersTest, DefaultsInsideTheHomeFolder)
{
    // The home folder is empty, so a path is returned whether or not the folder exists. InHome("")
    // still ends in a slash, as these results do.
    EXPECT_EQ(Folder("User"), InHome(""));
    EXPECT_EQ(Folder("Documents"), InHome("Documents/"));
    EXPECT_EQ(Folder("Desktop"), InHome("Desktop/"));
    EXPECT_EQ(Folder("Pictures"), InHome("Pictures/"));
    EXPECT_EQ(Folder("Music"), InHome("Music/"));
    EXPECT_EQ(Folder("Movies"), InHome("Videos/"));
    EXPECT_EQ(Folder("Preferences"), InHome(".config/"));
    EXPECT_EQ(Folder("ApplicationSupport"), InHome(".local/share/"));
    // Names must match exactly, including case. "Videos" is the folder that the name "Movies"
    // leads to, not a name that can be asked for. An unknown name gives an empty path.
    for (char const* unknown : {"music", "", "Library", "Videos", "USER"})
        EXPECT_EQ(Folder(unknown), "") << unknown;
}

TEST_F(AKUserFoldersTest, UserDirsFileNamesTheMediaFolders)
{
    mHome.MakeFolder(".config");
    // Each line tries one rule of the format: spaces before the name, a comment after the value,
    // $HOME with and without braces, a repeated name and a relative path. The last line has no
    // line end.
    mHome.MakeFile(".config/user-dirs.dirs", "# written by xdg-user-dirs-update\n"
                                             "XDG_DESKTOP_DIR=\"relative/desk\"\n"
                                             "XDG_DOCUMENTS_DIR=\"/srv/docs\"\n"
                                             "XDG_MUSIC_DIR=\"$HOME/Old Music\"\n"
                                             "XDG_MUSIC_DIR=\"$HOME/Audio\"\n"
                                             "  XDG_PICTURES_DIR=\"${HOME}/Pics/./2024\"  # comment\n"
                                             "XDG_VIDEOS_DIR=\"$HOME/My \\\"Films\\\"\"\n"
                                             "#XDG_DOWNLOAD_DIR=\"$HOME/dl\"");
    EXPECT_EQ(Folder("Desktop"), InHome("Desktop/"));  // only absolute or $HOME values count
    EXPECT_EQ(Folder("Documents"), "/srv/docs/");
    EXPECT_EQ(Folder("Music"), InHome("Audio/"));  // the last assignment wins
    EXPECT_EQ(Folder("Pictures"), InHome("Pics/2024/"));
    // The file holds \" inside the quotes, written \\\" in this literal. The backslash goes and
    // the quote stays, so it does not end the value.
    EXPECT_EQ(Folder("Movies"), InHome("My \"Films\"/"));
    EXPECT_EQ(Folder("User"), InHome(""));
    // A value whose ".." climbs above the root names no folder: the default holds.
    mHome.MakeFile(".config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"/a/../../x\"\n");
    // /a/../../x enters a, leaves it and then tries to go above the root. The new content takes
    // effect at once, so the file is read again for a later request.
    EXPECT_EQ(Folder("Documents"), InHome("Documents/"));
}

TEST_F(AKUserFoldersTest, UserDirsBytesAreReadWithinTheirLines)
{
    mHome.MakeFolder(".config");
    // A long first line, then an empty one that starts with a NUL byte; a
    // line holding a NUL byte assigns nothing and never runs into the next.
    static char const kText[] = "XDG_DOCUMENTS_DIR=\"$HOME/A folder name that needs the heap\"\n"
                                "\0\n"
                                "XDG_MUSIC_DIR=\"$HOME/Audio\"\n"
                                "XDG_PICTURES_DIR=\"$HOME/Pi\0cs\"\n"
                                "XDG_DESKTOP_DIR=\"$HOME/Desk\"\r\n"
                                "XDG_VIDEOS_DIR=\"$HOME/Films\"";
    // The size minus 1 drops only the NUL that ends the literal. Passed as a plain C string, the
    // text would end at the NUL on its second line and the later names would be missing.
    mHome.MakeFile(".config/user-dirs.dirs", std::string(kText, sizeof kText - 1));
    EXPECT_EQ(Folder("Documents"), InHome("A folder name that needs the heap/"));
    EXPECT_EQ(Folder("Music"), InHome("Audio/"));
    EXPECT_EQ(Folder("Pictures"), InHome("Pictures/"));
    // The carriage return before this line's end is not taken into the value, and the last line is
    // read although no line end follows it.
    EXPECT_EQ(Folder("Desktop"), InHome("Desk/"));
    EXPECT_EQ(Folder("Movies"), InHome("Films/"));

    // Entries of the wrong kind are not read, and never waited on.
    remove(InHome(".config/user-dirs.dirs").c_str());
    // Opening a fifo for reading normally waits until something opens it for writing, which
    // nothing does here, so a lookup that simply opened it would hang this test.
    ASSERT_EQ(mkfifo(InHome(".config/user-dirs.dirs").c_str(), 0600), 0);
    EXPECT_EQ(Folder("Music"), InHome("Music/"));
    remove(InHome(".config/user-dirs.dirs").c_str());
    mHome.MakeFolder(".config/user-dirs.dirs");
    EXPECT_EQ(Folder("Music"), InHome("Music/"));
}

TEST_F(AKUserFoldersTest, XdgBaseFoldersReplaceTheDefaults)
{
    TempFolder config;
    // The file lies directly in this folder, because XDG_CONFIG_HOME takes the place of .config
    // itself and not of the home folder.
    config.MakeFile("user-dirs.dirs", "XDG_MUSIC_DIR=\"$HOME/FromConfig\"\n");
    mEnv.Set("XDG_CONFIG_HOME", config.Root());
    mEnv.Set("XDG_DATA_HOME", "/srv/data/");
    EXPECT_EQ(Folder("Preferences"), config.Root() + "/");
    EXPECT_EQ(Folder("ApplicationSupport"), "/srv/data/");
    // The file is found through the new configuration folder, but $HOME inside it still means the
    // home folder.
    EXPECT_EQ(Folder("Music"), InHome("FromConfig/"));

    // Relative base folders are not valid and are ignored.
    mEnv.Set("XDG_CONFIG_HOME", "cfg");
    mEnv.Set("XDG_DATA_HOME", "data");
    EXPECT_EQ(Folder("Preferences"), InHome(".config/"));
    EXPECT_EQ(Folder("ApplicationSupport"), InHome(".local/share/"));
    // With the relative value ignored, the settings file is looked for in .config again. There is
    // none there, so the default returns and "FromConfig" is gone.
    EXPECT_EQ(Folder("Music"), InHome("Music/"));
}

TEST_F(AKUserFoldersTest, HomeTextIsSimplifiedAndConverted)
{
    // The "." part and the doubled slash are dropped, and the UTF-8 bytes C3 A9 become the Mac
    // Roman byte 8E. This folder is never created, so HOME need not name an existing one.
    mEnv.Set("HOME", mHome.Root() + "/./caf\xC3\xA9//");
    EXPECT_EQ(Folder("User"), InHome("caf\x8E/"));
    EXPECT_EQ(Folder("Music"), InHome("caf\x8E/Music/"));
    // A home folder that Mac Roman cannot name is named by path escapes.
    mEnv.Set("HOME", mHome.Root() + "/\xE6\x97\xA5");
    EXPECT_EQ(Folder("User"), InHome("\xF0"
                                     "65E5;/"));
    // The escape is a part of the path like any other, so folders below such a home are simply
    // added after it.
    EXPECT_EQ(Folder("Documents"), InHome("\xF0"
                                          "65E5;/Documents/"));
}

}  // namespace
