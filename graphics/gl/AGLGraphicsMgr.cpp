/*
 * Starts the off-screen layer before the GL back end and stops them in the opposite order, with
 * one flag making repeated calls harmless.
 */
#include "graphics/gl/AGLGraphicsMgr.h"

#include "graphics/gl/AGLGraphicsLow.h"
#include "graphics/gl/internal/AGLGlut.h"
#include "graphics/images/AGGraphicsMgr.h"

namespace {

bool sInitialized = false;

}  // namespace

void AGLGraphicsMgr::Initialize(unsigned int options)
{
    if (sInitialized)
        return;
    AGGraphicsMgr::Initialize(options);
    AGLGraphicsLow::LowInitialize();
    // The result is not needed: without a display, start-up still completes and StartGlyphFonts
    // can try again.
    AGLGlutStart();
    sInitialized = true;
}

void AGLGraphicsMgr::Terminate()
{
    if (!sInitialized)
        return;
    AGLGraphicsLow::LowTerminate();
    AGGraphicsMgr::Terminate();
    sInitialized = false;
}

bool AGLGraphicsMgr::IsInitialized() { return sInitialized; }

bool AGLGraphicsMgr::StartGlyphFonts() { return AGLGlutStart(); }
