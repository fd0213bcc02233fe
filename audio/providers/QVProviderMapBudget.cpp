// QVProviderMapBudget: the mappings the sounds may hold.

#include "audio/providers/QVProviderMapBudget.h"

#include <cstdio>

namespace {

// Linux's default count, when the system's file cannot be read.
constexpr unsigned long long kDefaultSystemLimit = 65530;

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

}  // namespace

std::atomic<unsigned long long> QVProviderMapBudget::sHeld{0};
std::atomic<unsigned long long> QVProviderMapBudget::sTestBudget{0};

unsigned int QVProviderMapBudget::DecodedMappings(unsigned int channels, unsigned long long frames)
{
    return frames * sizeof(float) >= kSeparateMappingBytes ? channels : 0;
}

unsigned long long QVProviderMapBudget::SystemLimit()
{
    static unsigned long long const limit = ReadSystemLimit();
    return limit;
}

unsigned long long QVProviderMapBudget::BudgetOf(unsigned long long systemLimit)
{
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
    return test > 0 ? test : BudgetOf(SystemLimit());
}

bool QVProviderMapBudget::Claim(unsigned int count)
{
    if (count == 0)
        return true;
    unsigned long long const budget = Budget();
    unsigned long long held = sHeld.load();
    do {
        if (held + count > budget)
            return false;
    } while (!sHeld.compare_exchange_weak(held, held + count));
    return true;
}

void QVProviderMapBudget::Release(unsigned int count)
{
    if (count > 0)
        sHeld.fetch_sub(count);
}

void QVProviderMapBudget::SetBudgetForTesting(unsigned long long budget) { sTestBudget.store(budget); }
