// QVProviderSound: the header a mapped sound was read with, kept and checked.

#include "audio/providers/QVProviderSound.h"

#include "foundation/files/AKMappingGuard.h"

#include <algorithm>

void QVProviderSoundKeepHeader(QVProviderSound* sound, unsigned char const* base, unsigned long long offset)
{
    if (sound == nullptr || base == nullptr)
        return;
    unsigned long long const head = std::min<unsigned long long>(offset, 8 * kQVProviderHeaderHeadWords);
    for (unsigned int i = 0; i < kQVProviderHeaderHeadWords; ++i) {
        unsigned char bytes[8] = {};
        unsigned char mask[8] = {};
        for (unsigned int b = 0; b < 8 && 8 * i + b < head; ++b) {
            bytes[b] = base[8 * i + b];
            mask[b] = 0xFF;
        }
        std::memcpy(&sound->headerHead[i], bytes, 8);
        std::memcpy(&sound->headerHeadMask[i], mask, 8);
    }
    sound->headerTailAt = 0;
    if (offset > 8 * kQVProviderHeaderHeadWords) {
        sound->headerTailAt = static_cast<unsigned int>(offset - 8 * kQVProviderHeaderTailWords);
        std::memcpy(sound->headerTail, base + sound->headerTailAt, sizeof sound->headerTail);
    }
    sound->header = base;
}

bool QVProviderSoundNoteHeaderChanged(QVProviderSound const& sound)
{
    if (!sound.headerChanged.exchange(true, std::memory_order_acq_rel))
        AKMappingGuard::MarkDamaged(sound.guardSlot);
    return false;
}
