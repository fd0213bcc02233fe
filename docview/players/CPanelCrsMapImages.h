#pragma once

// CPanelCrsMapImages: the numbered handle pictures of the pad maps, shared
// by every pad. Picture i (0 to 98) is a 12 x 12 point disc showing the
// number i + 1, drawn off-screen through the graphics layer at twice the
// display scale, made on first use and kept until Clear (when the last pad
// goes). The number's font is asked for by its design name; the graphics
// layer's alias table finds the family installed here.
//
// Message thread only.

#include "foundation/geometry/AGRect.h"
#include "graphics/text/AGFont.h"

#include <array>
#include <memory>

class AGImage;

// The pad's colours (red in the lowest byte) and the numbers' font.
constexpr AGColor kCPanelCrsMapBackColor = AGColor(0xff141414u);
constexpr AGColor kCPanelCrsMapGridColor = AGColor(0xffb4b4b4u);
constexpr AGColor kCPanelCrsMapGridSubColor = AGColor(0xff8c8c8cu);
constexpr AGColor kCPanelCrsMapGridAxesColor = AGColor(0xffdcdcdcu);
constexpr AGColor kCPanelCrsMapHandleBackColor = AGColor(0xff646464u);
constexpr AGColor kCPanelCrsMapHandleLetterColor = AGColor(0xffffffffu);
constexpr char const* kCPanelCrsMapHandleLetterFontName = "Futura";
constexpr double kCPanelCrsMapHandleLetterFontSize = 8.0;
// Subs beyond this many get a plain handle without a number.
constexpr unsigned int kCPanelCrsMapNumberedHandles = 99;

class CPanelCrsMapImages
{
public:
    static CPanelCrsMapImages sShared;

    CPanelCrsMapImages();
    ~CPanelCrsMapImages();
    CPanelCrsMapImages(CPanelCrsMapImages const&) = delete;
    CPanelCrsMapImages& operator=(CPanelCrsMapImages const&) = delete;

    // The picture of handle `index`, made now when missing; null beyond the
    // 99th or when no image could be made.
    AGImage const* GetHandleImage(unsigned int index);
    // Deletes every picture.
    void Clear();
    unsigned int CountImages() const;
    // The index of the picture being drawn (for the drawing procedure).
    unsigned int GetDrawingIndex() const { return fDrawingIndex; }

private:
    std::array<std::unique_ptr<AGImage>, kCPanelCrsMapNumberedHandles> fImages;
    unsigned int fDrawingIndex = 0;
};
