#pragma once

// QVProviderDamageWatch: the provider manager's eye on its mapped sounds.
// A read of a mapped sound whose file was cut or rewritten on disk meanwhile
// gives silence and marks the mapping damaged (AKMappingGuard), on whatever
// thread read it; idle passes find such sounds here and have the manager
// take them back. It asks for idle passes while any mapping is guarded.
// Main thread only.

#include "foundation/system/AKIdlingCenter.h"

class QVProviderMgr;

class QVProviderDamageWatch final : public AKIdlingClient
{
public:
    explicit QVProviderDamageWatch(QVProviderMgr& manager);

    // Asks for idle passes when a mapping is guarded.
    void Watch();

    void DoIdling() override;

private:
    QVProviderMgr& mManager;
    unsigned int mSeenStamp;
};
