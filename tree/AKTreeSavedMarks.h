#pragma once

// AKTreeSavedMarks: the modified marks of every object of a tree as a save
// saw them before it read the objects' values (AKTree::LookAtModifiedMarks).
// Once the file is written, AKTree::ClearModifiedMarksSeen clears each mark
// that no writer moved since, and leaves marked every object another thread
// changed during the write: its new value may be missing from the file, so
// the document stays modified and the next save writes it. No writer ever
// waits for a save.
//
// Message thread: the look and the clear run inside one save, and the tree's
// nodes change only on that thread, so every object seen is still in the
// tree at the clear.

#include "tree/objects/AKObject.h"

#include <vector>

class AKTreeSavedMarks
{
public:
    struct Seen {
        AKObject* object;
        AKModifiedMarkSeen mark;
    };

    AKTreeSavedMarks() = default;
    explicit AKTreeSavedMarks(std::vector<Seen> seen) : fSeen(std::move(seen)) {}

    std::vector<Seen> const& GetSeen() const { return fSeen; }

private:
    std::vector<Seen> fSeen;
};
