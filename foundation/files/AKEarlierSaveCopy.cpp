// The copies an earlier version of the program kept beside a file it copied a
// save into (internal/AKEarlierSaveCopy.h).

#include "foundation/files/internal/AKEarlierSaveCopy.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr char kEarlierCopyPrefix[] = ".orvel-recovery-";
constexpr size_t kEarlierCompareChunk = 1u << 16;
// How long a copy into the file may have gone on after its copy was named:
// a second, and a tenth of a second for each megabyte of it (the earlier
// version wrote a megabyte at a time into a file on a local disk). A file
// written later than that was written by something else.
constexpr long long kCopyStartNanos = 1000000000ll;
constexpr long long kCopyNanosPerMegabyte = 100000000ll;

std::string BesideInFolder(std::string const& folderPath, std::string const& name)
{
    return (folderPath == "/" ? std::string() : folderPath) + "/" + name;
}

long long TimeNanos(timespec const& time) { return static_cast<long long>(time.tv_sec) * 1000000000ll + time.tv_nsec; }

// Whether the entry, read as a copy of this version ("i<inode>-<name>"
// after the prefix), is the copy of a file beside it.
bool IsCopyOfAnotherFile(std::string const& folderPath, char const* tail)
{
    if (tail[0] != 'i')
        return false;
    char* end = nullptr;
    errno = 0;
    unsigned long long const inode = std::strtoull(tail + 1, &end, 10);
    if (errno != 0 || end == tail + 1 || *end != '-')
        return false;
    struct stat info;
    return ::lstat(BesideInFolder(folderPath, end + 1).c_str(), &info) == 0 &&
           static_cast<unsigned long long>(info.st_ino) == inode;
}

// Reads up to `size` bytes at `offset`; the count read, -1 on failure.
ssize_t ReadBytesAt(int fd, char* buffer, size_t size, off_t offset)
{
    size_t done = 0;
    while (done < size) {
        ssize_t const got = ::pread(fd, buffer + done, size - done, offset + static_cast<off_t>(done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return -1;
        if (got == 0)
            break;
        done += static_cast<size_t>(got);
    }
    return static_cast<ssize_t>(done);
}

// How many first bytes the two files share (the shorter one's size at
// most); -1 when one can't be read.
long long SharedStart(int a, int b, long long size)
{
    std::vector<char> first(kEarlierCompareChunk), second(kEarlierCompareChunk);
    long long shared = 0;
    while (shared < size) {
        size_t const chunk = static_cast<size_t>(std::min<long long>(size - shared, kEarlierCompareChunk));
        if (ReadBytesAt(a, first.data(), chunk, shared) != static_cast<ssize_t>(chunk) ||
            ReadBytesAt(b, second.data(), chunk, shared) != static_cast<ssize_t>(chunk))
            return -1;
        for (size_t i = 0; i < chunk; ++i) {
            if (first[i] != second[i])
                return shared + static_cast<long long>(i);
        }
        shared += static_cast<long long>(chunk);
    }
    return shared;
}

}  // namespace

std::string AKEarlierSaveCopyFind(std::string const& folderPath, std::string const& name, std::string const& hashedName)
{
    for (std::string const* tag : {&name, &hashedName}) {
        std::string const candidate = kEarlierCopyPrefix + *tag;
        std::string const path = BesideInFolder(folderPath, candidate);
        struct stat info;
        if (candidate.size() <= NAME_MAX && ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
            !IsCopyOfAnotherFile(folderPath, candidate.c_str() + sizeof kEarlierCopyPrefix - 1))
            return path;
    }
    return std::string();
}

AKEarlierSaveCopyFit AKEarlierSaveCopyCheck(int target, int copy)
{
    struct stat file, kept;
    if (::fstat(target, &file) != 0 || ::fstat(copy, &kept) != 0)
        return AKEarlierSaveCopyFit::Other;
    long long const fileSize = static_cast<long long>(file.st_size);
    long long const copySize = static_cast<long long>(kept.st_size);
    long long const shared = SharedStart(target, copy, std::min(fileSize, copySize));
    if (shared < 0)
        return AKEarlierSaveCopyFit::Other;
    if (fileSize == copySize && shared == copySize)
        return AKEarlierSaveCopyFit::Whole;
    // The copy was named (its change time) right before the earlier version
    // began to copy it into the file: a file last written before then is
    // the content it was made over, and one written while the copy could
    // still run holds the copy's first bytes.
    long long const named = TimeNanos(kept.st_ctim);
    long long const written = TimeNanos(file.st_mtim);
    if (written <= named)
        return AKEarlierSaveCopyFit::MadeFor;
    long long const copyTime = kCopyStartNanos + copySize / (1 << 20) * kCopyNanosPerMegabyte;
    if (written - named <= copyTime && shared > 0)
        return AKEarlierSaveCopyFit::MadeFor;
    return AKEarlierSaveCopyFit::Other;
}
