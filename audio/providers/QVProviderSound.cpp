// QVProviderSound: the header a mapped sound was read with, kept and checked.

#include "audio/providers/QVProviderSound.h"

#include "foundation/files/AKMappingGuard.h"

#include <algorithm>

void QVProviderSoundKeepHeader(QVProviderSound* sound, unsigned char const* base, unsigned long long offset)
{
    if (sound == nullptr || base == nullptr)
        return;
    // The runs start at 0, 16, 32 and 16 before the samples, each moved back
    // to end by then. A header shorter than a run (no known format has
    // one) is compared as the kept copy itself: nothing to look at.
    if (offset < kQVProviderHeaderRunBytes) {
        sound->header = sound->headerRuns;
        for (unsigned int i = 0; i < kQVProviderHeaderRuns; ++i)
            sound->headerRunAt[i] = kQVProviderHeaderRunBytes * i;
        return;
    }
    unsigned long long const last = offset - kQVProviderHeaderRunBytes;
    for (unsigned int i = 0; i < kQVProviderHeaderRuns; ++i) {
        unsigned long long const at =
            i + 1 < kQVProviderHeaderRuns ? std::min<unsigned long long>(kQVProviderHeaderRunBytes * i, last) : last;
        sound->headerRunAt[i] = static_cast<unsigned int>(at);
        std::memcpy(sound->headerRuns + kQVProviderHeaderRunBytes * i, base + at, kQVProviderHeaderRunBytes);
    }
    sound->header = base;
}

bool QVProviderSoundNoteHeaderChanged(QVProviderSound const& sound)
{
    if (!sound.headerChanged.exchange(true, std::memory_order_acq_rel))
        AKMappingGuard::MarkDamaged(sound.guardSlot);
    return false;
}
