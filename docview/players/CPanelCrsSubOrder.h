#pragma once

// How the sub strips of a multi-player panel follow the multi-player's sub
// list: the strips are put in the order of the subs, each sub taking over
// the strip that already shows it, so a strip survives a command that adds,
// removes or reorders other subs, and only the subs without a strip get a
// new one.
//
// For each sub in order, the first strip at or after a running search
// position that shows the sub's node ID (and no earlier sub took) is taken
// over; the search position moves past it only when it was found exactly
// there, so strips before the position have all been taken.

#include "tree/nodes/AKNodeID.h"

#include <cstddef>
#include <vector>

struct CPanelCrsSubOrder {
    // Per sub: the index of the strip it takes over, or -1 for a new one.
    std::vector<int> taken;
    // The strips no sub took, in their order.
    std::vector<size_t> leftOver;
    // False when every sub kept its strip in the same order and nothing is
    // left over.
    bool changed = false;
};

CPanelCrsSubOrder CPanelCrsPlanSubOrder(std::vector<AKNodeID> const& strips, std::vector<AKNodeID> const& subs);
