// Buffered disk files: one window of the file kept in memory.
//
// While a disk file is buffered the system's file offset is not used: the
// position lives in the file object and the window is read and written with
// pread and pwrite at explicit offsets. Requests inside the window cost no
// system call; a request outside it first writes back the window's dirty
// bytes, then reads a whole window from the position (or, for a run as
// large as the window, goes to the file directly). The rules of the
// unbuffered calls are kept: a read that finds too few bytes fails after
// moving over those it found, a position may lie past the end but never
// before the start, and a refused write is kAKErrorFileCantWrite with the
// system's reason.

#include "foundation/files/AKFile.h"

#include "foundation/system/AKLog.h"
#include "foundation/system/AKStatus.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr unsigned long long kMaxRequest = SSIZE_MAX;
constexpr unsigned long long kMaxOffset = static_cast<unsigned long long>(LLONG_MAX);

// Whether more than n bytes follow the position in a file of that size
// (a sum past the top of the range lies beyond any end).
bool IsBeyond(unsigned long long position, unsigned long long n, unsigned long long size)
{
    unsigned long long const end = position + n;
    return end < n || end >= size;
}

}  // namespace

int AKFile::SetBuffered(bool buffered)
{
    if (IsMemoryStream() || buffered == fBuffered)
        return 0;
    int status = 0;
    if (fFD != -1) {
        if (buffered) {
            errno = 0;
            off_t const offset = ::lseek(fFD, 0, SEEK_CUR);
            if (offset < 0)
                return AKLogErrorWithErrno(kAKErrorFileCantGetPos, "Can't get position in file \"%s\"", GetLogName());
            ResetBuffer(static_cast<unsigned long long>(offset));
        } else {
            // The system takes the position back.
            status = FlushWindow();
            errno = 0;
            if (::lseek(fFD, static_cast<off_t>(fBufferedPos), SEEK_SET) < 0 && status == 0)
                status = AKLogErrorWithErrno(kAKErrorFileCantSetPos, "Can't set position in file \"%s\"", GetLogName());
            ResetBuffer(0);
            std::vector<unsigned char>().swap(fWindow.bytes);
        }
    }
    fBuffered = buffered;
    return status;
}

int AKFile::Flush() const
{
    if (!fBuffered || fFD == -1)
        return 0;
    return FlushWindow();
}

void AKFile::ResetBuffer(unsigned long long position) const
{
    fWindow.Drop();
    fWindow.start = position;
    fBufferedPos = position;
}

int AKFile::FlushWindow() const
{
    if (!fWindow.IsDirty())
        return 0;
    unsigned char const* bytes = fWindow.bytes.data() + fWindow.dirtyBegin;
    unsigned long long offset = fWindow.start + fWindow.dirtyBegin;
    unsigned long long left = fWindow.dirtyEnd - fWindow.dirtyBegin;
    errno = 0;
    while (left > 0) {
        ssize_t const done =
            offset > kMaxOffset ? -1 : ::pwrite(fFD, bytes, static_cast<size_t>(left), static_cast<off_t>(offset));
        if (done <= 0) {
            if (offset > kMaxOffset)
                errno = EFBIG;
            // What the file holds is no longer known: nothing of the window
            // may be read back or written again.
            fWindow.Drop();
            return AKLogErrorWithErrno(kAKErrorFileCantWrite, "Can't write to file \"%s\"", GetLogName());
        }
        bytes += done;
        offset += static_cast<unsigned long long>(done);
        left -= static_cast<unsigned long long>(done);
    }
    fWindow.dirtyBegin = 0;
    fWindow.dirtyEnd = 0;
    return 0;
}

int AKFile::BufferedRead(void* data, unsigned long long size) const
{
    unsigned char* out = static_cast<unsigned char*>(data);
    while (size > 0) {
        if (fWindow.fill > 0 && fWindow.Holds(fBufferedPos)) {
            unsigned long long const at = fBufferedPos - fWindow.start;
            unsigned long long const part = std::min(size, fWindow.fill - at);
            std::memcpy(out, fWindow.bytes.data() + at, static_cast<size_t>(part));
            out += part;
            size -= part;
            fBufferedPos += part;
            continue;
        }
        int const status = FlushWindow();
        if (status != 0)
            return status;
        ResetBuffer(fBufferedPos);

        // A run as large as the window goes straight to the caller.
        bool const direct = size >= kAKFileBufferSize;
        if (!direct && fWindow.bytes.size() != kAKFileBufferSize)
            fWindow.bytes.resize(kAKFileBufferSize);
        unsigned char* const target = direct ? out : fWindow.bytes.data();
        unsigned long long const request = direct ? std::min(size, kMaxRequest) : kAKFileBufferSize;
        errno = 0;
        ssize_t const done = fBufferedPos > kMaxOffset
                                 ? -1
                                 : ::pread(fFD, target, static_cast<size_t>(request), static_cast<off_t>(fBufferedPos));
        if (done <= 0) {
            if (fBufferedPos > kMaxOffset)
                errno = EINVAL;
            return AKLogErrorWithErrno(kAKErrorFileCantRead, "Can't read in file \"%s\"", GetLogName());
        }
        if (direct) {
            out += done;
            size -= static_cast<unsigned long long>(done);
            fBufferedPos += static_cast<unsigned long long>(done);
        } else {
            fWindow.fill = static_cast<unsigned long long>(done);
        }
    }
    return 0;
}

int AKFile::BufferedWrite(void const* data, unsigned long long size)
{
    if (size == 0)
        return 0;
    if (fWindow.fill == 0)
        fWindow.start = fBufferedPos;
    // The bytes join the window when they follow on from what it holds and
    // fit in it; otherwise the window is written back and starts again here.
    // A file not open for writing refuses at once, as unbuffered: its bytes
    // go straight to the system.
    bool const large = size >= kAKFileBufferSize || (fMode & kAKFileModeOpenedForWrite) == 0;
    bool const joins = !large && fBufferedPos >= fWindow.start && fBufferedPos <= fWindow.End() &&
                       size <= kAKFileBufferSize - (fBufferedPos - fWindow.start);
    if (!joins) {
        int const status = FlushWindow();
        if (status != 0)
            return status;
        ResetBuffer(fBufferedPos);
    }

    unsigned char const* bytes = static_cast<unsigned char const*>(data);
    if (large) {
        // A run as large as the window goes straight to the file too.
        errno = 0;
        while (size > 0) {
            unsigned long long const request = std::min(size, kMaxRequest);
            ssize_t const done = fBufferedPos > kMaxOffset ? -1
                                                           : ::pwrite(fFD, bytes, static_cast<size_t>(request),
                                                                      static_cast<off_t>(fBufferedPos));
            if (done <= 0) {
                if (fBufferedPos > kMaxOffset)
                    errno = EFBIG;
                return AKLogErrorWithErrno(kAKErrorFileCantWrite, "Can't write to file \"%s\"", GetLogName());
            }
            bytes += done;
            size -= static_cast<unsigned long long>(done);
            fBufferedPos += static_cast<unsigned long long>(done);
        }
        fWindow.start = fBufferedPos;
        return 0;
    }

    if (fWindow.bytes.size() != kAKFileBufferSize)
        fWindow.bytes.resize(kAKFileBufferSize);
    unsigned long long const at = fBufferedPos - fWindow.start;
    std::memcpy(fWindow.bytes.data() + at, bytes, static_cast<size_t>(size));
    if (fWindow.IsDirty()) {
        fWindow.dirtyBegin = std::min(fWindow.dirtyBegin, at);
        fWindow.dirtyEnd = std::max(fWindow.dirtyEnd, at + size);
    } else {
        fWindow.dirtyBegin = at;
        fWindow.dirtyEnd = at + size;
    }
    fWindow.fill = std::max(fWindow.fill, at + size);
    fBufferedPos += size;
    return 0;
}

bool AKFile::BufferedSize(unsigned long long* size) const
{
    errno = 0;
    struct stat info;
    if (::fstat(fFD, &info) != 0)
        return false;
    *size = static_cast<unsigned long long>(info.st_size);
    if (fWindow.fill > 0)
        *size = std::max(*size, fWindow.End());
    return true;
}

int AKFile::BufferedSeek(long long offset, AKFileWhence whence) const
{
    unsigned long long base = 0;
    if (whence == kAKFileWhenceCurrent) {
        base = fBufferedPos;
    } else if (whence == kAKFileWhenceEnd) {
        if (!BufferedSize(&base))
            return AKLogErrorWithErrno(kAKErrorFileCantSetPos, "Can't set position in file \"%s\"", GetLogName());
    }
    // The system's rules: past the end is allowed, before the start or
    // beyond the signed range is not.
    long long target = 0;
    bool const overflows = base > kMaxOffset || __builtin_add_overflow(static_cast<long long>(base), offset, &target);
    if (overflows || target < 0) {
        errno = overflows ? EOVERFLOW : EINVAL;
        return AKLogErrorWithErrno(kAKErrorFileCantSetPos, "Can't set position in file \"%s\"", GetLogName());
    }
    fBufferedPos = static_cast<unsigned long long>(target);
    return 0;
}

bool AKFile::BufferedIsEndOfFile(unsigned long long n) const
{
    // Bytes the window holds are in the file: no need to ask the system.
    if (fWindow.fill > 0 && fWindow.Holds(fBufferedPos) && !IsBeyond(fBufferedPos, n, fWindow.End()))
        return false;
    unsigned long long size = 0;
    if (!BufferedSize(&size))
        return true;
    return IsBeyond(fBufferedPos, n, size);
}
