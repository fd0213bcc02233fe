// QVProviderDamageWatch: idle passes that look for damaged mapped sounds.

#include "audio/providers/QVProviderDamageWatch.h"

#include "foundation/files/AKMappingGuard.h"
#include "audio/providers/QVProviderMgr.h"

QVProviderDamageWatch::QVProviderDamageWatch(QVProviderMgr& manager)
    : AKIdlingClient("QVProviderDamageWatch", true), mManager(manager), mSeenStamp(AKMappingGuard::DamageStamp())
{}

void QVProviderDamageWatch::Watch()
{
    if (AKMappingGuard::GuardedCount() > 0)
        GiveMeIdling(true);
}

void QVProviderDamageWatch::DoIdling()
{
    // The stamp first: a fault after it is seen on the next pass.
    unsigned int const stamp = AKMappingGuard::DamageStamp();
    if (stamp != mSeenStamp) {
        mSeenStamp = stamp;
        mManager.DropDamagedSounds();
    }
    if (AKMappingGuard::GuardedCount() == 0)
        GiveMeIdling(false);
}
