#pragma once

// The levels below a texture's first, built here and uploaded as they are:
// the GL's own generation (glGenerateMipmap) compiles a drawing program for
// it on a software renderer, which costs far more than the filtering itself.
// Each level is filtered as that generation does it: each side halved
// (rounded down, at least 1 pixel), each pixel the bilinear sample of the
// level above at its centre, edges clamped.

#include <cstdint>
#include <vector>

// The level below `pixels` (4 bytes a pixel, rows packed), into `below`;
// answers its size through `belowWidth` and `belowHeight`.
void AGLMipmapHalveLevel(uint8_t const* pixels, unsigned int width, unsigned int height, std::vector<uint8_t>* below,
                         unsigned int* belowWidth, unsigned int* belowHeight);

// Uploads levels 1 and down to 1 x 1 of the texture bound to GL_TEXTURE_2D,
// whose level 0 is `pixels` (B, G, R, A bytes, rows packed).
void AGLUploadMipmapLevels(void const* pixels, unsigned int width, unsigned int height);
