// LWidgetServices: the do-nothing base and the installed object.

#include "widgets/services/LWidgetServices.h"

#include <atomic>
#include <chrono>

namespace {

LWidgetServices const sBase;
std::atomic<LWidgetServices const*> sInstalled{nullptr};

}  // namespace

AGPoint LWidgetServices::GetCurrentMouseLocation() const { return AGPoint{0.0, 0.0}; }

bool LWidgetServices::GetCurrentMouseLeftButtonState() const { return false; }

unsigned int LWidgetServices::GetCurrentModifiers() const { return 0; }

void LWidgetServices::SetSystemCursorDefault() const {}

void LWidgetServices::SetSystemCursorDragCopy() const {}

bool LWidgetServices::GetPrefShowFPSGauges() const { return false; }

unsigned int LWidgetServices::GetPrefBackgroundGridStep() const { return 40; }

unsigned int LWidgetServices::GetPrefLayerConstraint() const { return 0; }

unsigned int LWidgetServices::GetPrefSlateConstraint() const { return 0; }

double LWidgetServices::GetCurrentTime() const
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void LWidgetServices::Install(LWidgetServices const* services)
{
    sInstalled.store(services, std::memory_order_release);
}

LWidgetServices const& LWidgetServices::Get()
{
    LWidgetServices const* services = sInstalled.load(std::memory_order_acquire);
    return services != nullptr ? *services : sBase;
}
