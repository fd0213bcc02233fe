/*
 * Pins down the exact bytes that the typed read and write functions exchange with a file, from
 * single numbers up to nested chunks. The usual path is to write into an empty memory stream,
 * compare its whole content with a literal byte list, rewind, and read the values back. Where the
 * input has to be malformed or cut short, a reader over given bytes takes the stream's place, and
 * a log capture collects the error line. Chunk tests depend on call order: header first, then
 * payload, then completion, which fills in the size. One test uses a temporary file on disk,
 * because its error message must name a path.
 */
#include "foundation/files/AKFileChunk.h"
#include "foundation/files/ATNumbersLow.h"
#include "foundation/system/AKStatus.h"
#include "tests/foundation/files/MemoryStreamFixtures.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

using MemoryStreamFixtures::B;
using MemoryStreamFixtures::Reader;

// An empty memory stream open for writing, little-endian unless told.
struct Stream {
    // Declared without an open call; the constructor creates the stream, so a Stream is ready for
    // writing as soon as it exists.
    AKFile file{kAKFileModeMemoryStream};
    // EXPECT is used here and in the helpers below because a fatal ASSERT returns from the
    // function, which googletest allows only in functions returning void.
    explicit Stream(unsigned int endianness = kAKFileEndianLittle)
    {
        file.SetEndianness(endianness);
        EXPECT_EQ(file.CreateForReadWrite(), 0);
    }
    // Copies everything written so far, wherever the position stands, so the result can be kept
    // and compared after further writes. An empty stream gives an empty vector without doing
    // arithmetic on a data pointer that may be null.
    Bytes Content() const
    {
        void const* data = nullptr;
        unsigned long long size = 0;
        EXPECT_EQ(file.GetMemoryStreamDataPtr(&data, &size), 0);
        unsigned char const* p = static_cast<unsigned char const*>(data);
        return size ? Bytes(p, p + size) : Bytes();
    }
    unsigned long long Pos() const
    {
        unsigned long long pos = 0;
        EXPECT_EQ(file.GetPos(&pos), 0);
        return pos;
    }
    // Needed between writing and reading back, as both move the same position.
    void Rewind() { EXPECT_EQ(file.SetPos(0), 0); }
};

// The first letter lies in the highest byte, so NODE is 0x4E4F4445 and reads in letter order when
// stored big-endian.
constexpr unsigned int kNODE = AKFileMakeSignat32('N', 'O', 'D', 'E');
constexpr unsigned int kTREE = AKFileMakeSignat32('T', 'R', 'E', 'E');
constexpr unsigned int kDATA = AKFileMakeSignat32('D', 'A', 'T', 'A');

}  // namespace

// --- Numbers and byte order ---

TEST(AKFileTypedIOTests, UInt32OneInEveryOrder)
{
    // The order argument is expected to override the file's own order unless it is 0. The table
    // wants 1 to store big-endian in a little-endian file, 2 to store little-endian in either
    // file, and 3 to store little-endian in a big-endian file.
    struct Case {
        unsigned int fileOrder;
        unsigned int order;
        Bytes expected;
    };
    Case const cases[] = {
        {kAKFileEndianLittle, 0, B({1, 0, 0, 0})}, {kAKFileEndianLittle, 1, B({0, 0, 0, 1})},
        {kAKFileEndianBig, 0, B({0, 0, 0, 1})},    {kAKFileEndianBig, 2, B({1, 0, 0, 0})},
        {kAKFileEndianLittle, 2, B({1, 0, 0, 0})}, {kAKFileEndianBig, 3, B({1, 0, 0, 0})},
    };
    for (Case const& c : cases) {
        Stream s(c.fileOrder);
        ASSERT_EQ(AKFileWriteUInt32(s.file, 1, c.order), 0);
        EXPECT_EQ(s.Content(), c.expected) << "file " << c.fileOrder << " order " << c.order;
        // Reading with the same order argument must undo the write, so a swap made on one side
        // only would show as 0x01000000 instead of 1.
        s.Rewind();
        unsigned int back = 0;
        ASSERT_EQ(AKFileReadUInt32(s.file, &back, c.order), 0);
        EXPECT_EQ(back, 1u);
    }
}

// Writes one value of each kind back to back and checks them as a single run, which also proves
// that no alignment bytes are put between fields: 1+1+2+2+4+8+8+4+8+1+8 gives 47 bytes.
TEST(AKFileTypedIOTests, EveryNumberKindBigEndian)
{
    Stream s(kAKFileEndianBig);
    ASSERT_EQ(AKFileWriteSInt8(s.file, -2), 0);
    ASSERT_EQ(AKFileWriteUInt8(s.file, 0xAB), 0);
    ASSERT_EQ(AKFileWriteSInt16(s.file, -2), 0);
    ASSERT_EQ(AKFileWriteUInt16(s.file, 0x1234), 0);
    ASSERT_EQ(AKFileWriteSInt32(s.file, -2), 0);
    ASSERT_EQ(AKFileWriteSInt64(s.file, -2), 0);
    ASSERT_EQ(AKFileWriteUInt64(s.file, 0x0102030405060708ull), 0);
    ASSERT_EQ(AKFileWriteFloat32(s.file, 1.5f), 0);
    ASSERT_EQ(AKFileWriteFloat64(s.file, 1.0), 0);
    ASSERT_EQ(AKFileWriteBool(s.file, true), 0);
    ASSERT_EQ(AKFileWriteAGCoord(s.file, -2.0), 0);
    // Negative numbers appear in two's complement at their own width: -2 is FE, then FF FE, then
    // FF FF FF FE. The floats are IEEE 754: 1.5f is 3F C0 00 00, 1.0 is 3F F0 followed by zeros,
    // and the coordinate -2.0 is a full double starting with C0.
    EXPECT_EQ(s.Content(),
              B({0xFE, 0xAB, 0xFF, 0xFE, 0x12, 0x34, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                 0xFF, 0xFE, 1,    2,    3,    4,    5,    6,    7,    8,    0x3F, 0xC0, 0,    0,    0x3F, 0xF0,
                 0,    0,    0,    0,    0,    0,    1,    0xC0, 0,    0,    0,    0,    0,    0,    0}));

    s.Rewind();
    signed char s8 = 0;
    unsigned char u8 = 0;
    short s16 = 0;
    unsigned short u16 = 0;
    int s32 = 0;
    long long s64 = 0;
    unsigned long long u64 = 0;
    float f32 = 0;
    double f64 = 0, coord = 0;
    bool flag = false;
    EXPECT_EQ(AKFileReadSInt8(s.file, &s8), 0);
    EXPECT_EQ(AKFileReadUInt8(s.file, &u8), 0);
    EXPECT_EQ(AKFileReadSInt16(s.file, &s16), 0);
    EXPECT_EQ(AKFileReadUInt16(s.file, &u16), 0);
    EXPECT_EQ(AKFileReadSInt32(s.file, &s32), 0);
    EXPECT_EQ(AKFileReadSInt64(s.file, &s64), 0);
    EXPECT_EQ(AKFileReadUInt64(s.file, &u64), 0);
    EXPECT_EQ(AKFileReadFloat32(s.file, &f32), 0);
    EXPECT_EQ(AKFileReadFloat64(s.file, &f64), 0);
    EXPECT_EQ(AKFileReadBool(s.file, &flag), 0);
    EXPECT_EQ(AKFileReadAGCoord(s.file, &coord), 0);
    EXPECT_EQ(s8, -2);
    EXPECT_EQ(u8, 0xAB);
    EXPECT_EQ(s16, -2);
    EXPECT_EQ(u16, 0x1234);
    EXPECT_EQ(s32, -2);
    EXPECT_EQ(s64, -2);
    EXPECT_EQ(u64, 0x0102030405060708ull);
    EXPECT_EQ(f32, 1.5f);
    EXPECT_EQ(f64, 1.0);
    EXPECT_TRUE(flag);
    EXPECT_EQ(coord, -2.0);
    // The reads together must consume exactly the 47 bytes; a kind read at the wrong width would
    // leave some over or run short.
    EXPECT_TRUE(s.file.IsEndOfFile(0));
}

// The double 0.1 has to be narrowed to float before its bytes are stored, giving 3DCCCCCD in four
// bytes rather than the first half of an eight-byte double.
TEST(AKFileTypedIOTests, Float32OfTheDoubleOneTenth)
{
    Stream little;
    ASSERT_EQ(AKFileWriteFloat32(little.file, 0.1), 0);
    EXPECT_EQ(little.Content(), B({0xCD, 0xCC, 0xCC, 0x3D}));

    Stream big(kAKFileEndianBig);
    ASSERT_EQ(AKFileWriteFloat32(big.file, 0.1), 0);
    EXPECT_EQ(big.Content(), B({0x3D, 0xCC, 0xCC, 0xCD}));

    big.Rewind();
    double widened = 0;
    ASSERT_EQ(AKFileReadFloat32(big.file, &widened), 0);
    // Widening cannot bring back the lost precision, so the expected value is 0.1f as a double,
    // which differs from 0.1.
    EXPECT_EQ(widened, static_cast<double>(0.1f));
}

TEST(AKFileTypedIOTests, BoolReadsAnyNonZeroByteAsTrue)
{
    Reader r(B({0x02, 0x00}));
    bool value = false;
    ASSERT_EQ(AKFileReadBool(r.file, &value), 0);
    EXPECT_TRUE(value);
    ASSERT_EQ(AKFileReadBool(r.file, &value), 0);
    EXPECT_FALSE(value);

    LogCapture log;
    // Set to true beforehand, so that false afterwards shows the failed read cleared the output
    // rather than leaving it alone.
    value = true;
    EXPECT_EQ(AKFileReadBool(r.file, &value), kAKErrorFileCantRead);
    EXPECT_FALSE(value);
}

// A colour is stored as four separate bytes, not as a 32-bit number, so both file orders must give
// the same content.
TEST(AKFileTypedIOTests, ColourIsRedFirstAndNeverSwapped)
{
    for (unsigned int order : {kAKFileEndianLittle, kAKFileEndianBig}) {
        Stream s(order);
        ASSERT_EQ(AKFileWriteAGColor(s.file, AGColor::FromRGBA(0x11, 0x22, 0x33, 0x44)), 0);
        EXPECT_EQ(s.Content(), B({0x11, 0x22, 0x33, 0x44})) << order;
        s.Rewind();
        AGColor color;
        ASSERT_EQ(AKFileReadAGColor(s.file, &color), 0);
        // In memory red is the lowest byte and the last component, 0x44, the highest.
        EXPECT_EQ(color.value, 0x44332211u);
    }
}

TEST(AKFileTypedIOTests, GeometrySwapsEachDoubleInFieldOrder)
{
    Stream s(kAKFileEndianBig);
    ASSERT_EQ(AKFileWriteAGPoint(s.file, AGPoint{1.0, 2.0}), 0);
    ASSERT_EQ(AKFileWriteAGSize(s.file, AGSize{3.0, 4.0}), 0);
    ASSERT_EQ(AKFileWriteAGInterval(s.file, AGInterval{5.0, 6.0}), 0);
    ASSERT_EQ(AKFileWriteAGRect(s.file, AGRect{-1.0, -2.0, 7.0, 8.0}), 0);
    Bytes content = s.Content();
    // Three pairs of doubles at 16 bytes each and a rectangle of four doubles at 32: 80 bytes with
    // nothing between them.
    ASSERT_EQ(content.size(), 16u * 3 + 32u);
    // 1.0 and 2.0 big-endian: 3F F0 .. and 40 00 ..
    EXPECT_EQ(Bytes(content.begin(), content.begin() + 9), B({0x3F, 0xF0, 0, 0, 0, 0, 0, 0, 0x40}));

    s.Rewind();
    AGPoint point{};
    AGSize size{};
    AGInterval interval{};
    AGRect rect{};
    ASSERT_EQ(AKFileReadAGPoint(s.file, &point), 0);
    ASSERT_EQ(AKFileReadAGSize(s.file, &size), 0);
    ASSERT_EQ(AKFileReadAGInterval(s.file, &interval), 0);
    ASSERT_EQ(AKFileReadAGRect(s.file, &rect), 0);
    EXPECT_EQ(point, (AGPoint{1.0, 2.0}));
    EXPECT_EQ(size, (AGSize{3.0, 4.0}));
    EXPECT_EQ(interval, (AGInterval{5.0, 6.0}));
    EXPECT_EQ(rect, (AGRect{-1.0, -2.0, 7.0, 8.0}));
}

TEST(AKFileTypedIOTests, CountedArraysSwapComponentsAndLeaveTheCallersDataAlone)
{
    // Large enough to go out in several parts when swapped.
    ATNumberArray<AGPoint, double, 0> points;
    for (int i = 0; i < 1000; ++i)
        points.Push(AGPoint{static_cast<double>(i), -static_cast<double>(i)});
    // A copy taken before the write. Big-endian output needs swapped bytes, and the comparison
    // after the write proves that the swapping was not done in the caller's array.
    ATNumberArray<AGPoint, double, 0> const original = points;

    Stream s(kAKFileEndianBig);
    ASSERT_EQ(AKFileWriteNumbersT(s.file, points), 0);
    EXPECT_EQ(points, original);
    Bytes content = s.Content();
    ASSERT_EQ(content.size(), 4u + 1000u * 16u);
    // The prefix counts items, not bytes: 1000 is 0x03E8, while the points themselves take 16000
    // bytes.
    EXPECT_EQ(Bytes(content.begin(), content.begin() + 4), B({0, 0, 0x03, 0xE8}));
    // The second point's x (1.0) in big-endian order.
    EXPECT_EQ(Bytes(content.begin() + 20, content.begin() + 22), B({0x3F, 0xF0}));

    s.Rewind();
    ATNumberArray<AGPoint, double, 0> back;
    ASSERT_EQ(AKFileReadNumbersT(s.file, &back), 0);
    EXPECT_EQ(back, original);

    ATNumberArray<unsigned short, unsigned short, 0> units;
    units.Push(0x0041);
    units.Push(0x4E00);
    Stream u;
    // The stream is little-endian, so the explicit order has to reach both the count and the
    // units; otherwise the content would begin 02 00 00 00.
    ASSERT_EQ(AKFileWriteAKUniChars(u.file, units, kAKFileEndianBig), 0);
    EXPECT_EQ(u.Content(), B({0, 0, 0, 2, 0x00, 0x41, 0x4E, 0x00}));
    u.Rewind();
    ATNumberArray<unsigned short, unsigned short, 0> unitsBack;
    ASSERT_EQ(AKFileReadAKUniChars(u.file, &unitsBack, kAKFileEndianBig), 0);
    EXPECT_EQ(unitsBack, units);

    // Runs through the low-level template: skipping moves past whole items.
    u.Rewind();
    // Skips the count as one 32-bit item, leaving the position at 4, where the first unit starts.
    // The extra parentheses keep the comma between the template arguments from splitting the
    // macro's arguments.
    ASSERT_EQ((ATNumbersLow<unsigned int, 32>::SkipFromFile(u.file, 1, 0)), 0);
    unsigned short two[2] = {};
    ASSERT_EQ((ATNumbersLow<unsigned short, 0>::ReadFromFile(u.file, two, 2, 0, kAKFileEndianBig)), 0);
    EXPECT_EQ(two[1], 0x4E00);
}

TEST(AKFileTypedIOTests, ShortArrayReadLeavesTheArrayEmpty)
{
    Reader r(B({3, 0, 0, 0, 1, 0, 2, 0}));  // three units announced, two present
    ATNumberArray<unsigned short, unsigned short, 0> units;
    // Gives the array something to lose, so that finding it empty proves the failed read cleared
    // it. Three units need 6 bytes and only 4 follow the count; the two that are present must not
    // be kept.
    units.Push(7);
    LogCapture log;
    EXPECT_EQ(AKFileReadAKUniChars(r.file, &units), kAKErrorFileCantRead);
    EXPECT_TRUE(units.IsEmpty());
    EXPECT_EQ(log.Lines(), std::vector<std::string>{
                               "# Quorvex Error -890 (kAKErrorFileCantRead): Can't read in file \"Memory Stream\".\n"});
}

TEST(AKFileTypedIOTests, ZerosAreWrittenInParts)
{
    // A count of zero is valid: it succeeds and adds nothing.
    Stream none;
    ASSERT_EQ(AKFileWriteZeros(none.file, 0), 0);
    EXPECT_TRUE(none.Content().empty());

    Stream s;
    // One byte in front makes the zeros start at position 1, so they fill positions 1 to 20000 and
    // the stream ends at 20001.
    ASSERT_EQ(AKFileWriteUInt8(s.file, 0xFF), 0);
    ASSERT_EQ(AKFileWriteZeros(s.file, 16384 + 3616), 0);
    Bytes content = s.Content();
    ASSERT_EQ(content.size(), 1u + 20000u);
    EXPECT_EQ(Bytes(content.begin() + 1, content.end()), Bytes(20000, 0));
    EXPECT_EQ(s.Pos(), 20001u);
}

// --- Strings and paths ---

TEST(AKFileTypedIOTests, StringFileForm)
{
    // A string is stored as a 32-bit length, then UTF-8 text filled with NULs to a multiple of
    // four. The length includes the filling: five bytes of "abcde" are announced as 8. The reader
    // therefore cannot tell filling from NULs that belonged to the text, which is why readBack can
    // differ from text.
    struct Case {
        char const* label;
        AKString text;
        Bytes stored;
        AKString readBack;
    };
    Case const cases[] = {
        {"abcde", AKString("abcde"), B({8, 0, 0, 0, 'a', 'b', 'c', 'd', 'e', 0, 0, 0}), AKString("abcde")},
        {"four bytes need no padding", AKString("abcd"), B({4, 0, 0, 0, 'a', 'b', 'c', 'd'}), AKString("abcd")},
        {"empty", AKString(), B({0, 0, 0, 0}), AKString()},
        {"Mac Roman e-acute is UTF-8 C3 A9", AKString("\x8E"), B({4, 0, 0, 0, 0xC3, 0xA9, 0, 0}), AKString("\x8E")},
        {"own trailing NULs are lost", AKString("ab\0\0", 4), B({4, 0, 0, 0, 'a', 'b', 0, 0}), AKString("ab")},
    };
    for (Case const& c : cases) {
        Stream s;
        ASSERT_EQ(AKFileWriteAKString(s.file, c.text), 0) << c.label;
        EXPECT_EQ(s.Content(), c.stored) << c.label;
        s.Rewind();
        // Starts with other text so that the empty case shows the read replaces the old value.
        AKString back("junk");
        ASSERT_EQ(AKFileReadAKString(s.file, &back), 0) << c.label;
        EXPECT_EQ(back, c.readBack) << c.label;
        EXPECT_TRUE(s.file.IsEndOfFile(0)) << c.label;
        s.Rewind();
        // Skipping must land where reading does, since callers use it to step over a string they
        // do not need: 12 for "abcde", 4 for the empty string.
        ASSERT_EQ(AKFileSkipAKString(s.file), 0);
        EXPECT_EQ(s.Pos(), c.stored.size()) << c.label;
    }

    // A big-endian file stores the length big-endian.
    Stream big(kAKFileEndianBig);
    ASSERT_EQ(AKFileWriteAKString(big.file, AKString("x")), 0);
    EXPECT_EQ(big.Content(), B({0, 0, 0, 4, 'x', 0, 0, 0}));

    // Bytes that are not UTF-8 read as the empty string, and the read succeeds.
    Reader invalid(B({4, 0, 0, 0, 0xFF, 0, 0, 0}));
    AKString text("junk");
    ASSERT_EQ(AKFileReadAKString(invalid.file, &text), 0);
    EXPECT_TRUE(text.IsEmpty());
    EXPECT_TRUE(invalid.file.IsEndOfFile(0));
}

TEST(AKFileTypedIOTests, PathFileForm)
{
    // A path is stored like a string, but with 0x01 in place of each slash. "/a/b.wav" has 8
    // characters, so it needs no filling and takes 12 bytes with its length.
    Stream s;
    ASSERT_EQ(AKFileWriteAKFilePath(s.file, AKFilePath("/a/b.wav")), 0);
    EXPECT_EQ(s.Content(), B({8, 0, 0, 0, 0x01, 0x61, 0x01, 0x62, 0x2E, 0x77, 0x61, 0x76}));
    s.Rewind();
    AKFilePath path;
    ASSERT_EQ(AKFileReadAKFilePath(s.file, &path), 0);
    EXPECT_EQ(path, AKFilePath("/a/b.wav"));
    s.Rewind();
    ASSERT_EQ(AKFilePath::SkipFromFile(s.file), 0);
    EXPECT_EQ(s.Pos(), 12u);

    // Stored text is taken as it is: 0x01 gives "/", a backslash stays.
    Reader r(B({8, 0, 0, 0, 0x01, 'x', '\\', 'y', 0x01, 0, 0, 0}));
    ASSERT_EQ(path.ReadFromFile(r.file), 0);
    EXPECT_EQ(path.String(), AKString("/x\\y/"));

    // A failed read leaves the path empty.
    LogCapture log;
    // Announces 8 bytes and holds 2. The path still has its value from the read above, so an empty
    // path afterwards means it was cleared.
    Reader shortFile(B({8, 0, 0, 0, 0x01, 'x'}));
    EXPECT_EQ(path.ReadFromFile(shortFile.file), kAKErrorFileCantRead);
    EXPECT_TRUE(path.IsEmpty());
}

// --- Signatures, chunks and padding ---

TEST(AKFileChunkTests, SignatureIsBigEndianInEveryFile)
{
    for (unsigned int order : {kAKFileEndianLittle, kAKFileEndianBig}) {
        Stream s(order);
        ASSERT_EQ(AKFileWriteSignat32(s.file, kNODE), 0);
        EXPECT_EQ(s.Content(), B({0x4E, 0x4F, 0x44, 0x45})) << order;
        s.Rewind();
        unsigned int found = 0;
        ASSERT_EQ(AKFileReadSignat32(s.file, &found), 0);
        EXPECT_EQ(found, kNODE);
    }
}

TEST(AKFileChunkTests, CheckSignatureReportsWhatWasFound)
{
    // Two bytes in front keep the signature away from position 0, so the message must report where
    // the signature starts (2) and not where the read ended (6).
    Reader r(B({0, 0, 'N', 'O', 'D', 'E'}));
    ASSERT_EQ(r.file.SetPos(2), 0);
    LogCapture log;
    unsigned int found = 0;
    EXPECT_EQ(AKFileCheckSignat32(r.file, kTREE, &found), kAKErrorChunkUnknownSignature);
    EXPECT_EQ(found, kNODE);
    unsigned long long pos = 0;
    ASSERT_EQ(r.file.GetPos(&pos), 0);
    // The four bytes are consumed even on a mismatch; a caller that wants to try another signature
    // has to seek back, as is done below.
    EXPECT_EQ(pos, 6u);
    EXPECT_EQ(log.Lines(),
              std::vector<std::string>{"# Quorvex Error -880 (kAKErrorChunkUnknownSignature): In file \"\" at "
                                       "pos 2, want chunk [TREE] but has [NODE].\n"});

    ASSERT_EQ(r.file.SetPos(2), 0);
    // The output pointer is optional.
    EXPECT_EQ(AKFileCheckSignat32(r.file, kNODE, nullptr), 0);
}

TEST(AKFileChunkTests, IsSignatureNeedsFourBytesLeft)
{
    Reader r(B({'x', 'N', 'O', 'D', 'E'}));
    ASSERT_EQ(r.file.SetPos(2), 0);
    // Only three bytes remain at position 2. The wanted signature ends in a zero byte, so code
    // that compared a zero-filled short read would answer true here. The position must not move
    // either.
    EXPECT_FALSE(AKFileIsSignat32(r.file, AKFileMakeSignat32('O', 'D', 'E', 0), true));
    unsigned long long pos = 0;
    ASSERT_EQ(r.file.GetPos(&pos), 0);
    EXPECT_EQ(pos, 2u);

    ASSERT_EQ(r.file.SetPos(1), 0);
    // With true as the last argument the test only peeks, and the position returns to 1. With
    // false, as below, it stays after the signature at 5, even when the answer is no.
    EXPECT_TRUE(AKFileIsSignat32(r.file, kNODE, true));
    ASSERT_EQ(r.file.GetPos(&pos), 0);
    EXPECT_EQ(pos, 1u);
    EXPECT_FALSE(AKFileIsSignat32(r.file, kTREE, false));
    ASSERT_EQ(r.file.GetPos(&pos), 0);
    EXPECT_EQ(pos, 5u);
}

TEST(AKFileChunkTests, EmptyChunkIsItsHeaderWithSizeZero)
{
    Stream s;
    AKFileChunk chunk(kDATA);
    // A stale value, to show that writing the header resets the size to 0 and records the header's
    // position.
    chunk.size = 99;
    ASSERT_EQ(AKFileWriteChunkHeader(s.file, chunk), 0);
    EXPECT_EQ(chunk.size, 0u);
    EXPECT_EQ(chunk.position, 0u);
    ASSERT_EQ(AKFileWriteChunkComplete(s.file, chunk), 0);
    EXPECT_EQ(chunk.size, 0u);
    EXPECT_EQ(s.Pos(), 8u);
    EXPECT_EQ(s.Content(), B({'D', 'A', 'T', 'A', 0, 0, 0, 0}));
}

// The size is measured when the chunk is completed, from the end of its 8-byte header to the
// current position, so the order of padding and completion decides whether the padding belongs to
// the chunk.
TEST(AKFileChunkTests, PaddingAfterOrBeforeCompletion)
{
    // Padding written after completion stays outside the chunk.
    Stream after;
    AKFileChunk chunk(kDATA);
    ASSERT_EQ(AKFileWriteChunkHeader(after.file, chunk), 0);
    ASSERT_EQ(AKFileWrite(after.file, "12345", 5), 0);
    ASSERT_EQ(AKFileWriteChunkComplete(after.file, chunk), 0);
    // Completion goes back to write the size and must then return to the end, 8 + 5 = 13;
    // otherwise the padding would overwrite data.
    EXPECT_EQ(after.Pos(), 13u);
    ASSERT_EQ(AKFileWritePadding64(after.file), 0);
    EXPECT_EQ(chunk.size, 5u);
    EXPECT_EQ(after.Content(), B({'D', 'A', 'T', 'A', 5, 0, 0, 0, '1', '2', '3', '4', '5', 0, 0, 0}));

    // Padding written before completion counts in the size.
    Stream before(kAKFileEndianBig);
    AKFileChunk inner(kDATA);
    ASSERT_EQ(AKFileWriteChunkHeader(before.file, inner), 0);
    ASSERT_EQ(AKFileWrite(before.file, "12345", 5), 0);
    ASSERT_EQ(AKFileWritePadding64(before.file), 0);
    ASSERT_EQ(AKFileWriteChunkComplete(before.file, inner), 0);
    // Padding took the position from 13 to 16 before the measurement, so the size is 16 - 8 = 8
    // instead of 5.
    EXPECT_EQ(inner.size, 8u);
    EXPECT_EQ(before.Content(), B({'D', 'A', 'T', 'A', 0, 0, 0, 8, '1', '2', '3', '4', '5', 0, 0, 0}));

    // Aligned positions need no padding; reading skips the same count.
    ASSERT_EQ(AKFileWritePadding64(before.file), 0);
    EXPECT_EQ(before.Pos(), 16u);
    // Padding depends on the file position alone, with no chunk involved: from 13 three bytes are
    // skipped to reach 16, and from 16 none.
    ASSERT_EQ(before.file.SetPos(13), 0);
    ASSERT_EQ(AKFileReadPadding64(before.file), 0);
    EXPECT_EQ(before.Pos(), 16u);
    ASSERT_EQ(AKFileReadPadding64(before.file), 0);
    EXPECT_EQ(before.Pos(), 16u);
}

// An outer chunk's size covers the headers of the chunks inside it. The node starts at 12, after
// the tree's header and one number, and holds a 12-byte string, ending at 32. The tree then
// measures 32 - 8 = 24, which works only if completing the node put the position back at 32.
TEST(AKFileChunkTests, NestedChunksAreCompletedInsideOut)
{
    Stream s;
    AKFileChunk tree(kTREE);
    AKFileChunk node(kNODE);
    AKFileChunk empty(kDATA);
    ASSERT_EQ(AKFileWriteChunkHeader(s.file, tree), 0);
    ASSERT_EQ(AKFileWriteUInt32(s.file, 0xAABBCCDD), 0);
    ASSERT_EQ(AKFileWriteChunkHeader(s.file, node), 0);
    ASSERT_EQ(AKFileWriteAKString(s.file, AKString("abcde")), 0);
    ASSERT_EQ(AKFileWriteChunkComplete(s.file, node), 0);
    ASSERT_EQ(AKFileWriteChunkComplete(s.file, tree), 0);
    ASSERT_EQ(AKFileWriteChunkHeader(s.file, empty), 0);
    ASSERT_EQ(AKFileWriteChunkComplete(s.file, empty), 0);
    EXPECT_EQ(node.position, 12u);
    EXPECT_EQ(node.size, 12u);
    EXPECT_EQ(tree.size, 24u);
    EXPECT_EQ(s.Content(),
              B({'T', 'R', 'E', 'E', 24,  0,   0,   0,   0xDD, 0xCC, 0xBB, 0xAA, 'N', 'O', 'D', 'E', 12, 0, 0, 0,
                 8,   0,   0,   0,   'a', 'b', 'c', 'd', 'e',  0,    0,    0,    'D', 'A', 'T', 'A', 0,  0, 0, 0}));

    // Reading: the payload reader may stop anywhere; the chunk end is exact.
    s.Rewind();
    // The signature given here is the one the check demands. The inner record below needs none, as
    // a plain header read takes whatever signature it finds.
    AKFileChunk read(kTREE);
    ASSERT_EQ(AKFileCheckChunkHeader(s.file, &read), 0);
    EXPECT_EQ(read.size, 24u);
    AKFileChunk inner;
    ASSERT_EQ(AKFileSkip(s.file, 4), 0);
    ASSERT_EQ(AKFileReadChunkHeader(s.file, &inner), 0);
    EXPECT_EQ(inner.signature, kNODE);
    EXPECT_EQ(inner.position, 12u);
    // Stops in the middle of the node's string on purpose. The chunk end is computed from the
    // record, 0 + 8 + 24 = 32, not from how far the payload was read.
    ASSERT_EQ(AKFileSkip(s.file, 2), 0);
    ASSERT_EQ(AKFileGotoChunkEnd(s.file, read), 0);
    EXPECT_EQ(s.Pos(), 32u);
    // The beginning of a chunk is its header, not its payload, so the header could be read again
    // from here.
    ASSERT_EQ(AKFileGotoChunkBegin(s.file, inner), 0);
    EXPECT_EQ(s.Pos(), 12u);
}

TEST(AKFileChunkTests, CheckChunkHeaderNamesTheFoundSignatureAndItsPosition)
{
    AKFile file(kAKFileModeTemporary);
    ASSERT_EQ(file.CreateForReadWrite(), 0);
    // Moves the chunk to position 24, so that the position in the message cannot be right by
    // accident.
    ASSERT_EQ(AKFileWriteZeros(file, 24), 0);
    AKFileChunk node(kNODE);
    ASSERT_EQ(AKFileWriteChunkHeader(file, node), 0);
    ASSERT_EQ(AKFileWriteUInt32(file, 7), 0);
    ASSERT_EQ(AKFileWriteChunkComplete(file, node), 0);
    ASSERT_EQ(file.SetPos(24), 0);

    LogCapture log;
    // The record goes in with the wanted signature and comes out with the one found, so the caller
    // can still identify or step over the unexpected chunk.
    AKFileChunk chunk(kTREE);
    EXPECT_EQ(AKFileCheckChunkHeader(file, &chunk), kAKErrorChunkUnknownSignature);
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"# Quorvex Error -880 (kAKErrorChunkUnknownSignature): In file \"" +
                                                    std::string(file.GetPath().c_str()) +
                                                    "\" at pos 24, want chunk [TREE] but has [NODE].\n"});
    // The record holds what was read, and the position is after the header.
    EXPECT_EQ(chunk.signature, kNODE);
    EXPECT_EQ(chunk.size, 4u);
    EXPECT_EQ(chunk.position, 24u);
    unsigned long long pos = 0;
    ASSERT_EQ(file.GetPos(&pos), 0);
    EXPECT_EQ(pos, 32u);
}

// The signature is complete but only two of the four size bytes exist. The signature must already
// be in the record when the size read fails, and the failure is logged once, not again for the
// header as a whole.
TEST(AKFileChunkTests, ShortFileFailsAtTheFirstReadPastTheEnd)
{
    Reader r(B({'N', 'O', 'D', 'E', 4, 0}));
    LogCapture log;
    AKFileChunk chunk;
    EXPECT_EQ(AKFileReadChunkHeader(r.file, &chunk), kAKErrorFileCantRead);
    EXPECT_EQ(chunk.signature, kNODE);
    EXPECT_EQ(log.Lines().size(), 1u);
}
