#pragma once

#include "audio/envelope/QVSampleEnvelope.h"
#include "audio/format/QVAudioResourcePrefs.h"

#include <memory>

namespace EnvelopeFixtures {

// An envelope built while the preference holds the given level.
inline std::unique_ptr<QVSampleEnvelope> MakeEnvelope(unsigned int level)
{
    unsigned int const saved = QVAudioResourcePrefs::sShared.envelopeMemoryOptimizationLevel;
    QVAudioResourcePrefs::sShared.envelopeMemoryOptimizationLevel = level;
    auto envelope = std::make_unique<QVSampleEnvelope>();
    QVAudioResourcePrefs::sShared.envelopeMemoryOptimizationLevel = saved;
    return envelope;
}

}  // namespace EnvelopeFixtures
