#pragma once

// Objects of a document's tree that an inspector block inspects, held by
// their node IDs and looked up in the tree on every read. An undo, a cut or
// a deletion takes an object out of the tree, and the tree frees it a few
// idle passes later, before the selection needs to change: a held object
// then reads as null (a held list drops it) instead of as freed memory, and
// an object that an undo brings back under its node ID is found again.
//
// Message thread only.

#include "foundation/containers/ATObjectArray.h"
#include "tree/AKTree.h"
#include "tree/nodes/AKNodeID.h"

#include <vector>

template <class T>
class CInspHeldObject
{
public:
    // Holds the object when it is in that tree; nothing for null or for an
    // object outside the tree (one already taken out of it).
    void Hold(AKTree const* tree, T* object)
    {
        mTree = tree;
        mID = object != nullptr ? object->GetID() : kAKNullNodeID;
        if (Get() != object)
            Clear();
    }
    void Clear()
    {
        mTree = nullptr;
        mID = kAKNullNodeID;
    }
    // The object now in the tree under the held node ID, or null.
    T* Get() const { return mTree != nullptr && mID > 0 ? mTree->template GetObjectT<T>(mID) : nullptr; }
    AKTree const* GetTree() const { return mTree; }

private:
    AKTree const* mTree = nullptr;
    AKNodeID mID = kAKNullNodeID;
};

// A list of them, in order; Get leaves out the objects no longer in the tree.
template <class T>
class CInspHeldObjects
{
public:
    using Array = ATObjectArray<T>;

    void Hold(AKTree const* tree, Array const& objects)
    {
        mObjects.clear();
        for (unsigned int i = 0; i < objects.Count(); ++i) {
            mObjects.emplace_back();
            mObjects.back().Hold(tree, objects[i]);
        }
    }
    void Clear() { mObjects.clear(); }
    Array Get() const
    {
        Array objects;
        for (CInspHeldObject<T> const& held : mObjects)
            if (T* const object = held.Get())
                objects.Push(object);
        return objects;
    }
    bool IsEmpty() const { return Get().IsEmpty(); }

private:
    std::vector<CInspHeldObject<T>> mObjects;
};
