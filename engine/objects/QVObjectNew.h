#pragma once

// New engine objects for the tree, without a stored name.
//
// The class layer names every new object after its class ("Multi-Player",
// "Single-Player"). Engine objects show names of their own while unnamed
// ("Player x 3", "Player", "Sequence", "Track 2"), and a stored class name
// would hide them and be written to the document as if the user had typed
// it: every object the engine creates for the tree starts unnamed.

#include "foundation/text/AKString.h"
#include "tree/objects/AKObject.h"

// An object of class T with an empty name; null on failure
// (AKClass::GetErrorNew).
template <class T>
T* QVNewUnnamedObject()
{
    T* const object = AKNew<T>("%s", "");
    if (object != nullptr)
        object->akmSetName(AKString(), false);
    return object;
}
