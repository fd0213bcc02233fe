// QVDocumentIDTable: documents by ID in chunks that never move.

#include "engine/documents/QVDocumentIDTable.h"

// Stores document pointers in two levels: the ID divided by 64 picks a chunk, the remainder an
// entry in it. Growing only adds chunks, and a reset only lowers the length and nulls entries, so
// an entry a reader has reached stays valid memory until destruction. Each chunk below the length
// exists, which the writer relies on when it uses an entry without a null check.
QVDocumentIDTable::QVDocumentIDTable()
{
    for (std::atomic<Chunk*>& chunk : mChunks)
        chunk.store(nullptr, std::memory_order_relaxed);
}

QVDocumentIDTable::~QVDocumentIDTable()
{
    for (std::atomic<Chunk*>& chunk : mChunks)
        delete chunk.load(std::memory_order_relaxed);
}

std::atomic<QVDocument*>* QVDocumentIDTable::Entry(QVDocumentID id) const
{
    // The ID isn't checked against the chunk count here, so callers bound it first.
    Chunk* const chunk = mChunks[id / kChunkSize].load(std::memory_order_acquire);
    return chunk != nullptr ? &chunk->entries[id % kChunkSize] : nullptr;
}

QVDocument* QVDocumentIDTable::Get(QVDocumentID id) const
{
    if (id >= Length())
        return nullptr;
    std::atomic<QVDocument*> const* const entry = Entry(id);
    return entry != nullptr ? entry->load(std::memory_order_acquire) : nullptr;
}

bool QVDocumentIDTable::Set(QVDocumentID id, QVDocument* document)
{
    // There are 157 chunks, and the highest ID, 9999, falls in the last one, chunk 156.
    if (id > kQVDocumentIDTableMaxID)
        return false;
    unsigned int const length = mLength.load(std::memory_order_relaxed);
    // Entries between the old length and the ID read as null: chunks come
    // zeroed, and Reset nulls what it drops.
    for (unsigned int index = length / kChunkSize; index <= id / kChunkSize; ++index) {
        // A chunk kept through a Reset is used again.
        if (mChunks[index].load(std::memory_order_relaxed) == nullptr) {
            Chunk* const chunk = new Chunk;
            for (std::atomic<QVDocument*>& entry : chunk->entries)
                entry.store(nullptr, std::memory_order_relaxed);
            mChunks[index].store(chunk, std::memory_order_release);
        }
    }
    Entry(id)->store(document, std::memory_order_release);
    if (id >= length)
        mLength.store(id + 1, std::memory_order_release);
    return true;
}

void QVDocumentIDTable::Clear(QVDocumentID id)
{
    if (id < mLength.load(std::memory_order_relaxed))
        Entry(id)->store(nullptr, std::memory_order_release);
}

void QVDocumentIDTable::Reset()
{
    unsigned int const length = mLength.load(std::memory_order_relaxed);
    // Readers that see the new length stop there; one already past the length check gets the old
    // pointer or null.
    mLength.store(0, std::memory_order_release);
    for (unsigned int id = 0; id < length; ++id)
        Entry(id)->store(nullptr, std::memory_order_release);
}
