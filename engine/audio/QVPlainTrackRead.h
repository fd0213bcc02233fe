#pragma once

// QVPlainTrackRead: a player's read of one track over its extended block
// (the block and the overlap tail) when that read is plain: one zone fills
// the block without an edge fade, routed as it stands, copied exactly
// (ratio 1, forwards) from frames that all lie inside its sound. Frame i of
// such a read is the sound's frame start + i, converted and scaled by the
// track gain, whatever else the block holds: two plain reads of one sound at
// one gain give the same bits frame for frame, wherever their blocks start.
// A block that continues the previous one frame for frame, with every track
// of the player read plainly in both, thus begins with the overlap tail the
// previous block kept, to the bit.
//
// Kept in the player's record of the track (QVAudioPool), block thread only.

struct QVProviderSound;

struct QVPlainTrackRead {
    // The player's overlap serial the tail of this read went into (see
    // QVObjectAtomic::GetOverlapSerial); 0: no read kept.
    unsigned long long serial = 0;
    // The sound read (loaded inside the block's read section) and the sound
    // frame of the extended block's first frame.
    QVProviderSound const* sound = nullptr;
    long long start = 0;
    // The start a read continuing this one frame for frame in the next block has.
    long long next = 0;
    double gain = 1.0;
    unsigned int channels = 0;
    // The first track the player mixes writes its frames; the later ones add theirs.
    bool writes = false;
};
