/*
 * Fills and empties the shared image globals through one table that pairs each global with its
 * file name, so loading and releasing cover the same set. A flag makes loading a one-time step
 * until a release resets it.
 */
#include "app/toolkit/JCAppImages.h"

#include "foundation/files/AKFileUtils.h"
#include "app/toolkit/JCStrings.h"

juce::Image kJCImage_PlugWindPrev;
juce::Image kJCImage_PlugWindNext;
juce::Image kJCImage_PlugWindHold;
juce::Image kJCImage_PlugWindReveal;
juce::Image kJCImage_PlugWindBypass0;
juce::Image kJCImage_PlugWindBypass1;
juce::Image kJCImage_PlugWindPresets;

namespace {

struct AppImage {
    juce::Image* image;
    char const* fileName;
};

// A new image needs a row here as well as its global; without the row it is neither loaded nor
// released.
AppImage const kAppImages[] = {
    {&kJCImage_PlugWindPrev, "PlugWindPrev.png"},       {&kJCImage_PlugWindNext, "PlugWindNext.png"},
    {&kJCImage_PlugWindHold, "PlugWindHold.png"},       {&kJCImage_PlugWindReveal, "PlugWindReveal.png"},
    {&kJCImage_PlugWindBypass0, "PlugWindBypass0.png"}, {&kJCImage_PlugWindBypass1, "PlugWindBypass1.png"},
    {&kJCImage_PlugWindPresets, "PlugWindPresets.png"},
};

bool sLoaded = false;

}  // namespace

void JCLoadAppImages()
{
    if (sLoaded)
        return;
    // Set before the reads, so a missing file is not looked for again on later calls until a
    // release.
    sLoaded = true;
    for (AppImage const& entry : kAppImages) {
        juce::File const file = AK2JCFilePath(AKFileUtilsMacOS::GetApplicationBundleResourceFilePath(entry.fileName));
        *entry.image = file.existsAsFile() ? juce::ImageFileFormat::loadFrom(file) : juce::Image();
    }
}

void JCReleaseAppImages()
{
    for (AppImage const& entry : kAppImages)
        *entry.image = juce::Image();
    sLoaded = false;
}
