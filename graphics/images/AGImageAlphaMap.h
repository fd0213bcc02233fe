#pragma once

// AGImageAlphaMap: the alpha channel of an image as a plain byte grid, with
// the part of the image actually drawn: the bounds of its non-transparent
// pixels and their median centre. Lets a caller place or hit-test a picture
// by its visible shape rather than its frame.
//
// Pixel (column, row), rows counted from the top, stands for the point
// (column, height - row): y grows upwards, the top row sits at y = height
// and the bottom row at y = 1. A pixel counts when its alpha is not 0.

#include "foundation/geometry/AGRect.h"

#include <cstdint>
#include <vector>

class AGImage;

class AGImageAlphaMap
{
public:
    AGImageAlphaMap() = default;
    explicit AGImageAlphaMap(AGImage const& image) { ComputeAlphaMap(image); }

    // The grid, then the bounds and the centre.
    void ComputeAlphaMap(AGImage const& image);
    // Reads the grid: empty for an empty image; the image's pixel size with
    // an empty grid when its pixels cannot be had.
    void ComputeMapData(AGImage const& image);
    // {smallest column, height - largest row, largest column, height -
    // smallest row} of the pixels that count; all zero for an empty grid or
    // one where no pixel counts.
    void ComputeRealBounds();
    // (median column, height - median row) of the pixels that count (the
    // mean of the two middle values for an even count); (0, 0) when none
    // does.
    void ComputeRealCenter();
    void Clear();

    // The alpha of the pixel standing for (x, y): column x, row height - y.
    // 0 outside the grid (x >= width, y not within 1..height) or when it is
    // empty.
    uint8_t GetPixel(unsigned int x, unsigned int y) const;

    // Width x height alphas, the top row first.
    std::vector<uint8_t> const& GetData() const { return fData; }
    unsigned int GetWidth() const { return fWidth; }
    unsigned int GetHeight() const { return fHeight; }
    AGRect GetRealBounds() const { return fRealBounds; }
    AGPoint GetRealCenter() const { return fRealCenter; }

private:
    std::vector<uint8_t> fData;
    uint32_t fWidth = 0;
    uint32_t fHeight = 0;
    AGRect fRealBounds = kAGNullRect;
    AGPoint fRealCenter = kAGNullPoint;
};

// An empty map.
extern AGImageAlphaMap const kAGNullImageAlphaMap;
