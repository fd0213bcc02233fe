// Whether a JACK server may be there, told from the socket the client
// library connects to first: a socket someone listens on is a server; one
// left by a server that ended (nobody listens) or none at all rules it out;
// a path too long for a socket's address is left to the library. The paths
// are those the library (jack2) connects to, as seen in its system calls:
// /dev/shm/jack_<server>_<uid>_0, without the user id when
// JACK_PROMISCUOUS_SERVER is set.

#include "app/devices/CJackServerSocket.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Sets or clears an environment variable for the test's length.
class ScopedVariable
{
public:
    ScopedVariable(char const* name, char const* value) : mName(name)
    {
        char const* const before = std::getenv(name);
        mHad = before != nullptr;
        if (mHad)
            mBefore = before;
        if (value != nullptr)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedVariable()
    {
        if (mHad)
            setenv(mName, mBefore.c_str(), 1);
        else
            unsetenv(mName);
    }
    ScopedVariable(ScopedVariable const&) = delete;
    ScopedVariable& operator=(ScopedVariable const&) = delete;

private:
    char const* mName;
    bool mHad = false;
    std::string mBefore;
};

// A UNIX socket bound at a path, listening or not; its file is removed at
// the end.
class BoundSocket
{
public:
    BoundSocket(std::string const& path, bool listening) : mPath(path)
    {
        mFd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
        unlink(path.c_str());
        mBound = mFd >= 0 && bind(mFd, reinterpret_cast<sockaddr const*>(&address), sizeof(address)) == 0 &&
                 (!listening || listen(mFd, 4) == 0);
        // A server that ended leaves its socket's file behind.
        if (!listening && mFd >= 0) {
            close(mFd);
            mFd = -1;
        }
    }
    ~BoundSocket()
    {
        if (mFd >= 0)
            close(mFd);
        unlink(mPath.c_str());
    }
    BoundSocket(BoundSocket const&) = delete;
    BoundSocket& operator=(BoundSocket const&) = delete;
    bool IsBound() const { return mBound; }

private:
    std::string mPath;
    int mFd = -1;
    bool mBound = false;
};

enum class Socket { kNone, kLeftBehind, kListening };

struct Row {
    char const* name;
    bool promiscuous;
    Socket socket;
    bool mayListen;
};

TEST(CJackServerSocket, OnlyASocketNobodyListensOnRulesTheServerOut)
{
    std::string const server = "orvel-socket-probe-" + std::to_string(getpid());
    std::string const uid = std::to_string(getuid());
    Row const rows[] = {
        {"no socket", false, Socket::kNone, false},
        {"a socket left by a server that ended", false, Socket::kLeftBehind, false},
        {"a listening server", false, Socket::kListening, true},
        {"no socket, promiscuous", true, Socket::kNone, false},
        {"a socket left behind, promiscuous", true, Socket::kLeftBehind, false},
        {"a listening server, promiscuous", true, Socket::kListening, true},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        ScopedVariable const name("JACK_DEFAULT_SERVER", server.c_str());
        ScopedVariable const promiscuous("JACK_PROMISCUOUS_SERVER", row.promiscuous ? "" : nullptr);
        std::string const path = "/dev/shm/jack_" + server + (row.promiscuous ? "" : "_" + uid) + "_0";
        ASSERT_EQ(CJackServerSocket::Paths().front(), path);
        if (row.socket == Socket::kNone) {
            EXPECT_EQ(CJackServerSocket::MayListen(), row.mayListen);
            continue;
        }
        BoundSocket const socket(path, row.socket == Socket::kListening);
        ASSERT_TRUE(socket.IsBound()) << path;
        EXPECT_EQ(CJackServerSocket::MayListen(), row.mayListen);
    }
}

TEST(CJackServerSocket, TheDefaultServerAndANameTooLongForASocketAreLeftToTheLibrary)
{
    ScopedVariable const promiscuous("JACK_PROMISCUOUS_SERVER", nullptr);
    {
        ScopedVariable const name("JACK_DEFAULT_SERVER", nullptr);
        EXPECT_EQ(CJackServerSocket::Paths().front(), "/dev/shm/jack_default_" + std::to_string(getuid()) + "_0");
    }
    // The library cuts the path short and connects to what is left: the
    // open is tried.
    std::string const longName(sizeof(sockaddr_un::sun_path), 'a');
    ScopedVariable const name("JACK_DEFAULT_SERVER", longName.c_str());
    EXPECT_TRUE(CJackServerSocket::MayListen());
}

}  // namespace
