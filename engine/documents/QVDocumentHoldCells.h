#pragma once

// QVDocumentHoldCells: the holds that threads other than the message thread
// take on the documents of a document manager, one cell per registered
// document.
//
// Taking and dropping a hold never locks, waits or allocates, so a host's
// audio thread may take one. Cells sit in chunks that never move and stay
// until the manager goes; a hold finds its cell by walking the cells handed
// out so far (as many as documents were ever registered at once). A cell
// names its document's ID and the document (null once withdrawn) and
// counts its holds.
//
// A taker counts itself in first, then reads the document; the message
// thread withdraws the document first, then reads the count. Both sides are
// sequentially consistent, so one of them always sees the other: once the
// count reads 0 after a withdrawal, nobody holds the document and nobody
// can hold it any more.
//
// One writer (the message thread): Enter, Find, Withdraw, CountHolds, Free.
// Any thread: Hold, Drop.

#include "audio/services/QVAudioServices.h"

#include <atomic>

class QVDocument;

class QVDocumentHoldCells
{
public:
    struct Cell {
        std::atomic<QVDocumentID> id{kQVNullDocumentID};
        std::atomic<QVDocument*> document{nullptr};
        std::atomic<unsigned int> holds{0};
    };

    QVDocumentHoldCells();
    ~QVDocumentHoldCells();

    QVDocumentHoldCells(QVDocumentHoldCells const&) = delete;
    QVDocumentHoldCells& operator=(QVDocumentHoldCells const&) = delete;

    // Writer. Gives the document a free cell (a new one when none is free);
    // null when every cell is in use.
    Cell* Enter(QVDocumentID id, QVDocument* document);
    // Writer. The cell of that ID, or null.
    Cell* Find(QVDocumentID id) const;
    // Writer. No hold on the cell's document is given from now on.
    static void Withdraw(Cell* cell) { cell->document.store(nullptr, std::memory_order_seq_cst); }
    // Writer. The holds taken and not yet dropped.
    static unsigned int CountHolds(Cell const* cell) { return cell->holds.load(std::memory_order_seq_cst); }
    // Writer, once the withdrawn cell's holds are all dropped: the cell is
    // free for another document.
    static void Free(Cell* cell) { cell->id.store(kQVNullDocumentID, std::memory_order_release); }

    // Any thread. The cell holding the document of that ID, which *document
    // receives; null (and *document null) when no document of that ID is
    // registered, or when it is being removed.
    Cell* Hold(QVDocumentID id, QVDocument** document) const;
    // Any thread. Gives back the hold; nothing for null.
    static void Drop(Cell* cell)
    {
        if (cell != nullptr)
            cell->holds.fetch_sub(1, std::memory_order_release);
    }

    // How many documents can be registered at once and still be held.
    static constexpr unsigned int kChunkSize = 64;
    static constexpr unsigned int kChunkCount = 1024;

private:
    struct Chunk {
        Cell cells[kChunkSize];
    };

    Cell* At(unsigned int index) const;

    std::atomic<Chunk*> mChunks[kChunkCount];
    // Cells handed out so far; only grows (writer stores with release after
    // the cell is filled, takers load with acquire).
    std::atomic<unsigned int> mUsed{0};
};
