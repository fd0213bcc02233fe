// AKMappingGuard: the slots of guarded mappings and the bus error handler
// that reads zeros where their file lost its bytes. The handler only loads
// and stores atomics and makes raw system calls (mmap, sigaction), all safe
// in a signal handler; the sanitizers' wrappers of mmap are bypassed too.

#include "foundation/files/AKMappingGuard.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <new>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

std::atomic<unsigned int> sDamageStamp{0};
std::atomic<unsigned int> sGuardedCount{0};

// A slot is claimed (its range being written or cleared) before it is live,
// and the handler only reads live ones.
constexpr unsigned int kSlotFree = 0;
constexpr unsigned int kSlotClaimed = 1;
constexpr unsigned int kSlotLive = 2;

struct Slot {
    std::atomic<unsigned int> state{kSlotFree};
    std::atomic<std::uintptr_t> start{0};
    std::atomic<std::uintptr_t> end{0};  // page-rounded: the last page is mapped whole
    std::atomic<bool> damaged{false};
};

constexpr int kBlockCount = AKMappingGuard::kSlotCount / AKMappingGuard::kBlockSlotCount;

struct Block {
    Slot slots[AKMappingGuard::kBlockSlotCount];
};

// The first block is always there; the others are made by Guard when every
// slot before them is taken, published once whole (release) and never freed.
Block sFirstBlock;
std::atomic<Block*> sBlocks[kBlockCount] = {&sFirstBlock};

// Where the next search for a free slot starts.
std::atomic<int> sSearchHint{0};

Slot* SlotAt(int index)
{
    Block* const block = sBlocks[index / AKMappingGuard::kBlockSlotCount].load(std::memory_order_acquire);
    return block != nullptr ? &block->slots[index % AKMappingGuard::kBlockSlotCount] : nullptr;
}

// The block of that index, made when it is not yet; null without memory.
Block* BlockAt(int index)
{
    Block* block = sBlocks[index].load(std::memory_order_acquire);
    if (block != nullptr)
        return block;
    Block* const made = new (std::nothrow) Block();
    if (made == nullptr)
        return nullptr;
    if (sBlocks[index].compare_exchange_strong(block, made, std::memory_order_acq_rel))
        return made;
    delete made;  // another thread made it first
    return block;
}
struct sigaction sPrevious;
std::uintptr_t sPageSize = 4096;

void RestoreDefault()
{
    struct sigaction fallback = {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    ::sigaction(SIGBUS, &fallback, nullptr);
}

// What would have happened without the guard.
void Chain(int signal, siginfo_t* info, void* context)
{
    if ((sPrevious.sa_flags & SA_SIGINFO) != 0 && sPrevious.sa_sigaction != nullptr) {
        sPrevious.sa_sigaction(signal, info, context);
        return;
    }
    if ((sPrevious.sa_flags & SA_SIGINFO) == 0 && sPrevious.sa_handler != SIG_DFL && sPrevious.sa_handler != SIG_IGN) {
        sPrevious.sa_handler(signal);
        return;
    }
    // The default action ends the process: a faulting read faults again on
    // return, a signal sent by a process is sent again (held until return).
    RestoreDefault();
    if (info == nullptr || info->si_code <= 0)
        ::raise(SIGBUS);
}

// Zero pages from the faulting page to the end of the guarded mapping that
// holds the address; false when no guarded mapping holds it.
bool ReadZerosAt(std::uintptr_t address)
{
    for (std::atomic<Block*> const& entry : sBlocks) {
        Block* const block = entry.load(std::memory_order_acquire);
        if (block == nullptr)
            break;
        for (Slot& slot : block->slots) {
            if (slot.state.load(std::memory_order_acquire) != kSlotLive)
                continue;
            std::uintptr_t const start = slot.start.load(std::memory_order_relaxed);
            std::uintptr_t const end = slot.end.load(std::memory_order_relaxed);
            if (address < start || address >= end)
                continue;
            std::uintptr_t const page = address & ~(sPageSize - 1);
            long const mapped =
                ::syscall(SYS_mmap, page, end - page, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
            if (mapped == -1)
                return false;
            slot.damaged.store(true, std::memory_order_release);
            sDamageStamp.fetch_add(1, std::memory_order_acq_rel);
            return true;
        }
    }
    return false;
}

void OnBusError(int signal, siginfo_t* info, void* context)
{
    int const savedErrno = errno;
    // Only a fault the kernel raised on a read names an address.
    bool const caught =
        info != nullptr && info->si_code > 0 && ReadZerosAt(reinterpret_cast<std::uintptr_t>(info->si_addr));
    errno = savedErrno;
    if (!caught)
        Chain(signal, info, context);
}

bool InstallHandler()
{
    static bool const sInstalled = [] {
        long const size = ::sysconf(_SC_PAGESIZE);
        if (size > 0)
            sPageSize = static_cast<std::uintptr_t>(size);
        struct sigaction action = {};
        action.sa_sigaction = OnBusError;
        sigemptyset(&action.sa_mask);
        // On the alternate stack when the thread has one (the sanitizers give one).
        action.sa_flags = SA_SIGINFO | SA_ONSTACK;
        return ::sigaction(SIGBUS, &action, &sPrevious) == 0;
    }();
    return sInstalled;
}

}  // namespace

unsigned int AKMappingGuard::DamageStamp() { return sDamageStamp.load(std::memory_order_acquire); }

unsigned int AKMappingGuard::GuardedCount() { return sGuardedCount.load(std::memory_order_acquire); }

int AKMappingGuard::Guard(void const* address, unsigned long long length)
{
    if (address == nullptr || length == 0 || !InstallHandler())
        return -1;
    auto const start = reinterpret_cast<std::uintptr_t>(address);
    std::uintptr_t const end = (start + static_cast<std::uintptr_t>(length) + sPageSize - 1) & ~(sPageSize - 1);
    // From the slot after the last one given, round to the start: with
    // thousands of mappings a search seldom walks the taken ones. Blocks are
    // made in order (every slot before the hint has its block), so the
    // handler stops at the first missing one.
    int const hint = sSearchHint.load(std::memory_order_relaxed);
    for (int k = 0; k < kSlotCount; ++k) {
        int const index = (hint + k) % kSlotCount;
        Block* const block = BlockAt(index / kBlockSlotCount);
        if (block == nullptr) {
            k = kSlotCount - hint - 1;  // no memory for more: the slots before the hint
            continue;
        }
        Slot& slot = block->slots[index % kBlockSlotCount];
        unsigned int expected = kSlotFree;
        if (!slot.state.compare_exchange_strong(expected, kSlotClaimed, std::memory_order_acq_rel))
            continue;
        slot.start.store(start & ~(sPageSize - 1), std::memory_order_relaxed);
        slot.end.store(end, std::memory_order_relaxed);
        slot.damaged.store(false, std::memory_order_relaxed);
        slot.state.store(kSlotLive, std::memory_order_release);
        sGuardedCount.fetch_add(1, std::memory_order_acq_rel);
        sSearchHint.store((index + 1) % kSlotCount, std::memory_order_relaxed);
        return index;
    }
    return -1;
}

void AKMappingGuard::Release(int slot)
{
    Slot* const at = slot >= 0 && slot < kSlotCount ? SlotAt(slot) : nullptr;
    if (at == nullptr)
        return;
    Slot& held = *at;
    unsigned int expected = kSlotLive;
    if (!held.state.compare_exchange_strong(expected, kSlotClaimed, std::memory_order_acq_rel))
        return;
    held.start.store(0, std::memory_order_relaxed);
    held.end.store(0, std::memory_order_relaxed);
    held.damaged.store(false, std::memory_order_relaxed);
    held.state.store(kSlotFree, std::memory_order_release);
    sGuardedCount.fetch_sub(1, std::memory_order_acq_rel);
    // The next search starts no later than the slot given back.
    int hint = sSearchHint.load(std::memory_order_relaxed);
    while (slot < hint && !sSearchHint.compare_exchange_weak(hint, slot, std::memory_order_relaxed)) {
    }
}

void AKMappingGuard::MarkDamaged(int slot)
{
    Slot* const held = slot >= 0 && slot < kSlotCount ? SlotAt(slot) : nullptr;
    if (held == nullptr || held->state.load(std::memory_order_acquire) != kSlotLive)
        return;
    if (!held->damaged.exchange(true, std::memory_order_acq_rel))
        sDamageStamp.fetch_add(1, std::memory_order_acq_rel);
}

bool AKMappingGuard::IsDamaged(int slot)
{
    Slot const* const held = slot >= 0 && slot < kSlotCount ? SlotAt(slot) : nullptr;
    return held != nullptr && held->state.load(std::memory_order_acquire) == kSlotLive &&
           held->damaged.load(std::memory_order_acquire);
}
