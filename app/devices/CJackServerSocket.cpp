#include "app/devices/CJackServerSocket.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

// Where jack2 puts its servers' sockets on Linux (JACK_TMPDIR is not read
// for them).
constexpr char kServerFolder[] = "/dev/shm";

std::string PathFor(uid_t uid)
{
    char const* name = std::getenv("JACK_DEFAULT_SERVER");
    if (name == nullptr)
        name = "default";
    std::string path = std::string(kServerFolder) + "/jack_" + name;
    if (std::getenv("JACK_PROMISCUOUS_SERVER") == nullptr)
        path += "_" + std::to_string(uid);
    return path + "_0";
}

// False only when the socket is not there or refuses: nobody listens.
bool Accepts(std::string const& path)
{
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    // The library cuts a longer path short: what it reaches then is not
    // told here.
    if (path.size() >= sizeof(address.sun_path))
        return true;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    int const fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return true;
    bool const accepts = connect(fd, reinterpret_cast<sockaddr const*>(&address), sizeof(address)) == 0 ||
                         (errno != ENOENT && errno != ECONNREFUSED);
    close(fd);
    return accepts;
}

}  // namespace

std::vector<std::string> CJackServerSocket::Paths()
{
    std::vector<std::string> paths{PathFor(getuid())};
    if (geteuid() != getuid() && std::getenv("JACK_PROMISCUOUS_SERVER") == nullptr)
        paths.push_back(PathFor(geteuid()));
    return paths;
}

bool CJackServerSocket::MayListen()
{
    for (std::string const& path : Paths()) {
        if (Accepts(path))
            return true;
    }
    return false;
}
