// JPEG files through libjpeg: grey, YCbCr, RGB and CMYK files decode to
// opaque images; images encode as 8-bit YCbCr at a quality.
//
// libjpeg reports errors by jumping back to the caller's setjmp: the
// functions that set one hold their state in a record of the caller's frame
// and nothing that needs destroying.

#include "graphics/images/AGImageDecode.h"
#include "graphics/images/internal/AGImageCodecs.h"

#include <cstdio>

#include <jerror.h>
#include <jpeglib.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdlib>

namespace {

// Beyond this much working memory (progressive files keep every
// coefficient) a file is refused.
constexpr long kMaxWorkingMemory = 512L * 1024 * 1024;
// From this quality up colours are not subsampled.
constexpr int kFullChromaQuality = 90;
// A file that warns more often than this is taken as damaged.
constexpr long kMaxWarnings = 100;

struct ErrorManager {
    jpeg_error_mgr pub;
    jmp_buf jump;
};

[[noreturn]] void ErrorExit(j_common_ptr common)
{
    std::longjmp(reinterpret_cast<ErrorManager*>(common->err)->jump, 1);
}

// A file that ends early is refused rather than shown half grey; other
// warnings are counted and nothing is printed.
void EmitMessage(j_common_ptr common, int level)
{
    if (level >= 0)
        return;
    jpeg_error_mgr* err = common->err;
    if (err->msg_code == JWRN_JPEG_EOF || ++err->num_warnings > kMaxWarnings)
        ErrorExit(common);
}

void QuietOutput(j_common_ptr) {}

void InstallErrorManager(ErrorManager* err)
{
    jpeg_std_error(&err->pub);
    err->pub.error_exit = &ErrorExit;
    err->pub.emit_message = &EmitMessage;
    err->pub.output_message = &QuietOutput;
}

struct Decoder {
    jpeg_decompress_struct cinfo;
    ErrorManager err;
    cairo_surface_t* surface;
    unsigned char* cmykRow;
};

uint32_t WordOfCMYK(unsigned char const* p, bool inverted)
{
    unsigned int c = p[0], m = p[1], y = p[2], k = p[3];
    if (!inverted) {
        c = 255 - c;
        m = 255 - m;
        y = 255 - y;
        k = 255 - k;
    }
    // Here 255 means no ink.
    unsigned int const r = (c * k + 127) / 255, g = (m * k + 127) / 255, b = (y * k + 127) / 255;
    return 0xFF000000u | (r << 16) | (g << 8) | b;
}

bool RunDecoder(Decoder* d, unsigned char const* bytes, size_t size)
{
    if (setjmp(d->err.jump))
        return false;
    jpeg_create_decompress(&d->cinfo);
    d->cinfo.mem->max_memory_to_use = kMaxWorkingMemory;
    jpeg_mem_src(&d->cinfo, bytes, static_cast<unsigned long>(size));
    if (jpeg_read_header(&d->cinfo, TRUE) != JPEG_HEADER_OK)
        return false;
    J_COLOR_SPACE const space = d->cinfo.jpeg_color_space;
    bool const cmyk = space == JCS_CMYK || space == JCS_YCCK;
    d->cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRX;
    if (!AGImageCodecs::SizeAccepted(d->cinfo.image_width, d->cinfo.image_height))
        return false;
    jpeg_start_decompress(&d->cinfo);
    unsigned int const width = d->cinfo.output_width;
    unsigned int const height = d->cinfo.output_height;
    if (d->cinfo.output_components != 4)
        return false;
    d->surface = AGImageCodecs::CreateSurface(width, height, false);
    if (d->surface == nullptr)
        return false;
    if (cmyk) {
        d->cmykRow = static_cast<unsigned char*>(std::malloc(size_t(width) * 4));
        if (d->cmykRow == nullptr)
            return false;
    }
    unsigned char* data = cairo_image_surface_get_data(d->surface);
    int const stride = cairo_image_surface_get_stride(d->surface);
    while (d->cinfo.output_scanline < height) {
        unsigned char* row = data + size_t(d->cinfo.output_scanline) * stride;
        JSAMPROW target = cmyk ? d->cmykRow : row;
        if (jpeg_read_scanlines(&d->cinfo, &target, 1) != 1)
            return false;
        if (cmyk) {
            uint32_t* words = reinterpret_cast<uint32_t*>(row);
            for (unsigned int x = 0; x < width; ++x)
                words[x] = WordOfCMYK(d->cmykRow + 4 * x, d->cinfo.saw_Adobe_marker);
        }
    }
    jpeg_finish_decompress(&d->cinfo);
    return true;
}

struct Encoder {
    jpeg_compress_struct cinfo;
    ErrorManager err;
    unsigned char* buffer;
    unsigned long size;
};

bool RunEncoder(Encoder* e, unsigned char const* rgb, unsigned int width, unsigned int height, int quality,
                bool highResolution)
{
    if (setjmp(e->err.jump))
        return false;
    jpeg_create_compress(&e->cinfo);
    jpeg_mem_dest(&e->cinfo, &e->buffer, &e->size);
    e->cinfo.image_width = width;
    e->cinfo.image_height = height;
    e->cinfo.input_components = 3;
    e->cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&e->cinfo);
    jpeg_set_quality(&e->cinfo, quality, TRUE);
    if (quality >= kFullChromaQuality) {
        // Full colour resolution: halving it would blur small drawings'
        // coloured edges more than the quality asked for allows.
        for (int i = 0; i < e->cinfo.num_components; ++i)
            e->cinfo.comp_info[i].h_samp_factor = e->cinfo.comp_info[i].v_samp_factor = 1;
    }
    if (highResolution) {
        e->cinfo.density_unit = 1;  // dots per inch
        e->cinfo.X_density = static_cast<UINT16>(AGImageCodecs::kHighResolutionDPI);
        e->cinfo.Y_density = static_cast<UINT16>(AGImageCodecs::kHighResolutionDPI);
    }
    jpeg_start_compress(&e->cinfo, TRUE);
    while (e->cinfo.next_scanline < height) {
        JSAMPROW row = const_cast<unsigned char*>(rgb) + size_t(e->cinfo.next_scanline) * width * 3;
        jpeg_write_scanlines(&e->cinfo, &row, 1);
    }
    jpeg_finish_compress(&e->cinfo);
    return true;
}

}  // namespace

cairo_surface_t* AGImageCodecs::DecodeJPEG(unsigned char const* bytes, size_t size)
{
    Decoder d{};
    InstallErrorManager(&d.err);
    d.cinfo.err = &d.err.pub;
    bool const ok = RunDecoder(&d, bytes, size);
    jpeg_destroy_decompress(&d.cinfo);
    std::free(d.cmykRow);
    if (!ok) {
        cairo_surface_destroy(d.surface);
        return nullptr;
    }
    cairo_surface_mark_dirty(d.surface);
    return d.surface;
}

bool AGImageCodecs::EncodeJPEG(cairo_surface_t* image, double quality, bool highResolution,
                               std::vector<unsigned char>* out)
{
    unsigned int const width = unsigned(cairo_image_surface_get_width(image));
    unsigned int const height = unsigned(cairo_image_surface_get_height(image));
    std::vector<unsigned char> rgb;
    ReadRGBRows(image, &rgb);
    double const q = quality > 0.0 ? std::min(quality, 1.0) : 0.0;
    Encoder e{};
    InstallErrorManager(&e.err);
    e.cinfo.err = &e.err.pub;
    bool const ok = RunEncoder(&e, rgb.data(), width, height, static_cast<int>(std::lround(q * 100.0)), highResolution);
    jpeg_destroy_compress(&e.cinfo);
    if (ok && e.buffer != nullptr)
        out->insert(out->end(), e.buffer, e.buffer + e.size);
    std::free(e.buffer);
    return ok && e.size > 0;
}
