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

#include <atomic>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

constexpr unsigned int kQVProviderModeNone = 0;
constexpr unsigned int kQVProviderModeDecoded = 1;
constexpr unsigned int kQVProviderModeMapped = 2;

// The bytes of a mapped sound's header kept to compare with the file, in
// four runs of 16 that lie inside the header: its first 48 bytes (where the
// format, channel count and rate of a WAV or AIFF lie) and its last 16
// before the samples (where the chunk before the data shows, and the format
// chunk when it comes last); a header of at most 64 bytes is covered whole.
constexpr unsigned int kQVProviderHeaderRunBytes = 16;
constexpr unsigned int kQVProviderHeaderRuns = 4;
constexpr unsigned int kQVProviderHeaderLookBytes = kQVProviderHeaderRunBytes * kQVProviderHeaderRuns;

// A published sound's channel count and rate (QVProvider::GetSoundShape).
struct QVProviderShape {
    unsigned int channelCount = 0;
    double sampleRate = 0.0;
};

// A generation no sound ever had, from a process-wide counter that never
// goes back (above 0). Any thread.
inline unsigned long long QVProviderSoundNewGeneration()
{
    static std::atomic<unsigned long long> sLast{0};
    return sLast.fetch_add(1, std::memory_order_relaxed) + 1;
}

// The fields a block reads of a mapped sound lie in its first three cache
// lines, the header's kept runs across the first two between fields every
// read loads: the look at the file (QVProviderSoundHeaderHolds) loads no line
// of the sound that the read does not load already.
struct alignas(64) QVProviderSound {
    QVProviderSound(unsigned int soundMode, unsigned int channels, unsigned long long frames, double rate)
        : mode(soundMode), channelCount(channels), frameCount(frames), sampleRate(rate)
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

    // First line.
    unsigned int const mode;
    unsigned int const channelCount;
    unsigned long long const frameCount;
    // The frames a second the sound was described with when its load began:
    // what a block reads it at (QVProvider::GetSoundShape).
    double const sampleRate;
    // How QVProviderFrameReader reads the sound, worked out once before it
    // is published (QVProviderFrameReader::DescribeSound), so that a read
    // only loads it: whether its frames can be read, and its mapped samples
    // when they are floats or 16-bit integers in this machine's order.
    bool framesDescribed = false;
    bool framesReadable = false;
    // Set once by the first reader that finds the header changed: the sound
    // is never read again (any thread).
    mutable std::atomic<bool> headerChanged{false};
    // Mapped: odd while the system's read lease on the file stands and the
    // header was found as it was read: the file cannot be written then. Who
    // writes it, and while what: QVProviderLeases.
    mutable std::atomic<uint32_t> guard{0};
    float const* nativeFloats = nullptr;
    int16_t const* nativeInt16 = nullptr;
    // Mapped: the header's runs as the sound was read with them, the first
    // in the first line, the others in the second.
    alignas(16) unsigned char headerRuns[kQVProviderHeaderLookBytes] = {};
    // Which samples the sound holds: a new value for every sound made, and
    // again each time the file of a mapped sound is written (its samples
    // change under the readers, see QVProviderFileWatch). What a reader
    // keeps of what it read (the mix's overlap tail) stands for the sound's
    // samples only while the generation is the one it read with; the
    // sound's address says nothing, for a new sound may take a freed one's.
    // 0: the sound's changes cannot be seen (a mapped sound whose file could
    // not be watched), and nothing kept stands for its samples.
    std::atomic<unsigned long long> generation{QVProviderSoundNewGeneration()};
    // Mapped: the first sample byte, a frame's bytes, and the frames from
    // which 8 bytes lie inside the samples (0 for a sound not mapped): where
    // a reader finds the bytes of the frames it read (KeepFrameBytes).
    unsigned char const* frameBytesAt = nullptr;
    // Third line.
    unsigned long long bytesPerFrame = 0;
    unsigned long long wordFrames = 0;
    // Mapped: where the mapping holds the file's header, and where the runs
    // compared start in it (QVProviderSoundHeaderHolds); null when not mapped.
    unsigned char const* header = nullptr;
    unsigned int headerRunAt[kQVProviderHeaderRuns] = {};
    // Mapped: AKMappingGuard's damage stamp when a reader last found the
    // mapping undamaged (QVProviderReadCheck); any reader, atomic.
    mutable std::atomic<unsigned int> damageStampSeen{0};

    // Read by a block only for a decoded sound's samples, or mapped ones in
    // a layout converted first.
    QXSampleBuffer<float> samples;    // decoded: every channel and frame, allocated clean
    AKFile* mappedFile = nullptr;     // mapped: owns the mapping
    QVSampleRawPCMData rawData;       // mapped: views the file's samples
    int guardSlot = -1;               // mapped: its slot of AKMappingGuard, -1 when unguarded
    int leaseDescriptor = -1;         // mapped: the descriptor its lease is taken on (QVProviderLeases)
    unsigned int budgetMappings = 0;  // taken from QVProviderMapBudget, given back with the sound
    QVSampleEnvelope* envelope = nullptr;
};

// Keeps the header of a mapped sound, `offset` bytes before its samples at
// `base`, before the sound is published.
void QVProviderSoundKeepHeader(QVProviderSound* sound, unsigned char const* base, unsigned long long offset);

// Marks a mapped sound whose header changed: never read again, its mapping
// damaged for the manager to drop it with the notice of a sound written
// over. False. Any thread, atomic operations only.
bool QVProviderSoundNoteHeaderChanged(QVProviderSound const& sound);

// The first bytes at `at`, as many of 8, 4, 2 or 1 as fit in `bytes` (at
// least 1).
inline unsigned long long QVProviderLoadWord(unsigned char const* at, unsigned int bytes)
{
    if (bytes >= 8) {
        uint64_t word;
        std::memcpy(&word, at, 8);
        return word;
    }
    if (bytes >= 4) {
        uint32_t word;
        std::memcpy(&word, at, 4);
        return word;
    }
    if (bytes >= 2) {
        uint16_t word;
        std::memcpy(&word, at, 2);
        return word;
    }
    return *at;
}

// Whether the runs of a sound's header in the mapping differ from the kept
// ones: four loads and compares of 16 bytes.
inline bool QVProviderHeaderRunsDiffer(unsigned char const* header, unsigned int const* runAt,
                                       unsigned char const* kept)
{
#if defined(__SSE2__)
    __m128i diff = _mm_setzero_si128();
    for (unsigned int i = 0; i < kQVProviderHeaderRuns; ++i) {
        __m128i const now = _mm_loadu_si128(reinterpret_cast<__m128i const*>(header + runAt[i]));
        __m128i const then = _mm_load_si128(reinterpret_cast<__m128i const*>(kept + kQVProviderHeaderRunBytes * i));
        diff = _mm_or_si128(diff, _mm_xor_si128(now, then));
    }
    return _mm_movemask_epi8(_mm_cmpeq_epi8(diff, _mm_setzero_si128())) != 0xFFFF;
#else
    uint64_t diff = 0;
    for (unsigned int i = 0; i < kQVProviderHeaderRuns; ++i)
        for (unsigned int w = 0; w < kQVProviderHeaderRunBytes; w += 8)
            diff |= QVProviderLoadWord(header + runAt[i] + w, 8) ^
                    QVProviderLoadWord(kept + kQVProviderHeaderRunBytes * i + w, 8);
    return diff != 0;
#endif
}

// Whether a sound's samples may be read as it was described: true for a
// sound that is not mapped; for a mapped one, whether the mapping still
// holds the header it was read with. A program that writes the file in place
// (cut then written, or written over) writes its header before its samples:
// a reader checks before it reads mapped samples, and again after, and
// treats what it read as silence when the second check fails; a sound of
// another format, channel count, rate or chunk layout is never read through
// the old header. A rewrite that keeps the header reads the new samples
// (QVPlainTrackMix then renders them whole). Lock-free and allocation-free:
// the audio block calls it after each read (a compare of 64 bytes of the
// header, which the mapping's bus error guard covers).
inline bool QVProviderSoundHeaderHolds(QVProviderSound const& sound)
{
    if (sound.header == nullptr)
        return true;
    if (sound.headerChanged.load(std::memory_order_relaxed))
        return false;
    // The samples read before are loaded before the header is: the compiler
    // keeps the order, and x86-64 keeps loads in order (the writer is the
    // system, not a thread the memory model knows).
    std::atomic_signal_fence(std::memory_order_seq_cst);
    // Four runs of 16 bytes, without a loop to run: each lies inside the
    // header (runs overlap in a short one), and the kept ones lie in lines
    // of the sound every read loads.
    bool const differs = QVProviderHeaderRunsDiffer(sound.header, sound.headerRunAt, sound.headerRuns);
    return !differs || QVProviderSoundNoteHeaderChanged(sound);
}
