#pragma once

// The pixels of a toolkit image as opaque 0xFFRRGGBB words, row after row,
// for an X server's 24- or 32-bit visual. Each word is the one the image's
// own per-pixel reading gives (BitmapData::getPixelColour) with its alpha
// set: a translucent ARGB pixel is unpremultiplied as the toolkit does it, a
// single-channel pixel is its level in every channel. The rows are read as
// the toolkit lays them out, a line at a time. Pure: any thread.

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <vector>

// Fills `words` with width x height words (resized to fit; its storage is
// kept for the next image). An image of an unknown layout gives black words.
void JCImageOpaqueWords(juce::Image const& image, std::vector<uint32_t>* words);
