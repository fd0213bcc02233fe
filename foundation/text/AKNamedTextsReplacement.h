#pragma once

// AKNamedTexts: texts given by name in a resource file of fields separated by
// "#": the first field is ignored, the rest pair up as name, text, name,
// text ... (a last name without text is ignored, a later text of a name
// wins). Each field is trimmed of line ends. Inside a text "$name" stands
// for the raw text of that name; at most ten "$" are examined per text, so
// a text that refers to itself ends. Key names written for another keyboard
// are replaced, indented lines lose up to two leading blanks, and lines are
// broken at the first blank after 48 characters (a word is never cut).

#include "foundation/text/AKString.h"

#include <vector>

struct AKNamedTextsReplacement {
    char const* written;
    char const* shown;
};

// One text per name of `names` (count of them), empty when the file has
// none; the replacements are applied in order after the references.
std::vector<AKString> AKNamedTextsRead(AKString const& fileText, char const* const* names, unsigned int count,
                                       AKNamedTextsReplacement const* replacements, unsigned int replacementCount);
