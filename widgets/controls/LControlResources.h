#pragma once

// The pictures a control names, loaded through the appearance centre of its
// window.

#include "foundation/text/AKString.h"

class AGLPicture;
class LPanel;

// The picture of a resource name: an empty name empties it; a panel in no
// renderer leaves a named picture as it is.
void LControlLoadPicture(LPanel const& panel, AKString const& name, AGLPicture* picture);

// --- A control's set of pictures, one a state, named in its record ---

// The state brought below the count; false when it is the current one.
bool LControlSetPictureState(unsigned int* current, unsigned int state, unsigned int count);
// One picture of the set, given or loaded by name, with its name written to
// the record's names. False, with nothing done, past the set.
bool LControlSetPictureAt(AGLPicture* pictures, AKString* names, unsigned int count, unsigned int index,
                          AGLPicture const& picture);
bool LControlLoadPictureAt(LPanel const& panel, AGLPicture* pictures, AKString* names, unsigned int count,
                           unsigned int index, AKString const& name);
