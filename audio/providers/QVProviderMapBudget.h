#pragma once

// QVProviderMapBudget: how many memory mappings the sounds may hold. The
// system lets a process hold a bounded count of mappings
// (/proc/sys/vm/max_map_count); past it every mapping fails, those of the
// memory allocator, the sound-file libraries and the graphics driver
// included, and the program fails where it cannot recover. The sounds take
// at most the budget, the count less a reserve the program keeps for
// itself: a mapped sound takes one mapping, a decoded one a mapping for each
// channel whose samples are large enough for the allocator to map them
// apart. A sound that would go past the budget is decoded instead, when that
// needs no mapping, or refused.
//
// The sounds are not alone in the process: a host of the C-style interface,
// plug-ins and the toolkit hold mappings of their own, tens of thousands of
// them in some hosts. A claim therefore follows the process's real count
// (the lines of /proc/self/maps), read again at a claim when the last reading
// is older than kRereadNanos, and counted on from the sounds' own claims in
// between: a claim is refused when the real count would go past the system's
// count less the reserve. With tens of thousands of mappings a reading takes
// tens of milliseconds, so the next one waits at least kRereadTimesReading
// times as long as the last took: loads spend at most about a tenth of their
// time counting.
//
// Any thread: claims and releases are atomic; one thread at a time reads the
// real count, the others use the last reading.

#include <atomic>

class QVProviderMapBudget
{
public:
    // Bytes from which the allocator maps a block apart (its default
    // threshold; it only grows from there, so the count is an upper bound).
    static constexpr unsigned long long kSeparateMappingBytes = 128 * 1024;
    // The share of the system's count kept for the program itself, and its
    // least.
    static constexpr unsigned long long kReserveDivisor = 8;
    static constexpr unsigned long long kLeastReserve = 4096;
    // How old a reading of the real count may be at a claim.
    static constexpr long long kRereadNanos = 100 * 1000 * 1000;
    static constexpr long long kRereadTimesReading = 10;

    // The mappings a decoded sound of that shape takes.
    static unsigned int DecodedMappings(unsigned int channels, unsigned long long frames);
    // Takes `count` mappings from the budget; false, nothing taken, when
    // they are not left.
    static bool Claim(unsigned int count);
    static void Release(unsigned int count);
    static unsigned long long Held() { return sHeld.load(); }
    // The budget: the system's count less the reserve and the mappings the
    // rest of the process held at the last reading.
    static unsigned long long Budget();
    // The process's mappings now (its /proc/self/maps lines); 0 when they
    // can't be read.
    static unsigned long long ProcessMappings();
    // The system's count, read once.
    static unsigned long long SystemLimit();
    // The budget of a system's count.
    static unsigned long long BudgetOf(unsigned long long systemLimit);
    // Tests: a budget of this many mappings (0: the system's again).
    static void SetBudgetForTesting(unsigned long long budget);

private:
    // The mappings of the process that are not the sounds', at the last
    // reading of the real count; read again when it is older than allowed.
    static unsigned long long OthersMappings();

    static std::atomic<unsigned long long> sHeld;
    static std::atomic<unsigned long long> sTestBudget;
    static std::atomic<unsigned long long> sOthers;
    static std::atomic<long long> sReadAt;
    // How long the next reading waits after the last: kRereadNanos, or more
    // when the last reading was slow.
    static std::atomic<long long> sRereadAfter;
    static std::atomic<bool> sReading;
};
