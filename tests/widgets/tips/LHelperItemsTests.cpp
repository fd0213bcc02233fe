// Modifier-help descriptions: which parts become items, their kinds, flags
// and labels, and the width of the tag that holds them.

#include "widgets/tips/LHelperItem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Expected {
    int kind;
    unsigned int flags;
    char const* label;
};

}  // namespace

TEST(LHelperItems, PartsReadAsModifierEscapeOrWarningItems)
{
    struct Case {
        char const* description;
        std::vector<Expected> items;
    };
    std::vector<Case> const cases = {
        {"Shift:Save; ShiftAlt:Clear", {{1, 0x1, "Save"}, {1, 0x3, "Clear"}}},
        {"Warn:Locked", {{3, 0, "Locked"}}},
        {"Esc", {}},
        {"Cmd:Fine; Alt:Together; Esc:Cancel", {{1, 0x4, "Fine"}, {1, 0x2, "Together"}, {2, 0, "Cancel"}}},
        {"CmdAlt:Both, AltCmdShift:All", {{1, 0x6, "Both"}, {1, 0x7, "All"}}},
        // A "+" ends the reading: only the first word counts.
        {"Cmd+Alt:Copy", {{1, 0x4, "Copy"}}},
        // No key, no label, or a key of no known word.
        {":Nothing; Shift:; Ctrl:Other; :", {}},
        // The label runs to the end of the part, colons included.
        {"Esc:Stop: now", {{2, 0, "Stop: now"}}},
        // A modifier word before "Esc" leaves an Escape item without flags.
        {"ShiftEsc:Leave", {{2, 0, "Leave"}}},
        {"", {}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.description);
        LHelperItemArray const items = LParseHelperItems(AKString(c.description));
        ASSERT_EQ(items.Count(), c.items.size());
        for (unsigned int i = 0; i < items.Count(); ++i) {
            EXPECT_EQ(items[i].kind, c.items[i].kind) << i;
            EXPECT_EQ(items[i].flags, c.items[i].flags) << i;
            EXPECT_EQ(items[i].label.StdString(), c.items[i].label) << i;
            EXPECT_EQ(items[i].textWidth, 0.0);
        }
    }
}

TEST(LHelperItems, TagWidthAddsIconsGapsAndMargins)
{
    EXPECT_EQ(LHelperTagWidth(LParseHelperItems(AKString("Esc"))), 40.0) << "an empty tag";
    LHelperItemArray items = LParseHelperItems(AKString("ShiftAlt:Clear; Warn:Locked"));
    ASSERT_EQ(items.Count(), 2u);
    items[0].textWidth = 40.0;
    items[1].textWidth = 50.0;
    // (36 + 8 + 40 + 18) + (26 + 50 + 18) - 14 + 40
    EXPECT_EQ(LHelperTagWidth(items), 222.0);
}
