// QVDocumentHoldCells: lock-free holds on registered documents.

#include "engine/documents/QVDocumentHoldCells.h"

// Gives each listed document a cell on which other threads count themselves in. The document
// manager enters a document when it lists it; on removal it withdraws the pointer, waits for the
// count to reach 0, then frees the cell for reuse. A cell freed earlier would carry its old holds
// over to the next document, since entering one does not reset the count.
QVDocumentHoldCells::QVDocumentHoldCells()
{
    for (std::atomic<Chunk*>& chunk : mChunks)
        chunk.store(nullptr, std::memory_order_relaxed);
}

QVDocumentHoldCells::~QVDocumentHoldCells()
{
    for (std::atomic<Chunk*>& chunk : mChunks)
        delete chunk.load(std::memory_order_relaxed);
}

QVDocumentHoldCells::Cell* QVDocumentHoldCells::At(unsigned int index) const
{
    // Index 130 is cell 2 of chunk 2. The index must be below the used count, or be the new cell
    // whose chunk was just made, as the chunk pointer is not checked for null.
    return &mChunks[index / kChunkSize].load(std::memory_order_acquire)->cells[index % kChunkSize];
}

QVDocumentHoldCells::Cell* QVDocumentHoldCells::Enter(QVDocumentID id, QVDocument* document)
{
    unsigned int const used = mUsed.load(std::memory_order_relaxed);
    Cell* cell = nullptr;
    for (unsigned int i = 0; i < used && cell == nullptr; ++i) {
        if (At(i)->id.load(std::memory_order_relaxed) == kQVNullDocumentID)
            cell = At(i);
    }
    bool const fresh = cell == nullptr;
    if (fresh) {
        if (used >= kChunkSize * kChunkCount)
            return nullptr;
        if (mChunks[used / kChunkSize].load(std::memory_order_relaxed) == nullptr)
            mChunks[used / kChunkSize].store(new Chunk, std::memory_order_release);
        cell = At(used);
    }
    // The ID before the document: a taker that finds the document also
    // finds the ID it looked for.
    cell->id.store(id, std::memory_order_seq_cst);
    cell->document.store(document, std::memory_order_seq_cst);
    // Published last, so a taker that sees the longer count also finds the chunk and the filled
    // cell.
    if (fresh)
        mUsed.store(used + 1, std::memory_order_release);
    return cell;
}

QVDocumentHoldCells::Cell* QVDocumentHoldCells::Find(QVDocumentID id) const
{
    unsigned int const used = mUsed.load(std::memory_order_relaxed);
    for (unsigned int i = 0; i < used; ++i) {
        // A withdrawn cell is still found, as its ID stays until Free.
        if (At(i)->id.load(std::memory_order_relaxed) == id)
            return At(i);
    }
    return nullptr;
}

QVDocumentHoldCells::Cell* QVDocumentHoldCells::Hold(QVDocumentID id, QVDocument** document) const
{
    *document = nullptr;
    // Free cells carry the null ID, so a search for it could stop at one of them.
    if (id == kQVNullDocumentID)
        return nullptr;
    unsigned int const used = mUsed.load(std::memory_order_acquire);
    for (unsigned int i = 0; i < used; ++i) {
        Cell* const cell = At(i);
        if (cell->id.load(std::memory_order_acquire) != id)
            continue;
        cell->holds.fetch_add(1, std::memory_order_seq_cst);
        QVDocument* const found = cell->document.load(std::memory_order_seq_cst);
        // The cell may have been freed and given to another document since
        // its ID was read.
        if (found != nullptr && cell->id.load(std::memory_order_seq_cst) == id) {
            *document = found;
            return cell;
        }
        // Until this line the failed attempt counts as a hold, so a removal waiting for 0 may wait
        // a little longer.
        cell->holds.fetch_sub(1, std::memory_order_release);
        // The document was being removed as it was looked for.
        return nullptr;
    }
    return nullptr;
}
