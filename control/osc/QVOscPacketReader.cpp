/*
 * Walks one packet from its first byte on and answers the first framing fault as a fixed text, or
 * null. FindFault starts at depth 0, FindFaultAtDepth picks message or bundle by the first byte,
 * and FindBundleFault calls it again for each element, one depth further. Nothing is kept between
 * calls. Positions advance only after a check that the bytes fit, and later reads rely on that.
 */
#include "control/osc/QVOscPacketReader.h"

#include <cstdint>
#include <cstring>

namespace {

constexpr char kBundleTag[8] = {'#', 'b', 'u', 'n', 'd', 'l', 'e', '\0'};

int32_t ReadBigEndianInt32(unsigned char const* p)
{
    uint32_t value = (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
    return int32_t(value);
}

// Both are negative, so callers need one test below 0; a real length is at least 4.
constexpr int kRunsPastTheEnd = -1;
constexpr int kPaddingNotZero = -2;

// Length of the NUL-terminated, 4-byte padded string at pos; kRunsPastTheEnd
// when it runs past the end, kPaddingNotZero when a byte of its padding is
// not NUL (the OSC parser finds a string's end by its last padding byte, so
// such a string would end elsewhere there).
int PaddedStringLength(unsigned char const* data, int size, int pos)
{
    // With pos equal to size nothing is searched, so a string argument with no bytes left is
    // refused here.
    void const* nul = std::memchr(data + pos, 0, size_t(size - pos));
    if (nul == nullptr)
        return kRunsPastTheEnd;
    int const end = int(static_cast<unsigned char const*>(nul) - data) + 1;
    // Counts the NUL, then rounds up to 4: "/abc" takes 5 bytes and gives 8, "/ab" gives 4.
    int const length = (end - pos + 3) & ~3;
    if (pos + length > size)
        return kRunsPastTheEnd;
    for (int i = end; i < pos + length; ++i)
        if (data[i] != 0)
            return kPaddingNotZero;
    return length;
}

char const* StringFault(int length, char const* runsPastTheEnd)
{
    return length == kPaddingNotZero ? "string padding not zero" : runsPastTheEnd;
}

}  // namespace

char const* QVOscPacketReader::FindFault(char const* data, int size)
{
    if (data == nullptr || size <= 0)
        return "empty packet";
    return FindFaultAtDepth(reinterpret_cast<unsigned char const*>(data), size, 0);
}

char const* QVOscPacketReader::FindFaultAtDepth(unsigned char const* data, int size, int depth)
{
    if (size <= 0)
        return "empty packet";
    if (size % 4 != 0)
        return "size not a multiple of 4";
    if (data[0] == '/')
        return FindMessageFault(data, size);
    if (data[0] == '#')
        return FindBundleFault(data, size, depth);
    return "neither a message nor a bundle";
}

char const* QVOscPacketReader::FindMessageFault(unsigned char const* data, int size)
{
    int addressLength = PaddedStringLength(data, size, 0);
    if (addressLength < 0)
        return StringFault(addressLength, "unterminated address");
    int pos = addressLength;
    if (pos == size)
        return nullptr;  // no type tags: a message without arguments
    if (data[pos] != ',')
        return "missing type tags";
    int tagsLength = PaddedStringLength(data, size, pos);
    if (tagsLength < 0)
        return StringFault(tagsLength, "unterminated type tags");
    // The tags and their arguments are walked in parallel: tag stays in the type string, whose NUL
    // was found above, while pos moves on to the argument bytes.
    unsigned char const* tag = data + pos + 1;
    pos += tagsLength;
    int arrayDepth = 0;
    for (; *tag != 0; ++tag) {
        int need = 0;
        switch (*tag) {
        case 'i':
        case 'f':
        case 'c':
        case 'r':
        case 'm':
            need = 4;
            break;
        case 'h':
        case 'd':
        case 't':
            need = 8;
            break;
        // These have no argument bytes, so need stays 0.
        case 'T':
        case 'F':
        case 'N':
        case 'I':
            break;
        case '[':
            ++arrayDepth;
            break;
        case ']':
            // Tested at each closing tag, since "][" would end with a count of 0.
            if (--arrayDepth < 0)
                return "unbalanced array tags";
            break;
        case 's':
        case 'S': {
            int length = PaddedStringLength(data, size, pos);
            if (length < 0)
                return StringFault(length, "string argument runs past the end");
            pos += length;
            break;
        }
        case 'b': {
            if (size - pos < 4)
                return "blob size runs past the end";
            int32_t blobSize = ReadBigEndianInt32(data + pos);
            pos += 4;
            if (blobSize < 0 || blobSize > size - pos)
                return "blob runs past the end";
            // A blob of 5 bytes takes 8; in 64 bits the added 3 cannot overflow.
            int64_t padded = (int64_t(blobSize) + 3) & ~int64_t(3);
            if (padded > size - pos)
                return "blob runs past the end";
            pos += int(padded);
            break;
        }
        default:
            return "unknown argument type";
        }
        if (need > size - pos)
            return "argument runs past the end";
        pos += need;
    }
    if (arrayDepth != 0)
        return "unbalanced array tags";
    return nullptr;
}

char const* QVOscPacketReader::FindBundleFault(unsigned char const* data, int size, int depth)
{
    // The outermost bundle has depth 0, so depths 0 to 7 pass; this also bounds the recursion.
    if (depth >= kMaxBundleDepth)
        return "bundles nested too deep";
    // The size test comes first so that the comparison stays inside the data; exactly 16 bytes is
    // a valid bundle without elements.
    if (size < 16 || std::memcmp(data, kBundleTag, sizeof(kBundleTag)) != 0)
        return "bad bundle header";
    int pos = 16;  // tag and time tag
    while (pos < size) {
        if (size - pos < 4)
            return "bundle element size runs past the end";
        int32_t elementSize = ReadBigEndianInt32(data + pos);
        pos += 4;
        // Refusing 0 and negative sizes keeps pos moving forward. In a 28-byte bundle an element
        // size of 8 is read at 16, fits the 8 bytes left at 20 and ends the loop at 28.
        if (elementSize <= 0 || elementSize > size - pos)
            return "bundle element runs past the end";
        if (char const* fault = FindFaultAtDepth(data + pos, elementSize, depth + 1))
            return fault;
        pos += elementSize;
    }
    return nullptr;
}
