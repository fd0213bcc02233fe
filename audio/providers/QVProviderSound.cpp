// QVProviderSound: the header a mapped sound was read with, kept and checked.

#include "audio/providers/QVProviderSound.h"

#include "foundation/files/AKMappingGuard.h"

#include <algorithm>

void QVProviderSoundKeepHeader(QVProviderSound* sound, unsigned char const* base, unsigned long long offset)
{
    if (sound == nullptr || base == nullptr)
        return;
    sound->headerHeadBytes =
        static_cast<unsigned int>(std::min<unsigned long long>(offset, kQVProviderHeaderHeadBytes));
    std::memcpy(sound->headerHead, base, sound->headerHeadBytes);
    sound->headerTailAt = 0;
    if (offset > kQVProviderHeaderHeadBytes) {
        sound->headerTailAt = static_cast<unsigned int>(offset - kQVProviderHeaderTailBytes);
        std::memcpy(sound->headerTail, base + sound->headerTailAt, kQVProviderHeaderTailBytes);
    }
    sound->header = base;
}

bool QVProviderSoundNoteHeaderChanged(QVProviderSound const& sound)
{
    if (!sound.headerChanged.exchange(true, std::memory_order_acq_rel))
        AKMappingGuard::MarkDamaged(sound.guardSlot);
    return false;
}
