// The record of a copy into a file with several names: stored as the file's
// extended attribute "user.orvel.save-recovery", or in a hidden file beside
// the name that saved, in one binary form:
//     "ORVREC01", then device, inode, former size, piece size, number of
//     pieces, new size and the copy path's length (8 bytes each), the hash
//     of each piece of the former content, and the copy path.
// The former content is described in at most 128 pieces of whole pages: where
// a copy was cut short, every piece must be the new content or the former
// one, except the one piece the copy stopped in, which must begin with the new
// content (a copy stops between pages, so with pieces of one page, up to half
// a megabyte, every byte is checked).

#include "foundation/files/internal/AKSaveRecovery.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr char kAttribute[] = "user.orvel.save-recovery";
constexpr char kMagic[8] = {'O', 'R', 'V', 'R', 'E', 'C', '0', '1'};
constexpr unsigned long long kMaxPieces = 128;
constexpr unsigned long long kPageSize = 4096;
constexpr unsigned long long kMinPiece = kPageSize;
constexpr size_t kCompareChunk = 1u << 20;
constexpr size_t kMaxRecord = 64 * 1024;
constexpr size_t kHeaderWords = 7;

unsigned long long Hash(char const* bytes, size_t size)
{
    unsigned long long hash = 14695981039346656037ull ^ size;
    size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        unsigned long long word;
        std::memcpy(&word, bytes + i, 8);
        hash = (hash ^ word) * 1099511628211ull;
        hash ^= hash >> 29;
    }
    for (; i < size; ++i)
        hash = (hash ^ static_cast<unsigned char>(bytes[i])) * 1099511628211ull;
    return hash ^ (hash >> 32);
}

bool ReadAt(int fd, char* buffer, size_t size, unsigned long long offset)
{
    size_t done = 0;
    while (done < size) {
        ssize_t const got = ::pread(fd, buffer + done, size - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        done += static_cast<size_t>(got);
    }
    return true;
}

// How many bytes from `offset` (at most `size`) the two files have in common.
// The buffers are no larger than what is compared: the check of a torn file
// compares it in up to 128 short stretches, and a full chunk cleared for
// every stretch cost far more than the reads.
unsigned long long CommonLength(int a, int b, unsigned long long offset, unsigned long long size)
{
    size_t const bufferSize = static_cast<size_t>(std::min<unsigned long long>(kCompareChunk, size));
    std::vector<char> left(bufferSize), right(bufferSize);
    unsigned long long same = 0;
    while (same < size) {
        size_t const chunk = static_cast<size_t>(std::min<unsigned long long>(kCompareChunk, size - same));
        if (!ReadAt(a, left.data(), chunk, offset + same) || !ReadAt(b, right.data(), chunk, offset + same))
            return same;
        auto const differ =
            std::mismatch(left.begin(), left.begin() + static_cast<std::ptrdiff_t>(chunk), right.begin());
        same += static_cast<unsigned long long>(differ.first - left.begin());
        if (differ.first != left.begin() + static_cast<std::ptrdiff_t>(chunk))
            return same;
    }
    return same;
}

std::string Encode(AKSaveRecovery const& record)
{
    unsigned long long const words[kHeaderWords] = {
        record.device,  record.inode,          record.formerSize, record.piece, record.formerHashes.size(),
        record.newSize, record.copyPath.size()};
    std::string bytes(kMagic, sizeof kMagic);
    bytes.append(reinterpret_cast<char const*>(words), sizeof words);
    bytes.append(reinterpret_cast<char const*>(record.formerHashes.data()), record.formerHashes.size() * 8);
    bytes += record.copyPath;
    return bytes;
}

bool Decode(char const* bytes, size_t size, AKSaveRecovery* record)
{
    unsigned long long words[kHeaderWords];
    if (size < sizeof kMagic + sizeof words || std::memcmp(bytes, kMagic, sizeof kMagic) != 0)
        return false;
    std::memcpy(words, bytes + sizeof kMagic, sizeof words);
    size_t const header = sizeof kMagic + sizeof words;
    unsigned long long const pieces = words[4];
    unsigned long long const pathLength = words[6];
    if (pieces > kMaxPieces || pathLength == 0 || pathLength > kMaxRecord || words[3] == 0 ||
        size != header + pieces * 8 + pathLength)
        return false;
    record->device = words[0];
    record->inode = words[1];
    record->formerSize = words[2];
    record->piece = words[3];
    record->newSize = words[5];
    record->formerHashes.resize(static_cast<size_t>(pieces));
    std::memcpy(record->formerHashes.data(), bytes + header, static_cast<size_t>(pieces) * 8);
    record->copyPath.assign(bytes + header + pieces * 8, static_cast<size_t>(pathLength));
    return (record->formerSize + record->piece - 1) / record->piece == pieces;
}

}  // namespace

bool AKSaveRecoveryDescribe(int fd, unsigned long long newSize, std::string const& copyPath, AKSaveRecovery* record)
{
    struct stat info;
    if (::fstat(fd, &info) != 0)
        return false;
    record->device = info.st_dev;
    record->inode = info.st_ino;
    record->formerSize = static_cast<unsigned long long>(info.st_size);
    unsigned long long const perPiece = (record->formerSize + kMaxPieces - 1) / kMaxPieces;
    record->piece = std::max(kMinPiece, (perPiece + kPageSize - 1) / kPageSize * kPageSize);
    record->newSize = newSize;
    record->copyPath = copyPath;
    record->besidePath.clear();
    record->formerHashes.clear();
    std::vector<char> buffer;
    for (unsigned long long offset = 0; offset < record->formerSize; offset += record->piece) {
        size_t const size = static_cast<size_t>(std::min(record->piece, record->formerSize - offset));
        buffer.resize(size);
        if (!ReadAt(fd, buffer.data(), size, offset))
            return false;
        record->formerHashes.push_back(Hash(buffer.data(), size));
    }
    return true;
}

bool AKSaveRecoveryStore(int fd, std::string const& besidePath, AKSaveRecovery const& record)
{
    std::string const bytes = Encode(record);
    if (::fsetxattr(fd, kAttribute, bytes.data(), bytes.size(), 0) == 0)
        return ::fsync(fd) == 0;
    // No attributes here (or none this large): the hidden file, written whole
    // under a name of its own first.
    std::string const writing = besidePath + "~";
    int const out = ::open(writing.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (out < 0)
        return false;
    bool written = true;
    for (size_t done = 0; written && done < bytes.size();) {
        ssize_t const put = ::write(out, bytes.data() + done, bytes.size() - done);
        if (put < 0 && errno == EINTR)
            continue;
        written = put > 0;
        if (written)
            done += static_cast<size_t>(put);
    }
    written = written && ::fsync(out) == 0;
    ::close(out);
    if (!written || ::rename(writing.c_str(), besidePath.c_str()) != 0) {
        int const reason = errno;
        ::unlink(writing.c_str());
        errno = reason;
        return false;
    }
    return true;
}

bool AKSaveRecoveryMayExist(std::string const& path, std::string const& besidePath)
{
    int const callerErrno = errno;
    struct stat info;
    bool const found = ::getxattr(path.c_str(), kAttribute, nullptr, 0) > 0 ||
                       (!besidePath.empty() && ::lstat(besidePath.c_str(), &info) == 0);
    errno = callerErrno;
    return found;
}

bool AKSaveRecoveryLoad(int fd, std::string const& besidePath, AKSaveRecovery* record)
{
    std::vector<char> bytes(kMaxRecord);
    ssize_t const size = ::fgetxattr(fd, kAttribute, bytes.data(), bytes.size());
    if (size > 0 && Decode(bytes.data(), static_cast<size_t>(size), record)) {
        record->besidePath.clear();
        return true;
    }
    if (besidePath.empty())
        return false;
    int const in = ::open(besidePath.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (in < 0)
        return false;
    ssize_t got;
    do {
        got = ::read(in, bytes.data(), bytes.size());
    } while (got < 0 && errno == EINTR);
    ::close(in);
    struct stat info;
    if (got <= 0 || !Decode(bytes.data(), static_cast<size_t>(got), record) || ::fstat(fd, &info) != 0 ||
        record->device != info.st_dev || record->inode != info.st_ino)
        return false;
    record->besidePath = besidePath;
    return true;
}

void AKSaveRecoveryForget(int fd, AKSaveRecovery const& record)
{
    if (record.besidePath.empty()) {
        ::fremovexattr(fd, kAttribute);
        ::fsync(fd);
    } else {
        ::unlink(record.besidePath.c_str());
    }
}

AKSaveRecoveryFit AKSaveRecoveryCheck(int fd, int copy, AKSaveRecovery const& record)
{
    struct stat info;
    if (::fstat(fd, &info) != 0)
        return AKSaveRecoveryFit::Other;
    unsigned long long const size = static_cast<unsigned long long>(info.st_size);
    if (size == record.newSize && CommonLength(fd, copy, 0, size) == size)
        return AKSaveRecoveryFit::Whole;
    // Past the former end there is only what the copy wrote.
    if (size > record.formerSize)
        return size <= record.newSize && CommonLength(fd, copy, 0, size) == size ? AKSaveRecoveryFit::Torn
                                                                                 : AKSaveRecoveryFit::Other;
    if (size < record.formerSize)
        return AKSaveRecoveryFit::Other;
    std::vector<char> buffer;
    bool pastCopy = false;
    for (size_t i = 0; i < record.formerHashes.size(); ++i) {
        unsigned long long const offset = i * record.piece;
        unsigned long long const length = std::min(record.piece, size - offset);
        if (!pastCopy && offset + length <= record.newSize && CommonLength(fd, copy, offset, length) == length)
            continue;
        buffer.resize(static_cast<size_t>(length));
        if (!ReadAt(fd, buffer.data(), buffer.size(), offset))
            return AKSaveRecoveryFit::Other;
        bool const former = Hash(buffer.data(), buffer.size()) == record.formerHashes[i];
        // The piece the copy stopped in begins with what it wrote.
        bool const stoppedIn = !pastCopy && offset < record.newSize &&
                               CommonLength(fd, copy, offset, std::min(length, record.newSize - offset)) > 0;
        if (!former && !stoppedIn)
            return AKSaveRecoveryFit::Other;
        pastCopy = true;
    }
    return AKSaveRecoveryFit::Torn;
}

bool AKSaveRecoveryHoldsFormer(int fd, AKSaveRecovery const& record)
{
    struct stat info;
    if (::fstat(fd, &info) != 0 || static_cast<unsigned long long>(info.st_size) != record.formerSize)
        return false;
    std::vector<char> buffer;
    for (size_t i = 0; i < record.formerHashes.size(); ++i) {
        unsigned long long const offset = i * record.piece;
        buffer.resize(static_cast<size_t>(std::min(record.piece, record.formerSize - offset)));
        if (!ReadAt(fd, buffer.data(), buffer.size(), offset) ||
            Hash(buffer.data(), buffer.size()) != record.formerHashes[i])
            return false;
    }
    return true;
}
