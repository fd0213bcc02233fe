#pragma once

// Kills a process at an exact point of what it writes to disk. The work runs
// in a forked child traced through its system calls (ptrace), which is killed
// with SIGKILL as it enters its n-th call that changes a file or a folder:
// everything the calls before it did is on disk, nothing of it or after it.
// Killed at each such call in turn, and once past the last, the work
// leaves every state a kill at any moment can leave between two calls.
// What a call counts as a change: a write to a regular file, a cut, a
// rename, a link, an unlink, a folder made or removed, a create or a
// truncating open, a change of mode, owner or extended attribute. Syncs,
// locks and closes change nothing a kill leaves behind, and are not counted.
//
// Only the calls that may change something stop the child (a seccomp filter
// hands them to the tracer): the sanitizers' many calls of their own run
// untraced, which keeps a loaded machine from making every one a round trip.
//
// The child is forked from the calling thread: the work must not need the
// process's other threads, and the child ends with _exit, never returning
// into the caller's code.

#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/ptrace.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

enum class KillAtChangeOutcome {
    // Killed as it entered the call asked for.
    Killed,
    // The work ended (with the status given) before making that many changes.
    Ended,
    // The child could not be started or traced, or died otherwise.
    Failed,
};

namespace KillAtChangeDetail {

// Whether descriptor `fd` of process `pid` is a regular file: writes to the
// log, pipes and terminals change nothing the save leaves.
inline bool IsRegularFile(pid_t pid, unsigned long long fd)
{
    struct stat info;
    std::string const path = "/proc/" + std::to_string(pid) + "/fd/" + std::to_string(fd);
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

inline bool OpenChanges(unsigned long long flags) { return (flags & (O_CREAT | O_TRUNC)) != 0; }

// The calls that may change a file or a folder, which stop the child.
inline std::vector<unsigned int> CallsThatMayChange()
{
    return {
        SYS_write,       SYS_pwrite64,     SYS_writev,       SYS_pwritev,  SYS_pwritev2, SYS_ftruncate,
        SYS_fallocate,   SYS_fsetxattr,    SYS_fremovexattr, SYS_fchmod,   SYS_fchown,   SYS_copy_file_range,
        SYS_sendfile,    SYS_openat,       SYS_openat2,      SYS_truncate, SYS_renameat, SYS_renameat2,
        SYS_linkat,      SYS_symlinkat,    SYS_unlinkat,     SYS_mkdirat,  SYS_setxattr, SYS_lsetxattr,
        SYS_removexattr, SYS_lremovexattr, SYS_fchmodat,     SYS_fchownat,
#ifdef SYS_rename
        SYS_rename,      SYS_link,         SYS_symlink,      SYS_unlink,   SYS_mkdir,    SYS_rmdir,
        SYS_creat,       SYS_chmod,        SYS_chown,        SYS_lchown,
#endif
#ifdef SYS_open
        SYS_open,
#endif
    };
}

// In the child: stops it at each of those calls for the tracer. False when
// the system refuses the filter.
inline bool TraceCallsThatMayChange()
{
#if defined(__x86_64__)
    constexpr unsigned int kArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
    constexpr unsigned int kArch = AUDIT_ARCH_AARCH64;
#else
#error "the architecture of the seccomp filter is not named here"
#endif
    std::vector<unsigned int> const calls = CallsThatMayChange();
    std::vector<sock_filter> filter;
    filter.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)));
    filter.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kArch, 1, 0));
    filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    filter.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)));
    for (size_t i = 0; i < calls.size(); ++i) {
        // To the trace below when equal: past the tests left and the allow.
        auto const toTrace = static_cast<unsigned char>(calls.size() - i);
        filter.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, calls[i], toTrace, 0));
    }
    filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_TRACE));
    sock_fprog const program = {static_cast<unsigned short>(filter.size()), filter.data()};
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program, 0, 0) == 0;
}

// Whether the call stopped at, with its arguments, changes a file or a folder.
inline bool Changes(pid_t pid, __ptrace_syscall_info const& info)
{
    auto const& args = info.seccomp.args;
    switch (info.seccomp.nr) {
    case SYS_write:
    case SYS_pwrite64:
    case SYS_writev:
    case SYS_pwritev:
    case SYS_pwritev2:
    case SYS_ftruncate:
    case SYS_fallocate:
    case SYS_fsetxattr:
    case SYS_fremovexattr:
    case SYS_fchmod:
    case SYS_fchown:
        return IsRegularFile(pid, args[0]);
    case SYS_copy_file_range:
        return IsRegularFile(pid, args[2]);
    case SYS_sendfile:
        return IsRegularFile(pid, args[0]);
    case SYS_openat:
        return OpenChanges(args[2]);
    case SYS_openat2:
    case SYS_truncate:
    case SYS_renameat:
    case SYS_renameat2:
    case SYS_linkat:
    case SYS_symlinkat:
    case SYS_unlinkat:
    case SYS_mkdirat:
    case SYS_setxattr:
    case SYS_lsetxattr:
    case SYS_removexattr:
    case SYS_lremovexattr:
    case SYS_fchmodat:
    case SYS_fchownat:
#ifdef SYS_rename
    case SYS_rename:
    case SYS_link:
    case SYS_symlink:
    case SYS_unlink:
    case SYS_mkdir:
    case SYS_rmdir:
    case SYS_creat:
    case SYS_chmod:
    case SYS_chown:
    case SYS_lchown:
#endif
        return true;
#ifdef SYS_open
    case SYS_open:
        return OpenChanges(args[1]);
#endif
    default:
        return false;
    }
}

}  // namespace KillAtChangeDetail

// Runs `work` in a traced child and kills it as it enters its `point`-th
// change (1 for the first). `*status` is the work's exit status when it
// ended first; `*failure` says why on Failed.
inline KillAtChangeOutcome KillAtChange(unsigned int point, std::function<int()> const& work, int* status,
                                        std::string* failure)
{
    pid_t const child = ::fork();
    if (child < 0) {
        *failure = "fork failed";
        return KillAtChangeOutcome::Failed;
    }
    if (child == 0) {
        if (::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0)
            ::_exit(125);
        ::raise(SIGSTOP);
        if (!KillAtChangeDetail::TraceCallsThatMayChange())
            ::_exit(126);
        ::_exit(work());
    }
    int wait = 0;
    auto fail = [&](char const* why) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &wait, 0);
        *failure = why;
        return KillAtChangeOutcome::Failed;
    };
    if (::waitpid(child, &wait, 0) != child || !WIFSTOPPED(wait))
        return fail("the child did not stop to be traced");
    if (::ptrace(PTRACE_SETOPTIONS, child, nullptr, PTRACE_O_TRACESECCOMP | PTRACE_O_EXITKILL) != 0)
        return fail("the child cannot be traced");
    unsigned int changes = 0;
    int signal = 0;
    for (;;) {
        if (::ptrace(PTRACE_CONT, child, nullptr, signal) != 0)
            return fail("the child cannot be resumed");
        signal = 0;
        if (::waitpid(child, &wait, 0) != child)
            return fail("the child was lost");
        if (WIFEXITED(wait)) {
            *status = WEXITSTATUS(wait);
            if (*status == 126) {
                *failure = "the child's calls cannot be filtered";
                return KillAtChangeOutcome::Failed;
            }
            return KillAtChangeOutcome::Ended;
        }
        if (WIFSIGNALED(wait))
            return fail("the child died of a signal");
        if (wait >> 8 != (SIGTRAP | (PTRACE_EVENT_SECCOMP << 8))) {
            // A signal of its own: delivered as it would be untraced.
            signal = WSTOPSIG(wait) == SIGTRAP ? 0 : WSTOPSIG(wait);
            continue;
        }
        __ptrace_syscall_info info;
        if (::ptrace(PTRACE_GET_SYSCALL_INFO, child, reinterpret_cast<void*>(sizeof info), &info) <= 0 ||
            info.op != PTRACE_SYSCALL_INFO_SECCOMP)
            return fail("the child's call cannot be read");
        if (!KillAtChangeDetail::Changes(child, info) || ++changes < point)
            continue;
        ::kill(child, SIGKILL);
        if (::waitpid(child, &wait, 0) != child || !WIFSIGNALED(wait) || WTERMSIG(wait) != SIGKILL)
            return fail("the child did not die of the kill");
        return KillAtChangeOutcome::Killed;
    }
}
