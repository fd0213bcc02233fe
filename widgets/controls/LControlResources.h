#pragma once

// The appearance centre of a control's window and the pictures it names.
// Kept apart from the renderer's header: the widgets that load pictures
// need only this.

#include "foundation/text/AKString.h"

class AGLPicture;
class LAppearenceCenter;
class LPanel;

// The appearance centre of the window the panel is drawn in, or null while
// its renderer offers none (the widgets then keep their records' defaults
// and whatever was set on them directly).
LAppearenceCenter const* LControlAppearenceCenter(LPanel const& panel);

// The picture of a resource name: an empty name empties it; without a
// centre a named picture is left as it is.
void LControlLoadPicture(LPanel const& panel, AKString const& name, AGLPicture* picture);
