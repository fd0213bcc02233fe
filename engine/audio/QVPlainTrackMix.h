#pragma once

// QVPlainTrackMix: a single player's tracks read plainly (QVPlainTrackRead)
// into its extended block (the block and the overlap tail), for one block.
//
// A block continues the previous one when every track of the player is read
// plainly, in the same order, each from the sound and at the gain of its
// read in the block that kept the player's overlap tail, starting exactly
// where that read's next start said (a resampled read carried on from it,
// see QVPlainTrackRead), the overlap still holds that tail (its serial
// has not moved since) and a mapped sound's file, after the block's read,
// still holds the bytes the tail was read from (QVPlainTrackRead::tailFrames,
// or its lease stood all along: QVProviderLeases; else the block is rendered
// whole after all). The first frames of such a
// block are then the kept tail, to the bit: the tracks render only the frames after
// it and the tail is copied in, a block's worth of reading instead of a
// block and an overlap; the overlap step finds nothing to smooth. As soon as
// a track does not continue, the block is rendered whole: the tracks before
// it render the frames they left to the tail (in their order, so that each
// frame is summed as a whole render sums it) and the others render whole.
// A track that is not read plainly is left to the caller's own read, and so
// are the tracks after it.
//
// Given the block the caller takes (QVOverlapTail::block), the continued
// block of a player of one track goes straight where it ends up: the kept
// tail is copied into the block's first frames, the track renders the rest
// of the block into the block and the frames after it into the overlap,
// which then holds the new tail; the extended block is not touched.
//
// Block thread only; nothing here allocates, locks or waits.

#include "engine/audio/QVAudioPool.h"
#include "engine/audio/QVTrackReader.h"

#include <cstring>

class QVObjectTrack;

// The overlap tail a player's block starts from: the player's overlap buffer
// and its serial, read in that order before the tracks (see
// QVObjectAtomic::GetOverlapSerial), and the block the caller takes: its
// own (blockFrames frames in the extended block's channels, else ignored)
// or the extended block itself, whose first frames the caller takes in
// place; null: the extended block. After the tracks: how the block used
// the tail (QVOverlapTailUse).
enum class QVOverlapTailUse {
    // The block did not continue the tail: read whole.
    kNotContinued,
    // Continued: its first frames were copied into the extended block.
    kContinued,
    // Continued: its one track went straight into `block` and the overlap
    // (nothing left to move).
    kContinuedStraight,
    // Continued: its first frames were left in the tail for the caller's
    // own block to take them from there
    // (QVTrackReader::LowDispatchContinuedExtBuffer).
    kContinuedHeadInTail,
};

struct QVOverlapTail {
    QXSampleBuffer<double>* buffer = nullptr;
    unsigned long long serial = 0;
    QXSampleBuffer<double>* block = nullptr;
    QVOverlapTailUse use = QVOverlapTailUse::kNotContinued;

    bool Continued() const { return use != QVOverlapTailUse::kNotContinued; }
};

class QVPlainTrackMix
{
public:
    // Plain reads are planned only with `enabled`, a tail to keep and an
    // extended block of blockFrames plus the tail's frames, in its channels;
    // the tail is reused only with `reuse` (else every block is read whole,
    // its resampled reads carried on alike).
    QVPlainTrackMix(QVTrackReader const& reader, QXSampleBuffer<double>* extended, unsigned long long blockFrames,
                    QVOverlapTail const& tail, bool enabled, bool reuse);

    QVPlainTrackMix(QVPlainTrackMix const&) = delete;
    QVPlainTrackMix& operator=(QVPlainTrackMix const&) = delete;

    // Reads track `index` of the player's records over intv (forwards),
    // written when `writes` (the first track mixed) or added, when the read
    // is plain: true then (its hint moved as the reader's reads move it),
    // `exact` telling whether it was an exact copy. False, nothing
    // rendered, when the caller must read it its own way; from then on
    // every track is the caller's.
    bool Mix(QVAudioPoolArray& subs, unsigned int index, QVObjectTrack const* track, AKTimeIntv intv, double speed,
             double pan, unsigned int* hint, bool exactAllowed, bool writes, bool* exact);

    // After the tracks, of which `rendered` sounded: whether every one
    // continued, and where the block's first frames are (see QVOverlapTail).
    void Finish(QVAudioPoolArray const& subs, unsigned int rendered, QVOverlapTail* tail);

private:
    // The tracks mixed so far render the frames they left to the tail.
    void RenderLeftFrames(QVAudioPoolArray const& subs, unsigned int end);
    // Track `index`, read as continuing the tail, found its sound's file
    // written since the tail was read: the block is rendered whole after
    // all (the tracks up to it render the frames they left to the tail).
    void Discontinue(QVAudioPoolArray const& subs, unsigned int index, QVPlainTrackRead const& read,
                     QVProviderFrameReader const& frames);
    // A continued read rendered straight into the block and the overlap,
    // after the kept tail was copied into the block's first frames.
    void RenderStraight(QVPlainTrackRead const& read, QVProviderFrameReader const& frames);
    // A record kept by the tail's block that this block's read continues
    // (asked of every track of every block: inline).
    bool Continues(QVPlainTrackRead const& kept, QVPlainTrackRead const& read) const
    {
        // Gains compare by their bits, as the frames they scale do. A resampled
        // read starts where the kept one's next frame is only when it was
        // carried on from it (CarryPlainRead), at its origin, phase, ratio and
        // quality; a read planned afresh starts at frame 0.
        // The sound is the same sound, with the samples it had, by its
        // generation alone (see QVPlainTrackRead).
        return kept.serial == mSerial && kept.sound == read.sound && kept.generation != 0 &&
               kept.generation == read.generation && kept.next == read.start && kept.resampled == read.resampled &&
               kept.channels == read.channels && kept.writes == read.writes &&
               std::memcmp(&kept.gain, &read.gain, sizeof read.gain) == 0;
    }

    QVTrackReader const& mReader;
    QXSampleBuffer<double>* const mExtended;
    unsigned long long const mBlockFrames;
    unsigned long long mTailFrames = 0;
    QXSampleBuffer<double>* const mTail;
    unsigned long long const mSerial;
    // The block the caller takes (see QVOverlapTail), when it fits; else null.
    QXSampleBuffer<double>* mBlock = nullptr;
    bool mPlanning = false;
    bool mContinuing = false;
    // The block's track went straight into the block and the overlap.
    bool mStraight = false;
};
