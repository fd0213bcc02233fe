// Saving a whole file through a hidden file renamed over it.
//
// Hidden files are named
//     ".orvel-saving-<process id>-<number>-<target name>"
// where the number tells apart the saves of one process. When that would be
// too long for a file name, the target name is replaced by "#" and sixteen
// hexadecimal digits of its hash. Every save holds an exclusive lock (flock)
// on its hidden file from creation to rename, so a hidden file nobody holds
// is one whose save has ended. A save first removes the hidden files of its
// own target that are left over: not locked, and either their process is
// gone (kill answers ESRCH) or nothing has written to them for an hour (the
// process id was reused, or the folder is shared with another machine whose
// processes this one cannot see). The age bound also covers the instant
// between a file's creation and its lock.
//
// A path that is a symbolic link is followed to the file it names (through
// every link of a chain), and that file is saved in its own folder: the link
// stays a link. A file with several hard links keeps its inode, or the other
// names would keep the old content, and the copy into it can be cut short.
// The copy is journalled by the recovery copy, one name for each target:
//     ".orvel-recovery-<target name>"
// (or the hashed form). With the target locked (flock, so that two saves
// never copy into it at once), the complete, synced new content is renamed
// to that name, over any older one, and the folder synced; the content is
// then copied into the target, which is cut to its new size and synced, and
// only then is the recovery copy removed. A recovery copy therefore always
// holds the content of a save whole, and exists exactly while that save
// may have left the target partly written. Every open of a saved file
// completes such a save first (AKFileCompleteInterruptedSave), and every
// save that ends removes it, so the file reads old or new, whole, whatever
// moment the save was killed at. A save that replaces the file by a rename
// while a recovery copy is there renames its content to the recovery name
// first, then that name over the file: one rename, whichever was cut.
//
// The recovery copies of the former naming,
//     ".orvel-recovery-<process id>-<number>-<target name>",
// were never read; a save that ends removes those of its target.

#include "foundation/files/AKFileReplacement.h"

#include "foundation/files/AKFileSystemText.h"
#include "foundation/files/AKSettingsSaves.h"
#include "foundation/files/AKFileUtils.h"
#include "foundation/system/AKLog.h"
#include "foundation/system/AKStatus.h"
#include "foundation/system/AKSys.h"
#include "foundation/system/AKUserNotices.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr char kHiddenPrefix[] = ".orvel-saving-";
constexpr char kRecoveryPrefix[] = ".orvel-recovery-";
// As many links as the system follows in one path.
constexpr int kMaxLinksFollowed = 40;
constexpr size_t kCopyChunk = 1u << 20;
constexpr size_t kHiddenPrefixLength = sizeof(kHiddenPrefix) - 1;
// The prefix and two numbers of at most ten digits, each followed by "-".
constexpr size_t kHiddenNameOverhead = kHiddenPrefixLength + 2 * (10 + 1);
constexpr unsigned int kMaxNumberDigits = 10;
constexpr time_t kLeftOverAfterSeconds = 60 * 60;
// How long a save or an open waits for another save copying into the same
// file: 10 ms a step, a minute in all.
constexpr useconds_t kLockStepMicros = 10 * 1000;
constexpr int kLockSteps = 6000;
constexpr int kCreateAttempts = 100;
// Linux writes at most about 2 GiB in one call.
constexpr unsigned long long kMaxWriteChunk = 1ull << 30;

// A descriptor closed when it goes out of scope.
class ScopedDescriptor
{
public:
    explicit ScopedDescriptor(int fd = -1) : mFD(fd) {}
    ~ScopedDescriptor()
    {
        if (mFD >= 0)
            ::close(mFD);
    }
    ScopedDescriptor(ScopedDescriptor const&) = delete;
    ScopedDescriptor& operator=(ScopedDescriptor const&) = delete;

    void Reset(int fd)
    {
        if (mFD >= 0)
            ::close(mFD);
        mFD = fd;
    }
    int Get() const { return mFD; }
    bool IsValid() const { return mFD >= 0; }
    // Gives the descriptor away, no longer closed here.
    int Release()
    {
        int const fd = mFD;
        mFD = -1;
        return fd;
    }

private:
    int mFD;
};

// --- Hidden names ---

// Tells apart the saves of this process.
std::atomic<unsigned int> sNumber{0};

// "#" and the 64-bit FNV-1a hash of the name in hexadecimal.
std::string HashedTargetName(std::string const& name)
{
    unsigned long long hash = 14695981039346656037ull;
    for (unsigned char c : name) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    char text[24];
    std::snprintf(text, sizeof text, "#%016llx", hash);
    return text;
}

std::string HiddenName(std::string const& targetTag, unsigned int number, char const* prefix = kHiddenPrefix)
{
    char numbers[32];
    std::snprintf(numbers, sizeof numbers, "%d-%u-", static_cast<int>(::getpid()), number);
    return prefix + std::string(numbers) + targetTag;
}

// Reads 1 to 10 decimal digits followed by "-".
bool ReadNumber(char const** p, unsigned long long* number)
{
    unsigned int digits = 0;
    *number = 0;
    for (; **p >= '0' && **p <= '9'; ++*p) {
        if (++digits > kMaxNumberDigits)
            return false;
        *number = *number * 10 + static_cast<unsigned long long>(**p - '0');
    }
    if (digits == 0 || **p != '-')
        return false;
    ++*p;
    return true;
}

// Whether the entry is a hidden file of a save of the target (by its name or
// its hashed name), and that save's process id.
bool IsHiddenFileOf(char const* entry, std::string const& name, std::string const& hashed, pid_t* pid,
                    char const* prefix = kHiddenPrefix)
{
    size_t const prefixLength = std::strlen(prefix);
    if (std::strncmp(entry, prefix, prefixLength) != 0)
        return false;
    char const* p = entry + prefixLength;
    unsigned long long process = 0;
    unsigned long long number = 0;
    if (!ReadNumber(&p, &process) || !ReadNumber(&p, &number) || process == 0 || process > INT_MAX)
        return false;
    if (name != p && hashed != p)
        return false;
    *pid = static_cast<pid_t>(process);
    return true;
}

// --- Left-over hidden files ---

void RemoveIfLeftOver(int folder, char const* entry, pid_t pid)
{
    ScopedDescriptor fd(::openat(folder, entry, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat info;
    if (!fd.IsValid() || ::fstat(fd.Get(), &info) != 0 || !S_ISREG(info.st_mode))
        return;
    // A save in progress holds the lock; a file system without locks has
    // only the other two tests.
    if (::flock(fd.Get(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK)
        return;
    bool const processGone = ::kill(pid, 0) != 0 && errno == ESRCH;
    bool const untouched = std::time(nullptr) - info.st_mtime > kLeftOverAfterSeconds;
    if (!processGone && !untouched)
        return;
    // The name must still be the file examined.
    struct stat named;
    if (::fstatat(folder, entry, &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == info.st_dev &&
        named.st_ino == info.st_ino)
        ::unlinkat(folder, entry, 0);
}

// Removing left-overs is a courtesy: nothing here fails the save. The
// recovery copies of the former naming are listed for the end of the save.
void RemoveLeftOverHiddenFiles(int folder, std::string const& name, std::vector<std::string>* formerRecoveries)
{
    int listing = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0)
        return;
    DIR* dir = ::fdopendir(listing);
    if (dir == nullptr) {
        ::close(listing);
        return;
    }
    std::string const hashed = HashedTargetName(name);
    std::vector<std::pair<std::string, pid_t>> found;
    while (dirent* entry = ::readdir(dir)) {
        pid_t pid = 0;
        if (IsHiddenFileOf(entry->d_name, name, hashed, &pid))
            found.emplace_back(entry->d_name, pid);
        else if (IsHiddenFileOf(entry->d_name, name, hashed, &pid, kRecoveryPrefix))
            formerRecoveries->emplace_back(entry->d_name);
    }
    // A name of the former form may be the recovery copy of another file,
    // whose own name begins with two numbers ("12-3-doc" beside "doc").
    for (size_t i = 0; i < formerRecoveries->size();) {
        struct stat info;
        char const* const target = (*formerRecoveries)[i].c_str() + sizeof(kRecoveryPrefix) - 1;
        if (::fstatat(folder, target, &info, AT_SYMLINK_NOFOLLOW) == 0)
            formerRecoveries->erase(formerRecoveries->begin() + static_cast<std::ptrdiff_t>(i));
        else
            ++i;
    }
    ::closedir(dir);
    for (auto const& hidden : found)
        RemoveIfLeftOver(folder, hidden.first.c_str(), hidden.second);
}

// --- Symbolic links ---

// Follows the symbolic links of a chain from `path` (absolute, without a
// trailing "/") to the path of what the last one names, which may not exist
// yet. Links in the folders on the way are left to the system.
bool ResolveLinkChain(std::string const& path, std::string* resolved)
{
    *resolved = path;
    for (int followed = 0;; ++followed) {
        struct stat info;
        if (::lstat(resolved->c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            return true;
        if (followed == kMaxLinksFollowed) {
            errno = ELOOP;
            return false;
        }
        char target[PATH_MAX];
        ssize_t const length = ::readlink(resolved->c_str(), target, sizeof target - 1);
        if (length <= 0)
            return false;
        std::string text(target, static_cast<size_t>(length));
        while (text.size() > 1 && text.back() == '/')
            text.pop_back();
        if (text[0] != '/') {
            size_t const slash = resolved->rfind('/');
            text = resolved->substr(0, slash + 1) + text;
        }
        *resolved = text;
    }
}

// --- Files with several links ---

// Copies the whole content of `from` into `to` from its start, cuts `to` to
// that size and syncs it.
bool CopyContentInto(int from, int to)
{
    struct stat info;
    if (::fstat(from, &info) != 0)
        return false;
    std::vector<char> buffer(kCopyChunk);
    off_t offset = 0;
    while (offset < info.st_size) {
        ssize_t const got = ::pread(from, buffer.data(), buffer.size(), offset);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            if (got == 0)
                errno = EIO;
            return false;
        }
        for (ssize_t done = 0; done < got;) {
            ssize_t const put = ::pwrite(to, buffer.data() + done, static_cast<size_t>(got - done), offset + done);
            if (put < 0 && errno == EINTR)
                continue;
            if (put <= 0)
                return false;
            done += put;
        }
        offset += got;
    }
    return ::ftruncate(to, info.st_size) == 0 && ::fsync(to) == 0;
}

// --- Recovery copies ---

// The recovery copy of the target: its plain name, or the hashed one for a
// name too long for that.
std::string RecoveryName(std::string const& name, bool hashed)
{
    return kRecoveryPrefix + (hashed ? HashedTargetName(name) : name);
}

// The name of the recovery copy of the target in the folder; empty for none.
std::string ExistingRecovery(int folder, std::string const& name)
{
    for (bool hashed : {false, true}) {
        std::string const recovery = RecoveryName(name, hashed);
        struct stat info;
        if (recovery.size() <= NAME_MAX && ::fstatat(folder, recovery.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(info.st_mode))
            return recovery;
    }
    return std::string();
}

// A save that ended leaves no recovery copy of its target; nor does an open
// that completed one.
void RemoveRecoveries(int folder, std::string const& name)
{
    for (bool hashed : {false, true}) {
        std::string const recovery = RecoveryName(name, hashed);
        struct stat info;
        if (recovery.size() <= NAME_MAX && ::fstatat(folder, recovery.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(info.st_mode))
            ::unlinkat(folder, recovery.c_str(), 0);
    }
}

// Renames the synced file to the recovery name, over an older recovery copy.
bool RenameToRecovery(int folder, std::string const& from, std::string const& name, std::string* recovery)
{
    *recovery = RecoveryName(name, false);
    errno = 0;
    if (recovery->size() <= NAME_MAX && ::renameat(folder, from.c_str(), folder, recovery->c_str()) == 0)
        return true;
    if (recovery->size() <= NAME_MAX && errno != ENAMETOOLONG)
        return false;
    *recovery = RecoveryName(name, true);
    errno = 0;
    return ::renameat(folder, from.c_str(), folder, recovery->c_str()) == 0;
}

// Holds the target's lock: the saves that copy into a file and the opens
// that complete such a copy take it in turn. Waits for one in progress, a
// minute at most; a file system without locks is not waited on.
bool LockTarget(int fd)
{
    for (int step = 0;; ++step) {
        errno = 0;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            return true;
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK)
            return true;
        if (step == kLockSteps) {
            errno = EWOULDBLOCK;
            return false;
        }
        ::usleep(kLockStepMicros);
    }
}

// The folder (its system path) and the name of the file a path saves to:
// the end of its chain of symbolic links. Nothing is logged.
bool LocateTarget(AKFilePath const& path, std::string* folderPath, std::string* name)
{
    char targetPath[kAKSystemPathMaxSize];
    errno = 0;
    if (path.HasDirectorySyntax() || !AKFileUtils::GetAsSystemPath(targetPath, path, false))
        return false;
    // The system form is absolute and has no trailing "/".
    std::string resolved;
    errno = 0;
    if (!ResolveLinkChain(targetPath, &resolved))
        return false;
    size_t const slash = resolved.rfind('/');
    *name = resolved.substr(slash + 1);
    *folderPath = slash == 0 ? std::string("/") : resolved.substr(0, slash);
    if (name->empty() || *name == "." || *name == "..") {
        errno = EINVAL;
        return false;
    }
    return true;
}

std::string InFolder(std::string const& folderPath, std::string const& name)
{
    return (folderPath == "/" ? std::string() : folderPath) + "/" + name;
}

// The engine path of a file beside the target.
AKFilePath EnginePathOf(std::string const& folderPath, std::string const& name)
{
    AKString text;
    AKEngineTextFromSystemText(InFolder(folderPath, name), &text);
    return AKFilePath(text);
}

// Tells the person (on the main thread; the log only elsewhere).
void Tell(std::string const& text)
{
    if (AKSys::IsMainThread())
        AKUserNotices::sShared.Add(AKString(text.c_str()));
}

// --- Steps of a save ---

// The file being replaced: whether there is one to take the owner and the
// permission bits from (a symbolic link gives only the bits of its file).
struct Replaced {
    bool exists = false;
    bool keepOwner = false;
    struct stat info;
};

int ExamineTarget(int folder, std::string const& name, AKFilePath const& path, Replaced* replaced)
{
    if (::fstatat(folder, name.c_str(), &replaced->info, AT_SYMLINK_NOFOLLOW) != 0)
        return 0;
    if (S_ISDIR(replaced->info.st_mode)) {
        errno = EISDIR;
        return AKLogErrorWithErrno(kAKErrorFileCantWrite, "Can't replace file \"%s\"", path.c_str());
    }
    replaced->keepOwner = S_ISREG(replaced->info.st_mode);
    if (S_ISLNK(replaced->info.st_mode) && ::fstatat(folder, name.c_str(), &replaced->info, 0) != 0)
        return 0;
    replaced->exists = S_ISREG(replaced->info.st_mode);
    replaced->keepOwner = replaced->keepOwner && replaced->exists;
    return 0;
}

// Creates the hidden file exclusively, never through a link, and locks it.
// It starts readable by its owner only when it is to take a file's bits.
int CreateHiddenFile(int folder, std::string const& name, AKFilePath const& path, bool restricted, ScopedDescriptor* fd,
                     std::string* hiddenName)
{
    std::string tag = kHiddenNameOverhead + name.size() <= NAME_MAX ? name : HashedTargetName(name);
    for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
        *hiddenName = HiddenName(tag, sNumber.fetch_add(1));
        errno = 0;
        // Readable too: it may have to be copied into a file with several links.
        fd->Reset(::openat(folder, hiddenName->c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                           restricted ? 0600 : 0666));
        if (fd->IsValid()) {
            ::flock(fd->Get(), LOCK_EX | LOCK_NB);
            return 0;
        }
        // A file system with shorter names than usual.
        if (errno == ENAMETOOLONG && tag == name)
            tag = HashedTargetName(name);
        else if (errno != EEXIST)
            break;
    }
    return AKLogErrorWithErrno(kAKErrorFileCantOpen, "Can't create file \"%s\"", path.c_str());
}

// Owner and group where the process may give them (a user may still give a
// group of their own), then the permission bits without set-user-ID and
// set-group-ID. Failures leave the file to its creator, readable by it only.
void TakeOverOwnerAndMode(int fd, Replaced const& replaced)
{
    struct stat const& info = replaced.info;
    if (replaced.keepOwner && (info.st_uid != ::geteuid() || info.st_gid != ::getegid())) {
        if (::fchown(fd, info.st_uid, info.st_gid) != 0)
            (void)::fchown(fd, static_cast<uid_t>(-1), info.st_gid);
    }
    ::fchmod(fd, info.st_mode & 07777 & ~static_cast<mode_t>(S_ISUID | S_ISGID));
}

bool WriteAll(int fd, void const* data, unsigned long long size)
{
    char const* bytes = static_cast<char const*>(data);
    while (size > 0) {
        size_t const chunk = static_cast<size_t>(size < kMaxWriteChunk ? size : kMaxWriteChunk);
        errno = 0;
        ssize_t const written = ::write(fd, bytes, chunk);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes += written;
        size -= static_cast<unsigned long long>(written);
    }
    return true;
}

// Whether the hidden name still leads to the file written.
bool StillNamesFile(int folder, std::string const& hiddenName, int fd)
{
    struct stat written, named;
    errno = 0;
    return ::fstat(fd, &written) == 0 && ::fstatat(folder, hiddenName.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
           written.st_dev == named.st_dev && written.st_ino == named.st_ino;
}

// The reason of this thread's last failed save, for the person's alert.
thread_local int tLastFailureReason = 0;

// Every failure of a save is noted for the settings files, with the reason
// the system gave (the log keeps errno for its caller).
int NoteIfFailed(AKFilePath const& path, int status)
{
    if (status != 0) {
        if (errno != 0)
            tLastFailureReason = errno;
        AKSettingsSaves::sShared.NoteFailedSave(path, status, errno);
    }
    return status;
}

}  // namespace

int AKFileReplaceContent(AKFilePath const& path, void const* data, unsigned long long size)
{
    AKFileReplacement replacement;
    int status = replacement.Begin(path);
    if (status == 0)
        status = replacement.Write(data, size);
    if (status == 0)
        status = replacement.Commit();
    return status;
}

int AKFileGetLastSaveFailureReason() { return tLastFailureReason; }

void AKFileForgetLastSaveFailure() { tLastFailureReason = 0; }

int AKFileCheckCanReplace(AKFilePath const& path)
{
    AKFileReplacement replacement;
    return replacement.Begin(path);
}

// --- AKFileReplacement ---

AKFileReplacement::~AKFileReplacement() { Abandon(); }

int AKFileReplacement::Begin(AKFilePath const& path)
{
    if (IsBegun())
        return AKLogError(-1, "Can't replace file \"%s\" twice at once", path.c_str());
    errno = 0;
    return NoteIfFailed(path, BeginReplacing(path));
}

int AKFileReplacement::BeginReplacing(AKFilePath const& path)
{
    // A link is saved through: the file it names is the one replaced, in
    // its own folder.
    std::string folderPath;
    std::string name;
    if (!LocateTarget(path, &folderPath, &name))
        return AKLogErrorWithErrno(kAKErrorFileCantOpen, "Can't open file \"%s\"", path.c_str());

    errno = 0;
    ScopedDescriptor folder(::open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.IsValid())
        return AKLogErrorWithErrno(kAKErrorFileCantOpen, "Can't open file \"%s\"", path.c_str());

    Replaced replaced;
    int status = ExamineTarget(folder.Get(), name, path, &replaced);
    if (status != 0)
        return status;
    std::vector<std::string> formerRecoveries;
    RemoveLeftOverHiddenFiles(folder.Get(), name, &formerRecoveries);

    // The descriptor stays open, and the lock held, until the rename is done.
    ScopedDescriptor fd;
    std::string hiddenName;
    status = CreateHiddenFile(folder.Get(), name, path, replaced.exists, &fd, &hiddenName);
    if (status != 0)
        return status;
    if (replaced.exists)
        TakeOverOwnerAndMode(fd.Get(), replaced);
    // The hidden name holds the target's own bytes, so it has an engine path
    // whenever the target has one.
    mPath = path;
    mHiddenPath = EnginePathOf(folderPath, hiddenName);
    mFormerRecoveries = std::move(formerRecoveries);
    mHiddenName = hiddenName;
    mName = name;
    mFolder = folder.Release();
    mFD = fd.Release();
    return 0;
}

int AKFileReplacement::Write(void const* data, unsigned long long size)
{
    if (!IsBegun())
        return AKLogError(kAKErrorFileCantWrite, "Can't write to file \"%s\"", mPath.c_str());
    if (!WriteAll(mFD, data, size))
        return NoteIfFailed(mPath,
                            AKLogErrorWithErrno(kAKErrorFileCantWrite, "Can't write to file \"%s\"", mPath.c_str()));
    return 0;
}

int AKFileReplacement::Commit()
{
    if (!IsBegun())
        return AKLogError(kAKErrorFileCantWrite, "Can't replace file \"%s\"", mPath.c_str());
    int status = 0;
    bool removeHidden = true;
    errno = 0;
    if (::fsync(mFD) != 0)
        status = AKLogErrorWithErrno(kAKErrorFileCantWrite, "Can't write to file \"%s\"", mPath.c_str());
    // Another process may have put something else under the hidden name.
    if (status == 0 && !StillNamesFile(mFolder, mHiddenName, mFD)) {
        removeHidden = false;
        status = AKLogErrorWithErrno(kAKErrorFileCantWrite, "Can't replace file \"%s\"", mPath.c_str());
    }
    // A file with several names keeps its inode; any other is replaced.
    struct stat target;
    bool const linked = status == 0 && ::fstatat(mFolder, mName.c_str(), &target, AT_SYMLINK_NOFOLLOW) == 0 &&
                        S_ISREG(target.st_mode) && target.st_nlink > 1;
    if (linked) {
        removeHidden = false;
        status = CopyIntoLinkedFile();
    } else if (status == 0) {
        status = RenameOverTarget(&removeHidden);
    }
    if (removeHidden)
        ::unlinkat(mFolder, mHiddenName.c_str(), 0);
    if (status == 0) {
        for (std::string const& former : mFormerRecoveries)
            ::unlinkat(mFolder, former.c_str(), 0);
    }
    // The rename lasts through a power loss only once the folder is synced.
    // Some file systems cannot sync a folder (EINVAL): nothing more to do there.
    if (status == 0) {
        errno = 0;
        if (::fsync(mFolder) != 0 && errno != EINVAL)
            status = AKLogErrorWithErrno(kAKErrorFileCantWrite, "Can't write to file \"%s\"", mPath.c_str());
    }
    int const reason = errno;
    Close();
    errno = reason;
    return NoteIfFailed(mPath, status);
}

int AKFileReplacement::RenameOverTarget(bool* hiddenLeft)
{
    // A recovery copy beside the target tells that a save was cut short
    // while copying into it: the target may be partly written, and the next
    // open completes it from that copy. The new content takes that name
    // first, so a save killed between the two renames leaves it to the open.
    std::string const recovery = ExistingRecovery(mFolder, mName);
    std::string const& from = recovery.empty() ? mHiddenName : recovery;
    errno = 0;
    if (!recovery.empty() && ::renameat(mFolder, mHiddenName.c_str(), mFolder, recovery.c_str()) != 0)
        return AKLogErrorWithErrno(kAKErrorFileCantWrite, "Can't replace file \"%s\"", mPath.c_str());
    *hiddenLeft = false;
    errno = 0;
    if (::renameat(mFolder, from.c_str(), mFolder, mName.c_str()) != 0) {
        *hiddenLeft = recovery.empty();
        return AKLogErrorWithErrno(kAKErrorFileCantWrite, "Can't replace file \"%s\"", mPath.c_str());
    }
    RemoveRecoveries(mFolder, mName);
    return 0;
}

int AKFileReplacement::CopyIntoLinkedFile()
{
    errno = 0;
    ScopedDescriptor target(
        ::openat(mFolder, mName.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat info;
    if (!target.IsValid() || ::fstat(target.Get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        if (target.IsValid())
            errno = EISDIR;
        int const status = AKLogErrorWithErrno(kAKErrorFileCantWrite, "Can't replace file \"%s\"", mPath.c_str());
        ::unlinkat(mFolder, mHiddenName.c_str(), 0);
        return status;
    }
    // One copy into the file at a time, this process's threads included.
    if (!LockTarget(target.Get())) {
        int const status = AKLogErrorWithErrno(
            kAKErrorFileCantWrite, "Can't replace file \"%s\": another save of it does not end", mPath.c_str());
        ::unlinkat(mFolder, mHiddenName.c_str(), 0);
        return status;
    }

    // The hidden file, synced, becomes the recovery copy before the target
    // is touched, over the copy of an older save cut short.
    std::string recoveryName;
    if (!RenameToRecovery(mFolder, mHiddenName, mName, &recoveryName)) {
        int const status = AKLogErrorWithErrno(kAKErrorFileCantWrite, "Can't replace file \"%s\"", mPath.c_str());
        ::unlinkat(mFolder, mHiddenName.c_str(), 0);
        return status;
    }
    errno = 0;
    if (::fsync(mFolder) != 0 && errno != EINVAL) {
        int const status = AKLogErrorWithErrno(kAKErrorFileCantWrite, "Can't write to file \"%s\"", mPath.c_str());
        ::unlinkat(mFolder, recoveryName.c_str(), 0);
        return status;
    }

    errno = 0;
    if (!CopyContentInto(mFD, target.Get())) {
        // The file may be partly written: the recovery copy stays for the next open.
        return AKLogErrorWithErrno(kAKErrorFileCantWrite,
                                   "Can't write to file \"%s\"; its new content is kept whole in \"%s\" beside it, "
                                   "which completes it when it is next opened",
                                   mPath.c_str(), recoveryName.c_str());
    }
    RemoveRecoveries(mFolder, mName);
    return 0;
}

void AKFileReplacement::Abandon()
{
    if (!IsBegun())
        return;
    // Only the file this replacement made goes.
    if (StillNamesFile(mFolder, mHiddenName, mFD))
        ::unlinkat(mFolder, mHiddenName.c_str(), 0);
    Close();
}

void AKFileReplacement::Close()
{
    ::close(mFD);
    ::close(mFolder);
    mFD = -1;
    mFolder = -1;
    mHiddenPath.Clear();
    mHiddenName.clear();
    mName.clear();
    mFormerRecoveries.clear();
}

// --- Opens after a save cut short ---

int AKFileCompleteInterruptedSave(AKFilePath const& path, AKFilePath* readInstead)
{
    if (readInstead != nullptr)
        readInstead->Clear();
    int const callerErrno = errno;
    std::string folderPath;
    std::string name;
    ScopedDescriptor folder;
    std::string recovery;
    if (LocateTarget(path, &folderPath, &name))
        folder.Reset(::open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.IsValid())
        recovery = ExistingRecovery(folder.Get(), name);
    if (recovery.empty()) {
        errno = callerErrno;
        return 0;
    }

    // The file was removed or replaced by another kind since: nothing to complete.
    struct stat info;
    if (::fstatat(folder.Get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode)) {
        errno = callerErrno;
        return 0;
    }
    AKFilePath const recoveryPath = EnginePathOf(folderPath, recovery);
    // Where the file can't be completed, the person reads the copy, told so.
    auto const readCopy = [&](char const* why) {
        int const reason = errno;
        // Not an error line: opens that probe mute those, and this must be seen.
        AKLog("# FILES Warning: The last save of \"%s\" was cut short and the file can't be completed (%s: %s): "
              "the whole content of that save is read from \"%s\" beside it.\n",
              path.c_str(), why, AKGetErrnoText(reason), recoveryPath.c_str());
        Tell(std::string("The last save of \"") + path.c_str() +
             "\" was cut short, and the file can't be completed now. Its whole content, as saved, is opened from "
             "the copy kept beside it:\n\"" +
             recoveryPath.c_str() + "\"");
        if (readInstead != nullptr)
            *readInstead = recoveryPath;
        errno = callerErrno;
        return kAKErrorFileCantWrite;
    };

    bool completed = false;
    errno = 0;
    if (info.st_nlink <= 1) {
        // A file of one name is replaced by its copy whole.
        completed = ::renameat(folder.Get(), recovery.c_str(), folder.Get(), name.c_str()) == 0;
        // Another open (a thread reading the sound, say) completed it first.
        if (!completed && errno == ENOENT) {
            errno = callerErrno;
            return 0;
        }
        if (!completed)
            return readCopy("the copy can't take its name");
    } else {
        ScopedDescriptor target(
            ::openat(folder.Get(), name.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        if (!target.IsValid())
            return readCopy("the file can't be written");
        if (!LockTarget(target.Get()))
            return readCopy("another save of it does not end");
        // A save that was under way has ended meanwhile: it removed its copy.
        recovery = ExistingRecovery(folder.Get(), name);
        if (recovery.empty()) {
            errno = callerErrno;
            return 0;
        }
        ScopedDescriptor copy(::openat(folder.Get(), recovery.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
        if (!copy.IsValid() || !CopyContentInto(copy.Get(), target.Get()))
            return readCopy("the file can't be written");
        completed = true;
    }
    RemoveRecoveries(folder.Get(), name);
    ::fsync(folder.Get());
    AKLog("# FILES Warning: The last save of \"%s\" was cut short; the file is completed from the copy that save "
          "kept beside it.\n",
          path.c_str());
    Tell(std::string("The last save of \"") + path.c_str() +
         "\" was cut short. The file is completed from the copy that save kept beside it: it holds what was saved.");
    errno = callerErrno;
    return completed ? 0 : kAKErrorFileCantWrite;
}
