#include "app/toolkit/JCResources.h"

#include "app/toolkit/JCStrings.h"
#include "foundation/files/AKFileUtils.h"
#include "foundation/system/AKLog.h"
#include "foundation/system/AKStatus.h"

juce::Image JCGetImageFromResources(juce::String const& name)
{
    AKFilePath const path = AKFileUtilsMacOS::GetApplicationBundleResourceFilePath(JC2AKString(name));
    juce::Image image;
    if (!name.isEmpty() && AKFileUtils::FileExists(path))
        image = juce::ImageCache::getFromFile(AK2JCFilePath(path));
    if (!image.isValid())
        AKLogError(kAKErrorCantFindResource, "Can't find resource \"%s\"", jc_str(name));
    return image;
}
