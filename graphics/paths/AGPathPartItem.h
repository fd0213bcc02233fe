#pragma once

// Element codes and part records of the generic path, shared with the path
// resource text (whose words are the names of the codes).

#include <cstdint>

typedef int32_t AGPathElementType;
// Ends an element list; never stored in a path.
constexpr AGPathElementType kAGPathStop = 0;
// Starts a sub-path at the point.
constexpr AGPathElementType kAGPathMove = 1;
constexpr AGPathElementType kAGPathLine = 2;
// Two in a row: control point, end point.
constexpr AGPathElementType kAGPathQuadBezier = 3;
// Three in a row: control 1, control 2, end point.
constexpr AGPathElementType kAGPathCubicBezier = 4;
// Closes the sub-path; its point is the sub-path's first point.
constexpr AGPathElementType kAGPathCloseSubPath = 5;

// Flags of a sub-path.
constexpr uint32_t kAGPathPartHasMove = 0x10;
constexpr uint32_t kAGPathPartHasLines = 0x20;
constexpr uint32_t kAGPathPartHasCurves = 0x40;
constexpr uint32_t kAGPathPartClosed = 0x80;
// A sub-path has segments when it has lines or curves.
constexpr uint32_t kAGPathPartHasSegments = kAGPathPartHasLines | kAGPathPartHasCurves;

// Flags of a path.
constexpr uint32_t kAGPathFlagBoundsCached = 0x1;
constexpr uint32_t kAGPathFlagHasCurves = 0x2;

// Status codes of the generic path: an element of an unknown type was
// refused, and a missing part was repaired.
constexpr int kAGPathErrorBadElement = -2989;
constexpr int kAGPathErrorNoPart = -2990;

// One sub-path: the index of its first element and its flags.
struct AGPathPartItem {
    uint32_t first;
    uint32_t flags;

    bool operator==(AGPathPartItem const& other) const { return first == other.first && flags == other.flags; }
    bool operator!=(AGPathPartItem const& other) const { return !(*this == other); }
};
