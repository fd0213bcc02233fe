#pragma once

// QVDocumentHold: a hold on a registered document for the time a scope of
// another thread (OSC) works on it: taken from the document manager by ID,
// dropped at the end of the scope. A close of the document waits for it.

#include "audio/services/QVAudioServices.h"
#include "engine/documents/QVDocumentMgr.h"

class QVDocument;

class QVDocumentHold
{
public:
    // Holds the registered document of that ID; Get() is null when none.
    explicit QVDocumentHold(QVDocumentID documentID) : mDocument(QVDocumentMgr::sShared.HoldDocument(documentID)) {}
    ~QVDocumentHold() { QVDocumentMgr::sShared.DropDocumentHold(mDocument); }
    QVDocumentHold(QVDocumentHold const&) = delete;
    QVDocumentHold& operator=(QVDocumentHold const&) = delete;

    QVDocument* Get() const { return mDocument; }

private:
    QVDocument* const mDocument;
};
