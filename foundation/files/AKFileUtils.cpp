#include "foundation/files/AKFileUtils.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/system/AKStatus.h"
#include "foundation/files/AKFileSystemText.h"

namespace {

bool CurrentFolder(std::string* folder)
{
    char buffer[4096];
    if (getcwd(buffer, sizeof buffer) == nullptr)
        return false;
    *folder = buffer;
    return true;
}

// Kinds: 0 exists, 1 readable, 2 writable, 3 executable.
bool TestEntry(AKFilePath const& path, bool isDirectory, int kind)
{
    static int const kAccessModes[] = {F_OK, R_OK, W_OK, X_OK};
    char system[kAKSystemPathMaxSize];
    struct stat info;
    if (!AKFileUtils::GetAsSystemPath(system, path, isDirectory) || stat(system, &info) != 0)
        return false;
    if (isDirectory ? !S_ISDIR(info.st_mode) : !S_ISREG(info.st_mode))
        return false;
    if (kind == 0)
        return true;
    return access(system, kAccessModes[kind]) == 0;
}

unsigned long long WholeSeconds(long long seconds)
{
    return seconds < 0 ? 0 : static_cast<unsigned long long>(seconds);
}

}  // namespace

bool AKFileUtils::GetAsSystemPath(char* buffer, AKFilePath const& path, bool isDirectory)
{
    // A folder and a file of the same text have the same system form; the
    // flag only says how the caller means to use it.
    (void)isDirectory;
    if (buffer == nullptr)
        return false;
    buffer[0] = '\0';
    if (path.IsEmpty())
        return false;
    // Every path reaches the system here: its escapes give back the name's
    // own bytes.
    std::string text = AKSystemTextFromEnginePathText(path.String());
    // A NUL byte would silently cut the path short and address another entry.
    if (text.empty() || text.find('\0') != std::string::npos)
        return false;
    if (text.front() != '/') {
        std::string folder;
        if (!CurrentFolder(&folder))
            return false;
        if (folder.back() != '/')
            folder += '/';
        text = folder + text;
    }
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    if (text.size() + 1 > kAKSystemPathMaxSize)
        return false;
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return true;
}

int AKFileUtils::GetFileInfo(AKFilePath const& path, unsigned long long* size, unsigned long long* created,
                             unsigned long long* modified)
{
    unsigned long long sizeValue = 0, createdValue = 0, modifiedValue = 0;
    int status = kAKErrorCantFindFile;
    char system[kAKSystemPathMaxSize];
    if (GetAsSystemPath(system, path, false)) {
        struct statx info;
        if (statx(AT_FDCWD, system, 0, STATX_BASIC_STATS | STATX_BTIME, &info) == 0) {
            if ((info.stx_mask & STATX_TYPE) && S_ISREG(info.stx_mode)) {
                sizeValue = info.stx_size;
                modifiedValue = WholeSeconds(info.stx_mtime.tv_sec);
                // File systems that keep no birth time report none: the
                // modification time stands in for it.
                createdValue = (info.stx_mask & STATX_BTIME) ? WholeSeconds(info.stx_btime.tv_sec) : modifiedValue;
                status = 0;
            }
        } else if (errno == ENOSYS) {
            struct stat fallback;
            if (stat(system, &fallback) == 0 && S_ISREG(fallback.st_mode)) {
                sizeValue = static_cast<unsigned long long>(fallback.st_size);
                modifiedValue = WholeSeconds(fallback.st_mtim.tv_sec);
                createdValue = modifiedValue;
                status = 0;
            }
        }
    }
    if (size)
        *size = sizeValue;
    if (created)
        *created = createdValue;
    if (modified)
        *modified = modifiedValue;
    return status;
}

bool AKFileUtils::FileExists(AKFilePath const& path) { return TestEntry(path, false, 0); }
bool AKFileUtils::FileIsReadable(AKFilePath const& path) { return TestEntry(path, false, 1); }
bool AKFileUtils::FileIsWritable(AKFilePath const& path) { return TestEntry(path, false, 2); }
bool AKFileUtils::FileIsExecutable(AKFilePath const& path) { return TestEntry(path, false, 3); }

bool AKFileUtils::DirExists(AKFilePath const& path) { return TestEntry(path, true, 0); }
bool AKFileUtils::DirIsReadable(AKFilePath const& path) { return TestEntry(path, true, 1); }
bool AKFileUtils::DirIsWritable(AKFilePath const& path) { return TestEntry(path, true, 2); }

namespace {

// The real path of the file's folder followed by its name: what names the
// file whether it exists or not. Empty when the folder cannot be resolved.
std::string RealFolderAndName(char const* system)
{
    std::string const text(system);
    size_t const slash = text.rfind('/');
    if (slash == std::string::npos)
        return std::string();
    std::string const folder = slash == 0 ? std::string("/") : text.substr(0, slash);
    char* const real = realpath(folder.c_str(), nullptr);
    if (real == nullptr)
        return std::string();
    std::string result(real);
    free(real);
    if (result.empty() || result.back() != '/')
        result.push_back('/');
    return result + text.substr(slash + 1);
}

}  // namespace

bool AKFileUtils::IsSameFile(AKFilePath const& first, AKFilePath const& second)
{
    if (first == second)
        return !first.IsEmpty();
    char a[kAKSystemPathMaxSize];
    char b[kAKSystemPathMaxSize];
    if (!GetAsSystemPath(a, first, false) || !GetAsSystemPath(b, second, false))
        return false;
    struct stat infoA;
    struct stat infoB;
    bool const hasA = stat(a, &infoA) == 0;
    bool const hasB = stat(b, &infoB) == 0;
    if (hasA && hasB)
        return infoA.st_dev == infoB.st_dev && infoA.st_ino == infoB.st_ino;
    if (hasA != hasB)
        return false;
    std::string const realA = RealFolderAndName(a);
    return !realA.empty() && realA == RealFolderAndName(b);
}

bool AKFileUtils::CreateDir(AKFilePath const& path)
{
    char system[kAKSystemPathMaxSize];
    if (!GetAsSystemPath(system, path, true))
        return false;
    int const made = mkdir(system, 07777);  // the process's umask applies
    int const error = errno;
    bool const exists = DirExists(path);
    // The look that follows a refused mkdir fails too, with its own reason
    // (no such folder): the caller tells mkdir's.
    if (!exists && made != 0)
        errno = error;
    return exists;
}

bool AKFileUtils::RemoveDir(AKFilePath const& path)
{
    char system[kAKSystemPathMaxSize];
    if (!GetAsSystemPath(system, path, true))
        return false;
    rmdir(system);
    return !DirExists(path);
}

bool AKFileUtils::RemoveFile(AKFilePath const& path)
{
    char system[kAKSystemPathMaxSize];
    return GetAsSystemPath(system, path, false) && remove(system) == 0;
}
