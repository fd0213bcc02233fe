/*
 * Paths are built here from compiled element lists and from resource text, and written back as
 * such text. Both readers clear the path and then feed it element by element through
 * LowStackElement, so the path's own rules on moves and closes apply to what they read. The text
 * reader strips blanks first and works line by line, header, rows, end mark; the reader of many
 * blocks cuts the text up and calls it for one block at a time. The writer's rows keep to the same
 * words and separators.
 */
#include "graphics/paths/AGPathElement.h"

#include "foundation/text/AKScopedPrintfFloatSepAsDot.h"
#include "foundation/text/AKStringArray.h"
#include "foundation/text/AKTextForms.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// The index of a word is its element type's number, for reading and for writing, so the order must
// follow the type values.
char const* const kTypeWords[] = {"kAGPathStop",       "kAGPathMove",        "kAGPathLine",
                                  "kAGPathQuadBezier", "kAGPathCubicBezier", "kAGPathCloseSubPath"};
constexpr int32_t kTypeWordCount = 6;

// The two header forms once blanks and tabs are gone; NAME follows, then "[]={".
char const* const kHeaderPrefixes[] = {"staticconstAGPathElementIntkPathExtdesc_",
                                       "staticconstAGPathElementkPathExtdesc_"};
char const* const kHeaderSuffix = "[]={";
char const* const kBlockStart = "static";
char const* const kBlockEnd = "};";

template <class Element>
bool BuildFromElements(AGPathGeneric* path, Element const* elements, unsigned int count)
{
    path->Clear();
    // Counting ends at the first type of 0 or less: types 1, 2, 0 give a count of 2. Such a list
    // must have its end record, or the loop runs past the array.
    if (elements != nullptr && count == kAGPathCountToStop) {
        count = 0;
        while (elements[count].type > 0)
            ++count;
    }
    if (elements == nullptr || count == 0)
        return false;
    path->LowStackInitCapacity(count);
    for (unsigned int i = 0; i < count; ++i)
        path->LowStackElement(elements[i].type,
                              AGPoint{static_cast<double>(elements[i].x), static_cast<double>(elements[i].y)});
    path->LowStackConsolidate();
    return true;
}

bool ReadHeader(AKString const& line, AKString* name)
{
    for (char const* prefix : kHeaderPrefixes) {
        AKString rest;
        if (line.StartsWith(prefix, &rest))
            return rest.EndsWith(kHeaderSuffix, name);
    }
    return false;
}

bool ReadTypeWord(AKString const& word, int32_t* type)
{
    for (int32_t t = 0; t < kTypeWordCount; ++t) {
        if (word == kTypeWords[t]) {
            *type = t;
            return true;
        }
    }
    return false;
}

// The coordinate of the integer form: rounded, then its low 16 bits.
int16_t IntegerCoordinate(double value)
{
    // 70000.4 rounds to 70000 and becomes 4464; -1.5 rounds to -1, becomes 65535 below and is -1
    // again as a signed value. Reducing first matters because converting a double outside the
    // target's range to an integer is undefined.
    double const rounded = std::floor(value + 0.5);
    if (!std::isfinite(rounded))
        return 0;
    double low = std::fmod(rounded, 65536.0);  // exact for any finite double
    if (low < 0.0)
        low += 65536.0;
    return static_cast<int16_t>(static_cast<uint16_t>(low));
}

}  // namespace

namespace AGPathGenericHelpers {

char const* GetElementTypeWord(int32_t type) { return type >= 0 && type < kTypeWordCount ? kTypeWords[type] : nullptr; }

bool BuildPathFromExternalDescription(AGPathGeneric* path, AGPathElement const* elements, unsigned int count)
{
    return BuildFromElements(path, elements, count);
}

bool BuildPathFromExternalDescription(AGPathGeneric* path, AGPathElementInt const* elements, unsigned int count)
{
    return BuildFromElements(path, elements, count);
}

bool BuildPathFromTextExternalDescription(AGPathGeneric* path, AKString const& text)
{
    path->Clear();
    AKString compact(text);
    // Blanks go from the whole text, so columns may be aligned freely and the header matches the
    // compact prefixes.
    compact.RemoveAll(" ");
    compact.RemoveAll("\t");
    if (compact.IsEmpty())
        return true;

    AKStringArray const lines = compact.SplitToArray("\n\r", "");
    // A line gives at most one element, so the number of lines is enough room.
    path->LowStackInitCapacity(lines.Count());
    bool ok = true;
    bool headerSeen = false;
    AKString name;
    for (AKString const& line : lines) {
        if (line.IsEmpty() || line.StartsWith("//"))
            continue;
        if (!headerSeen) {
            ok = ReadHeader(line, &name);
            if (!ok)
                break;
            headerSeen = true;
            continue;
        }
        if (line.StartsWith(kBlockEnd))
            break;
        // "{kAGPathLine,10,5}," yields the pieces kAGPathLine, 10 and 5. Pieces after the third
        // are ignored.
        AKStringArray const pieces = line.SplitToArray(",", "{}");
        int32_t type = 0;
        double x = 0.0;
        double y = 0.0;
        ok = pieces.Count() >= 3 && ReadTypeWord(pieces[0], &type) && strGetasFloat64(pieces[1].c_str(), &x, 0.0) &&
             strGetasFloat64(pieces[2].c_str(), &y, 0.0);
        // A stop row ends the block with ok still true, so the elements before it are kept.
        if (!ok || type == kAGPathStop)
            break;
        path->LowStackElement(type, AGPoint{x, y});
    }
    if (ok)
        path->LowStackConsolidate();
    else
        path->Clear();
    // The name is set last because Clear drops it along with the elements.
    path->SetName(name + ".path");
    return ok;
}

void BuildPathsFromTextExternalDescription(ATObjectArray<AGPathGeneric>* paths, AKString const& text)
{
    paths->DeleteAllObjects();
    paths->Reserve(8);
    unsigned int from = 0;
    unsigned int start = 0;
    while (text.Find(kBlockStart, from, &start)) {
        // A block without its end mark ends the whole search, since no later block could have one
        // either.
        unsigned int end = 0;
        if (!text.Find(kBlockEnd, start, &end))
            break;
        AGPathGeneric* path = new AGPathGeneric();
        // The added 2 takes in the two characters of the end mark. A path that was read passes to
        // the array; one that was not is deleted here.
        if (BuildPathFromTextExternalDescription(path, text.SubString(start, end + 2)))
            paths->Push(path);
        else
            delete path;
        // A stray "static" (in a comment, say) spoils only the block it
        // starts: the search goes on just after it.
        from = start + 6;
    }
}

AKString ConvertPathToTextExternalDescription(AGPathGeneric const& path, bool integerForm)
{
    AKString name = path.GetName();
    if (name.IsEmpty())
        name = "NAME";
    else
        name.RemoveEnd(".path");

    // This has to live until the rows are formatted: a locale's decimal comma would otherwise be
    // taken for a separator between values when the text is read.
    AKScopedPrintfFloatSepAsDot dot;
    AKString text;
    text.Assignf(integerForm ? "static const AGPathElementInt kPathExtdesc_%s[] = {\n"
                             : "static const AGPathElement kPathExtdesc_%s[] = {\n",
                 name.c_str());
    AGPathTypeArray const& types = path.GetTypes();
    AGPointArray const& points = path.GetPoints();
    unsigned int const count = std::min(types.Count(), points.Count());
    for (unsigned int i = 0; i < count; ++i) {
        char const* word = GetElementTypeWord(types[i]);
        char field[32];
        // The comma is joined to the word before padding, so it stays next to it while the numbers
        // line up; the longest, "kAGPathCloseSubPath,", fills the 20 columns exactly. A type
        // without a word is written as -1, which as a compiled record ends a list counted to its
        // stop.
        std::snprintf(field, sizeof field, "%s,", word != nullptr ? word : "-1");
        if (integerForm)
            text.Appendf("{ %-20s %6d, %6d },\n", field, IntegerCoordinate(points[i].x),
                         IntegerCoordinate(points[i].y));
        else
            text.Appendf("{ %-20s %11.3lf, %11.3lf },\n", field, points[i].x, points[i].y);
    }
    text.Append("};\n");
    return text;
}

}  // namespace AGPathGenericHelpers
