#pragma once

// The process-wide state of the font machinery, shared by the font files.

#include "foundation/text/AKString.h"
#include "graphics/text/AGFont.h"

// The option word.
AGFontOptions& AGFontOptionWord();

// The native font cached under a key (not retained), or null.
AGNativeFont AGFontCacheFind(AKString const& key);
// Enters a font under a key, retained by the cache; a key already present
// keeps its font.
void AGFontCacheAdd(AKString const& key, AGNativeFont font);
