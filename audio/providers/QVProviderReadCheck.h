#pragma once

// QVProviderReadCheck: whether what a reader read of a mapped sound is the
// file as it stood at one instant. A mapping shows every write as it lands,
// and a reader is not alone on its processor: a program writing the file in
// place (front to back, as editors and copies do) may pass the reader while
// it waits in the middle of a read, which then holds the old samples up to a
// point and the new ones after it, a jump no file ever held. And a file cut
// under the reader reads zeros from the page it no longer holds
// (AKMappingGuard), in the middle of a read too.
//
// So before it reads a stretch of the mapping, a reader keeps the 8 bytes
// at the stretch's start, at its end and at each page start inside it (a
// writer in place stops between pages, or between its runs), and looks once
// after its last read (Holds): what it read stands only when none of them
// changed, no fault was caught in the sound's mapping, and the file holds the
// header the sound was read with (QVProviderSoundHeaderHolds). A writer that
// passed the reader in the middle of the stretch went from before one of
// those bytes to past it between the keep and the look. Otherwise the reader
// reads again (the file then stands past the change) or silences what it
// read. A caught fault, like a changed header, marks the sound never read
// again (QVProviderSound::headerChanged): its pages read zeros from then on.
//
// Who writes a check: the one reader that holds it, on its own thread, from
// the keep before its read to the look after it (QVProviderFrameReader for
// the mixing path's reads, QVProvider's copies). The sound's
// damageStampSeen: any reader's look, with atomic operations. Lock-free,
// allocation-free: an audio block keeps and looks for each read.

#include "foundation/files/AKMappingGuard.h"
#include "audio/providers/QVProviderSound.h"

#include <atomic>
#include <cstdint>

class QVProviderReadCheck
{
public:
    // The bytes kept between a keep and its look: a stretch's start and end,
    // and a few page starts (a block's stretch crosses one or two pages; a
    // longer one keeps its first page starts only).
    static constexpr unsigned int kKeptMax = 8;
    // Reads of one stretch made before its reader gives up and silences it:
    // a read that did not stand is read again once.
    static constexpr unsigned int kReadsMax = 2;

    // Keep of the bytes of `count` frames of a mapped sound from `first`
    // (nothing for a sound not mapped, never described, or without a kept
    // header: nothing is looked at for it).
    void KeepFrames(QVProviderSound const& sound, unsigned long long first, unsigned long long count)
    {
        if (sound.header != nullptr && sound.frameBytesAt != nullptr)
            Keep(sound.frameBytesAt + first * sound.bytesPerFrame,
                 sound.frameBytesAt + (first + count) * sound.bytesPerFrame);
    }

    // Before a read of the bytes [from, to) of the sound's mapping (a mapped
    // sound's samples): keeps their bytes there. Several reads before one
    // look keep their stretches alike, as long as room is left.
    void Keep(unsigned char const* from, unsigned char const* to)
    {
        if (from == nullptr || to <= from)
            return;
        KeepAt(from, to);
        uintptr_t const first = reinterpret_cast<uintptr_t>(from);
        uintptr_t const end = reinterpret_cast<uintptr_t>(to);
        for (uintptr_t at = (first | (kPageBytes - 1)) + 1; at < end && mCount + 1 < kKeptMax; at += kPageBytes)
            KeepAt(reinterpret_cast<unsigned char const*>(at), to);
        KeepAt(end - first >= 8 ? to - 8 : from, to);
        // The loads above stay before the read's (x86-64 keeps loads in order).
        std::atomic_signal_fence(std::memory_order_seq_cst);
    }

    // Whether the sound may be read again after a look that found its read
    // did not stand: neither its header changed nor a fault was caught.
    static bool MayReadAgain(QVProviderSound const& sound)
    {
        return !sound.headerChanged.load(std::memory_order_relaxed);
    }

    // Forgets what was kept (a look that compares nothing: the file leased).
    void Clear() { mCount = 0; }

    // After the reads: whether what they read stands (see above); forgets
    // what was kept. False marks the sound never read again when a fault was
    // caught in its mapping or its header changed; else it can be read again.
    bool Holds(QVProviderSound const& sound)
    {
        unsigned int const count = mCount;
        mCount = 0;
        if (sound.header == nullptr)
            return true;
        // The header, looked at after the samples' loads (see there).
        if (!QVProviderSoundHeaderHolds(sound))
            return false;
        // A fault caught anywhere since the sound was last looked at: its
        // own mapping, or another's.
        unsigned int const stamp = AKMappingGuard::DamageStamp();
        if (stamp != sound.damageStampSeen.load(std::memory_order_relaxed)) {
            if (AKMappingGuard::IsDamaged(sound.guardSlot))
                return QVProviderSoundNoteHeaderChanged(sound);
            sound.damageStampSeen.store(stamp, std::memory_order_relaxed);
        }
        unsigned long long diff = 0;
        for (unsigned int i = 0; i < count; ++i)
            diff |= QVProviderLoadWord(mWhere[i], mBytes[i]) ^ mWord[i];
        return diff == 0;
    }

private:
    // The smallest page a system maps: a larger page starts at one of its starts.
    static constexpr uintptr_t kPageBytes = 4096;

    void KeepAt(unsigned char const* at, unsigned char const* to)
    {
        if (mCount >= kKeptMax)
            return;
        unsigned int const bytes = to - at >= 8 ? 8u : static_cast<unsigned int>(to - at);
        mWhere[mCount] = at;
        mBytes[mCount] = bytes;
        mWord[mCount] = QVProviderLoadWord(at, bytes);
        ++mCount;
    }

    unsigned int mCount = 0;
    unsigned int mBytes[kKeptMax] = {};
    unsigned char const* mWhere[kKeptMax] = {};
    unsigned long long mWord[kKeptMax] = {};
};
