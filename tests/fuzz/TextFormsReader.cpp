// Fuzz target: the text forms of values. The first byte chooses a reader,
// the rest is its text: numbers, times, geometry, colours, suffix numbers,
// node IDs, PCM layouts, audio formats and text held in values read as
// numbers. One more choice takes the rest as raw numbers (any bit pattern)
// and runs every writer on them.
//
// A reader that fails must give its fallback; what it reads must write back
// into the documented buffer size (a heap buffer of exactly that size, so an
// overrun is seen) and read again as the same value, exactly for integers,
// colours and codes, within the written decimals for reals.

#include "foundation/system/AKLog.h"
#include "tree/nodes/AKNodeID.h"
#include "foundation/text/AKString.h"
#include "foundation/text/AKTextForms.h"
#include "foundation/system/AKTimeIntv.h"
#include "foundation/values/AKValue.h"
#include "foundation/values/AKValueTyped.h"
#include "audio/format/QVAudioFormat.h"
#include "audio/format/QVAudioPCMInfo.h"
#include "audio/signal/QVSig.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

namespace {

// Decimals of the round trips of reals.
constexpr int kPrecision = 9;

// Traps on a false condition whatever the build settings, since it does not rely on assert; the
// process ends right there, with the failing check on the call stack.
void Require(bool condition)
{
    if (!condition)
        __builtin_trap();
}

// What a writer gives in a heap buffer of exactly `capacity` bytes; the text
// must end with its NUL inside it.
template <class Writer>
std::string Written(unsigned int capacity, Writer writer)
{
    // The array is not zeroed, so a writer that forgets its NUL cannot lean on a zero already
    // being there.
    std::unique_ptr<char[]> buffer(new char[capacity]);
    char* result = writer(buffer.get());
    // A writer must return the start of the buffer it was given, not the end of the text or a
    // buffer of its own.
    Require(result == buffer.get());
    // The search is bounded, so a text without its NUL gives length == capacity and fails the next
    // check instead of running past the buffer.
    size_t length = strnlen(buffer.get(), capacity);
    Require(length < capacity);
    return std::string(buffer.get(), length);
}

// Equal bits, or both NaN.
bool SameReal(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0 || (std::isnan(a) && std::isnan(b)); }

// A real written with kPrecision decimals and read again.
bool NearReal(double written, double read)
{
    // These never reach the subtraction below: two equal infinities differ by NaN, which would
    // fail the comparison. An infinity must come back with its sign, while a NaN may come back as
    // any NaN.
    if (std::isnan(written) || std::isinf(written))
        return SameReal(written, read) || (std::isnan(written) && std::isnan(read));
    // The fixed part covers rounding to nine decimals, at most 0.5e-9. The relative part covers
    // large values, where doubles are further apart than that: near 1e9 the spacing is about
    // 1.2e-7 and the term allows 1e-6.
    return std::fabs(written - read) <= 2e-9 + std::fabs(written) * 1e-15;
}

// A text written at most kAKStrSetasMaxLen - 2 long was not cut.
bool Whole(std::string const& text) { return text.size() + 2 < kAKStrSetasMaxLen; }

// Reads the text, writes the value read and reads that text again. It is the value that must
// survive, not the text, so several spellings of one number are fine. T is named at each call
// because the fallback literals alone would not always give it.
template <class T, class Reader, class Writer>
void CheckInteger(char const* text, T fallback, Reader reader, Writer writer)
{
    // Zero differs from the fallbacks the callers pass (-7, 7 and true), so a reader that fails
    // without storing its fallback is caught.
    T value = 0;
    if (!reader(text, &value, fallback)) {
        Require(value == fallback);
        return;
    }
    std::string back = Written(kAKStrSetasMaxLen, [&](char* buffer) { return writer(buffer, value); });
    // Starting from the fallback shows a reader that reports success but stores nothing, unless
    // the value is the fallback itself.
    T again = fallback;
    Require(reader(back.c_str(), &again, fallback) && again == value);
}

// Checks only what failing readers leave behind; a successful read is not written back here, as
// the round trips of reals are done in CheckWriters. Both fallbacks are exact in binary, so they
// can be compared bit by bit.
void CheckReals(char const* text)
{
    double fallback = -12345.5;
    double value = 0.0;
    if (!strGetasFloat64(text, &value, fallback))
        Require(SameReal(value, fallback));
    float fallback32 = -0.25f;
    float value32 = 0.0f;
    if (!strGetasFloat32(text, &value32, fallback32))
        Require(SameReal(value32, fallback32));
    double time = 0.0;
    if (!strGetasTimeHMS(text, &time, fallback))
        Require(SameReal(time, fallback));
    // This reader takes no fallback and must store zero when it fails. The variable still holds
    // what the previous reader left, so an untouched result usually shows.
    if (!strGetasAKTime(text, &time))
        Require(time == 0.0);
}

// As with the reals, only failures are checked. The fields of each fallback differ from one
// another, so swapped or half-stored fields show.
void CheckGeometry(char const* text)
{
    AGPoint point;
    AGPoint pointFallback = {-1.5, 2.5};
    if (!strGetasAGPoint(text, &point, pointFallback))
        Require(SameReal(point.x, pointFallback.x) && SameReal(point.y, pointFallback.y));
    AGSize size;
    AGSize sizeFallback = {-3.5, 4.5};
    if (!strGetasAGSize(text, &size, sizeFallback))
        Require(SameReal(size.width, sizeFallback.width) && SameReal(size.height, sizeFallback.height));
    AGInterval interval;
    // The end lies before the beginning on purpose of the check: a failing reader must hand the
    // fallback back as given, without putting its ends in order.
    AGInterval intervalFallback = {7.0, -8.0};
    if (!strGetasAGInterval(text, &interval, intervalFallback))
        Require(SameReal(interval.beg, intervalFallback.beg) && SameReal(interval.end, intervalFallback.end));
    AGRect rect;
    AGRect rectFallback = {1.0, 2.0, 3.0, 4.0};
    if (!strGetasAGRect(text, &rect, rectFallback))
        Require(rect == rectFallback);
    // There is no fallback argument here, so a failure must replace these two numbers with the
    // null interval.
    AKTimeIntv times = {5.0, 6.0};
    if (!strGetasAKTimeIntv(text, &times))
        Require(times == kAKNullTimeIntv);
}

void CheckColours(char const* text)
{
    AGColor const fallback = AGColor::FromRGBA(1, 2, 3, 4);
    AGColor color;
    if (!strGetasAGColor(text, &color, fallback)) {
        Require(color == fallback);
    } else {
        for (bool withAlpha : {true, false}) {
            std::string back =
                Written(kAKStrSetasMaxLen, [&](char* buffer) { return strSetasAGColor(buffer, color, withAlpha); });
            AGColor again;
            Require(strGetasAGColor(back.c_str(), &again, fallback));
            // A text without alpha cannot bring the alpha back, so only the low 24 bits are
            // compared then.
            Require(withAlpha ? again == color : (again.value & 0xFFFFFFu) == (color.value & 0xFFFFFFu));
        }
    }
    // The colour from the first reader is still in the variable, so when that read succeeded, a
    // hex reader that fails must overwrite it with the fallback.
    if (!strGetasAGColorHex(text, &color, fallback)) {
        Require(color == fallback);
    } else {
        std::string back =
            Written(kAKStrSetasMaxLen, [&](char* buffer) { return strSetasAGColorHex(buffer, color, true); });
        AGColor again;
        Require(strGetasAGColorHex(back.c_str(), &again, fallback) && again == color);
    }
}

void CheckSuffixNumber(std::string const& text)
{
    AKString string(text);
    unsigned int value = 0;
    unsigned int digits = 0;
    if (!AKStringSuffixNumberFind(string, &value, &digits)) {
        Require(value == 0 && digits == 0);
        AKString unchanged = string;
        Require(!AKStringSuffixNumberReplace(&unchanged, 7, false) && unchanged == string);
    } else {
        Require(digits >= 1 && digits <= 8);
        // Leading zeros must survive the replacement: if "a007" is found as 7 in 3 digits, putting
        // 7 back must give "a007" and not "a7". Numbers of eight digits are found but not put
        // through this check.
        if (digits <= 7) {
            // The same number in the same digits changes nothing.
            AKString same = string;
            AKStringSuffixNumberReplace(&same, value, false);
            Require(same == string);
        }
    }
    AKString added = string;
    // Whatever the text was, empty or already numbered, adding a number must leave one that the
    // finder recognises.
    AKStringSuffixNumberAdd(&added, 1, 1, true);
    unsigned int addedValue = 0;
    Require(AKStringSuffixNumberFind(added, &addedValue, nullptr));
}

void CheckCodes(std::string const& text)
{
    AKString string(text);
    // The conversion reports no failure, so any text gives some ID. The input need not be in the
    // written form; the ID it gives must survive being written and read.
    AKNodeID nodeID = AKNodeIDFromAKString(string);
    Require(AKNodeIDFromAKString(AKStringFromAKNodeID(nodeID)) == nodeID);

    QVAudioPCMInfo info = QVAudioPCMInfoFromAKString(string);
    Require(QVAudioPCMInfoIsValid(info) == QVSig::IsPCMLayoutSupported(info));
    if (QVAudioPCMInfoIsValid(info)) {
        // Only the low 12 bits are expected back from either written form, so higher bits are
        // dropped before comparing.
        QVAudioPCMInfo layout = info & 0xFFF;
        Require(QVAudioPCMInfoFromAKString(QVAudioPCMInfoToAKString(info, true)) == layout);
        Require(QVAudioPCMInfoFromAKString(QVAudioPCMInfoToAKString(info, false)) == layout);
    }

    QVAudioFormat format = QVAudioFormatFromAKString(string);
    AKString formatText = QVAudioFormatToAKString(format);
    Require(formatText.Length() <= 7 && QVAudioFormatFromAKString(formatText) == format);
    Require(QVAudioFormatGetName(format).Length() == formatText.Length());
    Require(QVAudioFormatGetFileExtension(format).Length() == formatText.Length());
}

// Text held in a value, read as the numbers and codes values convert to.
void CheckValueConversions(std::string const& text)
{
    // Most results are ignored, since arbitrary text may or may not convert; those calls only have
    // to run without a fault. The narrow targets matter too: "300" does not fit the unsigned char.
    AKValue value = AKValueSetasAKString(AKString(text));
    bool flag = false;
    AKValueGetasBool(value, &flag, true);
    long long integer = 0;
    AKValueGetasSInt(value, &integer, true);
    int small = 0;
    AKValueGetasSInt(value, &small, true);
    unsigned long long natural = 0;
    AKValueGetasUInt(value, &natural, true);
    unsigned char byte = 0;
    AKValueGetasUInt(value, &byte, true);
    float real32 = 0.0f;
    AKValueGetasFloat32(value, &real32, true);
    double real = 0.0;
    AKValueGetasFloat64(value, &real, true);
    AKNodeID nodeID = kAKNullNodeID;
    // Text must never convert to a node ID, even if it looks like one, and the variable must stay
    // null. The two conversions after it are the opposite: they must report success for any text.
    Require(!AKValueGetasAKNodeID(value, &nodeID) && nodeID == kAKNullNodeID);
    QVAudioPCMInfo info = 0;
    Require(AKValueGetasQVAudioPCMInfo(value, &info));
    QVAudioFormat format = kQVNullAudioFormat;
    Require(AKValueGetasQVAudioFormat(value, &format));
}

// Every writer on numbers of any bits: the text fits its buffer, and the
// reals written whole read back within the written decimals.
void CheckWriters(uint8_t const* data, size_t length)
{
    // Four doubles and one precision byte, 33 bytes in all. Short input is padded with zeros: 10
    // bytes fill the first real and two bytes of the second.
    unsigned char raw[4 * sizeof(double) + 1] = {};
    std::memcpy(raw, data, length < sizeof raw ? length : sizeof raw);
    double reals[4];
    std::memcpy(reals, raw, sizeof reals);
    // Read as signed, so the precision runs from -128 to 127 and the writers also meet negative
    // ones: the byte 0xFF gives -1.
    int precision = static_cast<signed char>(raw[4 * sizeof(double)]);
    // Shares its eight bytes with the first real, so one input drives both.
    long long integer;
    std::memcpy(&integer, raw, sizeof integer);

    for (int p : {precision, kPrecision}) {
        Written(kAKStrSetasMaxLen,
                [&](char* buffer) { return strSetasFloat32(buffer, static_cast<float>(reals[0]), p); });
        Written(kAKStrSetasMaxLen, [&](char* buffer) { return strSetasFloat64(buffer, reals[0], p); });
        Written(kAKStrSetasMaxLen, [&](char* buffer) { return strSetasDuration(buffer, reals[0], p); });
        for (bool compact : {false, true})
            Written(kAKStrSetasMaxLen, [&](char* buffer) { return strSetasTimeHMS(buffer, reals[0], p, compact); });
        AGPoint point = {reals[0], reals[1]};
        Written(kAKStrSetasMaxLen, [&](char* buffer) { return strSetasAGPoint(buffer, point, p); });
        AGSize size = {reals[0], reals[1]};
        Written(kAKStrSetasMaxLen, [&](char* buffer) { return strSetasAGSize(buffer, size, p); });
        AGInterval interval = {reals[0], reals[1]};
        Written(kAKStrSetasMaxLen, [&](char* buffer) { return strSetasAGInterval(buffer, interval, p); });
        AGRect rect = {reals[0], reals[1], reals[2], reals[3]};
        Written(kAKStrSetasMaxLen, [&](char* buffer) { return strSetasAGRect(buffer, rect, p); });
    }
    Written(kAKStrSetasMaxLen, [&](char* buffer) { return strSetasMemory(buffer, integer); });
    Written(kAKStrSetasMaxLen, [&](char* buffer) { return strSetasChannCount(buffer, static_cast<int>(integer)); });
    // The three low bits run through all eight combinations of the options: 5 sets the first and
    // the third.
    for (unsigned int flags = 0; flags < 8; ++flags) {
        Written(kAKStrSetasDateMaxLen,
                [&](char* buffer) { return strSetasSysDate(buffer, integer, flags & 1, flags & 2, flags & 4); });
    }

    // Round trips of the reals written whole.
    std::string text =
        Written(kAKStrSetasMaxLen, [&](char* buffer) { return strSetasFloat64(buffer, reals[0], kPrecision); });
    double again = 0.0;
    // Only finite reals come back: the readers refuse NaN and infinities.
    if (Whole(text) && std::isfinite(reals[0]))
        Require(strGetasFloat64(text.c_str(), &again, 0.0) && NearReal(reals[0], again));
    // NaN and infinities fail this comparison too, so no separate test for finite values is
    // needed.
    if (std::fabs(reals[0]) < 1e9) {
        for (bool compact : {false, true}) {
            text = Written(kAKStrSetasMaxLen,
                           [&](char* buffer) { return strSetasTimeHMS(buffer, reals[0], kPrecision, compact); });
            Require(strGetasTimeHMS(text.c_str(), &again, 0.0) && NearReal(reals[0], again));
        }
    }
    AGRect rect = {reals[0], reals[1], reals[2], reals[3]};
    text = Written(kAKStrSetasMaxLen, [&](char* buffer) { return strSetasAGRect(buffer, rect, kPrecision); });
    AGRect rectAgain;
    bool const finite =
        std::isfinite(rect.x1) && std::isfinite(rect.y1) && std::isfinite(rect.x2) && std::isfinite(rect.y2);
    // Four numbers share one buffer, so a cut is likelier than with a single real; a cut text is
    // not expected to read back.
    if (Whole(text) && finite) {
        Require(strGetasAGRect(text.c_str(), &rectAgain, AGRect{}));
        Require(NearReal(rect.x1, rectAgain.x1) && NearReal(rect.y1, rectAgain.y1) && NearReal(rect.x2, rectAgain.x2) &&
                NearReal(rect.y2, rectAgain.y2));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    static bool sMuted = (AKLogErrorMute(), true);
    (void)sMuted;
    if (size == 0)
        return 0;
    // The copy gives the readers a NUL at the end. Those taking a C string stop at the first zero
    // byte in the input, while the checks taking the std::string get its full length.
    std::string text(reinterpret_cast<char const*>(data + 1), size - 1);
    char const* c = text.c_str();
    // Values 0 to 9 each pick a reader; 10 and 11 both fall to the writers.
    switch (data[0] % 12) {
    case 0:
        CheckInteger<int>(c, -7, strGetasSInt, strSetasSInt);
        CheckInteger<int32_t>(c, -7, strGetasSInt32, strSetasSInt32);
        CheckInteger<bool>(c, true, strGetasBool, strSetasBool);
        break;
    case 1:
        CheckInteger<long long>(
            c, -7, [](char const* t, long long* v, long long f) { return strGetasSInt64(t, v, f); }, strSetasSInt64);
        break;
    case 2:
        CheckInteger<unsigned int>(c, 7, strGetasUInt, strSetasUInt);
        CheckInteger<uint32_t>(c, 7, strGetasUInt32, strSetasUInt32);
        break;
    case 3:
        CheckInteger<unsigned long long>(
            c, 7, [](char const* t, unsigned long long* v, unsigned long long f) { return strGetasUInt64(t, v, f); },
            strSetasUInt64);
        break;
    case 4:
        CheckReals(c);
        break;
    case 5:
        CheckGeometry(c);
        break;
    case 6:
        CheckColours(c);
        break;
    case 7:
        CheckSuffixNumber(text);
        break;
    case 8:
        CheckCodes(text);
        break;
    case 9:
        CheckValueConversions(text);
        break;
    default:
        // Gets the bytes themselves rather than the text, as zero bytes are part of the numbers.
        CheckWriters(data + 1, size - 1);
        break;
    }
    return 0;
}
