/*
 * Pins down how an AKFile behaves when its bytes live in memory, in a named disk file or in a
 * temporary file, and how whole files are loaded into and saved from strings. Each test drives one
 * file through opening, moving, reading, writing and closing, then checks the returned status, the
 * position left behind and often the exact log text. The expected text comes from the small
 * helpers at the top, so a change in message wording shows up as failures in many tests. Tests set
 * outputs to odd values first, so that a call which leaves its output untouched is caught. Two
 * tests change process-wide state, the preferred cache mode and an environment variable, and put
 * it back at their end.
 */
#include "foundation/files/AKFile.h"
#include "foundation/files/AKFileUtils.h"
#include "foundation/system/AKStatus.h"
#include "tests/foundation/files/DiskFileFixture.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <fcntl.h>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {

// Builds the text one logged error must have, down to the newline. The message gets its full stop
// here, so callers pass it without one. A system error follows in its own brackets with a second
// full stop, giving "...: Can't open file "x". (errno 2: ...)." for a missing file.
std::string ErrorLine(int code, char const* name, std::string const& message, std::string const& errnoPart = "")
{
    std::string line = "# Quorvex Error " + std::to_string(code) + " (" + name + "): " + message + ".";
    if (!errnoPart.empty())
        line += " (" + errnoPart + ").";
    return line + "\n";
}

// Comparing the whole log with a one-element list also proves that nothing else was logged, which
// a look at the first line would not.
std::vector<std::string> Only(std::string const& line) { return {line}; }

// Takes ints so that character literals and plain numbers mix in one list without narrowing
// errors; each value is cut to its low eight bits.
std::vector<unsigned char> Bytes(std::initializer_list<int> values)
{
    std::vector<unsigned char> bytes;
    for (int v : values)
        bytes.push_back(static_cast<unsigned char>(v));
    return bytes;
}

}  // namespace

// --- Memory streams ---

TEST(AKFileStreamTests, ReadSequenceOfTenBytes)
{
    unsigned char const content[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    AKFile file(content, 10);
    EXPECT_TRUE(file.IsMemoryStream());
    ASSERT_EQ(file.OpenForRead(), 0);

    // Larger than any read below, so the refused read of 7 bytes could not overrun it even if it
    // copied.
    unsigned char buffer[16] = {};
    ASSERT_EQ(file.Read(buffer, 4), 0);
    EXPECT_EQ(buffer[3], 3);
    // Starts at a value the stream cannot have, so GetPos must really write its result.
    unsigned long long pos = 99;
    ASSERT_EQ(file.GetPos(&pos), 0);
    EXPECT_EQ(pos, 4u);
    // The question is whether the next n bytes reach the end, not whether the position is there
    // already: 4 + 6 = 10 reaches it, 4 + 5 = 9 does not.
    EXPECT_TRUE(file.IsEndOfFile(6));
    EXPECT_FALSE(file.IsEndOfFile(5));

    LogCapture log;
    // Only 6 bytes are left. A read that cannot be met in full fails as a whole, and the position
    // stays at 4 instead of moving by the part that was there.
    EXPECT_EQ(file.Read(buffer, 7), kAKErrorFileCantRead);
    EXPECT_EQ(log.Lines(),
              Only(ErrorLine(kAKErrorFileCantRead, "kAKErrorFileCantRead", "Can't read in file \"Memory Stream\"")));
    ASSERT_EQ(file.GetPos(&pos), 0);
    EXPECT_EQ(pos, 4u);

    // From the end, offset 0 lands on the end.
    ASSERT_EQ(file.Seek(0, kAKFileWhenceEnd), 0);
    ASSERT_EQ(file.GetPos(&pos), 0);
    EXPECT_EQ(pos, 10u);
    EXPECT_TRUE(file.IsEndOfFile(0));
}

TEST(AKFileStreamTests, SetPosPastEndFailsThenSetFileSizeExtendsWithZeros)
{
    AKFile file(kAKFileModeMemoryStream);
    ASSERT_EQ(file.CreateForReadWrite(), 0);
    unsigned char const ten[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    ASSERT_EQ(file.Write(ten, 10), 0);

    LogCapture log;
    // The stream holds 10 bytes and a memory stream takes no position past its end, so it must be
    // grown first. A disk file differs, as WriteReadAndSizeOfADiskFile shows.
    EXPECT_EQ(file.SetPos(20), kAKErrorFileCantSetPos);
    EXPECT_EQ(log.Lines(), Only(ErrorLine(kAKErrorFileCantSetPos, "kAKErrorFileCantSetPos",
                                          "Can't set position in file \"Memory Stream\"")));
    log.Clear();

    ASSERT_EQ(file.SetFileSize(20), 0);
    ASSERT_EQ(file.SetPos(10), 0);
    unsigned char tail[10];
    // Filled with a non-zero byte, so the zeros compared below can only have come from the grown
    // part of the stream.
    std::fill(std::begin(tail), std::end(tail), 0xEE);
    ASSERT_EQ(file.Read(tail, 10), 0);
    EXPECT_EQ(std::vector<unsigned char>(tail, tail + 10), std::vector<unsigned char>(10, 0));
    EXPECT_TRUE(log.Lines().empty());

    // Cutting below the position pulls the position back.
    ASSERT_EQ(file.SetFileSize(3), 0);
    // The read above left the position at 20; with the size cut to 3 it has to come back to 3, the
    // new end.
    unsigned long long pos = 0;
    ASSERT_EQ(file.GetPos(&pos), 0);
    EXPECT_EQ(pos, 3u);
}

TEST(AKFileStreamTests, SeekChecksRangeAndOrigin)
{
    unsigned char const content[10] = {};
    AKFile file(content, 10);
    ASSERT_EQ(file.OpenForRead(), 0);
    LogCapture log;

    struct Case {
        long long offset;
        AKFileWhence whence;
        int status;
        unsigned long long pos;  // position afterwards
    };
    // The rows share one stream and depend on their order, each starting where the last one
    // stopped: 3, then 3 + 4 = 7, then 7 - 7 = 0. A refused row keeps the position, so -1 from 0
    // stays at 0 and 1 past the end stays at 6. Position 10, the end itself, is allowed while 11
    // is not, and the unknown origin 7 is refused.
    Case const cases[] = {
        {3, kAKFileWhenceStart, 0, 3},      {4, kAKFileWhenceCurrent, 0, 7},
        {-7, kAKFileWhenceCurrent, 0, 0},   {-1, kAKFileWhenceCurrent, kAKErrorFileCantSetPos, 0},
        {-4, kAKFileWhenceEnd, 0, 6},       {1, kAKFileWhenceEnd, kAKErrorFileCantSetPos, 6},
        {10, kAKFileWhenceStart, 0, 10},    {11, kAKFileWhenceStart, kAKErrorFileCantSetPos, 10},
        {0, 7, kAKErrorFileCantSetPos, 10},
    };
    for (Case const& c : cases) {
        EXPECT_EQ(file.Seek(c.offset, c.whence), c.status) << c.offset << " from " << c.whence;
        unsigned long long pos = 99;
        ASSERT_EQ(file.GetPos(&pos), 0);
        EXPECT_EQ(pos, c.pos) << c.offset << " from " << c.whence;
    }
    // One line for each of the four refused rows; the accepted ones log nothing.
    EXPECT_EQ(log.Lines().size(), 4u);

    // Skipping goes through the same checks.
    ASSERT_EQ(file.SetPos(8), 0);
    // From 8, two forward lands on the end at 10 and one more is refused. Ten back then reaches 0,
    // where a further step back is refused too.
    EXPECT_EQ(file.Skip(2), 0);
    EXPECT_EQ(file.Skip(1), kAKErrorFileCantSetPos);
    EXPECT_EQ(file.SkipBack(10), 0);
    EXPECT_EQ(file.SkipBack(1), kAKErrorFileCantSetPos);
}

TEST(AKFileStreamTests, CloseReleasesContentAndReopenIsEmpty)
{
    unsigned char const content[4] = {'a', 'b', 'c', 'd'};
    AKFile file(content, 4);

    // A stream that is not open keeps its content through Close.
    ASSERT_EQ(file.Close(), 0);
    unsigned long long size = 0;
    ASSERT_EQ(file.GetFileInfo(&size), 0);
    EXPECT_EQ(size, 4u);

    // Once the stream has been opened, the same Close drops its bytes, so its size goes from 4 to
    // 0.
    ASSERT_EQ(file.OpenForRead(), 0);
    ASSERT_EQ(file.Close(), 0);
    EXPECT_FALSE(file.IsOpened());
    ASSERT_EQ(file.GetFileInfo(&size), 0);
    EXPECT_EQ(size, 0u);

    ASSERT_EQ(file.OpenForReadWrite(), 0);
    EXPECT_TRUE(file.IsEndOfFile(0));
    // Points at something real beforehand, so the null checked below must have been written by the
    // call.
    void const* data = &size;
    ASSERT_EQ(file.GetMemoryStreamDataPtr(&data, &size), 0);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(size, 0u);
}

TEST(AKFileStreamTests, OperationsOnClosedOrOpenStreamAreRefused)
{
    AKFile file(kAKFileModeMemoryStream);
    LogCapture log;
    unsigned char byte = 0;
    unsigned long long pos = 7;
    EXPECT_EQ(file.Read(&byte, 1), kAKErrorFileNotOpened);
    EXPECT_EQ(file.Write(&byte, 1), kAKErrorFileNotOpened);
    EXPECT_EQ(file.GetPos(&pos), kAKErrorFileNotOpened);
    // A refused GetPos still writes its output: the 7 set above becomes 0, so callers cannot go on
    // with a stale position.
    EXPECT_EQ(pos, 0u);
    EXPECT_EQ(file.SetFileSize(4), kAKErrorFileNotOpened);
    EXPECT_EQ(file.CheckIsOpened(), kAKErrorFileNotOpened);
    EXPECT_TRUE(file.IsEndOfFile(0));
    // Six calls were made on the closed stream but five lines came out, so not every one of them
    // logs.
    ASSERT_EQ(log.Lines().size(), 5u);
    EXPECT_EQ(log.Lines()[0],
              ErrorLine(kAKErrorFileNotOpened, "kAKErrorFileNotOpened", "The file \"Memory Stream\" is not opened"));

    log.Clear();
    ASSERT_EQ(file.OpenForRead(), 0);
    EXPECT_EQ(file.CheckIsOpenedForRead(), 0);
    // A stream open for reading only gives the same "not opened" code as a closed one when asked
    // about writing.
    EXPECT_EQ(file.CheckIsOpenedForWrite(), kAKErrorFileNotOpened);
    EXPECT_EQ(file.CreateForReadWrite(), kAKErrorFileYetOpened);
    EXPECT_EQ(log.Lines().back(), ErrorLine(kAKErrorFileYetOpened, "kAKErrorFileYetOpened",
                                            "The file \"Memory Stream\" is already opened"));
}

TEST(AKFileStreamTests, WritesGrowTheStreamAndOverwriteInPlace)
{
    AKFile file(kAKFileModeMemoryStream);
    ASSERT_EQ(file.CreateForReadWrite(), 0);
    std::string const text = "hello world";
    ASSERT_EQ(file.Write(text.data(), text.size()), 0);
    // Position 6 is the "w" of "hello world". Writing one byte there turns it into "World" and
    // leaves the length at 11.
    ASSERT_EQ(file.SetPos(6), 0);
    ASSERT_EQ(file.Write("W", 1), 0);
    // An empty write succeeds even with a null source.
    ASSERT_EQ(file.Write(nullptr, 0), 0);

    // A source inside the stream itself survives the stream's growth.
    void const* data = nullptr;
    unsigned long long size = 0;
    ASSERT_EQ(file.GetMemoryStreamDataPtr(&data, &size), 0);
    ASSERT_EQ(file.Seek(0, kAKFileWhenceEnd), 0);
    // Each round appends the whole stream to itself, so 11 bytes double nine times to 11 * 512 =
    // 5632. The source pointer is fetched anew each time because growth may move the bytes and
    // leave an earlier pointer dangling.
    for (int i = 0; i < 9; ++i) {
        ASSERT_EQ(file.GetMemoryStreamDataPtr(&data, &size), 0);
        ASSERT_EQ(file.Write(data, size), 0);
    }
    ASSERT_EQ(file.GetMemoryStreamDataPtr(&data, &size), 0);
    ASSERT_EQ(size, 11u * 512u);
    std::string all(static_cast<char const*>(data), static_cast<size_t>(size));
    // Checks each 11-byte copy on its own, so a failure names the offset where the text first went
    // wrong.
    for (size_t at = 0; at < all.size(); at += 11)
        ASSERT_EQ(all.substr(at, 11), "hello World") << at;
}

TEST(AKFileStreamTests, SizesBeyond32BitsAreRefused)
{
    AKFile file(kAKFileModeMemoryStream);
    ASSERT_EQ(file.CreateForReadWrite(), 0);
    LogCapture log;
    unsigned char byte = 0;
    // 0x100000000 is 2^32, the first size that no longer fits in 32 bits.
    EXPECT_EQ(file.SetFileSize(0x100000000ull), kAKErrorFileDataTooBig);
    // The buffer is a single byte, so the size has to be refused before any memory is touched; a
    // check made after copying would overrun it.
    EXPECT_EQ(file.Write(&byte, 0x100000000ull), kAKErrorFileDataTooBig);
    EXPECT_EQ(file.Read(&byte, 0x100000000ull), kAKErrorFileDataTooBig);
    ASSERT_EQ(log.Lines().size(), 3u);
    EXPECT_EQ(log.Lines()[0], ErrorLine(kAKErrorFileDataTooBig, "kAKErrorFileDataTooBig",
                                        "Data size or position too big in file \"Memory Stream\""));
}

TEST(AKFileStreamTests, EndiannessTakesOnlyOneOrTwo)
{
    AKFile file(kAKFileModeMemoryStream);
    // 2 is the starting value. The setter ignores 3 and 0 without an error, so the last accepted
    // value stays in force.
    EXPECT_EQ(file.GetEndianness(), 2u);
    file.SetEndianness(3);
    EXPECT_EQ(file.GetEndianness(), 2u);
    file.SetEndianness(1);
    EXPECT_EQ(file.GetEndianness(), 1u);
    file.SetEndianness(0);
    EXPECT_EQ(file.GetEndianness(), 1u);
}

TEST(AKFileStreamTests, ConstructorFlagsChooseTheKind)
{
    // With both kind flags given, the memory stream flag still takes effect.
    EXPECT_TRUE(AKFile(kAKFileModeMemoryStream | kAKFileModeTemporary).IsMemoryStream());
    EXPECT_TRUE(AKFile(kAKFileModeTemporary).IsTemporary());
    EXPECT_FALSE(AKFile(0u).IsMemoryStream());
    // With a path given, the memory stream flag has no effect, while the temporary flag on the
    // next line wins over the path and leaves it empty.
    EXPECT_FALSE(AKFile(AKFilePath("/x"), kAKFileModeMemoryStream).IsMemoryStream());
    EXPECT_TRUE(AKFile(AKFilePath("/x"), kAKFileModeTemporary).GetPath().IsEmpty());

    EXPECT_EQ(AKFile::sPreferedModeCache, kAKFileModeMemoryStream);
    // The preferred-cache flag puts the static preference in place of the kind named beside it:
    // here memory beats the temporary flag, and after the change below it is the other way round.
    EXPECT_TRUE(AKFile(kAKFileModePreferedCache | kAKFileModeTemporary).IsMemoryStream());
    AKFile::SetPreferedModeCache(kAKFileModeTemporary);
    EXPECT_TRUE(AKFile(kAKFileModePreferedCache | kAKFileModeMemoryStream).IsTemporary());
    // 64 is not accepted as a mode, so the preference set before stays.
    AKFile::SetPreferedModeCache(64);
    EXPECT_EQ(AKFile::sPreferedModeCache, kAKFileModeTemporary);
    // The preference is static and shared by all files in the process, so it is put back for the
    // tests that follow.
    AKFile::SetPreferedModeCache(kAKFileModeMemoryStream);
}

TEST(AKFileStreamTests, MappingListsOneEntryPerAddress)
{
    unsigned char const content[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    AKFile file(content, 10);
    AKFileMmap* map = file.MemMap();
    ASSERT_NE(map, nullptr);
    // Asking again returns the same mapping object, so the entries counted below belong to one
    // list.
    EXPECT_EQ(file.MemMap(), map);

    unsigned char const* a = static_cast<unsigned char const*>(map->Map(2, 4));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a[0], 2);
    // The same offset with a longer length gives the same address. The entry is widened from 4 to
    // 8 bytes and no second one is added.
    EXPECT_EQ(map->Map(2, 8), a);
    ASSERT_EQ(map->CountItems(), 1u);
    EXPECT_EQ(map->GetItemLength(0), 8u);

    LogCapture log;
    // 2 + 9 = 11 passes the 10 bytes of content. A length of zero, two lines down, is refused as
    // well.
    EXPECT_EQ(map->Map(2, 9), nullptr);
    EXPECT_EQ(map->LastError(), kAKErrorFileMmapOutOfBounds);
    EXPECT_EQ(map->Map(0, 0), nullptr);
    EXPECT_EQ(log.Lines().front(), ErrorLine(kAKErrorFileMmapOutOfBounds, "kAKErrorFileMmapOutOfBounds",
                                             "Can't mmap on file (out of bounds) \"Memory Stream\""));

    unsigned long long size = 0;
    unsigned char const* all = static_cast<unsigned char const*>(file.MemMapAll(&size));
    ASSERT_NE(all, nullptr);
    // The whole content starts two bytes before the region mapped at offset 2, so this address is
    // new and makes a second entry.
    EXPECT_EQ(all + 2, a);
    EXPECT_EQ(size, 10u);
    EXPECT_EQ(map->CountItems(), 2u);
    EXPECT_EQ(file.MemUnmapAll(), 0);
    EXPECT_EQ(map->CountItems(), 0u);
    EXPECT_EQ(file.MemMapLastError(), 0);
}

// --- Disk files ---

TEST_F(AKFileDiskTests, WriteReadAndSizeOfADiskFile)
{
    std::string path = PathOf("data.bin");
    AKFile file(AKFilePath(path.c_str()), 0);
    EXPECT_EQ(file.GetName(), AKString("data.bin"));
    ASSERT_EQ(file.CreateForReadWrite(), 0);
    EXPECT_EQ(file.CheckIsOpenedForWrite(), 0);
    ASSERT_EQ(file.Write("0123456789", 10), 0);
    EXPECT_TRUE(file.IsEndOfFile(0));

    ASSERT_EQ(file.SetPos(2), 0);
    EXPECT_FALSE(file.IsEndOfFile(7));
    // From position 2, eight more bytes reach the end at 10 and seven do not, the same rule as for
    // memory streams.
    EXPECT_TRUE(file.IsEndOfFile(8));
    char buffer[4] = {};
    ASSERT_EQ(file.Read(buffer, 3), 0);
    EXPECT_EQ(std::string(buffer, 3), "234");
    // The read moved from 2 to 5, so five back is exactly the start.
    ASSERT_EQ(file.SkipBack(5), 0);
    unsigned long long pos = 0;
    ASSERT_EQ(file.GetPos(&pos), 0);
    EXPECT_EQ(pos, 0u);

    // A disk file may be positioned past its end; a write there extends it.
    ASSERT_EQ(file.SetPos(12), 0);
    ASSERT_EQ(file.Write("x", 1), 0);
    unsigned long long size = 0, created = 1, modified = 0;
    ASSERT_EQ(file.GetFileInfo(&size, &created, &modified), 0);
    // One byte written at position 12 makes the size 13, although the content before it ended at
    // 10.
    EXPECT_EQ(size, 13u);
    EXPECT_GT(modified, 0u);
    ASSERT_EQ(file.SetFileSize(4), 0);
    ASSERT_EQ(file.Close(), 0);
    EXPECT_EQ(ReadAll(path), Bytes({'0', '1', '2', '3'}));

    // Creating again empties the file.
    ASSERT_EQ(file.CreateForReadWrite(), 0);
    ASSERT_EQ(file.Close(), 0);
    EXPECT_TRUE(ReadAll(path).empty());
}

// A count so large that position plus count passes the top of the range
// still lies beyond the end, whether the bytes are in memory or on disk.
TEST_F(AKFileDiskTests, HugeCountsLieBeyondTheEndOfStreamsAndDiskFiles)
{
    unsigned char const content[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    AKFile stream(content, 10);
    ASSERT_EQ(stream.OpenForRead(), 0);
    AKFile disk(AKFilePath(MakeFile("ten.bin", std::vector<unsigned char>(content, content + 10)).c_str()), 0);
    ASSERT_EQ(disk.OpenForRead(), 0);

    for (AKFile* file : {&stream, &disk}) {
        SCOPED_TRACE(file->IsMemoryStream() ? "memory stream" : "disk file");
        ASSERT_EQ(file->SetPos(4), 0);
        EXPECT_FALSE(file->IsEndOfFile(5));
        EXPECT_TRUE(file->IsEndOfFile(6));
        // From position 4, the first three counts wrap when added: ULLONG_MAX gives 3, ULLONG_MAX
        // - 3 gives 0 and ULLONG_MAX - 2 gives 1, which all look like places before the end. 1 <<
        // 63 does not wrap but turns negative if taken as signed. Comparing the count with the 6
        // bytes left avoids both traps.
        for (unsigned long long n : {ULLONG_MAX, ULLONG_MAX - 3, ULLONG_MAX - 2, 1ull << 63}) {
            SCOPED_TRACE(n);
            EXPECT_TRUE(file->IsEndOfFile(n));
        }
    }
}

TEST_F(AKFileDiskTests, OpenTwiceIsRefusedAndTheFileStaysOpen)
{
    std::string path = MakeFile("twice.txt", Bytes({'a', 'b'}));
    AKFile file(AKFilePath(path.c_str()), 0);
    ASSERT_EQ(file.OpenForRead(), 0);
    LogCapture log;
    EXPECT_EQ(file.OpenForRead(), kAKErrorFileYetOpened);
    EXPECT_EQ(log.Lines(), Only(ErrorLine(kAKErrorFileYetOpened, "kAKErrorFileYetOpened",
                                          "The file \"" + path + "\" is already opened")));
    char buffer[2];
    // The refused second open must leave the first descriptor and its position alone, so both
    // bytes can still be read.
    EXPECT_EQ(file.Read(buffer, 2), 0);
    EXPECT_EQ(file.CheckIsOpenedForWrite(), kAKErrorFileNotOpened);
}

TEST_F(AKFileDiskTests, SystemFailuresCarryTheirErrnoText)
{
    LogCapture log;

    std::string missing = PathOf("missing.txt");
    AKFile absent(AKFilePath(missing.c_str()), 0);
    EXPECT_EQ(absent.OpenForRead(), kAKErrorFileCantOpen);
    EXPECT_EQ(absent.OpenForReadWrite(), kAKErrorFileCantOpen);
    EXPECT_FALSE(absent.IsOpened());
    // Opening for read and write does not create a missing file; that is left to
    // CreateForReadWrite.
    EXPECT_FALSE(std::filesystem::exists(missing));
    std::string const noEntry = "errno 2: ENOENT: No such file or directory";
    EXPECT_EQ(log.Lines(), std::vector<std::string>(2, ErrorLine(kAKErrorFileCantOpen, "kAKErrorFileCantOpen",
                                                                 "Can't open file \"" + missing + "\"", noEntry)));

    // Writing to a file opened for reading only.
    log.Clear();
    std::string path = MakeFile("ro.txt", Bytes({'a'}));
    AKFile readOnly(AKFilePath(path.c_str()), 0);
    ASSERT_EQ(readOnly.OpenForRead(), 0);
    // The errno text in the expected line shows that the refusal came from the system's write
    // call, so the code is "can't write" and not "not opened".
    EXPECT_EQ(readOnly.Write("b", 1), kAKErrorFileCantWrite);
    EXPECT_EQ(log.Lines(),
              Only(ErrorLine(kAKErrorFileCantWrite, "kAKErrorFileCantWrite", "Can't write to file \"" + path + "\"",
                             "errno 9: EBADF: Bad file descriptor")));

    // A folder opens for reading but cannot be read.
    log.Clear();
    std::string folder = fFolder.string();
    AKFile dir(AKFilePath(folder.c_str()), 0);
    ASSERT_EQ(dir.OpenForRead(), 0);
    char byte;
    EXPECT_EQ(dir.Read(&byte, 1), kAKErrorFileCantRead);
    EXPECT_EQ(log.Lines(),
              Only(ErrorLine(kAKErrorFileCantRead, "kAKErrorFileCantRead", "Can't read in file \"" + folder + "\"",
                             "errno 21: EISDIR: Is a directory")));

    // Reading past the end is a short read: no system error to add.
    log.Clear();
    // Back to the start of a one-byte file, so the read of two bytes below comes up one short.
    readOnly.SetPos(0);
    char two[2];
    EXPECT_EQ(readOnly.Read(two, 2), kAKErrorFileCantRead);
    EXPECT_EQ(log.Lines(),
              Only(ErrorLine(kAKErrorFileCantRead, "kAKErrorFileCantRead", "Can't read in file \"" + path + "\"")));

    // A closed disk file.
    log.Clear();
    AKFile closed(AKFilePath(path.c_str()), 0);
    unsigned long long pos = 5;
    EXPECT_EQ(closed.GetPos(&pos), kAKErrorFileNotOpened);
    EXPECT_EQ(pos, 0u);
    EXPECT_EQ(closed.Read(two, 1), kAKErrorFileNotOpened);
    EXPECT_TRUE(closed.IsEndOfFile(0));
    EXPECT_EQ(log.Lines().front(),
              ErrorLine(kAKErrorFileNotOpened, "kAKErrorFileNotOpened", "The file \"" + path + "\" is not opened"));

    // Memory-stream data asked of a disk file.
    log.Clear();
    void const* data = &pos;
    unsigned long long size = 3;
    EXPECT_EQ(closed.GetMemoryStreamDataPtr(&data, &size), kAKErrorFileCantGetInfo);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(log.Lines(), Only(ErrorLine(kAKErrorFileCantGetInfo, "kAKErrorFileCantGetInfo",
                                          "Can't get size of file \"" + path + "\"")));
}

TEST_F(AKFileDiskTests, TemporaryFileLifeCycle)
{
    AKFile file(kAKFileModeTemporary);
    EXPECT_TRUE(file.GetPath().IsEmpty());
    ASSERT_EQ(file.CreateForReadWrite(), 0);

    // Kept as a copy because Close empties the file's own path, and the test still has to look for
    // the file on disk.
    AKFilePath first = file.GetPath();
    EXPECT_EQ(first.Path(), AKFileUtils::GetSystemTemporaryDirPath().String());
    EXPECT_EQ(file.GetName(), first.FileName());
    EXPECT_TRUE(AKFileUtils::FileExists(first));
    ASSERT_EQ(file.Write("temp", 4), 0);
    ASSERT_EQ(file.SetPos(0), 0);
    char buffer[4];
    ASSERT_EQ(file.Read(buffer, 4), 0);
    EXPECT_EQ(std::string(buffer, 4), "temp");

    ASSERT_EQ(file.Close(), 0);
    EXPECT_FALSE(AKFileUtils::FileExists(first));
    EXPECT_TRUE(file.GetPath().IsEmpty());
    EXPECT_TRUE(file.GetName().IsEmpty());

    ASSERT_EQ(file.CreateForReadWrite(), 0);
    AKFilePath second = file.GetPath();
    // Creating again on the same object picks a new name and does not reuse the deleted one.
    EXPECT_NE(second, first);
    EXPECT_TRUE(AKFileUtils::FileExists(second));
    ASSERT_EQ(file.Remove(), 0);
    EXPECT_FALSE(AKFileUtils::FileExists(second));
    EXPECT_TRUE(file.GetPath().IsEmpty());

    // The destructor of an open temporary file deletes it as well.
    AKFilePath third;
    {
        // The braces around this object make its destructor run before the final check; the path
        // given is dropped in favour of a temporary one.
        AKFile scoped(AKFilePath("/ignored"), kAKFileModeTemporary);
        ASSERT_EQ(scoped.CreateForReadWrite(), 0);
        third = scoped.GetPath();
        EXPECT_TRUE(AKFileUtils::FileExists(third));
    }
    EXPECT_FALSE(AKFileUtils::FileExists(third));
}

TEST_F(AKFileDiskTests, RemoveDeletesAnOpenOrClosedFile)
{
    std::string path = MakeFile("gone.txt", Bytes({'x'}));
    AKFile open(AKFilePath(path.c_str()), 0);
    ASSERT_EQ(open.OpenForRead(), 0);
    ASSERT_EQ(open.Remove(), 0);
    EXPECT_FALSE(open.IsOpened());
    EXPECT_FALSE(std::filesystem::exists(path));
    // A named file keeps its path after Remove, unlike a temporary one, whose path is emptied.
    EXPECT_EQ(open.GetPath(), AKFilePath(path.c_str()));

    MakeFile("gone.txt", Bytes({'y'}));
    AKFile closed(AKFilePath(path.c_str()), 0);
    ASSERT_EQ(closed.Remove(), 0);
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(AKFileDiskTests, MappingRegionsOfADiskFile)
{
    unsigned long long const page = AKFileMmap::GetSysPageSize();
    ASSERT_GE(page, 4096u);
    // One full page plus 100 bytes, so the second page starts at an allowed offset and holds
    // exactly 100 bytes.
    std::vector<unsigned char> content(static_cast<size_t>(page + 100));
    for (size_t i = 0; i < content.size(); ++i)
        content[i] = static_cast<unsigned char>(i * 7);
    std::string path = MakeFile("map.bin", content);
    AKFile file(AKFilePath(path.c_str()), 0);

    LogCapture log;
    AKFileMmap* map = file.MemMap();
    EXPECT_EQ(map->Map(0, 10), nullptr);
    EXPECT_EQ(map->LastError(), kAKErrorFileNotOpened);
    ASSERT_EQ(file.OpenForRead(), 0);
    // The mapping object is asked for again after opening instead of reusing the pointer obtained
    // while the file was closed.
    map = file.MemMap();

    log.Clear();
    // A disk file can be mapped only from a multiple of the page size, so offset 1 is refused. The
    // memory stream above took offset 2.
    EXPECT_EQ(map->Map(1, 10), nullptr);
    EXPECT_EQ(map->LastError(), kAKErrorFileMmapBadOffset);
    EXPECT_EQ(file.MemMapLastError(), kAKErrorFileMmapBadOffset);
    EXPECT_EQ(log.Lines(), Only(ErrorLine(kAKErrorFileMmapBadOffset, "kAKErrorFileMmapBadOffset",
                                          "Can't mmap on file (bad offset) \"" + path + "\"")));

    log.Clear();
    // One byte more than the second page holds; the same offset with 100 bytes succeeds below.
    EXPECT_EQ(map->Map(page, 101), nullptr);
    EXPECT_EQ(map->LastError(), kAKErrorFileMmapOutOfBounds);
    EXPECT_EQ(log.Lines(), Only(ErrorLine(kAKErrorFileMmapOutOfBounds, "kAKErrorFileMmapOutOfBounds",
                                          "Can't mmap on file (out of bounds) \"" + path + "\"")));

    unsigned char const* second = static_cast<unsigned char const*>(map->Map(page, 100));
    ASSERT_NE(second, nullptr);
    // A successful Map clears the error left by the two refusals.
    EXPECT_EQ(map->LastError(), 0);
    EXPECT_EQ(second[99], content[static_cast<size_t>(page) + 99]);

    unsigned long long size = 0;
    unsigned char const* all = static_cast<unsigned char const*>(file.MemMapAll(&size));
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(size, content.size());
    EXPECT_EQ(std::vector<unsigned char>(all, all + size), content);
    EXPECT_EQ(map->CountItems(), 2u);

    unsigned int index = 7;
    EXPECT_TRUE(map->FindItemByAddress(second, &index));
    EXPECT_EQ(index, 0u);
    EXPECT_EQ(map->Unmap(second), 0);
    EXPECT_FALSE(map->FindItemByAddress(second, &index));
    // When the address is not found the index is set to 0xFFFFFFFF, so it must not be used without
    // checking the result.
    EXPECT_EQ(index, 0xFFFFFFFFu);
    EXPECT_EQ(map->Unmap(second), 0);  // unknown address: nothing
    EXPECT_EQ(map->CountItems(), 1u);

    // Closing releases the mapping object; a later MemMap makes a new one.
    ASSERT_EQ(file.Close(), 0);
    EXPECT_EQ(file.MemMap()->CountItems(), 0u);
}

// A mapping outlives its descriptor: a file closed while keeping its
// mappings holds no descriptor, reads as closed, and its mapped bytes stay
// readable until the file goes. Temporary files (which closing deletes) and
// memory streams are left as they are.
TEST_F(AKFileDiskTests, ClosingKeepingMappingsFreesTheDescriptorAndKeepsTheBytes)
{
    std::vector<unsigned char> content(static_cast<size_t>(AKFileMmap::GetSysPageSize() * 3 + 5));
    for (size_t i = 0; i < content.size(); ++i)
        content[i] = static_cast<unsigned char>(i * 7);
    std::string const path = MakeFile("kept.bin", content);
    auto file = std::make_unique<AKFile>(AKFilePath(path.c_str()), 0);
    ASSERT_EQ(file->OpenForRead(), 0);
    // The number is saved because the file reports -1 once it has let go of the descriptor.
    int const fd = file->GetDescriptor();
    unsigned long long size = 0;
    auto const* all = static_cast<unsigned char const*>(file->MemMapAll(&size));
    ASSERT_NE(all, nullptr);

    EXPECT_EQ(file->CloseKeepingMappings(), 0);
    EXPECT_FALSE(file->IsOpened());
    EXPECT_EQ(file->GetDescriptor(), -1);
    // Asking for the flags of a closed descriptor fails with -1. No other file may be opened
    // between the close and this check, since the system could hand out the same number again.
    EXPECT_EQ(::fcntl(fd, F_GETFD), -1) << "the descriptor is closed";
    EXPECT_EQ(std::vector<unsigned char>(all, all + size), content);
    EXPECT_EQ(file->MemMap()->CountItems(), 1u);
    EXPECT_EQ(file->CloseKeepingMappings(), 0);  // twice: nothing more
    EXPECT_EQ(file->Close(), 0);
    EXPECT_EQ(all[size - 1], content.back()) << "the mapping stays until the file goes";
    // Destroying the file ends its mappings, so the mapped address must not be read from here on.
    file.reset();

    AKFile temporary(kAKFileModeTemporary);
    ASSERT_EQ(temporary.CreateForReadWrite(), 0);
    // The call reports success but does nothing here, so callers cannot take a 0 to mean that the
    // file is closed.
    EXPECT_EQ(temporary.CloseKeepingMappings(), 0);
    EXPECT_TRUE(temporary.IsOpened());
    EXPECT_NE(temporary.GetDescriptor(), -1);
    AKFile stream(content.data(), static_cast<unsigned int>(content.size()));
    ASSERT_EQ(stream.OpenForRead(), 0);
    EXPECT_EQ(stream.CloseKeepingMappings(), 0);
    EXPECT_TRUE(stream.IsOpened());
}

TEST_F(AKFileDiskTests, MappingAllOfAnEmptyFileIsOutOfBounds)
{
    std::string path = MakeFile("empty.bin", {});
    AKFile file(AKFilePath(path.c_str()), 0);
    ASSERT_EQ(file.OpenForRead(), 0);
    LogCapture log;
    unsigned long long size = 9;
    EXPECT_EQ(file.MemMapAll(&size), nullptr);
    EXPECT_EQ(size, 0u);
    // There is no byte to map, and the system refuses mappings of length zero, so an empty file
    // gives an error and not an empty region.
    EXPECT_EQ(file.MemMapLastError(), kAKErrorFileMmapOutOfBounds);
}

// --- Whole-file text ---

TEST_F(AKFileDiskTests, LoadAndSaveWholeFiles)
{
    std::string path = MakeFile("text.txt", Bytes({'a', 'b', 0, 'c', 0, 0}));
    AKString text("old");
    ASSERT_EQ(AKFileLoadContentToString(AKFilePath(path.c_str()), &text), 0);
    // Zeros at the end are dropped while the one inside is kept, so six bytes load as four. The
    // length is passed because a plain literal would stop at the inner zero.
    EXPECT_EQ(text.StdString(), std::string("ab\0c", 4));

    ASSERT_EQ(AKFileSaveContentOfString(AKFilePath(path.c_str()), AKString("xyz")), 0);
    EXPECT_EQ(ReadAll(path), Bytes({'x', 'y', 'z'}));

    // An open file is written from position 0 and not shortened.
    AKFile file(AKFilePath(path.c_str()), 0);
    ASSERT_EQ(file.OpenForReadWrite(), 0);
    // Moves to the end first, so a save that wrote at the current position would give "xyzQ"
    // instead of "Qyz".
    ASSERT_EQ(file.Seek(0, kAKFileWhenceEnd), 0);
    ASSERT_EQ(AKFileSaveContentOfString(file, AKString("Q")), 0);
    // The save left the position at 1, yet the whole text comes back, so loading also starts from
    // the beginning.
    ASSERT_EQ(AKFileLoadContentToString(file, &text), 0);
    EXPECT_EQ(text, AKString("Qyz"));

    // An empty file loads as the empty string.
    std::string empty = MakeFile("empty.txt", {});
    ASSERT_EQ(AKFileLoadContentToString(AKFilePath(empty.c_str()), &text), 0);
    EXPECT_TRUE(text.IsEmpty());

    LogCapture log;
    AKFile readOnly(AKFilePath(path.c_str()), 0);
    ASSERT_EQ(readOnly.OpenForRead(), 0);
    // A file open for reading only is turned down as "not opened" before any system write, unlike
    // a direct Write, which fails with the system's own error.
    EXPECT_EQ(AKFileSaveContentOfString(readOnly, AKString("no")), kAKErrorFileNotOpened);
    AKFile closed(AKFilePath(path.c_str()), 0);
    EXPECT_EQ(AKFileLoadContentToString(closed, &text), kAKErrorFileNotOpened);
    EXPECT_EQ(log.Lines().size(), 2u);
}

TEST(AKFileStreamTests, LoadWholeMemoryStream)
{
    unsigned char const content[5] = {'t', 'e', 'x', 't', 0};
    AKFile file(content, 5);
    ASSERT_EQ(file.OpenForRead(), 0);
    // Position 3 would leave only "t" and the zero; getting "text" shows that a memory stream is
    // also read from its start.
    ASSERT_EQ(file.Skip(3), 0);
    AKString text;
    ASSERT_EQ(AKFileLoadContentToString(file, &text), 0);
    EXPECT_EQ(text, AKString("text"));
}

TEST_F(AKFileDiskTests, ResourceLoadNamesTheMissingResource)
{
    // The resources folder is looked up once per process; this is its first use here.
    ASSERT_EQ(::setenv("ORVEL_RESOURCES_DIR", fFolder.string().c_str(), 1), 0);
    // The folder variable has to be set before the first resource is loaded, because a later
    // change would not be noticed by this process.
    MakeFile("Greeting.txt", Bytes({'h', 'i'}));
    AKString text;
    ASSERT_EQ(AKFileLoadContentToStringFromResources(AKString("Greeting.txt"), &text), 0);
    EXPECT_EQ(text, AKString("hi"));

    LogCapture log;
    EXPECT_EQ(AKFileLoadContentToStringFromResources(AKString("Nope.txt"), &text), kAKErrorCantFindResource);
    std::string missing = PathOf("Nope.txt");
    // One failure logs two lines in this order: the open error with the full path, then the
    // resource error with the bare name. The caller gets the code of the second.
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{ErrorLine(kAKErrorFileCantOpen, "kAKErrorFileCantOpen",
                                                               "Can't open file \"" + missing + "\"",
                                                               "errno 2: ENOENT: No such file or directory"),
                                                     ErrorLine(kAKErrorCantFindResource, "kAKErrorCantFindResource",
                                                               "Can't find resource \"Nope.txt\"")}));
    ::unsetenv("ORVEL_RESOURCES_DIR");
}
