#pragma once

// QVDocumentHold: the one way a thread other than the message thread holds a
// registered document (OSC sections, MIDI messages, a host's block pulls
// through the C-style interface): taken from the document manager by ID,
// dropped at the end of the scope. Removing the document waits until every
// hold on it is dropped, so it is neither closed nor deleted under its
// holder, and nothing the document owns (its tree, its window and views)
// goes either. Taking and dropping never lock, wait or allocate.
//
// A holder never waits for the message thread while it holds: the close it
// would wait for is waiting for it.

#include "audio/services/QVAudioServices.h"
#include "engine/documents/QVDocumentHoldCells.h"
#include "engine/documents/QVDocumentMgr.h"

class QVDocument;

class QVDocumentHold
{
public:
    // Holds the document of that ID registered with `documents`; Get() is
    // null when there is none (0 included) or when it is being removed.
    explicit QVDocumentHold(QVDocumentID documentID, QVDocumentMgr const& documents = QVDocumentMgr::sShared)
        : mDocument(documents.HoldDocument(documentID, &mCell))
    {}
    ~QVDocumentHold() { QVDocumentHoldCells::Drop(mCell); }
    QVDocumentHold(QVDocumentHold const&) = delete;
    QVDocumentHold& operator=(QVDocumentHold const&) = delete;

    QVDocument* Get() const { return mDocument; }

private:
    QVDocumentHoldCells::Cell* mCell = nullptr;
    QVDocument* const mDocument;
};
