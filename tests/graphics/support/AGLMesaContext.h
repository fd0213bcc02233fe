#pragma once

// A headless GL context for the tests of the OpenGL back end: OSMesa draws
// into a buffer in memory (no display needed), set up as a view of that
// many pixels. Pixels are read back from the bound framebuffer, or from a
// framebuffer object, as GL stores them (R, G, B, A; y up). When
// ORVEL_GRAPHICS_DUMP_DIR names a folder, Dump saves a frame there as PNG,
// laid over white, for a person to look at.
//
// Make the fixture first in a test: paths and images made after it give
// their GL objects back while it is still current.

#include "graphics/cairo/AGBitmap.h"
#include "graphics/gl/AGLContext.h"
#include "graphics/gl/AGLGraphicsMgr.h"
#include "graphics/gl/AGLHelpers.h"
#include "graphics/gl/AGLTypes.h"

#include "tests/graphics/support/AGPixelProbe.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/osmesa.h>
#include <GL/glext.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

// The pixels of one frame, y up.
struct AGLPixels {
    int width = 0;
    int height = 0;
    std::vector<AGColor> pixels;

    AGColor At(int x, int y) const
    {
        if (x < 0 || y < 0 || x >= width || y >= height)
            return AGColor(0);
        return pixels[size_t(y) * width + x];
    }
    unsigned int Count(AGColor color) const
    {
        unsigned int n = 0;
        for (AGColor c : pixels)
            n += c == color ? 1 : 0;
        return n;
    }
    // Pixels of column x, or of row y, that differ from the ground.
    unsigned int PaintedInColumn(int x, AGColor ground) const
    {
        unsigned int n = 0;
        for (int y = 0; y < height; ++y)
            n += At(x, y) != ground ? 1 : 0;
        return n;
    }
    unsigned int PaintedInRow(int y, AGColor ground) const
    {
        unsigned int n = 0;
        for (int x = 0; x < width; ++x)
            n += At(x, y) != ground ? 1 : 0;
        return n;
    }
    // {x1, y1, x2, y2} (x2 and y2 past the last) of the pixels that differ
    // from the ground; all zero when none does.
    AGRect PaintedBounds(AGColor ground) const
    {
        int x1 = width, y1 = height, x2 = 0, y2 = 0;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                if (At(x, y) == ground)
                    continue;
                x1 = std::min(x1, x);
                y1 = std::min(y1, y);
                x2 = std::max(x2, x + 1);
                y2 = std::max(y2, y + 1);
            }
        }
        if (x2 == 0)
            return kAGNullRect;
        return AGRect{double(x1), double(y1), double(x2), double(y2)};
    }
};

class AGLMesaContext
{
public:
    AGLMesaContext(int width, int height) : fWidth(width), fHeight(height), fBuffer(size_t(width) * height * 4)
    {
        fContext = OSMesaCreateContextExt(OSMESA_RGBA, 0, 0, 0, nullptr);
        if (fContext == nullptr)
            return;
        if (!OSMesaMakeCurrent(fContext, fBuffer.data(), GL_UNSIGNED_BYTE, width, height)) {
            OSMesaDestroyContext(fContext);
            fContext = nullptr;
            return;
        }
        AGLHelpers::SetViewPortFor2D(unsigned(width), unsigned(height));
        AGLHelpers::ClearPixels(kAGNullColor);
    }
    ~AGLMesaContext()
    {
        if (fContext == nullptr)
            return;
        OSMesaMakeCurrent(nullptr, nullptr, GL_UNSIGNED_BYTE, 0, 0);
        OSMesaDestroyContext(fContext);
    }
    AGLMesaContext(AGLMesaContext const&) = delete;
    AGLMesaContext& operator=(AGLMesaContext const&) = delete;

    bool IsReady() const { return fContext != nullptr; }
    int Width() const { return fWidth; }
    int Height() const { return fHeight; }

    // A window context over the whole buffer, anti-aliasing off, filling
    // with the colour.
    AGLContext SharpContext(AGColor fill) const
    {
        AGLContext context(static_cast<AGLNativePort*>(nullptr), AGSize{double(fWidth), double(fHeight)});
        context.options = 0;
        context.brush.SetStyleSolid(fill);
        return context;
    }

    // Every pixel of the window (frame 0) or of a framebuffer object of
    // the given size.
    AGLPixels Read(AGLFrameID frame = 0, int width = 0, int height = 0) const
    {
        AGLPixels p;
        p.width = frame == 0 ? fWidth : width;
        p.height = frame == 0 ? fHeight : height;
        std::vector<unsigned char> bytes(size_t(p.width) * p.height * 4);
        glFinish();
        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, frame);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, p.width, p.height, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
        p.pixels.resize(size_t(p.width) * p.height);
        for (size_t k = 0; k < p.pixels.size(); ++k)
            p.pixels[k] = AGColor::FromRGBA(bytes[4 * k], bytes[4 * k + 1], bytes[4 * k + 2], bytes[4 * k + 3]);
        return p;
    }
    AGColor Pixel(int x, int y) const { return Read().At(x, y); }

    // Saves the pixels as <dump folder>/<name>.png.
    static void Dump(AGLPixels const& pixels, char const* name)
    {
        AGBitmap bitmap(unsigned(pixels.width), unsigned(pixels.height), kAGBitmapOptionClear);
        for (int y = 0; y < pixels.height; ++y) {
            for (int x = 0; x < pixels.width; ++x)
                bitmap.SetPixelColor(unsigned(x), unsigned(y), pixels.At(x, y));
        }
        DumpForViewing(bitmap, name);
    }

private:
    int fWidth;
    int fHeight;
    std::vector<unsigned char> fBuffer;
    OSMesaContext fContext = nullptr;
};

// Starts the graphics layer, and with it the glyph fonts when a display is
// named, for the span of a test. The tests draw through OSMesa only: the
// glyph library's start asks the X server about GLX, which with direct
// rendering would load Mesa's DRI driver a second time (and lose track of
// memory it keeps when it is unloaded at exit); indirect GLX loads none.
class AGLStartedLayer
{
public:
    AGLStartedLayer()
    {
        setenv("LIBGL_ALWAYS_INDIRECT", "1", 0);
        AGLGraphicsMgr::Initialize(0x107);
    }
    ~AGLStartedLayer() { AGLGraphicsMgr::Terminate(); }
    AGLStartedLayer(AGLStartedLayer const&) = delete;
    AGLStartedLayer& operator=(AGLStartedLayer const&) = delete;
};
