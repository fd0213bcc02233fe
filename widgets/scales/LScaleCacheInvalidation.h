#pragma once

// LInvalidateCacheForScale: what a panel that draws a scale's content into a
// scrolled image cache does on a scale message. Scrolling keeps the cached
// image for reuse by shifting; zooming, a new full interval or the end of a
// user change redraws it all. Returns whether the message concerned the cache
// (the panel then asks for a redraw).

class AGLImageCacheScrolled;
class LMessage;

bool LInvalidateCacheForScale(AGLImageCacheScrolled& cache, LMessage const* message);
