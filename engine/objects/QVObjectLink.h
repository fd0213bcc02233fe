#pragma once

// QVObjectLink<T>: one object of a document's tree held by its node ID, for
// a panel or a gesture that lives longer than a frame. It keeps no pointer
// to the object: every Find looks the ID up in the tree, so an object that
// an undo, a cut or a deletion took out of the tree is simply not found
// (and an object that comes back under the same ID is found again). The
// tree itself lives as long as its document, which outlives its views.
//
// Message thread only.

#include "tree/AKTree.h"
#include "tree/nodes/AKNodeID.h"

// The tree that holds the object (through the context its node gives it),
// or null for an object outside any tree.
AKTree const* QVObjectLinkTreeOf(AKObject const* object);

template <class T>
class QVObjectLink
{
public:
    QVObjectLink() = default;
    QVObjectLink(AKTree const* tree, AKNodeID id) : mTree(tree), mID(id) {}
    // The object's own tree and ID; an object outside any tree, or none,
    // links to nothing.
    explicit QVObjectLink(AKObject const* object)
        : mTree(QVObjectLinkTreeOf(object)), mID(object != nullptr ? object->GetID() : kAKNullNodeID)
    {}

    // The object now under the node ID when it is a T, else null.
    T* Find() const { return FindAs<T>(); }
    // The same object when it is of a narrower kind U, else null.
    template <class U>
    U* FindAs() const
    {
        return mTree != nullptr && mID > 0 ? mTree->template GetObjectT<U>(mID) : nullptr;
    }

    AKNodeID GetNodeID() const { return mID; }
    AKTree const* GetTree() const { return mTree; }
    void Retarget(AKTree const* tree, AKNodeID id)
    {
        mTree = tree;
        mID = id;
    }

private:
    AKTree const* mTree = nullptr;
    AKNodeID mID = kAKNullNodeID;
};
