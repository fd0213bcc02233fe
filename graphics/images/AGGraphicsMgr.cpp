#include "graphics/images/AGGraphicsMgr.h"

#include "graphics/cairo/AGGraphicsLow.h"
#include "graphics/images/AGImage.h"

double gAGDisplayScale = 1.0;

namespace {

bool sInitialized = false;

}  // namespace

void AGGraphicsMgr::Initialize(unsigned int options)
{
    if (sInitialized)
        return;
    gAGDisplayScale = AGGraphicsLow::AGGetMainScreenDisplayScale();
    AGImage::LowInitialize(options);
    sInitialized = true;
}

void AGGraphicsMgr::Terminate()
{
    if (!sInitialized)
        return;
    AGImage::LowTerminate();
    sInitialized = false;
}

bool AGGraphicsMgr::IsInitialized()
{
    return sInitialized;
}
