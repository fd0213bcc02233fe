/*
 * Finds the provider table by a checked downcast, so a null or foreign context gives null.
 */
#include "engine/documents/QVContextObject.h"

QVProviderRenum const* QVContextObject::ProviderRenumOfContext(AKContextObject const* context)
{
    QVContextObject const* const document = dynamic_cast<QVContextObject const*>(context);
    return document != nullptr ? &document->mProviderRenum : nullptr;
}
