// How sub strips follow the sub list: each sub keeps its strip through
// additions, removals and moves of the others; only subs without a strip
// get a new one, and an unchanged list changes nothing.

#include "docview/players/CPanelCrsSubOrder.h"

#include <gtest/gtest.h>

#include <vector>

TEST(CPanelCrsSubOrder, StripsAreTakenOverInTheOrderOfTheSubs)
{
    struct Case {
        char const* what;
        std::vector<AKNodeID> strips, subs;
        std::vector<int> taken;
        std::vector<size_t> leftOver;
        bool changed;
    };
    Case const cases[] = {
        {"unchanged", {4, 5, 6}, {4, 5, 6}, {0, 1, 2}, {}, false},
        {"none yet", {}, {4, 5}, {-1, -1}, {}, true},
        {"all gone", {4, 5}, {}, {}, {0, 1}, true},
        {"added in the middle", {4, 5, 6}, {4, 9, 5, 6}, {0, -1, 1, 2}, {}, true},
        {"added at the end", {4, 5}, {4, 5, 9}, {0, 1, -1}, {}, true},
        {"removed from the middle", {4, 5, 6}, {4, 6}, {0, 2}, {1}, true},
        {"reversed", {4, 5, 6}, {6, 5, 4}, {2, 1, 0}, {}, true},
        {"first moved last", {4, 5, 6}, {5, 6, 4}, {1, 2, 0}, {}, true},
        {"replaced", {4, 5}, {7, 5}, {-1, 1}, {0}, true},
        {"twice the same node", {4, 4}, {4, 4}, {0, 1}, {}, false},
    };
    for (Case const& c : cases) {
        CPanelCrsSubOrder const plan = CPanelCrsPlanSubOrder(c.strips, c.subs);
        EXPECT_EQ(plan.taken, c.taken) << c.what;
        EXPECT_EQ(plan.leftOver, c.leftOver) << c.what;
        EXPECT_EQ(plan.changed, c.changed) << c.what;
    }
}
