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
#include <vector>

// Decoded images are refused beyond this many pixels a side or in all.
constexpr unsigned int kAGImageMaxSide = 16384;
constexpr uint64_t kAGImageMaxPixels = uint64_t(1) << 26;

// Files larger than this are not read.
constexpr uint64_t kAGImageMaxFileBytes = uint64_t(1) << 30;

AGNativeImage* AGImageDecodeBytes(unsigned char const* bytes, size_t size);
AGNativeImage* AGImageDecodeFile(AKFilePath const& path);

// The same decoding, for a caller that draws with pixels of its own: the
// image's width, height and premultiplied 32-bit pixels (alpha in the top
// byte, opaque for a file without alpha), top row first, width pixels a row.
// False, with the three emptied, for what AGImageDecodeFile refuses.
bool AGImageDecodeFilePixels(AKFilePath const& path, unsigned int* width, unsigned int* height,
                             std::vector<uint32_t>* pixels);
