#pragma once

// Plain types of the OpenGL back end: names of GL objects, draw modes,
// render options and the back end's status codes. Nothing here includes the
// GL headers.

#include <cstdint>

// OpenGL object names; 0 names nothing.
typedef uint32_t AGLFrameID;   // framebuffer object
typedef uint32_t AGLRenderID;  // renderbuffer
typedef uint32_t AGLTexID;     // texture
typedef uint32_t AGLListID;    // the first of a pair of display lists
constexpr AGLFrameID kAGLNullFrameID = 0;
constexpr AGLRenderID kAGLNullRenderID = 0;
constexpr AGLTexID kAGLNullTexID = 0;
constexpr AGLListID kAGLNullListID = 0;

// A native GL drawable. Always null: null stands for the current context.
struct AGLNativePort;

// Leaves out the stroke (1) or the fill (2) of a shape; 0 draws both.
typedef unsigned int AGLDrawMode;
constexpr AGLDrawMode kAGLDrawModeFillAndStroke = 0;
constexpr AGLDrawMode kAGLDrawModeNoStroke = 1;
constexpr AGLDrawMode kAGLDrawModeNoFill = 2;

// Process-wide render options (bits of one word).
typedef unsigned int AGLRenderOption;
// Multisampling for anti-aliased contexts.
constexpr AGLRenderOption kAGLRenderOptionMultisample = 0x1;
// Line smoothing for anti-aliased contexts.
constexpr AGLRenderOption kAGLRenderOptionLineSmooth = 0x2;
// Mipmaps for textures copied from framebuffers and made from raw bitmaps.
constexpr AGLRenderOption kAGLRenderOptionMipmapFrame = 0x4;
// Mipmaps for textures made from off-screen bitmaps.
constexpr AGLRenderOption kAGLRenderOptionMipmapBitmap = 0x8;
constexpr unsigned int kAGLRenderOptionsDefault = 0x0B;

// Bit 0 of a context's options: anti-aliasing on.
constexpr unsigned int kAGLContextOptionAntiAlias = 1;

// Below this opacity nothing is drawn; above the second colours are drawn
// without blending; within the third of 1 a tint changes nothing.
constexpr double kAGLMinOpacity = 0.004;
constexpr double kAGLOpaqueAlpha = 0.996;
constexpr double kAGLTintEpsilon = 0.004;

// Status codes of the back end (they have no symbolic names).
constexpr int kAGLErrorStubMethod = -1990;
constexpr int kAGLErrorEmptyBitmap = -1989;
constexpr int kAGLErrorFramebufferStatus = -1987;
constexpr int kAGLErrorGenFramebuffer = -1986;
constexpr int kAGLErrorGenRenderbuffer = -1985;
