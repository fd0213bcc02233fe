#include "foundation/files/AKFileKinds.h"

#include "foundation/files/AKFileUtils.h"

#include <sys/stat.h>

char const* AKFileKindText(unsigned int mode)
{
    switch (mode & S_IFMT) {
    case S_IFREG:
        return "a regular file";
    case S_IFDIR:
        return "a folder";
    case S_IFIFO:
        return "a named pipe (FIFO)";
    case S_IFCHR:
        return "a character device";
    case S_IFBLK:
        return "a block device";
    case S_IFSOCK:
        return "a socket";
    default:
        return "a special file";
    }
}

char const* AKFileSpecialKindAt(AKFilePath const& path)
{
    char system[kAKSystemPathMaxSize];
    struct stat info;
    if (path.IsEmpty() || !AKFileUtils::GetAsSystemPath(system, path, false) || ::stat(system, &info) != 0)
        return nullptr;
    if (S_ISREG(info.st_mode) || S_ISDIR(info.st_mode))
        return nullptr;
    return AKFileKindText(info.st_mode);
}
