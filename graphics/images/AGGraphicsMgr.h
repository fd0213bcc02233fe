#pragma once

// Starting and stopping the graphics layer.
//
// The option word's low byte belongs to the fonts, bits 0xFF00 to the images
// (0x100 keeps resource images loaded). The application starts with 0x107.

// The main screen's backing scale, read once at start-up (1.0 before it and
// on this platform). Caches render at image scale x display scale pixels per
// unit.
extern double gAGDisplayScale;

class AGGraphicsMgr
{
public:
    // Nothing when already started: a second call keeps the first options.
    static void Initialize(unsigned int options);
    // Releases every shared image and stops; nothing when not started. A
    // later Initialize starts again.
    static void Terminate();
    static bool IsInitialized();
};
