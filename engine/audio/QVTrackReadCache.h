#pragma once

// What a player's reads of one track keep from block to block: the zone
// that alone sounds, without an edge fade, over every stretch within
// [quietBeg, quietEnd] of the track's timeline, worked out from the zones of
// one revision laid out with one fade. Any other revision or fade, or a
// stretch that leaves the span, finds the zones again. Block thread only.
struct QVTrackReadCache {
    unsigned long long revision = 0;  // 0: nothing kept
    double fade = 0.0;
    double quietBeg = 0.0;
    double quietEnd = 0.0;
    unsigned int zone = 0;
};
