#pragma once

// Brings a list of child panels, each showing one tree object, into the
// order of a list of objects. A panel is kept while it shows the same object
// under the same node ID (an object made where a deleted one lived gets a
// new panel); objects without a panel leave a null slot in the result and
// are listed in fresh, in order; panels no object claims are listed in old.
//
// The search for an object's panel starts at a position that moves on only
// while the panels are found in their former order, so a list that did not
// change is walked once.

#include <vector>

// Match(panel, object) says whether the panel shows the object.
template <class Panel, class Object, class Match>
bool CSynchronizePanelsWithObjects(std::vector<Panel*>& panels, std::vector<Object*> const& objects,
                                   std::vector<Object*>* fresh, std::vector<Panel*>* old, Match match)
{
    std::vector<Panel*> const before = panels;
    fresh->clear();
    *old = panels;
    panels.clear();
    std::size_t start = 0;
    for (Object* object : objects) {
        std::size_t found = old->size();
        for (std::size_t k = start < old->size() ? start : old->size(); k < old->size(); ++k)
            if ((*old)[k] != nullptr && match((*old)[k], object)) {
                found = k;
                break;
            }
        if (found == old->size()) {
            panels.push_back(nullptr);
            fresh->push_back(object);
            continue;
        }
        panels.push_back((*old)[found]);
        (*old)[found] = nullptr;
        if (found == start)
            ++start;
    }
    std::vector<Panel*> left;
    for (Panel* panel : *old)
        if (panel != nullptr)
            left.push_back(panel);
    *old = std::move(left);
    return !fresh->empty() || !old->empty() || panels != before;
}
