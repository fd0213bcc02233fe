// Fuzz target: the path resource text and compiled element lists. A first
// byte of 1 or 2 takes the rest as records of float or 16-bit integer
// elements (read with their count and, ended by a stop, without it); any
// other input is resource text, read block by block and as one block.
//
// Every path read must be well formed (one point per element, parts in
// order within the elements), survive flattening, bounds and hit tests, and
// write a text that reads back as the same elements; the text of what was
// read back is the same text, and reads back as the same parts. Converted
// into a drawing back-end path (as the appearance resources are), it is
// either refused, leaving that path empty, or survives its bounds and hit
// tests and converts back.

#include "foundation/system/AKLog.h"
#include "foundation/text/AKString.h"
#include "graphics/cairo/AGPath.h"
#include "graphics/paths/AGPathGeneric.h"
#include "graphics/paths/AGPathElement.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

void Require(bool condition)
{
    if (!condition)
        __builtin_trap();
}

bool AllFinite(AGPathGeneric const& path)
{
    for (AGPoint const& p : path.GetPoints()) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y))
            return false;
    }
    return true;
}

void CheckWellFormed(AGPathGeneric const& path)
{
    Require(path.GetTypes().Count() == path.GetPoints().Count());
    unsigned int previous = 0;
    for (AGPathPartItem const& part : path.GetParts()) {
        Require(part.first >= previous && part.first <= path.CountElements());
        previous = part.first;
    }
    for (int32_t type : path.GetTypes())
        Require(type >= kAGPathMove && type <= kAGPathCloseSubPath);
}

void Exercise(AGPathGeneric const& path)
{
    CheckWellFormed(path);
    AGRect const box = path.GetBoundingBox();
    AGPathGeneric const& flat = path.GetAsFlattened();
    CheckWellFormed(flat);
    Require(flat.IsFlattened());
    AGPoint const probes[] = {{box.x1, box.y1}, {(box.x1 + box.x2) / 2, (box.y1 + box.y2) / 2}, {box.x2, box.y2}};
    for (AGPoint const& p : probes) {
        path.IsPointInPath(p, 0);
        path.IsPointInPath(p, 1);
        path.IsPointOnPath(p, 1.0, nullptr);
    }
    for (unsigned int i = 0; path.GetElementPart(i, nullptr, nullptr, nullptr, false); ++i)
        Require(i < path.GetParts().Count());

    AGPath native;
    native.AddSegment({1, 2}, {3, 4});
    if (!AGPathGenericHelpers::ConvertPathToStandardPath(&native, path)) {
        Require(native.IsEmpty() && !native.HasOrigin());
    } else {
        Require(native.IsEmpty() == path.IsEmpty());
        native.GetBoundingBox();
        native.GetFlattenedBoundingBox();
        for (AGPoint const& p : probes) {
            native.IsPointInPath(p, 0);
            native.IsPointInPath(p, 1);
            native.IsPointOnPath(p, 1.0, nullptr);
        }
        AGPathGeneric back;
        Require(AGPathGenericHelpers::BuildPathFromStandardPath(&back, native));
        CheckWellFormed(back);
        Require(back.IsEmpty() == native.IsEmpty());
    }

    // The written text reads back as the same elements and parts.
    if (!AllFinite(path))
        return;
    for (bool integer : {true, false}) {
        AKString const text = AGPathGenericHelpers::ConvertPathToTextExternalDescription(path, integer);
        AGPathGeneric again;
        Require(AGPathGenericHelpers::BuildPathFromTextExternalDescription(&again, text));
        Require(again.GetTypes() == path.GetTypes());
        // The parts and close points of a path follow from its elements
        // only once it has been read from a text: the history of dropped
        // lone moves can split them otherwise. From then on, text and path
        // are a fixed point.
        AKString const rewritten = AGPathGenericHelpers::ConvertPathToTextExternalDescription(again, integer);
        AGPathGeneric third;
        Require(AGPathGenericHelpers::BuildPathFromTextExternalDescription(&third, rewritten));
        Require(AGPathGenericHelpers::ConvertPathToTextExternalDescription(third, integer) == rewritten);
        Require(third.GetParts() == again.GetParts());
    }
}

template <class Element>
void ReadRecords(uint8_t const* data, size_t size)
{
    size_t const count = size / sizeof(Element);
    std::vector<Element> records(count + 1);
    if (count != 0)
        std::memcpy(records.data(), data, count * sizeof(Element));
    records[count] = Element{kAGPathStop, 0, 0};
    AGPathGeneric path;
    bool const counted =
        AGPathGenericHelpers::BuildPathFromExternalDescription(&path, records.data(), static_cast<unsigned int>(count));
    Require(counted == (count != 0));
    Exercise(path);
    AGPathGenericHelpers::BuildPathFromExternalDescription(&path, records.data(), kAGPathCountToStop);
    Exercise(path);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    static bool sMuted = (AKLogErrorMute(), true);
    (void)sMuted;
    if (size > 0x10000)
        return 0;
    if (size > 0 && data[0] == 1) {
        ReadRecords<AGPathElement>(data + 1, size - 1);
        return 0;
    }
    if (size > 0 && data[0] == 2) {
        ReadRecords<AGPathElementInt>(data + 1, size - 1);
        return 0;
    }

    AKString const text(reinterpret_cast<char const*>(data), static_cast<unsigned int>(size));
    ATObjectArray<AGPathGeneric> paths;
    AGPathGenericHelpers::BuildPathsFromTextExternalDescription(&paths, text);
    for (AGPathGeneric const* path : paths) {
        Require(path->GetName().EndsWith(".path"));
        Exercise(*path);
    }
    paths.DeleteAllObjects();

    AGPathGeneric single;
    if (!AGPathGenericHelpers::BuildPathFromTextExternalDescription(&single, text))
        Require(single.IsEmpty());
    Exercise(single);
    return 0;
}
