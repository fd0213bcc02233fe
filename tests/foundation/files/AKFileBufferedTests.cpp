// Buffered disk files: every operation answers as on the unbuffered file and
// the same bytes reach the disk; a write the system refuses is reported by
// the call that flushes it, and nothing it refused is read back.

#include "foundation/files/AKFile.h"
#include "foundation/files/AKFileChunk.h"
#include "foundation/files/ATNumbersLow.h"
#include "foundation/system/AKStatus.h"
#include "tests/foundation/files/ScratchFolder.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

Bytes DiskBytes(std::string const& path)
{
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    Bytes bytes(static_cast<size_t>(in.tellg()));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

// Whether two files on disk hold the same bytes, compared a run at a time
// through the same two buffers: the script compares files of megabytes
// hundreds of times. A failure names the size or the first byte that differ.
::testing::AssertionResult SameDiskBytes(std::string const& path, std::string const& expectedPath)
{
    std::ifstream actual(path, std::ios::binary | std::ios::ate);
    std::ifstream expected(expectedPath, std::ios::binary | std::ios::ate);
    if (!actual || !expected)
        return ::testing::AssertionFailure() << "cannot read " << (!actual ? path : expectedPath);
    std::streamoff const size = actual.tellg();
    if (size != expected.tellg())
        return ::testing::AssertionFailure() << size << " bytes where " << expected.tellg() << " were expected";
    actual.seekg(0);
    expected.seekg(0);
    static Bytes a(kAKFileBufferSize), b(kAKFileBufferSize);
    for (std::streamoff at = 0; at < size;) {
        std::streamsize const n = static_cast<std::streamsize>(std::min<std::streamoff>(size - at, a.size()));
        actual.read(reinterpret_cast<char*>(a.data()), n);
        expected.read(reinterpret_cast<char*>(b.data()), n);
        if (actual.gcount() != n || expected.gcount() != n)
            return ::testing::AssertionFailure() << "a short read at byte " << at;
        if (std::memcmp(a.data(), b.data(), static_cast<size_t>(n)) != 0) {
            size_t i = 0;
            while (a[i] == b[i])
                ++i;
            return ::testing::AssertionFailure() << "byte " << at + static_cast<std::streamoff>(i) << " is "
                                                 << int(a[i]) << " where " << int(b[i]) << " was expected";
        }
        at += n;
    }
    return ::testing::AssertionSuccess();
}

// Log lines with the file's path replaced, so that two files' lines compare.
std::vector<std::string> LinesWithout(LogCapture const& log, std::string const& path)
{
    std::vector<std::string> lines = log.Lines();
    for (std::string& line : lines)
        for (size_t at = line.find(path); at != std::string::npos; at = line.find(path))
            line.replace(at, path.size(), "<file>");
    return lines;
}

Bytes Pattern(size_t size, unsigned int seed)
{
    Bytes bytes(size);
    unsigned char* const out = bytes.data();
    for (size_t i = 0; i < size; ++i)
        out[i] = static_cast<unsigned char>(seed * 31 + i * 7);
    return bytes;
}

// One step of a script, and what a file answered to it.
struct Step {
    unsigned int kind;
    Bytes data;
    long long offset;
    AKFileWhence whence;
    unsigned long long count;
};

// What a read gave lies in a buffer of the file's own, kept across steps: a
// new buffer for every read, under the address sanitizer, costs its pages
// afresh.
struct Outcome {
    int status = 0;
    bool answer = false;
    unsigned char const* read = nullptr;
    size_t readSize = 0;
    unsigned long long position = 0;
    std::vector<std::string> lines;

    bool operator==(Outcome const& other) const
    {
        return status == other.status && answer == other.answer && readSize == other.readSize &&
               (readSize == 0 || std::memcmp(read, other.read, readSize) == 0) && position == other.position &&
               lines == other.lines;
    }
};

std::ostream& operator<<(std::ostream& out, Outcome const& outcome)
{
    out << "status " << outcome.status << ", answer " << outcome.answer << ", " << outcome.readSize
        << " bytes read, position " << outcome.position;
    for (std::string const& line : outcome.lines)
        out << ", " << line;
    return out;
}

Outcome RunStep(AKFile& file, std::string const& path, Step const& step, Bytes& readBuffer)
{
    LogCapture log;
    Outcome outcome;
    switch (step.kind) {
    case 0:
    case 1:
        outcome.status = file.Write(step.data.data(), step.data.size());
        break;
    case 2:
        if (readBuffer.size() < step.count)
            readBuffer.resize(static_cast<size_t>(step.count));
        std::memset(readBuffer.data(), 0, static_cast<size_t>(step.count));
        outcome.read = readBuffer.data();
        outcome.readSize = static_cast<size_t>(step.count);
        outcome.status = file.Read(readBuffer.data(), step.count);
        break;
    case 3:
        outcome.status = file.Seek(step.offset, step.whence);
        break;
    case 4:
        outcome.status = step.offset < 0 ? file.SkipBack(step.count) : file.Skip(step.count);
        break;
    case 5:
        outcome.answer = file.IsEndOfFile(step.count);
        break;
    case 6:
        outcome.status = file.SetFileSize(step.count);
        break;
    case 7: {
        // A chunk whose size is patched back over what the window holds.
        AKFileChunk chunk(AKFileMakeSignat32('T', 'E', 'S', 'T'));
        outcome.status = AKFileWriteChunkHeader(file, chunk);
        if (outcome.status == 0)
            outcome.status = file.Write(step.data.data(), step.data.size());
        if (outcome.status == 0)
            outcome.status = AKFileWritePadding64(file);
        if (outcome.status == 0)
            outcome.status = AKFileWriteChunkComplete(file, chunk);
        break;
    }
    case 8:
        outcome.status = AKFileWriteUInt32(file, static_cast<unsigned int>(step.count));
        if (outcome.status == 0)
            outcome.status = AKFileWriteFloat64(file, 0.5 * static_cast<double>(step.count), kAKFileEndianBig);
        break;
    default:
        outcome.status = file.Flush();
        break;
    }
    EXPECT_EQ(file.GetPos(&outcome.position), 0);
    outcome.lines = LinesWithout(log, path);
    return outcome;
}

// A random script of writes (fields, runs larger than the window, chunks
// back-patched across it), reads (past the end too), seeks (before the
// start and past the end too), skips, size changes and end tests, run on a
// plain file and a buffered one. Every step gets the same answer, position
// and log lines from both; whenever the buffered file is flushed, and at the
// end, the two files hold the same bytes.
TEST(AKFileBufferedTest, AnswersAndBytesAreThoseOfTheUnbufferedFile)
{
    size_t const sizes[] = {1,
                            2,
                            4,
                            8,
                            13,
                            100,
                            4096,
                            kAKFileBufferSize - 3,
                            kAKFileBufferSize,
                            kAKFileBufferSize + 5,
                            3 * kAKFileBufferSize};
    for (unsigned int seed = 1; seed <= 16; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        ScratchFolder folder;
        std::string const plainPath = folder.At("plain");
        std::string const bufferedPath = folder.At("buffered");
        AKFile plain{AKFilePath(plainPath.c_str())};
        AKFile buffered{AKFilePath(bufferedPath.c_str())};
        ASSERT_EQ(buffered.SetBuffered(true), 0);
        ASSERT_EQ(plain.CreateForReadWrite(), 0);
        ASSERT_EQ(buffered.CreateForReadWrite(), 0);

        std::mt19937 random(seed);
        auto pick = [&](unsigned long long n) { return static_cast<unsigned long long>(random() % n); };
        // Mostly small steps, as typed fields are.
        auto pickSize = [&]() { return pick(4) != 0 ? sizes[pick(5)] : sizes[pick(std::size(sizes))]; };
        Bytes plainRead;
        Bytes bufferedRead;
        for (unsigned int index = 0; index < 1500; ++index) {
            unsigned long long size = 0;
            ASSERT_EQ(plain.GetFileInfo(&size), 0);
            Step step;
            step.kind = static_cast<unsigned int>(pick(10));
            // Only writes use the bytes; the size is drawn for every step,
            // so that the script is the same whatever the steps use.
            size_t const dataSize = pickSize();
            if (step.kind == 0 || step.kind == 1 || step.kind == 7)
                step.data = Pattern(dataSize, index);
            step.whence = static_cast<AKFileWhence>(pick(3));
            // Moves stay near the data, so that the file does not grow by leaps.
            step.offset = step.whence == kAKFileWhenceStart ? static_cast<long long>(pick(size + 200)) - 100
                                                            : static_cast<long long>(pick(1200)) - 600;
            step.count = pick(3) == 0 ? pick(size + 100) : pickSize();
            Outcome const expected = RunStep(plain, plainPath, step, plainRead);
            EXPECT_EQ(RunStep(buffered, bufferedPath, step, bufferedRead), expected)
                << "step " << index << ", kind " << step.kind;
            if (step.kind == 9) {
                ASSERT_TRUE(SameDiskBytes(bufferedPath, plainPath)) << "step " << index;
            }
        }
        EXPECT_EQ(buffered.Close(), 0);
        EXPECT_EQ(plain.Close(), 0);
        EXPECT_TRUE(SameDiskBytes(bufferedPath, plainPath));
    }
}

std::string ErrorLine(int code, char const* name, std::string const& message, std::string const& errnoPart = "")
{
    std::string line = "# Quorvex Error " + std::to_string(code) + " (" + name + "): " + message + ".";
    if (!errnoPart.empty())
        line += " (" + errnoPart + ").";
    return line + "\n";
}

// Bytes written before the dirty ones of a window read from the file, and
// after them, all reach the file; so does what a mapping or the system's
// own position shows once buffering is turned off.
TEST(AKFileBufferedTest, EveryByteWrittenIntoAWindowReachesTheFile)
{
    ScratchFolder folder;
    std::string const path = folder.At("file");
    {
        std::ofstream out(path, std::ios::binary);
        Bytes const zeros(100, 0);
        out.write(reinterpret_cast<char const*>(zeros.data()), static_cast<std::streamsize>(zeros.size()));
    }
    AKFile file{AKFilePath(path.c_str())};
    ASSERT_EQ(file.SetBuffered(true), 0);
    ASSERT_EQ(file.OpenForReadWrite(), 0);
    unsigned char byte = 0;
    ASSERT_EQ(file.Read(&byte, 1), 0);  // the window holds the file from here
    ASSERT_EQ(file.SetPos(40), 0);
    ASSERT_EQ(file.Write("b", 1), 0);
    ASSERT_EQ(file.SetPos(20), 0);
    ASSERT_EQ(file.Write("a", 1), 0);
    ASSERT_EQ(file.SetPos(100), 0);
    ASSERT_EQ(file.Write("c", 1), 0);
    EXPECT_EQ(DiskBytes(path).size(), 100u) << "nothing written yet";
    ASSERT_EQ(file.SetPos(100), 0);
    EXPECT_FALSE(file.IsEndOfFile(0)) << "the byte at 100 is there";

    Bytes expected(101, 0);
    expected[20] = 'a';
    expected[40] = 'b';
    expected[100] = 'c';
    unsigned long long size = 0;
    void const* mapped = file.MemMapAll(&size);
    ASSERT_NE(mapped, nullptr);
    EXPECT_EQ(Bytes(static_cast<unsigned char const*>(mapped), static_cast<unsigned char const*>(mapped) + size),
              expected);
    EXPECT_EQ(file.MemUnmapAll(), 0);

    ASSERT_EQ(file.SetPos(60), 0);
    ASSERT_EQ(file.Write("d", 1), 0);
    ASSERT_EQ(file.SetBuffered(false), 0);
    expected[60] = 'd';
    EXPECT_EQ(DiskBytes(path), expected);
    unsigned long long position = 0;
    ASSERT_EQ(file.GetPos(&position), 0);
    EXPECT_EQ(position, 61u) << "the system takes the position back";
}

// A write the disk refuses is reported by the flush with the unbuffered
// write's code and reason, and the window forgets it: it is neither read
// back nor written again. Close reports the flush it makes; a file closed or
// open for reading only refuses a write at once, as unbuffered.
TEST(AKFileBufferedTest, RefusedWritesAreReportedAndNeverReadBack)
{
    ScratchFolder folder;
    std::string const path = folder.At("full");
    std::string const tooLarge = "errno 27: EFBIG: File too large";
    AKFile file{AKFilePath(path.c_str())};
    ASSERT_EQ(file.SetBuffered(true), 0);
    ASSERT_EQ(file.CreateForReadWrite(), 0);
    {
        FileSizeLimit limit;
        ASSERT_NO_FATAL_FAILURE(limit.Set(10));
        for (unsigned int field = 0; field < 4; ++field)
            ASSERT_EQ(AKFileWriteUInt32(file, 0x01010101u * field), 0) << "the fields wait in the window";
        LogCapture log;
        EXPECT_EQ(file.Flush(), kAKErrorFileCantWrite);
        EXPECT_EQ(log.Lines(), std::vector<std::string>{ErrorLine(kAKErrorFileCantWrite, "kAKErrorFileCantWrite",
                                                                  "Can't write to file \"" + path + "\"", tooLarge)});
        EXPECT_EQ(DiskBytes(path).size(), 10u) << "what the disk took, as with field-by-field writes";
        EXPECT_EQ(file.Flush(), 0) << "the refused bytes are not written again";

        unsigned int value = 0;
        ASSERT_EQ(file.SetPos(12), 0);
        EXPECT_EQ(AKFileReadUInt32(file, &value), kAKErrorFileCantRead) << "the refused bytes are not read back";
        EXPECT_TRUE(file.IsEndOfFile(0));
        ASSERT_EQ(file.SetPos(4), 0);
        ASSERT_EQ(AKFileReadUInt32(file, &value), 0);
        EXPECT_EQ(value, 0x01010101u);

        ASSERT_EQ(file.SetPos(10), 0);
        ASSERT_EQ(file.Write("xy", 2), 0);
        log.Clear();
        EXPECT_EQ(file.Close(), kAKErrorFileCantWrite) << "Close answers the flush it makes";
        EXPECT_FALSE(file.IsOpened());
        EXPECT_EQ(log.Lines().size(), 1u);
    }
    EXPECT_EQ(file.Flush(), 0) << "a closed file has nothing to write";

    LogCapture log;
    EXPECT_EQ(file.Write("z", 1), kAKErrorFileNotOpened);
    ASSERT_EQ(file.OpenForRead(), 0);
    log.Clear();
    EXPECT_EQ(file.Write("z", 1), kAKErrorFileCantWrite) << "refused at once, not at the flush";
    EXPECT_EQ(log.Lines(), std::vector<std::string>{ErrorLine(kAKErrorFileCantWrite, "kAKErrorFileCantWrite",
                                                              "Can't write to file \"" + path + "\"",
                                                              "errno 9: EBADF: Bad file descriptor")});
    EXPECT_EQ(file.Close(), 0);
}

}  // namespace
