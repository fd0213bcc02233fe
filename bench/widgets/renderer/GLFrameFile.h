#pragma once

// Writes the current OpenGL frame of a width x height drawable to a binary
// PPM file, top row first, for a look at what a benchmark drew.

#include <GL/gl.h>

#include <cstdio>
#include <vector>

inline void SaveGLFrame(char const* path, int width, int height)
{
    std::vector<unsigned char> rgba(size_t(width) * height * 4);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    FILE* file = std::fopen(path, "wb");
    if (file == nullptr)
        return;
    std::fprintf(file, "P6\n%d %d\n255\n", width, height);
    for (int y = height - 1; y >= 0; --y) {
        for (int x = 0; x < width; ++x)
            std::fwrite(&rgba[(size_t(y) * width + x) * 4], 1, 3, file);
    }
    std::fclose(file);
}
