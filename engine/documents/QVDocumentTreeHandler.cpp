// QVDocumentTreeHandler: the structural actions of a document's tree inside edits of its guard.

#include "engine/documents/QVDocumentTreeHandler.h"

#include "engine/documents/QVDocumentTreeGuard.h"

// Runs each structural action of the tree as an exclusive edit of the guard, then leaves the work
// and the status to the base handler's method of the same name. Edits nest on the thread that owns
// them, so an action may run inside an edit that is already open, or start another action, without
// waiting for itself. The guard is used without a null check, so it must exist for as long as
// actions are run.
QVDocumentTreeHandler::QVDocumentTreeHandler(AKTree* tree, QVDocumentTreeGuard* guard)
    : AKTreeHandler(tree), mGuard(guard)
{}

int QVDocumentTreeHandler::DoUndo(AKTreeActionParam& param)
{
    // The scope is a local object, so the base call has finished and its status is known before
    // the destructor ends the edit.
    QVDocumentTreeGuard::EditScope edit(*mGuard);
    return AKTreeHandler::DoUndo(param);
}

int QVDocumentTreeHandler::DoRedo(AKTreeActionParam& param)
{
    QVDocumentTreeGuard::EditScope edit(*mGuard);
    return AKTreeHandler::DoRedo(param);
}

int QVDocumentTreeHandler::DoDelete(AKTreeActionParam& param)
{
    QVDocumentTreeGuard::EditScope edit(*mGuard);
    return AKTreeHandler::DoDelete(param);
}

int QVDocumentTreeHandler::DoCutToPasteboard(AKTreeActionParam& param, AKTreeSelCache* cache)
{
    QVDocumentTreeGuard::EditScope edit(*mGuard);
    return AKTreeHandler::DoCutToPasteboard(param, cache);
}

int QVDocumentTreeHandler::DoPasteFromPasteboard(AKTreeActionParam& param, AKTreeSelCache const* cache,
                                                 AKString const& name)
{
    QVDocumentTreeGuard::EditScope edit(*mGuard);
    return AKTreeHandler::DoPasteFromPasteboard(param, cache, name);
}

int QVDocumentTreeHandler::DoDuplicate(AKTreeActionParam& param)
{
    QVDocumentTreeGuard::EditScope edit(*mGuard);
    return AKTreeHandler::DoDuplicate(param);
}

int QVDocumentTreeHandler::DoMoveTo(AKTreeActionParam& param)
{
    QVDocumentTreeGuard::EditScope edit(*mGuard);
    return AKTreeHandler::DoMoveTo(param);
}

int QVDocumentTreeHandler::DoCopyTo(AKTreeActionParam& param)
{
    QVDocumentTreeGuard::EditScope edit(*mGuard);
    return AKTreeHandler::DoCopyTo(param);
}

int QVDocumentTreeHandler::DoAddNewObjects(AKTreeActionParam& param)
{
    QVDocumentTreeGuard::EditScope edit(*mGuard);
    return AKTreeHandler::DoAddNewObjects(param);
}
