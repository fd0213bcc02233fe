#pragma once

// The pictures a control names, loaded through the appearance centre of its
// window.

#include "foundation/text/AKString.h"

class AGLPicture;
class LPanel;

// The picture of a resource name: an empty name empties it; a panel in no
// renderer leaves a named picture as it is.
void LControlLoadPicture(LPanel const& panel, AKString const& name, AGLPicture* picture);
