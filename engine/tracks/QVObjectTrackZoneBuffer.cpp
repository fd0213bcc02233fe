#include "engine/tracks/QVObjectTrackZoneBuffer.h"

#include <algorithm>
#include <cstddef>
#include <new>
#include <thread>

namespace {

// Bytes before the zones in a snapshot block, keeping their alignment.
constexpr size_t kZonesOffset = alignof(QVTrackZoneArray) > sizeof(std::atomic<int>)
                                    ? alignof(QVTrackZoneArray)
                                    : ((sizeof(std::atomic<int>) + alignof(QVTrackZoneArray) - 1) /
                                       alignof(QVTrackZoneArray)) *
                                          alignof(QVTrackZoneArray);
static_assert(alignof(QVTrackZoneArray) <= alignof(std::max_align_t), "zones fit the block's alignment");

}  // namespace

QVObjectTrackZoneBuffer::Snapshot* QVObjectTrackZoneBuffer::NewSnapshot(QVTrackZoneArray const& zones)
{
    unsigned char* const block = static_cast<unsigned char*>(::operator new(kZonesOffset + sizeof(QVTrackZoneArray)));
    Snapshot* const snapshot = ::new (block) Snapshot();
    ::new (block + kZonesOffset) QVTrackZoneArray(zones);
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
}

void QVObjectTrackZoneBuffer::DeleteSnapshot(Snapshot* snapshot)
{
    unsigned char* const block = reinterpret_cast<unsigned char*>(snapshot);
    std::launder(reinterpret_cast<QVTrackZoneArray*>(block + kZonesOffset))->~QVTrackZoneArray();
    snapshot->~Snapshot();
    ::operator delete(block);
}

QVTrackZoneArray const& QVObjectTrackZoneBuffer::ZonesOf(Snapshot const* snapshot)
{
    unsigned char const* const block = reinterpret_cast<unsigned char const*>(snapshot);
    return *std::launder(reinterpret_cast<QVTrackZoneArray const*>(block + kZonesOffset));
}

QVObjectTrackZoneBuffer::Snapshot const* QVObjectTrackZoneBuffer::SnapshotOf(QVTrackZoneArray const* zones)
{
    unsigned char const* const block = reinterpret_cast<unsigned char const*>(zones) - kZonesOffset;
    return std::launder(reinterpret_cast<Snapshot const*>(block));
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
    DeleteSnapshot(mLive.load(std::memory_order_seq_cst));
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

QVTrackZoneArray const* QVObjectTrackZoneBuffer::LockForAudio() const
{
    for (;;) {
        Snapshot const* const snapshot = mLive.load(std::memory_order_seq_cst);
        snapshot->readers.fetch_add(1, std::memory_order_seq_cst);
        if (mLive.load(std::memory_order_seq_cst) == snapshot)
            return &ZonesOf(snapshot);
        // A Publish came between: the snapshot may be refilled now.
        snapshot->readers.fetch_sub(1, std::memory_order_seq_cst);
    }
}

void QVObjectTrackZoneBuffer::UnlockForAudio(QVTrackZoneArray const* zones) const
{
    if (zones != nullptr)
        SnapshotOf(zones)->readers.fetch_sub(1, std::memory_order_seq_cst);
}
