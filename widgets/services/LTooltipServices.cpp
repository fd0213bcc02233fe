// LTooltipServices: the do-nothing base and the installed object.

#include "widgets/services/LTooltipServices.h"

#include <atomic>

namespace {

LTooltipServices const sBase;
std::atomic<LTooltipServices const*> sInstalled{nullptr};

}  // namespace

AKString LTooltipServices::GetTooltipString(unsigned int) const { return AKString(); }

void LTooltipServices::ReloadTooltipTexts() const {}

void LTooltipServices::Install(LTooltipServices const* services)
{
    // The release pairs with the acquire in Get, so whoever reads the pointer also sees the
    // object's completed construction.
    sInstalled.store(services, std::memory_order_release);
}

LTooltipServices const& LTooltipServices::Get()
{
    LTooltipServices const* services = sInstalled.load(std::memory_order_acquire);
    // Null stands for the base, so callers get a usable reference even before any Install.
    return services != nullptr ? *services : sBase;
}
