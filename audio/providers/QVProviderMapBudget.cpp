// QVProviderMapBudget: the mappings the sounds may hold.

#include "audio/providers/QVProviderMapBudget.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

// Linux's default count, when the system's file cannot be read.
constexpr unsigned long long kDefaultSystemLimit = 65530;

// A file that can't be opened, text that doesn't parse and a limit of zero all end at the default,
// so the result is never zero.
unsigned long long ReadSystemLimit()
{
    unsigned long long limit = 0;
    if (std::FILE* file = std::fopen("/proc/sys/vm/max_map_count", "re")) {
        if (std::fscanf(file, "%llu", &limit) != 1)
            limit = 0;
        std::fclose(file);
    }
    return limit > 0 ? limit : kDefaultSystemLimit;
}

// The monotonic clock is used because these times only measure ages: setting the system's date
// doesn't make a reading look fresh or stale.
long long NowNanos()
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000ll + now.tv_nsec;
}

}  // namespace

std::atomic<unsigned long long> QVProviderMapBudget::sHeld{0};
std::atomic<unsigned long long> QVProviderMapBudget::sTestBudget{0};
std::atomic<unsigned long long> QVProviderMapBudget::sOthers{0};
std::atomic<long long> QVProviderMapBudget::sReadAt{0};
std::atomic<long long> QVProviderMapBudget::sRereadAfter{kRereadNanos};
std::atomic<bool> QVProviderMapBudget::sReading{false};

unsigned long long QVProviderMapBudget::ProcessMappings()
{
    // Lines counted in a buffer on the stack: no allocation, one pass. A
    // host holding tens of thousands of mappings makes the file megabytes
    // long: the ends of lines are searched for, not each byte compared.
    int const fd = ::open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    char buffer[64 * 1024];
    unsigned long long lines = 0;
    for (;;) {
        ssize_t const got = ::read(fd, buffer, sizeof buffer);
        if (got <= 0)
            break;
        char const* at = buffer;
        char const* const end = buffer + got;
        // A newline that is the buffer's last byte leaves nothing to search: memchr gets a length
        // of zero, returns null and the next block is read.
        while ((at = static_cast<char const*>(std::memchr(at, '\n', static_cast<size_t>(end - at)))) != nullptr) {
            ++lines;
            ++at;
        }
    }
    ::close(fd);
    return lines;
}

unsigned long long QVProviderMapBudget::OthersMappings()
{
    long long const now = NowNanos();
    long long const readAt = sReadAt.load();
    bool idle = false;
    // A zero sReadAt means no reading yet. The exchange lets one thread in; a thread that loses it
    // doesn't wait but returns the last stored figure, which is 0 until the first reading ends.
    if ((readAt == 0 || now - readAt >= sRereadAfter.load()) && sReading.compare_exchange_strong(idle, true)) {
        unsigned long long const held = sHeld.load();
        unsigned long long const real = ProcessMappings();
        // A count of 0 is a failed reading, so the previous figure stays. With 30000 real mappings
        // and 2000 held, the others have 28000; sounds that claimed but haven't mapped yet can
        // make held the larger, which gives 0.
        if (real > 0)
            sOthers.store(real > held ? real - held : 0);
        long long const done = NowNanos();
        // A reading of 30 ms makes the next wait 300 ms; one of 5 ms would give 50 ms and is
        // raised to the 100 ms floor.
        long long const slow = (done - now) * kRereadTimesReading;
        sRereadAfter.store(slow > kRereadNanos ? slow : kRereadNanos);
        sReadAt.store(done);
        sReading.store(false);
    }
    return sOthers.load();
}

unsigned int QVProviderMapBudget::DecodedMappings(unsigned int channels, unsigned long long frames)
{
    // At four bytes a sample the threshold is 32768 frames: a stereo sound of that length counts 2
    // mappings, one frame less counts 0.
    return frames * sizeof(float) >= kSeparateMappingBytes ? channels : 0;
}

unsigned long long QVProviderMapBudget::SystemLimit()
{
    static unsigned long long const limit = ReadSystemLimit();
    return limit;
}

unsigned long long QVProviderMapBudget::BudgetOf(unsigned long long systemLimit)
{
    // 65530 reserves 8191 and leaves 57339; 16384 would reserve 2048, is raised to 4096 and leaves
    // 12288; 6000 is held to half, 3000.
    unsigned long long reserve = systemLimit / kReserveDivisor;
    if (reserve < kLeastReserve)
        reserve = kLeastReserve;
    // A small count still leaves the sounds half of it.
    if (reserve > systemLimit / 2)
        reserve = systemLimit / 2;
    return systemLimit - reserve;
}

unsigned long long QVProviderMapBudget::Budget()
{
    unsigned long long const test = sTestBudget.load();
    if (test > 0)
        return test;
    unsigned long long const budget = BudgetOf(SystemLimit());
    unsigned long long const others = OthersMappings();
    return budget > others ? budget - others : 0;
}

bool QVProviderMapBudget::Claim(unsigned int count)
{
    if (count == 0)
        return true;
    unsigned long long const budget = Budget();
    unsigned long long held = sHeld.load();
    do {
        // A failed exchange reloads held, so the limit is tested again against what other threads
        // have claimed meanwhile.
        if (held + count > budget)
            return false;
    } while (!sHeld.compare_exchange_weak(held, held + count));
    return true;
}

void QVProviderMapBudget::Release(unsigned int count)
{
    // The count must have been claimed before: the total is unsigned and would wrap below zero.
    if (count > 0)
        sHeld.fetch_sub(count);
}

void QVProviderMapBudget::SetBudgetForTesting(unsigned long long budget) { sTestBudget.store(budget); }
