/*
 * Reduces an image to one alpha byte a pixel and derives from it the bounds and the centre of what
 * is visible, meaning any alpha above zero. ComputeMapData has to run first, since the other two
 * steps read its bytes and answer null values when there are none. Bytes are stored from the top
 * row down, while the results and GetPixel count y upwards from the bottom.
 */
#include "graphics/images/AGImageAlphaMap.h"

#include "graphics/images/AGImage.h"

#include <cairo/cairo.h>

#include <algorithm>

AGImageAlphaMap const kAGNullImageAlphaMap;

namespace {

// The median of the values (reordered); the mean of the two middle ones for
// an even count.
double Median(std::vector<unsigned int>& values)
{
    // Needs at least one value. After nth_element nothing before the middle position is larger
    // than it, so the lower middle value is the maximum of that front part: 8, 1, 5, 2 gives 5 and
    // 2, hence 3.5.
    size_t const n = values.size();
    auto const upper = values.begin() + n / 2;
    std::nth_element(values.begin(), upper, values.end());
    if (n % 2 != 0)
        return *upper;
    unsigned int const lower = *std::max_element(values.begin(), upper);
    return (double(lower) + double(*upper)) / 2.0;
}

}  // namespace

void AGImageAlphaMap::ComputeAlphaMap(AGImage const& image)
{
    ComputeMapData(image);
    ComputeRealBounds();
    ComputeRealCenter();
}

void AGImageAlphaMap::Clear()
{
    fData.clear();
    // Clearing alone would keep the capacity; this asks for the memory back.
    fData.shrink_to_fit();
    fWidth = fHeight = 0;
    fRealBounds = kAGNullRect;
    fRealCenter = kAGNullPoint;
}

void AGImageAlphaMap::ComputeMapData(AGImage const& image)
{
    fData.clear();
    fWidth = fHeight = 0;
    cairo_surface_t* native = image.GetNativeImage();
    if (native == nullptr)
        return;
    fWidth = image.GetWidth();
    fHeight = image.GetHeight();
    if (fWidth == 0 || fHeight == 0)
        return;
    // The image drawn as it is onto transparent pixels with alpha, so that
    // an image without alpha reads as opaque.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(fWidth), int(fHeight));
    // Cairo reports failure through the status of a surface it still returns, which is destroyed
    // like any other. The size stays set with no bytes, so readers test the data and not the size.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return;
    }
    cairo_t* cr = cairo_create(surface);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, native, 0.0, 0.0);
    cairo_paint(cr);
    bool const drawn = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
    cairo_destroy(cr);
    // Cairo requires a flush before the pixels are read directly.
    cairo_surface_flush(surface);
    unsigned char const* pixels = cairo_image_surface_get_data(surface);
    if (drawn && pixels != nullptr) {
        int const stride = cairo_image_surface_get_stride(surface);
        fData.resize(size_t(fWidth) * fHeight);
        for (uint32_t row = 0; row < fHeight; ++row) {
            // Rows are stepped by the stride, which may exceed four bytes times the width. Each
            // pixel is one native-endian word with alpha in its top 8 bits, so the shift works in
            // either byte order.
            auto const* words = reinterpret_cast<uint32_t const*>(pixels + size_t(row) * size_t(stride));
            uint8_t* out = fData.data() + size_t(row) * fWidth;
            for (uint32_t column = 0; column < fWidth; ++column)
                out[column] = uint8_t(words[column] >> 24);
        }
    }
    cairo_surface_destroy(surface);
}

void AGImageAlphaMap::ComputeRealBounds()
{
    fRealBounds = kAGNullRect;
    if (fData.empty())
        return;
    // The minimums start past the last index and the maximums at zero, so the first visible pixel
    // sets them all.
    uint32_t minColumn = fWidth, maxColumn = 0, minRow = fHeight, maxRow = 0;
    bool any = false;
    for (uint32_t row = 0; row < fHeight; ++row) {
        uint8_t const* line = fData.data() + size_t(row) * fWidth;
        for (uint32_t column = 0; column < fWidth; ++column) {
            if (line[column] == 0)
                continue;
            any = true;
            minColumn = std::min(minColumn, column);
            maxColumn = std::max(maxColumn, column);
            minRow = std::min(minRow, row);
            maxRow = std::max(maxRow, row);
        }
    }
    if (!any)
        return;
    // Turning rows upside down swaps their order: in an image 10 high, rows 2 to 4 give y from 6
    // to 8.
    fRealBounds = AGRect{double(minColumn), double(fHeight) - maxRow, double(maxColumn), double(fHeight) - minRow};
}

void AGImageAlphaMap::ComputeRealCenter()
{
    fRealCenter = kAGNullPoint;
    if (fData.empty())
        return;
    std::vector<unsigned int> columns, rows;
    columns.reserve(fData.size() / 2);
    rows.reserve(fData.size() / 2);
    for (uint32_t row = 0; row < fHeight; ++row) {
        uint8_t const* line = fData.data() + size_t(row) * fWidth;
        for (uint32_t column = 0; column < fWidth; ++column) {
            if (line[column] != 0) {
                columns.push_back(column);
                rows.push_back(row);
            }
        }
    }
    if (columns.empty())
        return;
    // Each visible pixel counts once, however faint, and a few stray ones hardly move a median.
    // The axes are taken separately, so the point itself may be transparent.
    fRealCenter = AGPoint{Median(columns), double(fHeight) - Median(rows)};
}

uint8_t AGImageAlphaMap::GetPixel(unsigned int x, unsigned int y) const
{
    // Here y runs from 1 to the height: at height 10, y 10 reads row 0 and y 1 reads row 9.
    // Anything outside reads as transparent.
    if (fData.empty() || x >= fWidth || y < 1 || y > fHeight)
        return 0;
    return fData[size_t(fHeight - y) * fWidth + x];
}
