#include "widgets/controls/LControlResources.h"

#include "graphics/gl/AGLPicture.h"
#include "widgets/appearance/LAppearenceCenter.h"
#include "widgets/panels/LPanel.h"

void LControlLoadPicture(LPanel const& panel, AKString const& name, AGLPicture* picture)
{
    if (name.IsEmpty()) {
        picture->Clear();
        return;
    }
    if (LAppearenceCenter const* center = panel.AppearCenter())
        center->GetPictureFromResources(name, picture);
}
