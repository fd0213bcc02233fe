// Mipmap levels filtered on the processor and uploaded level by level.

#include "graphics/gl/internal/AGLMipmapLevels.h"

#include "graphics/gl/internal/AGLOpenGL.h"

#include <algorithm>

namespace {

// One axis of a level: for each new pixel, the two pixels of the level above
// that its centre falls between and the weight of the second.
struct Tap {
    unsigned int first;
    unsigned int second;
    int weight;  // of the second, in 256ths
};

// a + (b - a) * weight / 256, rounded to nearest (halves up), in the 8-bit
// fixed point a software renderer filters in.
int Lerp(int a, int b, int weight) { return a + (((b - a) * weight + 128) >> 8); }

std::vector<Tap> AxisTaps(unsigned int from, unsigned int to)
{
    std::vector<Tap> taps(to);
    double const ratio = static_cast<double>(from) / to;
    for (unsigned int i = 0; i < to; ++i) {
        // The centre of the new pixel in the level above, in pixel units
        // from the centre of its first pixel.
        double const at = std::clamp((i + 0.5) * ratio - 0.5, 0.0, static_cast<double>(from - 1));
        auto const first = static_cast<unsigned int>(at);
        unsigned int const second = std::min(first + 1, from - 1);
        taps[i] = Tap{first, second, static_cast<int>((at - first) * 256.0)};
    }
    return taps;
}

}  // namespace

void AGLMipmapHalveLevel(uint8_t const* pixels, unsigned int width, unsigned int height, std::vector<uint8_t>* below,
                         unsigned int* belowWidth, unsigned int* belowHeight)
{
    unsigned int const w = std::max(1u, width / 2);
    unsigned int const h = std::max(1u, height / 2);
    *belowWidth = w;
    *belowHeight = h;
    below->resize(size_t(w) * h * 4);
    std::vector<Tap> const columns = AxisTaps(width, w);
    std::vector<Tap> const rows = AxisTaps(height, h);
    size_t const stride = size_t(width) * 4;
    uint8_t* out = below->data();
    for (Tap const& row : rows) {
        uint8_t const* const top = pixels + row.first * stride;
        uint8_t const* const bottom = pixels + row.second * stride;
        for (Tap const& column : columns) {
            size_t const left = size_t(column.first) * 4;
            size_t const right = size_t(column.second) * 4;
            for (unsigned int c = 0; c < 4; ++c) {
                int const upper = Lerp(top[left + c], top[right + c], column.weight);
                int const lower = Lerp(bottom[left + c], bottom[right + c], column.weight);
                *out++ = static_cast<uint8_t>(Lerp(upper, lower, row.weight));
            }
        }
    }
}

void AGLUploadMipmapLevels(void const* pixels, unsigned int width, unsigned int height)
{
    std::vector<uint8_t> above;
    std::vector<uint8_t> level;
    auto const* source = static_cast<uint8_t const*>(pixels);
    GLint const saved = [] {
        GLint alignment = 4;
        glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
        return alignment;
    }();
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    for (GLint index = 1; width > 1 || height > 1; ++index) {
        unsigned int w = 0;
        unsigned int h = 0;
        AGLMipmapHalveLevel(source, width, height, &level, &w, &h);
        glTexImage2D(GL_TEXTURE_2D, index, GL_RGBA, GLsizei(w), GLsizei(h), 0, GL_BGRA, GL_UNSIGNED_BYTE, level.data());
        above.swap(level);
        source = above.data();
        width = w;
        height = h;
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, saved);
}
