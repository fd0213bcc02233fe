#pragma once

// QVAudioPool: one object's record in a document's mix, and
// QVAudioSourcePool: one copy of the document's tree of such records.
//
// A record lives Born (made on the message thread) -> Life (first
// living-state pass once it is in the live copy) -> Dying (its object left
// the structure) -> Dead (next living-state pass: the object is let go) and
// is erased at the next synchronisation of its copy. A record whose object
// left while it was still Born dies unheard; a player that changed place
// has its dying and born records paired (see the marks below). Every record
// that holds an object holds it once (the object's hold count), so a
// deleted object waits in its tree's deletion queue until its record died.
//
// Threads: the message thread builds and synchronises the spare copy; the
// audio thread reads the live copy and writes into it only the life states
// (living-state pass) and the zone hints of track records. The zone hint is
// a relaxed atomic so that copying the live copy on the message thread may
// run beside a block.

#include "tree/nodes/AKNodeID.h"
#include "engine/audio/QVAudioVisitList.h"
#include "engine/audio/QVPlainTrackRead.h"
#include "engine/audio/QVTrackReadCache.h"
#include "foundation/values/AKStamps.h"

#include <atomic>
#include <vector>

class QVObjectPoolable;

enum QVAudioPoolLife : unsigned int {
    kQVAudioPoolDead = 0,
    kQVAudioPoolDying = 1,
    kQVAudioPoolLife = 2,
    kQVAudioPoolBorn = 3,
};

// The diagnostic word of a life state ("Dead", "Dyng", "Life", "Born").
char const* QVAudioPoolLifeWord(unsigned int life);

constexpr unsigned int kQVAudioPoolNoSub = 0xFFFFFFFFu;

// What the record of a cross-fading pair that a block reaches first leaves
// for the other (QVAudioPool::handOver).
enum QVHandOverWord : unsigned int {
    kQVHandOverNone = 0,
    // The pair does without a cross-fade: the born record carries the player.
    kQVHandOverDeclined = 1,
    // The player's block is kept in the slot QVAudioPool::handOverSlot.
    kQVHandOverKept = 2,
};

// A record's place in a copy of the tree: indexes of its sequence, of its
// player in the sequence and, in a multi-player, of the sub.
struct QVAudioPoolPlace {
    unsigned int sequence = 0;
    unsigned int player = 0;
    unsigned int sub = kQVAudioPoolNoSub;
};

struct QVAudioPool {
    QVAudioPool() = default;
    QVAudioPool(QVAudioPool const& other) { *this = other; }
    QVAudioPool& operator=(QVAudioPool const& other);

    unsigned int life = kQVAudioPoolBorn;
    QVObjectPoolable* object = nullptr;  // not owned; cleared when the record dies
    AKNodeID nodeID = kAKNullNodeID;
    unsigned int subLinksStamp = kAKNullStampVers;
    unsigned int farSubLinksStamp = kAKNullStampVers;
    // The track reader's zone found last; 0 when born.
    std::atomic<unsigned int> zoneHint{0};
    // What the block thread's reads of a track keep from block to block;
    // a copy starts without it.
    QVTrackReadCache readCache;
    // A player's plain read of a track in the block that last kept the
    // player's overlap tail; a copy starts without it.
    QVPlainTrackRead plainRead;
    // The object has sub-objects whose records nest here.
    bool hasSubPools = false;
    // The sub-records are players whose own sub-records carry real-time
    // states (sequence, multi-player).
    bool subsArePlayers = false;
    std::vector<QVAudioPool> subPools;
    // Set on the message thread with the life states. A record still Born
    // when its object left never reached a block: it dies unheard.
    bool unheard = false;
    // A player that moved while its record lived: the dying record hands
    // the player over to the born one, which carries it on (its state, its
    // time and its overlap tail) and renders it alone.
    bool handsOver = false;
    bool takesOver = false;
    // Of a pair: one of the player's two places mixes its own gains (a
    // plug-in in its sequence), so the player's block, rendered once, is
    // cross-faded from the old place's chain to the new one's.
    bool crossFades = false;
    // Of a sequence: its branch holds the new place of such a pair.
    bool holdsCrossFadeArrival = false;
    // Where the other record of the pair is in this copy: its sequence's
    // index, its index there and, in a multi-player, its index among the
    // multi-player's subs (kQVAudioPoolNoSub otherwise).
    QVAudioPoolPlace partner;
    // The block thread's words, for the block that wrote them; a copy
    // starts without them. On the record of a cross-fading pair that the
    // block reaches second: what the first left for it, and the slot of
    // the block it kept.
    std::atomic<unsigned int> handOver{kQVHandOverNone};
    std::atomic<unsigned int> handOverSlot{0};
    // On a sequence: the block computed its states ahead of its walk.
    std::atomic<bool> statesAhead{false};

    // The marks of a hand-over and the block thread's words: a hand-over
    // lasts the block of the pair's trade.
    void ClearHandOverMarks()
    {
        crossFades = false;
        holdsCrossFadeArrival = false;
        handOver.store(kQVHandOverNone, std::memory_order_relaxed);
        handOverSlot.store(0, std::memory_order_relaxed);
        statesAhead.store(false, std::memory_order_relaxed);
    }
    bool IsDead() const { return life == kQVAudioPoolDead; }
    // A dying record with nothing to render: never heard, or handed over.
    bool IsSilentDying() const { return life == kQVAudioPoolDying && (unheard || handsOver); }
    // A born record that carries on a player heard in the previous block.
    bool TakesOver() const { return life == kQVAudioPoolBorn && takesOver; }
};

typedef std::vector<QVAudioPool> QVAudioPoolArray;

struct QVAudioSourcePool {
    QVAudioSourcePool() = default;
    QVAudioSourcePool(QVAudioSourcePool const& other) { *this = other; }
    // Stamps, flag and records: the visit list is each copy's own, built
    // after each synchronisation of that copy.
    QVAudioSourcePool& operator=(QVAudioSourcePool const& other);

    // The sequence folder's stamps when last synchronised.
    unsigned int subLinksStamp = kAKNullStampSync;
    unsigned int farSubLinksStamp = kAKNullStampSync;
    // A record died in the last living-state pass: the next synchronisation
    // erases the dead records first.
    bool removeDead = false;
    // The players handed over with a cross-fade in this copy (pairs whose
    // records are marked crossFades, their new places' sequences
    // holdsCrossFadeArrival): set by each synchronisation, ended
    // with the marks by the living-state pass. A block of a copy without
    // one does no hand-over work at all.
    unsigned int crossFadingHandOvers = 0;
    QVAudioPoolArray pools;
    // The sequence records the blocks visit.
    QVAudioVisitList visit;
};

// Diagnostic dump of one copy, a line per record, sub-records indented.
void QVAudioSourcePoolDebugPrint(QVAudioSourcePool const& pool);
