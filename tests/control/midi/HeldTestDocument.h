#pragma once

// HeldTestDocument: a private document of a test held as the MIDI input
// holds the active document (QVDocumentHold), for the MIDI handler's entry.
// The document is registered with a manager of the holder's own for the
// holder's life: declare the holder after the document, so that the hold is
// dropped and the registration removed before the document goes. A null
// document holds none.

#include "engine/documents/QVDocument.h"
#include "engine/documents/QVDocumentHold.h"
#include "engine/documents/QVDocumentMgr.h"

class HeldTestDocument
{
public:
    explicit HeldTestDocument(QVDocument* document) : mEntry(document), mHold(mEntry.ID(), mEntry.documents) {}

    HeldTestDocument(HeldTestDocument const&) = delete;
    HeldTestDocument& operator=(HeldTestDocument const&) = delete;

    operator QVDocumentHold const&() const { return mHold; }

private:
    // Registered before the hold is taken, removed after it is dropped.
    struct Entry {
        explicit Entry(QVDocument* held) : document(held)
        {
            documents.AddDocument(held);
            documents.ListDocument(held);
        }
        ~Entry() { documents.RemoveDocument(document); }
        QVDocumentID ID() const { return document != nullptr ? document->GetDocumentID() : kQVNullDocumentID; }

        QVDocumentMgr documents;
        QVDocument* document;
    };

    Entry mEntry;
    QVDocumentHold const mHold;
};
