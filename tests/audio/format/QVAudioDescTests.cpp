/*
 * Checks, with GoogleTest, the small values that describe audio: a format packed into eight bytes,
 * a sample layout held in an integer, stream and file infos, and channel bitmaps. The first two
 * are driven through their text and value forms, while the infos also go through binary files,
 * dictionaries and printed summaries. Many info tests share one pattern: fill the info with good
 * numbers, give it bad ones, then let the two cleared-state helpers look for leftovers. An info
 * has an audio part and a file part that can be cleared apart, so each part has its own helper.
 */
#include "foundation/values/AKDictionary.h"
#include "foundation/files/AKFile.h"
#include "foundation/files/ATNumbersLow.h"
#include "foundation/system/AKStatus.h"
#include "foundation/values/AKValueTyped.h"
#include "tests/support/LogCapture.h"
#include "audio/format/QVAudioChannelsBitmap.h"
#include "audio/format/QVAudioFormat.h"
#include "audio/format/QVAudioInfo.h"
#include "audio/format/QVAudioPCMInfo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

QVAudioFormat Format(char const* text) { return QVAudioFormatFromAKString(AKString(text)); }

// The bytes of a memory stream after `write` ran on it.
template <class TWrite>
Bytes StreamBytes(TWrite write, unsigned int endianness = kAKFileEndianLittle)
{
    // The byte order is set before anything is written, since the numbers written by the callback
    // depend on it. The bytes are copied out before Close, so the returned vector does not rely on
    // the stream's own memory.
    AKFile file(kAKFileModeMemoryStream);
    file.SetEndianness(endianness);
    EXPECT_EQ(file.CreateForReadWrite(), 0);
    EXPECT_EQ(write(file), 0);
    void const* data = nullptr;
    unsigned long long size = 0;
    EXPECT_EQ(file.GetMemoryStreamDataPtr(&data, &size), 0);
    Bytes bytes(static_cast<unsigned char const*>(data), static_cast<unsigned char const*>(data) + size);
    file.Close();
    return bytes;
}

// Reads an audio info from the given bytes.
int ReadInfo(Bytes const& bytes, QVAudioInfo* info)
{
    // The file is opened straight on the vector's memory, so `bytes` has to outlive it. No byte
    // order is set here, so callers pass little-endian bytes. The status is returned rather than
    // checked, because some tests expect the read to fail.
    AKFile file(bytes.data(), static_cast<unsigned int>(bytes.size()));
    EXPECT_EQ(file.OpenForRead(), 0);
    int const status = info->ReadFromFile(file);
    file.Close();
    return status;
}

// Builds the binary form by hand so that tests can feed in numbers Setup would refuse. The fields
// lie without padding at offsets 0, 4 and 12, which a plain struct copy would not guarantee.
// memcpy keeps the byte order of the host, so these bytes match the little-endian form on a
// little-endian machine.
Bytes RawInfoBytes(unsigned int channels, unsigned long long frames, double rate)
{
    Bytes bytes(20);
    std::memcpy(&bytes[0], &channels, 4);
    std::memcpy(&bytes[4], &frames, 8);
    std::memcpy(&bytes[12], &rate, 8);
    return bytes;
}

// Looks at the audio part and takes a file info too. The derived sampleCount and duration are
// checked along with the given numbers, so a half-cleared info fails.
void ExpectCleared(QVAudioInfo const& info)
{
    EXPECT_EQ(info.isValid, 0);
    EXPECT_EQ(info.channelCount, 0u);
    EXPECT_EQ(info.frameCount, 0u);
    EXPECT_EQ(info.sampleCount, 0u);
    EXPECT_EQ(info.sampleRate, 0.0);
    EXPECT_EQ(info.duration, 0.0);
}

// Looks at the file part and says nothing about the audio part, which may still be set after a
// refused setup. The cleared offset is -1 and not 0, because 0 could be a real position in a file.
void ExpectFilePartCleared(QVAudioFileInfo const& info)
{
    EXPECT_TRUE(info.format.IsNull());
    EXPECT_EQ(info.bitsPerSample, 0u);
    EXPECT_EQ(info.bitRate, 0.0);
    EXPECT_EQ(info.pcmInfo, 0);
    EXPECT_EQ(info.rawDataOffset, -1);
}

}  // namespace

// --- Audio formats ---

TEST(QVAudioFormat, PacksAtMostSevenBytesAndComparesAsOneNumber)
{
    // Eight bytes hold at most seven characters and a closing NUL, so ten letters are cut to
    // "abcdefg" and text[7] stays zero.
    QVAudioFormat const longer = Format("abcdefghij");
    EXPECT_STREQ(QVAudioFormatToAKString(longer).c_str(), "abcdefg");
    EXPECT_EQ(longer.text[7], '\0');

    EXPECT_EQ(Format(""), kQVNullAudioFormat);
    EXPECT_TRUE(Format("").IsNull());
    EXPECT_FALSE(Format("wav").IsNull());

    // Places 3 to 7 must be zero because formats compare as whole eight-byte numbers: a stray byte
    // behind the text would make two equal texts differ.
    QVAudioFormat const wav = Format("wav");
    for (int i = 3; i < 8; ++i)
        EXPECT_EQ(wav.text[i], '\0') << i;
    EXPECT_EQ(wav, Format("wav"));
    EXPECT_NE(wav, Format("WAV"));  // case is kept
    EXPECT_NE(wav, Format("wave"));
}

// The string is built with an explicit length of 6, as a plain char pointer would already stop at
// the NUL and the "xy" behind it would not reach the packing code.
TEST(QVAudioFormat, InnerNulEndsTheText)
{
    // Bytes after an inner NUL must not survive, or "wav" would differ from "wav".
    AKString const withNul(std::string("wav\0xy", 6));
    EXPECT_EQ(QVAudioFormatFromAKString(withNul), Format("wav"));
}

TEST(QVAudioFormat, NameIsUpperCaseAndExtensionLowerCase)
{
    // Case changes when a name or extension is asked for, not when the text is packed, so "AiFf"
    // gives "AIFF" here although packing keeps the case as written.
    EXPECT_STREQ(QVAudioFormatGetName(Format("wav")).c_str(), "WAV");
    EXPECT_STREQ(QVAudioFormatGetName(Format("AiFf")).c_str(), "AIFF");
    EXPECT_STREQ(QVAudioFormatGetFileExtension(Format("FLAC")).c_str(), "flac");
    EXPECT_STREQ(QVAudioFormatGetFileExtension(Format("mp3")).c_str(), "mp3");
    EXPECT_STREQ(QVAudioFormatGetName(kQVNullAudioFormat).c_str(), "");
}

TEST(QVAudioFormat, ValueFormIsTheTextAsAString)
{
    AKValue value;
    // The setter hands back the pointer it was given, which also makes null in, null out the
    // expected result further down.
    EXPECT_EQ(AKValueSetasQVAudioFormat(&value, Format("aiff")), &value);
    ASSERT_TRUE(value.IsAKString());
    EXPECT_STREQ(AKValueGetasAKString(value).c_str(), "aiff");
    EXPECT_EQ(AKValueGetasQVAudioFormat(value), Format("aiff"));
    EXPECT_EQ(AKValueGetasQVAudioFormat(AKValueSetasQVAudioFormat(Format("mp3"))), Format("mp3"));
    EXPECT_EQ(AKValueSetasQVAudioFormat(nullptr, Format("wav")), nullptr);

    // A value holding no string fails and leaves the output alone.
    QVAudioFormat format = Format("wav");
    // The two getters report failure differently: the one with an output pointer returns false and
    // keeps the old format, while the one returning a format gives the null format, which a caller
    // can't tell from a stored empty text.
    EXPECT_FALSE(AKValueGetasQVAudioFormat(AKValueSetasSInt(3), &format));
    EXPECT_FALSE(AKValueGetasQVAudioFormat(AKValue(), &format));
    EXPECT_EQ(format, Format("wav"));
    EXPECT_EQ(AKValueGetasQVAudioFormat(AKValueSetasSInt(3)), kQVNullAudioFormat);

    // The stored string is packed like any text.
    EXPECT_TRUE(AKValueGetasQVAudioFormat(AKValueSetasAKString(AKString("verylongname")), &format));
    EXPECT_EQ(format, Format("verylon"));
}

// --- PCM infos ---

TEST(QVAudioPCMInfo, TextForms)
{
    // The low byte is the bit width; 0x100 marks float, 0x200 unsigned, 0x400 big-endian and 0x800
    // little-endian. So 0x540 is 0x400 + 0x100 + 0x40, which gives 64, F and B. The short form
    // drops what it can: a signed layout without byte order is just "16". The full form has four
    // places, with S written out and "_" for no byte order. Widths below ten get a leading zero,
    // which keeps the letters at places 2 and 3.
    struct Case {
        QVAudioPCMInfo info;
        char const* shortForm;
        char const* fullForm;
    };
    Case const cases[] = {
        {0x818, "24SL", "24SL"},  // 24-bit signed little-endian
        {0x410, "16SB", "16SB"}, {8 | 0x200, "08U", "08U_"}, {0xA08, "08UL", "08UL"},
        {0x120, "32F", "32F_"},  {0x540, "64FB", "64FB"},    {16, "16", "16S_"},
        {0, "00", "00S_"},       {0xC10, "16SB", "16SB"},  // big-endian wins the letter
    };
    for (Case const& c : cases) {
        EXPECT_STREQ(QVAudioPCMInfoToAKString(c.info, false).c_str(), c.shortForm) << std::hex << c.info;
        EXPECT_STREQ(QVAudioPCMInfoToAKString(c.info, true).c_str(), c.fullForm) << std::hex << c.info;
    }
}

// Places count from 0: the number comes first, the type letter sits at place 2 and the byte order
// at place 3. In "8UL" place 2 holds L, which is no type letter, so the whole text reads as 0,
// while "8U" ends before place 2 and reads as plain 8. Text after place 3 is ignored, as in "16SL
// trailing".
TEST(QVAudioPCMInfo, ReadsTheNumberThenTheLettersAtFixedPlaces)
{
    struct Case {
        char const* text;
        QVAudioPCMInfo info;
    };
    Case const cases[] = {
        {"24SL", 0x818}, {"16SX", 0},
        {"16", 16},      {"", 0},
        {"08U", 0x208},  {"08U_", 0x208},
        {"32F", 0x120},  {"32F_", 0x120},
        {"64FB", 0x540}, {"24S", 24},
        {"16Q", 0},      {"abc", 0},
        {"SL", 0},       {"8U", 8},  // one digit: the letter is not at place 2
        {"8UL", 0},      {"16SL trailing", 0x810},
        {"2072", 0},  // places 2 and 3 must be letters
    };
    for (Case const& c : cases)
        EXPECT_EQ(QVAudioPCMInfoFromAKString(AKString(c.text)), c.info) << c.text;
}

TEST(QVAudioPCMInfo, EveryValidLayoutReadsBackFromBothForms)
{
    // The three byte orders are none, little and big. Layouts with both order bits are invalid and
    // skipped, and they could not pass here anyway: 0xC10 prints as "16SB", which reads back as
    // 0x410. The count guards against a validity check that refuses too much, since the loop would
    // then pass with few layouts tried.
    int validCount = 0;
    for (QVAudioPCMInfo info = 1; info <= 0xFFF; ++info) {
        if (!QVAudioPCMInfoIsValid(info))
            continue;
        ++validCount;
        EXPECT_EQ(QVAudioPCMInfoFromAKString(QVAudioPCMInfoToAKString(info, false)), info) << std::hex << info;
        EXPECT_EQ(QVAudioPCMInfoFromAKString(QVAudioPCMInfoToAKString(info, true)), info) << std::hex << info;
    }
    // 4 signed + 1 unsigned + 2 float widths, each with 3 byte orders.
    EXPECT_EQ(validCount, 21);
}

// The case 0x80000818 has the valid layout 0x818 in its low bits but is negative as an int, so it
// must be refused for its sign, even though other high bits, as in 0x1818, are ignored.
TEST(QVAudioPCMInfo, Validity)
{
    struct Case {
        QVAudioPCMInfo info;
        bool valid;
    };
    Case const cases[] = {
        {0x120, true},  {0x140, true}, {0x118, false}, {0x110, false},  // float: 32 or 64 bits
        {0x210, false}, {0x208, true}, {0x308, false}, {0x320, false},  // unsigned: 8 bits, never float
        {8, true},      {16, true},    {24, true},     {32, true},      // signed
        {40, false},    {64, false},   {0x810, true},  {0x410, true},
        {0xC10, false}, {0, false},    {-1, false},    {static_cast<int>(0x80000818u), false},
        {0x1818, true},  // bits above 0xFFF are not looked at
    };
    for (Case const& c : cases)
        EXPECT_EQ(QVAudioPCMInfoIsValid(c.info), c.valid) << std::hex << c.info;
}

TEST(QVAudioPCMInfo, ValueFormIsTheShortText)
{
    AKValue value;
    EXPECT_EQ(AKValueSetasQVAudioPCMInfo(&value, 0x818), &value);
    EXPECT_STREQ(AKValueGetasAKString(value).c_str(), "24SL");
    EXPECT_STREQ(AKValueGetasAKString(AKValueSetasQVAudioPCMInfo(16)).c_str(), "16");
    EXPECT_EQ(AKValueGetasQVAudioPCMInfo(value), 0x818);

    QVAudioPCMInfo info = 0x120;
    // The integer 16 would be a valid layout, yet it is not accepted: a value has to hold the text
    // form. The output keeps 0x120 on failure, unlike the string "16SX" below, which overwrites it
    // with 0.
    EXPECT_FALSE(AKValueGetasQVAudioPCMInfo(AKValueSetasSInt(16), &info));
    EXPECT_EQ(info, 0x120);
    EXPECT_EQ(AKValueGetasQVAudioPCMInfo(AKValueSetasSInt(16)), 0);
    // A string that is no layout reads as 0, and that is a read.
    EXPECT_TRUE(AKValueGetasQVAudioPCMInfo(AKValueSetasAKString(AKString("16SX")), &info));
    EXPECT_EQ(info, 0);
}

// --- Audio infos ---

TEST(QVAudioInfo, SetupDerivesTheCountsOrClearsEverything)
{
    QVAudioInfo info;
    // The sample count is channels times frames, 2 * 48000 = 96000, and the duration is frames
    // over rate, 48000 / 48000 = 1 second.
    ASSERT_TRUE(info.Setup(2, 48000, 48000.0));
    EXPECT_EQ(info.isValid, 1);
    EXPECT_EQ(info.sampleCount, 96000u);
    EXPECT_EQ(info.duration, 1.0);

    // Counts beyond 32 bits are multiplied in 64 bits.
    ASSERT_TRUE(info.Setup(8, 3000000000ull, 96000.0));
    EXPECT_EQ(info.sampleCount, 24000000000ull);

    // The largest counts whose product still fits.
    unsigned long long const maxFrames = ~0ull / 3;
    ASSERT_TRUE(info.Setup(3, maxFrames, 48000.0));
    EXPECT_EQ(info.sampleCount, 3 * maxFrames);
    ASSERT_TRUE(info.Setup(1, 1, std::numeric_limits<double>::min()));

    // In the last case one channel of ~0 frames still fits as a sample count. What fails is the
    // division: about 1.8e19 frames over a rate of about 2.2e-308 is beyond the range of a double,
    // so the duration would be infinite.
    double const inf = std::numeric_limits<double>::infinity();
    struct Case {
        char const* what;
        unsigned int channels;
        unsigned long long frames;
        double rate;
    } const refused[] = {
        {"no channel", 0, 48000, 48000.0},
        {"rate 0", 2, 10, 0.0},
        {"negative rate", 2, 10, -44100.0},
        {"NaN rate", 2, 10, std::numeric_limits<double>::quiet_NaN()},
        {"infinite rate", 2, 10, inf},
        {"negative infinite rate", 2, 10, -inf},
        {"subnormal rate", 2, 10, std::numeric_limits<double>::denorm_min()},
        {"largest subnormal rate", 2, 10, std::numeric_limits<double>::min() / 2},
        {"sample count beyond 64 bits", 3, maxFrames + 1, 48000.0},
        {"every count at its largest", 0xFFFFFFFFu, ~0ull, 48000.0},
        {"infinite duration", 1, ~0ull, std::numeric_limits<double>::min()},
    };
    for (Case const& test : refused) {
        SCOPED_TRACE(test.what);
        // Good numbers go in first, so a refused Setup that merely returned false and left the old
        // fields standing would be caught.
        info.Setup(2, 10, 44100.0);
        EXPECT_FALSE(info.Setup(test.channels, test.frames, test.rate));
        ExpectCleared(info);
    }
    ExpectCleared(kQVNullAudioInfo);
}

TEST(QVAudioInfo, BinaryFormIsTwentyBytesInTheFilesOrder)
{
    QVAudioInfo info;
    info.Setup(2, 48000, 48000.0);

    // Three numbers are stored: 4 bytes of channels, 8 of frames and 8 of rate. 48000 is 0xBB80,
    // so its little-endian bytes start 80 BB, and 48000.0 as a double is 40 E7 70 followed by
    // zeros. The big-endian form turns round the bytes within each field but keeps the order of
    // the fields.
    Bytes const little = StreamBytes([&](AKFile& f) { return info.WriteToFile(f); });
    Bytes const expectedLittle = {0x02, 0, 0, 0, 0x80, 0xBB, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x70, 0xE7, 0x40};
    EXPECT_EQ(little, expectedLittle);

    Bytes const big = StreamBytes([&](AKFile& f) { return info.WriteToFile(f); }, kAKFileEndianBig);
    Bytes const expectedBig = {0, 0, 0, 0x02, 0, 0, 0, 0, 0, 0, 0xBB, 0x80, 0x40, 0xE7, 0x70, 0, 0, 0, 0, 0};
    EXPECT_EQ(big, expectedBig);

    // The sample count and duration are not in the twenty bytes, so finding them here shows that
    // reading derives them again.
    QVAudioInfo back;
    ASSERT_EQ(ReadInfo(little, &back), 0);
    EXPECT_EQ(back.isValid, 1);
    EXPECT_EQ(back.channelCount, 2u);
    EXPECT_EQ(back.frameCount, 48000u);
    EXPECT_EQ(back.sampleCount, 96000u);
    EXPECT_EQ(back.sampleRate, 48000.0);
    EXPECT_EQ(back.duration, 1.0);
}

// A status of 0 means that the bytes could be read, not that they describe a stream. Callers have
// to look at isValid as well. The last form has a usable rate but a product of channels and frames
// that does not fit in 64 bits.
TEST(QVAudioInfo, ReadingNumbersOfNoStreamSucceedsCleared)
{
    double const nan = std::numeric_limits<double>::quiet_NaN();
    double const inf = std::numeric_limits<double>::infinity();
    Bytes const forms[] = {RawInfoBytes(2, 100, 0.0),
                           RawInfoBytes(0, 100, 44100.0),
                           RawInfoBytes(2, 100, -1.0),
                           RawInfoBytes(2, 100, nan),
                           RawInfoBytes(2, 100, inf),
                           RawInfoBytes(2, 100, std::numeric_limits<double>::denorm_min()),
                           RawInfoBytes(0xFFFFFFFFu, ~0ull, 1e-300)};
    for (Bytes const& bytes : forms) {
        QVAudioInfo info;
        info.Setup(1, 5, 8000.0);
        EXPECT_EQ(ReadInfo(bytes, &info), 0);
        ExpectCleared(info);
    }

    // The dictionary form is read through the same checks.
    AKDictionary dictionary;
    // An infinite rate reads without error and is then refused by the checks, so ReadFromValue
    // returns true while the info ends up cleared.
    dictionary.SetValue(kQVAudioInfoKeyChannelCount, AKValueSetasUInt(2u));
    dictionary.SetValue(kQVAudioInfoKeyFrameCount, AKValueSetasUInt(100ull));
    dictionary.SetValue(kQVAudioInfoKeySampleRate, AKValueSetasFloat64(inf));
    QVAudioInfo info;
    info.Setup(1, 5, 8000.0);
    EXPECT_TRUE(info.ReadFromValue(AKValueSetasAKDictionary(dictionary), false));
    ExpectCleared(info);
}

TEST(QVAudioInfo, TruncatedBinaryFormFailsCleared)
{
    Bytes const whole = RawInfoBytes(2, 100, 44100.0);
    // The sizes end inside a field or right between two fields: 3 and 4 around the channel count,
    // 11 and 12 around the frame count, 19 one byte short of the whole. Fields that were read in
    // full before the cut must not stay in the info.
    for (size_t size : {0u, 3u, 4u, 11u, 12u, 19u}) {
        Bytes const cut(whole.begin(), whole.begin() + size);
        QVAudioInfo info;
        info.Setup(1, 5, 8000.0);
        LogCapture log;
        int status = 0;
        // An empty vector may give a null data pointer, so the case of no bytes uses an empty
        // memory stream instead of ReadInfo.
        if (size == 0) {
            AKFile file(kAKFileModeMemoryStream);
            ASSERT_EQ(file.CreateForReadWrite(), 0);
            status = info.ReadFromFile(file);
        } else {
            status = ReadInfo(cut, &info);
        }
        EXPECT_NE(status, 0) << size;
        EXPECT_FALSE(log.Lines().empty()) << size;  // the failing read says why
        ExpectCleared(info);
    }
}

TEST(QVAudioInfo, LargestCountsThatHoldReadBack)
{
    // Nothing is sized from the numbers: the largest counts whose product
    // fits just describe a (very long) stream.
    QVAudioInfo info;
    // 0xFFFFFFFF * 0x100000001 is (2^32 - 1) * (2^32 + 1) = 2^64 - 1, the largest product without
    // overflow. The duration is about 4.3e18 seconds, which a double holds easily.
    EXPECT_EQ(ReadInfo(RawInfoBytes(0xFFFFFFFFu, 0x100000001ull, 1e-9), &info), 0);
    EXPECT_EQ(info.isValid, 1);
    EXPECT_EQ(info.channelCount, 0xFFFFFFFFu);
    EXPECT_EQ(info.sampleCount, ~0ull);
    EXPECT_TRUE(std::isfinite(info.duration));
}

TEST(QVAudioInfo, ValueFormIsADictionaryOfThreeKeys)
{
    QVAudioInfo info;
    // Five billion frames don't fit in 32 bits, so the round trip below also shows that the value
    // form keeps the full 64-bit count.
    info.Setup(6, 5000000000ull, 96000.0);
    AKValue value;
    info.WriteToValue(&value);
    ASSERT_TRUE(value.IsAKDictionary());
    AKDictionary const& dictionary = AKValueGetasAKDictionary(value);
    EXPECT_EQ(dictionary.Count(), 3u);
    // The keys are spelled out here rather than taken from the constants, so changing a constant's
    // text, and with it the stored form, would fail this test.
    EXPECT_TRUE(dictionary.GetValue(AKString("ChannelCount")).IsInteger());
    EXPECT_TRUE(dictionary.GetValue(AKString("FrameCount")).IsInteger());
    EXPECT_TRUE(dictionary.GetValue(AKString("SampleRate")).IsFloat());
    EXPECT_EQ(AKValueGetasUInt(dictionary.GetValue(AKString("ChannelCount")), false), 6u);
    EXPECT_EQ(AKValueGetasFloat64(dictionary.GetValue(AKString("SampleRate")), false), 96000.0);

    QVAudioInfo back;
    EXPECT_TRUE(back.ReadFromValue(value, false));
    EXPECT_EQ(back.channelCount, 6u);
    EXPECT_EQ(back.frameCount, 5000000000ull);
    EXPECT_EQ(back.sampleRate, 96000.0);
    EXPECT_EQ(back.isValid, 1);

    info.WriteToValue(nullptr);  // nothing to write into
}

TEST(QVAudioInfo, ReadingAValueKeepsTheInfoWhenNothingReads)
{
    QVAudioInfo info;
    info.Setup(2, 10, 44100.0);

    // An empty dictionary counts as nothing read, just like a value of another kind. The call
    // still returns true, so its result does not tell whether the info changed.
    AKValue const notDictionaries[] = {AKValue(), AKValueSetasSInt(2), AKValueSetasAKDictionary(AKDictionary())};
    for (AKValue const& value : notDictionaries) {
        EXPECT_TRUE(info.ReadFromValue(value, true));
        EXPECT_EQ(info.channelCount, 2u);
        EXPECT_EQ(info.frameCount, 10u);
    }

    // Keys of the wrong kinds read only with conversion.
    AKDictionary texts;
    texts.SetValue(AKString("ChannelCount"), AKValueSetasAKString(AKString("4")));
    texts.SetValue(AKString("SampleRate"), AKValueSetasAKString(AKString("8000")));
    AKValue const textValue = AKValueSetasAKDictionary(texts);
    EXPECT_TRUE(info.ReadFromValue(textValue, false));
    EXPECT_EQ(info.channelCount, 2u);
    // Once one key reads, the info is rebuilt from the dictionary alone: the missing frame count
    // becomes 0 instead of keeping the old 10. Zero frames are a valid stream, so isValid stays 1.
    EXPECT_TRUE(info.ReadFromValue(textValue, true));
    EXPECT_EQ(info.channelCount, 4u);
    EXPECT_EQ(info.frameCount, 0u);  // missing: 0
    EXPECT_EQ(info.sampleRate, 8000.0);
    EXPECT_EQ(info.isValid, 1);

    // Some key read, but no channel count: Setup clears the info.
    AKDictionary framesOnly;
    framesOnly.SetValue(AKString("FrameCount"), AKValueSetasUInt(100));
    EXPECT_TRUE(info.ReadFromValue(AKValueSetasAKDictionary(framesOnly), false));
    ExpectCleared(info);
}

// --- Audio file infos ---

TEST(QVAudioFileInfo, NullInfoHasNoRawOffset)
{
    ExpectCleared(kQVNullAudioFileInfo);
    ExpectFilePartCleared(kQVNullAudioFileInfo);
    QVAudioFileInfo fresh;
    ExpectFilePartCleared(fresh);
}

TEST(QVAudioFileInfo, SetupForRead)
{
    QVAudioFileInfo info;
    // For plain reading, a layout of 0 is accepted and there is no raw data offset. The duration
    // is 441000 / 44100 = 10 seconds.
    ASSERT_TRUE(info.SetupForRead(Format("mp3"), 2, 441000, 44100.0, 0, 320.0));
    EXPECT_EQ(info.format, Format("mp3"));
    EXPECT_EQ(info.bitRate, 320.0);
    EXPECT_EQ(info.pcmInfo, 0);
    EXPECT_EQ(info.rawDataOffset, -1);
    EXPECT_EQ(info.duration, 10.0);

    // A refused file part leaves the audio part set and the file part cleared.
    EXPECT_FALSE(info.SetupForRead(kQVNullAudioFormat, 2, 441000, 44100.0, 16, 0.0));
    EXPECT_EQ(info.isValid, 1);
    ExpectFilePartCleared(info);
    EXPECT_FALSE(info.SetupForRead(Format("wav"), 2, 441000, 44100.0, 16, -1.0));
    EXPECT_FALSE(info.SetupForRead(Format("wav"), 2, 441000, 44100.0, 16, std::nan("")));
    EXPECT_FALSE(info.SetupForRead(Format("wav"), 2, 441000, 44100.0, 16, std::numeric_limits<double>::infinity()));
    ExpectFilePartCleared(info);
    EXPECT_FALSE(info.SetupForRead(Format("wav"), 0, 441000, 44100.0, 16, 0.0));
    ExpectCleared(info);
}

TEST(QVAudioFileInfo, SetupForMemMap)
{
    QVAudioFileInfo info;
    // Mapping needs both a valid layout and a real offset, as the samples are to be found in the
    // file directly. The bit depth is not passed in but comes from the layout's low byte: 0x818
    // holds 0x18, which is 24.
    ASSERT_TRUE(info.SetupForMemMap(Format("wav"), 2, 1000, 48000.0, 0x818, 44, 0.0));
    EXPECT_EQ(info.bitsPerSample, 24u);
    EXPECT_EQ(info.pcmInfo, 0x818);
    EXPECT_EQ(info.rawDataOffset, 44);

    EXPECT_FALSE(info.SetupForMemMap(Format("wav"), 2, 1000, 48000.0, 0x818, -1, 0.0));
    ExpectFilePartCleared(info);
    EXPECT_FALSE(info.SetupForMemMap(Format("wav"), 2, 1000, 48000.0, 0x308, 44, 0.0));
    EXPECT_FALSE(info.SetupForMemMap(Format("wav"), 2, 1000, 48000.0, 0x818, 44, -2.0));
    EXPECT_FALSE(
        info.SetupForMemMap(Format("wav"), 2, 1000, 48000.0, 0x818, 44, std::numeric_limits<double>::infinity()));
    EXPECT_FALSE(info.SetupForMemMap(kQVNullAudioFormat, 2, 1000, 48000.0, 0x818, 44, 0.0));
    EXPECT_EQ(info.channelCount, 2u);
    ExpectFilePartCleared(info);
}

TEST(QVAudioFileInfo, SetupForWrite)
{
    QVAudioFileInfo info;
    // Neither a bit rate nor a layout: refused, but the shape is kept.
    EXPECT_FALSE(info.SetupForWrite(Format("wav"), 2, 44100.0, 0, 0.0));
    EXPECT_EQ(info.channelCount, 2u);
    EXPECT_EQ(info.sampleRate, 44100.0);
    ExpectFilePartCleared(info);

    ASSERT_TRUE(info.SetupForWrite(Format("aiff"), 2, 44100.0, 0x418, 0.0));
    EXPECT_EQ(info.frameCount, 0u);
    EXPECT_EQ(info.duration, 0.0);
    EXPECT_EQ(info.bitsPerSample, 24u);
    EXPECT_EQ(info.pcmInfo, 0x418);
    EXPECT_EQ(info.rawDataOffset, -1);

    // An encoder with a bit rate needs no layout; the layout is kept as given.
    ASSERT_TRUE(info.SetupForWrite(Format("mp3"), 2, 44100.0, 0, 192.0));
    EXPECT_EQ(info.bitRate, 192.0);
    EXPECT_EQ(info.bitsPerSample, 0u);
    EXPECT_FALSE(info.SetupForWrite(Format("wav"), 2, 44100.0, 0x308, 0.0));
    EXPECT_FALSE(info.SetupForWrite(kQVNullAudioFormat, 2, 44100.0, 16, 0.0));
    // A bit rate that is no number is refused even with a valid layout.
    EXPECT_FALSE(info.SetupForWrite(Format("mp3"), 2, 44100.0, 0, std::numeric_limits<double>::infinity()));
    EXPECT_FALSE(info.SetupForWrite(Format("wav"), 2, 44100.0, 16, std::nan("")));
    ExpectFilePartCleared(info);
}

TEST(QVAudioFileInfo, ClearAndFrameCount)
{
    QVAudioFileInfo info;
    // Clear(true) drops the file part and keeps the audio part, while Clear() drops both.
    info.SetupForMemMap(Format("wav"), 2, 1000, 1000.0, 16, 44, 0.0);
    info.Clear(true);
    EXPECT_EQ(info.channelCount, 2u);
    ExpectFilePartCleared(info);
    info.Clear();
    ExpectCleared(info);

    // Setting the count derives the other numbers again: 2500 * 2 = 5000 samples and 2500 / 1000 =
    // 2.5 seconds.
    info.SetupForWrite(Format("wav"), 2, 1000.0, 16, 0.0);
    info.SetFrameCount(2500);
    EXPECT_EQ(info.frameCount, 2500u);
    EXPECT_EQ(info.sampleCount, 5000u);
    EXPECT_EQ(info.duration, 2.5);

    // A frame count whose sample count or duration would not hold is ignored.
    info.SetupForWrite(Format("wav"), 3, 1000.0, 16, 0.0);
    // Three times this count wraps round to 2, so an unchecked product would look like a harmless
    // small number. The info keeps its earlier zeros instead.
    info.SetFrameCount(~0ull / 3 + 1);
    EXPECT_EQ(info.frameCount, 0u);
    EXPECT_EQ(info.sampleCount, 0u);
    info.SetupForWrite(Format("wav"), 1, std::numeric_limits<double>::min(), 16, 0.0);
    info.SetFrameCount(~0ull);
    EXPECT_EQ(info.frameCount, 0u);
    EXPECT_EQ(info.duration, 0.0);

    // An info that was not set up has a rate of 0 and could give no duration, so the count is
    // ignored.
    QVAudioFileInfo invalid;
    invalid.SetFrameCount(100);
    EXPECT_EQ(invalid.frameCount, 0u);
    EXPECT_EQ(invalid.duration, 0.0);
}

TEST(QVAudioFileInfo, ShortInfoString)
{
    QVAudioFileInfo info;
    EXPECT_STREQ(info.GetShortInfoString().c_str(), "");

    // 3307500 / 44100 is 75 seconds, shown as 1m15s, while the shorter streams below show seconds
    // with two decimals. This info has both a bit depth and a bit rate, and the text shows just
    // the depth; the mp3 below has no depth and shows its rate.
    info.SetupForMemMap(Format("wav"), 2, 3307500, 44100.0, 0x818, 44, 1411.2);
    EXPECT_STREQ(info.GetShortInfoString().c_str(), "WAV 24Bit Stereo at 44.1kHz / 1m15s");

    info.SetupForRead(Format("mp3"), 1, 220500, 44100.0, 0, 128.0);
    EXPECT_STREQ(info.GetShortInfoString().c_str(), "MP3 Mono at 44.1kHz / 128kBps / 5.00s");

    info.SetupForRead(Format("flac"), 6, 48000, 48000.0, 16, 0.0);
    EXPECT_STREQ(info.GetShortInfoString().c_str(), "FLAC 16Bit 6Ch at 48.0kHz / 1.00s");
}

TEST(QVAudioFileInfo, FullInfoString)
{
    QVAudioFileInfo info;
    // The layout is printed as a decimal number and as its short text: 0x410 is 1040 and "16SB".
    // Unlike the short info string, this one keeps the format's case. The whole text is compared,
    // so padding, line order and the final line break count too.
    info.SetupForMemMap(Format("aiff"), 2, 96000, 48000.0, 0x410, 54, 0.0);
    std::string const expected = "Format:             [aiff]\n"
                                 "IsValid:            1\n"
                                 "ChannelCount:       2\n"
                                 "FrameCount:         96000\n"
                                 "SampleCount:        192000\n"
                                 "SampleRate:         48000.000000\n"
                                 "Duration:           2.000000\n"
                                 "BitDepth:           16\n"
                                 "BitRate:            0.000000\n"
                                 "PCMInfo:            1040 [16SB]\n"
                                 "DataFilePos:        54\n";
    EXPECT_EQ(info.GetFullInfoString().StdString(), expected);

    std::string const cleared = "Format:             []\n"
                                "IsValid:            0\n"
                                "ChannelCount:       0\n"
                                "FrameCount:         0\n"
                                "SampleCount:        0\n"
                                "SampleRate:         0.000000\n"
                                "Duration:           0.000000\n"
                                "BitDepth:           0\n"
                                "BitRate:            0.000000\n"
                                "PCMInfo:            0 [00]\n"
                                "DataFilePos:        -1\n";
    EXPECT_EQ(kQVNullAudioFileInfo.GetFullInfoString().StdString(), cleared);
}

// --- Channel bitmaps ---

TEST(QVAudioChannelsBitmap, CountAndText)
{
    // Bit n stands for channel n + 1. Clear bits below the highest set one print as dots, so
    // 0x401, with bits 0 and 10, shows 1, nine dots and 11. Nothing is printed above the highest
    // set bit.
    struct Case {
        unsigned long long bitmap;
        int count;
        char const* text;
    };
    Case const cases[] = {
        {0, 0, "[none]"},    {0x1, 1, "[1]"},       {0x3, 2, "[1 2]"},
        {0x5, 2, "[1 . 3]"}, {0x8, 1, "[. . . 4]"}, {0x401, 2, "[1 . . . . . . . . . 11]"},
    };
    for (Case const& c : cases) {
        EXPECT_EQ(QVAudioChannelsBitmapGetChannelCount(c.bitmap), c.count) << c.bitmap;
        EXPECT_STREQ(QVAudioChannelsBitmapGetStringInfo(c.bitmap).c_str(), c.text) << c.bitmap;
    }

    // Full and topmost bitmaps catch code that works in 32 bits. For bit 63 the text is 1 + 126 +
    // 2 + 1 = 130 characters long.
    EXPECT_EQ(QVAudioChannelsBitmapGetChannelCount(~0ull), 64);
    std::string const top = QVAudioChannelsBitmapGetStringInfo(1ull << 63).StdString();
    EXPECT_EQ(top.size(), 1u + 63u * 2u + 2u + 1u);  // "[", 63 dots with blanks, "64]"
    EXPECT_EQ(top.substr(top.size() - 5), ". 64]");
}
