/*
 * Matches the strips on show to a new list of subs by node ID, giving the strip to reuse for each
 * sub, the strips left without a sub, and whether anything has to change.
 */
#include "docview/players/CPanelCrsSubOrder.h"

CPanelCrsSubOrder CPanelCrsPlanSubOrder(std::vector<AKNodeID> const& strips, std::vector<AKNodeID> const& subs)
{
    CPanelCrsSubOrder plan;
    std::vector<bool> used(strips.size(), false);
    size_t position = 0;
    plan.taken.reserve(subs.size());
    for (AKNodeID const id : subs) {
        int found = -1;
        for (size_t k = position; k < strips.size(); ++k) {
            if (!used[k] && strips[k] == id) {
                found = int(k);
                break;
            }
        }
        if (found >= 0) {
            used[size_t(found)] = true;
            // With strips A, B, C and subs A, C, taking A moves position to 1; C is found at 2, so
            // position stays at 1 and B ends up left over.
            if (size_t(found) == position)
                ++position;
            // Strips taken earlier out of turn need no second look.
            while (position < strips.size() && used[position])
                ++position;
        }
        plan.taken.push_back(found);
    }
    for (size_t k = 0; k < strips.size(); ++k) {
        if (!used[k])
            plan.leftOver.push_back(k);
    }
    plan.changed = !plan.leftOver.empty() || plan.taken.size() != strips.size();
    for (size_t i = 0; i < plan.taken.size() && !plan.changed; ++i)
        plan.changed = plan.taken[i] != int(i);
    return plan;
}
