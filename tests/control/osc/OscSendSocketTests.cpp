// The OSC messages the end-to-end tests send in oscsend's words: laid out
// as OSC 1.0 lays them out (the bytes below are those oscsend itself sends
// for the same words), refused where oscsend refuses them, and received
// whole by a UDP socket on this machine.

#include "tests/support/OscSendSocket.h"

#include <gtest/gtest.h>

#include <poll.h>

#include <string>
#include <vector>

namespace {

std::vector<char> Bytes(std::string const& text) { return std::vector<char>(text.begin(), text.end()); }

struct Layout {
    char const* arguments;
    std::string bytes;  // after the address "/quorvex\0\0\0\0"
};

}  // namespace

TEST(OscSendSocket, MessagesAreLaidOutAsOsc10)
{
    using namespace std::string_literals;
    Layout const cases[] = {
        {"sssi player :Seq:1 play 1", ",sssi\0\0\0"s
                                      "player\0\0"s
                                      ":Seq:1\0\0"s
                                      "play\0\0\0\0"s
                                      "\0\0\0\1"s},
        // 1.5 is 0x3FC00000 as a float; -7 in two's complement.
        {"sisf player -7 speed 1.5", ",sisf\0\0\0player\0\0\xFF\xFF\xFF\xF9speed\0\0\0\x3F\xC0\0\0"s},
        {"hd 4294967296 -2", ",hd\0\0\0\0\1\0\0\0\0\xC0\0\0\0\0\0\0\0"s},
        {"TFNc x", ",TFNc\0\0\0\0\0\0x"s},
        // A string of four bytes takes four NULs after it.
        {"s 'a b '", ",s\0\0a b \0\0\0\0"s},
        {"", ",\0\0\0"s},
    };
    for (Layout const& one : cases) {
        SCOPED_TRACE(one.arguments);
        std::vector<char> packet;
        std::string failure;
        ASSERT_TRUE(OscSendSocket::Encode("/quorvex", one.arguments, &packet, &failure)) << failure;
        EXPECT_EQ(packet, Bytes("/quorvex\0\0\0\0"s + one.bytes));
    }
}

TEST(OscSendSocket, WordsOscsendWouldRefuseFail)
{
    for (char const* arguments : {"ssi player :Seq:1", "i one", "f 1.5x", "s a b", "b 00", "c ab", "s 'open"}) {
        SCOPED_TRACE(arguments);
        std::vector<char> packet;
        std::string failure;
        EXPECT_FALSE(OscSendSocket::Encode("/quorvex", arguments, &packet, &failure));
        EXPECT_FALSE(failure.empty());
    }
}

TEST(OscSendSocket, AMessageSentArrivesWholeOnThePort)
{
    int const receiver = socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(receiver, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(receiver, reinterpret_cast<sockaddr const*>(&at), sizeof at), 0);
    socklen_t length = sizeof at;
    ASSERT_EQ(getsockname(receiver, reinterpret_cast<sockaddr*>(&at), &length), 0);

    std::string failure;
    ASSERT_TRUE(
        OscSendSocket::Shared().Send(ntohs(at.sin_port), "/quorvex", "ssss player :Seq:1 dump values", &failure))
        << failure;
    pollfd ready = {receiver, POLLIN, 0};
    ASSERT_EQ(poll(&ready, 1, 30000), 1);
    std::vector<char> received(512);
    ssize_t const got = recv(receiver, received.data(), received.size(), 0);
    close(receiver);
    ASSERT_GT(got, 0);
    received.resize(static_cast<std::size_t>(got));
    std::vector<char> expected;
    ASSERT_TRUE(OscSendSocket::Encode("/quorvex", "ssss player :Seq:1 dump values", &expected, &failure));
    EXPECT_EQ(received, expected);
}
