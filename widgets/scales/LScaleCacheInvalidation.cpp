/*
 * Maps the code of a scale message to one Invalidate call, with true for a page move alone; a null
 * message or another code leaves the cache untouched.
 */
#include "widgets/scales/LScaleCacheInvalidation.h"

#include "graphics/gl/AGLImageCacheScrolled.h"
#include "widgets/scales/LSharedScale.h"

bool LInvalidateCacheForScale(AGLImageCacheScrolled& cache, LMessage const* message)
{
    if (message == nullptr)
        return false;
    switch (message->code) {
    case kLScaleMessagePagePosition:
        cache.Invalidate(true);
        return true;
    case kLScaleMessagePageSize:
    case kLScaleMessageEnded:
    case kLScaleMessageFull:
        cache.Invalidate(false);
        return true;
    default:
        return false;
    }
}
