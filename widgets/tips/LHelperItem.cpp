/*
 * Turns a help description into items and works out how wide their tag must be. Parsing leaves
 * each textWidth at 0, so the caller must measure the labels before asking for the width.
 */
#include "widgets/tips/LHelperItem.h"

#include "foundation/text/AKStringArray.h"

namespace {

struct ModifierWord {
    char const* word;
    unsigned int flag;
};

// Both the key reader and the width count go through this table, so a modifier added here reaches
// both.
ModifierWord const kModifierWords[] = {
    {"Shift", kLHelperModShift},
    {"Alt", kLHelperModAlt},
    {"Cmd", kLHelperModCmd},
};

// The kind a key reads as (0 for none), with its modifier flags.
int ReadKey(AKString key, unsigned int* flags)
{
    int kind = 0;
    *flags = 0;
    // Each pass strips one word from the front and starts over: "CmdAlt" gives 0x4, then 0x6. Text
    // left after the modifiers is ignored, but a leftover "Esc" or "Warn" wins and drops the
    // flags.
    for (;;) {
        bool matched = false;
        for (ModifierWord const& m : kModifierWords) {
            if (key.RemoveBegin(AKString(m.word))) {
                kind = kLHelperItemModifiers;
                *flags |= m.flag;
                matched = true;
                break;
            }
        }
        if (matched)
            continue;
        if (key.StartsWith(AKString("Esc"))) {
            *flags = 0;
            return kLHelperItemEscape;
        }
        if (key.StartsWith(AKString("Warn"))) {
            *flags = 0;
            return kLHelperItemWarning;
        }
        return kind;
    }
}

}  // namespace

LHelperItemArray LParseHelperItems(AKString const& description)
{
    LHelperItemArray items;
    AKStringArray const parts = description.SplitToArray();
    for (unsigned int i = 0; i < parts.Count(); ++i) {
        AKString const& part = parts[i];
        AKString const key = part.BeforeFirst(AKString(":"));
        AKString const label = part.AfterFirst(AKString(":"));
        if (key.IsEmpty() || label.IsEmpty())
            continue;
        LHelperItem item;
        item.kind = ReadKey(key, &item.flags);
        if (item.kind == 0)
            continue;
        item.label = label;
        items.Push(item);
    }
    return items;
}

double LHelperTagWidth(LHelperItemArray const& items)
{
    double width = 0.0;
    for (unsigned int i = 0; i < items.Count(); ++i) {
        LHelperItem const& item = items[i];
        if (item.kind == kLHelperItemModifiers) {
            unsigned int flags = 0;
            // Counts the modifiers set, one icon each.
            for (ModifierWord const& m : kModifierWords)
                flags += (item.flags & m.flag) != 0 ? 1 : 0;
            // Two modifiers and a text of 30 take 36 + 8 + 30 + 18 = 92; alone in a tag, they make
            // it 92 - 14 + 40 = 118 wide.
            width += 18.0 * flags + 8.0 + item.textWidth + 18.0;
        } else {
            width += 26.0 + item.textWidth + 18.0;
        }
    }
    // Shortens the gap after the last item from 18 to 4; with no items there is no gap to shorten.
    if (width > 0.0)
        width -= 14.0;
    return width + 40.0;
}
