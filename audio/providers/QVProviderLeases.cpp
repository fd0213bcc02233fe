// QVProviderLeases: read leases on the files of mapped sounds, and the guard
// words that let blocks skip their compares while a lease stands.

#include "audio/providers/QVProviderLeases.h"

#include "foundation/files/AKFileKinds.h"
#include "foundation/files/AKMappingGuard.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace {

// File systems whose files change only through this system's own calls, so
// that every writer meets the lease (a network or user-space file system is
// written elsewhere too): ext2/3/4, XFS, Btrfs, tmpfs, F2FS.
bool LeasesServe(long type)
{
    constexpr unsigned long kServing[] = {0xEF53ul, 0x58465342ul, 0x9123683Eul, 0x01021994ul, 0xF2F52010ul};
    unsigned long const magic = static_cast<unsigned long>(type) & 0xFFFFFFFFul;
    return std::find(std::begin(kServing), std::end(kServing), magic) != std::end(kServing);
}

// Below this lease-break-time, in seconds, no lease is taken: the window a
// block trusts the guard words for (half of it) would leave a block on a
// loaded machine too little time past the watch's last renewal.
constexpr long kBreakSecondsMin = 10;
// The window is never longer than this.
constexpr long long kTrustNanosMax = 20ll * 1000000000ll;

std::atomic<long> sBreakSeconds{-1};

}  // namespace

long QVProviderLeases::ReadBreakSeconds()
{
    // One descriptor for the process's life, read again from its start each
    // time: a watch that opened and closed the file each second would give
    // back a descriptor under the program's other opens when none is left
    // (the one a refused open of a sound would then take).
    static std::atomic<int> sDescriptor{-1};
    int descriptor = sDescriptor.load(std::memory_order_acquire);
    if (descriptor == -1) {
        int const opened = ::open("/proc/sys/fs/lease-break-time", O_RDONLY | O_CLOEXEC);
        int expected = -1;
        if (opened != -1 && !sDescriptor.compare_exchange_strong(expected, opened, std::memory_order_acq_rel)) {
            ::close(opened);
            descriptor = expected;
        } else {
            descriptor = opened;
        }
    }
    long seconds = 0;
    char text[32];
    ssize_t const read = descriptor == -1 ? -1 : ::pread(descriptor, text, sizeof text - 1, 0);
    if (read > 0) {
        text[read] = '\0';
        seconds = std::strtol(text, nullptr, 10);
    }
    sBreakSeconds.store(seconds, std::memory_order_relaxed);
    return seconds;
}

namespace {

long BreakSeconds()
{
    long const known = sBreakSeconds.load(std::memory_order_relaxed);
    return known >= 0 ? known : QVProviderLeases::ReadBreakSeconds();
}

// Lease descriptors kept at most: a quarter of the process's limit, so that
// tens of thousands of published sounds never starve the opens of files.
size_t DescriptorBudget()
{
    struct rlimit limit;
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return 256;
    return static_cast<size_t>(limit.rlim_cur / 4);
}

// Asks for a read lease whose break is signalled to `thread`; false with
// errno when refused. The signal and its thread are set first, each time: a
// lease given back forgets both, and one granted without them signals SIGIO
// to the whole process (which it ends).
bool Lease(int descriptor, pid_t thread)
{
    struct f_owner_ex owner = {F_OWNER_TID, thread};
    return ::fcntl(descriptor, F_SETSIG, QVProviderLeases::BreakSignal()) == 0 &&
           ::fcntl(descriptor, F_SETOWN_EX, &owner) == 0 && ::fcntl(descriptor, F_SETLEASE, F_RDLCK) == 0;
}

bool LeaseStands(int descriptor) { return ::fcntl(descriptor, F_GETLEASE) == F_RDLCK; }

void GiveBack(int descriptor) { ::fcntl(descriptor, F_SETLEASE, F_UNLCK); }

}  // namespace

int QVProviderLeases::BreakSignal() { return SIGRTMIN + 5; }

void QVProviderLeases::Take(QVProviderSound* sound, int descriptor, pid_t thread)
{
    if (sound == nullptr || descriptor < 0 || thread <= 0 || sound->header == nullptr || sound->leaseDescriptor >= 0 ||
        BreakSeconds() < kBreakSecondsMin || mLeased.size() >= DescriptorBudget())
        return;
    struct statfs system;
    if (::fstatfs(descriptor, &system) != 0 || !LeasesServe(static_cast<long>(system.f_type)))
        return;
    int const leased = ::fcntl(descriptor, F_DUPFD_CLOEXEC, 0);
    if (leased < 0)
        return;
    // EAGAIN: a writer holds the file open; leased once it is gone (as when
    // a writer of this process is opening it).
    bool const deferred = AKFileWriterOpensPastLeases();
    bool const granted = !deferred && Lease(leased, thread);
    if (!granted && !deferred && errno != EAGAIN) {
        ::close(leased);
        return;
    }
    sound->leaseDescriptor = leased;
    mLeased[leased] = sound;
    if (!granted) {
        mWaiting.insert(sound);
        RetakeAfter(kRetakeFirstNanos);
    } else if (LeaseStands(leased))
        GuardIfHeaderHolds(sound);
}

void QVProviderLeases::Retake(QVProviderSound* sound, pid_t thread)
{
    if (!TryAgain(sound, thread))
        RetakeAfter(kRetakeFirstNanos);
}

bool QVProviderLeases::TryAgain(QVProviderSound* sound, pid_t thread)
{
    if (sound == nullptr || sound->leaseDescriptor < 0 || thread <= 0)
        return true;
    if (IsGuarded(*sound)) {
        mWaiting.erase(sound);
        return true;
    }
    if (AKFileWriterOpensPastLeases()) {
        mWaiting.insert(sound);
        return false;
    }
    if (!Lease(sound->leaseDescriptor, thread)) {
        bool const held = errno == EAGAIN;
        if (held)
            mWaiting.insert(sound);
        else
            mWaiting.erase(sound);
        return !held;
    }
    mWaiting.erase(sound);
    if (LeaseStands(sound->leaseDescriptor))
        GuardIfHeaderHolds(sound);
    // A lease that guards nothing would only hold writers up.
    if (!IsGuarded(*sound))
        GiveBack(sound->leaseDescriptor);
    return true;
}

void QVProviderLeases::RetakeAfter(long long after)
{
    mRetakeAfter = after;
    mRetakeDue = Now() + after;
}

int QVProviderLeases::RetakeWaiting(pid_t thread, long long now)
{
    if (mWaiting.empty())
        return -1;
    if (now >= mRetakeDue) {
        ++mRetakeCount;
        mTrying.assign(mWaiting.begin(), mWaiting.end());
        for (QVProviderSound* const sound : mTrying)
            TryAgain(sound, thread);
        if (mWaiting.empty())
            return -1;
        mRetakeAfter = std::min(mRetakeAfter * 2, kRetakeLastNanos);
        mRetakeDue = now + mRetakeAfter;
    }
    // Rounded up: a wait of 0 would make a poll spin.
    return static_cast<int>((mRetakeDue - now + 999999) / 1000000);
}

void QVProviderLeases::Drop(QVProviderSound* sound)
{
    if (sound == nullptr || sound->leaseDescriptor < 0)
        return;
    mWaiting.erase(sound);
    int const leased = sound->leaseDescriptor;
    Unguard(sound);
    // Given back before the close: the sound's own descriptor may still
    // share the lease.
    GiveBack(leased);
    ::close(leased);
    mLeased.erase(leased);
    sound->leaseDescriptor = -1;
}

void QVProviderLeases::Stop()
{
    while (!mLeased.empty())
        Drop(mLeased.begin()->second);
    Distrust();
}

void QVProviderLeases::Break(int descriptor)
{
    if (descriptor < 0) {
        for (auto const& leased : mLeased) {
            Unguard(leased.second);
            GiveBack(leased.first);
            mWaiting.insert(leased.second);
        }
        RetakeAfter(kRetakeLastNanos);
        return;
    }
    auto const leased = mLeased.find(descriptor);
    if (leased == mLeased.end())
        return;
    // Even first: the writer's open returns only once the lease is given back.
    Unguard(leased->second);
    GiveBack(descriptor);
    mWaiting.insert(leased->second);
    RetakeAfter(kRetakeLastNanos);
}

void QVProviderLeases::Renew(long long answeredAt)
{
    long const seconds = ReadBreakSeconds();
    if (seconds < kBreakSecondsMin) {
        Distrust();
        return;
    }
    long long const window = std::min(static_cast<long long>(seconds) * 500000000ll, kTrustNanosMax);
    sTrustedUntil.store(answeredAt + window, std::memory_order_release);
}

unsigned int QVProviderLeases::GuardedCount() const
{
    unsigned int guarded = 0;
    for (auto const& leased : mLeased)
        guarded += IsGuarded(*leased.second) ? 1u : 0u;
    return guarded;
}

void QVProviderLeases::SetAsideForMeasure(QVProviderSound* sound, bool aside)
{
    if (sound == nullptr)
        return;
    if (aside)
        Unguard(sound);
    else if (sound->leaseDescriptor >= 0 && LeaseStands(sound->leaseDescriptor))
        GuardIfHeaderHolds(sound);
}

void QVProviderLeases::GuardIfHeaderHolds(QVProviderSound* sound)
{
    if (IsGuarded(*sound) || AKMappingGuard::IsDamaged(sound->guardSlot))
        return;
    // The file holds every byte the sound maps (a cut one would read zeros
    // at the pages it lost), and the header it was read with.
    struct stat file;
    unsigned long long const mapped =
        static_cast<unsigned long long>(sound->rawData.Data() - sound->header) +
        sound->frameCount * sound->rawData.BytesPerSample() * sound->rawData.ChannelCount();
    if (::fstat(sound->leaseDescriptor, &file) != 0 || static_cast<unsigned long long>(file.st_size) < mapped ||
        !QVProviderSoundHeaderHolds(*sound))
        return;
    sound->guard.store(sound->guard.load(std::memory_order_relaxed) + 1, std::memory_order_seq_cst);
}

void QVProviderLeases::Unguard(QVProviderSound* sound)
{
    uint32_t const guard = sound->guard.load(std::memory_order_relaxed);
    if ((guard & 1u) != 0)
        sound->guard.store(guard + 1, std::memory_order_seq_cst);
}
