#pragma once

// Objects of a document's tree that an inspector block inspects, held by
// their node IDs (QVObjectLink) and looked up in the tree on every read. An
// undo, a cut or a deletion takes an object out of the tree, and the tree
// frees it a few idle passes later, before the selection needs to change: a
// held object then reads as null (a held list drops it) instead of as freed
// memory.
//
// Message thread only.

#include "engine/objects/QVObjectLink.h"
#include "foundation/containers/ATObjectArray.h"
#include "tree/AKTree.h"

#include <vector>

// A link to the object when it is in that tree; to nothing for null or for
// an object outside the tree (one already taken out of it).
template <class T>
QVObjectLink<T> CInspHoldInTree(AKTree const* tree, T* object)
{
    if (object == nullptr)
        return QVObjectLink<T>();
    QVObjectLink<T> const link(tree, object->GetID());
    return link.Find() == object ? link : QVObjectLink<T>();
}

// A list of them, in order; Get leaves out the objects no longer in the tree.
template <class T>
class CInspHeldObjects
{
public:
    using Array = ATObjectArray<T>;

    void Hold(AKTree const* tree, Array const& objects)
    {
        mObjects.clear();
        for (unsigned int i = 0; i < objects.Count(); ++i)
            mObjects.push_back(CInspHoldInTree(tree, objects[i]));
    }
    void Clear() { mObjects.clear(); }
    Array Get() const
    {
        Array objects;
        for (QVObjectLink<T> const& held : mObjects)
            if (T* const object = held.Find())
                objects.Push(object);
        return objects;
    }
    bool IsEmpty() const { return Get().IsEmpty(); }

private:
    std::vector<QVObjectLink<T>> mObjects;
};
