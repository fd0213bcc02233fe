/*
 * Loads control pictures by resource name and keeps a control's picture array in step with the
 * names in its appearance record.
 */
#include "widgets/controls/LControlResources.h"

#include "graphics/gl/AGLPicture.h"
#include "widgets/appearance/LAppearenceCenter.h"
#include "widgets/panels/LPanel.h"

#include <algorithm>

void LControlLoadPicture(LPanel const& panel, AKString const& name, AGLPicture* picture)
{
    if (name.IsEmpty()) {
        picture->Clear();
        return;
    }
    // Without a centre the name stays in the record, so a later appearance update can still load
    // the picture.
    if (LAppearenceCenter const* center = panel.AppearCenter())
        center->GetPictureFromResources(name, picture);
}

bool LControlSetPictureState(unsigned int* current, unsigned int state, unsigned int count)
{
    // The count must be at least 1, or count - 1 wraps and nothing is clamped.
    state = std::min(state, count - 1);
    if (state == *current)
        return false;
    *current = state;
    return true;
}

bool LControlSetPictureAt(AGLPicture* pictures, AKString* names, unsigned int count, unsigned int index,
                          AGLPicture const& picture)
{
    if (index >= count)
        return false;
    pictures[index] = picture;
    // The name is stored too, because LButton reloads its pictures from the names.
    names[index] = picture.RsrcName();
    return true;
}

bool LControlLoadPictureAt(LPanel const& panel, AGLPicture* pictures, AKString* names, unsigned int count,
                           unsigned int index, AKString const& name)
{
    if (index >= count)
        return false;
    names[index] = name;
    LControlLoadPicture(panel, name, &pictures[index]);
    return true;
}
