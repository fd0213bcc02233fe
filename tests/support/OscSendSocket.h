#pragma once

// OSC messages sent by a test to a program on this machine, written as the
// words of liblo's oscsend command ("sssi player :Seq:1 play 1": the type
// tags, then a word for each value that takes one) and sent over one UDP
// socket of the test process. A process of the command for each message
// cost more processor time than the program spent on most of them.
//
// Encode writes an OSC 1.0 message: the address and the type tags each as a
// string ended by a NUL and padded with NULs to four bytes, then the values
// big-endian: i (32-bit integer), h (64-bit), f (float), d (double), s and S
// (padded strings), c (a character as a 32-bit integer); T, F, N and I carry
// no bytes. Values are read as oscsend reads them; a type it does not take,
// a missing or unreadable value, or a word left over fails.
//
// Shared() is the process's one socket; Send may be called from any thread
// (each datagram is one sendto).

#include "tests/support/ShellWords.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

class OscSendSocket
{
public:
    static OscSendSocket& Shared()
    {
        static OscSendSocket socket;
        return socket;
    }

    OscSendSocket() : mSocket(socket(AF_INET, SOCK_DGRAM, 0)) {}
    ~OscSendSocket()
    {
        if (mSocket >= 0)
            close(mSocket);
    }
    OscSendSocket(OscSendSocket const&) = delete;
    OscSendSocket& operator=(OscSendSocket const&) = delete;

    // Sends the message to 127.0.0.1 at that port; false, with why in
    // *failure, when it cannot be written or sent.
    bool Send(int port, std::string const& address, std::string const& arguments, std::string* failure) const
    {
        std::vector<char> packet;
        if (!Encode(address, arguments, &packet, failure))
            return false;
        if (mSocket < 0)
            return Fail(failure, "no UDP socket");
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(static_cast<std::uint16_t>(port));
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ssize_t const sent =
            sendto(mSocket, packet.data(), packet.size(), 0, reinterpret_cast<sockaddr const*>(&to), sizeof to);
        if (sent != static_cast<ssize_t>(packet.size()))
            return Fail(failure, std::string("sendto: ") + std::strerror(errno));
        return true;
    }

    static bool Encode(std::string const& address, std::string const& arguments, std::vector<char>* packet,
                       std::string* failure)
    {
        std::vector<std::string> words;
        if (!ShellWords::Split(arguments, &words))
            return Fail(failure, "unbalanced quotes in \"" + arguments + "\"");
        packet->clear();
        AppendString(address, packet);
        std::string const types = words.empty() ? std::string() : words[0];
        AppendString("," + types, packet);
        std::size_t next = 1;
        for (char const type : types) {
            if (type == 'T' || type == 'F' || type == 'N' || type == 'I')
                continue;
            if (next >= words.size())
                return Fail(failure, std::string("no value for type '") + type + "' in \"" + arguments + "\"");
            std::string const& word = words[next++];
            char* end = nullptr;
            errno = 0;
            switch (type) {
            case 'i':
                AppendBigEndian(static_cast<std::uint32_t>(std::strtol(word.c_str(), &end, 10)), 4, packet);
                break;
            case 'h':
                AppendBigEndian(static_cast<std::uint64_t>(std::strtoll(word.c_str(), &end, 10)), 8, packet);
                break;
            case 'f':
                AppendBits<std::uint32_t>(std::strtof(word.c_str(), &end), packet);
                break;
            case 'd':
                AppendBits<std::uint64_t>(std::strtod(word.c_str(), &end), packet);
                break;
            case 's':
            case 'S':
                AppendString(word, packet);
                end = nullptr;
                break;
            case 'c':
                if (word.size() != 1)
                    return Fail(failure, "\"" + word + "\" is not one character");
                AppendBigEndian(static_cast<unsigned char>(word[0]), 4, packet);
                break;
            default:
                return Fail(failure, std::string("type '") + type + "' is not sent");
            }
            if (end != nullptr && (end == word.c_str() || *end != '\0' || errno != 0))
                return Fail(failure, "\"" + word + "\" is no value of type '" + std::string(1, type) + "'");
        }
        if (next < words.size())
            return Fail(failure, "\"" + words[next] + "\" has no type in \"" + arguments + "\"");
        return true;
    }

private:
    static bool Fail(std::string* failure, std::string const& what)
    {
        *failure = what;
        return false;
    }

    // The string, its NUL, and NULs to the next multiple of four.
    static void AppendString(std::string const& text, std::vector<char>* packet)
    {
        packet->insert(packet->end(), text.begin(), text.end());
        std::size_t const padded = (text.size() / 4 + 1) * 4;
        packet->insert(packet->end(), padded - text.size(), '\0');
    }

    static void AppendBigEndian(std::uint64_t value, int bytes, std::vector<char>* packet)
    {
        for (int shift = (bytes - 1) * 8; shift >= 0; shift -= 8)
            packet->push_back(static_cast<char>((value >> shift) & 0xFF));
    }

    // A float or a double as its IEEE 754 bits.
    template <class Bits, class Real>
    static void AppendBits(Real value, std::vector<char>* packet)
    {
        static_assert(sizeof(Bits) == sizeof(Real), "the bits of the value");
        Bits bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        AppendBigEndian(bits, static_cast<int>(sizeof bits), packet);
    }

    int mSocket = -1;
};
