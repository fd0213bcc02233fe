/*
 * Reaches an object's tree through its context, or gives null without one.
 */
#include "engine/objects/QVObjectLink.h"

AKTree const* QVObjectLinkTreeOf(AKObject const* object)
{
    AKContextObject const* const context = object != nullptr ? object->GetContext() : nullptr;
    return context != nullptr ? context->GetTree() : nullptr;
}
