#pragma once

// Vector shapes described as lists of path elements, in two forms: constant
// arrays of element records compiled into the program, and the path
// resource text ("PathResources.txt"), which reads like a series of such C
// array definitions, one named block per path:
//
//     static const AGPathElementInt kPathExtdesc_Arrow[] = {
//     { kAGPathMove,             0,      0 },
//     { kAGPathLine,            10,      5 },
//     { kAGPathCloseSubPath,     0,      0 },
//     };
//
// A path read from text is named after its block: NAME followed by ".path".

#include "foundation/containers/ATObjectArray.h"
#include "foundation/text/AKString.h"
#include "graphics/paths/AGPathGeneric.h"
#include "graphics/paths/AGPathPartItem.h"

#include <cstdint>

class AGPath;

// One element of a compiled list, with float or 16-bit integer coordinates.
// A list ends with a record of type kAGPathStop.
struct AGPathElement {
    int32_t type;
    float x;
    float y;
};

struct AGPathElementInt {
    int32_t type;
    int16_t x;
    int16_t y;
};

static_assert(sizeof(AGPathElement) == 12, "AGPathElement is 12 bytes");
static_assert(sizeof(AGPathElementInt) == 8, "AGPathElementInt is 8 bytes");

// Give as the count of a compiled list ended by a record of type 0 or less.
constexpr unsigned int kAGPathCountToStop = 0xFFFFFFFFu;

namespace AGPathGenericHelpers {

// The path becomes the list's elements (a type outside 1-5 in an explicitly
// counted list is logged and skipped). False, with the path empty, for no
// list or an empty one.
bool BuildPathFromExternalDescription(AGPathGeneric* path, AGPathElement const* elements, unsigned int count);
bool BuildPathFromExternalDescription(AGPathGeneric* path, AGPathElementInt const* elements, unsigned int count);

// Reads the first block of the text. A bad row or header empties the path
// (it is still named) and gives false. Text without anything but blanks is
// an empty path, true.
bool BuildPathFromTextExternalDescription(AGPathGeneric* path, AKString const& text);

// Every block of the text that reads correctly, in text order; a bad block
// is dropped and the next one tried. The array owns the paths: what it held
// before is deleted.
void BuildPathsFromTextExternalDescription(ATObjectArray<AGPathGeneric>* paths, AKString const& text);

// The text block of the path, with integer or decimal coordinates. It reads
// back as the same path (integers up to rounding), under the same NAME.
AKString ConvertPathToTextExternalDescription(AGPathGeneric const& path, bool integerForm);

// The conversions with the drawing back end's paths (see AGPathGenericLow).
bool BuildPathFromStandardPath(AGPathGeneric* out, AGPath const& path);
bool ConvertPathToStandardPath(AGPath* out, AGPathGeneric const& path);

// The word of an element type in the text ("kAGPathMove"), or null.
char const* GetElementTypeWord(int32_t type);

}  // namespace AGPathGenericHelpers
