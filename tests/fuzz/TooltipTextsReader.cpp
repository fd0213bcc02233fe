// Fuzz target: a tooltip resource file (texts named in "#"-separated fields,
// with references and key names). Every text must be bounded: no longer
// than the file grown by ten references per text, each at most as long as
// the file, plus the replacements; and no line may run on past a blank
// after the wrapping column. Each text is also read as a modifier-help
// description (the help tags take theirs from the same resource): every
// item has a known kind, flags only for modifier keys, a label found in
// the text, and a tag width that is finite and at least the empty tag's.

#include "foundation/text/AKNamedTextsReplacement.h"
#include "widgets/tips/LHelperItem.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

namespace {

void Require(bool condition)
{
    if (!condition)
        __builtin_trap();
}

char const* const kNames[] = {"_None", "_A", "_B", "_LayerSlates", "_PanelSeqMain", "", nullptr};
AKNamedTextsReplacement const kKeys[] = {{"_CMD", "Ctrl"}, {"_COMMAND", "Control"}};

void CheckHelperItems(AKString const& description)
{
    LHelperItemArray items = LParseHelperItems(description);
    for (unsigned int i = 0; i < items.Count(); ++i) {
        LHelperItem& item = items[i];
        Require(item.kind >= kLHelperItemModifiers && item.kind <= kLHelperItemWarning);
        Require(item.kind == kLHelperItemModifiers ? item.flags != 0 && item.flags <= 0x7 : item.flags == 0);
        Require(!item.label.IsEmpty() && description.Contains(item.label));
        item.textWidth = double(item.label.Length());
    }
    double const width = LHelperTagWidth(items);
    Require(std::isfinite(width) && width >= 40.0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    if (size > 4096)
        return 0;
    AKString const text(std::string(reinterpret_cast<char const*>(data), size));
    unsigned int const count = sizeof kNames / sizeof kNames[0];
    std::vector<AKString> const texts = AKNamedTextsRead(text, kNames, count, kKeys, 2);
    Require(texts.size() == count);
    // Ten references each at most the file's size, and key names that grow
    // by at most a factor below two.
    size_t const bound = 2 * (size + 10 * size) + 16;
    for (AKString const& t : texts) {
        Require(t.Length() <= bound);
        unsigned int column = 0;
        for (unsigned int i = 0; i < t.Length(); ++i) {
            char const c = t[i];
            column = c == '\n' ? 0 : column + 1;
            Require(!(c == ' ' && column > 49));
        }
        CheckHelperItems(t);
    }
    CheckHelperItems(text);
    Require(texts[count - 1].IsEmpty());
    return 0;
}
