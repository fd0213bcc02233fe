// QVPrefs: the settings of the sound providers, the envelopes and the
// diagnostics, with their ranges.

#include "audio/format/QVAudioResourcePrefs.h"
#include "engine/preferences/QVPrefs.h"

#include <algorithm>
#include <cmath>

namespace {

// Both ends of each range are allowed values. The setters below pull a request to the nearest end
// instead of refusing it.
constexpr unsigned int kSimultaneousLoadMin = 1;
constexpr unsigned int kSimultaneousLoadMax = 20;
constexpr unsigned int kSoundMaxSizeMBMin = 1;
constexpr unsigned int kSoundMaxSizeMBMax = 2040;
constexpr unsigned int kReadBlockSizeMBMin = 1;
constexpr unsigned int kReadBlockSizeMBMax = 128;
constexpr double kMoreResolutionCoeffMin = 0.5;
constexpr double kMoreResolutionCoeffMax = 4.0;
constexpr unsigned int kVerboseLevelMax = 9;

}  // namespace

// The common path of the setters below. They pass a value already brought into range, so the
// comparison is with what would really be stored: with 20 simultaneous loads set, a request for 50
// becomes 20 and returns false, with no change raised and nothing published.
template <class T>
bool QVPrefs::SetProviderSetting(T* setting, T value)
{
    if (*setting == value)
        return false;
    *setting = value;
    // The setting is stored before this call and the publishing, so both find the new value.
    Changed();
    PublishAudioResourcePrefs();
    return true;
}

bool QVPrefs::SetProviderPreferSysReader(bool prefer) { return SetProviderSetting(&mProviderPreferSysReader, prefer); }

bool QVPrefs::SetProviderUseMemoryMapping(bool use) { return SetProviderSetting(&mProviderUseMemoryMapping, use); }

// A count of 0 becomes 1, and 50 becomes 20.
bool QVPrefs::SetProviderSimultaneousLoad(unsigned int count)
{
    return SetProviderSetting(&mProviderSimultaneousLoad,
                              std::clamp(count, kSimultaneousLoadMin, kSimultaneousLoadMax));
}

// A request for 3000 is stored as 2040, and 0 as 1.
bool QVPrefs::SetProviderSoundMaxSizeMB(unsigned int megabytes)
{
    return SetProviderSetting(&mProviderSoundMaxSizeMB, std::clamp(megabytes, kSoundMaxSizeMBMin, kSoundMaxSizeMBMax));
}

bool QVPrefs::SetProviderReadBlockSizeMB(unsigned int megabytes)
{
    return SetProviderSetting(&mProviderReadBlockSizeMB,
                              std::clamp(megabytes, kReadBlockSizeMBMin, kReadBlockSizeMBMax));
}

bool QVPrefs::SetEnvelopeMoreResolutionCoeff(double coeff)
{
    // Not a number keeps the setting.
    if (std::isnan(coeff))
        return false;
    // std::clamp hands a NaN back unchanged, because its comparisons are all false, and a NaN
    // never equals the stored setting, so every such call would count as a change. Infinities need
    // no test: they end at 0.5 or 4.0.
    return SetProviderSetting(&mEnvelopeMoreResolutionCoeff,
                              std::clamp(coeff, kMoreResolutionCoeffMin, kMoreResolutionCoeffMax));
}

// The level is unsigned, so only the upper end needs a limit.
bool QVPrefs::SetEnvelopeMemoryOptimizationLevel(unsigned int level)
{
    return SetProviderSetting(&mEnvelopeMemoryOptimizationLevel,
                              std::min(level, kQVEnvelopeMemoryOptimizationLevelMax));
}

// Levels 0 to 9 are kept as they are; 12 becomes 9.
bool QVPrefs::SetInternalVerboseLevel(unsigned int level)
{
    return SetProviderSetting(&mInternalVerboseLevel, std::min(level, kVerboseLevelMax));
}

// Copies the settings one by one into the structure shared with the audio layer. A setting added
// to that structure needs its line here too, or readers there go on seeing its earlier value.
void QVPrefs::PublishProviderPrefs() const
{
    QVAudioResourcePrefs& audio = QVAudioResourcePrefs::sShared;
    audio.providerPreferSysReader = mProviderPreferSysReader;
    audio.providerUseMemoryMapping = mProviderUseMemoryMapping;
    audio.providerSimultaneousLoad = mProviderSimultaneousLoad;
    audio.providerSoundMaxSizeMB = mProviderSoundMaxSizeMB;
    audio.providerReadBlockSizeMB = mProviderReadBlockSizeMB;
    audio.envelopeAlwaysAsWaveform = mEnvelopeAlwaysAsWaveform;
    audio.envelopeMoreResolutionCoeff = mEnvelopeMoreResolutionCoeff;
    audio.envelopeMemoryOptimizationLevel = mEnvelopeMemoryOptimizationLevel;
    audio.internalVerboseLevel = mInternalVerboseLevel;
}
