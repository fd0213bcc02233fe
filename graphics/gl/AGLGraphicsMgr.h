#pragma once

// Starting and stopping the graphics layer with its OpenGL back end. The
// application starts it with 0x107 (see AGGraphicsMgr) and stops it last but
// one, before the engine.

class AGLGraphicsMgr
{
public:
    // Nothing when already started. Starts the off-screen layer (display
    // scale, fonts, images), then the GL back end; the bitmap glyph fonts
    // are started once per process, when an X display is named.
    static void Initialize(unsigned int options);
    // Nothing when not started.
    static void Terminate();
    static bool IsInitialized();
    // Starts the bitmap glyph fonts once per process when an X display is
    // named; whether they are ready. For a program that starts the off-screen
    // layer alone and the fonts with its first OpenGL view. The fonts keep a
    // connection to the display to the end of the process.
    static bool StartGlyphFonts();
};
