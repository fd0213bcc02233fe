#pragma once

// Whether a region of the screen shows a given glyph, as a person would tell
// it: the region's ink (pixels away from its most common colour) is searched
// for the glyph rendered alone by FreeType at every usual text size: the
// share of ink they have in common there. Well above one half says the glyph
// is there; the missing-glyph box of a font scores low against an
// ideograph and high against itself.

#include "tests/app/support/XWindowGrab.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace GlyphInk {

// Pixels of ink, row by row.
struct Mask {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> ink;

    bool At(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height && ink[y * width + x] != 0; }
    int Count() const { return static_cast<int>(std::count(ink.begin(), ink.end(), uint8_t(1))); }
    // Ink grown by one pixel each way.
    Mask Grown() const
    {
        Mask grown = *this;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                bool any = false;
                for (int dy = -1; dy <= 1 && !any; ++dy)
                    for (int dx = -1; dx <= 1 && !any; ++dx)
                        any = At(x + dx, y + dy);
                grown.ink[y * width + x] = any ? 1 : 0;
            }
        return grown;
    }
};

// The ink of a region of a grab: pixels whose colour is at least 96 away
// (summed over red, green and blue) from the most common one of their row
// (a title bar's gradient, a selected row's colour are ground).
inline Mask InkOf(XWindowPixels const& shot, int x0, int y0, int width, int height)
{
    Mask mask;
    int const x1 = std::max(x0, 0), y1 = std::max(y0, 0);
    int const x2 = std::min(x0 + width, shot.width), y2 = std::min(y0 + height, shot.height);
    if (x2 <= x1 || y2 <= y1)
        return mask;
    mask.width = x2 - x1;
    mask.height = y2 - y1;
    mask.ink.resize(static_cast<size_t>(mask.width) * mask.height);
    for (int y = y1; y < y2; ++y) {
        std::map<uint32_t, int> counts;
        for (int x = x1; x < x2; ++x)
            ++counts[shot.At(x, y)];
        uint32_t ground = 0;
        int most = -1;
        for (auto const& [colour, count] : counts)
            if (count > most) {
                ground = colour;
                most = count;
            }
        for (int x = x1; x < x2; ++x) {
            uint32_t const p = shot.At(x, y);
            int const d = std::abs(int((p >> 16) & 0xFF) - int((ground >> 16) & 0xFF)) +
                          std::abs(int((p >> 8) & 0xFF) - int((ground >> 8) & 0xFF)) +
                          std::abs(int(p & 0xFF) - int(ground & 0xFF));
            mask.ink[(y - y1) * mask.width + (x - x1)] = d >= 96 ? 1 : 0;
        }
    }
    return mask;
}

// A font file opened with FreeType.
class Face
{
public:
    Face() = default;
    ~Face()
    {
        if (mFace != nullptr)
            FT_Done_Face(mFace);
        if (mLibrary != nullptr)
            FT_Done_FreeType(mLibrary);
    }
    Face(Face const&) = delete;
    Face& operator=(Face const&) = delete;

    bool Open(std::string const& file, int index)
    {
        return FT_Init_FreeType(&mLibrary) == 0 && FT_New_Face(mLibrary, file.c_str(), index, &mFace) == 0;
    }
    bool IsOpen() const { return mFace != nullptr; }
    unsigned int GlyphOf(unsigned int character) const { return FT_Get_Char_Index(mFace, character); }

    // The glyph at an em of that many pixels, its coverage taken as ink
    // from a third on.
    Mask Render(unsigned int glyph, int pixels) const
    {
        Mask mask;
        if (FT_Set_Pixel_Sizes(mFace, 0, static_cast<FT_UInt>(pixels)) != 0 ||
            FT_Load_Glyph(mFace, glyph, FT_LOAD_RENDER | FT_LOAD_NO_HINTING) != 0)
            return mask;
        FT_Bitmap const& bitmap = mFace->glyph->bitmap;
        mask.width = static_cast<int>(bitmap.width);
        mask.height = static_cast<int>(bitmap.rows);
        mask.ink.resize(static_cast<size_t>(mask.width) * mask.height);
        for (int y = 0; y < mask.height; ++y)
            for (int x = 0; x < mask.width; ++x)
                mask.ink[y * mask.width + x] = bitmap.buffer[y * bitmap.pitch + x] >= 85 ? 1 : 0;
        return mask;
    }

private:
    FT_Library mLibrary = nullptr;
    FT_Face mFace = nullptr;
};

// The file of the font fontconfig gives a family, or of the first font in
// its order for the family that has the character (0: any).
inline bool FindFont(std::string const& family, unsigned int character, std::string* file, int* index)
{
    FcInit();
    FcPattern* const pattern = FcNameParse(reinterpret_cast<FcChar8 const*>(family.c_str()));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcFontSet* const fonts = FcFontSort(nullptr, pattern, FcFalse, nullptr, &result);
    bool found = false;
    for (int i = 0; fonts != nullptr && i < fonts->nfont && !found; ++i) {
        FcCharSet* charset = nullptr;
        FcChar8* path = nullptr;
        if (character != 0 && (FcPatternGetCharSet(fonts->fonts[i], FC_CHARSET, 0, &charset) != FcResultMatch ||
                               !FcCharSetHasChar(charset, character)))
            continue;
        if (FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &path) != FcResultMatch)
            continue;
        *file = reinterpret_cast<char const*>(path);
        if (FcPatternGetInteger(fonts->fonts[i], FC_INDEX, 0, index) != FcResultMatch)
            *index = 0;
        found = true;
    }
    if (fonts != nullptr)
        FcFontSetDestroy(fonts);
    FcPatternDestroy(pattern);
    return found;
}

// How well the glyph shows somewhere in the region: the best, over places
// and over ems of 9 to 22 pixels, of the share of ink the glyph and the
// region have in common around the glyph (its box and two pixels about it,
// so that a glyph inside other ink scores low).
inline double BestMatch(Mask const& region, Face const& face, unsigned int glyph)
{
    if (region.width == 0 || !face.IsOpen())
        return 0.0;
    // Ink counts of every rectangle from the origin, for skipping places
    // whose amount of ink is far from the glyph's.
    std::vector<int> sums(static_cast<size_t>(region.width + 1) * (region.height + 1), 0);
    auto const sum = [&](int x, int y) -> int& { return sums[static_cast<size_t>(y) * (region.width + 1) + x]; };
    for (int y = 0; y < region.height; ++y)
        for (int x = 0; x < region.width; ++x)
            sum(x + 1, y + 1) = sum(x, y + 1) + sum(x + 1, y) - sum(x, y) + (region.At(x, y) ? 1 : 0);
    auto const inkIn = [&](int x1, int y1, int x2, int y2) {
        x1 = std::clamp(x1, 0, region.width), x2 = std::clamp(x2, 0, region.width);
        y1 = std::clamp(y1, 0, region.height), y2 = std::clamp(y2, 0, region.height);
        return sum(x2, y2) - sum(x1, y2) - sum(x2, y1) + sum(x1, y1);
    };
    constexpr int kMargin = 2;
    double best = 0.0;
    for (int pixels = 9; pixels <= 22; ++pixels) {
        Mask const shape = face.Render(glyph, pixels);
        int const count = shape.Count();
        if (count == 0)
            continue;
        for (int y = -1; y + shape.height <= region.height + 1; ++y)
            for (int x = -1; x + shape.width <= region.width + 1; ++x) {
                int const there =
                    inkIn(x - kMargin, y - kMargin, x + shape.width + kMargin, y + shape.height + kMargin);
                if (there * 2 < count || there > count * 2)
                    continue;
                int both = 0;
                for (int j = 0; j < shape.height; ++j)
                    for (int i = 0; i < shape.width; ++i)
                        both += shape.At(i, j) && region.At(x + i, y + j) ? 1 : 0;
                best = std::max(best, double(both) / double(count + there - both));
            }
    }
    return best;
}

}  // namespace GlyphInk
