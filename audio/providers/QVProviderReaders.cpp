// QVProviderReaders: read sections counted by phase.

#include "audio/providers/QVProviderReaders.h"

// Every operation is sequentially consistent: a section counted after the
// main thread found the previous phase over must load the sound pointers
// after they were taken back.
std::atomic<unsigned int> QVProviderReaders::sPhase{0};
std::atomic<unsigned int> QVProviderReaders::sSections[2] = {{0}, {0}};

unsigned int QVProviderReaders::Enter()
{
    unsigned int const phase = sPhase.load() & 1u;
    sSections[phase].fetch_add(1);
    return phase;
}

void QVProviderReaders::Leave(unsigned int phase) { sSections[phase].fetch_sub(1); }

bool QVProviderReaders::IsPreviousPhaseOver() { return sSections[(sPhase.load() & 1u) ^ 1u].load() == 0; }

bool QVProviderReaders::TurnPhase()
{
    if (!IsPreviousPhaseOver())
        return false;
    sPhase.fetch_add(1);
    return true;
}
