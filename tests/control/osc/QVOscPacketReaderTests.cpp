/*
 * Checks the packet validator that looks at raw OSC bytes, with no socket or engine involved.
 * Packets are built in memory, by the test peer's builders or byte by byte, and go through one
 * helper to FindFault, which returns null for a well-formed packet and a non-null text for a
 * malformed one. One table holds packets that must pass, the other packets that must be refused,
 * and a failure prints the name of its case.
 */
#include "control/osc/QVOscPacketReader.h"
#include "tests/control/osc/QVOscTestPeer.h"

#include <gtest/gtest.h>
#include <string>

using osctest::Bundle;
using osctest::Message;

namespace {

char const* FaultOf(std::string const& bytes) { return QVOscPacketReader::FindFault(bytes.data(), int(bytes.size())); }

// The size is explicit because the literals hold NUL bytes, at which a plain conversion to
// std::string would stop.
std::string Raw(char const* bytes, size_t size) { return std::string(bytes, size); }

}  // namespace

TEST(QVOscPacketReader, AcceptsWellFormedMessagesAndBundles)
{
    std::string const message = Message("/quorvex/seq").Int(3).Float(0.5f).String("abc").Bytes();
    // Tag() adds a type tag without argument data, so 'h' and 'd' get their 8 bytes each from the
    // 16 zeros appended.
    struct Case {
        char const* name;
        std::string bytes;
    } const cases[] = {
        {"address only, no type tags", Raw("/a\0\0", 4)},
        {"empty type tags", Message("/abc").Bytes()},
        {"int, float, string", message},
        {"blob of 5 bytes, padded", Message("/b").Blob("12345").Bytes()},
        {"empty blob", Message("/b").Blob("").Bytes()},
        {"flags and an array take no bytes", Message("/t").Tag('T').Tag('F').Tag('N').Tag('[').Tag(']').Bytes()},
        {"64-bit arguments", Message("/h").Tag('h').Tag('d').Bytes() + std::string(16, '\0')},
        {"empty bundle", Bundle({})},
        {"bundle of two messages", Bundle({message, Message("/x").Bytes()})},
        {"nested bundle", Bundle({Bundle({message})})},
    };
    for (Case const& c : cases)
        EXPECT_EQ(FaultOf(c.bytes), nullptr) << c.name;
}

TEST(QVOscPacketReader, RefusesMalformedPackets)
{
    std::string const good = Message("/quorvex").Int(1).Bytes();
    std::string deep = good;
    // The <= wraps the message in kMaxBundleDepth + 1 bundles.
    for (int i = 0; i <= QVOscPacketReader::kMaxBundleDepth; ++i)
        deep = Bundle({deep});
    // The blob claims 2147483647 bytes and brings none; rounding that size up to a multiple of 4
    // would overflow a 32-bit int.
    std::string hugeBlob = Message("/b").Bytes();
    hugeBlob[4 + 1] = 'b';  // ",b" in place of ","
    hugeBlob += Raw("\x7f\xff\xff\xff", 4);

    // In the cut bundle, 16 header bytes and a 4-byte size announcing 20 are followed by only 4
    // bytes of the message.
    struct Case {
        char const* name;
        std::string bytes;
    } const cases[] = {
        {"empty", std::string()},
        {"size not a multiple of 4", good + "x"},
        {"no leading slash or hash", Raw("abc\0", 4)},
        {"address without its NUL", "/abcdefg"},
        {"type tags without a comma", Raw("/a\0\0xi\0\0", 8)},
        {"type tags without their NUL", Raw("/a\0\0,iii", 8)},
        {"int argument missing", Message("/a").Tag('i').Bytes()},
        {"string argument without its NUL", Message("/a").Tag('s').Bytes() + "abcd"},
        {"unknown type tag", Message("/a").Tag('?').Bytes()},
        {"blob larger than the packet", hugeBlob},
        {"negative blob size", Message("/a").Tag('b').Bytes() + Raw("\xff\xff\xff\xfc", 4)},
        {"unclosed array", Message("/a").Tag('[').Bytes()},
        {"stray array end", Message("/a").Tag(']').Bytes()},
        {"bundle header cut short", Raw("#bundle\0\0\0\0\0", 12)},
        {"wrong bundle tag", Raw("#bungle\0\0\0\0\0\0\0\0\0", 16)},
        {"bundle element past the end", Bundle({good}).substr(0, 16 + 4 + 4)},
        {"bundle element of size 0", Bundle({}) + Raw("\0\0\0\0", 4)},
        {"bundle holding a bad message", Bundle({Message("/a").Tag('i').Bytes()})},
        {"bundles nested too deep", deep},
        // The parser finds a string's end by the last byte of its padding: a
        // stray byte there would move the arguments under it.
        {"address padding not zero", Raw("/quorvex\0\0\0x", 12)},
        {"type tags padding not zero", Raw("/a\0\0,i\0x\0\0\0\1", 12)},
        {"string padding not zero", Message("/a").Tag('s').Bytes() + Raw("ab\0x", 4)},
    };
    for (Case const& c : cases)
        EXPECT_NE(FaultOf(c.bytes), nullptr) << c.name;
    // Called directly, since a std::string never yields a null data pointer.
    EXPECT_NE(QVOscPacketReader::FindFault(nullptr, 8), nullptr);
}
