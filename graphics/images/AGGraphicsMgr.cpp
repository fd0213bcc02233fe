/*
 * Starts the fonts and then the images behind one flag, and stops them in the reverse order. The
 * display scale is read before either starts, and stopping leaves it at the value last read.
 */
#include "graphics/images/AGGraphicsMgr.h"

#include "graphics/cairo/AGGraphicsLow.h"
#include "graphics/images/AGImage.h"
#include "graphics/text/AGFont.h"

double gAGDisplayScale = 1.0;

namespace {

bool sInitialized = false;

}  // namespace

void AGGraphicsMgr::Initialize(unsigned int options)
{
    if (sInitialized)
        return;
    gAGDisplayScale = AGGraphicsLow::AGGetMainScreenDisplayScale();
    AGFont::LowInitialize(options);
    AGImage::LowInitialize(options);
    sInitialized = true;
}

void AGGraphicsMgr::Terminate()
{
    if (!sInitialized)
        return;
    AGImage::LowTerminate();
    AGFont::LowTerminate();
    sInitialized = false;
}

bool AGGraphicsMgr::IsInitialized() { return sInitialized; }
