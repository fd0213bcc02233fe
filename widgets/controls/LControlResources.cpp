#include "widgets/controls/LControlResources.h"

#include "graphics/gl/AGLPicture.h"
#include "widgets/appearance/LAppearenceCenter.h"

LAppearenceCenter const* LControlAppearenceCenter(LPanel const&)
{
    // The renderers hold no appearance centre yet: every control keeps its
    // record's defaults and its own settings.
    return nullptr;
}

void LControlLoadPicture(LPanel const& panel, AKString const& name, AGLPicture* picture)
{
    if (name.IsEmpty()) {
        picture->Clear();
        return;
    }
    if (LAppearenceCenter const* center = LControlAppearenceCenter(panel))
        center->GetPictureFromResources(name, picture);
}
