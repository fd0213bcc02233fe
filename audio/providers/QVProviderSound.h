#pragma once

// QVProviderSound: the readable sound of a provider, as the mixing path and
// the displays see it. A provider publishes one through an atomic pointer
// once its memory is in place, and takes it back before releasing it: the
// mode, channel count and frame count here never change while it is
// published, so a reader that loaded the pointer inside a read section
// (QVProviderReaders) sees one consistent sound until the section ends; the
// deferred release frees it only after that.

#include "foundation/files/AKFile.h"
#include "foundation/files/AKMappingGuard.h"
#include "audio/envelope/QVSampleEnvelope.h"
#include "audio/buffers/QVSampleRawPCMData.h"
#include "audio/buffers/QXSampleBuffer.h"
#include "audio/providers/QVProviderMapBudget.h"

#include <cstdint>

constexpr unsigned int kQVProviderModeNone = 0;
constexpr unsigned int kQVProviderModeDecoded = 1;
constexpr unsigned int kQVProviderModeMapped = 2;

struct QVProviderSound {
    QVProviderSound(unsigned int soundMode, unsigned int channels, unsigned long long frames)
        : mode(soundMode), channelCount(channels), frameCount(frames)
    {}
    ~QVProviderSound()
    {
        delete envelope;
        rawData.DetachPCMData();
        AKMappingGuard::Release(guardSlot);
        delete mappedFile;  // unmaps and closes
        samples.Free();
        QVProviderMapBudget::Release(budgetMappings);
    }
    QVProviderSound(QVProviderSound const&) = delete;
    QVProviderSound& operator=(QVProviderSound const&) = delete;

    unsigned int const mode;
    unsigned int const channelCount;
    unsigned long long const frameCount;
    QXSampleBuffer<float> samples;    // decoded: every channel and frame, allocated clean
    AKFile* mappedFile = nullptr;     // mapped: owns the mapping
    QVSampleRawPCMData rawData;       // mapped: views the file's samples
    int guardSlot = -1;               // mapped: its slot of AKMappingGuard, -1 when unguarded
    unsigned int budgetMappings = 0;  // taken from QVProviderMapBudget, given back with the sound
    QVSampleEnvelope* envelope = nullptr;
    // How QVProviderFrameReader reads the sound, worked out once before it
    // is published (QVProviderFrameReader::DescribeSound), so that a read
    // only loads it: whether its frames can be read, and its mapped samples
    // when they are floats or 16-bit integers in this machine's order.
    bool framesDescribed = false;
    bool framesReadable = false;
    float const* nativeFloats = nullptr;
    int16_t const* nativeInt16 = nullptr;
};
