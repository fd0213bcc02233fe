#pragma once

// Decoding image files: the first image of a PNG, JPEG or TIFF file, told
// apart by their first bytes. The result is a native image of premultiplied
// pixels (ARGB32 when the file carries alpha, RGB24 otherwise) that the
// caller releases with cairo_surface_destroy, or null for anything that is
// not a whole, readable image within the size limits. Nothing is logged.

#include "foundation/files/AKFilePath.h"
#include "graphics/cairo/AGNativeTypes.h"

#include <cstddef>
#include <cstdint>

// Decoded images are refused beyond this many pixels a side or in all.
constexpr unsigned int kAGImageMaxSide = 16384;
constexpr uint64_t kAGImageMaxPixels = uint64_t(1) << 26;

// Files larger than this are not read.
constexpr uint64_t kAGImageMaxFileBytes = uint64_t(1) << 30;

AGNativeImage* AGImageDecodeBytes(unsigned char const* bytes, size_t size);
AGNativeImage* AGImageDecodeFile(AKFilePath const& path);
