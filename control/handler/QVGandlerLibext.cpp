/*
 * Supplies a host extension that needs no user interface: questions and dialogs return at once as
 * cancelled or unserved, alerts are dropped, and only document creation does real work.
 */
#include "control/handler/QVGandlerLibext.h"

#include "engine/documents/QVDocument.h"

QVDocument* QVGandlerLibext::DoDocumentNew(unsigned int documentType, unsigned int flags)
{
    return new QVDocument(documentType, flags);
}

int QVGandlerLibext::DoApplicationQuit(unsigned int, bool*) { return 0; }

void QVGandlerLibext::DoAlertMessage(AKString const&) {}

bool QVGandlerLibext::DoAlertOkCancel(AKString const&) { return false; }

bool QVGandlerLibext::DoDialogSaveFile(AKFilePath*, AKString const&, AKString const&, void*) { return false; }

bool QVGandlerLibext::DoDialogOpenSoundFiles(AKFilePathArray*, AKString const&, bool) { return false; }

bool QVGandlerLibext::DoDialogChooseDirectory(AKFilePath*, AKString const&) { return false; }

int QVGandlerLibext::DoDialogStandard(int) { return kQVGandlerDialogUnknown; }

// The empty pointer is a regular answer, so a command must be able to work without a listener.
std::unique_ptr<AKWorkProgressListener> QVGandlerLibext::DoWorkProgressNew(AKString const&) { return nullptr; }
