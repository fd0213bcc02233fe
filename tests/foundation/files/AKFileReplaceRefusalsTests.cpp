// A save over something that is no regular file this process may write:
// whole content and streamed content alike, the entry is left as it was,
// the save fails, and the words a person reads of it name what stands at
// the path, or the system's reason, never a bare "Invalid argument".

#include "foundation/files/AKFilePath.h"
#include "foundation/files/AKFileReplacement.h"
#include "tests/foundation/files/ScratchFolder.h"
#include "tests/support/ImmutableFile.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;

struct Odd {
    char const* name;
    // Where it stands in the test's folder.
    char const* at;
    // Makes the entry at the path; false where this machine can't.
    std::function<bool(std::string const&, ImmutableFile*)> make;
    // Whether the entry is still what was made.
    std::function<bool(std::string const&)> kept;
    char const* words;
};

bool MakeSocket(std::string const& path)
{
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof(address.sun_path))
        return false;
    std::strcpy(address.sun_path, path.c_str());
    int const fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    bool const bound = fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr const*>(&address), sizeof(address)) == 0;
    if (fd >= 0)
        ::close(fd);
    return bound;
}

std::string ReadAll(std::string const& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

Odd const kOdds[] = {
    {"named pipe", "doc", [](std::string const& p, ImmutableFile*) { return ::mkfifo(p.c_str(), 0644) == 0; },
     [](std::string const& p) { return fs::is_fifo(fs::symlink_status(p)); },
     "it is a named pipe (FIFO), not a regular file"},
    {"device through a link", "doc",
     [](std::string const& p, ImmutableFile*) { return ::symlink("/dev/null", p.c_str()) == 0; },
     [](std::string const& p) {
         return fs::is_symlink(fs::symlink_status(p)) && fs::read_symlink(p) == "/dev/null" && fs::is_character_file(p);
     },
     "it is a character device, not a regular file"},
    {"socket", "doc", [](std::string const& p, ImmutableFile*) { return MakeSocket(p); },
     [](std::string const& p) { return fs::is_socket(fs::symlink_status(p)); }, "it is a socket, not a regular file"},
    {"folder", "doc", [](std::string const& p, ImmutableFile*) { return ::mkdir(p.c_str(), 0755) == 0; },
     [](std::string const& p) { return fs::is_directory(fs::symlink_status(p)) && fs::is_empty(p); },
     "it is a folder, not a regular file"},
    {"immutable file", "doc",
     [](std::string const& p, ImmutableFile* immutable) {
         std::ofstream(p) << "kept";
         return immutable->Set(p) == 0;
     },
     [](std::string const& p) { return ReadAll(p) == "kept"; }, "Operation not permitted (EPERM)"},
    {"missing folder", "gone/doc", [](std::string const&, ImmutableFile*) { return true; },
     [](std::string const& p) { return !fs::exists(fs::path(p).parent_path()); }, "No such file or directory (ENOENT)"},
};

// Both doors of a save: the whole content at once, and a writer streaming
// it into the hidden file (a bounce).
struct Door {
    char const* name;
    std::function<int(AKFilePath const&)> save;
};

Door const kDoors[] = {
    {"whole content", [](AKFilePath const& path) { return AKFileReplaceContent(path, "new", 3); }},
    {"streamed",
     [](AKFilePath const& path) {
         AKFileReplacement replacement;
         int status = replacement.Begin(path);
         if (status == 0)
             status = replacement.Write("new", 3);
         if (status == 0)
             status = replacement.Commit();
         return status;
     }},
};

TEST(AKFileReplaceRefusals, TheEntryStaysAndTheWordsNameWhatIsThere)
{
    for (Door const& door : kDoors) {
        for (Odd const& odd : kOdds) {
            SCOPED_TRACE(std::string(door.name) + ", " + odd.name);
            ScratchFolder folder;
            std::string const path = folder.At(odd.at);
            ImmutableFile immutable;
            if (!odd.make(path, &immutable)) {
                ADD_FAILURE() << "can't make the entry here: " << std::strerror(errno);
                continue;
            }
            AKFileForgetLastSaveFailure();
            int status = 0;
            {
                LogCapture log;
                status = door.save(AKFilePath(path.c_str()));
            }
            EXPECT_NE(status, 0);
            EXPECT_TRUE(odd.kept(path));
            EXPECT_EQ(AKFileLastSaveFailureWords(), odd.words);
            immutable.Clear();
        }
    }
}

// The kind of an entry refused is that save's alone: a save failing next
// for another reason says its own, a save that goes through leaves the
// words of the last failure, and forgetting clears them.
TEST(AKFileReplaceRefusals, TheWordsAreThoseOfTheLastFailedSave)
{
    ScratchFolder folder;
    std::string const pipe = folder.At("pipe");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
    LogCapture log;
    AKFileForgetLastSaveFailure();
    EXPECT_EQ(AKFileLastSaveFailureWords(), "");
    EXPECT_NE(AKFileReplaceContent(AKFilePath(pipe.c_str()), "new", 3), 0);
    EXPECT_EQ(AKFileLastSaveFailureWords(), "it is a named pipe (FIFO), not a regular file");
    EXPECT_NE(AKFileReplaceContent(AKFilePath(folder.At("gone/doc").c_str()), "new", 3), 0);
    EXPECT_EQ(AKFileLastSaveFailureWords(), "No such file or directory (ENOENT)");
    EXPECT_EQ(AKFileReplaceContent(AKFilePath(folder.At("doc").c_str()), "new", 3), 0);
    EXPECT_EQ(AKFileLastSaveFailureWords(), "No such file or directory (ENOENT)");
    AKFileForgetLastSaveFailure();
    EXPECT_EQ(AKFileLastSaveFailureWords(), "");
}

}  // namespace
