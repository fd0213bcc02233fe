#pragma once

// LHelperItems: the items of a modifier-help tag, read from a short
// description such as "Cmd:Fine; Alt:Together; Esc:Cancel": parts split at
// "," and ";", each a key before the first ":" and a label after it. A key
// reads as modifier words from its start ("Shift", "Alt", "Cmd", in any
// number and order: "CmdAlt" is both), or as "Esc" or "Warn"; a part whose
// key reads as none of them, or without key or label, gives no item. The
// descriptions come from the tooltip resource, which a user may edit.

#include "foundation/containers/ATArray.h"
#include "foundation/text/AKString.h"

// Kinds of items.
constexpr int kLHelperItemModifiers = 1;
constexpr int kLHelperItemEscape = 2;
constexpr int kLHelperItemWarning = 3;

// Modifier flags of a kind-1 item.
constexpr unsigned int kLHelperModShift = 0x1;
constexpr unsigned int kLHelperModAlt = 0x2;
constexpr unsigned int kLHelperModCmd = 0x4;

struct LHelperItem {
    int kind = 0;
    unsigned int flags = 0;
    // The label measured in the tag's font (set by whoever draws it).
    double textWidth = 0.0;
    AKString label;
};

typedef ATArray<LHelperItem> LHelperItemArray;

// The items of a description, in its order, with no width measured.
LHelperItemArray LParseHelperItems(AKString const& description);

// The width of a tag holding the items (their widths measured): icons of
// 18 per modifier (overlapping), 26 for the Escape and warning icons, gaps
// of 8 and 18, and 20 on each side; an empty tag is 40 wide.
double LHelperTagWidth(LHelperItemArray const& items);
