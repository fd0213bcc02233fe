/*
 * Converts an image to opaque words by choosing one line reader for its pixel format and running
 * it on each row. The readers share a signature: start of the source line, bytes from one pixel to
 * the next, width, and the output row. The output rows follow each other without gaps, whatever
 * the spacing of the source lines.
 */
#include "app/toolkit/JCImageOpaqueWords.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint32_t kOpaque = 0xFF000000u;

// One premultiplied 0xAARRGGBB pixel unpremultiplied, as the toolkit's
// PixelARGB::unpremultiply does it, made opaque.
inline uint32_t UnpremultipliedWord(uint32_t pixel)
{
    uint32_t const alpha = pixel >> 24;
    if (alpha == 0xFFu)
        return pixel;
    // Fully transparent pixels become black, and the divisions below never see a zero divisor.
    if (alpha == 0)
        return kOpaque;
    // For 0x80402010 the alpha is 128, so red is 64 * 255 / 128 = 127, green 63 and blue 31,
    // giving 0xFF7F3F1F. The cap keeps a channel larger than its alpha from spilling into the next
    // one.
    uint32_t const r = std::min(0xFFu, ((pixel >> 16) & 0xFFu) * 0xFFu / alpha);
    uint32_t const g = std::min(0xFFu, ((pixel >> 8) & 0xFFu) * 0xFFu / alpha);
    uint32_t const b = std::min(0xFFu, (pixel & 0xFFu) * 0xFFu / alpha);
    return kOpaque | (r << 16) | (g << 8) | b;
}

void ArgbLine(uint8_t const* line, int stride, int width, uint32_t* out)
{
    // A window's picture is opaque nearly everywhere: a line of 4-byte
    // pixels all opaque is its own words, copied whole.
    if (stride == 4) {
        std::memcpy(out, line, static_cast<std::size_t>(width) * 4);
        // The top byte stays 0xFF only if every pixel's alpha is 0xFF. Otherwise the loop below
        // writes the whole row again from the source, replacing the copy.
        uint32_t alphas = kOpaque;
        for (int x = 0; x < width; ++x)
            alphas &= out[x];
        if ((alphas & kOpaque) == kOpaque)
            return;
    }
    for (int x = 0; x < width; ++x) {
        uint32_t pixel;
        // Copied bytewise because a pixel's address need not be aligned for a 32-bit read.
        std::memcpy(&pixel, line + stride * x, sizeof pixel);
        out[x] = UnpremultipliedWord(pixel);
    }
}

// The toolkit's RGB pixel holds its bytes in the order blue, green, red.
void RgbLine(uint8_t const* line, int stride, int width, uint32_t* out)
{
    using Pixel = juce::PixelRGB;
    for (int x = 0; x < width; ++x) {
        uint8_t const* const pixel = line + stride * x;
        out[x] = kOpaque | (uint32_t(pixel[Pixel::indexR]) << 16) | (uint32_t(pixel[Pixel::indexG]) << 8) |
                 uint32_t(pixel[Pixel::indexB]);
    }
}

void AlphaLine(uint8_t const* line, int stride, int width, uint32_t* out)
{
    // The multiplication repeats the level in three bytes: 0x40 gives 0x404040, and the word
    // 0xFF404040.
    for (int x = 0; x < width; ++x)
        out[x] = kOpaque | uint32_t(line[stride * x]) * 0x010101u;
}

}  // namespace

void JCImageOpaqueWords(juce::Image const& image, std::vector<uint32_t>* words)
{
    int const width = image.isValid() ? image.getWidth() : 0;
    int const height = image.isValid() ? image.getHeight() : 0;
    words->resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    // A null image counts as 0 x 0 and ends here, before its pixels are opened.
    if (words->empty())
        return;
    juce::Image::BitmapData const bits(image, juce::Image::BitmapData::readOnly);
    void (*readLine)(uint8_t const*, int, int, uint32_t*) = nullptr;
    switch (bits.pixelFormat) {
    case juce::Image::ARGB:
        readLine = ArgbLine;
        break;
    case juce::Image::RGB:
        readLine = RgbLine;
        break;
    case juce::Image::SingleChannel:
        readLine = AlphaLine;
        break;
    case juce::Image::UnknownFormat:
    default:
        std::fill(words->begin(), words->end(), kOpaque);
        return;
    }
    for (int y = 0; y < height; ++y)
        readLine(bits.getLinePointer(y), bits.pixelStride, width,
                 words->data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width));
}
