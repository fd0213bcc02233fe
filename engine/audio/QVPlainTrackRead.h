#pragma once

// QVPlainTrackRead: a player's read of one track over its extended block
// (the block and the overlap tail) when that read is plain: one zone fills
// the block without an edge fade, routed as it stands, read forwards from
// frames that all lie inside its sound, either copied exactly (ratio 1) or
// resampled. Frame i of a copy is the sound's frame start + i, converted and
// scaled by the track gain; frame i of a resampled read is the kernel's sum
// at position (frame + i) × ratio + phase from the sound's frame `origin`,
// scaled by the gain. Either way a frame's bits depend on nothing else the
// block holds: two plain reads of one sound at one gain (and one origin,
// phase and ratio) give the same bits frame for frame, wherever their blocks
// start.
//
// A resampled read carries its origin and phase on from block to block
// while the position the timeline gives its block stays within
// kQVPlainResampledDriftMax frames of where the carried read stands (the
// timeline's own rounding moves it by far less): the frames of a block are
// then the frames the previous block's read gave past its end.
// A block that continues the previous one frame for frame, with every track
// of the player read plainly in both, thus begins with the overlap tail the
// previous block kept, to the bit.
//
// Kept in the player's record of the track (QVAudioPool), block thread only.

#include <cstdint>

struct QVProviderSound;

// Where the frames of a mapped sound a kept overlap tail was read from lie
// in its mapping, and their bytes (see QVPlainTrackRead::tailFrames,
// QVProviderFrameReader::KeepFrameBytes); null: none kept.
struct QVPlainTrackTailFrames {
    unsigned char const* where[2];
    unsigned long long word[2];
    // The sound's guard word when they were kept, odd while its file is
    // leased (QVProviderLeases): a later read that sees it unchanged
    // compares nothing.
    uint32_t guard;
};

// How far, in source frames, the position a block's timeline gives a
// resampled read may stand from the read carried on from the previous block.
constexpr double kQVPlainResampledDriftMax = 1e-6;
// A carried read starts again from its block's own position past this many
// frames, so that its positions keep their precision.
constexpr unsigned long long kQVPlainResampledFrameMax = 1ull << 24;

struct QVPlainTrackRead {
    // The player's overlap serial the tail of this read went into (see
    // QVObjectAtomic::GetOverlapSerial); 0: no read kept.
    unsigned long long serial = 0;
    // The sound read (loaded inside the block's read section) and the sound
    // frame of the extended block's first frame (a copy), or the read's
    // frame at it (resampled).
    QVProviderSound const* sound = nullptr;
    // The sound's generation, loaded before its frames were read: a read
    // continues or carries on another only at the same generation, never
    // 0 (the sound's address may be a new sound's, its samples rewritten).
    unsigned long long generation = 0;
    long long start = 0;
    // The start a read continuing this one frame for frame in the next block has.
    long long next = 0;
    double gain = 1.0;
    // Resampled: source frames per block frame (above 0), the kernel's
    // origin, phase and quality word.
    double ratio = 1.0;
    double phase = 0.0;
    long long origin = 0;
    unsigned int quality = 0;
    unsigned int channels = 0;
    bool resampled = false;
    // The first track the player mixes writes its frames; the later ones add theirs.
    bool writes = false;
    // An exact copy's samples that a read continuing it in the next block
    // reads first (the frames after the tail), and their size: fetched into
    // the cache ahead of that read (a hint only; the address is never read).
    // Resampled: the mapped bytes from the first frame to the last one that
    // a read carried on from it keeps for its own tail (KeepFrameBytes), of
    // which only the two ends are fetched.
    void const* ahead = nullptr;
    unsigned int aheadBytes = 0;
    // Where in them the frames that continuing read's own tail is read from
    // start (0 for a resampled read).
    unsigned int aheadTailBytes = 0;
    // A mapped sound's frames the overlap tail is read from (its first and
    // last: the last is the one a writer in place writes just before the
    // frames the next block reads after the tail), with their bytes as they
    // were before the tail was read; null: none kept. A read continues this
    // one only while the file still holds those bytes once it has read: a
    // rewrite that keeps the header is seen by the block itself, before the
    // file watch has renewed the generation.
    QVPlainTrackTailFrames tailFrames = {{nullptr, nullptr}, {0, 0}, 0};
};
