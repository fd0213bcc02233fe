#include "app/toolkit/JCImageOpaqueWords.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

namespace {

// The words the toolkit's per-pixel reading gives, made opaque.
std::vector<uint32_t> PerPixelWords(juce::Image const& image)
{
    std::vector<uint32_t> words;
    juce::Image::BitmapData const bits(image, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            words.push_back(bits.getPixelColour(x, y).getARGB() | 0xFF000000u);
    return words;
}

// An image whose every byte is set by `byte` (x, y, byte index in the
// pixel), as the toolkit lays it out: premultiplied or not, valid or not.
juce::Image Filled(juce::Image::PixelFormat format, int width, int height,
                   std::function<uint8_t(int, int, int)> const& byte)
{
    juce::Image image(format, width, height, false, juce::SoftwareImageType());
    juce::Image::BitmapData const bits(image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int i = 0; i < bits.pixelStride; ++i)
                bits.getPixelPointer(x, y)[i] = byte(x, y, i);
    return image;
}

// Every alpha (x) against many levels (y), the three colours apart, and
// colours larger than their alpha (clamped as the toolkit clamps them).
uint8_t EveryAlpha(int x, int y, int i)
{
    uint32_t const pixel =
        (uint32_t(x) << 24) | (uint32_t(y) << 16) | (uint32_t(255 - y) << 8) | uint32_t((y * 7) & 255);
    uint8_t bytes[4];
    std::memcpy(bytes, &pixel, sizeof bytes);
    return bytes[i];
}

uint8_t Scattered(int x, int y, int i) { return static_cast<uint8_t>((x * 37 + y * 101 + i * 59) & 255); }

struct WordsCase {
    char const* name;
    std::function<juce::Image()> image;
};

TEST(JCImageOpaqueWords, GivesThePerPixelWordsOfEveryLayout)
{
    WordsCase const cases[] = {
        {"ARGB, every alpha and level", [] { return Filled(juce::Image::ARGB, 256, 256, EveryAlpha); }},
        {"ARGB, opaque, odd width",
         [] {
             return Filled(juce::Image::ARGB, 13, 5,
                           [](int x, int y, int i) { return i == 3 ? 255 : Scattered(x, y, i); });
         }},
        {"ARGB, one pixel", [] { return Filled(juce::Image::ARGB, 1, 1, Scattered); }},
        {"RGB, odd width (padded lines)", [] { return Filled(juce::Image::RGB, 7, 9, Scattered); }},
        {"single channel, odd width", [] { return Filled(juce::Image::SingleChannel, 5, 4, Scattered); }},
        {"single channel, every level",
         [] { return Filled(juce::Image::SingleChannel, 256, 1, [](int x, int, int) { return uint8_t(x); }); }},
        // A part of a larger image: its lines start inside the larger ones.
        {"ARGB, a part",
         [] {
             return Filled(juce::Image::ARGB, 64, 64, EveryAlpha).getClippedImage({3, 5, 17, 11});
         }},
        {"RGB, a part",
         [] {
             return Filled(juce::Image::RGB, 31, 20, Scattered).getClippedImage({1, 2, 9, 7});
         }},
    };
    for (WordsCase const& c : cases) {
        SCOPED_TRACE(c.name);
        juce::Image const image = c.image();
        std::vector<uint32_t> words;
        JCImageOpaqueWords(image, &words);
        std::vector<uint32_t> const expected = PerPixelWords(image);
        ASSERT_EQ(words.size(), expected.size());
        for (std::size_t i = 0; i < words.size(); ++i)
            ASSERT_EQ(words[i], expected[i])
                << "pixel " << i % std::size_t(image.getWidth()) << "," << i / std::size_t(image.getWidth());
    }
}

TEST(JCImageOpaqueWords, ReusesItsWordsForASmallerImageAndGivesNoneForNoImage)
{
    std::vector<uint32_t> words;
    JCImageOpaqueWords(Filled(juce::Image::ARGB, 40, 30, Scattered), &words);
    juce::Image const smaller = Filled(juce::Image::RGB, 3, 2, Scattered);
    JCImageOpaqueWords(smaller, &words);
    EXPECT_EQ(words, PerPixelWords(smaller));
    JCImageOpaqueWords(juce::Image(), &words);
    EXPECT_TRUE(words.empty());
}

}  // namespace
