/*
 * Reads a "#"-separated resource text and returns one display text per requested name. All pairs
 * go into a map first, so a reference may name a text that comes later in the file. Each text is
 * then copied, expanded, passed through the replacements, stripped of indentation and wrapped, in
 * that order. The map keeps the raw texts throughout, so the result for one name does not affect
 * another.
 */
#include "foundation/text/AKNamedTextsReplacement.h"

#include "foundation/text/AKStringArray.h"

#include <map>
#include <string>

namespace {

constexpr int kMaxReferencesPerText = 10;
constexpr unsigned int kWrapColumn = 48;

void ReplaceAll(std::string* text, std::string const& search, std::string const& replacement)
{
    // An empty search matches at every position, so the loop below would not end.
    if (search.empty())
        return;
    size_t pos = 0;
    while ((pos = text->find(search, pos)) != std::string::npos) {
        text->replace(pos, search.size(), replacement);
        // Continues after the inserted text, so a replacement that contains the search string is
        // not replaced again.
        pos += replacement.size();
    }
}

// References expand with the raw texts of the file, scanning on inside
// inserted texts.
void ExpandReferences(std::string* text, std::map<std::string, std::string> const& pairs)
{
    size_t pos = text->find('$');
    for (int examined = 0; pos != std::string::npos && examined < kMaxReferencesPerText; ++examined) {
        std::string const name = AKString(*text).GetToken(static_cast<unsigned int>(pos + 1)).StdString();
        auto const found = name.empty() ? pairs.end() : pairs.find(name);
        // After a replacement pos stays put, so a "$" at the start of the inserted text is
        // examined next; an unknown name stays as written and only its "$" is stepped over.
        if (found != pairs.end())
            text->replace(pos, name.size() + 1, found->second);
        else
            ++pos;
        pos = text->find('$', pos);
    }
}

void Wrap(std::string* text)
{
    unsigned int column = 0;
    for (char& c : *text) {
        if (c == '\n') {
            column = 0;
        } else if (c == ' ' && column >= kWrapColumn) {
            // The blank is overwritten in place, so the length stays the same and no character is
            // lost.
            c = '\n';
            column = 0;
        } else {
            ++column;
        }
    }
}

}  // namespace

std::vector<AKString> AKNamedTextsRead(AKString const& fileText, char const* const* names, unsigned int count,
                                       AKNamedTextsReplacement const* replacements, unsigned int replacementCount)
{
    std::map<std::string, std::string> pairs;
    AKStringArray const fields = fileText.SplitToArray("#", "\n\r");
    // For the fields x, a, 1, b the loop stores a = 1 and stops at i = 3, because b has no text
    // after it.
    for (unsigned int i = 1; i + 1 < fields.Count(); i += 2)
        pairs[fields[i].StdString()] = fields[i + 1].StdString();

    std::vector<AKString> texts(count);
    for (unsigned int id = 0; id < count; ++id) {
        auto const found = names[id] != nullptr ? pairs.find(names[id]) : pairs.end();
        if (found == pairs.end() || found->second.empty())
            continue;
        std::string text = found->second;
        ExpandReferences(&text, pairs);
        for (unsigned int r = 0; r < replacementCount; ++r)
            ReplaceAll(&text, replacements[r].written, replacements[r].shown);
        // The two-blank pass has to come first: after a single-blank pass, a line indented by two
        // would keep one blank that this search no longer matches.
        ReplaceAll(&text, "\n  ", "\n");
        ReplaceAll(&text, "\n ", "\n");
        // Wrapped last, so that columns are counted on the text as it will be shown.
        Wrap(&text);
        texts[id] = AKString(text);
    }
    return texts;
}
