#pragma once

// A folder in which nothing can be made, even by root (the tests run as
// root, for whom permissions refuse nothing), for as long as the object
// lives. Two ways, the first that works:
// - a read-only bind mount of the folder on itself, where the test program
//   has a mount namespace of its own (JackPrivateShm.h): the program under
//   test, started from the test, inherits it; the machine never sees it;
// - the immutable attribute (chattr +i), where the file system keeps it
//   and the process may set it.
// Both are undone at the end, so that the test's folder can be removed.

#include "tests/support/JackPrivateShm.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

class UnwritableFolder
{
public:
    UnwritableFolder() = default;
    UnwritableFolder(UnwritableFolder const&) = delete;
    UnwritableFolder& operator=(UnwritableFolder const&) = delete;
    ~UnwritableFolder() { Release(); }

    // Makes the folder (which exists) unwritable; false with the reasons
    // each way failed.
    bool Lock(std::string const& folder, std::string* reason)
    {
        Release();
        mFolder = folder;
        std::string why;
        if (!JackPrivateShm::IsOwn()) {
            why = "no mount namespace of the test's own (" + JackPrivateShm::Reason() + ")";
        } else if (mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) != 0) {
            why = std::string("no bind mount: ") + std::strerror(errno);
        } else if (mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
            why = std::string("no read-only remount: ") + std::strerror(errno);
            umount2(folder.c_str(), MNT_DETACH);
        } else {
            mMounted = true;
        }
        if (!mMounted) {
            int const error = SetImmutable(true);
            if (error == 0)
                mImmutable = true;
            else
                why += std::string("; no immutable attribute: ") + std::strerror(error);
        }
        // The lock is proven: root cannot make a folder there.
        if ((mMounted || mImmutable) && Refuses())
            return true;
        if (mMounted || mImmutable)
            why += "; a folder could still be made in it";
        Release();
        *reason = why;
        return false;
    }

    // The system's reason for refusing a folder made there (while locked).
    int Refusal() const { return mRefusal; }

    void Release()
    {
        if (mMounted)
            umount2(mFolder.c_str(), MNT_DETACH);
        if (mImmutable)
            SetImmutable(false);
        mMounted = mImmutable = false;
    }

private:
    // The folder's immutable attribute set or cleared; 0 or the error.
    int SetImmutable(bool on) const
    {
        int const fd = open(mFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            return errno;
        int flags = 0;
        int error = 0;
        if (ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0) {
            error = errno;
        } else {
            flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
            if (ioctl(fd, FS_IOC_SETFLAGS, &flags) != 0)
                error = errno;
        }
        close(fd);
        return error;
    }

    bool Refuses()
    {
        std::string const probe = mFolder + "/.probe";
        if (mkdir(probe.c_str(), 0755) == 0) {
            rmdir(probe.c_str());
            return false;
        }
        mRefusal = errno;
        return true;
    }

    std::string mFolder;
    bool mMounted = false;
    bool mImmutable = false;
    int mRefusal = 0;
};
