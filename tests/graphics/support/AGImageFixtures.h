/*
 * Turns small in-memory images into PNG, JPEG and TIFF files and moves whole files to and from
 * byte vectors. An AGFixtureImage, filled by hand or by MakeFixtureImage, goes to one of the three
 * image writers, which packs its colours into interleaved 8-bit samples and passes them to the
 * library. The functions share no state, and the writers report failure by returning false.
 */
#pragma once

// Small image files for tests, written with libpng, libjpeg and libtiff
// directly (never through the writers under test). Pixels are given as
// straight-alpha colours, row after row, top row first.

#include "foundation/geometry/AGRect.h"

#include <png.h>
#include <stdio.h>

#include <jpeglib.h>
#include <tiffio.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// The writers rely on pixels holding width * height entries; nothing here checks it.
struct AGFixtureImage {
    unsigned int width;
    unsigned int height;
    std::vector<AGColor> pixels;  // top row first

    // In an image 3 wide, At(1, 2) reads entry 2 * 3 + 1 = 7. Neither coordinate is range-checked.
    AGColor At(unsigned int x, unsigned int rowFromTop) const { return pixels[rowFromTop * width + x]; }
};

// Every pixel its own colour; alpha as given.
inline AGFixtureImage MakeFixtureImage(unsigned int width, unsigned int height, unsigned int alpha = 255)
{
    AGFixtureImage image{width, height, {}};
    // Pixel (2, 1) gets red 80, green 60 and blue 75. Red repeats after 32 columns and green after
    // 64 rows, so up to that size these two alone tell the pixels apart.
    for (unsigned int y = 0; y < height; ++y) {
        for (unsigned int x = 0; x < width; ++x)
            image.pixels.push_back(AGColor::FromRGBA(x * 40 % 256, y * 60 % 256, (x + y) * 25 % 256, alpha));
    }
    return image;
}

// RGB when every pixel is opaque, else RGBA (straight alpha); or grey.
inline bool WriteFixturePNG(std::string const& path, AGFixtureImage const& image, bool grey = false)
{
    bool alpha = false;
    // The format holds for the whole file, so all pixels are looked at before any is packed: one
    // translucent pixel gives each of them a fourth byte.
    for (AGColor c : image.pixels)
        alpha = alpha || c.GetAlpha() != 255;
    // libpng's simplified API needs the struct zeroed and its version set before use.
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = image.width;
    png.height = image.height;
    png.format = grey ? PNG_FORMAT_GRAY : alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    std::vector<unsigned char> bytes;
    for (AGColor c : image.pixels) {
        // The grey level is the red channel alone, not a mix: (80, 60, 75) is stored as 80. Grey
        // also wins over alpha, which is dropped.
        if (grey) {
            bytes.push_back(static_cast<unsigned char>(c.GetRed()));
            continue;
        }
        for (unsigned int v : {c.GetRed(), c.GetGreen(), c.GetBlue()})
            bytes.push_back(static_cast<unsigned char>(v));
        if (alpha)
            bytes.push_back(static_cast<unsigned char>(c.GetAlpha()));
    }
    // The zero row stride tells libpng that the rows are packed without padding.
    return png_image_write_to_file(&png, path.c_str(), 0, bytes.data(), 0, nullptr) != 0;
}

// Colour (RGB) or grey at quality 100, or CMYK with an Adobe marker: each
// pixel's red, green, blue and alpha stored as the four ink values.
enum class AGFixtureJPEGKind { kRGB, kGrey, kCMYK };

inline bool WriteFixtureJPEG(std::string const& path, AGFixtureImage const& image,
                             AGFixtureJPEGKind kind = AGFixtureJPEGKind::kRGB)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    // Set before jpeg_create_compress, which already reports its own errors through it.
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, file);
    cinfo.image_width = image.width;
    cinfo.image_height = image.height;
    int const components = kind == AGFixtureJPEGKind::kGrey ? 1 : kind == AGFixtureJPEGKind::kCMYK ? 4 : 3;
    cinfo.input_components = components;
    cinfo.in_color_space = kind == AGFixtureJPEGKind::kGrey   ? JCS_GRAYSCALE
                           : kind == AGFixtureJPEGKind::kCMYK ? JCS_CMYK
                                                              : JCS_RGB;
    // Needs in_color_space, from which it picks the file's colour space, and resets the quality,
    // so it stands between the two. RGB input is stored as YCbCr, so colours read back may be
    // slightly off even at quality 100.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 100, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<unsigned char> row(size_t(image.width) * components);
    for (unsigned int y = 0; y < image.height; ++y) {
        for (unsigned int x = 0; x < image.width; ++x) {
            AGColor const c = image.At(x, y);
            unsigned int const v[4] = {c.GetRed(), c.GetGreen(), c.GetBlue(), c.GetAlpha()};
            for (int k = 0; k < components; ++k)
                row[x * components + k] = static_cast<unsigned char>(v[k]);
        }
        JSAMPROW pointer = row.data();
        jpeg_write_scanlines(&cinfo, &pointer, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    // Closing flushes what stdio still buffers, so a late write error shows up here.
    return std::fclose(file) == 0;
}

// RGB, or RGBA with unassociated (straight) alpha, or with associated alpha
// (the pixels' colours stored as given); each image one directory.
inline bool WriteFixtureTIFF(std::string const& path, std::vector<AGFixtureImage> const& pages, bool alpha,
                             bool associated = false)
{
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    if (tiff == nullptr)
        return false;
    bool ok = true;
    for (AGFixtureImage const& image : pages) {
        uint16_t const samples = alpha ? 4 : 3;
        // Tags belong to one directory, so they are set again for each page, before its first
        // scanline.
        TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, image.width);
        TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, image.height);
        TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, samples);
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(tiff, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
        if (alpha) {
            // Only the tag differs between the two kinds; the sample bytes are the same. Without
            // alpha, associated has no effect.
            uint16_t const kinds[1] = {associated ? uint16_t(EXTRASAMPLE_ASSOCALPHA)
                                                  : uint16_t(EXTRASAMPLE_UNASSALPHA)};
            TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, kinds);
        }
        std::vector<unsigned char> row(size_t(image.width) * samples);
        for (unsigned int y = 0; y < image.height && ok; ++y) {
            for (unsigned int x = 0; x < image.width; ++x) {
                AGColor const c = image.At(x, y);
                unsigned int const v[4] = {c.GetRed(), c.GetGreen(), c.GetBlue(), c.GetAlpha()};
                for (int k = 0; k < samples; ++k)
                    row[x * samples + k] = static_cast<unsigned char>(v[k]);
            }
            ok = TIFFWriteScanline(tiff, row.data(), y, 0) == 1;
        }
        // Ends this page and starts the next; skipped once a row has failed.
        ok = ok && TIFFWriteDirectory(tiff) == 1;
    }
    TIFFClose(tiff);
    return ok;
}

inline std::vector<unsigned char> ReadFixtureBytes(std::string const& path)
{
    // Stays empty both for an empty file and for one that cannot be opened.
    std::vector<unsigned char> bytes;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return bytes;
    unsigned char chunk[4096];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        bytes.insert(bytes.end(), chunk, chunk + n);
    std::fclose(file);
    return bytes;
}

inline bool WriteFixtureBytes(std::string const& path, std::vector<unsigned char> const& bytes)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    bool const ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose comes first so that the file is closed even after a short write.
    return std::fclose(file) == 0 && ok;
}
