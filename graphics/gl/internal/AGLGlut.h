#pragma once

// The bitmap glyph fonts. They need the glyph library started once per
// process, which needs an X display (without one it would end the process):
// it is started only when DISPLAY is set, and text draws nothing until then.

// Starts the glyph library once; true when it is (or already was) started.
bool AGLGlutStart();
bool AGLGlutIsReady();
