// LWidgetServices: the do-nothing base and the installed object.

#include "widgets/services/LWidgetServices.h"

#include "foundation/system/AKSys.h"

#include <atomic>

namespace {

LWidgetServices const sBase;
std::atomic<LWidgetServices const*> sInstalled{nullptr};
// The pointer event being handled (message thread only).
bool sEventActive = false;
unsigned int sEventModifiers = 0;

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

// The application's clock, which the document windows' frame timers give
// the schedule: animations stamped when they start and stepped by the
// frames must read the same clock.
double LWidgetServices::GetCurrentTime() const { return AKSys::GetCurrentApplicationTimeMicroSec() * 1e-6; }

void LWidgetServices::Install(LWidgetServices const* services)
{
    sInstalled.store(services, std::memory_order_release);
}

LWidgetServices const& LWidgetServices::Get()
{
    LWidgetServices const* services = sInstalled.load(std::memory_order_acquire);
    return services != nullptr ? *services : sBase;
}

LScopedEventModifiers::LScopedEventModifiers(unsigned int modifiers)
    : fOuterActive(sEventActive), fOuterModifiers(sEventModifiers)
{
    sEventActive = true;
    sEventModifiers = modifiers;
}

LScopedEventModifiers::~LScopedEventModifiers()
{
    sEventActive = fOuterActive;
    sEventModifiers = fOuterModifiers;
}

bool LScopedEventModifiers::GetActive(unsigned int* modifiers)
{
    if (sEventActive && modifiers != nullptr)
        *modifiers = sEventModifiers;
    return sEventActive;
}
