#include "app/toolkit/JCResources.h"

#include "app/toolkit/JCStrings.h"
#include "foundation/files/AKFileUtils.h"
#include "foundation/system/AKLog.h"
#include "foundation/system/AKStatus.h"
#include "graphics/images/AGImageDecode.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// The file decoded by the graphics layer's own reader, which refuses damaged
// bytes cleanly: the toolkit's PNG reader jumps out of a finished frame on
// some of them and ends the program.
juce::Image DecodeImageFile(AKFilePath const& path)
{
    unsigned int width = 0;
    unsigned int height = 0;
    std::vector<uint32_t> pixels;
    if (!AGImageDecodeFilePixels(path, &width, &height, &pixels))
        return {};
    // Both hold premultiplied pixels with alpha in the top byte of a word.
    juce::Image image(juce::Image::ARGB, int(width), int(height), false);
    juce::Image::BitmapData data(image, juce::Image::BitmapData::writeOnly);
    if (data.pixelStride != 4)
        return {};
    for (unsigned int y = 0; y < height; ++y)
        std::memcpy(data.getLinePointer(int(y)), pixels.data() + size_t(y) * width, size_t(width) * 4);
    return image;
}

}  // namespace

juce::Image JCGetImageFromResources(juce::String const& name)
{
    AKFilePath const path = AKFileUtilsMacOS::GetApplicationBundleResourceFilePath(JC2AKString(name));
    juce::Image image;
    if (!name.isEmpty() && AKFileUtils::FileExists(path)) {
        // Shared through the toolkit's cache under the file's path, as the
        // toolkit's own file look-up would.
        juce::int64 const key = AK2JCFilePath(path).getFullPathName().hashCode64();
        image = juce::ImageCache::getFromHashCode(key);
        if (!image.isValid()) {
            image = DecodeImageFile(path);
            if (image.isValid())
                juce::ImageCache::addImageToCache(image, key);
        }
    }
    if (!image.isValid())
        AKLogError(kAKErrorCantFindResource, "Can't find resource \"%s\"", jc_str(name));
    return image;
}
