#pragma once

// QVObjectTrackZoneBuffer: a track's zones in two copies, the editing copy
// that the message thread changes and the live copy that the audio thread
// reads, with a protocol in which the audio thread never waits and never
// sees a list being changed.
//
// Protocol. The live copy is an immutable snapshot reached through one
// atomic pointer; each snapshot counts the readers holding it.
//   Reader (audio thread, any number at once):
//     LockForAudio:   s = live; s.readers += 1; if live is still s, read s;
//                     otherwise s.readers -= 1 and start again
//     UnlockForAudio: s.readers -= 1
//   Publisher (message thread only):
//     Publish: s' = copy of the editing copy (into a free snapshot when
//              there is one, else allocated here); old = swap(live, s');
//              old joins the retired list; Reclaim.
//     Reclaim: a retired snapshot whose reader count is 0 is free: no reader
//              holds it, and a reader that counts itself in on it later
//              finds the live pointer moved and leaves it unread (unless it
//              was published again meanwhile, whole). Free snapshots wait
//              for the next Publish; they are deleted only with the buffer,
//              since a late reader may still touch their counts.
// A reader thus costs one locked increment and one decrement a read; it
// starts again only when a Publish fell between its two loads. Free
// snapshots keep the memory of a long list from one edit to the next: an
// edit copies the zones into memory already mapped, and a list that grows
// grows its snapshot by half again, so appending zone after zone costs one
// copy of the zones per edit, without allocating. Publish waits (yielding,
// on the message thread) only while more than kQVTrackZoneRetiredMax
// snapshots are still held by readers. Snapshots never change while
// published: a reader sees a whole list, old or new, never a torn one.
//
// Orderings. Only the four steps that decide whether a snapshot is still
// read are sequentially consistent: the reader's count-in and its second
// load of live, the publisher's swap and its load of a count. They form a
// store-then-load on each side, and only one total order of the four keeps
// both sides from missing each other (a reader that finds live unchanged
// counted itself in before the swap, so Reclaim sees its count); acquire
// and release alone would let each side read the other's old value. The
// rest needs less: a first load of live (the reader's, Live()) acquires the
// snapshot the swap released, its count and zones written before it was
// published; the count-out releases the reader's reads of the zones to the
// Reclaim that acquires a count of 0 before the snapshot is refilled; and a
// reader that starts again read nothing, so its count-out orders nothing.
//
// Nothing on the reader's side allocates, locks, logs or waits.

#include "engine/tracks/QVTrackZoneArray.h"

#include <atomic>
#include <cstddef>
#include <new>
#include <vector>

constexpr unsigned int kQVTrackZoneRetiredMax = 16;

class QVObjectTrackZoneBuffer
{
public:
    QVObjectTrackZoneBuffer();
    ~QVObjectTrackZoneBuffer();
    QVObjectTrackZoneBuffer(QVObjectTrackZoneBuffer const&) = delete;
    QVObjectTrackZoneBuffer& operator=(QVObjectTrackZoneBuffer const&) = delete;

    // --- Message thread ---

    QVTrackZoneArray& Editing() { return mEditing; }
    // The live copy as the message thread sees it (it alone replaces it).
    QVTrackZoneArray const& Live() const { return ZonesOf(mLive.load(std::memory_order_acquire)); }
    // Whether the array is one of the two copies.
    bool Holds(QVTrackZoneArray const* zones) const { return zones == &mEditing || zones == &Live(); }

    // The editing copy becomes live; the editing copy stays as it is (equal
    // to the new live copy). same: the count of leading zones the editing
    // copy shares with the live one (0 when not known); a free snapshot
    // copies only the zones it does not already hold.
    void Publish(unsigned int same = 0);
    // The editing copy becomes the live copy again (an edit given up).
    void Restore() { mEditing = Live(); }
    // Deletes the retired snapshots no reader can reach any more.
    void Reclaim();
    unsigned int CountRetired() const { return static_cast<unsigned int>(mRetired.size()); }

    // --- Audio thread ---

    // The live copy, held until UnlockForAudio with the same pointer
    // (inline: every read of a track takes it).
    QVTrackZoneArray const* LockForAudio() const
    {
        for (;;) {
            Snapshot const* const snapshot = mLive.load(std::memory_order_acquire);
            snapshot->readers.fetch_add(1, std::memory_order_seq_cst);
            if (mLive.load(std::memory_order_seq_cst) == snapshot)
                return &ZonesOf(snapshot);
            // A Publish came between: the snapshot may be refilled now.
            snapshot->readers.fetch_sub(1, std::memory_order_relaxed);
        }
    }
    void UnlockForAudio(QVTrackZoneArray const* zones) const
    {
        if (zones != nullptr)
            SnapshotOf(zones)->readers.fetch_sub(1, std::memory_order_release);
    }
    // The revision of a list held by LockForAudio: a number no other list
    // published by any buffer ever had, so that what a reader worked out
    // from a list stays good for as long as the revision it read is live.
    static unsigned long long RevisionOf(QVTrackZoneArray const* zones)
    {
        return zones != nullptr ? SnapshotOf(zones)->revision : 0;
    }

private:
    // One published list: its reader count, then the zones, in one block so
    // that the zones handed to a reader lead back to their count.
    struct Snapshot {
        mutable std::atomic<int> readers{0};
        // Set before the snapshot is published, never while it is.
        unsigned long long revision = 0;
    };
    // Bytes before the zones in a snapshot's block: the snapshot's fields,
    // rounded up to the zones' alignment.
    static constexpr size_t kZonesOffset =
        (sizeof(Snapshot) + alignof(QVTrackZoneArray) - 1) / alignof(QVTrackZoneArray) * alignof(QVTrackZoneArray);

    static Snapshot* NewSnapshot(QVTrackZoneArray const& zones);
    // The zones copied into a freed snapshot, whose list grows by half
    // again when they do not fit.
    static void RefillSnapshot(Snapshot* snapshot, QVTrackZoneArray const& zones, unsigned int same);
    static void DeleteSnapshot(Snapshot* snapshot);
    static QVTrackZoneArray const& ZonesOf(Snapshot const* snapshot)
    {
        unsigned char const* const block = reinterpret_cast<unsigned char const*>(snapshot);
        return *std::launder(reinterpret_cast<QVTrackZoneArray const*>(block + kZonesOffset));
    }
    static Snapshot const* SnapshotOf(QVTrackZoneArray const* zones)
    {
        unsigned char const* const block = reinterpret_cast<unsigned char const*>(zones) - kZonesOffset;
        return std::launder(reinterpret_cast<Snapshot const*>(block));
    }
    // The next revision of any buffer's lists.
    static unsigned long long NextRevision();

    QVTrackZoneArray mEditing;
    // A snapshot not live, with the count of its leading zones equal to the
    // live list's.
    struct Held {
        Snapshot* snapshot;
        unsigned int same;
    };
    // The live list changed from zone `same` on: what every held snapshot
    // shares with it shrinks to that.
    void NoteLiveChangedFrom(unsigned int same);

    std::atomic<Snapshot*> mLive;
    std::vector<Held> mRetired;
    // Snapshots no reader holds, reused by the next Publish.
    std::vector<Held> mFree;
};
