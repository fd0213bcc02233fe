/*
 * Keeps one process-wide services pointer; the release store pairs with the acquire load, so
 * readers see services built before Install.
 */
#include "engine/objects/QVObjectMidiServices.h"

std::atomic<QVObjectMidiServices const*> QVObjectMidiServices::sInstalled{nullptr};

void QVObjectMidiServices::Install(QVObjectMidiServices const* services)
{
    sInstalled.store(services, std::memory_order_release);
}

QVObjectMidiServices const* QVObjectMidiServices::GetInstalled() { return sInstalled.load(std::memory_order_acquire); }
