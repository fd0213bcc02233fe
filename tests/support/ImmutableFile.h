#pragma once

// A file that nobody may write, rename over or remove, root included (the
// tests run as root, for whom permissions refuse nothing), for as long as
// the object lives: its immutable attribute, where the file system keeps it
// and the process may set it. Cleared at the end, so that the test's folder
// can be removed.

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

class ImmutableFile
{
public:
    ImmutableFile() = default;
    ImmutableFile(ImmutableFile const&) = delete;
    ImmutableFile& operator=(ImmutableFile const&) = delete;
    ~ImmutableFile() { Clear(); }

    // Makes the file (which exists) immutable: 0, or the system's reason.
    int Set(std::string const& path)
    {
        Clear();
        int const error = SetAttribute(path, true);
        if (error == 0)
            mPath = path;
        return error;
    }

    // Makes the file writable again: 0, or the system's reason.
    int Clear()
    {
        int const error = mPath.empty() ? 0 : SetAttribute(mPath, false);
        mPath.clear();
        return error;
    }

private:
    static int SetAttribute(std::string const& path, bool on)
    {
        int const fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            return errno;
        int flags = 0;
        int error = 0;
        if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0) {
            error = errno;
        } else {
            flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
            if (::ioctl(fd, FS_IOC_SETFLAGS, &flags) != 0)
                error = errno;
        }
        ::close(fd);
        return error;
    }

    std::string mPath;
};
