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
// The copy is journalled by the recovery copy, named after the file's inode
// and the name saved through:
//     ".orvel-recovery-i<inode>-<target name>"
// (or the hashed form), and by its record on the file (AKSaveRecovery.h),
// which every name of the file reaches. With the file locked (flock, so that
// two saves, or a save and an open, never write it at once), an earlier
// record is settled first; the record of what the file held is stored, the
// complete, synced new content is renamed to the recovery name, and the
// folder synced; the content is then copied into the file, which is cut to
// its new size and synced, and only then are the copy and the record removed
// (what each kill between these steps leaves: AKFileReplacement.h). A
// recovery copy therefore always holds the content of a save whole, and is
// recorded exactly while that save may have left the file partly written.
// Every open of a saved file settles such a record first
// (AKFileCompleteInterruptedSave), completing the file only when it holds what
// the copy could have left, so the file reads old or new, whole, whatever
// moment the save was killed at, and never loses what another writer put in
// it since. A save that replaces the file by a rename takes the record with
// the file it replaces, and removes its copy.
//
// The recovery copies of the former naming,
//     ".orvel-recovery-<process id>-<number>-<target name>",
// were never read; a save that ends removes those of its target. The copies
// an earlier version kept with no record, ".orvel-recovery-<target name>",
// are settled at the open as that version did, but only over content they
// were made for (internal/AKEarlierSaveCopy.h); a save that ends through the
// name removes them.

#include "foundation/files/AKFileReplacement.h"

#include "foundation/files/AKFileKinds.h"
#include "foundation/files/AKFileSystemText.h"
#include "foundation/files/AKSettingsSaves.h"
#include "foundation/files/AKSettingsWrites.h"
#include "foundation/files/AKFileUtils.h"
#include "foundation/files/internal/AKEarlierSaveCopy.h"
#include "foundation/files/internal/AKSaveRecovery.h"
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
#include <mutex>
#include <set>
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

// The tag of the target's name in the names beside it: the name, or its hash
// when the name with `overhead` more bytes would be too long.
std::string TargetTag(std::string const& name, size_t overhead)
{
    return overhead + name.size() <= NAME_MAX ? name : HashedTargetName(name);
}

// The recovery copy of a save of the file `inode` through the name: one name
// for each file and name, so that a copy of another file saved through the
// same name earlier is never taken for it.
std::string RecoveryCopyName(std::string const& name, unsigned long long inode)
{
    std::string const key = "i" + std::to_string(inode) + "-";
    return kRecoveryPrefix + key + TargetTag(name, sizeof(kRecoveryPrefix) - 1 + key.size());
}

// Where the record of a copy into the file goes beside its name when the file
// system keeps no attributes (AKSaveRecoveryStore adds "~" while writing it).
std::string BesideRecordName(std::string const& name)
{
    constexpr char kRecordPrefix[] = ".orvel-recovery-record-";
    return kRecordPrefix + TargetTag(name, sizeof kRecordPrefix - 1 + 1);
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

// The reason and the entry's kind of the last failed save on this thread,
// for the words its caller shows the person.
thread_local int tLastFailureReason = 0;
thread_local char const* tLastFailureKind = nullptr;
// The kind of the entry the save under way refused, until it is noted.
thread_local char const* tRefusedKind = nullptr;

// Only a regular file is ever replaced, and only one that this process may
// write: a named pipe, a device or a socket at the path, or a file made
// read-only or immutable, was put there so by someone, and is left as it is.
// Every save passes here first, whatever asked for it.
int ExamineTarget(int folder, std::string const& name, AKFilePath const& path, Replaced* replaced)
{
    if (::fstatat(folder, name.c_str(), &replaced->info, AT_SYMLINK_NOFOLLOW) != 0)
        return 0;
    replaced->keepOwner = S_ISREG(replaced->info.st_mode);
    if (S_ISLNK(replaced->info.st_mode) && ::fstatat(folder, name.c_str(), &replaced->info, 0) != 0)
        return 0;
    mode_t const mode = replaced->info.st_mode;
    if (!S_ISREG(mode))
        tRefusedKind = AKFileKindText(mode);
    if (S_ISDIR(mode)) {
        errno = EISDIR;
        return AKLogErrorWithErrno(kAKErrorFileCantWrite, "Can't replace file \"%s\"", path.c_str());
    }
    if (!S_ISREG(mode)) {
        AKLogError(kAKErrorFileCantWrite,
                   "Can't replace file \"%s\": it is %s, not a regular file, and is left as it is", path.c_str(),
                   AKFileKindText(mode));
        errno = EINVAL;
        return kAKErrorFileCantWrite;
    }
    // EACCES for a read-only file, EPERM for an immutable one (even to the
    // superuser), EROFS on a read-only file system.
    errno = 0;
    if (::faccessat(folder, name.c_str(), W_OK, AT_EACCESS) != 0)
        return AKLogErrorWithErrno(kAKErrorFileCantWrite,
                                   "Can't replace file \"%s\": it can't be written, and is left as it is",
                                   path.c_str());
    replaced->exists = true;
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

// Every failure of a save is noted for the settings files, with the reason
// the system gave (the log keeps errno for its caller).
int NoteIfFailed(AKFilePath const& path, int status)
{
    if (status != 0) {
        if (errno != 0)
            tLastFailureReason = errno;
        tLastFailureKind = tRefusedKind;
        AKSettingsSaves::sShared.NoteFailedSave(path, status, errno);
    }
    tRefusedKind = nullptr;
    return status;
}

// What became of the record of an earlier copy into a file.
enum class Settled {
    // There was none, or nothing was left to complete.
    Nothing,
    // The file is completed from the copy.
    Completed,
    // The file holds something else: it is left as it is.
    Refused,
    // The file can't be completed: the copy, named in `copyPath`, holds the
    // content whole.
    ReadCopy,
};

std::string EngineText(std::string const& systemPath)
{
    AKString text;
    AKEngineTextFromSystemText(systemPath, &text);
    return text.StdString();
}

// With the file `target` locked: a record whose recovery copy is missing.
// A save leaves that when killed after it stored the record and before its
// copy took the recovery name (the file is untouched: it holds the content
// the record describes), or after it removed the copy and before the record
// (the file holds that save whole, of its size). The file is left as it is
// either way; an open tells the person of a save that never changed it.
Settled SettleRecordWithoutCopy(int target, AKSaveRecovery const& record, char const* shownPath, bool saving)
{
    struct stat info;
    bool const untouched = AKSaveRecoveryHoldsFormer(target, record);
    bool const saved =
        !untouched && ::fstat(target, &info) == 0 && static_cast<unsigned long long>(info.st_size) == record.newSize;
    if (saving || saved)
        return Settled::Nothing;
    if (!untouched) {
        AKLog("# FILES Warning: The copy \"%s\" kept by a save of \"%s\" that was cut short is gone or changed; the "
              "file is left as it is.\n",
              EngineText(record.copyPath).c_str(), shownPath);
        return Settled::Nothing;
    }
    AKLog("# FILES Warning: The last save of \"%s\" was cut short before it changed the file; the file holds what it "
          "held before that save.\n",
          shownPath);
    Tell(std::string("The last save of \"") + shownPath +
         "\" was cut short before it changed the file. The file holds what it held before that save, without "
         "the changes that save was to keep.");
    return Settled::Nothing;
}

// With the file `target` locked: the record of an earlier copy into it that
// was cut short is settled. The file is completed from the copy only when it
// holds what that copy could have left; otherwise it is left to whoever wrote
// it since (a save about to write it drops the copy; an open keeps the copy
// for the person and says where). The record is gone afterwards, and so is
// the copy once used.
Settled SettleRecord(int target, bool writable, std::string const& besidePath, char const* shownPath, bool saving,
                     std::string* copyPath)
{
    AKSaveRecovery record;
    if (!AKSaveRecoveryLoad(target, besidePath, &record))
        return Settled::Nothing;
    *copyPath = record.copyPath;
    ScopedDescriptor copy(::open(record.copyPath.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat copyInfo;
    if (!copy.IsValid() || ::fstat(copy.Get(), &copyInfo) != 0 || !S_ISREG(copyInfo.st_mode) ||
        static_cast<unsigned long long>(copyInfo.st_size) != record.newSize) {
        Settled const settled = SettleRecordWithoutCopy(target, record, shownPath, saving);
        AKSaveRecoveryForget(target, record);
        return settled;
    }
    switch (AKSaveRecoveryCheck(target, copy.Get(), record)) {
    case AKSaveRecoveryFit::Whole:
        AKSaveRecoveryForget(target, record);
        ::unlink(record.copyPath.c_str());
        return Settled::Nothing;
    case AKSaveRecoveryFit::Other:
        AKSaveRecoveryForget(target, record);
        if (saving) {
            ::unlink(record.copyPath.c_str());
            return Settled::Nothing;
        }
        AKLog("# FILES Warning: The last save of \"%s\" by this program was cut short, but the file was changed "
              "since: it is left as it is. The content of that save is kept in \"%s\".\n",
              shownPath, EngineText(record.copyPath).c_str());
        Tell(std::string("The last save of \"") + shownPath +
             "\" by this program was cut short, and the file was changed since by something else: it is left as "
             "it is. The content of the save that was cut short is kept in:\n\"" +
             EngineText(record.copyPath) + "\"");
        return Settled::Refused;
    case AKSaveRecoveryFit::Torn:
        break;
    }
    errno = 0;
    if (!writable || !CopyContentInto(copy.Get(), target))
        return Settled::ReadCopy;
    AKSaveRecoveryForget(target, record);
    ::unlink(record.copyPath.c_str());
    return Settled::Completed;
}

// Whether the copy is told of for the first time in this process: a file an
// earlier version's copy is refused over is opened again and again.
bool FirstTellingOf(std::string const& copyPath)
{
    static std::mutex mutex;
    static std::set<std::string> told;
    std::lock_guard<std::mutex> const lock(mutex);
    return told.insert(copyPath).second;
}

// With the file `target` locked: the copy an earlier version kept, with no
// record, while it copied a save into the file. It completes the file only
// where the file was not written since (that version completed it at every
// open); a file written since is left as it is, and the person is told where
// the copy is. The copy is gone once used, or when the file holds it whole.
Settled SettleEarlierCopy(int target, bool writable, std::string const& copyPath, char const* shownPath)
{
    ScopedDescriptor copy(::open(copyPath.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat info;
    // A save of the file removed it meanwhile.
    if (!copy.IsValid() || ::fstat(copy.Get(), &info) != 0 || !S_ISREG(info.st_mode))
        return Settled::Nothing;
    switch (AKEarlierSaveCopyCheck(target, copy.Get())) {
    case AKEarlierSaveCopyFit::Whole:
        ::unlink(copyPath.c_str());
        return Settled::Nothing;
    case AKEarlierSaveCopyFit::Other:
        if (FirstTellingOf(copyPath)) {
            AKLog("# FILES Warning: A save of \"%s\" by an earlier version of this program was cut short, but the "
                  "file was changed since: it is left as it is. The content of that save is kept in \"%s\".\n",
                  shownPath, EngineText(copyPath).c_str());
            Tell(std::string("A save of \"") + shownPath +
                 "\" by an earlier version of this program was cut short, and the file was changed since by "
                 "something else: it is left as it is. The content of the save that was cut short is kept in:\n\"" +
                 EngineText(copyPath) + "\"");
        }
        return Settled::Refused;
    case AKEarlierSaveCopyFit::MadeFor:
        break;
    }
    errno = 0;
    if (!writable || !CopyContentInto(copy.Get(), target))
        return Settled::ReadCopy;
    ::unlink(copyPath.c_str());
    return Settled::Completed;
}

}  // namespace

int AKFileReplaceContent(AKFilePath const& path, void const* data, unsigned long long size)
{
    // A settings file is written by the settings' own thread while it runs.
    if (AKSettingsWrites::sShared.Take(path, data, size))
        return 0;
    AKFileReplacement replacement;
    int status = replacement.Begin(path);
    if (status == 0)
        status = replacement.Write(data, size);
    if (status == 0)
        status = replacement.Commit();
    return status;
}

int AKFileGetLastSaveFailureReason() { return tLastFailureReason; }

char const* AKFileGetLastSaveFailureKind() { return tLastFailureKind; }

void AKFileForgetLastSaveFailure()
{
    tLastFailureReason = 0;
    tLastFailureKind = nullptr;
}

std::string AKFileLastSaveFailureWords()
{
    if (tLastFailureKind != nullptr)
        return std::string("it is ") + tLastFailureKind + ", not a regular file";
    if (char const* const held = AKFileHeldByReaderText(tLastFailureReason))
        return held;
    if (tLastFailureReason == 0)
        return {};
    // "Operation not permitted (EPERM)" of "EPERM: Operation not permitted".
    std::string const text = AKGetErrnoText(tLastFailureReason);
    return std::string(AKGetErrnoWords(tLastFailureReason)) + " (" + text.substr(0, text.find(':')) + ")";
}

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
    // An earlier version's copy of this name is superseded by this save.
    std::string const earlier = AKEarlierSaveCopyFind(folderPath, name, HashedTargetName(name));
    if (!earlier.empty())
        formerRecoveries.push_back(earlier.substr(earlier.rfind('/') + 1));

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
    mFolderPath = folderPath;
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
    // A record of a copy cut short goes with the file it is on; its copy is
    // no longer needed once the file is replaced.
    AKSaveRecovery record;
    ScopedDescriptor target(
        ::openat(mFolder, mName.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    bool const recorded =
        target.IsValid() && AKSaveRecoveryLoad(target.Get(), InFolder(mFolderPath, BesideRecordName(mName)), &record);
    errno = 0;
    if (::renameat(mFolder, mHiddenName.c_str(), mFolder, mName.c_str()) != 0)
        return AKLogErrorWithErrno(kAKErrorFileCantWrite, "Can't replace file \"%s\"", mPath.c_str());
    *hiddenLeft = false;
    if (recorded) {
        ::unlink(record.copyPath.c_str());
        if (!record.besidePath.empty())
            ::unlink(record.besidePath.c_str());
    }
    return 0;
}

int AKFileReplacement::CopyIntoLinkedFile()
{
    errno = 0;
    // Readable too: the content the copy is made over is recorded.
    ScopedDescriptor target(
        AKFileOpenAtPastLeaseBreak(mFolder, mName.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat info;
    if (!target.IsValid() || ::fstat(target.Get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        if (target.IsValid())
            errno = EISDIR;
        int const status = AKLogErrorWithErrno(kAKErrorFileCantWrite, "Can't replace file \"%s\"", mPath.c_str());
        ::unlinkat(mFolder, mHiddenName.c_str(), 0);
        return status;
    }
    // One copy into the file at a time, through any of its names, this
    // process's threads included.
    if (!LockTarget(target.Get())) {
        int const status = AKLogErrorWithErrno(
            kAKErrorFileCantWrite, "Can't replace file \"%s\": another save of it does not end", mPath.c_str());
        ::unlinkat(mFolder, mHiddenName.c_str(), 0);
        return status;
    }
    // A copy cut short through any name is settled first: this save then
    // describes whole content, and supersedes it.
    std::string const beside = InFolder(mFolderPath, BesideRecordName(mName));
    std::string earlierCopy;
    SettleRecord(target.Get(), true, beside, mPath.c_str(), true, &earlierCopy);

    // The record of what the file is copied over is stored on the file, then
    // the hidden file, synced, becomes the recovery copy it names, before the
    // file is touched. In that order a save killed between the two leaves a
    // record whose copy is missing, which the next open drops, rather than a
    // copy no record names, which no open would find.
    std::string const recoveryName = RecoveryCopyName(mName, static_cast<unsigned long long>(info.st_ino));
    struct stat newInfo;
    AKSaveRecovery record;
    errno = 0;
    if (::fstat(mFD, &newInfo) != 0 ||
        !AKSaveRecoveryDescribe(target.Get(), static_cast<unsigned long long>(newInfo.st_size),
                                InFolder(mFolderPath, recoveryName), &record)) {
        int const status = AKLogErrorWithErrno(kAKErrorFileCantWrite, "Can't replace file \"%s\"", mPath.c_str());
        ::unlinkat(mFolder, mHiddenName.c_str(), 0);
        return status;
    }
    errno = 0;
    if (!AKSaveRecoveryStore(target.Get(), beside, record) ||
        ::renameat(mFolder, mHiddenName.c_str(), mFolder, recoveryName.c_str()) != 0 ||
        (::fsync(mFolder) != 0 && errno != EINVAL)) {
        int const status = AKLogErrorWithErrno(kAKErrorFileCantWrite, "Can't write to file \"%s\"", mPath.c_str());
        AKSaveRecoveryForget(target.Get(), AKSaveRecovery());
        ::unlink(beside.c_str());
        ::unlinkat(mFolder, recoveryName.c_str(), 0);
        ::unlinkat(mFolder, mHiddenName.c_str(), 0);
        return status;
    }

    errno = 0;
    if (!CopyContentInto(mFD, target.Get())) {
        // The file may be partly written: the recovery copy stays for the next open.
        return AKLogErrorWithErrno(kAKErrorFileCantWrite,
                                   "Can't write to file \"%s\"; its new content is kept whole in \"%s\" beside it, "
                                   "which completes it when it is next opened by any of its names",
                                   mPath.c_str(), recoveryName.c_str());
    }
    // The copy goes before its record, for the same reason.
    ::unlinkat(mFolder, recoveryName.c_str(), 0);
    AKSaveRecoveryForget(target.Get(), record);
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
    mFolderPath.clear();
    mFormerRecoveries.clear();
}

// --- Opens after a save cut short ---

int AKFileCompleteInterruptedSave(AKFilePath const& path, AKFilePath* readInstead)
{
    if (readInstead != nullptr)
        readInstead->Clear();
    int const callerErrno = errno;
    auto const nothing = [callerErrno]() {
        errno = callerErrno;
        return 0;
    };
    std::string folderPath;
    std::string name;
    if (!LocateTarget(path, &folderPath, &name))
        return nothing();
    // The record is on the file, whichever name it is opened by; the hidden
    // record beside this name stands in where the file system keeps none.
    std::string const targetPath = InFolder(folderPath, name);
    std::string const beside = InFolder(folderPath, BesideRecordName(name));
    // A copy an earlier version kept beside this name, with no record.
    std::string const earlier = AKEarlierSaveCopyFind(folderPath, name, HashedTargetName(name));
    if (!AKSaveRecoveryMayExist(targetPath, beside) && earlier.empty())
        return nothing();

    bool writable = true;
    ScopedDescriptor target(AKFileOpenAtPastLeaseBreak(AT_FDCWD, targetPath.c_str(),
                                                       O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!target.IsValid()) {
        writable = false;
        target.Reset(::open(targetPath.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    }
    struct stat info;
    if (!target.IsValid() || ::fstat(target.Get(), &info) != 0 || !S_ISREG(info.st_mode))
        return nothing();

    // Where the file can't be completed, the person reads the copy, told so.
    auto const readCopy = [&](std::string const& copyPath, char const* why) {
        int const reason = errno;
        AKFilePath const copy(AKString(EngineText(copyPath).c_str()));
        // Not an error line: opens that probe mute those, and this must be seen.
        AKLog("# FILES Warning: The last save of \"%s\" was cut short and the file can't be completed (%s: %s): "
              "the whole content of that save is read from \"%s\".\n",
              path.c_str(), why, AKGetErrnoText(reason), copy.c_str());
        Tell(std::string("The last save of \"") + path.c_str() +
             "\" was cut short, and the file can't be completed now. Its whole content, as saved, is opened from "
             "the copy kept beside it:\n\"" +
             copy.c_str() + "\"");
        if (readInstead != nullptr)
            *readInstead = copy;
        errno = callerErrno;
        return kAKErrorFileCantWrite;
    };

    std::string copyPath;
    if (!LockTarget(target.Get())) {
        AKSaveRecovery record;
        // An earlier version's copy is left to that save, which removes it.
        if (!AKSaveRecoveryLoad(target.Get(), beside, &record))
            return nothing();
        return readCopy(record.copyPath, "another save of it does not end");
    }
    Settled settled = SettleRecord(target.Get(), writable, beside, path.c_str(), false, &copyPath);
    if (settled == Settled::Nothing && !earlier.empty()) {
        copyPath = earlier;
        settled = SettleEarlierCopy(target.Get(), writable, earlier, path.c_str());
    }
    switch (settled) {
    case Settled::Nothing:
    case Settled::Refused:
        return nothing();
    case Settled::ReadCopy:
        return readCopy(copyPath, "the file can't be written");
    case Settled::Completed:
        break;
    }
    AKLog("# FILES Warning: The last save of \"%s\" was cut short; the file is completed from the copy that save "
          "kept.\n",
          path.c_str());
    Tell(std::string("The last save of \"") + path.c_str() +
         "\" was cut short. The file is completed from the copy that save kept: it holds what was saved.");
    return nothing();
}
