#pragma once

// The three file formats behind AGImage: one decoder and one encoder each.
// Decoders return a new image surface or null; encoders append the whole
// file to out and return whether it was made. Written files carry no alpha
// (pixels keep their premultiplied colours, as if laid over black); the
// high-resolution mark is 144 pixels per inch.

#include <cairo/cairo.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace AGImageCodecs {

// Within the decoders' limits (kAGImageMaxSide, kAGImageMaxPixels).
bool SizeAccepted(uint64_t width, uint64_t height);

// A new image surface of that size (RGB24 or ARGB32), or null.
cairo_surface_t* CreateSurface(unsigned int width, unsigned int height, bool hasAlpha);

// Each pixel's red, green and blue, row after row, top row first.
void ReadRGBRows(cairo_surface_t* image, std::vector<unsigned char>* rgb);

cairo_surface_t* DecodePNG(unsigned char const* bytes, size_t size);
cairo_surface_t* DecodeJPEG(unsigned char const* bytes, size_t size);
cairo_surface_t* DecodeTIFF(unsigned char const* bytes, size_t size);

bool EncodePNG(cairo_surface_t* image, bool highResolution, std::vector<unsigned char>* out);
// Quality 0 to 1.
bool EncodeJPEG(cairo_surface_t* image, double quality, bool highResolution, std::vector<unsigned char>* out);
bool EncodeTIFF(cairo_surface_t* image, bool highResolution, std::vector<unsigned char>* out);

constexpr double kHighResolutionDPI = 144.0;

}  // namespace AGImageCodecs
