#include "engine/tracks/QVObjectTrackZoneBuffer.h"

#include <algorithm>
#include <cstddef>
#include <new>
#include <thread>

static_assert(alignof(QVTrackZoneArray) <= alignof(std::max_align_t), "zones fit the block's alignment");

unsigned long long QVObjectTrackZoneBuffer::NextRevision()
{
    // Buffers publish on several threads (a private document's on its bounce
    // worker): one count for all keeps every revision apart.
    static std::atomic<unsigned long long> sRevision{0};
    return sRevision.fetch_add(1, std::memory_order_relaxed) + 1;
}

QVObjectTrackZoneBuffer::Snapshot* QVObjectTrackZoneBuffer::NewSnapshot(QVTrackZoneArray const& zones)
{
    unsigned char* const block = static_cast<unsigned char*>(::operator new(kZonesOffset + sizeof(QVTrackZoneArray)));
    Snapshot* const snapshot = ::new (block) Snapshot();
    ::new (block + kZonesOffset) QVTrackZoneArray(zones);
    snapshot->revision = NextRevision();
    return snapshot;
}

void QVObjectTrackZoneBuffer::RefillSnapshot(Snapshot* snapshot, QVTrackZoneArray const& zones, unsigned int same)
{
    unsigned char* const block = reinterpret_cast<unsigned char*>(snapshot);
    QVTrackZoneArray& held = *std::launder(reinterpret_cast<QVTrackZoneArray*>(block + kZonesOffset));
    unsigned int const count = zones.Count();
    if (held.Capacity() < count)
        held.Reserve(std::max(count, held.Capacity() + held.Capacity() / 2));
    held.AssignFrom(zones, same);
    snapshot->revision = NextRevision();
}

void QVObjectTrackZoneBuffer::DeleteSnapshot(Snapshot* snapshot)
{
    unsigned char* const block = reinterpret_cast<unsigned char*>(snapshot);
    std::launder(reinterpret_cast<QVTrackZoneArray*>(block + kZonesOffset))->~QVTrackZoneArray();
    snapshot->~Snapshot();
    ::operator delete(block);
}

QVObjectTrackZoneBuffer::QVObjectTrackZoneBuffer() : mLive(NewSnapshot(QVTrackZoneArray()))
{
    mEditing.Reserve(10);
    mRetired.reserve(kQVTrackZoneRetiredMax + 1);
    mFree.reserve(kQVTrackZoneRetiredMax + 2);
}

QVObjectTrackZoneBuffer::~QVObjectTrackZoneBuffer()
{
    // The owner is deleted once no pool holds it: no reader is left.
    for (Held const& held : mRetired)
        DeleteSnapshot(held.snapshot);
    for (Held const& held : mFree)
        DeleteSnapshot(held.snapshot);
    DeleteSnapshot(mLive.load(std::memory_order_acquire));
}

void QVObjectTrackZoneBuffer::NoteLiveChangedFrom(unsigned int same)
{
    for (Held& held : mRetired)
        held.same = std::min(held.same, same);
    for (Held& held : mFree)
        held.same = std::min(held.same, same);
}

void QVObjectTrackZoneBuffer::Publish(unsigned int same)
{
    // The old live list shares `same` zones with the new one.
    NoteLiveChangedFrom(same);
    Snapshot* next = nullptr;
    if (!mFree.empty()) {
        Held const held = mFree.back();
        mFree.pop_back();
        next = held.snapshot;
        RefillSnapshot(next, mEditing, held.same);
    } else {
        next = NewSnapshot(mEditing);
    }
    Snapshot* const old = mLive.exchange(next, std::memory_order_seq_cst);
    mRetired.push_back(Held{old, same});
    Reclaim();
    // Bound the memory held by retired lists: wait, on this thread only,
    // for the readers of the oldest lists to leave.
    while (mRetired.size() > kQVTrackZoneRetiredMax) {
        std::this_thread::yield();
        Reclaim();
    }
}

void QVObjectTrackZoneBuffer::Reclaim()
{
    size_t kept = 0;
    for (Held const& held : mRetired) {
        if (held.snapshot->readers.load(std::memory_order_seq_cst) == 0)
            mFree.push_back(held);
        else
            mRetired[kept++] = held;
    }
    mRetired.resize(kept);
}
