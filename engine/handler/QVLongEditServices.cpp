/*
 * Keeps the one installed services pointer in an atomic: the release store pairs with the acquire
 * load, so a reader that gets the pointer also sees the object as it was before installation.
 */
#include "engine/handler/QVLongEditServices.h"

std::atomic<QVLongEditServices const*> QVLongEditServices::sInstalled{nullptr};

void QVLongEditServices::Install(QVLongEditServices const* services)
{
    sInstalled.store(services, std::memory_order_release);
}

QVLongEditServices const* QVLongEditServices::GetInstalled() { return sInstalled.load(std::memory_order_acquire); }

int QVLongEditServices::CheckGoOnInstalled()
{
    // Loaded once into a local, so the null test and the call use the same pointer even if Install
    // runs in between.
    QVLongEditServices const* const services = GetInstalled();
    return services != nullptr ? services->CheckGoOn() : 0;
}
